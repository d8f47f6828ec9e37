/*
 * Turns in-memory map, tileset and object-template specs into XML text, building each document
 * front to back in one string stream. The three document writers share the helpers in the unnamed
 * namespace, so an embedded tileset and an external one get the same attributes and body, and map
 * objects and template objects go through one routine. Layer cells take a separate path: they are
 * written as elements or comma-separated numbers, or packed into bytes, optionally compressed,
 * then base64-encoded. Nothing touches the disk; callers receive the finished string or bytes.
 * Because output is append-only, attributes must be streamed before the tag is closed, and
 * properties before the other children.
 */
#include "tmx_writer.h"

#include <zlib.h>

#include <cstdio>
#include <sstream>

namespace tools {

namespace {

// Works in one pass over the input, so the ampersands it inserts are not escaped again: a<b
// becomes a&lt;b. Apostrophes pass through unchanged, which suits attribute values that are
// written between double quotes.
std::string esc(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '"': o += "&quot;"; break;
            default: o += c;
        }
    }
    return o;
}

// Nine significant digits are enough for a float to survive a round trip through text. Whole
// values stay short, so 32 prints as 32, while 0.1f prints as 0.100000001.
std::string num(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// An empty list writes nothing at all, so callers can call this unconditionally without leaving an
// empty element behind.
void writeProperties(std::ostringstream& o, const TmxPropertyList& props, const std::string& indent) {
    if (props.empty()) return;
    o << indent << "<properties>\n";
    for (const auto& [k, v] : props) o << indent << " <property name=\"" << esc(k) << "\" value=\"" << esc(v) << "\"/>\n";
    o << indent << "</properties>\n";
}

// In the editor's attribute order: a tileset image names its source first, a tile's image last.
void writeImage(std::ostringstream& o, const std::string& source, int width, int height, const std::string& trans,
                bool sourceFirst, const std::string& indent) {
    o << indent << "<image";
    if (sourceFirst) o << " source=\"" << esc(source) << "\"";
    if (!trans.empty()) o << " trans=\"" << esc(trans) << "\"";
    if (width) o << " width=\"" << width << "\"";
    if (height) o << " height=\"" << height << "\"";
    if (!sourceFirst) o << " source=\"" << esc(source) << "\"";
    o << "/>\n";
}

void writeTilesetBody(std::ostringstream& o, const TmxTilesetSpec& t, const std::string& indent) {
    writeProperties(o, t.properties, indent);
    if (!t.image.empty()) writeImage(o, t.image, t.imageWidth, t.imageHeight, t.trans, true, indent);
    if (!t.tileImages.empty()) {
        o << indent << "<grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>\n";
        for (const auto& ti : t.tileImages) {
            o << indent << "<tile id=\"" << ti.id << "\">\n";
            // Each tile picture reuses the tileset's transparent colour, since the tile spec has
            // none of its own.
            writeImage(o, ti.image, ti.width, ti.height, t.trans, false, indent + " ");
            o << indent << "</tile>\n";
        }
    }
}

void writeTilesetAttrs(std::ostringstream& o, const TmxTilesetSpec& t) {
    o << " name=\"" << esc(t.name) << "\" tilewidth=\"" << t.tileWidth << "\" tileheight=\"" << t.tileHeight << "\"";
    if (t.spacing) o << " spacing=\"" << t.spacing << "\"";
    if (t.margin) o << " margin=\"" << t.margin << "\"";
    if (t.tileCount) o << " tilecount=\"" << t.tileCount << "\"";
    // An image collection needs columns="0" spelled out, so having tile images forces the
    // attribute even when the count is zero.
    if (t.columns || !t.tileImages.empty()) o << " columns=\"" << t.columns << "\"";
}

// With withIdAndPosition false, as for a template's object, the id argument is ignored and neither
// id nor position is written.
void writeObject(std::ostringstream& o, const TmxObjectSpec& ob, int id, bool withIdAndPosition,
                 const std::string& indent) {
    o << indent << "<object";
    if (withIdAndPosition) o << " id=\"" << id << "\"";
    if (!ob.templateFile.empty()) o << " template=\"" << esc(ob.templateFile) << "\"";
    if (!ob.name.empty()) o << " name=\"" << esc(ob.name) << "\"";
    if (!ob.type.empty()) o << " type=\"" << esc(ob.type) << "\"";
    if (ob.gid) o << " gid=\"" << ob.gid << "\"";
    if (withIdAndPosition) o << " x=\"" << num(ob.x) << "\" y=\"" << num(ob.y) << "\"";
    // Zero sizes are written only for a placed object that names no template. On a template
    // instance a written zero would count as an override, so there only non-zero sizes appear:
    // width 0 and height 16 gives just height="16".
    const bool zeroSize = ob.writeZeroSize && ob.templateFile.empty() && withIdAndPosition;
    if (zeroSize || ob.width != 0) o << " width=\"" << num(ob.width) << "\"";
    if (zeroSize || ob.height != 0) o << " height=\"" << num(ob.height) << "\"";
    if (ob.properties.empty()) {
        o << "/>\n";
    } else {
        o << ">\n";
        writeProperties(o, ob.properties, indent + " ");
        o << indent << "</object>\n";
    }
}

// windowBits selects the container as well as the window size: 15 gives a zlib stream, and adding
// 16 (31) gives a gzip one.
std::vector<uint8_t> deflateWith(const std::vector<uint8_t>& in, int windowBits) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked for after initialisation. Sizing
    // the buffer for the worst case lets a single Z_FINISH call do all the compression, with no
    // output loop.
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes actually produced.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace

std::string tmxBase64(const std::vector<uint8_t>& b) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    size_t i = 0;
    // Comparing i + 2 with the size, rather than subtracting from the size, avoids unsigned
    // wrap-around for inputs shorter than three bytes.
    for (; i + 2 < b.size(); i += 3) {
        uint32_t v = (uint32_t(b[i]) << 16) | (uint32_t(b[i + 1]) << 8) | b[i + 2];
        s += a[v >> 18];
        s += a[(v >> 12) & 63];
        s += a[(v >> 6) & 63];
        s += a[v & 63];
    }
    // Leftover bytes are placed at the top of the 24-bit group and padded to four characters. A
    // lone 0x4D gives v = 0x4D0000, indices 19 and 16, hence "TQ==". With no remainder, including
    // empty input, nothing is added.
    if (b.size() - i == 1) {
        uint32_t v = uint32_t(b[i]) << 16;
        s += a[v >> 18];
        s += a[(v >> 12) & 63];
        s += "==";
    } else if (b.size() - i == 2) {
        uint32_t v = (uint32_t(b[i]) << 16) | (uint32_t(b[i + 1]) << 8);
        s += a[v >> 18];
        s += a[(v >> 12) & 63];
        s += a[(v >> 6) & 63];
        s += '=';
    }
    return s;
}

std::vector<uint8_t> tmxLayerBytes(const std::vector<uint32_t>& gids, TmxEncoding encoding) {
    std::vector<uint8_t> raw;
    raw.reserve(gids.size() * 4);
    // Shifting fixes the order as little-endian whatever the host's byte order is: gid 258 becomes
    // 2, 1, 0, 0. Flag bits in the top byte are kept.
    for (uint32_t g : gids) {
        raw.push_back(uint8_t(g));
        raw.push_back(uint8_t(g >> 8));
        raw.push_back(uint8_t(g >> 16));
        raw.push_back(uint8_t(g >> 24));
    }
    // Only the two compressed encodings change the bytes; any other value, Xml and Csv included,
    // gets the raw ones.
    if (encoding == TmxEncoding::Base64Zlib) return deflateWith(raw, 15);
    if (encoding == TmxEncoding::Base64Gzip) return deflateWith(raw, 31);
    return raw;
}

TmxObjectSpec tmxObjectAt(const std::string& name, const std::string& type, float x, float y, float mapPixelHeight,
                          float width, float height) {
    TmxObjectSpec o;
    o.name = name;
    o.type = type;
    o.x = x;
    // Flips the axis and moves from the bottom edge to the top edge. On a map 320 pixels high, an
    // object at y 32 with height 16 is stored at 320 - 32 - 16 = 272.
    o.y = mapPixelHeight - y - height;
    o.width = width;
    o.height = height;
    return o;
}

// firstGid and externalSource are not used here: both belong to the map's reference to the
// tileset, not to its content.
std::string writeTsx(const TmxTilesetSpec& t) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\"";
    writeTilesetAttrs(o, t);
    o << ">\n";
    writeTilesetBody(o, t, " ");
    o << "</tileset>\n";
    return o.str();
}

std::string writeTx(const TmxTemplateSpec& t) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n";
    if (!t.tilesetSource.empty())
        o << " <tileset firstgid=\"" << t.tilesetFirstGid << "\" source=\"" << esc(t.tilesetSource) << "\"/>\n";
    writeObject(o, t.object, 0, false, " ");
    o << "</template>\n";
    return o.str();
}

std::string writeTmx(const TmxMapSpec& m, TmxEncoding encoding) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<map version=\"1.10\" orientation=\"" << esc(m.orientation) << "\" renderorder=\"right-down\" width=\""
      << m.width << "\" height=\"" << m.height << "\" tilewidth=\"" << m.tileWidth << "\" tileheight=\""
      << m.tileHeight << "\" infinite=\"0\">\n";
    writeProperties(o, m.properties, " ");
    for (const auto& t : m.tilesets) {
        o << " <tileset firstgid=\"" << t.firstGid << "\"";
        // A reference carries only firstgid and source; the other fields of the spec are left out
        // of the map.
        if (!t.externalSource.empty()) {
            o << " source=\"" << esc(t.externalSource) << "\"/>\n";
            continue;
        }
        writeTilesetAttrs(o, t);
        o << ">\n";
        writeTilesetBody(o, t, "  ");
        o << " </tileset>\n";
    }
    // Shared by all object groups through the lambda's reference capture, so numbering continues
    // from one group to the next.
    int nextId = 1;
    auto layers = [&] {
        for (const auto& l : m.layers) {
            // The resolved width also decides where the CSV rows break below.
            int w = l.width ? l.width : m.width;
            int h = l.height ? l.height : m.height;
            o << " <layer name=\"" << esc(l.name) << "\" width=\"" << w << "\" height=\"" << h << "\"";
            if (!l.visible) o << " visible=\"0\"";
            if (l.opacity != 1.0f) o << " opacity=\"" << num(l.opacity) << "\"";
            o << ">\n";
            writeProperties(o, l.properties, "  ");
            switch (encoding) {
                case TmxEncoding::Xml:
                    o << "  <data>\n";
                    for (uint32_t g : l.gids) {
                        if (g) {
                            o << "   <tile gid=\"" << g << "\"/>\n";
                        } else {
                            o << "   <tile/>\n";
                        }
                    }
                    o << "  </data>\n";
                    break;
                case TmxEncoding::Csv: {
                    o << "  <data encoding=\"csv\">\n";
                    // The comma goes before the line break and is dropped after the last cell.
                    // With w = 3 and gids 1 to 6 the rows are "1,2,3," and "4,5,6".
                    for (size_t i = 0; i < l.gids.size(); ++i) {
                        o << l.gids[i];
                        if (i + 1 < l.gids.size()) o << ",";
                        if ((i + 1) % static_cast<size_t>(w) == 0) o << "\n";
                    }
                    o << "</data>\n";
                    break;
                }
                case TmxEncoding::Base64:
                case TmxEncoding::Base64Zlib:
                case TmxEncoding::Base64Gzip: {
                    o << "  <data encoding=\"base64\"";
                    if (encoding == TmxEncoding::Base64Zlib) o << " compression=\"zlib\"";
                    if (encoding == TmxEncoding::Base64Gzip) o << " compression=\"gzip\"";
                    o << ">\n   " << tmxBase64(tmxLayerBytes(l.gids, encoding)) << "\n  </data>\n";
                    break;
                }
            }
            o << " </layer>\n";
        }
    };
    auto groups = [&] {
        for (const auto& g : m.objectGroups) {
            o << " <objectgroup name=\"" << esc(g.name) << "\">\n";
            writeProperties(o, g.properties, "  ");
            for (const auto& ob : g.objects) {
                writeObject(o, ob, ob.id ? ob.id : nextId, true, "  ");
                // Advances for objects with an explicit id too, so an automatic id is the object's
                // position in the whole map: ids 0, 7, 0 come out as 1, 7, 3.
                ++nextId;
            }
            o << " </objectgroup>\n";
        }
    };
    if (m.layersBeforeGroups) {
        layers();
        groups();
    } else {
        groups();
        layers();
    }
    o << "</map>\n";
    return o.str();
}

}  // namespace tools
