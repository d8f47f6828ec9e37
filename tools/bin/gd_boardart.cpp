// Makes the pictures of the boards: the piece sheet "bubbles.plist" / "bubbles.png" (one frame
// "bubbles/<name>.png" for every picture name of the demo piece table), the floor tiles
// "img/tile_center.png" and "img/tile_center_02.png", the treasure-exit mark "img/blocks.png", the rim
// tiles "img/1.png" .. "img/7.png", the battle background "img/gamebg.jpg" and the 12-frame swap flash
// "img/star.png", the cell highlight of the special-piece effects "img/tx.png", the three pieces of the
// level's score bar "img/bar1.png" .. "img/bar3.png", the goal icons "img/goal_<kind>.png" of every
// target kind and the extra-moves item "img/5move.png" (a green badge with "+5"), and the lucky wheel's disc
// and slot highlight.
// Usage: gd_boardart <assets folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "SpriteSheetWriter.h"
#include "engine/base/ParseInt.h"
#include "qelCore/formats/CandyAndTargetID.h"

namespace {

using tools::Canvas;

// Draws every picture in code on a Canvas and saves the results as image files. The sheet comes
// first: pieceNames lists the frames, piece chooses a drawing from each name, and the packer
// places them on one texture and fills the data for the plist. The remaining pictures are drawn
// one after another in main. One ok flag runs through all the writes, so after the first failure
// the later ones are skipped and the program ends with an error. Colour tables hold 0xRRGGBB,
// while canvas pixels carry alpha in the lowest byte, so table colours pass through rgba first.
constexpr int kFrame = 90;  // shown at 0.8 on a 76-unit cell
const char* const kColours[6] = {"red", "orange", "yellow", "green", "blue", "purple"};
// Shares its index with kColours, so the two lists must keep the same order.
const uint32_t kRgb[6] = {0xE0342C, 0xF4902C, 0xF2D630, 0x36B45A, 0x2E8CE0, 0x9A52C8};

// Moves the colour up one byte and puts alpha below it: 0xE0342C becomes 0xE0342CFF. An alpha
// above 255 would spill into blue.
uint32_t rgba(uint32_t rgb, uint32_t a = 255) { return (rgb << 8) | a; }
// Scales each channel on its own and caps it at 255, so a factor above 1 cannot carry into the
// neighbouring channel: 0xF2 times 1.3 is about 314 and becomes 255. The result has no alpha yet.
uint32_t shade(uint32_t rgb, float f) {
    auto ch = [&](int s) { return uint32_t(std::min(255.f, float((rgb >> s) & 255) * f)); };
    return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// A round gem lit from the top-left.
void gem(Canvas& c, uint32_t rgb, float r) {
    const float cx = kFrame / 2.f, cy = kFrame / 2.f;
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x) {
            // Offsets are taken from pixel centres and divided by the radius, so the gem's outline
            // lies at distance 1 for any r.
            const float dx = (float(x) + 0.5f - cx) / r, dy = (float(y) + 0.5f - cy) / r;
            const float d2 = dx * dx + dy * dy;
            if (d2 > 1.f) continue;
            // The highlight is 1 at a point up and left of the middle and reaches 0 about 0.79
            // radii away from it, where the squared distance is 1 / 1.6.
            const float hl = std::max(0.f, 1.f - ((dx + 0.35f) * (dx + 0.35f) + (dy + 0.4f) * (dy + 0.4f)) * 1.6f);
            // Squared distance 0.82 is about 0.91 of the radius, so the outer tenth becomes a
            // darker rim.
            const float edge = d2 > 0.82f ? 0.7f : 1.f;
            // Away from the rim the brightness runs from 0.75 to 1.2; at the gem's middle it is
            // close to 1, which shows the table colour nearly unchanged.
            uint32_t col = shade(rgb, (0.75f + 0.45f * hl) * edge);
            c.set(x, y, rgba(col));
        }
}

// Lays three white bands over a gem already drawn; vertical only swaps the two coordinates.
void stripes(Canvas& c, bool vertical) {
    for (int i = -1; i <= 1; ++i)
        for (int t = 0; t < 5; ++t)
            for (int s = 16; s < kFrame - 16; ++s) {
                // The position across the bands: they cover 31 to 35, 43 to 47 and 55 to 59, so
                // the middle one is centred on 45.
                const int a = kFrame / 2 + i * 12 + t - 2;
                if (vertical) c.set(a, s, 0xFFFFFFE0);
                else c.set(s, a, 0xFFFFFFE0);
            }
}

// Both radii are inclusive, and an r0 of 0 gives a filled disc, as the colour bomb's middle uses.
// One centre value serves both axes because the frame is square.
void ring(Canvas& c, float r0, float r1, uint32_t col) {
    const float cx = kFrame / 2.f;
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cx);
            if (d >= r0 && d <= r1) c.set(x, y, col);
        }
}

// Draws only the border of a square that starts inset pixels from the frame's edge; whatever is
// already inside stays.
void frameBox(Canvas& c, int inset, int width, uint32_t col) {
    for (int y = inset; y < kFrame - inset; ++y)
        for (int x = inset; x < kFrame - inset; ++x) {
            // The distance to the nearest side, 0 on the outermost line, so d < width keeps
            // exactly width pixels on every side.
            const int d = std::min(std::min(x - inset, y - inset), std::min(kFrame - 1 - inset - x, kFrame - 1 - inset - y));
            if (d < width) c.set(x, y, col);
        }
}

// Turns a picture name into its frame. Families are recognised by prefix, with the colour or
// number taken from the rest of the name, and single pictures by the full name. Later shapes go on
// top of earlier ones, so the body is drawn before its details.
Canvas piece(const std::string& name) {
    Canvas c(kFrame, kFrame, 0);
    auto colourIndex = [&](const std::string& suffix) {
        for (int i = 0; i < 6; ++i)
            if (suffix == kColours[i]) return i;
        // A suffix that matches no colour falls back to the first one, red.
        return 0;
    };
    auto after = [&](const std::string& prefix) { return name.substr(prefix.size()); };
    auto starts = [&](const std::string& prefix) { return name.compare(0, prefix.size(), prefix) == 0; };
    if (starts("piece_")) {
        gem(c, kRgb[colourIndex(after("piece_"))], 36.f);
    } else if (starts("line_v_")) {
        gem(c, kRgb[colourIndex(after("line_v_"))], 36.f);
        stripes(c, true);
    } else if (starts("line_h_")) {
        gem(c, kRgb[colourIndex(after("line_h_"))], 36.f);
        stripes(c, false);
    } else if (starts("bomb_")) {
        gem(c, kRgb[colourIndex(after("bomb_"))], 34.f);
        ring(c, 20.f, 26.f, 0x202020F0);
        c.fillRect(42, 4, 6, 12, 0x806040FF);
    } else if (name == "colour_bomb") {
        for (int i = 0; i < 6; ++i) {
            // A whole gem is drawn in each colour, and only its own sixth is copied, so the
            // shading runs on unbroken across the sectors.
            Canvas g(kFrame, kFrame, 0);
            gem(g, kRgb[i], 36.f);
            for (int y = 0; y < kFrame; ++y)
                for (int x = 0; x < kFrame; ++x) {
                    // Adding pi moves the angle from -pi..pi to 0..2 pi, so the sector number is
                    // not negative.
                    const float a = std::atan2(float(y) - 45.f, float(x) - 45.f) + 3.14159265f;
                    // The remainder folds an angle of a full turn, which could give sector 6, back
                    // to 0. Pixels outside the gem are 0 and are not copied.
                    if (int(a / (6.2831853f / 6.f)) % 6 == i && g.get(x, y)) c.set(x, y, g.get(x, y));
                }
        }
        // Covers the point where the six sectors meet.
        ring(c, 0.f, 9.f, 0xFFFFFFFF);
    } else if (starts("colour_ball_")) {
        gem(c, kRgb[colourIndex(after("colour_ball_"))], 32.f);
        ring(c, 33.f, 38.f, 0xFFFFFFE0);
    } else if (starts("elf_")) {
        gem(c, kRgb[colourIndex(after("elf_"))], 34.f);
        c.fillCircle(34, 38, 7, 0xFFFFFFFF);
        c.fillCircle(56, 38, 7, 0xFFFFFFFF);
        c.fillCircle(35, 39, 3, 0x000000FF);
        c.fillCircle(57, 39, 3, 0x000000FF);
    } else if (starts("butterfly_")) {
        const uint32_t col = rgba(kRgb[colourIndex(after("butterfly_"))]);
        c.fillCircle(28, 34, 18, col);
        c.fillCircle(62, 34, 18, col);
        c.fillCircle(32, 60, 12, col);
        c.fillCircle(58, 60, 12, col);
        c.fillRect(42, 22, 6, 50, 0x302020FF);
    } else if (starts("block_")) {
        // Takes the last character as the number, which works for one digit only. For block_3 the
        // shade factor is 1.0, the plain wood colour, and three dots are drawn at x 24, 38 and 52.
        const int n = name.back() - '0';
        c.fillRect(6, 6, 78, 78, rgba(shade(0x9A6A3A, 0.7f + 0.1f * float(n))));
        frameBox(c, 6, 5, 0x5A3A1AFF);
        for (int i = 0; i < n; ++i) c.fillCircle(24.f + 14.f * float(i), 45.f, 5.f, 0xF0E0C0FF);
    } else if (starts("floor_")) {
        const int n = name.back() - '0';
        // The tint gets denser with the number: alpha 95, 140 and 185 for floor_1 to floor_3.
        c.fillRect(2, 2, 86, 86, rgba(0x60A0E0, 50u + 45u * uint32_t(n)));
    } else if (name == "treasure") {
        c.fillRect(16, 30, 58, 40, 0xC08830FF);
        c.fillRect(16, 22, 58, 14, 0xE0A840FF);
        c.fillRect(40, 36, 10, 12, 0xFFE070FF);
    } else if (name == "ice") {
        c.fillRect(2, 2, 86, 86, 0xC8F0FFA0);
        frameBox(c, 2, 4, 0xFFFFFFC0);
    } else if (name == "rock") {
        c.fillCircle(45, 48, 36, 0x808080FF);
        c.fillCircle(36, 38, 12, 0xA0A0A0FF);
    } else if (name == "add_moves") {
        c.fillCircle(45, 45, 36, 0x40B050FF);
        c.fillRect(40, 24, 10, 42, 0xFFFFFFFF);
        c.fillRect(24, 40, 42, 10, 0xFFFFFFFF);
    } else if (name == "crown") {
        c.fillRect(18, 44, 54, 24, 0xF0C020FF);
        for (int i = 0; i < 3; ++i) c.fillCircle(22.f + 23.f * float(i), 36.f, 9.f, 0xF0C020FF);
    } else if (starts("cover_")) {
        const int n = name.back() - '0';
        // Bars 3 pixels wide every 10 pixels in both directions make a grid; alpha goes from 140
        // for cover_1 to 230 for cover_4.
        for (int i = 0; i < kFrame; i += 10) {
            c.fillRect(i, 0, 3, kFrame, rgba(0xE0E0E0, 110u + 30u * uint32_t(n)));
            c.fillRect(0, i, kFrame, 3, rgba(0xE0E0E0, 110u + 30u * uint32_t(n)));
        }
    } else if (name == "mask") {
        c.fillRect(4, 4, 82, 82, 0x8040A070);
        frameBox(c, 4, 4, 0xC080F0C0);
    } else if (name == "gold_floor") {
        c.fillRect(2, 2, 86, 86, 0xF0C03080);
    } else if (name == "honey_pot") {
        c.fillCircle(45, 50, 32, 0xD08820FF);
        c.fillRect(28, 14, 34, 12, 0xB06810FF);
    } else if (name == "honey_floor") {
        c.fillRect(2, 2, 86, 86, 0xE0A02080);
    } else if (starts("dye_floor_")) {
        ring(c, 30.f, 40.f, rgba(kRgb[colourIndex(after("dye_floor_"))], 170));
    } else if (starts("collect_floor_")) {
        frameBox(c, 4, 8, rgba(kRgb[colourIndex(after("collect_floor_"))], 190));
    } else if (starts("stick_")) {
        // The edges it blocks: left, up, right, down, as the stick table says.
        static const unsigned kEdges[15] = {1, 2, 4, 8, 8 | 1, 2 | 1, 2 | 4, 8 | 4, 2 | 8 | 1, 2 | 1 | 4,
                                            2 | 8 | 4, 8 | 1 | 4, 1 | 4, 2 | 8, 15};
        // These numbers go up to 14, so the whole number is parsed instead of the last character
        // alone.
        const int n = engine::leadingInt(after("stick_"));
        // The clamp keeps the index inside the 15 entries. For stick_5 the entry is 2 | 1, which
        // draws the top and left bars.
        const unsigned e = kEdges[std::max(0, std::min(14, n))];
        const uint32_t col = 0x6A4020FF;
        if (e & 1) c.fillRect(0, 0, 8, kFrame, col);
        if (e & 2) c.fillRect(0, 0, kFrame, 8, col);
        if (e & 4) c.fillRect(kFrame - 8, 0, 8, kFrame, col);
        if (e & 8) c.fillRect(0, kFrame - 8, kFrame, 8, col);
    } else if (name == "portal_in" || name == "portal_out") {
        ring(c, 24.f, 34.f, name == "portal_in" ? 0x40E0F0D0 : 0xF060E0D0);
    } else if (name == "infection") {
        c.fillCircle(45, 45, 34, 0x50A030FF);
        c.fillCircle(32, 34, 8, 0x80D060FF);
        c.fillCircle(58, 52, 6, 0x80D060FF);
    } else if (starts("conveyor_")) {
        // The prefix also matches the conveyor_against_ names, so all twelve conveyor frames share
        // this picture.
        c.fillRect(2, 2, 86, 86, 0x50505090);
        for (int i = 0; i < 3; ++i) c.fillRect(20 + 18 * i, 36, 8, 18, 0xE0E0E0C0);
    } else if (name == "shell") {
        c.fillCircle(45, 52, 34, 0xF0E8D8FF);
        for (int i = 0; i < 5; ++i) c.fillRect(20 + 11 * i, 30, 3, 40, 0xC0B098FF);
    } else if (name == "charge_box") {
        frameBox(c, 2, 8, 0x30C0F0E0);
    } else {
        // A name without a drawing still gets a frame, in a magenta that stands out on the board.
        c.fillCircle(45, 45, 30, 0xFF00FFFF);
    }
    return c;
}

// The names become the frame names in the sheet, and each needs a matching branch in piece. A new
// picture has to be added in both places.
std::vector<std::string> pieceNames() {
    std::vector<std::string> names;
    for (const char* prefix : {"piece_", "line_v_", "line_h_", "bomb_", "colour_ball_", "elf_", "butterfly_",
                               "dye_floor_", "collect_floor_"})
        for (const char* c : kColours) names.push_back(std::string(prefix) + c);
    for (int i = 1; i <= 4; ++i) names.push_back("block_" + std::to_string(i));
    for (int i = 1; i <= 3; ++i) names.push_back("floor_" + std::to_string(i));
    for (int i = 1; i <= 4; ++i) names.push_back("cover_" + std::to_string(i));
    // Must stay within the 15 entries of the edge table in piece; a higher number would repeat the
    // last one.
    for (int i = 0; i <= 14; ++i) names.push_back("stick_" + std::to_string(i));
    for (int i = 0; i <= 7; ++i) names.push_back("conveyor_" + std::to_string(i));
    for (int i = 0; i <= 3; ++i) names.push_back("conveyor_against_" + std::to_string(i));
    for (const char* n : {"colour_bomb", "treasure", "ice", "rock", "add_moves", "crown", "mask", "gold_floor",
                          "honey_pot", "honey_floor", "portal_in", "portal_out", "infection", "shell", "charge_box"})
        names.push_back(n);
    return names;
}

// A rim tile of 38 x 38: a dark band with a light line on the side that faces the field.
Canvas rimTile(int n) {
    // Starts fully transparent, and the part without a band stays that way. The line is filled
    // after the band because it lies on top of it: in case 1 the band takes rows 20 to 37 and the
    // line rows 33 to 37.
    Canvas c(38, 38, 0);
    const uint32_t band = 0x2A2050E8, line = 0xE8C870FF;
    switch (n) {
        case 1: c.fillRect(0, 20, 38, 18, band); c.fillRect(0, 33, 38, 5, line); break;   // top edge
        case 2: c.fillRect(20, 0, 18, 38, band); c.fillRect(33, 0, 5, 38, line); break;   // side edge (left)
        case 3: c.fillRect(0, 0, 38, 18, band); c.fillRect(0, 0, 38, 5, line); break;     // bottom edge
        case 4: c.fillRect(20, 20, 18, 18, band); c.fillRect(33, 33, 5, 5, line); break;  // top outer corner
        case 5: c.fillRect(20, 0, 18, 18, band); c.fillRect(33, 0, 5, 5, line); break;    // bottom outer corner
        case 6: c.fillRect(0, 0, 5, 38, line); break;                                     // upper inner corner
        case 7: c.fillRect(0, 0, 5, 38, line); break;                                     // lower inner corner
        default: break;
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    std::error_code ec;
    // Also creates the assets folder itself if needed. The error code keeps this call from
    // throwing; a folder that could not be made shows up when the writes fail.
    std::filesystem::create_directories(dir + "img", ec);
    std::vector<tools::SheetPicture> pics;
    for (const std::string& n : pieceNames()) pics.push_back({"bubbles/" + n + ".png", piece(n), false});
    engine::SpriteSheetData sheet;
    // Fills sheet with the frame positions, so it has to run before the plist is made from them.
    Canvas tex = tools::packSpriteSheet(pics, 1024, "bubbles.png", sheet);
    bool ok = tools::writePngFile(dir + "bubbles.png", tex) &&
              tools::writeText(dir + "bubbles.plist", tools::writeSpriteSheetPlist(sheet));

    Canvas light(76, 76, 0x2C3A6CD8), dark(76, 76, 0x24305CD8);
    ok = ok && tools::writePngFile(dir + "img/tile_center.png", light) &&
         tools::writePngFile(dir + "img/tile_center_02.png", dark);
    Canvas exit(76, 76, 0);
    for (int i = 0; i < 4; ++i) exit.fillRect(30, 40 + i * 8, 16, 6, 0xF0D060C0);
    exit.fillRect(22, 62, 32, 6, 0xF0D060C0);
    ok = ok && tools::writePngFile(dir + "img/blocks.png", exit);
    // The highlight a fired special leaves on a cell: a pale glow, brightest in the middle.
    Canvas glow(96, 96, 0);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            // Taking the larger of the two offsets gives a square glow that follows the cell's
            // shape. It stays just below 1 at the border, 47.5 / 48.
            const float d = std::max(std::fabs(float(x) - 47.5f), std::fabs(float(y) - 47.5f)) / 48.f;
            // Falls with the square of the distance: about 199 in the middle and 4 at the border.
            const uint32_t a = uint32_t(std::clamp(200.f * (1.f - d * d), 0.f, 255.f));
            // The colour's lowest byte is 0, so the alpha can simply be or-ed in.
            glow.fillRect(x, y, 1, 1, 0xFFF4C000u | a);
        }
    ok = ok && tools::writePngFile(dir + "img/tx.png", glow);
    for (int n = 1; n <= 7; ++n) ok = ok && tools::writePngFile(dir + "img/" + std::to_string(n) + ".png", rimTile(n));

    Canvas bg(720, 1280, 0);
    for (int y = 0; y < 1280; ++y) {
        // Reaches exactly 1 on the last row, so the gradient runs from (20, 40, 90) at the top to
        // (50, 80, 150) at the bottom.
        const float t = float(y) / 1279.f;
        const uint32_t col = (uint32_t(20 + 30 * t) << 24) | (uint32_t(40 + 40 * t) << 16) | (uint32_t(90 + 60 * t) << 8) | 0xFF;
        bg.fillRect(0, y, 720, 1, col);
    }
    std::vector<uint8_t> jpg;
    ok = ok && tools::encodeJpeg(bg, 85, jpg) && tools::writeBytes(dir + "img/gamebg.jpg", jpg);

    // The swap flash: 12 frames of 60 x 64 in rows of four, a star that grows and fades.
    Canvas star(240, 192, 0);
    for (int i = 0; i < 12; ++i) {
        // The reach grows from 8 to 30 pixels, which just fits half of a 60-pixel frame, while
        // alpha falls from 255 to 21.
        const float grow = 8.f + 2.f * float(i), alpha = 255.f * (1.f - float(i) / 12.f);
        // The middle of the frame on the sheet. Frame 5 is in column 1, row 1, so its middle is
        // (90, 96).
        const float ox = float(i % 4) * 60.f + 30.f, oy = float(i / 4) * 64.f + 32.f;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 60; ++x) {
                const float dx = float(x) - 30.f, dy = float(y) - 32.f;
                const float a = std::atan2(dy, dx), r = std::hypot(dx, dy);
                // The cosine peaks four times per turn, giving four points along the axes at full
                // reach; between them the outline shrinks to 0.2 of it.
                if (r <= grow * (0.6f + 0.4f * std::cos(4.f * a)))
                    star.set(int(ox - 30.f) + x, int(oy - 32.f) + y, 0xFFF8C000u | uint32_t(alpha));
            }
    }
    ok = ok && tools::writePngFile(dir + "img/star.png", star);

    // The score bar: three 74 x 24 pieces, red, yellow and green, lighter along the top edge.
    const uint32_t barRgb[3] = {0xE0503C, 0xF2C830, 0x48C060};
    for (int i = 0; i < 3; ++i) {
        // The darker fill remains visible as a one-pixel border once the two inner rectangles are
        // drawn.
        Canvas bar(74, 24, rgba(shade(barRgb[i], 0.7f)));
        bar.fillRect(1, 1, 72, 22, rgba(barRgb[i]));
        bar.fillRect(1, 1, 72, 6, rgba(shade(barRgb[i], 1.3f)));
        ok = ok && tools::writePngFile(dir + "img/bar" + std::to_string(i + 1) + ".png", bar);
    }
    // The goal icons: a gem for the colours, a tinted badge for every other target kind.
    for (int k = 0; k < 1000; ++k) {
        // The file name carries the type's number, and numbers that are no target type leave no
        // file. A type of 1000 or more would lie beyond this loop.
        if (!candy::isKnownTargetType(k)) continue;
        Canvas icon(kFrame, kFrame, 0);
        if (candy::isNormalColor(k)) {
            // Colour types count from 1, so type 1 takes the first table entry, red; k must not be
            // 0 here.
            gem(icon, kRgb[(k - 1) % 6], 40.f);
        } else {
            // Multiplying scatters neighbouring numbers into different tints, the same on every
            // run. The shift binds before the mask, which limits the addition to 0x3F per channel;
            // the highest sums are 0x7F, 0x9F and 0xBF, so nothing carries over.
            const uint32_t tint = 0x406080 + uint32_t((k * 2654435761u) >> 8 & 0x3F3F3F);
            icon.fillRect(10, 10, 70, 70, rgba(shade(tint, 0.6f)));
            icon.fillRect(14, 14, 62, 62, rgba(tint));
        }
        ok = ok && tools::writePngFile(dir + "img/goal_" + std::to_string(k) + ".png", icon);
    }

    // The extra-moves item: a green badge with "+5" in block letters (5 x 7 cells of 6 pixels).
    Canvas moves(88, 88, 0);
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 88; ++x) {
            const float d = std::hypot(float(x) - 43.5f, float(y) - 43.5f);
            // The face darkens slightly from the middle outwards, and the last four pixels form a
            // darker rim.
            if (d <= 42.f) moves.set(x, y, rgba(shade(0x36B45A, d < 38.f ? 1.f - d / 160.f : 0.55f)));
        }
    // The plus takes columns 0 to 4, column 5 is the gap, and the five takes columns 6 to 10.
    const char* plusFive[7] = {"......#####", "..#...#....", "..#...####.", "#####.....#", "..#.......#",
                               "..#...#...#", ".......###."};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; plusFive[r][c]; ++c)
            if (plusFive[r][c] == '#') moves.fillRect(11 + c * 6, 23 + r * 6, 6, 6, 0xFFFFFFFF);
    ok = ok && tools::writePngFile(dir + "img/5move.png", moves);

    // The lucky wheel: the disc "img/wheel.png" (eight wedges in two tints and a rim) and the highlight of
    // one slot "img/yinying2.png" (a light wedge of 45 degrees from twelve o'clock, clockwise, on a picture
    // of the disc's size, so that it turns about the disc's middle; drawn 1.2 times smaller, the scale the
    // wheel shows it at).
    const int kWheel = 440;
    // The middle in pixel indices, 219.5, which lies between the two central pixels and keeps the
    // disc symmetric.
    const float wc = (kWheel - 1) / 2.f;
    Canvas wheel(kWheel, kWheel, 0), slotLight(kWheel, kWheel, 0);
    for (int y = 0; y < kWheel; ++y)
        for (int x = 0; x < kWheel; ++x) {
            const float dx = float(x) - wc, dy = float(y) - wc;
            const float d = std::hypot(dx, dy);
            if (d > wc) continue;
            // Degrees clockwise from straight up (picture rows grow downwards).
            float deg = std::atan2(dx, -dy) * 180.f / 3.14159265f;
            // The left half comes out negative: straight left is -90 and becomes 270, which is
            // wedge 6.
            if (deg < 0) deg += 360.f;
            const int wedge = int(deg / 45.f);
            if (d > wc - 14.f) wheel.set(x, y, rgba(0xC8902A));
            else wheel.set(x, y, rgba(wedge % 2 ? 0xF4D37A : 0xE86A5A));
            // Only the first wedge is lit. Its radius is 205.5 / 1.2 = 171.25, so when shown 1.2
            // times larger it ends at the inner edge of the rim.
            if (deg < 45.f && d < (wc - 14.f) / 1.2f) slotLight.set(x, y, 0xFFFFFF00u | 120u);
        }
    ok = ok && tools::writePngFile(dir + "img/wheel.png", wheel);
    ok = ok && tools::writePngFile(dir + "img/yinying2.png", slotLight);
    // One message covers all the writes; pictures saved before the failure stay on disk.
    if (!ok) {
        std::fprintf(stderr, "cannot write the board pictures into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
