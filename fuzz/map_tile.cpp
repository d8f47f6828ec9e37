// Fuzzes the world map's tile object layer and its version check. Input: the first line holds two
// version texts (remote, local) separated by one space; the rest is a tile file's text. The file is
// read by the engine's tiled-map reader and its group "object" checked as the map tiles read it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/tilemap/TmxMapInfo.h"
#include "map/TileMap.h"
#include "map/UIFormCover.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t eol = text.find('\n');
    const std::string versions = text.substr(0, eol);
    const size_t space = versions.find(' ');
    const std::string remote = versions.substr(0, space);
    const std::string local = space == std::string::npos ? std::string() : versions.substr(space + 1);
    const bool newer = qel::UIFormCover::isNewerVersion(remote, local);
    // A version is never newer than itself, and of two different readable versions one is newer.
    if (qel::UIFormCover::isNewerVersion(remote, remote)) __builtin_trap();
    if (newer && qel::UIFormCover::isNewerVersion(local, remote)) __builtin_trap();
    if (eol == std::string::npos) return 0;
    engine::TmxMapInfo map;
    if (!map.parse(text.substr(eol + 1), "fuzz/")) return 0;
    for (const engine::TmxObjectGroup& group : map.getObjectGroups()) {
        if (group.name != "object") continue;
        qel::TileMap::ObjectCounts counts;
        std::string why;
        if (qel::TileMap::checkObjectGroup(group, counts, why) &&
            counts.buttons + counts.skeletons + counts.effects != static_cast<int>(group.objects.size()))
            __builtin_trap();
    }
    return 0;
}
