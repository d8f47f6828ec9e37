// Paints the loose pictures of the demo skeletons (content/skeletons/<name>/*.png): clouds, glows,
// stars, bolts, beams, rings, a flag, a lantern and a rank frame, all drawn from shapes here.
// Usage: gd_skelpaint <content/skeletons folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PictureWriter.h"

namespace {

using tools::Canvas;

struct Rgb {
    float r, g, b;
};

// Packs as 0xRRGGBBAA. Adding 0.5 before the cast rounds to nearest, so 0.5 becomes 127.5 + 0.5 =
// 128, and the clamp stops a channel above 1 from spilling into its neighbour.
uint32_t pack(Rgb c, float a) {
    auto ch = [](float v) { return uint32_t(std::min(255.f, std::max(0.f, v * 255.f + 0.5f))); };
    return (ch(c.r) << 24) | (ch(c.g) << 16) | (ch(c.b) << 8) | ch(a);
}

// Calls fn(x, y) -> (colour, alpha) for every pixel centre, in units of the canvas (0..w, 0..h, y down).
Canvas paint(int w, int h, const std::function<bool(float, float, Rgb&, float&)>& fn) {
    Canvas c(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb col{1, 1, 1};
            float a = 0;
            // A pixel stays fully transparent when fn returns false or leaves the alpha at 0, so
            // shapes can reject a point without setting a colour. Alpha above 1 is capped here.
            if (fn(float(x) + 0.5f, float(y) + 0.5f, col, a) && a > 0) c.set(x, y, pack(col, std::min(1.f, a)));
        }
    return c;
}

float smooth(float edge0, float edge1, float x) {
    float t = std::min(1.f, std::max(0.f, (x - edge0) / (edge1 - edge0)));
    return t * t * (3 - 2 * t);
}

// Even-odd test over a flat list x0, y0, x1, y1, ...: each edge crossed to the right of the point
// flips the answer. The last point joins the first by itself, so callers don't repeat it. An empty
// list is outside everywhere.
bool inPolygon(const std::vector<float>& p, float x, float y) {
    bool in = false;
    const size_t n = p.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = p[i * 2], yi = p[i * 2 + 1], xj = p[j * 2], yj = p[j * 2 + 1];
        // The first condition also protects the division: it holds only if the ends lie on
        // different sides of y, so yj - yi is not zero. Using > for both ends counts a vertex
        // shared by two edges consistently.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

Canvas glow(int size, Rgb c) {
    const float r = float(size) / 2;
    return paint(size, size, [=](float x, float y, Rgb& col, float& a) {
        const float d = std::hypot(x - r, y - r) / r;
        col = c;
        // The canvas corners lie beyond the radius (d up to about 1.41), where a negative base
        // would make pow return NaN; max turns them transparent. Halfway out the alpha is 0.5^1.6,
        // about 0.33.
        a = std::pow(std::max(0.f, 1 - d), 1.6f);
        return true;
    });
}

Canvas cloud(int w, int h, Rgb c) {
    // Puffs along the bottom and a dome on top, shaded darker at the bottom.
    const float puffs[][3] = {{0.22f, 0.62f, 0.22f}, {0.42f, 0.45f, 0.28f}, {0.62f, 0.50f, 0.25f},
                              {0.80f, 0.64f, 0.18f}, {0.50f, 0.70f, 0.24f}};
    return paint(w, h, [=](float x, float y, Rgb& col, float& a) {
        const float u = x / float(w), v = y / float(h);
        float inside = 0;
        for (const auto& p : puffs) {
            // Scaling the horizontal difference by w / h measures both axes in canvas heights,
            // which keeps the puffs round on a wide canvas. On 220 x 130 a radius of 0.28 is about
            // 36 pixels.
            const float d = std::hypot((u - p[0]) * float(w) / float(h), v - p[1]) / p[2];
            // Taking the maximum merges overlapping puffs into one outline; adding them would
            // thicken the soft edges where they meet. Only the outer tenth of a puff fades.
            inside = std::max(inside, 1 - smooth(0.9f, 1.f, d));
        }
        const float shade = 1.f - 0.25f * v;
        col = {c.r * shade, c.g * shade, c.b * shade};
        a = inside;
        return true;
    });
}

Canvas star(int size, Rgb c) {
    std::vector<float> pts;
    // One pixel less than half the canvas, so the points don't touch the border.
    const float r = float(size) / 2 - 1;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting at -90 degrees, which is straight up because y
        // grows downwards. Even corners are points and odd ones notches: for size 48 the radii are
        // 23 and 10.35.
        const float ang = float(i) * 3.14159265f / 5 - 3.14159265f / 2;
        const float rr = i % 2 == 0 ? r : r * 0.45f;
        pts.push_back(float(size) / 2 + std::cos(ang) * rr);
        pts.push_back(float(size) / 2 + std::sin(ang) * rr);
    }
    return paint(size, size, [=](float x, float y, Rgb& col, float& a) {
        if (!inPolygon(pts, x, y)) return false;
        const float d = std::hypot(x - float(size) / 2, y - float(size) / 2) / r;
        // Lightens the colour by up to 0.4 at the centre, fading to nothing at the points; min
        // keeps bright colours such as gold within range.
        col = {std::min(1.f, c.r + 0.4f * (1 - d)), std::min(1.f, c.g + 0.4f * (1 - d)), std::min(1.f, c.b + 0.4f * (1 - d))};
        a = 1;
        return true;
    });
}

// A zigzag bolt from the bottom centre (its root) to the top.
Canvas bolt(int w, int h) {
    std::vector<float> left, right;
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const float y = float(h) - float(i) * float(h) / steps;
        // The centre line swings left on even steps and right on odd ones, by 18% of the width,
        // but not at either end, so root and tip stay centred. At width 64 the swing is 11.5
        // pixels.
        const float off = (i % 2 == 0 ? -0.18f : 0.18f) * float(w) * (i == 0 || i == steps ? 0.f : 1.f);
        // Half the thickness, tapering from 16% of the width at the root to 6% at the tip: 10.2
        // down to 3.8 pixels at width 64.
        const float half = float(w) * (0.16f - 0.1f * float(i) / steps);
        left.push_back(float(w) / 2 + off - half);
        left.push_back(y);
        right.push_back(float(w) / 2 + off + half);
        right.push_back(y);
    }
    std::vector<float> poly = left;
    // The right side is added from top to bottom, after the left side went from bottom to top, so
    // the outline is one loop. In the same direction it would cross itself and inPolygon would
    // leave holes.
    for (int i = steps; i >= 0; --i) {
        poly.push_back(right[size_t(i) * 2]);
        poly.push_back(right[size_t(i) * 2 + 1]);
    }
    return paint(w, h, [=](float x, float y, Rgb& col, float& a) {
        if (inPolygon(poly, x, y)) {
            col = {0.95f, 0.98f, 1.f};
            a = 1;
            return true;
        }
        // A soft blue halo around the core.
        for (int dx = -6; dx <= 6; dx += 3)
            if (inPolygon(poly, x + float(dx), y)) {
                col = {0.45f, 0.7f, 1.f};
                a = 0.45f * (1 - std::fabs(float(dx)) / 7);
                return true;
            }
        return false;
    });
}

// A horizontal beam, white (tinted by the slots), bright in the middle row.
Canvas beam(int w, int h) {
    return paint(w, h, [=](float x, float y, Rgb& col, float& a) {
        const float v = std::fabs(y / float(h) - 0.5f) * 2, u = std::fabs(x / float(w) - 0.5f) * 2;
        col = {1, 1, 1};
        // Product of two fades, so the corners are faintest. At 128 x 40 the alpha is full within
        // 4 pixels of the middle row, and the ends fade over the last 9.6 pixels.
        a = (1 - smooth(0.2f, 1.f, v)) * (1 - smooth(0.85f, 1.f, u));
        return true;
    });
}

Canvas ring(int size, Rgb c) {
    const float r = float(size) / 2;
    return paint(size, size, [=](float x, float y, Rgb& col, float& a) {
        const float d = std::hypot(x - r, y - r) / r;
        col = c;
        // Peaks at 0.8 of the radius and falls in a straight line to zero at 0.66 and 0.94, so the
        // ring ends before the canvas edge.
        a = std::max(0.f, 1 - std::fabs(d - 0.8f) / 0.14f);
        return true;
    });
}

// Takes a colour already packed in the order of pack(), so the last byte of 0x6B4A2BFF makes it
// opaque.
Canvas rect(int w, int h, uint32_t rgba) { return Canvas(w, h, rgba); }

Canvas flag(int w, int h) {
    return paint(w, h, [=](float x, float y, Rgb& col, float& a) {
        const int band = int(y / float(h) * 3);
        const Rgb bands[3] = {{0.9f, 0.2f, 0.25f}, {1.f, 0.95f, 0.9f}, {0.2f, 0.45f, 0.9f}};
        col = bands[std::min(2, band)];
        // Tested after the stripe is chosen, so the disc covers the stripes. At 128 x 80 it is
        // centred at (38.4, 40) with radius 12.8.
        if (std::hypot(x - float(w) * 0.3f, y - float(h) * 0.5f) < float(h) * 0.16f) col = {1.f, 0.85f, 0.2f};
        a = 1;
        return true;
    });
}

Canvas lantern(int w, int h) {
    return paint(w, h, [=](float x, float y, Rgb& col, float& a) {
        const float u = (x / float(w) - 0.5f) * 2, v = (y / float(h) - 0.5f) * 2;
        // The caps must come before the body test, which would cut off their corners: u = 0.5, v =
        // 0.9 gives 0.25 + 0.73 = 0.98, above 0.85.
        if (std::fabs(v) > 0.82f && std::fabs(u) < 0.55f) {
            col = {0.95f, 0.75f, 0.2f};  // gold caps
            a = 1;
            return true;
        }
        if (u * u + v * v * 0.9f > 0.85f) return false;
        const float light = 1 - 0.35f * std::fabs(u);
        col = {0.9f * light, 0.15f * light, 0.12f * light};
        // Darker ribs repeat every 0.4 of the half width, centred at |u| = 0.15 and 0.55, mirrored
        // by fabs. At width 48 a rib is about 1.4 pixels wide, so it can't fall between two pixel
        // centres.
        if (std::fabs(std::fmod(std::fabs(u) + 0.05f, 0.4f) - 0.2f) < 0.03f) col = {0.7f, 0.1f, 0.08f};
        a = 1;
        return true;
    });
}

Canvas frame(int size) {
    const float r = float(size) / 2;
    return paint(size, size, [=](float x, float y, Rgb& col, float& a) {
        // A rounded square outline: distance to the rounded box.
        const float qx = std::fabs(x - r) - (r - 22), qy = std::fabs(y - r) - (r - 22);
        // Signed distance, negative inside: the hypot term works outside the inner box, the min
        // term within it. For size 160, a point 74 right of the centre has qx = 74 - 58 = 16, so d
        // = 0, the outer edge.
        const float d = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - 16;
        if (d > 0 || d < -10) return false;
        // Runs from 0 at the inner edge of the 10-pixel band to 1 at the outer one, where the gold
        // is deepest.
        const float t = (d + 10) / 10;
        col = {1.f, 0.8f - 0.25f * t, 0.25f};
        a = 1;
        return true;
    });
}

Canvas badge(int size) {
    const float r = float(size) / 2;
    return paint(size, size, [=](float x, float y, Rgb& col, float& a) {
        const float d = std::hypot(x - r, y - r) / r;
        if (d > 0.98f) return false;
        const float ang = std::atan2(y - r, x - r);
        // Adding pi makes the angle non-negative, as fmod would otherwise return negative
        // remainders that all count as rays. Each 30-degree sector is half light, half dark,
        // giving 12 rays.
        const bool ray = std::fmod(ang + 3.14159265f, 3.14159265f / 6) < 3.14159265f / 12;
        col = d > 0.82f ? Rgb{0.95f, 0.7f, 0.15f} : (ray ? Rgb{0.35f, 0.55f, 1.f} : Rgb{0.25f, 0.4f, 0.9f});
        a = 1;
        return true;
    });
}

// Creates missing folders first. A folder that can't be created raises an exception from
// create_directories; only a failed picture write returns false.
bool save(const std::string& dir, const std::string& name, const Canvas& c) {
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".png";
    if (!tools::writePngFile(path, c)) {
        std::fprintf(stderr, "gd_skelpaint: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gd_skelpaint <content/skeletons folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    const Rgb gold{1.f, 0.82f, 0.3f}, white{1, 1, 1}, cyan{0.5f, 0.85f, 1.f}, warm{1.f, 0.7f, 0.35f};
    bool ok = true;
    auto put = [&](const std::string& skel, const std::string& name, const Canvas& c) {
        // save() stands left of && so that it runs even after an earlier failure; the other way
        // round, one failed picture would skip the rest.
        ok = save(root + "/" + skel, name, c) && ok;
    };
    // The win celebration.
    put("yun_san", "cloud_l", cloud(220, 130, {1, 1, 1}));
    put("yun_san", "cloud_r", cloud(200, 120, {0.95f, 0.97f, 1.f}));
    put("yun_san", "star", star(48, gold));
    put("yun_san", "glow", glow(160, gold));
    // The booster cloud: backdrop, cloud, bolt.
    put("shandian_gaoji", "dark", rect(16, 16, 0x0A0C1EFF));
    put("shandian_gaoji", "cloud", cloud(260, 150, {0.55f, 0.6f, 0.75f}));
    put("shandian_gaoji", "bolt", bolt(64, 420));
    put("shandian_gaoji", "glow", glow(128, cyan));
    // The ranking change.
    put("xbs_ph_s", "frame", frame(160));
    put("xbs_ph_s", "badge", badge(96));
    put("xbs_ph_s", "glow", glow(200, gold));
    put("xbs_ph_s", "star", star(32, white));
    // Board effects: white pictures tinted per colour by the animations.
    for (const char* fx : {"fx_line_v", "fx_line_h", "fx_plain_v", "fx_plain_h", "fx_bomb_bomb", "fx_colour_colour"}) {
        // The std::string makes this compare text; == on two char pointers would compare
        // addresses.
        if (std::string(fx) != "fx_bomb_bomb") put(fx, "beam", beam(128, 40));
        put(fx, "glow", glow(96, white));
        put(fx, "ring", ring(128, white));
    }
    // World-map decorations.
    put("map_flag", "pole", rect(8, 170, 0x6B4A2BFF));
    put("map_flag", "flag", flag(128, 80));
    put("map_lantern", "lantern", lantern(48, 64));
    put("map_lantern", "glow", glow(112, warm));
    return ok ? 0 : 1;
}
