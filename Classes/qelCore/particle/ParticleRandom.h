#pragma once
// The particle runtime's own random source: every emission, path and animated-texture draw of the
// particle effects comes from here, so a test or a replay that sets the seed sees the same effects.
// Until a seed is set it starts from one draw of the engine's random generator (itself repeatable when
// the engine's seed is set).
#include <cstdint>

namespace fw {

class ParticleRandom {
public:
    static void setSeed(uint32_t seed);
    // The next 32-bit value.
    static uint32_t next();
    // Uniform in [0, 1).
    static float uniform01();
    // Uniform integer in [0, n - 1]; 0 when n < 1.
    static int index(int n);
};

}  // namespace fw
