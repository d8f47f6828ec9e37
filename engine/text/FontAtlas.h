#pragma once
// Glyph atlases of one TrueType font at one size (and outline size): glyphs are rasterised on first use
// and packed into 512x512 pages, each one texture of white premultiplied coverage (a label tints it by its
// vertex colour). Atlases are shared by font file, size and outline through FontAtlasCache, and the
// cache's atlases pack into one set of pages (GlyphPages): the labels of a font, at every size and with
// their outlines, shadows and glows, draw from the same texture and so in one draw call.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/text/FontFreeType.h"

namespace engine {

struct AtlasGlyph {
    bool valid = false;
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // in the page, pixels (y down)
    int left = 0, top = 0;                    // bitmap placement from the pen on the baseline
    float advance = 0;
};

// Pages that glyphs are packed into, in shelves; one texture each.
class GlyphPages {
public:
    static constexpr int kPageSize = 512;
    explicit GlyphPages(int maxPages) : maxPages_(maxPages) {}
    // Room for a w x h bitmap (a transparent texel kept around it); false when every page is full.
    bool place(int w, int h, int& page, int& x, int& y);
    // Writes coverage (w x h, rows top down) at (x, y) of page as white premultiplied texels.
    void write(int page, int x, int y, int w, int h, const uint8_t* coverage);
    // The texture of a page, refreshed from the page pixels when glyphs were added since the last call:
    // only the band of rows the new glyphs fall in is handed to it (all of it when the texture is new or
    // keeps no pixels).
    Texture2D* pageTexture(int page);
    // The texture of a page as it stands (made on first ask), without the glyphs added since the last
    // refresh: for a layout that asks for many glyphs and refreshes the pages once at its end.
    Texture2D* texture(int page);
    int pageCount() const { return int(pages_.size()); }

private:
    struct Page {
        std::vector<uint8_t> rgba;
        RefPtr<Texture2D> texture;
        int dirtyTop = 0, dirtyBottom = 0;  // the rows written since the last refresh: [top, bottom)
        int shelfY = 0, shelfH = 0, cursorX = 0;
    };
    Page* addPage();
    int maxPages_;
    std::vector<Page> pages_;
};

class FontAtlas {
public:
    static constexpr int kPageSize = GlyphPages::kPageSize;
    // blurRadius > 0 softens every glyph by a box blur of that radius (shadows and glows); the glyph
    // grows by the radius on each side. Without pages of its own to pack into, it makes its own.
    explicit FontAtlas(std::shared_ptr<FontFreeType> font, int blurRadius = 0,
                       std::shared_ptr<GlyphPages> pages = nullptr);

    // The glyph, rasterised and packed on first use; invalid glyphs draw nothing (spaces have an advance).
    const AtlasGlyph& glyph(uint32_t codepoint);
    // The texture of a page (of the pages it packs into), refreshed when glyphs were added since.
    Texture2D* pageTexture(int page) { return pages_->pageTexture(page); }
    // The same without the refresh (see GlyphPages::texture).
    Texture2D* texture(int page) { return pages_->texture(page); }
    int pageCount() const { return pages_->pageCount(); }
    FontFreeType* font() const { return font_.get(); }

private:
    std::shared_ptr<FontFreeType> font_;
    int blur_ = 0;
    std::shared_ptr<GlyphPages> pages_;
    std::unordered_map<uint32_t, AtlasGlyph> glyphs_;
};

class FontAtlasCache {
public:
    // Null (logged) when the font cannot be opened.
    static std::shared_ptr<FontAtlas> get(const std::string& fontFile, float size, int outline = 0, int blur = 0);
    // Drops the atlases, their pages and the font files read for them (a fresh start).
    static void clear();
};

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string utf8ToUtf32(const std::string& text);

}  // namespace engine
