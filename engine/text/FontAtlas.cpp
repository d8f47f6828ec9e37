/*
 * Draws font glyphs into texture pages and tells the caller where each one lies. FontAtlas::glyph
 * rasterizes a code point on first use, blurs it if asked, has GlyphPages place and write it into
 * a page's pixels in memory, and remembers the result. The pixels reach the texture later:
 * pageTexture uploads the rows written since the last upload, so it should be called after the
 * glyphs of a text were requested. FontAtlasCache hands out atlases that share faces and one set
 * of pages, and utf8ToUtf32 supplies code points.
 */
#include "engine/text/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr int kMaxPages = 16;        // of an atlas on its own
constexpr int kMaxSharedPages = 256;  // of the cache's atlases together (pages are made as glyphs need them)
// Transparent pixels left of and above each glyph, which keep filtered sampling at its edge from
// picking up a neighbour.
constexpr int kPad = 1;
}  // namespace

// The radius is held to 0..16, so -2 becomes 0 and 40 becomes 16. Without shared pages the atlas
// makes its own set.
FontAtlas::FontAtlas(std::shared_ptr<FontFreeType> font, int blurRadius, std::shared_ptr<GlyphPages> pages)
    : font_(std::move(font)),
      blur_(blurRadius < 0 ? 0 : (blurRadius > 16 ? 16 : blurRadius)),
      pages_(pages ? std::move(pages) : std::make_shared<GlyphPages>(kMaxPages)) {}

namespace {
// Two box-blur passes (horizontal, then vertical) over a coverage bitmap grown by r on each side.
void blurCoverage(GlyphBitmap& bm, int r) {
    // Each side grows by r to hold the spread: 10 x 12 with r = 1 becomes 12 x 14.
    const int w = bm.width + 2 * r, h = bm.height + 2 * r;
    std::vector<float> a(size_t(w) * size_t(h), 0.f), b(a.size(), 0.f);
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x)
            a[size_t(y + r) * size_t(w) + size_t(x + r)] = bm.coverage[size_t(y) * size_t(bm.width) + size_t(x)];
    // The divisor is the full window even where it reaches outside the bitmap; the outside counts
    // as zero, so edges fade. With r = 1 a lone pixel of 255 becomes 85 after the first pass and
    // about 28 after the second.
    const float k = 1.f / float(2 * r + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int d = -r; d <= r; ++d) {
                int xx = x + d;
                if (xx >= 0 && xx < w) sum += a[size_t(y) * size_t(w) + size_t(xx)];
            }
            b[size_t(y) * size_t(w) + size_t(x)] = sum * k;
        }
    bm.coverage.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int d = -r; d <= r; ++d) {
                int yy = y + d;
                if (yy >= 0 && yy < h) sum += b[size_t(yy) * size_t(w) + size_t(x)];
            }
            float v = sum * k;
            bm.coverage[size_t(y) * size_t(w) + size_t(x)] = uint8_t(v > 255.f ? 255.f : v + 0.5f);
        }
    bm.width = w;
    bm.height = h;
    // Moves the origin with the added border so the glyph stays in place on the line: left 2 and
    // top 10 with r = 3 become -1 and 13. The advance is unchanged.
    bm.left -= r;
    bm.top += r;
}
}  // namespace

GlyphPages::Page* GlyphPages::addPage() {
    // At the limit the caller gets null and the glyph stays unplaced.
    if (int(pages_.size()) >= maxPages_) return nullptr;
    pages_.emplace_back();
    pages_.back().rgba.assign(size_t(kPageSize) * kPageSize * 4, 0);
    return &pages_.back();
}

// Fills the last page in shelves, left to right and then downwards. On a new page a 10 x 12 glyph
// goes to (1, 1), and the next one beside it to x = 12; once the row is full, the next shelf
// starts 13 lower, at y = 14. Earlier shelves and pages are not revisited.
bool GlyphPages::place(int w, int h, int& page, int& x, int& y) {
    // Refuses what would not fit an empty page, so the second attempt, on a new page, has room.
    if (w + kPad > kPageSize || h + kPad > kPageSize) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pages_.empty() && !addPage()) return false;
        Page& p = pages_.back();
        if (p.cursorX + w + kPad > kPageSize) {  // next shelf
            p.shelfY += p.shelfH;
            p.shelfH = 0;
            p.cursorX = 0;
        }
        if (p.shelfY + h + kPad <= kPageSize) {
            page = int(pages_.size()) - 1;
            x = p.cursorX + kPad;
            y = p.shelfY + kPad;
            p.cursorX += w + kPad;
            if (h + kPad > p.shelfH) p.shelfH = h + kPad;
            return true;
        }
        if (!addPage()) return false;
    }
    return false;
}

// The position must come from place(): the rectangle is not checked against the page here.
void GlyphPages::write(int page, int x, int y, int w, int h, const uint8_t* coverage) {
    Page& p = pages_[size_t(page)];
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const uint8_t c = coverage[size_t(row) * size_t(w) + size_t(col)];
            uint8_t* px = &p.rgba[(size_t(y + row) * kPageSize + size_t(x + col)) * 4];
            px[0] = px[1] = px[2] = px[3] = c;  // white, premultiplied
        }
    if (h <= 0 || w <= 0) return;
    // The band reaches over the transparent rows around the glyph, which its edges sample.
    const int top = std::max(0, y - kPad), bottom = std::min(kPageSize, y + h + kPad);
    // An empty band is one whose bottom is not below its top. Otherwise the two are joined with
    // the rows between: glyphs at y 1 (height 12) and y 30 (height 10) give rows 0 to 41, end
    // excluded.
    if (p.dirtyBottom <= p.dirtyTop) {
        p.dirtyTop = top;
        p.dirtyBottom = bottom;
    } else {
        p.dirtyTop = std::min(p.dirtyTop, top);
        p.dirtyBottom = std::max(p.dirtyBottom, bottom);
    }
}

// Failures are remembered too, so a missing or unplaced glyph is not tried again. A space has an
// advance but no pixels and stays without a page position.
const AtlasGlyph& FontAtlas::glyph(uint32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    AtlasGlyph g;
    GlyphBitmap bm;
    if (font_->getGlyph(codepoint, bm)) {
        if (blur_ > 0 && bm.width > 0 && bm.height > 0) blurCoverage(bm, blur_);
        g.advance = bm.advance;
        g.left = bm.left;
        g.top = bm.top;
        g.width = bm.width;
        g.height = bm.height;
        if (bm.width > 0 && bm.height > 0) {
            int page = 0, x = 0, y = 0;
            if (pages_->place(bm.width, bm.height, page, x, y)) {
                pages_->write(page, x, y, bm.width, bm.height, bm.coverage.data());
                g.page = page;
                g.x = x;
                g.y = y;
                g.valid = true;
            } else {
                logWarning("FontAtlas: no room for glyph U+%04X", codepoint);
                // The advance is kept, so the text keeps its spacing with a gap where the glyph
                // would be.
                g.width = g.height = 0;
            }
        }
    }
    return glyphs_[codepoint] = g;
}

Texture2D* GlyphPages::texture(int page) {
    if (page < 0 || page >= int(pages_.size())) return nullptr;
    Page& p = pages_[size_t(page)];
    if (!p.texture) {
        // Every row written since the page was made lies in its band: the rest of the page is not drawn
        // until glyphs come there, and then their band is handed in.
        p.texture = RefPtr<Texture2D>::adopt(new Texture2D());
        p.texture->initWithRawRGBARows(p.rgba.data(), kPageSize, kPageSize, p.dirtyTop,
                                       std::max(0, p.dirtyBottom - p.dirtyTop));
        // The band just went up with the new texture; left set, pageTexture would send it again.
        p.dirtyTop = p.dirtyBottom = 0;
    }
    return p.texture.get();
}

Texture2D* GlyphPages::pageTexture(int page) {
    Texture2D* t = texture(page);
    if (!t) return nullptr;
    Page& p = pages_[size_t(page)];
    if (p.dirtyBottom > p.dirtyTop) {
        const size_t rowBytes = size_t(kPageSize) * 4;
        // A texture that lost its pixels (or was given others) takes the page whole.
        if (t->getPixelsWide() != kPageSize || t->getPixelsHigh() != kPageSize ||
            !t->updateRows(p.dirtyTop, p.dirtyBottom - p.dirtyTop, p.rgba.data() + size_t(p.dirtyTop) * rowBytes))
            t->initWithRawRGBA(p.rgba.data(), kPageSize, kPageSize, true);
        p.dirtyTop = p.dirtyBottom = 0;
    }
    return t;
}

namespace {
std::map<std::string, std::shared_ptr<FontAtlas>>& atlases() {
    static std::map<std::string, std::shared_ptr<FontAtlas>> m;
    return m;
}
// The faces by path, size and outline: the atlases of one face (plain and blurred) share it.
std::map<std::string, std::shared_ptr<FontFreeType>>& faces() {
    static std::map<std::string, std::shared_ptr<FontFreeType>> m;
    return m;
}
std::shared_ptr<GlyphPages>& sharedPages() {
    static std::shared_ptr<GlyphPages> pages;
    return pages;
}
}  // namespace

std::shared_ptr<FontAtlas> FontAtlasCache::get(const std::string& fontFile, float size, int outline, int blur) {
    std::string path = FontFreeType::resolveFontPath(fontFile);
    // Size 24, outline 2 and blur 3 give the face key "path|24.00|2" and the atlas key
    // "path|24.00|2|3". The buffer is reused only after the first part was copied.
    char key[80];
    std::snprintf(key, sizeof key, "|%.2f|%d", double(size), outline);
    const std::string faceKey = path + key;
    std::snprintf(key, sizeof key, "|%d", blur);
    const std::string k = faceKey + key;
    auto& m = atlases();
    auto it = m.find(k);
    if (it != m.end()) return it->second;
    // The reference is to the map's own slot, created null if absent, so assigning to it stores
    // the face. On failure the slot is erased, which lets a later call try again.
    std::shared_ptr<FontFreeType>& font = faces()[faceKey];
    if (!font) font = FontFreeType::create(fontFile, size, outline);
    if (!font) {
        faces().erase(faceKey);
        return nullptr;
    }
    if (!sharedPages()) sharedPages() = std::make_shared<GlyphPages>(kMaxSharedPages);
    auto atlas = std::make_shared<FontAtlas>(font, blur, sharedPages());
    m[k] = atlas;
    return atlas;
}

// Atlases still held elsewhere keep their face and pages; later requests start with new ones.
void FontAtlasCache::clear() {
    atlases().clear();
    faces().clear();
    sharedPages().reset();
    FontFreeType::forgetFontFiles();
}

std::u32string utf8ToUtf32(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte, or a lead byte of F8 and above, becomes one replacement
            // character.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= n) {
                ok = false;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is skipped, so valid text after a broken sequence survives: C3 41
        // gives U+FFFD and then "A".
        if (!ok || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace engine
