// Fuzzes the picture decoders (PNG and JPEG from memory).
#include <cstddef>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::Image img;
    if (img.initWithImageData(data, size)) img.premultiplyAlpha();
    return 0;
}
