/*
 * Builds the three binary map files from plain specs, and can generate a simple ground map to feed
 * them. Each writer checks counts and grid sizes, collects its bytes in a local stream and copies
 * them to the caller's vector only at the end, so a refusal leaves that vector as it was. The
 * build functions wrap the writers and return an empty vector instead of an error.
 */
#include "MapFileWriter.h"

#include "OutputStream.h"

namespace tools {

namespace {
// Returns false so that a writer can store its reason and fail in one return statement; a null
// error drops the reason.
bool refuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The count is cast without a check here, so callers compare the size with kMaxCount first.
void writeModules(OutputStream& o, const std::vector<MapModuleSpec>& modules) {
    o.WriteJInt16(int16_t(modules.size()));
    for (const MapModuleSpec& m : modules) {
        o.WriteInt8(m.texture);
        o.WriteJInt16(m.x);
        o.WriteJInt16(m.y);
        o.WriteJInt16(m.width);
        o.WriteJInt16(m.height);
    }
}

// Runs one writer on a new vector. The writers get no error pointer this way, so the reason for a
// refusal is lost.
template <class Write>
std::vector<uint8_t> built(Write write) {
    std::vector<uint8_t> out;
    if (!write(out)) out.clear();
    return out;
}
}  // namespace

bool writeMapFile(const MapFileSpec& spec, std::vector<uint8_t>& out, std::string* error) {
    // Negative sizes count as 0 here because converting -1 to size_t would give a huge number; the
    // next line then refuses them.
    const size_t cells = size_t(spec.width < 0 ? 0 : spec.width) * size_t(spec.height < 0 ? 0 : spec.height);
    if (spec.width < 0 || spec.height < 0) return refuse(error, "map: negative size");
    if (spec.layers.size() > OutputStream::kMaxCount) return refuse(error, "map: more than 32767 layers");
    if (!spec.phy.empty() && spec.phy.size() != cells) return refuse(error, "map: the physical grid is not W x H");
    OutputStream o;
    if (!o.WriteStringUTF8(spec.mapItemName) || !o.WriteStringUTF8(spec.buildItemName))
        return refuse(error, "map: an item file name is too long");
    o.WriteJInt16(spec.width);
    o.WriteJInt16(spec.height);
    o.WriteInt8(spec.tileWidth);
    o.WriteInt8(spec.tileHeight);
    o.WriteJInt16(int16_t(spec.layers.size()));
    for (size_t i = 0; i < spec.layers.size(); ++i) {
        const MapLayerSpec& l = spec.layers[i];
        o.WriteInt8(l.type);
        if (l.properties.size() > OutputStream::kMaxCount) return refuse(error, "map: too many properties");
        if (l.type == 0) {
            if (!l.tiles.empty() && l.tiles.size() != cells)
                return refuse(error, "map: ground layer " + std::to_string(i) + " is not W x H");
            // The tile grid has no count of its own. Its length follows from width and height, so
            // an empty list must still be written as one -1 per cell.
            for (size_t c = 0; c < cells; ++c) o.WriteJInt16(l.tiles.empty() ? int16_t(-1) : l.tiles[c]);
            o.WriteJInt16(int16_t(l.properties.size()));
            for (const auto& [k, v] : l.properties) {
                // Ground keys are written unsigned and build layer keys signed, so a key of 40000
                // fits only a ground layer.
                o.WriteJUInt16(uint16_t(k));
                o.WriteJInt16(int16_t(v));
            }
        } else if (l.type == 1) {
            // This counts 16-bit values, not placements: two builds give 6. A negative override
            // means none, so 0 can be forced.
            o.WriteJInt32(l.buildValueCountOverride >= 0 ? l.buildValueCountOverride
                                                         : int32_t(l.builds.size() * 3));
            for (const MapBuildPlacement& b : l.builds) {
                o.WriteJInt16(b.row);
                o.WriteJInt16(b.column);
                o.WriteJInt16(b.build);
            }
            o.WriteJInt32(int32_t(l.extras.size()));
            for (const MapBuildExtra& e : l.extras) {
                // Packs the cell into one number, column in the high half and row in the low half:
                // column 2, row 5 gives 2 * 65536 + 5 = 131077. The high half equals the column
                // only while row is not negative.
                o.WriteJInt32(int32_t(e.column) * 65536 + e.row);
                for (int16_t v : {e.rotation, e.scaleX, e.scaleY, e.red, e.green, e.blue, e.alpha, e.offsetX,
                                  e.offsetY})
                    o.WriteJInt16(v);
            }
            o.WriteJInt16(int16_t(l.properties.size()));
            for (const auto& [k, v] : l.properties) {
                o.WriteJInt16(int16_t(k));
                o.WriteJInt16(int16_t(v));
            }
        }
    }
    // Like the tiles, this grid is written in full even when the spec leaves it empty, so the
    // trailer keeps its place.
    for (size_t c = 0; c < cells; ++c) o.WriteInt8(spec.phy.empty() ? int8_t(0) : spec.phy[c]);
    o.WriteJInt16(spec.trailer);
    out = o.bytes();
    return true;
}

bool writeMapItemFile(const MapItemFileSpec& spec, std::vector<uint8_t>& out, std::string* error) {
    // The texture count is stored in a signed byte, whose highest value is 127.
    if (spec.textures.size() > 127) return refuse(error, "map items: more than 127 textures");
    if (spec.modules.size() > OutputStream::kMaxCount || spec.items.size() > OutputStream::kMaxCount)
        return refuse(error, "map items: more than 32767 modules or items");
    OutputStream o;
    o.WriteInt8(int8_t(spec.textures.size()));
    for (const std::string& t : spec.textures)
        if (!o.WriteStringUTF8(t)) return refuse(error, "map items: a texture name is too long");
    writeModules(o, spec.modules);
    o.WriteJInt16(int16_t(spec.items.size()));
    for (const MapItemSpec& i : spec.items) {
        o.WriteJInt16(i.module);
        o.WriteInt8(i.transform);
    }
    out = o.bytes();
    return true;
}

bool writeBuildItemFile(const BuildItemFileSpec& spec, std::vector<uint8_t>& out, std::string* error) {
    if (spec.builds.size() > 127 || spec.textures.size() > 127)
        return refuse(error, "build items: more than 127 builds or textures");
    // Groups are matched to builds by index. Fewer groups are fine, but an extra one would have no
    // build to belong to.
    if (spec.groups.size() > spec.builds.size()) return refuse(error, "build items: more groups than builds");
    if (spec.modules.size() > OutputStream::kMaxCount) return refuse(error, "build items: more than 32767 modules");
    OutputStream o;
    o.WriteInt8(int8_t(spec.builds.size()));
    for (size_t b = 0; b < spec.builds.size(); ++b) {
        const std::vector<int8_t> none;
        // The named empty vector lets g refer to either choice without copying a group.
        const std::vector<int8_t>& g = b < spec.groups.size() ? spec.groups[b] : none;
        if (g.size() > 127) return refuse(error, "build items: a group of more than 127 values");
        o.WriteInt8(int8_t(g.size()));
        for (int8_t v : g) o.WriteInt8(v);
    }
    o.WriteInt8(int8_t(spec.textures.size()));
    for (const std::string& t : spec.textures)
        if (!o.WriteStringUTF8(t)) return refuse(error, "build items: a texture name is too long");
    writeModules(o, spec.modules);
    o.WriteInt8(spec.unused8);
    o.WriteJInt16(spec.unused16);
    // The number of builds is not repeated here: it was written at the start, before the groups,
    // and both loops run over the same builds.
    for (const auto& parts : spec.builds) {
        if (parts.size() > 127) return refuse(error, "build items: a build of more than 127 parts");
        o.WriteInt8(int8_t(parts.size()));
        for (const MapBuildPartSpec& p : parts) {
            // A part stores its module in one unsigned byte, 0 to 255, while a map item uses 16
            // bits.
            o.WriteUInt8(p.module);
            o.WriteJInt16(p.offsetX);
            o.WriteJInt16(p.offsetY);
            o.WriteInt8(p.transform);
        }
    }
    out = o.bytes();
    return true;
}

std::vector<uint8_t> buildMapFile(const MapFileSpec& spec) {
    return built([&](std::vector<uint8_t>& out) { return writeMapFile(spec, out); });
}
std::vector<uint8_t> buildMapItemFile(const MapItemFileSpec& spec) {
    return built([&](std::vector<uint8_t>& out) { return writeMapItemFile(spec, out); });
}
std::vector<uint8_t> buildBuildItemFile(const BuildItemFileSpec& spec) {
    return built([&](std::vector<uint8_t>& out) { return writeBuildItemFile(spec, out); });
}

// Needs items of at least 1 for a grid with cells, and columns of at least 1, since both are
// divisors. The tile size must fit a signed byte, so at most 127. The builds member stays empty.
GeneratedMap generateGroundMap(int width, int height, int tile, int items, int columns, const std::string& texture) {
    GeneratedMap g;
    g.map.mapItemName = g.map.buildItemName = "generated";
    g.map.width = int16_t(width);
    g.map.height = int16_t(height);
    g.map.tileWidth = g.map.tileHeight = int8_t(tile);
    MapLayerSpec ground;
    ground.tiles.resize(size_t(width) * size_t(height));
    // The pattern shifts by one item per row: with 4 items, tile (3, 2) gets 5 % 4 = 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ground.tiles[size_t(y) * size_t(width) + size_t(x)] = int16_t((x + y) % items);
    g.map.layers.push_back(ground);
    g.items.textures = {texture};
    for (int i = 0; i < items; ++i) {
        // Modules fill the texture row by row: with 4 columns of 32-pixel tiles, module 5 starts
        // at x 32, y 32.
        g.items.modules.push_back({0, int16_t((i % columns) * tile), int16_t((i / columns) * tile), int16_t(tile),
                                   int16_t(tile)});
        // Item i uses module i, so the tile numbers above select the texture squares directly.
        g.items.items.push_back({int16_t(i), 0});
    }
    return g;
}

}  // namespace tools
