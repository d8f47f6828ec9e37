// Makes the pictures of the host's demo scene: a sprite sheet of pieces (".plist" + ".png"), a
// nine-slice panel, and a bitmap font of digits rasterised from a free TrueType font.
// Usage: gd_makedemo <output folder>   (writes <folder>/sheet.png, sheet.plist, panel.png, digits.fnt, digits.png and the
// widget pictures ui_track.png, ui_fill.png, ui_ball.png, ui_field.png)
#include <cmath>
#include <cstdio>
#include <string>

#include "BitmapFontWriter.h"
#include "DemoWidgetPictures.h"
#include "PictureWriter.h"
#include "SpriteSheetWriter.h"

namespace {

tools::Canvas gem(int size, uint32_t rgb, int shape) {
    tools::Canvas c(size, size, 0);
    float r = float(size) / 2.f - 2.f, cx = float(size) / 2.f, cy = float(size) / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (float(x) + 0.5f - cx) / r, dy = (float(y) + 0.5f - cy) / r;
            bool in = shape == 0 ? dx * dx + dy * dy <= 1.f : (std::fabs(dx) + std::fabs(dy) <= 1.f);
            if (!in) continue;
            // A light from the top-left.
            float light = 0.65f + 0.35f * std::max(0.f, 1.f - ((dx + 0.4f) * (dx + 0.4f) + (dy + 0.4f) * (dy + 0.4f)));
            auto ch = [&](int shift) { return uint32_t(std::min(255.f, float((rgb >> shift) & 255) * light + 20.f)); };
            c.set(x, y, (ch(16) << 24) | (ch(8) << 16) | (ch(0) << 8) | 0xFF);
        }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/";
    // The sheet: six pieces, two of them stored rotated, and a star.
    const struct {
        const char* name;
        uint32_t rgb;
        int shape;
        bool rotate;
    } pieces[] = {{"red", 0xE03030, 0, false},    {"blue", 0x3060E0, 0, true},   {"green", 0x30B040, 1, false},
                  {"yellow", 0xE0C020, 0, false}, {"purple", 0x9040C0, 1, true}, {"orange", 0xE08020, 0, false}};
    std::vector<tools::SheetPicture> pics;
    for (auto& p : pieces) {
        tools::Canvas c = gem(64, p.rgb, p.shape);
        if (p.rotate) {
            // Make it non-square so the rotation shows in the frame size.
            tools::Canvas tall(64, 72, 0);
            tall.blit(c, 0, 4);
            c = tall;
        }
        pics.push_back({std::string("demo/piece_") + p.name + ".png", c, p.rotate});
    }
    tools::Canvas star(32, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
            float a = std::atan2(dy, dx), rr = std::sqrt(dx * dx + dy * dy);
            float edge = 9.f + 6.f * std::cos(5.f * a);
            if (rr <= edge) star.set(x, y, 0xFFF080FF);
        }
    pics.push_back({"demo/star.png", star, false});
    engine::SpriteSheetData sheet;
    tools::Canvas tex = tools::packSpriteSheet(pics, 256, "sheet.png", sheet);
    bool ok = tools::writePngFile(dir + "sheet.png", tex) &&
              tools::writeText(dir + "sheet.plist", tools::writeSpriteSheetPlist(sheet));

    // The panel (nine-sliced) and the widgets demo's bar track and fill (rounded, 8-pixel caps).
    ok = ok && tools::writePngFile(dir + "panel.png", tools::demoPanelPicture()) &&
         tools::writePngFile(dir + "ui_track.png", tools::demoTrackPicture()) &&
         tools::writePngFile(dir + "ui_fill.png", tools::demoFillPicture());
    // A slider ball and a text-field frame.
    tools::Canvas ball(36, 36, 0);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            float dx = float(x) - 17.5f, dy = float(y) - 17.5f, d = std::sqrt(dx * dx + dy * dy);
            if (d <= 17.f) ball.set(x, y, d > 14.f ? 0x5A3C88FF : (dy < -4 ? 0xFFFFFFFF : 0xF0D890FF));
        }
    ok = ok && tools::writePngFile(dir + "ui_ball.png", ball);
    tools::Canvas field(48, 48, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            int d = std::min(std::min(x, y), std::min(47 - x, 47 - y));
            field.set(x, y, d < 3 ? 0xF0D890FF : 0x1C1430F0);
        }
    ok = ok && tools::writePngFile(dir + "ui_field.png", field);

    // Digits from a free font, white with a dark outline baked in.
    engine::BitmapFontData font;
    tools::Canvas page(1, 1);
    if (!tools::demoDigitFont(font, page)) return 1;
    ok = ok && tools::writePngFile(dir + "digits.png", page) &&
         tools::writeText(dir + "digits.fnt", tools::writeBitmapFontXml(font));  // the XML form, as font generators write it
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
        return 1;
    }
    std::printf("demo pictures written to %s\n", dir.c_str());
    return 0;
}
