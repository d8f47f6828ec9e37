#pragma once
// Sine and cosine of one angle from a table, for per-frame work on many items (particle quads): 4096
// steps per turn with linear interpolation, within 1e-6 of the library's values over the first turns
// (further out both lose precision as the float angle does). Angles of more than 1000 turns, or not
// finite, take the library's functions.
#include <cmath>
#include <cstdint>

namespace engine {

class SinCosTable {
public:
    static constexpr int kSteps = 4096;

    // The sine and cosine of `radians`.
    static void get(float radians, float& sine, float& cosine) {
        const float t = radians * kStepsPerRadian;
        if (!(std::fabs(t) < 4096000.f)) {
            sine = std::sin(radians);
            cosine = std::cos(radians);
            return;
        }
        const float whole = std::floor(t);
        const float f = t - whole;
        const uint32_t i = static_cast<uint32_t>(static_cast<int32_t>(whole)) & (kSteps - 1);
        const Entry* e = table().entries + i;
        sine = e[0].sine + (e[1].sine - e[0].sine) * f;
        cosine = e[0].cosine + (e[1].cosine - e[0].cosine) * f;
    }

private:
    static constexpr float kStepsPerRadian = static_cast<float>(kSteps / 6.283185307179586);
    struct Entry {
        float sine, cosine;
    };
    struct Table {
        Entry entries[kSteps + 1];
        Table() {
            for (int i = 0; i <= kSteps; ++i) {
                const double a = 6.283185307179586 * i / kSteps;
                entries[i] = {static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))};
            }
        }
    };
    static const Table& table() {
        static const Table t;
        return t;
    }
};

}  // namespace engine
