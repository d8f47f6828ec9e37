/*
 * Keeps one process-wide Mersenne Twister that all draws advance, so a result depends on the call
 * order as well as the seed.
 */
#include "qelCore/particle/ParticleRandom.h"

#include <random>


namespace fw {

namespace {
struct Source {
    std::mt19937 mt{0x9E3779B9u};
};
Source& source() {
    static Source s;
    return s;
}
}  // namespace

void ParticleRandom::setSeed(uint32_t seed) {
    Source& s = source();
    s.mt.seed(seed);
}

uint32_t ParticleRandom::next() { return static_cast<uint32_t>(source().mt()); }

float ParticleRandom::uniform01() {
    // 24 bits: exactly representable, strictly below 1.
    return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

int ParticleRandom::index(int n) {
    if (n < 1) return 0;
    // Multiply and shift scale the draw: 0x80000000 with n = 10 gives 5.
    return static_cast<int>(static_cast<uint64_t>(next()) * static_cast<uint64_t>(n) >> 32);
}

}  // namespace fw
