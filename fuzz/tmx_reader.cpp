// Fuzzes the tiled-map reader with map text. Every outcome must be a clean true/false.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/tilemap/TmxMapInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::TmxMapInfo map;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (map.parse(text, "fuzz/")) {
        // Walk what was read, as a renderer would.
        for (const auto& layer : map.getLayers()) {
            for (int y = 0; y < layer.height; y += 7) {
                for (int x = 0; x < layer.width; x += 7) {
                    uint32_t gid = layer.gidAt(x, y);
                    if (const engine::TmxTileset* ts = map.getTilesetForGid(gid)) {
                        int px, py;
                        ts->tileOrigin(gid - ts->firstGid, px, py);
                    }
                }
            }
        }
        map.getObjectGroup("object");
    }
    return 0;
}
