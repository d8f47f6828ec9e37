// A seeded random source of one level run. The level run keeps two of them: one for every draw that
// decides play (colour-change balls, shuffles, random picks of effects, the fallback of a level whose
// seed is 0) and one for the draws that only vary the look (dead-animation variants, flight times, the
// landing sound, the screen shake), so that a run replays exactly from its seeds and touches whatever
// the presentation does.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class PlayRandom {
public:
    static constexpr int kMax = 32767;

    explicit PlayRandom(uint32_t seed = 1) { setSeed(seed); }
    void setSeed(uint32_t seed) {
        seed_ = seed;
        state_ = seed;
        draws_ = 0;
    }
    uint32_t seed() const { return seed_; }
    // Draws made since the seed was set (traces and tests).
    uint64_t draws() const { return draws_; }

    // 0..32767.
    int next() {
        state_ = state_ * 214013u + 2531011u;
        ++draws_;
        return static_cast<int>((state_ >> 16) & 0x7fff);
    }
    // 0..n-1; 0 for n < 1 (without drawing).
    int random(int n) {
        if (n < 1) return 0;
        // Two draws make 30 bits, so the bias stays below n / 2^30.
        const uint32_t v = (static_cast<uint32_t>(next()) << 15) | static_cast<uint32_t>(next());
        return static_cast<int>(v % static_cast<uint32_t>(n));
    }
    // a..b-1 (b..a-1 when a > b); a when they are equal.
    int random(int a, int b) {
        if (a == b) return a;
        const int lo = a < b ? a : b, hi = a < b ? b : a;
        return lo + random(hi - lo);
    }
    // A uniformly random order (Fisher-Yates).
    template <typename T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) {
            const size_t j = static_cast<size_t>(random(static_cast<int>(i)));
            if (j != i - 1) std::swap(v[i - 1], v[j]);
        }
    }

private:
    uint32_t seed_ = 1;
    uint32_t state_ = 1;
    uint64_t draws_ = 0;
};
