#pragma once
// Random numbers, with one seam each for tests:
//  - RandomGenerator: the engine's Mersenne Twister (std::mt19937), seeded from the clock unless a seed
//    is set; setSeed() makes every later draw repeatable.
//  - crand(): the C library's rand() for code that wants exactly that generator; setCRandOverride()
//    replaces it (an empty function restores rand()).
#include <cstdint>
#include <functional>
#include <random>

namespace engine {

class RandomGenerator {
public:
    static RandomGenerator& getInstance();
    void setSeed(uint32_t seed);
    // Integer in [lo, hi] (inclusive); lo when hi < lo.
    int randomInt(int lo, int hi);
    // Real in [lo, hi).
    float randomReal(float lo, float hi);
    // Real in [0, 1).
    float random01() { return randomReal(0.f, 1.f); }
    // Real in [-1, 1).
    float randomMinus1To1() { return randomReal(-1.f, 1.f); }
    std::mt19937& engine() { return mt_; }

private:
    RandomGenerator();
    std::mt19937 mt_;
};

// Shorthands for RandomGenerator::getInstance().
inline int randomInt(int lo, int hi) { return RandomGenerator::getInstance().randomInt(lo, hi); }
inline float random01() { return RandomGenerator::getInstance().random01(); }
inline float randomMinus1To1() { return RandomGenerator::getInstance().randomMinus1To1(); }

int crand();
void csrand(unsigned seed);
void setCRandOverride(std::function<int()> fn);
constexpr int kCRandMax = RAND_MAX;

}  // namespace engine
