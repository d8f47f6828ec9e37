// Fuzzes the bitmap-font (".fnt") reader.
#include <cstddef>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/text/BitmapFontData.h"

// Hands the parser the raw bytes and their length with no NUL added; its result is ignored, so
// only a crash or sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::BitmapFontData font;
    engine::parseBitmapFont(reinterpret_cast<const char*>(data), size, font);
    return 0;
}
