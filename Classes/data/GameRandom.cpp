/*
 * Draws random numbers from the C library or from an installed override, which seed does not
 * affect.
 */
#include "data/GameRandom.h"

#include <cstdlib>

namespace gamerand {
namespace {
std::function<int()>& overrideFn() {
    static std::function<int()> f;
    return f;
}
}  // namespace

int crand() {
    if (overrideFn()) return overrideFn()();
    return std::rand();
}

void seed(unsigned int s) { std::srand(s); }

void setOverride(std::function<int()> fn) { overrideFn() = std::move(fn); }

int uniform(int n) {
    if (n <= 1) return 0;
    // RAND_MAX + 1 values; reject the top remainder so every residue has the same weight.
    const long long range = static_cast<long long>(RAND_MAX) + 1;
    // With RAND_MAX 32767 and n = 10, range is 32768 and limit 32760, so draws from 32760 up are
    // repeated.
    const long long limit = range - range % n;
    // The cap ends the loop even if an override keeps returning rejected values; the last draw is
    // then taken as it is.
    for (int tries = 0; tries < 64; ++tries) {
        long long r = crand();
        if (r < 0) r = -r;
        if (r < limit) return static_cast<int>(r % n);
    }
    long long r = crand();
    return static_cast<int>((r < 0 ? -r : r) % n);
}

}  // namespace gamerand
