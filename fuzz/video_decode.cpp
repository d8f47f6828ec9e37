// The video player's decoder over arbitrary bytes: it must end every clip, bad or good, without a
// crash, a hang or unbounded memory. Seeds in fuzz/corpus/video_decode/ are made by gd_makevideo
// (tools/lib/engine_formats VideoWriter): MP4 clips of a few frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/video/VideoDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::string error;
    auto d = engine::ui::VideoDecoder::openMemory(std::vector<uint8_t>(data, data + size), error);
    if (!d) return 0;
    engine::ui::VideoFrame f;
    for (int i = 0; i < 64 && d->nextFrame(f); ++i) {
        if (f.rgba.size() != size_t(f.width) * size_t(f.height) * 4) __builtin_trap();
    }
    if (d->rewind()) d->nextFrame(f);
    return 0;
}
