// Makes the pictures of the game's start-up: the preload scene's cover "img/loading_cover.jpg" (a night
// sky over a row of coloured pieces, 720 x 1280, JPEG).
// Usage: gd_makeapp <assets folder>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PictureWriter.h"

namespace {

uint32_t mix(uint32_t a, uint32_t b, float t) {
    auto ch = [&](int s) {
        const float x = float((a >> s) & 255) * (1.f - t) + float((b >> s) & 255) * t;
        return uint32_t(std::lround(x)) & 255;
    };
    return (ch(24) << 24) | (ch(16) << 16) | (ch(8) << 8) | 0xFF;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/img/";
    const int w = 720, h = 1280;
    tools::Canvas c(w, h, 0);
    // A sky from deep blue at the top to violet at the bottom.
    for (int y = 0; y < h; ++y) {
        const uint32_t row = mix(0x101838FF, 0x4A2A6CFF, float(y) / float(h - 1));
        for (int x = 0; x < w; ++x) c.set(x, y, row);
    }
    // Stars.
    unsigned seed = 7;
    for (int i = 0; i < 90; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = int((seed >> 8) % unsigned(w));
        seed = seed * 1103515245u + 12345u;
        const int y = int((seed >> 8) % unsigned(h / 2));
        c.fillCircle(float(x), float(y), 2.f, 0xFFF6D0FF);
    }
    // A moon and six pieces in a row in the middle.
    c.fillCircle(560.f, 220.f, 70.f, 0xF8ECB0FF);
    const uint32_t pieces[] = {0xE84848FF, 0xF09A30FF, 0xF0D840FF, 0x50C060FF, 0x4880E8FF, 0xA058D8FF};
    for (int i = 0; i < 6; ++i) c.fillCircle(135.f + 90.f * float(i), 640.f, 38.f, pieces[i]);
    // A band below them.
    c.fillRect(60, 760, 600, 24, 0xF0D890FF);
    std::vector<uint8_t> jpeg;
    if (!tools::encodeJpeg(c, 90, jpeg) || !tools::writeBytes(dir + "loading_cover.jpg", jpeg)) {
        std::fprintf(stderr, "gd_makeapp: cannot write %sloading_cover.jpg\n", dir.c_str());
        return 1;
    }
    return 0;
}
