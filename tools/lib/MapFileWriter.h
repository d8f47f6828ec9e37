#pragma once
// Writers of the framework's map files (fw::MapData reads them; the layouts are in
// qelCore/component/map/MapData.h): the map file, its map item file "MAP/<name>.mitem" and its build item
// file "MAP/<name>.bitem". Tests and the content compiler build map fixtures with these.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct MapBuildPlacement {
    int16_t row = 0, column = 0, build = 0;
};
struct MapBuildExtra {
    int16_t column = 0, row = 0;
    int16_t rotation = 0, scaleX = 100, scaleY = 100;
    int16_t red = 255, green = 255, blue = 255, alpha = 255;
    int16_t offsetX = 0, offsetY = 0;
};
struct MapLayerSpec {
    int8_t type = 0;                 // 0 ground, 1 build, other: nothing more is written
    std::vector<int16_t> tiles;      // ground: W x H, row by row (empty: all -1)
    std::vector<MapBuildPlacement> builds;
    std::vector<MapBuildExtra> extras;
    std::vector<std::pair<int, int>> properties;  // key (uint16 for ground, int16 for build), value
    int32_t buildValueCountOverride = -1;  // fixtures: write this value count instead of 3 x builds
};
struct MapFileSpec {
    std::string mapItemName, buildItemName;
    int16_t width = 0, height = 0;
    int8_t tileWidth = 32, tileHeight = 32;
    std::vector<MapLayerSpec> layers;
    std::vector<int8_t> phy;  // W x H, row by row (empty: all 0)
    int16_t trailer = 0;
};

struct MapModuleSpec {
    int8_t texture = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
};
struct MapItemSpec {
    int16_t module = 0;
    int8_t transform = 0;
};
struct MapItemFileSpec {
    std::vector<std::string> textures;
    std::vector<MapModuleSpec> modules;
    std::vector<MapItemSpec> items;
};

struct MapBuildPartSpec {
    uint8_t module = 0;
    int16_t offsetX = 0, offsetY = 0;
    int8_t transform = 0;
};
struct BuildItemFileSpec {
    std::vector<std::vector<int8_t>> groups;  // one per build (missing ones are written empty)
    std::vector<std::string> textures;
    std::vector<MapModuleSpec> modules;
    int8_t unused8 = 0;
    int16_t unused16 = 0;
    std::vector<std::vector<MapBuildPartSpec>> builds;
};

// False (with the reason) when a count does not fit its field or the tile and grid sizes disagree.
bool writeMapFile(const MapFileSpec& spec, std::vector<uint8_t>& out, std::string* error = nullptr);
bool writeMapItemFile(const MapItemFileSpec& spec, std::vector<uint8_t>& out, std::string* error = nullptr);
bool writeBuildItemFile(const BuildItemFileSpec& spec, std::vector<uint8_t>& out, std::string* error = nullptr);
// The same, empty when refused.
std::vector<uint8_t> buildMapFile(const MapFileSpec& spec);
std::vector<uint8_t> buildMapItemFile(const MapItemFileSpec& spec);
std::vector<uint8_t> buildBuildItemFile(const BuildItemFileSpec& spec);

// A W x H ground map on one texture of square tiles: `items` map items cut from a texture `columns` tiles
// wide; tile (x, y) takes item (x + y) % items. For tests and benchmarks.
struct GeneratedMap {
    MapFileSpec map;
    MapItemFileSpec items;
    BuildItemFileSpec builds;
};
GeneratedMap generateGroundMap(int width, int height, int tile, int items, int columns, const std::string& texture);

}  // namespace tools
