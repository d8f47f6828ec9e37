// Fuzzes the sprite-sheet property-list reader.
#include <cstddef>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/nodes/SpriteSheet.h"

// Hands the raw bytes and their length to the parser and ignores the result, so only a crash or a
// sanitizer report fails a run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::SpriteSheetData sheet;
    engine::parseSpriteSheet(reinterpret_cast<const char*>(data), size, sheet);
    return 0;
}
