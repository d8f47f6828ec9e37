// The player data's and the level model's draws from the process-wide C-style generator
// (engine::crand, the engine's seam), plus a uniform shuffle built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace gamerand {

// The next value of the process-wide generator (0..RAND_MAX).
int crand();
// Seeds the process-wide generator.
void seed(unsigned int s);
// Replaces the generator (tests); an empty function restores the C library's.
void setOverride(std::function<int()> fn);

// A uniform draw in 0..n-1 for n >= 1 (0 for n < 1), by rejection so every value is equally likely.
int uniform(int n);

// A uniformly random permutation (Fisher-Yates) drawn from crand(): every order equally likely.
template <typename T>
void shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) {
        size_t j = static_cast<size_t>(uniform(static_cast<int>(i)));
        if (j != i - 1) std::swap(v[i - 1], v[j]);
    }
}

}  // namespace gamerand
