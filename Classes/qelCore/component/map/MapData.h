#pragma once
// The data of a tile map of a scrolling scene: ground layers (a grid of tile references) and build layers
// (placed compositions of texture pieces), the physical grid, and the two item files that cut textures into
// pieces. All three files are big-endian (fw::InputStream); strings are an int16 byte count and UTF-8 bytes.
//
// Map file (any path):
//   string map item file name; string build item file name; int16 W; int16 H; int8 tile width;
//   int8 tile height; int16 L layers; L layer records; W x H int8 physical grid (row by row); int16 (unused).
//   Layer record: int8 type, then
//     0 ground: W x H int16 tiles (row by row; below 0 empty, else a map item index);
//       int16 P and P x (uint16 key, int16 value) properties;
//     1 build: int32 n (a multiple of 3) and n / 3 x (int16 row, int16 column, int16 build index);
//       int32 m and m x extras (int32 key = column x 65536 + row; int16 rotation; int16 x scale %;
//       int16 y scale %; int16 red, green, blue, alpha (low 8 bits); int16 x offset; int16 y offset, down);
//       int16 P and P x (int16 key, int16 value) properties, pairs with key -1 dropped;
//     other: nothing more; no layer is kept, but the index is used up.
// Map item file ("MAP/" + name + ".mitem"): int8 T texture names; int16 modules, each { int8 texture index;
//   int16 x, y, width, height }; int16 items, each { int16 module index; int8 transform code 0..7 }.
// Build item file ("MAP/" + name + ".bitem"): int8 B and B x (int8 k, k x int8 unused); int8 texture names;
//   int16 modules (as above); int8, int16 (unused); B builds, each { int8 parts, each { uint8 module index;
//   int16 x offset; int16 y offset, down; int8 transform code } }.
//
// Each reader checks every count against the bytes left (and module and texture indices against their
// lists) and refuses the whole file with "LoadFile :<path> Failed!" and the reason: the map data is then
// left empty. GL thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace fw {

class InputStream;

// One layer of the map file, copied by value.
struct MulitLayerData {
    struct BuildExData {
        int32_t key = 0;
        int16_t rotation = 0;
        int16_t scaleX = 100, scaleY = 100;
        int16_t offsetX = 0, offsetY = 0;
        uint32_t color = 0xFFFFFFFFu;  // red | green << 8 | blue << 16 | alpha << 24
    };
    struct BuildPosition {
        float column = 0, row = 0, build = 0;
    };

    int32_t index = 0;
    int32_t type = 0;  // 0 ground, 1 build
    std::vector<std::vector<int16_t>> tiles;  // [column][row]
    std::vector<BuildPosition> buildPositions;
    std::map<int, int> properties;
    std::map<int32_t, BuildExData> buildExtras;

    // True when no tile value is 0 or more.
    bool isEmptyGroundLayer() const;
    bool hasProperty(int key) const { return properties.count(key) != 0; }
    int getProperty(int key) const {
        auto it = properties.find(key);
        return it == properties.end() ? 0 : it->second;
    }
};

class MapData {
public:
    struct ModuleData {
        int8_t textureIndex = 0;
        int16_t x = 0, y = 0, width = 0, height = 0;
        engine::Rect rect;
    };
    struct MIData {
        uint16_t moduleIndex = 0;
        int8_t transform = 0;
    };
    struct BIPart {
        uint8_t moduleIndex = 0;
        int8_t transform = 0;
        int16_t offsetX = 0, offsetY = 0;
    };
    struct BIData {
        std::vector<BIPart> parts;
    };

    // Each reads one file (initWithFile clears everything first); false (logged) when refused, and then
    // everything is cleared.
    bool initWithFile(const std::string& path);
    bool initMapItemDataWithFile(const std::string& path);
    bool initBuildItemDataWithFile(const std::string& path);
    bool initWithData(const unsigned char* data, size_t size, const std::string& name);
    bool initMapItemData(const unsigned char* data, size_t size, const std::string& name);
    bool initBuildItemData(const unsigned char* data, size_t size, const std::string& name);
    // Loads every texture of both lists from "vfs/" + name + ".png" (a missing one, or a name that would
    // climb out of vfs/, is logged and left out).
    void initUsedTexture();
    void clear();

    // The map item of a ground tile value and its module; null outside the lists.
    const ModuleData* moduleOfTile(int tile) const;
    // The texture of a name; null when it was not loaded.
    engine::Texture2D* texture(const std::string& name) const;

    bool loaded = false;
    int32_t widthTiles = 0, heightTiles = 0;
    int32_t widthPixels = 0, heightPixels = 0;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t layerCount = 0;
    std::vector<MulitLayerData> layers;
    std::vector<std::vector<int8_t>> phyData;  // [column][row]
    std::string mapItemFileName, buildItemFileName;
    std::vector<std::string> mapTextureNames;
    std::vector<ModuleData> mapModules;
    std::vector<MIData> mapItems;
    std::vector<std::string> buildTextureNames;
    std::vector<ModuleData> buildModules;
    std::vector<BIData> builds;
    std::map<std::string, engine::RefPtr<engine::Texture2D>> usedTextures;
    // Why the last read failed ("" after a good one).
    std::string lastError;

private:
    // Reads the whole file and hands it to the reader; a missing file clears everything.
    bool fromFile(const std::string& path, bool (MapData::*read)(const unsigned char*, size_t, const std::string&));
    template <class Parse>
    bool readWith(const unsigned char* data, size_t size, const std::string& name, Parse parse);
    bool parseMap(InputStream& s, const std::string& ctx);
    bool parseLayer(InputStream& s, MulitLayerData& layer, int type, const std::string& ctx);
    bool parseMapItems(InputStream& s, const std::string& ctx);
    bool parseBuildItems(InputStream& s, const std::string& ctx);
    bool readModules(InputStream& s, size_t textures, std::vector<ModuleData>& out, const std::string& ctx);
    bool readNames(InputStream& s, int count, std::vector<std::string>& out, const std::string& ctx);
};

}  // namespace fw
