// Paints the pictures of the demo clip animations and writes them as packed images ("vfs/<sheet>.bin",
// PNG with its head and tail stripped), the form the clip players read them in.
// Usage: gd_makeclips <assets folder>
//
// The sheets and where their cells are (the clip sources in content/clips/ cut these rectangles):
//   clip_buttons.png 256x256  play button 200x80 at (0,0) and pressed at (0,80); close 64x64 at (0,160);
//                              round button 64x64 at (64,160)
//   clip_title.png   512x128  the title 480x96 at (0,0); subtitle bar 240x24 at (0,96)
//   clip_boosters.png 256x192 nine booster icons 64x64, four a row from (0,0)
//   clip_items.png   256x128  eight reward icons 64x64, four a row: coin, gem, heart, star, hammer, bomb,
//                              gift, ticket
//   clip_level.png   256x128  level buttons 80x80 at (0,0) locked, (80,0) open, (160,0) passed; star 24x24
//                              at (0,80), empty star at (24,80)
//   clip_loading.png 256x256  curtain 128x256 at (0,0); spinner dot 16x16 at (128,0); logo disc 96x96 at
//                              (128,32)
//   clip_glow.png    128x64   glow ring 64x64 at (0,0); sparkle 32x32 at (64,0) (drawn additive)
//   clip_praise.png  512x448  five combo praises 400x64, one a row from (0,0): "Good!", "Great!",
//                              "Excellent!", "Amazing!", "Unbelievable!"; the level-clear banner 480x96 at
//                              (0,320) and its glow band 480x32 at (0,416)
//   clip_digits.png  320x48   the countdown digits 0-9, 32x48 each, one a row from (0,0)
// The pictures in the sheet table (ClipSheets.h) are painted into their cells of a shared sheet instead
// (clip_ui.png: buttons, items, level, boosters, digits), which the compiled clips cut, and so are the
// form pictures of the frame table (the digit font's page, the panel, the bar track), with the sheet's
// frame list "vfs/clip_ui.plist".
#include <algorithm>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "ClipSheets.h"
#include "DemoWidgetPictures.h"
#include "PackedImageWriter.h"
#include "PictureWriter.h"
#include "engine/text/FontFreeType.h"

namespace {

using tools::Canvas;

uint32_t rgba(uint32_t rgb, unsigned a = 255) { return (rgb << 8) | a; }

uint32_t shade(uint32_t rgb, float k) {
    auto c = [&](int s) { return uint32_t(std::min(255.f, float((rgb >> s) & 255) * k)); };
    return (c(16) << 16) | (c(8) << 8) | c(0);
}

// A filled rounded rectangle with a lighter top half and a dark rim.
void button(Canvas& c, int x0, int y0, int w, int h, float r, uint32_t rgb) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = std::max({r - float(x) - 0.5f, 0.f, float(x) + 0.5f - (float(w) - r)});
            float dy = std::max({r - float(y) - 0.5f, 0.f, float(y) + 0.5f - (float(h) - r)});
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            float k = y < h / 2 ? 1.15f : 0.9f;
            if (d > r - 3.f) k = 0.55f;
            c.set(x0 + x, y0 + y, rgba(shade(rgb, k)));
        }
}

void disc(Canvas& c, float cx, float cy, float r, uint32_t rgb, float rim = 3.f) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            if (d > r || x < 0 || y < 0 || x >= c.width || y >= c.height) continue;
            float light = 0.7f + 0.5f * std::max(0.f, 1.f - std::hypot(float(x) - cx + r * 0.4f, float(y) - cy + r * 0.4f) / r);
            if (d > r - rim) light = 0.5f;
            c.set(x, y, rgba(shade(rgb, light)));
        }
}

void star(Canvas& c, float cx, float cy, float r, uint32_t rgb) {
    for (int y = int(cy - r); y <= int(cy + r); ++y)
        for (int x = int(cx - r); x <= int(cx + r); ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float a = std::atan2(dy, dx), d = std::hypot(dx, dy);
            float lim = r * (0.5f + 0.5f * std::fabs(std::cos(2.5f * (a + 1.5708f))));
            if (d <= lim && x >= 0 && y >= 0 && x < c.width && y < c.height) c.set(x, y, rgba(rgb));
        }
}

// A soft round glow: white, alpha falling off from the centre (or a ring).
void glow(Canvas& c, int x0, int y0, int size, bool ring) {
    float r = float(size) / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r) / r;
            float a = ring ? std::max(0.f, 1.f - std::fabs(d - 0.75f) * 5.f) : std::max(0.f, 1.f - d);
            if (a > 0) c.set(x0 + x, y0 + y, rgba(0xFFF0C0, unsigned(a * a * 255)));
        }
}

std::shared_ptr<engine::FontFreeType> gFont, gRing;

// White text with a dark outline, centred in the box.
void text(Canvas& c, const std::u32string& s, int x0, int y0, int w, int h) {
    if (!gFont || !gRing) return;
    float width = 0;
    for (char32_t ch : s) {
        engine::GlyphBitmap g;
        if (gFont->getGlyph(ch, g)) width += g.advance;
    }
    float pen = float(x0) + (float(w) - width) / 2.f;
    const int base = y0 + int((float(h) + gFont->getAscender() + gFont->getDescender()) / 2.f);
    for (char32_t ch : s) {
        engine::GlyphBitmap gf, gr;
        if (!gFont->getGlyph(ch, gf) || !gRing->getGlyph(ch, gr)) continue;
        for (int y = 0; y < gr.height; ++y)
            for (int x = 0; x < gr.width; ++x) {
                unsigned a = gr.coverage[size_t(y * gr.width + x)];
                int sx = x - (gf.left - gr.left), sy = y - (gr.top - gf.top);
                unsigned f = (sx >= 0 && sy >= 0 && sx < gf.width && sy < gf.height) ? gf.coverage[size_t(sy * gf.width + sx)] : 0;
                if (!a && !f) continue;
                int px = int(pen) + gr.left + x, py = base - gr.top + y;
                if (px < 0 || py < 0 || px >= c.width || py >= c.height) continue;
                unsigned v = 30 + (225 * f) / 255;
                c.set(px, py, (v << 24) | (v << 16) | (v << 8) | std::max(a, f));
            }
        pen += gf.advance;
    }
}

bool write(const std::string& dir, const std::string& name, const Canvas& c) {
    std::vector<uint8_t> png, packed;
    if (!tools::encodePngCanvas(c, png) || !tools::packPngStripped(png, packed)) return false;
    std::string base = name.substr(0, name.rfind('.'));
    return tools::writeBytes(dir + "/vfs/" + base + ".bin", packed);
}

// The shared sheets, filled as their pictures are painted and written at the end.
std::map<std::string, Canvas> gSheets;

bool save(const std::string& dir, const std::string& name, const Canvas& c) {
    const auto& cells = tools::demoClipSheetCells();
    for (const tools::SheetCell& cell : cells) {
        if (cell.picture != name) continue;
        if (c.width != cell.width || c.height != cell.height) {
            std::fprintf(stderr, "gd_makeclips: %s is %dx%d, its cell on %s %dx%d\n", name.c_str(), c.width,
                         c.height, cell.sheet.c_str(), cell.width, cell.height);
            return false;
        }
        auto it = gSheets.find(cell.sheet);
        if (it == gSheets.end()) {
            int w = 0, h = 0;
            tools::sheetSize(cells, cell.sheet, w, h);
            it = gSheets.emplace(cell.sheet, Canvas(w, h)).first;
        }
        it->second.blit(c, cell.x, cell.y);
        return true;
    }
    return write(dir, name, c);
}

// The form pictures that lie on the clip sheets as frames (ClipSheets.h), painted as gd_makedemo paints
// their files, and each sheet's frame list.
bool paintSheetFrames(const std::string& dir) {
    engine::BitmapFontData font;
    Canvas digits(1, 1);
    if (!tools::demoDigitFont(font, digits)) return false;
    const std::map<std::string, Canvas> pictures = {{"demo/digits.png", digits},
                                                    {"demo/panel.png", tools::demoPanelPicture()},
                                                    {"demo/ui_track.png", tools::demoTrackPicture()}};
    const auto& frames = tools::demoSheetFrameCells();
    bool ok = true;
    for (const tools::SheetFrameCell& f : frames) {
        auto pic = pictures.find(f.cell.picture);
        auto it = gSheets.find(f.cell.sheet);
        if (pic == pictures.end() || it == gSheets.end() || pic->second.width != f.cell.width ||
            pic->second.height != f.cell.height) {
            std::fprintf(stderr, "gd_makeclips: the frame %s has no picture of its size or no sheet %s\n",
                         f.cell.picture.c_str(), f.cell.sheet.c_str());
            ok = false;
            continue;
        }
        const Canvas& c = pic->second;
        Canvas& sheet = it->second;
        if (f.extrude)
            for (int y = -1; y <= c.height; ++y)
                for (int x = -1; x <= c.width; ++x)
                    sheet.set(f.cell.x + x, f.cell.y + y,
                              c.get(std::clamp(x, 0, c.width - 1), std::clamp(y, 0, c.height - 1)));
        else
            sheet.blit(c, f.cell.x, f.cell.y);
    }
    for (const auto& [name, sheet] : gSheets) {
        const bool listed = std::any_of(frames.begin(), frames.end(),
                                        [&](const tools::SheetFrameCell& f) { return f.cell.sheet == name; });
        if (!listed) continue;
        const std::string base = name.substr(0, name.rfind('.'));
        ok &= tools::writeText(dir + "/vfs/" + base + ".plist",
                               tools::sheetFrameList(frames, name, sheet.width, sheet.height));
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir + "/vfs", ec);
    gFont = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 34);
    gRing = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 34, 3);
    bool ok = true;

    Canvas buttons(256, 256);
    button(buttons, 0, 0, 200, 80, 24, 0x30B040);
    text(buttons, U"PLAY", 0, 0, 200, 76);
    button(buttons, 0, 84, 200, 72, 22, 0x208030);  // pressed: darker and lower
    text(buttons, U"PLAY", 0, 84, 200, 72);
    disc(buttons, 32, 192, 30, 0xD03030);
    text(buttons, U"x", 0, 160, 64, 64);
    disc(buttons, 96, 192, 30, 0x3070E0);
    ok &= save(dir, "clip_buttons.png", buttons);

    Canvas title(512, 128);
    gFont = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 64);
    gRing = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 64, 5);
    button(title, 8, 8, 464, 80, 30, 0x6040C0);
    text(title, U"Glimmerdeep", 0, 0, 480, 96);
    gFont = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 18);
    gRing = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 18, 2);
    button(title, 0, 96, 240, 24, 10, 0xE0A020);
    text(title, U"match the deep", 0, 96, 240, 24);
    ok &= save(dir, "clip_title.png", title);

    gFont = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 30);
    gRing = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 30, 3);
    Canvas boosters(256, 192);
    const uint32_t boosterColours[9] = {0xC08040, 0xE04040, 0x40A0E0, 0x40C060, 0xA060E0,
                                        0xE0C040, 0xE07020, 0x50D0D0, 0xD050A0};
    const char32_t* boosterMarks[9] = {U"H", U"+", U"C", U"R", U"S", U"L", U"B", U"K", U"*"};
    for (int i = 0; i < 9; ++i) {
        int x = (i % 4) * 64, y = (i / 4) * 64;
        button(boosters, x + 2, y + 2, 60, 60, 14, boosterColours[i]);
        text(boosters, boosterMarks[i], x, y, 64, 64);
    }
    ok &= save(dir, "clip_boosters.png", boosters);

    Canvas items(256, 128);
    disc(items, 32, 32, 26, 0xF0C020);                   // coin
    text(items, U"$", 0, 0, 64, 64);
    star(items, 96, 32, 26, 0x40D0F0);                   // gem
    disc(items, 160, 32, 24, 0xE03050);                  // heart (energy)
    text(items, U"+", 128, 0, 64, 64);
    star(items, 224, 32, 28, 0xF0D030);                  // star
    button(items, 4, 68, 56, 56, 10, 0xC08040);          // hammer
    text(items, U"H", 0, 64, 64, 64);
    disc(items, 96, 96, 24, 0x303040);                   // bomb
    button(items, 132, 68, 56, 56, 6, 0xD04080);         // gift
    items.fillRect(156, 68, 8, 56, rgba(0xF0E060));
    button(items, 196, 76, 56, 40, 6, 0x50B050);         // ticket
    ok &= save(dir, "clip_items.png", items);

    Canvas level(256, 128);
    disc(level, 40, 40, 36, 0x707080);
    disc(level, 120, 40, 36, 0x3080E0);
    disc(level, 200, 40, 36, 0xE0A020);
    star(level, 12, 92, 11, 0xFFD020);
    star(level, 36, 92, 11, 0x505060);
    ok &= save(dir, "clip_level.png", level);

    Canvas loading(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x) {
            uint32_t rgb = shade(0x402080, 0.6f + 0.5f * float(y) / 256.f);
            if ((x / 16 + y / 16) % 2) rgb = shade(rgb, 1.12f);
            loading.set(x, y, rgba(rgb));
        }
    disc(loading, 136, 8, 7, 0xF0F0F0, 1.f);
    disc(loading, 176, 80, 46, 0x6040C0);
    gFont = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 40);
    gRing = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 40, 3);
    text(loading, U"G", 128, 32, 96, 96);
    ok &= save(dir, "clip_loading.png", loading);

    Canvas glows(128, 64);
    glow(glows, 0, 0, 64, true);
    glow(glows, 64, 0, 32, false);
    ok &= save(dir, "clip_glow.png", glows);

    Canvas praise(512, 448);
    gFont = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 44);
    gRing = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 44, 4);
    const char32_t* words[5] = {U"Good!", U"Great!", U"Excellent!", U"Amazing!", U"Unbelievable!"};
    const uint32_t wordColours[5] = {0x40A0E0, 0x40C060, 0xE0A020, 0xE06020, 0xC040C0};
    for (int i = 0; i < 5; ++i) {
        button(praise, 8, i * 64 + 4, 384, 56, 26, wordColours[i]);
        text(praise, words[i], 0, i * 64, 400, 64);
    }
    gFont = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 56);
    gRing = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 56, 5);
    button(praise, 4, 324, 472, 88, 34, 0xE0B020);
    text(praise, U"Level clear!", 0, 320, 480, 96);
    for (int x = 0; x < 480; ++x)
        for (int y = 0; y < 32; ++y) {
            const float d = std::fabs(float(y) - 15.5f) / 16.f;
            praise.set(x, 416 + y, rgba(0xFFF0A0, unsigned(std::max(0.f, 1.f - d) * 200.f)));
        }
    ok &= save(dir, "clip_praise.png", praise);

    Canvas digits(320, 48);
    gFont = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 36);
    gRing = engine::FontFreeType::create("DejaVuSans-Bold.ttf", 36, 3);
    for (int d = 0; d < 10; ++d) {
        button(digits, d * 32 + 1, 1, 30, 46, 6, 0x302050);
        const char32_t digit[2] = {char32_t(U'0' + d), 0};
        text(digits, digit, d * 32, 0, 32, 48);
    }
    ok &= save(dir, "clip_digits.png", digits);

    ok &= paintSheetFrames(dir);
    for (const auto& [name, sheet] : gSheets) ok &= write(dir, name, sheet);

    if (!ok) {
        std::fprintf(stderr, "gd_makeclips: cannot write the pictures into %s/vfs\n", dir.c_str());
        return 1;
    }
    return 0;
}
