#include "common/GameRandom.h"

#include <cstdlib>

#include "engine/base/Random.h"

namespace gamerand {

int crand() { return engine::crand(); }

void seed(unsigned int s) { engine::csrand(s); }

void setOverride(std::function<int()> fn) { engine::setCRandOverride(std::move(fn)); }

int uniform(int n) {
    if (n <= 1) return 0;
    // RAND_MAX + 1 values; the top remainder is drawn again so every value has the same weight.
    const long long range = static_cast<long long>(RAND_MAX) + 1;
    const long long limit = range - range % n;
    for (int tries = 0; tries < 64; ++tries) {
        long long r = crand();
        if (r < 0) r = -(r + 1);
        if (r < limit) return static_cast<int>(r % n);
    }
    long long r = crand();
    return static_cast<int>((r < 0 ? -(r + 1) : r) % n);
}

}  // namespace gamerand
