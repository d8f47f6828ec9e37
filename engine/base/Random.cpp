/*
 * Keeps one shared Mersenne Twister for the ranged draws, and a separate rand() path whose source
 * a test can swap.
 */
#include "engine/base/Random.h"

#include <chrono>
#include <cstdlib>

namespace engine {

RandomGenerator& RandomGenerator::getInstance() {
    static RandomGenerator g;
    return g;
}

RandomGenerator::RandomGenerator()
    : mt_(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

void RandomGenerator::setSeed(uint32_t seed) { mt_.seed(seed); }

int RandomGenerator::randomInt(int lo, int hi) {
    // An empty or single-value range returns lo without drawing, so the seeded sequence does not
    // advance.
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi);
    return d(mt_);
}

float RandomGenerator::randomReal(float lo, float hi) {
    if (!(hi > lo)) return lo;
    std::uniform_real_distribution<float> d(lo, hi);
    float v = d(mt_);
    // Float rounding can produce hi itself; mapping that to lo keeps the range half-open.
    return v >= hi ? lo : v;
}

namespace {
std::function<int()>& cOverride() {
    static std::function<int()> f;
    return f;
}
}  // namespace

int crand() {
    if (cOverride()) return cOverride()();
    return std::rand();
}

void csrand(unsigned seed) { std::srand(seed); }

void setCRandOverride(std::function<int()> fn) { cOverride() = std::move(fn); }

}  // namespace engine
