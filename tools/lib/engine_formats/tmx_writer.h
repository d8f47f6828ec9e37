#pragma once
// Writes tiled map files (".tmx") and external tilesets (".tsx") in the form the engine's tiled-map
// reader takes: orthogonal maps, tile layers in any of the data encodings, object groups.
// Used by the tests to build fixtures and by the demo content for the world map.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

enum class TmxEncoding { Xml, Csv, Base64, Base64Zlib, Base64Gzip };

using TmxPropertyList = std::vector<std::pair<std::string, std::string>>;

// One tile of an image-collection tileset: its own picture. Ids may have gaps (tiles deleted in the
// editor keep the ids of the others).
struct TmxTileImageSpec {
    uint32_t id = 0;
    std::string image;
    int width = 0, height = 0;  // 0: not written
};

struct TmxTilesetSpec {
    uint32_t firstGid = 1;
    std::string name = "tiles";
    int tileWidth = 32, tileHeight = 32;
    int spacing = 0, margin = 0;
    int tileCount = 0;  // 0: not written
    int columns = 0;    // 0: not written
    std::string image;  // image source as it should appear in the file; "" writes no <image>
    int imageWidth = 0, imageHeight = 0;  // 0: not written (older editors and hand-made files leave them out)
    std::string trans;  // the transparent colour as "rrggbb" ("" writes none)
    // An image-collection tileset (written with columns="0" and a <grid>, as the editor does): no tileset
    // image, one picture per tile.
    std::vector<TmxTileImageSpec> tileImages;
    TmxPropertyList properties;
    // When not empty, the map names this external file (the tileset's own content is written with
    // writeTsx) instead of embedding the tileset.
    std::string externalSource;
};

struct TmxLayerSpec {
    std::string name = "ground";
    int width = 0, height = 0;  // 0: the map's size (and the attribute is still written)
    std::vector<uint32_t> gids;  // row-major, top row first, flags included
    bool visible = true;
    float opacity = 1.0f;
    TmxPropertyList properties;
};

struct TmxObjectSpec {
    int id = 0;            // 0: numbered in order from 1
    std::string name, type;
    float x = 0, y = 0;    // as stored in the file: origin at the top left, y down
    float width = 0, height = 0;
    uint32_t gid = 0;
    TmxPropertyList properties;
    // Write width/height even when zero (the editor leaves them out then).
    bool writeZeroSize = true;
    // An instance of an object template (".tx"): the file is named, x and y are written, and of the other
    // fields only those set here (non-empty, non-zero: the overrides), as the editor writes them.
    std::string templateFile;
};

// An object template file (".tx"): a template object and, for a tile object, the tileset its gid is in.
struct TmxTemplateSpec {
    uint32_t tilesetFirstGid = 1;
    std::string tilesetSource;  // "" writes no tileset
    TmxObjectSpec object;       // id, x and y are not written
};

// An object placed by the coordinates the engine's reader hands out (origin at the map's bottom left,
// (x, y) the object's bottom-left corner): converts them into the file's top-left coordinates.
// mapPixelHeight is the map's height in tiles times its tile height.
TmxObjectSpec tmxObjectAt(const std::string& name, const std::string& type, float x, float y, float mapPixelHeight,
                          float width = 0, float height = 0);

struct TmxObjectGroupSpec {
    std::string name = "object";
    std::vector<TmxObjectSpec> objects;
    TmxPropertyList properties;
};

struct TmxMapSpec {
    int width = 10, height = 10;
    int tileWidth = 32, tileHeight = 32;
    std::string orientation = "orthogonal";
    std::vector<TmxTilesetSpec> tilesets;
    std::vector<TmxLayerSpec> layers;
    std::vector<TmxObjectGroupSpec> objectGroups;
    TmxPropertyList properties;
    // Order of the top-level elements: tilesets always come first; layers and groups follow in
    // this order when set to true (layers first), else groups first.
    bool layersBeforeGroups = true;
};

// The text of the map with every layer's data in the given encoding.
std::string writeTmx(const TmxMapSpec& map, TmxEncoding encoding);
// The text of an external tileset file.
std::string writeTsx(const TmxTilesetSpec& tileset);
// The text of an object template file.
std::string writeTx(const TmxTemplateSpec& tpl);
// The bytes of a layer's data as the base64 encodings hold them (little-endian 32-bit ids),
// optionally zlib- or gzip-compressed, before the base64 step.
std::vector<uint8_t> tmxLayerBytes(const std::vector<uint32_t>& gids, TmxEncoding encoding);
// Plain base64 (with padding) of bytes.
std::string tmxBase64(const std::vector<uint8_t>& bytes);

}  // namespace tools
