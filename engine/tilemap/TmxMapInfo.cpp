/*
 * Reads a TMX tile map, with the tilesets and object templates it names, into a TmxMapInfo.
 * loadFile() first tries a shared store of maps parsed before, and otherwise goes through
 * readAndParse() and parseNamed() to a TmxParser, which walks the XML and fills the map in place.
 * The map's size has to be read before its children, and a tileset before the template objects
 * that use it; tile ids are checked once everything is in. The first failure stops the parse and
 * leaves an empty map that holds just the error text. Tile ids carry flag bits on top, which
 * kTmxGidMask strips before an id is compared or looked up.
 */
#include "engine/tilemap/TmxMapInfo.h"

#include <tinyxml2.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <sys/stat.h>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "engine/platform/DataPath.h"
#include "engine/platform/FileUtils.h"
#include "engine/util/Base64.h"
#include "engine/util/Inflate.h"

namespace engine {

using tinyxml2::XMLElement;

// With firstGid 101 and tileCount 50 the ids 101 to 150 belong here. A collection may have gaps in
// its ids, so it is asked for the very tile. A tile count of 0 means not known yet, and then each
// id from firstGid up is accepted.
bool TmxTileset::containsGid(uint32_t gid) const {
    gid &= kTmxGidMask;
    if (gid < firstGid) return false;
    if (isImageCollection()) return tileImages.count(gid - firstGid) != 0;
    return tileCount <= 0 || gid - firstGid < static_cast<uint32_t>(tileCount);
}

// Fills in columns and tileCount where the file left them at 0; values the file gave are kept. It
// may be called again once the picture's size is known, as a size of 0 derives nothing.
void TmxTileset::setImageSize(int width, int height) {
    imageWidth = width;
    imageHeight = height;
    if (columns <= 0 && imageWidth > 0 && tileWidth > 0) {
        // The last tile of a row has no spacing after it, so one spacing is added before dividing.
        // A 256 pixel picture with margin 1, spacing 2 and 32 pixel tiles has 256 usable pixels,
        // and 256 / 34 gives 7 columns.
        int64_t usable = int64_t(imageWidth) - 2 * margin + spacing;
        columns = usable > 0 ? static_cast<int>(usable / (tileWidth + spacing)) : 0;
    }
    if (tileCount <= 0 && columns > 0 && imageHeight > 0 && tileHeight > 0) {
        int64_t usable = int64_t(imageHeight) - 2 * margin + spacing;
        int64_t rows = usable > 0 ? usable / (tileHeight + spacing) : 0;
        // The product is taken in 64 bits and capped at 1 << 24, the same ceiling a tilecount
        // attribute has, so it fits the int.
        tileCount = static_cast<int>(std::min<int64_t>(rows * columns, 1 << 24));
    }
}

// Where a tile's top left pixel lies in its picture. In a collection each tile is a picture of its
// own, so the origin is 0, 0. On false x and y are left as they were.
bool TmxTileset::tileOrigin(uint32_t localId, int& x, int& y) const {
    if (isImageCollection()) {
        if (!tileImages.count(localId)) return false;
        x = y = 0;
        return true;
    }
    if (columns <= 0 || tileWidth <= 0 || tileHeight <= 0) return false;
    if (tileCount > 0 && localId >= static_cast<uint32_t>(tileCount)) return false;
    // Tiles are numbered row by row. With 7 columns, margin 1, spacing 2 and 32 pixel tiles, tile
    // 9 is column 2 of row 1 and starts at x = 1 + 2 * 34 = 69, y = 1 + 34 = 35.
    int64_t col = localId % static_cast<uint32_t>(columns);
    int64_t row = localId / static_cast<uint32_t>(columns);
    int64_t px = margin + col * (tileWidth + spacing);
    int64_t py = margin + row * (tileHeight + spacing);
    // A tile that would stick out of the picture is refused. While the size is still 0 there is
    // nothing to check against.
    if (imageWidth > 0 && px + tileWidth > imageWidth) return false;
    if (imageHeight > 0 && py + tileHeight > imageHeight) return false;
    x = static_cast<int>(px);
    y = static_cast<int>(py);
    return true;
}

// The stored id with its flag bits. Cells outside the layer read as 0, the empty tile, so callers
// may probe past the edges.
uint32_t TmxLayer::rawAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    // Guards a layer whose tiles do not match its width and height, such as one still without
    // tiles.
    return i < tiles.size() ? tiles[i] : 0;
}

uint32_t TmxLayer::gidAt(int x, int y) const { return rawAt(x, y) & kTmxGidMask; }

// The first object wins when several share the name. The pointer goes into objects and lasts until
// that vector changes.
const TmxObject* TmxObjectGroup::getObject(const std::string& n) const {
    for (const auto& o : objects) {
        if (o.name == n) return &o;
    }
    return nullptr;
}

std::string tmxJoinPath(const std::string& dir, const std::string& path) {
    return joinDataPath(dir, path);
}

namespace {

// Keeps the slash: "maps/world.tmx" gives "maps/", and a bare file name gives an empty string.
std::string dirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A number attribute as strtoll reads it, with blanks after it; false for none.
bool parseInt64(const char* s, int64_t& out) {
    return s && parseInt(s, out, INT64_MIN, INT64_MAX, kIntBlanksBefore | kIntBlanksAfter);
}

// The whole text must be one finite number, with blanks or tabs allowed after it. out is written
// on success alone, so a failed read leaves the old value.
bool parseFloat(const char* s, float& out) {
    if (!s) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // No digits read, a value outside the range of double, and the words for infinity and NaN that
    // strtod accepts are all refused here.
    if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    // Well below the largest float, so the cast cannot overflow.
    if (std::fabs(v) > 1e30) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace

// An object template file as read: its template object and the tileset its gid counts in.
struct TmxTemplate {
    tinyxml2::XMLDocument doc;
    // Points into doc, so the two have to stay together.
    const XMLElement* object = nullptr;
    uint32_t tilesetFirstGid = 1;
    std::string tilesetPath;  // resolved; "" when the template names no tileset
};

// The reading itself; a friend of TmxMapInfo.
struct TmxParser {
    TmxMapInfo& map;
    std::string resourceDir;
    // Running totals over the whole map, groups included: many layers or object groups that pass
    // their own limits may still be too much together.
    size_t totalTiles = 0;
    size_t totalObjects = 0;
    // Held by pointer, so a template's document stays in place while the table grows.
    std::map<std::string, std::unique_ptr<TmxTemplate>> templates;  // by resolved path

    // A refused map keeps "<label>: <reason> (<where>)" as its last error.
    std::string label = map.label();
    // Errors are written straight into the map. parseNamed() has to save this text before it
    // clears a failed map.
    std::string* keep = &map.error_;

    // A path the map names, joined with its folder, stays inside the assets (the search paths): a map
    // read from a relative place may not reach above their root. (A map that a tool reads by an
    // absolute path names files around it as it likes.)
    bool insideTree(const std::string& joined) const {
        // Judged by the folder of the map, not by the joined path.
        const bool absoluteMap = !resourceDir.empty() && resourceDir[0] == '/';
        return absoluteMap || isSafeDataPath(joined);
    }

    // Integer attribute within [lo, hi]; absent gives def. False (with an error) when malformed.
    bool intAttr(const XMLElement* e, const char* name, int& out, int def, int64_t lo, int64_t hi) {
        const char* v = e->Attribute(name);
        // The default is not checked against the range, so a default outside it can mark an absent
        // attribute: a tilewidth left out reads as 0 although a written 0 is refused.
        if (!v) {
            out = def;
            return true;
        }
        int64_t n;
        if (!parseInt64(v, n) || n < lo || n > hi) {
            return GD_FAIL_KEEP(std::string(), keep,
                                "%s: <%s> attribute %s=\"%s\" is not a number in %ld..%ld", label.c_str(),
                                e->Name(), name, v, lo, hi);
        }
        out = static_cast<int>(n);
        return true;
    }

    // There is no range here beyond the one parseFloat() sets; callers clamp what needs it.
    bool floatAttr(const XMLElement* e, const char* name, float& out, float def) {
        const char* v = e->Attribute(name);
        if (!v) {
            out = def;
            return true;
        }
        if (!parseFloat(v, out)) {
            return GD_FAIL_KEEP(std::string(), keep, "%s: <%s> attribute %s=\"%s\" is not a number",
                                label.c_str(), e->Name(), name, v);
        }
        return true;
    }

    // An absent attribute and an empty one look the same to the caller.
    static std::string textAttr(const XMLElement* e, const char* name) {
        const char* v = e->Attribute(name);
        return v ? v : "";
    }

    // A property without a name is skipped. A later one replaces an earlier one of the same name,
    // which resolveTemplate() relies on to let an instance override its template.
    static void readProperties(const XMLElement* parent, TmxProperties& out) {
        for (const XMLElement* ps = parent->FirstChildElement("properties"); ps;
             ps = ps->NextSiblingElement("properties")) {
            for (const XMLElement* p = ps->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
                const char* name = p->Attribute("name");
                if (!name) continue;
                const char* value = p->Attribute("value");
                if (!value) value = p->GetText();  // multi-line values are the element's text
                out[name] = value ? value : "";
            }
        }
    }

    // Takes either a <tileset> in the map or the root of an external file. dir is the folder that
    // the image sources are relative to, which differs between the two.
    bool readTilesetBody(const XMLElement* e, TmxTileset& ts, const std::string& dir) {
        if (ts.name.empty()) ts.name = textAttr(e, "name");
        // Tile size, count and columns that are left out read as 0; the size is refused just
        // below, while the other two can still be worked out from the picture.
        if (!intAttr(e, "tilewidth", ts.tileWidth, 0, 1, 65536) ||
            !intAttr(e, "tileheight", ts.tileHeight, 0, 1, 65536) || !intAttr(e, "spacing", ts.spacing, 0, 0, 65536) ||
            !intAttr(e, "margin", ts.margin, 0, 0, 65536) || !intAttr(e, "tilecount", ts.tileCount, 0, 0, 1 << 24) ||
            !intAttr(e, "columns", ts.columns, 0, 0, 1 << 16)) {
            return false;
        }
        // Catches the absent tile size that intAttr() let through as 0. Later arithmetic divides
        // by these, so they must be positive.
        if (ts.tileWidth <= 0 || ts.tileHeight <= 0) {
            return GD_FAIL_KEEP(std::string(), keep, "%s: tileset '%s' has no tile size", label.c_str(),
                                ts.name.c_str());
        }
        if (const XMLElement* off = e->FirstChildElement("tileoffset")) {
            if (!floatAttr(off, "x", ts.tileOffsetX, 0) || !floatAttr(off, "y", ts.tileOffsetY, 0)) return false;
        }
        readProperties(e, ts.properties);
        if (const XMLElement* img = e->FirstChildElement("image")) {
            // A picture without a stated size keeps 0 here, and the sheet's missing values stay
            // unknown.
            int w = 0, h = 0;
            if (!readImage(img, ts, dir, ts.imageSource, ts.imagePath, w, h)) return false;
            // Derive what the file leaves out; without a size the picture gives it when it is loaded.
            ts.setImageSize(w, h);
        }
        size_t tiles = 0;
        for (const XMLElement* t = e->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
            // Limits the number of described tiles, not their ids, which may be sparse and go up
            // to (1 << 24) - 1.
            if (++tiles > 65536)
                return GD_FAIL_KEEP(std::string(), keep, "%s: tileset '%s' describes too many tiles",
                                    label.c_str(), ts.name.c_str());
            int id = 0;
            if (!intAttr(t, "id", id, -1, 0, (1 << 24) - 1)) return false;
            // A tile without an id cannot be addressed, so it is passed over rather than failing
            // the map.
            if (id < 0) continue;
            if (const XMLElement* img = t->FirstChildElement("image")) {
                TmxTileImage ti;
                if (!readImage(img, ts, dir, ti.source, ti.path, ti.width, ti.height)) return false;
                // If an id is described twice with an image, the later image replaces the earlier.
                ts.tileImages[static_cast<uint32_t>(id)] = std::move(ti);
            }
            TmxProperties props;
            readProperties(t, props);
            // Tiles without properties get no entry, which keeps the table small for large
            // tilesets.
            if (!props.empty()) ts.tileProperties[static_cast<uint32_t>(id)] = std::move(props);
        }
        return true;
    }

    // An <image> of a tileset or of one of its tiles: the source (kept inside the assets), the size when
    // given, and the tileset's transparent colour.
    bool readImage(const XMLElement* img, TmxTileset& ts, const std::string& dir, std::string& source,
                   std::string& path, int& width, int& height) {
        // The source is kept as written, and path is the joined form that has been checked.
        source = textAttr(img, "source");
        if (source.empty())
            return GD_FAIL_KEEP(std::string(), keep, "%s: tileset '%s' has an image without a source",
                                label.c_str(), ts.name.c_str());
        path = tmxJoinPath(dir, source);
        if (!insideTree(path))
            return GD_FAIL_KEEP(std::string(), keep,
                                "%s: tileset '%s' names the image '%s' outside the assets", label.c_str(),
                                ts.name.c_str(), source.c_str());
        if (!intAttr(img, "width", width, 0, 0, 1 << 20) || !intAttr(img, "height", height, 0, 0, 1 << 20)) return false;
        if (const char* trans = img->Attribute("trans")) {
            // Both "#ff00ff" and "ff00ff" give 0xff00ff.
            const char* hex = trans[0] == '#' ? trans + 1 : trans;
            bool six = std::strlen(hex) == 6;
            // Each character is tested because strtoul would also take a sign, blanks or a prefix:
            // "0x1234" is six characters long but stops at the x.
            for (int i = 0; six && i < 6; ++i) six = std::isxdigit(static_cast<unsigned char>(hex[i])) != 0;
            const unsigned long v = six ? std::strtoul(hex, nullptr, 16) : 0;
            if (!six)
                return GD_FAIL_KEEP(std::string(), keep,
                                    "%s: tileset '%s' has the transparent colour \"%s\", not rrggbb",
                                    label.c_str(), ts.name.c_str(), trans);
            // The colour belongs to the tileset as a whole, so if several tile images name one,
            // the last read stays.
            ts.hasTransparentColor = true;
            ts.transparentColor = static_cast<uint32_t>(v);
        }
        return true;
    }

    // Reads one tileset, from its own element or from the file it names, and adds it only when it
    // is complete. firstgid comes from the map's element in both cases, since it depends on the
    // map and not on the tileset file.
    bool readTileset(const XMLElement* e) {
        if (map.tilesets_.size() >= TmxMapInfo::kMaxTilesets)
            return GD_FAIL_KEEP(std::string(), keep, "%s: too many tilesets", label.c_str());
        TmxTileset ts;
        int firstGid = 0;
        if (!intAttr(e, "firstgid", firstGid, 1, 1, int64_t(kTmxGidMask))) return false;
        ts.firstGid = static_cast<uint32_t>(firstGid);
        ts.source = textAttr(e, "source");
        if (!ts.source.empty()) {
            std::string path = tmxJoinPath(resourceDir, ts.source);
            if (!insideTree(path))
                return GD_FAIL_KEEP(std::string(), keep, "%s: external tileset '%s' is outside the assets",
                                    label.c_str(), ts.source.c_str());
            std::string text = FileUtils::getInstance().getStringFromFile(path);
            // Noted so that loadFile() can tell later whether this file has changed.
            map.readFiles_.push_back(path);
            if (text.empty())
                return GD_FAIL_KEEP(std::string(), keep, "%s: external tileset '%s' is missing or empty",
                                    label.c_str(), path.c_str());
            // Lives just for this block: readTilesetBody() copies what it needs into strings and
            // numbers before the document goes away.
            tinyxml2::XMLDocument doc;
            if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
                return GD_FAIL_KEEP(std::string(), keep, "%s: external tileset '%s' is not well-formed: %s",
                                    label.c_str(), path.c_str(), doc.ErrorStr());
            }
            const XMLElement* root = doc.RootElement();
            if (!root || std::strcmp(root->Name(), "tileset") != 0) {
                return GD_FAIL_KEEP(std::string(), keep, "%s: external tileset '%s' has no <tileset> root",
                                    label.c_str(), path.c_str());
            }
            // Images are relative to the external file: one at "maps/tiles/a.tsx" looks for them
            // in "maps/tiles/", not in the map's folder.
            if (!readTilesetBody(root, ts, dirOf(path))) return false;
        } else if (!readTilesetBody(e, ts, resourceDir)) {
            return false;
        }
        // getTilesetForGid() picks a tileset by its first id, so two with the same one could not
        // be told apart.
        for (const auto& other : map.tilesets_) {
            if (other.firstGid == ts.firstGid) {
                return GD_FAIL_KEEP(std::string(), keep, "%s: tilesets '%s' and '%s' share the first id %d",
                                    label.c_str(), other.name.c_str(), ts.name.c_str(), ts.firstGid);
            }
        }
        map.tilesets_.push_back(std::move(ts));
        return true;
    }

    // Fills layer.tiles from one of three encodings: <tile> elements, CSV, or base64 with optional
    // zlib or gzip packing. On success there is exactly one id per cell, row by row. readLayer()
    // has limited the cell count before this, so the reserve below stays bounded.
    bool decodeData(const XMLElement* data, TmxLayer& layer) {
        const size_t count = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
        std::string encoding = textAttr(data, "encoding");
        std::string compression = textAttr(data, "compression");
        if (data->FirstChildElement("chunk"))
            return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': infinite maps are not supported",
                                label.c_str(), layer.name.c_str());
        layer.tiles.clear();
        layer.tiles.reserve(count);
        if (encoding.empty()) {
            if (!compression.empty())
                return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': compression without an encoding",
                                    label.c_str(), layer.name.c_str());
            for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
                // Checked before each push, so surplus elements stop the read at once instead of
                // growing the vector.
                if (layer.tiles.size() >= count)
                    return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s' has more tiles than cells",
                                        label.c_str(), layer.name.c_str());
                const char* v = t->Attribute("gid");
                int64_t gid = 0;
                // A tile without a gid is an empty cell. The upper limit is the full 32 bits,
                // since the flag bits sit above the id.
                if (v && (!parseInt64(v, gid) || gid < 0 || gid > 0xFFFFFFFFll)) {
                    return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': bad tile id \"%s\"",
                                        label.c_str(), layer.name.c_str(), v);
                }
                layer.tiles.push_back(static_cast<uint32_t>(gid));
            }
        } else if (encoding == "csv") {
            if (!compression.empty())
                return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': compressed CSV is not supported",
                                    label.c_str(), layer.name.c_str());
            const char* p = data->GetText();
            if (!p) p = "";
            const char* const end = p + std::strlen(p);
            // True at the start and after a comma. It makes "5,,7" fail at the second comma and "5
            // 7" fail at the 7, while line breaks between values and commas do not matter.
            bool expectValue = true;
            while (*p) {
                char c = *p;
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    ++p;
                } else if (c == ',') {
                    if (expectValue)
                        return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': empty CSV value",
                                            label.c_str(), layer.name.c_str());
                    expectValue = true;
                    ++p;
                } else if (c >= '0' && c <= '9') {
                    if (!expectValue)
                        return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': CSV values without a comma",
                                            label.c_str(), layer.name.c_str());
                    // The text at p starts with a digit here, so a minus sign has already been
                    // refused as an unexpected character.
                    const IntScan v =
                        scanInt(std::string_view(p, size_t(end - p)), 0, 0xFFFFFFFFll, kIntExact);
                    p += v.end;
                    if (v.clamped)
                        return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': CSV tile id out of range",
                                            label.c_str(), layer.name.c_str());
                    if (layer.tiles.size() >= count)
                        return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s' has more tiles than cells",
                                            label.c_str(), layer.name.c_str());
                    layer.tiles.push_back(static_cast<uint32_t>(v.value));
                    expectValue = false;
                } else {
                    return GD_FAIL_KEEP(std::string(), keep,
                                        "%s: layer '%s': unexpected character in CSV data", label.c_str(),
                                        layer.name.c_str());
                }
            }
            // With no values at all the flag is still true; that case is left to the count check
            // at the end, which gives the better message.
            if (expectValue && !layer.tiles.empty())
                return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': CSV ends with a comma",
                                    label.c_str(), layer.name.c_str());
        } else if (encoding == "base64") {
            Bytes raw;
            const char* text = data->GetText();
            if (!base64Decode(text ? text : "", raw))
                return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': bad base64 data", label.c_str(),
                                    layer.name.c_str());
            Bytes inflated;
            // Points at whichever buffer holds the plain bytes, so unpacked data is not copied.
            const Bytes* bytes = &raw;
            if (compression == "zlib" || compression == "gzip") {
                auto fmt = compression == "zlib" ? InflateFormat::Zlib : InflateFormat::Gzip;
                // Each cell takes 4 bytes, so the layer's own size is the limit for the output: a
                // small stream cannot swell past what the layer can hold.
                if (!inflateBytes(raw, inflated, count * 4, fmt)) {
                    return GD_FAIL_KEEP(std::string(), keep,
                                        "%s: layer '%s': %s data is corrupt or too large", label.c_str(),
                                        layer.name.c_str(), compression.c_str());
                }
                bytes = &inflated;
            } else if (!compression.empty()) {
                return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': compression '%s' is not supported",
                                    label.c_str(), layer.name.c_str(), compression.c_str());
            }
            // A 10 x 8 layer needs exactly 320 bytes. This also makes the reads below stay inside
            // the buffer.
            if (bytes->size() != count * 4) {
                return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s' holds %zu tiles for %lu cells",
                                    label.c_str(), layer.name.c_str(), bytes->size() / 4, count);
            }
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* b = bytes->data() + i * 4;
                // Ids are stored low byte first and put together by hand, so neither the machine's
                // byte order nor alignment matters: 05 00 00 80 becomes 0x80000005.
                layer.tiles.push_back(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                                      (uint32_t(b[3]) << 24));
            }
        } else {
            return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s': encoding '%s' is not supported",
                                label.c_str(), layer.name.c_str(), encoding.c_str());
        }
        // Too many tiles were refused earlier, so for elements and CSV this catches too few.
        if (layer.tiles.size() != count) {
            return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s' holds %zu tiles for %lu cells",
                                label.c_str(), layer.name.c_str(), layer.tiles.size(), count);
        }
        return true;
    }

    // Sizes are checked before the data is decoded, so an oversized layer is refused without room
    // being made for it.
    bool readLayer(const XMLElement* e) {
        if (map.layers_.size() >= TmxMapInfo::kMaxLayers)
            return GD_FAIL_KEEP(std::string(), keep, "%s: too many layers", label.c_str());
        TmxLayer layer;
        layer.name = textAttr(e, "name");
        int visible = 1;
        // A layer without a size of its own takes the map's, which run() has read by then.
        if (!intAttr(e, "width", layer.width, map.width_, 1, TmxMapInfo::kMaxSide) ||
            !intAttr(e, "height", layer.height, map.height_, 1, TmxMapInfo::kMaxSide) ||
            !intAttr(e, "visible", visible, 1, 0, 1) || !floatAttr(e, "opacity", layer.opacity, 1.0f) ||
            !floatAttr(e, "offsetx", layer.offsetX, 0) || !floatAttr(e, "offsety", layer.offsetY, 0)) {
            return false;
        }
        layer.visible = visible != 0;
        // Out-of-range values are pulled in rather than refused: 1.5 becomes 1 and -0.2 becomes 0.
        layer.opacity = std::min(1.0f, std::max(0.0f, layer.opacity));
        size_t count = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
        if (count > TmxMapInfo::kMaxTilesPerLayer)
            return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s' is too large", label.c_str(),
                                layer.name.c_str());
        if (totalTiles + count > TmxMapInfo::kMaxTilesTotal)
            return GD_FAIL_KEEP(std::string(), keep, "%s: the map's layers are too large together",
                                label.c_str());
        totalTiles += count;
        readProperties(e, layer.properties);
        const XMLElement* data = e->FirstChildElement("data");
        if (!data)
            return GD_FAIL_KEEP(std::string(), keep, "%s: layer '%s' has no data", label.c_str(),
                                layer.name.c_str());
        if (!decodeData(data, layer)) return false;
        map.layers_.push_back(std::move(layer));
        return true;
    }

    // Reads a template file once per map; null (with the error) when it cannot be used.
    const TmxTemplate* loadTemplate(const std::string& source, std::string& path) {
        // path is handed back to the caller, which uses it in its own messages and keeps it as the
        // object's templateFile.
        path = tmxJoinPath(resourceDir, source);
        if (!insideTree(path))
            return GD_FAIL_KEEP(std::string(), keep, "%s: object template '%s' is outside the assets",
                                label.c_str(), source.c_str()),
                   nullptr;
        // Looked up before the limit is tested, so objects can go on using known templates when
        // the table is full.
        auto found = templates.find(path);
        if (found != templates.end()) return found->second.get();
        if (templates.size() >= TmxMapInfo::kMaxTemplates)
            return GD_FAIL_KEEP(std::string(), keep, "%s: too many object templates", label.c_str()), nullptr;
        const std::string text = FileUtils::getInstance().getStringFromFile(path);
        // A change to a template has to make the stored map stale too, so it is noted like an
        // external tileset.
        map.readFiles_.push_back(path);
        if (text.empty())
            return GD_FAIL_KEEP(std::string(), keep, "%s: object template '%s' is missing or empty",
                                label.c_str(), path.c_str()),
                   nullptr;
        auto t = std::make_unique<TmxTemplate>();
        if (t->doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            return GD_FAIL_KEEP(std::string(), keep, "%s: object template '%s' is not well-formed: %s",
                                label.c_str(), path.c_str(), t->doc.ErrorStr()),
                   nullptr;
        const XMLElement* root = t->doc.RootElement();
        if (!root || std::strcmp(root->Name(), "template") != 0)
            return GD_FAIL_KEEP(std::string(), keep, "%s: object template '%s' has no <template> root",
                                label.c_str(), path.c_str()),
                   nullptr;
        // The first object in the file is the template.
        t->object = root->FirstChildElement("object");
        if (!t->object)
            return GD_FAIL_KEEP(std::string(), keep, "%s: object template '%s' holds no object",
                                label.c_str(), path.c_str()),
                   nullptr;
        if (const XMLElement* ts = root->FirstChildElement("tileset")) {
            int firstGid = 1;
            if (!intAttr(ts, "firstgid", firstGid, 1, 1, int64_t(kTmxGidMask))) return nullptr;
            // The template numbers its tiles from this id, independent of the numbering in the
            // map.
            t->tilesetFirstGid = static_cast<uint32_t>(firstGid);
            const std::string tsSource = textAttr(ts, "source");
            if (tsSource.empty())
                return GD_FAIL_KEEP(std::string(), keep,
                                    "%s: object template '%s' has a tileset without a source", label.c_str(),
                                    path.c_str()),
                       nullptr;
            // Relative to the template's folder, so that it can be compared with the joined paths
            // of the map's tilesets.
            t->tilesetPath = tmxJoinPath(dirOf(path), tsSource);
        }
        // Stored after it has passed the checks. The map takes over the pointer, and the object it
        // points to does not move.
        return (templates[path] = std::move(t)).get();
    }

    // The template object with the instance's own attributes and properties over it, in `scratch`;
    // a tile id the instance takes from the template is moved from the template's tileset into the map's.
    const XMLElement* resolveTemplate(const XMLElement* o, tinyxml2::XMLDocument& scratch, std::string& path) {
        const TmxTemplate* t = loadTemplate(textAttr(o, "template"), path);
        if (!t) return nullptr;
        // Nodes belong to a document, so the merged object and the copied properties are made in
        // scratch. The result is valid for as long as scratch is.
        XMLElement* merged = scratch.NewElement("object");
        scratch.InsertEndChild(merged);
        // The template's attributes go in first and the instance's second, so SetAttribute
        // overwrites where both have one.
        for (const tinyxml2::XMLAttribute* a = t->object->FirstAttribute(); a; a = a->Next())
            merged->SetAttribute(a->Name(), a->Value());
        for (const tinyxml2::XMLAttribute* a = o->FirstAttribute(); a; a = a->Next())
            if (std::strcmp(a->Name(), "template") != 0) merged->SetAttribute(a->Name(), a->Value());
        // Properties read later replace those of the same name.
        for (const XMLElement* from : {t->object, o})
            for (const XMLElement* ps = from->FirstChildElement("properties"); ps; ps = ps->NextSiblingElement("properties"))
                merged->InsertEndChild(ps->DeepClone(&scratch));
        // An id on the instance itself already counts in the map's numbering and is left alone.
        if (!o->Attribute("gid") && t->object->Attribute("gid")) {
            int64_t raw = 0;
            if (!parseInt64(t->object->Attribute("gid"), raw) || raw < 0 || raw > 0xFFFFFFFFll)
                return GD_FAIL_KEEP(std::string(), keep, "%s: object template '%s' has a bad tile id",
                                    label.c_str(), path.c_str()),
                       nullptr;
            const uint32_t gid = static_cast<uint32_t>(raw) & kTmxGidMask;
            // No tile is named, so there is nothing to renumber.
            if (gid == 0) return merged;
            if (t->tilesetPath.empty() || gid < t->tilesetFirstGid)
                return GD_FAIL_KEEP(std::string(), keep,
                                    "%s: object template '%s' uses tile %d without a tileset that holds it",
                                    label.c_str(), path.c_str(), gid),
                       nullptr;
            const TmxTileset* mapTileset = nullptr;
            // Matched by joined path among the tilesets read so far, so the map has to name the
            // tileset before the object group. Tilesets written inside the map have no source and
            // cannot match.
            for (const auto& ts : map.tilesets_)
                if (!ts.source.empty() && tmxJoinPath(resourceDir, ts.source) == t->tilesetPath) mapTileset = &ts;
            if (!mapTileset)
                return GD_FAIL_KEEP(
                           std::string(), keep,
                           "%s: object template '%s' uses the tileset '%s', which the map does not name",
                           label.c_str(), path.c_str(), t->tilesetPath.c_str()),
                       nullptr;
            // With template first id 1 and tile 6, and the same tileset at 101 in the map, the
            // result is 106. The 64-bit sum cannot wrap before it is compared.
            const uint64_t mapped = uint64_t(mapTileset->firstGid) + (gid - t->tilesetFirstGid);
            if (mapped > kTmxGidMask)
                return GD_FAIL_KEEP(std::string(), keep, "%s: object template '%s': tile id out of range",
                                    label.c_str(), path.c_str()),
                       nullptr;
            // The flag bits taken off above are put back on the new id.
            merged->SetAttribute("gid", static_cast<unsigned>(uint32_t(mapped) | (uint32_t(raw) & kTmxFlagBits)));
        }
        return merged;
    }

    // Reads a group's objects and turns their positions from the file's y, which grows downward,
    // to one measured up from the bottom of the map. The group is added once its objects have all
    // been read.
    bool readObjectGroup(const XMLElement* e) {
        TmxObjectGroup group;
        group.name = textAttr(e, "name");
        int visible = 1;
        if (!intAttr(e, "visible", visible, 1, 0, 1) || !floatAttr(e, "opacity", group.opacity, 1.0f) ||
            !floatAttr(e, "offsetx", group.offsetX, 0) || !floatAttr(e, "offsety", group.offsetY, 0)) {
            return false;
        }
        group.visible = visible != 0;
        readProperties(e, group.properties);
        const float mapHeight = map.getPixelHeight();
        for (const XMLElement* element = e->FirstChildElement("object"); element;
             element = element->NextSiblingElement("object")) {
            // Counts across groups, since the total is kept in the parser.
            if (++totalObjects > TmxMapInfo::kMaxObjects)
                return GD_FAIL_KEEP(std::string(), keep, "%s: too many objects", label.c_str());
            TmxObject obj;
            // Declared outside the if because o may point into it until the object has been read.
            tinyxml2::XMLDocument scratch;
            const XMLElement* o = element;
            if (element->Attribute("template")) {
                o = resolveTemplate(element, scratch, obj.templateFile);
                if (!o) return false;
            }
            int vis = 1;
            int64_t gid = 0;
            // Read by hand instead of through intAttr(), because an id with its flag bits can
            // exceed an int.
            if (const char* g = o->Attribute("gid")) {
                if (!parseInt64(g, gid) || gid < 0 || gid > 0xFFFFFFFFll) {
                    return GD_FAIL_KEEP(std::string(), keep, "%s: object in group '%s' has a bad tile id",
                                        label.c_str(), group.name.c_str());
                }
            }
            if (!intAttr(o, "id", obj.id, 0, 0, 0x7FFFFFFF) || !floatAttr(o, "x", obj.fileX, 0) ||
                !floatAttr(o, "y", obj.fileY, 0) || !floatAttr(o, "width", obj.width, 0) ||
                !floatAttr(o, "height", obj.height, 0) || !floatAttr(o, "rotation", obj.rotation, 0) ||
                !intAttr(o, "visible", vis, 1, 0, 1)) {
                return false;
            }
            obj.gid = static_cast<uint32_t>(gid);
            obj.visible = vis != 0;
            obj.name = textAttr(o, "name");
            // Either attribute may hold the type. A type that is present but empty is taken as it
            // is, without falling back to class.
            obj.type = o->Attribute("type") ? textAttr(o, "type") : textAttr(o, "class");
            // Tells a position of 0 from none at all. For a template object this looks at the
            // merged element, so coordinates from the template count.
            obj.hasPosition = o->Attribute("x") && o->Attribute("y");
            // x stays as written while y is flipped below. On a map 320 pixels high, a rectangle
            // with y 64 and height 32 gets 320 - 64 - 32 = 224, its lower edge; a tile object with
            // the same numbers gets 256.
            obj.x = obj.fileX;
            // Tile objects stand on their y; other shapes hang below it.
            obj.y = mapHeight - obj.fileY - (obj.gid ? 0.0f : obj.height);
            readProperties(o, obj.properties);
            group.objects.push_back(std::move(obj));
        }
        map.objectGroups_.push_back(std::move(group));
        return true;
    }

    // Walks the elements in file order and stops at the first failure. Layers and object groups
    // inside a <group> go into the same flat lists as those outside, in the order they are met.
    // Elements with other names are skipped.
    bool readChildren(const XMLElement* parent, int depth) {
        // The top level is depth 0, so 16 nested groups are accepted and the 17th is refused,
        // which bounds the recursion.
        if (depth > 16)
            return GD_FAIL_KEEP(std::string(), keep, "%s: layer groups nest too deeply", label.c_str());
        for (const XMLElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const char* n = c->Name();
            bool ok = true;
            if (std::strcmp(n, "tileset") == 0) {
                ok = depth == 0 ? readTileset(c)
                                : GD_FAIL_KEEP(std::string(), keep, "%s: a tileset inside a layer group",
                                               label.c_str());
            } else if (std::strcmp(n, "layer") == 0) {
                ok = readLayer(c);
            } else if (std::strcmp(n, "objectgroup") == 0) {
                ok = readObjectGroup(c);
            } else if (std::strcmp(n, "group") == 0) {
                ok = readChildren(c, depth + 1);
            }
            if (!ok) return false;
        }
        return true;
    }

    // Runs after the children are read because a layer may come before the tileset it uses.
    // Afterwards each nonzero id in the map is known to have a tileset.
    bool checkTileIds() {
        uint32_t lastGood = 0;  // layers repeat the same few ids: skip the lookup for a run of them
        for (const auto& layer : map.layers_) {
            for (size_t i = 0; i < layer.tiles.size(); ++i) {
                uint32_t gid = layer.tiles[i] & kTmxGidMask;
                // Starting lastGood at 0 is harmless, as 0 is the empty cell and is skipped
                // anyway.
                if (gid == 0 || gid == lastGood) continue;
                if (map.getTilesetForGid(gid)) {
                    lastGood = gid;
                    continue;
                }
                // Turns the index back into a cell for the message: index 23 in a layer 10 wide is
                // (3, 2).
                int x = static_cast<int>(i % static_cast<size_t>(layer.width));
                int y = static_cast<int>(i / static_cast<size_t>(layer.width));
                return GD_FAIL_KEEP(std::string(), keep,
                                    "%s: layer '%s' cell (%d, %d) uses tile %d, which no tileset provides",
                                    label.c_str(), layer.name.c_str(), x, y, gid);
            }
        }
        for (const auto& group : map.objectGroups_) {
            for (const auto& o : group.objects) {
                uint32_t gid = o.gid & kTmxGidMask;
                if (gid != 0 && !map.getTilesetForGid(gid)) {
                    return GD_FAIL_KEEP(
                        std::string(), keep,
                        "%s: object '%s' in group '%s' uses tile %d, which no tileset provides",
                        label.c_str(), o.name.c_str(), group.name.c_str(), gid);
                }
            }
        }
        return true;
    }

    // The order matters: the map's size is the default for layers and gives the height that
    // objects are flipped by, so it comes before readChildren(), and checkTileIds() needs the
    // finished lists.
    bool run(const std::string& xml) {
        tinyxml2::XMLDocument doc;
        if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
            return GD_FAIL_KEEP(std::string(), keep, "%s: not well-formed: %s", label.c_str(),
                                ((doc.ErrorStr() ? doc.ErrorStr() : "?")));
        }
        const XMLElement* root = doc.RootElement();
        if (!root || std::strcmp(root->Name(), "map") != 0)
            return GD_FAIL_KEEP(std::string(), keep, "%s: no <map> root element", label.c_str());
        // A map that does not state its orientation is taken as orthogonal.
        map.orientation_ = root->Attribute("orientation") ? textAttr(root, "orientation") : "orthogonal";
        if (map.orientation_ != "orthogonal")
            return GD_FAIL_KEEP(std::string(), keep, "%s: orientation '%s' is not supported", label.c_str(),
                                map.orientation_.c_str());
        int infinite = 0;
        if (!intAttr(root, "infinite", infinite, 0, 0, 1)) return false;
        if (infinite)
            return GD_FAIL_KEEP(std::string(), keep, "%s: infinite maps are not supported", label.c_str());
        if (!intAttr(root, "width", map.width_, 0, 1, TmxMapInfo::kMaxSide) ||
            !intAttr(root, "height", map.height_, 0, 1, TmxMapInfo::kMaxSide) ||
            !intAttr(root, "tilewidth", map.tileWidth_, 0, 1, 65536) ||
            !intAttr(root, "tileheight", map.tileHeight_, 0, 1, 65536)) {
            return false;
        }
        // Attributes that are left out arrive as 0 and are refused here.
        if (map.width_ <= 0 || map.height_ <= 0 || map.tileWidth_ <= 0 || map.tileHeight_ <= 0) {
            return GD_FAIL_KEEP(std::string(), keep,
                                "%s: the map needs width, height, tilewidth and tileheight", label.c_str());
        }
        map.backgroundColor_ = textAttr(root, "backgroundcolor");
        readProperties(root, map.properties_);
        if (!readChildren(root, 0)) return false;
        return checkTileIds();
    }
};

std::string TmxMapInfo::label() const {
    return filename_.empty() ? std::string("tiled map") : "tiled map " + filename_;
}

// Empties what a parse fills in, the error included, but leaves filename_ to its callers, which
// set it right afterwards.
void TmxMapInfo::clear() {
    error_.clear();
    orientation_.clear();
    backgroundColor_.clear();
    width_ = height_ = tileWidth_ = tileHeight_ = 0;
    properties_.clear();
    tilesets_.clear();
    layers_.clear();
    objectGroups_.clear();
    readFiles_.clear();
}

namespace {

// A file as a parse read it: where it is, which file it is (a replacing write makes a new one), when it
// last changed and how long it is.
struct FileStamp {
    std::string fullPath;
    uint64_t device = 0, inode = 0;
    int64_t changedNs = 0, size = 0;
    // fullPath is left out because stillTheSame() stamps that very path again. A file swapped for
    // another of equal size and time still differs by its inode.
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && changedNs == o.changedNs && size == o.size;
    }
};

// False when the path is empty or nothing can be found there. Then out is unchanged.
bool statStamp(const std::string& fullPath, FileStamp& out) {
    struct stat st;
    if (fullPath.empty() || ::stat(fullPath.c_str(), &st) != 0) return false;
    out.fullPath = fullPath;
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
    // Seconds and nanoseconds in one number: 5 s and 20 ns give 5000000020, so two writes within
    // one second can be told apart.
    out.changedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.size = int64_t(st.st_size);
    return true;
}

// Goes through the search paths, as the names in readFiles_ do when they are read.
bool stampOf(const std::string& name, FileStamp& out) {
    return statStamp(FileUtils::getInstance().fullPathForFilename(name), out);
}

// Looks at the stored path directly, without searching again; loadFile() compares the version of
// the search paths for that. A deleted file counts as changed.
bool stillTheSame(const FileStamp& s) {
    FileStamp now;
    return statStamp(s.fullPath, now) && now == s;
}

// Maps read before, by name: a screen that builds the same maps each time it opens (the world map's
// tiles) reads and parses each once, while the search paths stay and none of the map's files changed.
struct ReadMap {
    uint64_t pathsVersion = 0;
    std::vector<FileStamp> files;  // the map's own first
    TmxMapInfo info;
};
// To be held around each use of readMaps(). Both are made on first use, so they are ready whenever
// a map is loaded.
std::mutex& readMapsLock() {
    static std::mutex m;
    return m;
}
// Entries are const and shared: a thread that took one can go on reading it after the lock is
// released, even if another thread replaces it.
std::map<std::string, std::shared_ptr<const ReadMap>>& readMaps() {
    static std::map<std::string, std::shared_ptr<const ReadMap>> m;
    return m;
}

}  // namespace

// Gives a copy of the stored map when the search paths and its files are unchanged, otherwise
// reads it anew and stores the result. The lock covers the table alone, not the file checks or the
// parse, so maps can be loaded side by side.
bool TmxMapInfo::loadFile(const std::string& filename) {
    // Taken before anything is read: if the paths change during the parse, the entry carries the
    // old version and is not used again.
    const uint64_t version = FileUtils::getInstance().pathsVersion();
    std::shared_ptr<const ReadMap> known;
    {
        std::lock_guard<std::mutex> l(readMapsLock());
        auto it = readMaps().find(filename);
        if (it != readMaps().end()) known = it->second;
    }
    if (known && known->pathsVersion == version) {
        bool same = true;
        // After the first difference the remaining files are not looked at.
        for (const FileStamp& f : known->files) same = same && stillTheSame(f);
        if (same) {
            *this = known->info;
            return true;
        }
    }
    // Failures are not stored, so the next call tries the file again.
    if (!readAndParse(filename)) return false;
    // Kept only when every file it read has a place on disk to be checked against.
    auto entry = std::make_shared<ReadMap>();
    entry->pathsVersion = version;
    // Slot 0 is the map file, and file i of readFiles_ goes to slot i + 1.
    entry->files.resize(readFiles_.size() + 1);
    bool stamped = stampOf(filename, entry->files[0]);
    for (size_t i = 0; stamped && i < readFiles_.size(); ++i) stamped = stampOf(readFiles_[i], entry->files[i + 1]);
    std::lock_guard<std::mutex> l(readMapsLock());
    if (stamped) {
        entry->info = *this;
        readMaps()[filename] = std::move(entry);
    } else {
        // One of the files has no stamp, so changes to it would go unnoticed: an older entry is
        // dropped and the map is read each time.
        readMaps().erase(filename);
    }
    return true;
}

// Clears first, so a file that cannot be read leaves no trace of the map that was here before. The
// name is set before the error because label() puts it in the message.
bool TmxMapInfo::readAndParse(const std::string& filename) {
    clear();
    filename_ = filename;
    Bytes data;
    if (filename.empty() || !FileUtils::getInstance().getDataFromFile(filename, data)) {
        return GD_FAIL_KEEP(std::string(), &error_, "%s: the file cannot be read", label().c_str());
    }
    // Whatever the map names is looked for from the map's own folder.
    return parseNamed(std::string(data.begin(), data.end()), dirOf(filename), filename);
}

// For XML already in memory. It has no name, so messages say "tiled map", and it does not go
// through the store of maps; resourceDir is the folder its tilesets, images and templates are
// joined with.
bool TmxMapInfo::parse(const std::string& xml, const std::string& resourceDir) {
    return parseNamed(xml, resourceDir, std::string());
}

bool TmxMapInfo::parseNamed(const std::string& xml, const std::string& resourceDir, const std::string& name) {
    clear();
    filename_ = name;
    // The braces set the first five members; label and keep then take their own initialisers,
    // which read map and so rely on it being declared first.
    TmxParser p{*this, resourceDir, 0, 0, {}};
    if (!p.run(xml)) {
        // clear() wipes the error along with the half-read map, so the text is saved and put back.
        std::string err = error_;
        clear();
        error_ = err;
        return false;
    }
    return true;
}

// The first layer of that name, or null. The pointer goes into the map and ends with the next
// load, parse or clear.
const TmxLayer* TmxMapInfo::getLayer(const std::string& name) const {
    for (const auto& l : layers_) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

// As getLayer(): the first match, valid until the map is filled again.
const TmxObjectGroup* TmxMapInfo::getObjectGroup(const std::string& name) const {
    for (const auto& g : objectGroups_) {
        if (g.name == name) return &g;
    }
    return nullptr;
}

// The owner is the tileset with the greatest first id that is not above gid, in whatever order
// they are listed. With first ids 1, 101 and 301, id 150 goes to 101.
const TmxTileset* TmxMapInfo::getTilesetForGid(uint32_t gid) const {
    gid &= kTmxGidMask;
    if (gid == 0) return nullptr;
    const TmxTileset* best = nullptr;
    for (const auto& ts : tilesets_) {
        if (ts.firstGid <= gid && (!best || ts.firstGid > best->firstGid)) best = &ts;
    }
    // If that tileset ends before gid, the id lies in a gap and has no owner; an earlier tileset
    // is not tried.
    return best && best->containsGid(gid) ? best : nullptr;
}

}  // namespace engine
