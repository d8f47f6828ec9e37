#pragma once
// Bitmap font descriptions (".fnt") in the three forms font generators write: the text form ("info",
// "common", "page", "char" and "kerning" lines of key=value pairs), the XML form (<font> with the same
// records as elements) and the binary form (version 3, "BMF"). All forms meet the same bounds: line
// length, character count, page count and the glyph rectangles (inside the page size given by "common")
// are checked; bad input gives false and a logged error.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct BitmapGlyph {
    uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // in the page, pixels, y down from the top
    int xOffset = 0, yOffset = 0;             // from the pen position and the line top
    int xAdvance = 0;
    int page = 0;
};

struct BitmapFontData {
    std::string face;
    int size = 0;         // the "info size" the font was made at (may be negative in some writers)
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;  // page size
    std::vector<std::string> pages;  // file names, by page id
    std::map<uint32_t, BitmapGlyph> glyphs;
    std::map<uint64_t, int> kernings;  // (first << 32 | second) -> amount

    const BitmapGlyph* glyph(uint32_t id) const {
        auto it = glyphs.find(id);
        return it == glyphs.end() ? nullptr : &it->second;
    }
    int kerning(uint32_t first, uint32_t second) const {
        auto it = kernings.find((uint64_t(first) << 32) | second);
        return it == kernings.end() ? 0 : it->second;
    }
};

constexpr size_t kMaxBitmapGlyphs = 65536;
constexpr int kMaxBitmapPages = 16;

bool parseBitmapFont(const char* data, size_t size, BitmapFontData& out);

}  // namespace engine
