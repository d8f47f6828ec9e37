/*
 * Paints the demo's panel, its two bars and a digit font, pixel by pixel on a Canvas. The panel
 * and the bars pick each pixel's colour from its distance to an edge or a corner centre and leave
 * the rest clear. The digit font rasterises each character twice, plain and with an outline,
 * merges both into one picture on the page and records where it lies in the font data. The page
 * and the font data belong together, since the glyph rectangles are positions on that page.
 */
#include "DemoWidgetPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/text/FontFreeType.h"

namespace tools {

Canvas demoPanelPicture() {
    Canvas panel(48, 48, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // Distance to the nearest side, from 0 at the rim to 23 in the middle. Below 4 is the
            // bright rim, 4 to 11 the body of the border, and from 12 on the slightly transparent
            // middle.
            int d = std::min(std::min(x, y), std::min(47 - x, 47 - y));
            // Rounded corners.
            float cx = x < 12 ? 12.f : (x > 35 ? 35.f : float(x)), cy = y < 12 ? 12.f : (y > 35 ? 35.f : float(y));
            float dist = std::sqrt((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy));
            // Inside the straight parts at least one difference is 0, so only corners are cut: (0,
            // 0) is 17 from (12, 12) and stays clear, while (0, 24) is exactly 12 away and is
            // painted.
            if (dist > 12.f) continue;
            uint32_t col = d < 4 ? 0xF0D890FF : (d < 12 ? 0x5A3C88FF : 0x3A2660E0);
            panel.set(x, y, col);
        }
    return panel;
}

Canvas demoRoundedBar(int w, int h, uint32_t edge, uint32_t body) {
    Canvas c(w, h, 0);
    const float r = float(h) / 2.f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The nearest point on the bar's middle line, kept r away from both ends, so one
            // distance test gives the straight sides and the round caps. Pixels are measured at
            // their centres. With h = 20, rows 0 and 1 are 9.5 and 8.5 away and become edge, row 2
            // is 7.5 away and becomes body.
            float cx = std::min(std::max(float(x) + 0.5f, r), float(w) - r), cy = r;
            float d = std::sqrt((float(x) + 0.5f - cx) * (float(x) + 0.5f - cx) +
                                (float(y) + 0.5f - cy) * (float(y) + 0.5f - cy));
            if (d > r) continue;
            c.set(x, y, d > r - 2.f ? edge : body);
        }
    return c;
}

Canvas demoTrackPicture() { return demoRoundedBar(160, 20, 0x20183AFF, 0x3C3060FF); }
Canvas demoFillPicture() { return demoRoundedBar(160, 20, 0xF0D890FF, 0x4FD8A0FF); }

bool demoDigitFont(engine::BitmapFontData& font, Canvas& page) {
    auto fill = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 40);
    auto ring = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 40, 3);
    if (!fill || !ring) {
        std::fprintf(stderr, "no free font to make the digits from\n");
        return false;
    }
    // Both outputs are reset only after the two fonts were made, so a missing font leaves them as
    // they were. When the page overflows below, they keep the glyphs placed so far.
    font = engine::BitmapFontData();
    font.face = "DemoDigits";
    font.size = 40;
    // Three more pixels above the baseline and three below it, as much as the 3 given to the
    // outlined font.
    font.lineHeight = int(std::lround(fill->getLineHeight())) + 6;
    font.base = int(std::lround(fill->getAscender())) + 3;
    font.scaleW = kDemoDigitPageWidth;
    font.scaleH = kDemoDigitPageHeight;
    font.pages.push_back("digits.png");
    page = Canvas(kDemoDigitPageWidth, kDemoDigitPageHeight, 0);
    // Left to right in rows, two clear pixels between glyphs and one at the page's edges.
    int penX = 1, penY = 1, rowHeight = 0;
    for (char32_t ch : std::u32string(U"0123456789+x")) {
        engine::GlyphBitmap gf, gr;
        if (!fill->getGlyph(ch, gf) || !ring->getGlyph(ch, gr)) continue;
        // The extra 1 is the clear column at the right edge: a glyph 30 wide at penX 225 ends in
        // column 254 and still fits, at 226 it starts a new row.
        if (penX + gr.width + 1 > kDemoDigitPageWidth) {
            penX = 1;
            penY += rowHeight + 2;
            rowHeight = 0;
        }
        // Tested again after the wrap, as a glyph may be wider than a whole row or the new row may
        // run off the bottom.
        if (penX + gr.width + 1 > kDemoDigitPageWidth || penY + gr.height + 1 > kDemoDigitPageHeight) {
            std::fprintf(stderr, "the digits do not fit on their %dx%d page\n", kDemoDigitPageWidth,
                         kDemoDigitPageHeight);
            return false;
        }
        engine::BitmapGlyph g;
        g.id = ch;
        g.x = penX;
        g.y = penY;
        g.width = gr.width;
        g.height = gr.height;
        g.xOffset = gr.left;
        g.yOffset = font.base - gr.top;
        // The advance comes from the plain glyph, so the outline adds only these 2 pixels: an
        // advance of 27.8 gives 30.
        g.xAdvance = int(std::lround(gf.advance)) + 2;
        for (int y = 0; y < gr.height; ++y)
            for (int x = 0; x < gr.width; ++x) {
                unsigned a = gr.coverage[size_t(y * gr.width + x)];
                // The two bitmaps start at different places, so the outlined one's pixel is moved
                // into the plain one's grid. If the plain glyph begins 3 pixels further right, x =
                // 3 here is its column 0. Outside its bitmap the plain coverage counts as 0.
                int sx = x - (gf.left - gr.left), sy = y - (gr.top - gf.top);
                unsigned f = (sx >= 0 && sy >= 0 && sx < gf.width && sy < gf.height)
                                 ? gf.coverage[size_t(sy * gf.width + sx)]
                                 : 0;
                unsigned alpha = std::max(a, f);
                if (!alpha) continue;
                // Plain coverage blends from dark to white: 0 gives 40, 128 gives 147 and 255
                // gives 255. Green gets up to 20 more, which tints the outline.
                unsigned v = 40 + (215 * f) / 255;
                page.set(g.x + x, g.y + y, (v << 24) | (v << 16) | (std::min(255u, v + 20) << 8) | alpha);
            }
        font.glyphs[g.id] = g;
        penX += gr.width + 2;
        rowHeight = std::max(rowHeight, gr.height);
    }
    // The space has no picture, so it takes no room on the page and needs only its advance.
    engine::BitmapGlyph space;
    space.id = ' ';
    space.xAdvance = 14;
    font.glyphs[' '] = space;
    return true;
}

}  // namespace tools
