// gd_mapart: draws the pictures of the demo map under <assets>/vfs/:
//   map_ground.png  the ground tiles, 4 x 2 tiles of 32 x 32: grass, dark grass, water, sand, stone path,
//                   flowers, a sand-to-water edge (sand above), dirt;
//   map_build.png   the pieces of the builds: a tree (32 x 48), a house (64 x 64), a rock (24 x 16);
//   map_water.png   the picture under the ripple (256 x 256);
//   map_light.png   a soft round light (64 x 64, white, alpha falling to 0 at the rim).
// Usage: gd_mapart <assets folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "PictureWriter.h"

namespace {

uint32_t rgba(int r, int g, int b, int a = 255) {
    auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return c(r) << 24 | c(g) << 16 | c(b) << 8 | c(a);
}

// A small repeatable noise in -1..1.
float noise(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h & 0xFFFF) / 32767.5f - 1.f;
}

void tile(tools::Canvas& c, int tx, int ty, int r, int g, int b, int grain, int seed) {
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int n = int(noise(x, y, seed) * float(grain));
            c.set(tx * 32 + x, ty * 32 + y, rgba(r + n, g + n, b + n));
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/vfs/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    tools::Canvas ground(128, 64, 0);
    tile(ground, 0, 0, 70, 150, 60, 12, 1);    // grass
    tile(ground, 1, 0, 40, 110, 45, 10, 2);    // dark grass
    tile(ground, 2, 0, 40, 90, 190, 8, 3);     // water
    tile(ground, 3, 0, 215, 190, 120, 10, 4);  // sand
    tile(ground, 0, 1, 150, 150, 150, 18, 5);  // stone path
    tile(ground, 1, 1, 70, 150, 60, 12, 6);    // flowers on grass
    for (int i = 0; i < 9; ++i) {
        const float fx = 32 + 4 + float((i * 11) % 24), fy = 32 + 4 + float((i * 7) % 24);
        ground.fillCircle(fx, fy, 2.2f, i % 2 ? rgba(240, 220, 60) : rgba(230, 90, 150));
    }
    tile(ground, 2, 1, 40, 90, 190, 8, 7);  // edge: sand above, water below
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 32; ++x) ground.set(64 + x, 32 + y, rgba(215, 190, 120));
    tile(ground, 3, 1, 120, 85, 50, 14, 8);  // dirt

    tools::Canvas build(128, 64, 0);
    build.fillRect(13, 30, 6, 18, rgba(110, 70, 35));  // trunk
    build.fillCircle(16, 16, 14, rgba(30, 120, 40));
    build.fillCircle(11, 12, 5, rgba(60, 160, 60));
    build.fillRect(40, 24, 56, 40, rgba(200, 170, 130));  // house walls at (32, 0) 64 x 64
    for (int y = 0; y < 24; ++y)                           // roof
        for (int x = 32; x < 96; ++x)
            if (std::abs(x - 64) <= y + 8) build.set(x, y, rgba(170, 50, 40));
    build.fillRect(58, 44, 12, 20, rgba(90, 60, 30));  // door
    build.fillCircle(108, 56, 8, rgba(120, 120, 125));  // rock at (96, 48) 24 x 16
    build.fillCircle(114, 58, 6, rgba(150, 150, 155));

    tools::Canvas water(256, 256, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool check = ((x / 32) + (y / 32)) % 2 == 0;
            const int wave = int(20 * std::sin(float(x) * 0.1f) * std::cos(float(y) * 0.08f));
            water.set(x, y, check ? rgba(30 + wave, 110 + wave, 200) : rgba(230, 240, 255 - wave));
        }

    tools::Canvas light(64, 64, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::sqrt((float(x) - 31.5f) * (float(x) - 31.5f) + (float(y) - 31.5f) * (float(y) - 31.5f));
            const float a = std::max(0.f, 1.f - d / 32.f);
            light.set(x, y, rgba(255, 250, 230, int(255.f * a * a * (3 - 2 * a))));
        }

    const bool ok = tools::writePngFile(dir + "map_ground.png", ground) &&
                    tools::writePngFile(dir + "map_build.png", build) &&
                    tools::writePngFile(dir + "map_water.png", water) &&
                    tools::writePngFile(dir + "map_light.png", light);
    if (!ok) {
        std::fprintf(stderr, "gd_mapart: cannot write the pictures under %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
