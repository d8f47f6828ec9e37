// A level's seeded generator, so a level's drops repeat for the same seed.
#pragma once

#include <cstdint>

class RandomObject {
public:
    virtual ~RandomObject() = default;
    // A new generator in state 0 (not seeded); the caller owns it.
    static RandomObject* create();

    void randSeed(int seed) { state = static_cast<int32_t>(seed); }
    // 0..32767 once seeded; the process-wide generator's draw while the state is 0.
    int rand();
    // A number between the smaller and the larger of a and b, both included.
    int rand(int a, int b);

    int32_t state = 0;
};
