#pragma once
// Helpers the interval actions share (engine/actions only; not an interface for other code).
#include <cmath>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

namespace engine {
namespace interval {

// Float sums of frame times land a hair off whole durations; this much counts as there.
inline constexpr float kTimeEpsilon = 1e-5f;

template <class T>
T* finish(T* a, float d) {
    return createInit(a, [d](T& x) { return x.initWithDuration(d); });
}

inline void retainAll(const std::vector<FiniteTimeAction*>& v) {
    for (auto* a : v) a->retain();
}
inline void releaseAll(std::vector<FiniteTimeAction*>& v) {
    for (auto* a : v) a->release();
    v.clear();
}
inline std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& v) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(v.size());
    for (auto* a : v)
        if (a) out.push_back(a);
    return out;
}

inline float normalizeAngle(float a) {
    a = std::fmod(a, 360.f);
    return a;
}
inline float shortestDelta(float from, float to) {
    float d = to - from;
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}

}  // namespace interval
}  // namespace engine
