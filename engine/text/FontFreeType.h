#pragma once
// TrueType fonts through FreeType: one face at one pixel size, optionally outlined. Glyphs are rasterised
// into 8-bit coverage bitmaps; FontAtlas packs them into textures.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0;   // from the pen position to the bitmap's left edge, pixels
    int top = 0;    // from the baseline up to the bitmap's top edge, pixels
    float advance = 0;
    std::vector<uint8_t> coverage;  // width x height, rows top to bottom
};

class FontFreeType {
public:
    // Opens the font file (through FileUtils, else the system font folders) at the pixel size; with an
    // outline size above 0 glyphs are the outline ring's bitmap, grown by that many pixels.
    // Null (logged) when no such font can be opened.
    static std::shared_ptr<FontFreeType> create(const std::string& fontFile, float pixelSize, int outlineSize = 0);
    // The path the system-font fallback resolves a font name to ("Arial", "" or a missing file -> a free font).
    // Kept per name until the search paths change.
    static std::string resolveFontPath(const std::string& fontFile);
    // The free font used when a named system font is not there.
    static std::string defaultFontPath();
    // Font files are read once per path and kept while the search paths stay the same; this forgets
    // them (fonts made before keep theirs).
    static void forgetFontFiles();
    ~FontFreeType();

    bool getGlyph(uint32_t codepoint, GlyphBitmap& out);
    float getKerning(uint32_t left, uint32_t right) const;
    float getAscender() const { return ascender_; }
    float getDescender() const { return descender_; }  // negative, below the baseline
    float getLineHeight() const { return lineHeight_; }
    float getPixelSize() const { return pixelSize_; }
    int getOutlineSize() const { return outlineSize_; }
    bool hasGlyph(uint32_t codepoint) const;
    const std::string& getPath() const { return path_; }

private:
    // The disk look-up behind resolveFontPath.
    static std::string lookUpFontPath(const std::string& fontFile);
    FontFreeType() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    float pixelSize_ = 0;
    int outlineSize_ = 0;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
};

}  // namespace engine
