/*
 * Turns floating colours into bytes and defines the named colour constants. Their constexpr
 * constructors with constant arguments let the compiler set them up before any run-time
 * initialiser in another file can read them.
 */
#include "engine/base/Color.h"

#include <cmath>

namespace engine {
namespace {
// Clamps to 0..255 and rounds to nearest: 0.5 gives 127.5, stored as 128. The negated test also
// catches NaN, which becomes 0 instead of reaching the cast.
uint8_t toByte(float v) {
    if (!(v > 0.f)) return 0;
    if (v >= 1.f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.f));
}
}  // namespace

Color4B::Color4B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::TRANSPARENT_BLACK(0, 0, 0, 0);
const Color4F Color4F::WHITE(1, 1, 1, 1);
const Color4F Color4F::BLACK(0, 0, 0, 1);
const Color4F Color4F::TRANSPARENT_BLACK(0, 0, 0, 0);

}  // namespace engine
