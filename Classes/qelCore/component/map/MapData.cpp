/*
 * Reads a tile map from three binary files: the layout with its layers and physical grid, the tile
 * items, and the builds made of module parts. Each public reader runs a private parser through
 * readWith, which clears the whole object if the parser refuses the bytes and keeps just the
 * reason in lastError. Reading the layout clears everything first, so it has to come before the
 * other two, and the build reader, which sets loaded, belongs last. initUsedTexture then loads the
 * images that both item files name, and the lookups answer from the filled tables.
 */
#include "qelCore/component/map/MapData.h"

#include "engine/base/Fail.h"
#include "engine/platform/DataPath.h"
#include "engine/render/TextureCache.h"
#include "qelCore/base/InputStream.h"

namespace fw {

namespace {
std::string contextOf(const std::string& name) { return "LoadFile :" + name + " Failed!"; }
}  // namespace

// A single tile of 0 or more makes the layer non-empty; negative values count as no tile. A layer
// without a tile grid, such as a build layer, also gives true.
bool MulitLayerData::isEmptyGroundLayer() const {
    for (const auto& column : tiles)
        for (int16_t v : column)
            if (v >= 0) return false;
    return true;
}

// Replaces the whole object, so lastError and the entries of usedTextures go too. A reason that
// must survive has to be saved before the call or written after it.
void MapData::clear() {
    *this = MapData();
}

// Works in two steps: the tile value picks an item and the item picks its module. The item's
// transform is not part of the result, and the pointer is good only until mapModules is read again
// or cleared.
const MapData::ModuleData* MapData::moduleOfTile(int tile) const {
    if (tile < 0 || size_t(tile) >= mapItems.size()) return nullptr;
    const size_t m = mapItems[size_t(tile)].moduleIndex;
    return m < mapModules.size() ? &mapModules[m] : nullptr;
}

engine::Texture2D* MapData::texture(const std::string& name) const {
    auto it = usedTextures.find(name);
    return it == usedTextures.end() ? nullptr : it->second.get();
}

bool MapData::initWithFile(const std::string& path) {
    clear();
    InputStream s(path);
    if (s.invalid()) return GD_FAIL_KEEP(contextOf(path), &lastError, "missing or empty");
    return initWithData(s.data(), s.size(), path);
}

bool MapData::initMapItemDataWithFile(const std::string& path) {
    return fromFile(path, &MapData::initMapItemData);
}

bool MapData::initBuildItemDataWithFile(const std::string& path) {
    return fromFile(path, &MapData::initBuildItemData);
}

// A file that is missing or empty clears the map too, so a layout read earlier is lost with it.
// The stream stays alive during the call because the reader works on its bytes.
bool MapData::fromFile(const std::string& path,
                       bool (MapData::*read)(const unsigned char*, size_t, const std::string&)) {
    InputStream s(path);
    if (s.invalid()) {
        clear();
        return GD_FAIL_KEEP(contextOf(path), &lastError, "missing or empty");
    }
    return (this->*read)(s.data(), s.size(), path);
}

// Runs one reader over the bytes; a refused (or empty) file clears everything but the reason.
template <class Parse>
bool MapData::readWith(const unsigned char* data, size_t size, const std::string& name, Parse parse) {
    lastError.clear();
    InputStream s(data, size);
    const std::string ctx = contextOf(name);
    const bool ok = data && size > 0 ? parse(s, ctx) : GD_FAIL_KEEP(ctx, &lastError, "empty");
    if (ok) return true;
    // Copied out because clear() empties lastError along with the tables the parser half filled.
    const std::string why = lastError;
    clear();
    lastError = why;
    return false;
}

bool MapData::initWithData(const unsigned char* data, size_t size, const std::string& name) {
    clear();
    return readWith(data, size, name, [this](InputStream& s, const std::string& ctx) { return parseMap(s, ctx); });
}

bool MapData::initMapItemData(const unsigned char* data, size_t size, const std::string& name) {
    return readWith(data, size, name, [this](InputStream& s, const std::string& ctx) { return parseMapItems(s, ctx); });
}

bool MapData::initBuildItemData(const unsigned char* data, size_t size, const std::string& name) {
    if (!readWith(data, size, name,
                  [this](InputStream& s, const std::string& ctx) { return parseBuildItems(s, ctx); }))
        return false;
    // The other readers here do not set this, so it marks the end of a load only when this file is
    // read last.
    loaded = true;
    return true;
}

bool MapData::parseMap(InputStream& s, const std::string& ctx) {
    mapItemFileName = s.ReadStringUTF8();
    buildItemFileName = s.ReadStringUTF8();
    const int w = s.ReadJInt16(), h = s.ReadJInt16();
    const int tw = s.ReadInt8(), th = s.ReadInt8();
    const int l = s.ReadJInt16();
    if (s.failed()) return GD_FAIL_KEEP(ctx, &lastError, "truncated in its head");
    if (w < 0 || h < 0) return GD_FAIL_KEEP(ctx, &lastError, "negative map size %d x %d", w, h);
    if (tw <= 0 || th <= 0) return GD_FAIL_KEEP(ctx, &lastError, "tile size %d x %d is not positive", tw, th);
    const uint64_t cells = uint64_t(w) * uint64_t(h);
    // Every layer takes at least its type byte; the physical grid and the trailing value follow them.
    if (l < 0 || uint64_t(l) + cells + 2 > s.remaining())
        return GD_FAIL_KEEP(ctx, &lastError, "layer count %d or the %d x %d grid is more than the %llu bytes left", l,
                            w, h, (unsigned long long)s.remaining());
    // Set before the layers, because parseLayer takes its grid size from these fields.
    widthTiles = w;
    heightTiles = h;
    tileWidth = tw;
    tileHeight = th;
    widthPixels = tw * w;
    heightPixels = th * h;
    // Counts skipped layers too: types 0, 5 and 1 give a layerCount of 3 but only two entries in
    // layers, with index 0 and 2.
    layerCount = l;
    for (int i = 0; i < l; ++i) {
        const int type = s.ReadInt8();
        if (s.failed()) return GD_FAIL_KEEP(ctx, &lastError, "truncated before layer %d", i);
        if (type != 0 && type != 1) continue;  // no layer kept; the index is used up
        MulitLayerData layer;
        layer.index = i;
        layer.type = type;
        if (!parseLayer(s, layer, type, ctx)) return false;
        layers.push_back(std::move(layer));
    }
    // Checked again, as the layers have used up part of the bytes counted above; this comes before
    // the grid is allocated.
    if (cells + 2 > s.remaining())
        return GD_FAIL_KEEP(ctx, &lastError, "the physical grid is more than the %llu bytes left",
                            (unsigned long long)s.remaining());
    // Memory is column first, while the file goes row by row. In a map 3 wide, the fourth byte
    // goes to phyData[0][1].
    phyData.assign(size_t(w), std::vector<int8_t>(size_t(h), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) phyData[size_t(x)][size_t(y)] = s.ReadInt8();
    s.ReadJInt16();
    if (s.failed()) return GD_FAIL_KEEP(ctx, &lastError, "truncated at its end");
    return true;
}

bool MapData::parseLayer(InputStream& s, MulitLayerData& layer, int type, const std::string& ctx) {
    const int w = widthTiles, h = heightTiles;
    // Shared tail of both layer types: key and value pairs of 4 bytes, where a repeated key keeps
    // its last value. Ground keys are unsigned, so FFFF hex is stored as 65535; build keys are
    // signed and -1 is left out.
    auto pairs = [&](bool dropMinusOne) {
        const int p = s.ReadJInt16();
        if (s.failed() || p < 0 || uint64_t(p) * 4 > s.remaining())
            return GD_FAIL_KEEP(ctx, &lastError, "bad property count %d in layer %d", p, layer.index);
        for (int k = 0; k < p; ++k) {
            const int key = dropMinusOne ? int(s.ReadJInt16()) : int(s.ReadJUInt16());
            const int value = s.ReadJInt16();
            if (dropMinusOne && key == -1) continue;
            layer.properties[key] = value;
        }
        return true;
    };
    if (type == 0) {
        if (uint64_t(w) * uint64_t(h) * 2 + 2 > s.remaining())
            return GD_FAIL_KEEP(ctx, &lastError, "ground layer %d is more than the %llu bytes left", layer.index,
                                (unsigned long long)s.remaining());
        layer.tiles.assign(size_t(w), std::vector<int16_t>(size_t(h), -1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) layer.tiles[size_t(x)][size_t(y)] = s.ReadJInt16();
        return pairs(false);
    }
    const int32_t n = s.ReadJInt32();
    // n counts int16 values, not builds: 6 values are 2 builds in 12 bytes, and a number not
    // divisible by 3 is refused.
    if (s.failed() || n < 0 || n % 3 != 0 || uint64_t(n) * 2 > s.remaining())
        return GD_FAIL_KEEP(ctx, &lastError, "bad build value count %d in layer %d", n, layer.index);
    layer.buildPositions.resize(size_t(n / 3));
    for (auto& b : layer.buildPositions) {
        b.row = s.ReadJInt16();
        b.column = s.ReadJInt16();
        b.build = s.ReadJInt16();
    }
    const int32_t m = s.ReadJInt32();
    // A record is 22 bytes: a 4-byte key and nine int16 values.
    if (s.failed() || m < 0 || uint64_t(m) * 22 > s.remaining())
        return GD_FAIL_KEEP(ctx, &lastError, "bad build extra count %d in layer %d", m, layer.index);
    for (int32_t i = 0; i < m; ++i) {
        MulitLayerData::BuildExData e;
        e.key = s.ReadJInt32();
        e.rotation = s.ReadJInt16();
        e.scaleX = s.ReadJInt16();
        e.scaleY = s.ReadJInt16();
        uint32_t rgba[4];
        // Each channel is an int16 of which the low byte is kept, so -1 becomes 255. The first
        // channel ends up in the lowest byte: 255, 128, 0, 255 gives FF0080FF hex.
        for (uint32_t& c : rgba) c = uint32_t(s.ReadJInt16()) & 0xFFu;
        e.color = rgba[0] | rgba[1] << 8 | rgba[2] << 16 | rgba[3] << 24;
        e.offsetX = s.ReadJInt16();
        e.offsetY = s.ReadJInt16();
        layer.buildExtras[e.key] = e;
    }
    return pairs(true);
}

// Each name takes at least its 2-byte length, which bounds the count. Names are read before
// modules because readModules checks its texture indices against the size of this list.
bool MapData::readNames(InputStream& s, int count, std::vector<std::string>& out, const std::string& ctx) {
    if (count < 0 || uint64_t(count) * 2 > s.remaining())
        return GD_FAIL_KEEP(ctx, &lastError, "bad texture count %d", count);
    out.clear();
    for (int i = 0; i < count; ++i) {
        out.push_back(s.ReadStringUTF8());
        if (s.failed()) return GD_FAIL_KEEP(ctx, &lastError, "truncated in texture name %d", i);
    }
    return true;
}

bool MapData::readModules(InputStream& s, size_t textures, std::vector<ModuleData>& out, const std::string& ctx) {
    const int n = s.ReadJInt16();
    // A module takes 9 bytes: one for the texture and four int16 values. Records have a fixed
    // size, so after this test the loop needs no check for truncation.
    if (s.failed() || n < 0 || uint64_t(n) * 9 > s.remaining())
        return GD_FAIL_KEEP(ctx, &lastError, "bad module count %d", n);
    out.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        ModuleData& m = out[size_t(i)];
        m.textureIndex = s.ReadInt8();
        m.x = s.ReadJInt16();
        m.y = s.ReadJInt16();
        m.width = s.ReadJInt16();
        m.height = s.ReadJInt16();
        m.rect = engine::Rect(m.x, m.y, m.width, m.height);
        if (m.textureIndex < 0 || size_t(m.textureIndex) >= textures)
            return GD_FAIL_KEEP(ctx, &lastError, "module %d names texture %d of %zu", i, m.textureIndex, textures);
        if (m.width < 0 || m.height < 0)
            return GD_FAIL_KEEP(ctx, &lastError, "module %d has a negative size", i);
    }
    return true;
}

// Names, modules and items are read in this order because the indices in each table are checked
// against the one before.
bool MapData::parseMapItems(InputStream& s, const std::string& ctx) {
    const int t = s.ReadInt8();
    if (s.failed()) return GD_FAIL_KEEP(ctx, &lastError, "truncated before its textures");
    if (!readNames(s, t, mapTextureNames, ctx)) return false;
    if (!readModules(s, mapTextureNames.size(), mapModules, ctx)) return false;
    const int n = s.ReadJInt16();
    if (s.failed() || n < 0 || uint64_t(n) * 3 > s.remaining())
        return GD_FAIL_KEEP(ctx, &lastError, "bad item count %d", n);
    mapItems.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int16_t module = s.ReadJInt16();
        mapItems[size_t(i)].transform = s.ReadInt8();
        if (module < 0 || size_t(module) >= mapModules.size())
            return GD_FAIL_KEEP(ctx, &lastError, "item %d names module %d of %zu", i, module, mapModules.size());
        mapItems[size_t(i)].moduleIndex = uint16_t(module);
    }
    return true;
}

// The build count comes first but the builds last: b groups of bytes are skipped, textures and
// modules follow, and then the count is used again for the builds.
bool MapData::parseBuildItems(InputStream& s, const std::string& ctx) {
    const int b = s.ReadInt8();
    if (s.failed() || b < 0 || uint64_t(b) > s.remaining())
        return GD_FAIL_KEEP(ctx, &lastError, "bad build count %d", b);
    for (int i = 0; i < b; ++i) {
        const int k = s.ReadInt8();
        if (s.failed() || k < 0 || uint64_t(k) > s.remaining())
            return GD_FAIL_KEEP(ctx, &lastError, "bad group size %d in group %d", k, i);
        s.Skip(k);
    }
    const int t = s.ReadInt8();
    if (s.failed()) return GD_FAIL_KEEP(ctx, &lastError, "truncated before its textures");
    if (!readNames(s, t, buildTextureNames, ctx)) return false;
    if (!readModules(s, buildTextureNames.size(), buildModules, ctx)) return false;
    // Two values are read and dropped to bring the cursor to the builds.
    s.ReadInt8();
    s.ReadJInt16();
    if (s.failed() || uint64_t(b) > s.remaining()) return GD_FAIL_KEEP(ctx, &lastError, "truncated before its builds");
    builds.resize(size_t(b));
    for (int i = 0; i < b; ++i) {
        const int parts = s.ReadInt8();
        // A part takes 6 bytes: module, two int16 offsets and transform. A build with 0 parts is
        // allowed.
        if (s.failed() || parts < 0 || uint64_t(parts) * 6 > s.remaining())
            return GD_FAIL_KEEP(ctx, &lastError, "bad part count %d in build %d", parts, i);
        builds[size_t(i)].parts.resize(size_t(parts));
        for (BIPart& p : builds[size_t(i)].parts) {
            p.moduleIndex = s.ReadUInt8();
            p.offsetX = s.ReadJInt16();
            p.offsetY = s.ReadJInt16();
            p.transform = s.ReadInt8();
            if (p.moduleIndex >= buildModules.size())
                return GD_FAIL_KEEP(ctx, &lastError, "a part of build %d names module %d of %zu", i, p.moduleIndex,
                                    buildModules.size());
        }
    }
    if (s.failed()) return GD_FAIL_KEEP(ctx, &lastError, "truncated in its builds");
    return true;
}

// Call after both item files are read, since it walks their name lists. A name loaded from one
// list is not loaded again for the other. One that fails is logged and left out, so texture()
// gives null for it and a later call tries again.
void MapData::initUsedTexture() {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    for (const auto* list : {&mapTextureNames, &buildTextureNames}) {
        for (const std::string& name : *list) {
            if (usedTextures.count(name)) continue;
            if (!engine::isSafeDataPath(name)) {
                GD_FAIL("map: the texture name \"%s\" is not a path under vfs/", name.c_str());
                continue;
            }
            engine::Texture2D* t = cache.addImage("vfs/" + name + ".png");
            if (!t) {
                GD_FAIL("map: the texture vfs/%s.png cannot be loaded", name.c_str());
                continue;
            }
            usedTextures[name] = t;
        }
    }
}

}  // namespace fw
