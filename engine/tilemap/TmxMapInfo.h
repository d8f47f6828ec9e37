#pragma once
// The model of a tiled map file (".tmx", orthogonal): tilesets, tile layers and object groups, read
// without any drawing. Layer data may be XML <tile> elements, CSV, base64, or zlib/gzip-compressed
// base64. Tilesets may be inline or external (".tsx"), cut from one picture or a collection of pictures
// (one per tile, ids with gaps); objects may be instances of object templates (".tx"). Every count, size
// and tile id is checked; a bad file gives a false result and an error text (also logged), never a crash.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

using TmxProperties = std::map<std::string, std::string>;

// Flip flags in the high bits of a layer's tile ids.
constexpr uint32_t kTmxFlipHorizontal = 0x80000000u;
constexpr uint32_t kTmxFlipVertical = 0x40000000u;
constexpr uint32_t kTmxFlipDiagonal = 0x20000000u;
constexpr uint32_t kTmxFlagBits = 0xF0000000u;
constexpr uint32_t kTmxGidMask = ~kTmxFlagBits;

// The picture of one tile of an image-collection tileset.
struct TmxTileImage {
    std::string source;  // as written in the file
    std::string path;    // resolved against the folder of the file that names it
    int width = 0, height = 0;  // 0 when the file leaves them out (the picture's size then)
};

struct TmxTileset {
    uint32_t firstGid = 1;
    std::string name;
    std::string source;  // the external tileset file as written in the map, "" for an inline tileset
    int tileWidth = 0, tileHeight = 0;
    int spacing = 0, margin = 0;
    int tileCount = 0;  // 0 when neither given nor derivable from the image
    int columns = 0;
    float tileOffsetX = 0, tileOffsetY = 0;
    std::string imageSource;  // as written in the file
    std::string imagePath;    // resolved against the folder of the file that names it
    int imageWidth = 0, imageHeight = 0;  // 0 when the file leaves them out: see setImageSize
    // The colour keyed out of the pictures ("trans"), as 0xRRGGBB.
    bool hasTransparentColor = false;
    uint32_t transparentColor = 0;
    // An image-collection tileset: its tiles by local id (ids need not run 0..count-1).
    std::map<uint32_t, TmxTileImage> tileImages;
    TmxProperties properties;
    std::map<uint32_t, TmxProperties> tileProperties;  // by local tile id

    bool isImageCollection() const { return imagePath.empty() && !tileImages.empty(); }
    // Of an image collection: a tile id that exists; else below the tile count (any id when unknown).
    bool containsGid(uint32_t gid) const;
    // The top-left pixel of a local tile id in the tileset image; false when outside the image.
    // A tile of an image collection starts at (0, 0) of its own picture.
    bool tileOrigin(uint32_t localId, int& x, int& y) const;
    // Sets the picture's size and derives the columns and tile count the file left out (a tileset
    // image written without width and height takes them from the picture once it is loaded).
    void setImageSize(int width, int height);
};

struct TmxLayer {
    std::string name;
    int width = 0, height = 0;
    bool visible = true;
    float opacity = 1.0f;
    float offsetX = 0, offsetY = 0;
    TmxProperties properties;
    // Row-major, top row first, with the flip flags as stored.
    std::vector<uint32_t> tiles;

    // The tile id at a cell (x right, y down from the top row) without flags; 0 outside or empty.
    uint32_t gidAt(int x, int y) const;
    uint32_t rawAt(int x, int y) const;
};

struct TmxObject {
    int id = 0;
    std::string name;
    std::string type;  // "type" (or "class", as newer editors write it)
    // In map coordinates with the origin at the bottom left: (x, y) is the object's bottom-left corner.
    float x = 0, y = 0;
    float width = 0, height = 0;
    float rotation = 0;
    uint32_t gid = 0;  // tile objects
    std::string templateFile;  // the object template it was made from ("" for none), resolved
    bool visible = true;
    // As written in the file (origin at the top left).
    float fileX = 0, fileY = 0;
    // Whether the file (or the object's template) wrote "x" and "y"; editors leave out the other
    // attributes when they are empty or zero.
    bool hasPosition = false;
    TmxProperties properties;
};

struct TmxObjectGroup {
    std::string name;
    float offsetX = 0, offsetY = 0;
    bool visible = true;
    float opacity = 1.0f;
    TmxProperties properties;
    std::vector<TmxObject> objects;  // in file order

    const TmxObject* getObject(const std::string& name) const;
};

class TmxMapInfo {
public:
    // Limits that keep a hostile file from exhausting memory.
    static constexpr int kMaxSide = 10000;               // tiles per side of a layer
    static constexpr size_t kMaxTilesPerLayer = 1u << 22;
    static constexpr size_t kMaxTilesTotal = 1u << 24;   // all layers together
    static constexpr size_t kMaxLayers = 256;
    static constexpr size_t kMaxTilesets = 256;
    static constexpr size_t kMaxObjects = 100000;        // all groups together
    static constexpr size_t kMaxTemplates = 256;         // distinct template files per map

    // Reads the file through FileUtils; images and external tilesets resolve against its folder. A map
    // read before is taken as it was read while the search paths stay and none of its files (the map, its
    // external tilesets and templates) changed on disk.
    bool loadFile(const std::string& filename);
    // Parses map text; resourceDir ("" or ending in '/') is the folder that relative paths start from.
    // Names an external tileset's file through FileUtils as resourceDir + source.
    bool parse(const std::string& xml, const std::string& resourceDir = std::string());

    const std::string& lastError() const { return error_; }
    const std::string& getFilename() const { return filename_; }

    int getWidth() const { return width_; }   // in tiles
    int getHeight() const { return height_; }
    int getTileWidth() const { return tileWidth_; }
    int getTileHeight() const { return tileHeight_; }
    float getPixelWidth() const { return float(width_) * float(tileWidth_); }
    float getPixelHeight() const { return float(height_) * float(tileHeight_); }
    const std::string& getOrientation() const { return orientation_; }
    const std::string& getBackgroundColor() const { return backgroundColor_; }
    const TmxProperties& getProperties() const { return properties_; }

    const std::vector<TmxTileset>& getTilesets() const { return tilesets_; }
    const std::vector<TmxLayer>& getLayers() const { return layers_; }
    const std::vector<TmxObjectGroup>& getObjectGroups() const { return objectGroups_; }

    // Lookups by name; nullptr when there is none (no error is logged: callers decide).
    const TmxLayer* getLayer(const std::string& name) const;
    const TmxObjectGroup* getObjectGroup(const std::string& name) const;
    // The tileset that holds a tile id (flags ignored), nullptr for 0 or an uncovered id.
    const TmxTileset* getTilesetForGid(uint32_t gid) const;

private:
    bool readAndParse(const std::string& filename);
    bool parseNamed(const std::string& xml, const std::string& resourceDir, const std::string& name);
    // "tiled map <file>": how a refused map is named in its last error and the log.
    std::string label() const;
    void clear();

    std::string error_;
    std::string filename_;
    std::string orientation_;
    std::string backgroundColor_;
    int width_ = 0, height_ = 0, tileWidth_ = 0, tileHeight_ = 0;
    TmxProperties properties_;
    std::vector<TmxTileset> tilesets_;
    std::vector<TmxLayer> layers_;
    std::vector<TmxObjectGroup> objectGroups_;
    std::vector<std::string> readFiles_;  // the external tilesets and templates the parse read

    friend struct TmxParser;
};

// Joins a folder and a relative path and folds "." and ".." segments ("a/b/../c.png" -> "a/c.png").
// An absolute path is returned folded but not joined.
std::string tmxJoinPath(const std::string& dir, const std::string& path);

}  // namespace engine
