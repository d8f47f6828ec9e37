// Makes the pictures of the demo particle effects (white shapes that the effects tint):
//   particles/dot.png      32 x 32 soft round dot
//   particles/star.png     32 x 32 five-pointed star
//   particles/sparkle.png  128 x 32 strip of 4 frames (a twinkle growing and fading) for animated textures
// Usage: gd_particlepics <assets folder>
#include <cmath>
#include <cstdio>
#include <string>

#include "PictureWriter.h"

namespace {

uint32_t white(float alpha) {
    float a = alpha < 0.f ? 0.f : (alpha > 1.f ? 1.f : alpha);
    return 0xFFFFFF00u | uint32_t(std::lround(a * 255.f));
}

void softDot(tools::Canvas& c, int ox, int size, float radius, float peak) {
    const float cx = float(ox) + float(size) / 2.f, cy = float(size) / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = ox; x < ox + size; ++x) {
            float dx = (float(x) + 0.5f - cx) / radius, dy = (float(y) + 0.5f - cy) / radius;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < 1.f) c.set(x, y, white(peak * (1.f - d * d)));
        }
}

bool insideStar(float x, float y) {
    // A five-pointed star of outer radius 1 and inner radius 0.45, point up.
    const float pi = 3.14159265f;
    float a = std::atan2(x, y);
    float r = std::sqrt(x * x + y * y);
    float sector = 2.f * pi / 5.f;
    float t = std::fmod(a + 2.f * pi + sector / 2.f, sector) - sector / 2.f;  // angle from the nearest point
    float outer = 1.f, inner = 0.45f;
    // The edge runs straight from a point (angle 0, radius outer) to a notch (angle sector/2, radius inner).
    float ex0 = 0.f, ey0 = outer, ex1 = inner * std::sin(sector / 2.f), ey1 = inner * std::cos(sector / 2.f);
    float px = r * std::sin(std::fabs(t)), py = r * std::cos(std::fabs(t));
    float cross = (ex1 - ex0) * (py - ey0) - (ey1 - ey0) * (px - ex0);
    return cross <= 0.f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/particles/";
    tools::Canvas dot(32, 32);
    softDot(dot, 0, 32, 15.f, 1.f);
    tools::Canvas star(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int hits = 0;  // 4x supersampling for smooth edges
            for (int s = 0; s < 4; ++s) {
                float fx = (float(x) + 0.25f + 0.5f * float(s % 2) - 16.f) / 15.f;
                float fy = (16.f - float(y) - 0.25f - 0.5f * float(s / 2)) / 15.f;
                hits += insideStar(fx, fy) ? 1 : 0;
            }
            if (hits) star.set(x, y, white(float(hits) / 4.f));
        }
    tools::Canvas strip(128, 32);
    const float radii[4] = {5.f, 9.f, 13.f, 9.f}, peaks[4] = {1.f, 1.f, 0.8f, 0.5f};
    for (int f = 0; f < 4; ++f) softDot(strip, f * 32, 32, radii[f], peaks[f]);
    bool ok = tools::writePngFile(dir + "dot.png", dot) && tools::writePngFile(dir + "star.png", star) &&
              tools::writePngFile(dir + "sparkle.png", strip);
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write the pictures\n", dir.c_str());
        return 1;
    }
    return 0;
}
