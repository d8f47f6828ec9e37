#pragma once
// The particle runtime's own random source: every emission, path and animated-texture draw of the
// particle effects comes from here, so a test or a replay that sets the seed sees the same effects. It has a
// fixed seed until one is set and takes nothing from the engine's generator, so effects never change the
// draws of the board or of any other user of that generator.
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
