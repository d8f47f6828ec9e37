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
    for (auto& [id, g] : f.glyphs) {
        o += "char id=" + std::to_string(id) + " x=" + std::to_string(g.x) + " y=" + std::to_string(g.y) +
             " width=" + std::to_string(g.width) + " height=" + std::to_string(g.height) +
             " xoffset=" + std::to_string(g.xOffset) + " yoffset=" + std::to_string(g.yOffset) +
             " xadvance=" + std::to_string(g.xAdvance) + " page=" + std::to_string(g.page) + " chnl=15\n";
    }
    if (!f.kernings.empty()) {
        o += "kernings count=" + std::to_string(f.kernings.size()) + "\n";
        for (auto& [k, amount] : f.kernings)
            o += "kerning first=" + std::to_string(k >> 32) + " second=" + std::to_string(k & 0xFFFFFFFFu) +
                 " amount=" + std::to_string(amount) + "\n";
    }
    return o;
}

Canvas makeBlockFont(const std::u32string& chars, int glyphW, int glyphH, int gap, const std::string& pageFile,
                     engine::BitmapFontData& font) {
    font = engine::BitmapFontData();
    font.face = "Block";
    font.size = glyphH;
    font.lineHeight = glyphH + 4;
    font.base = glyphH + 2;
    const int perRow = 16;
    int rows = int((chars.size() + perRow - 1) / perRow);
    font.scaleW = perRow * (glyphW + 2);
    font.scaleH = (rows < 1 ? 1 : rows) * (glyphH + 2);
    font.pages.push_back(pageFile);
    Canvas page(font.scaleW, font.scaleH, 0);
    for (size_t i = 0; i < chars.size(); ++i) {
        engine::BitmapGlyph g;
        g.id = chars[i];
        g.x = int(i % perRow) * (glyphW + 2) + 1;
        g.y = int(i / perRow) * (glyphH + 2) + 1;
        g.width = chars[i] == U' ' ? 0 : glyphW;
        g.height = chars[i] == U' ' ? 0 : glyphH;
        g.xOffset = 0;
        g.yOffset = 2;
        g.xAdvance = glyphW + gap;
        if (g.width) page.fillRect(g.x, g.y, glyphW, glyphH, 0xFFFFFFFF);
        font.glyphs[g.id] = g;
    }
    return page;
}

}  // namespace tools
