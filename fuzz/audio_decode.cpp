// Fuzzes sound decoding (libsndfile over bytes from the assets) with the length and sample paths.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

// libvorbis leaks its stream info on some corrupt Ogg files inside libsndfile; that is not ours to find.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::AudioClip clip;
    if (engine::decodeAudio(data, size, "fuzz", true, clip)) {
        if (clip.samples.size() != static_cast<size_t>(clip.frames) * static_cast<size_t>(clip.channels)) {
            __builtin_trap();
        }
    }
    return 0;
}
