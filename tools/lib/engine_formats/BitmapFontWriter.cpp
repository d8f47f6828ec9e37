/*
 * Serialises bitmap font data in the three BMFont descriptor forms (text, XML and binary version
 * 3) and builds a simple font whose glyphs are solid blocks. The three writers carry the same
 * metrics, glyphs and kernings, and use fixed values for settings such as padding and spacing.
 * They return the descriptor as a string and only name the page images. The block font builder
 * fills the font data and returns the matching page, so its result can go to any of the writers.
 */
#include "BitmapFontWriter.h"

namespace tools {

std::string writeBitmapFontText(const engine::BitmapFontData& f) {
    std::string o = "info face=\"" + f.face + "\" size=" + std::to_string(f.size) +
                    " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
    o += "common lineHeight=" + std::to_string(f.lineHeight) + " base=" + std::to_string(f.base) +
         " scaleW=" + std::to_string(f.scaleW) + " scaleH=" + std::to_string(f.scaleH) +
         " pages=" + std::to_string(f.pages.size()) + " packed=0\n";
    for (size_t i = 0; i < f.pages.size(); ++i)
        o += "page id=" + std::to_string(i) + " file=\"" + f.pages[i] + "\"\n";
    o += "chars count=" + std::to_string(f.glyphs.size()) + "\n";
    // Glyphs and kernings come out in the order of their containers, and a page's id is its
    // position in the list, which is what g.page refers to.
    for (auto& [id, g] : f.glyphs) {
        o += "char id=" + std::to_string(id) + " x=" + std::to_string(g.x) + " y=" + std::to_string(g.y) +
             " width=" + std::to_string(g.width) + " height=" + std::to_string(g.height) +
             " xoffset=" + std::to_string(g.xOffset) + " yoffset=" + std::to_string(g.yOffset) +
             " xadvance=" + std::to_string(g.xAdvance) + " page=" + std::to_string(g.page) + " chnl=15\n";
    }
    if (!f.kernings.empty()) {
        o += "kernings count=" + std::to_string(f.kernings.size()) + "\n";
        // A kerning key packs the pair into 64 bits, the first character in the upper half and the
        // second in the lower. For 65 followed by 86 the key is 279172874326; the shift gives 65
        // and the mask gives 86.
        for (auto& [k, amount] : f.kernings)
            o += "kerning first=" + std::to_string(k >> 32) + " second=" + std::to_string(k & 0xFFFFFFFFu) +
                 " amount=" + std::to_string(amount) + "\n";
    }
    return o;
}

std::string writeBitmapFontXml(const engine::BitmapFontData& f) {
    // Quotes a number as an attribute value; the parameter is wide enough for ids, sizes and
    // signed offsets alike.
    auto n = [](long long v) { return "\"" + std::to_string(v) + "\""; };
    std::string o = "<?xml version=\"1.0\"?>\n<font>\n";
    o += "  <info face=\"" + f.face + "\" size=" + n(f.size) +
         " bold=\"0\" italic=\"0\" charset=\"\" unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\" "
         "padding=\"0,0,0,0\" spacing=\"1,1\" outline=\"0\"/>\n";
    o += "  <common lineHeight=" + n(f.lineHeight) + " base=" + n(f.base) + " scaleW=" + n(f.scaleW) +
         " scaleH=" + n(f.scaleH) + " pages=" + n(long(f.pages.size())) +
         " packed=\"0\" alphaChnl=\"1\" redChnl=\"0\" greenChnl=\"0\" blueChnl=\"0\"/>\n  <pages>\n";
    for (size_t i = 0; i < f.pages.size(); ++i) o += "    <page id=" + n(long(i)) + " file=\"" + f.pages[i] + "\" />\n";
    o += "  </pages>\n  <chars count=" + n(long(f.glyphs.size())) + ">\n";
    for (auto& [id, g] : f.glyphs) {
        o += "    <char id=" + n(id) + " x=" + n(g.x) + " y=" + n(g.y) + " width=" + n(g.width) +
             " height=" + n(g.height) + " xoffset=" + n(g.xOffset) + " yoffset=" + n(g.yOffset) +
             " xadvance=" + n(g.xAdvance) + " page=" + n(g.page) + " chnl=\"15\" />\n";
    }
    o += "  </chars>\n";
    // The element is left out altogether when the font has no pairs, as in the other two forms.
    if (!f.kernings.empty()) {
        o += "  <kernings count=" + n(long(f.kernings.size())) + ">\n";
        for (auto& [k, amount] : f.kernings)
            o += "    <kerning first=" + n(long(k >> 32)) + " second=" + n(long(k & 0xFFFFFFFFu)) + " amount=" +
                 n(amount) + " />\n";
        o += "  </kernings>\n";
    }
    return o + "</font>\n";
}

// The result is binary data with embedded zero bytes, so it must be handled by its size and not as
// a C string.
std::string writeBitmapFontBinary(const engine::BitmapFontData& f) {
    std::string o = "BMF";
    o += char(3);
    auto u8 = [](std::string& b, unsigned v) { b += char(v & 0xFF); };
    // Low byte first, as the format requires: 720 (0x02D0) becomes D0 02. u32 builds on this and
    // puts the low half first.
    auto u16 = [&](std::string& b, unsigned v) {
        u8(b, v);
        u8(b, v >> 8);
    };
    auto u32 = [&](std::string& b, uint32_t v) {
        u16(b, v & 0xFFFF);
        u16(b, v >> 16);
    };
    // A block is a type byte, a 4-byte length and the data. The length leaves out those 5 header
    // bytes, so the contents are gathered in their own string before the size is known.
    auto block = [&](int type, const std::string& b) {
        u8(o, unsigned(type));
        u32(o, uint32_t(b.size()));
        o += b;
    };
    std::string info;
    u16(info, unsigned(f.size) & 0xFFFF);
    u8(info, 0x80);  // unicode
    u8(info, 0);     // charset
    u16(info, 100);  // stretchH
    u8(info, 1);     // aa
    for (int i = 0; i < 4; ++i) u8(info, 0);  // padding
    u8(info, 1);                              // spacing
    u8(info, 1);
    u8(info, 0);  // outline
    info += f.face;
    // The terminator counts towards the block length: 14 fixed bytes, the name and this zero,
    // which makes 20 for the face "Block".
    info += '\0';
    block(1, info);
    std::string common;
    for (int v : {f.lineHeight, f.base, f.scaleW, f.scaleH, int(f.pages.size())}) u16(common, unsigned(v));
    u8(common, 0);  // packed
    for (unsigned v : {1u, 0u, 0u, 0u}) u8(common, v);
    block(2, common);
    std::string pages;
    // The char '\0' really is appended here; a "\0" literal would add nothing and the names would
    // run together.
    for (const auto& p : f.pages) pages += p + '\0';
    block(3, pages);
    std::string chars;
    // Each glyph takes exactly 20 bytes (4 for the id, 7 times 2, then page and channel). No count
    // is stored, so a reader divides the block length by 20.
    for (auto& [id, g] : f.glyphs) {
        u32(chars, id);
        // Negative offsets are kept as 16-bit two's complement: -2 is stored as 0xFFFE.
        for (int v : {g.x, g.y, g.width, g.height, g.xOffset, g.yOffset, g.xAdvance}) u16(chars, unsigned(v) & 0xFFFF);
        u8(chars, unsigned(g.page));
        u8(chars, 15);
    }
    block(4, chars);
    if (!f.kernings.empty()) {
        std::string kern;
        for (auto& [k, amount] : f.kernings) {
            // The casts split the packed key, the second one keeping just the lower half. A pair
            // takes 10 bytes.
            u32(kern, uint32_t(k >> 32));
            u32(kern, uint32_t(k));
            u16(kern, unsigned(amount) & 0xFFFF);
        }
        block(5, kern);
    }
    return o;
}

// Any earlier contents of font are discarded. pageFile is only recorded as the page name; the
// pixels are in the returned canvas.
Canvas makeBlockFont(const std::u32string& chars, int glyphW, int glyphH, int gap, const std::string& pageFile,
                     engine::BitmapFontData& font) {
    font = engine::BitmapFontData();
    font.face = "Block";
    font.size = glyphH;
    font.lineHeight = glyphH + 4;
    font.base = glyphH + 2;
    const int perRow = 16;
    // Rounds up to whole rows of 16: 20 characters give (20 + 15) / 16 = 2.
    int rows = int((chars.size() + perRow - 1) / perRow);
    font.scaleW = perRow * (glyphW + 2);
    // An empty character list still gets one row, so the page never loses its height to a zero row
    // count.
    font.scaleH = (rows < 1 ? 1 : rows) * (glyphH + 2);
    font.pages.push_back(pageFile);
    Canvas page(font.scaleW, font.scaleH, 0);
    for (size_t i = 0; i < chars.size(); ++i) {
        engine::BitmapGlyph g;
        g.id = chars[i];
        // Every cell is 2 pixels larger than the glyph, leaving a 1-pixel border around it. With
        // 10 by 12 glyphs, index 17 lands in column 1 of row 1, at x = 13 and y = 15.
        g.x = int(i % perRow) * (glyphW + 2) + 1;
        g.y = int(i / perRow) * (glyphH + 2) + 1;
        // A space has no pixels but keeps its cell and its advance, so text still moves on.
        g.width = chars[i] == U' ' ? 0 : glyphW;
        g.height = chars[i] == U' ' ? 0 : glyphH;
        g.xOffset = 0;
        // Starting 2 below the line top puts the bottom of the block at glyphH + 2, exactly on the
        // base set above.
        g.yOffset = 2;
        g.xAdvance = glyphW + gap;
        if (g.width) page.fillRect(g.x, g.y, glyphW, glyphH, 0xFFFFFFFF);
        // A repeated character paints a second block, but its entry is replaced and points to the
        // last one.
        font.glyphs[g.id] = g;
    }
    return page;
}

}  // namespace tools
