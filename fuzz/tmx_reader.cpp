// Fuzzes the tiled-map reader with map text. Every outcome must be a clean true/false.
// An input may carry the files the map names after it: parts that start with a line "--- <name>" are
// served as "fuzz/<name>" (external tilesets ".tsx", object templates ".tx").
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/tilemap/TmxMapInfo.h"

namespace {

std::map<std::string, std::string>& parts() {
    static std::map<std::string, std::string> files;
    return files;
}

// Serves the input's parts; nothing is read from the disk.
class PartsDelegate : public engine::FileReadDelegate {
public:
    bool readFile(const std::string&, engine::Bytes&) override { return false; }
    bool readUnresolved(const std::string& name, engine::Bytes& out) override {
        auto it = parts().find(name);
        if (it == parts().end()) return false;
        out.assign(it->second.begin(), it->second.end());
        return true;
    }
    bool existsUnresolved(const std::string& name) override { return parts().count(name) != 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        engine::FileUtils::getInstance().setSearchPaths({});
        engine::FileUtils::getInstance().setDelegate(std::make_unique<PartsDelegate>());
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    parts().clear();
    const std::string marker = "\n--- ";
    size_t at = text.find(marker);
    const std::string mapText = text.substr(0, at);
    while (at != std::string::npos && parts().size() < 8) {
        const size_t nameEnd = text.find('\n', at + marker.size());
        if (nameEnd == std::string::npos) break;
        const size_t next = text.find(marker, nameEnd);
        parts()["fuzz/" + text.substr(at + marker.size(), nameEnd - at - marker.size())] =
            text.substr(nameEnd + 1, next == std::string::npos ? std::string::npos : next - nameEnd - 1);
        at = next;
    }
    engine::TmxMapInfo map;
    if (map.parse(mapText, "fuzz/")) {
        // Walk what was read, as a renderer would.
        for (const auto& layer : map.getLayers()) {
            for (int y = 0; y < layer.height; y += 7) {
                for (int x = 0; x < layer.width; x += 7) {
                    uint32_t gid = layer.gidAt(x, y);
                    if (const engine::TmxTileset* ts = map.getTilesetForGid(gid)) {
                        int px, py;
                        ts->tileOrigin(gid - ts->firstGid, px, py);
                        engine::TmxTileset sized = *ts;
                        sized.setImageSize(64, 64);
                        sized.tileOrigin(gid - ts->firstGid, px, py);
                    }
                }
            }
        }
        for (const auto& group : map.getObjectGroups())
            for (const auto& o : group.objects) (void)map.getTilesetForGid(o.gid);
        map.getObjectGroup("object");
    }
    return 0;
}
