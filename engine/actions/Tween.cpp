/*
 * Computes easing curves as pure functions of progress, with no shared state. The power families
 * from quad to quint define an in curve and mirror it for out, while bounce starts from out and
 * mirrors it for in. Every in-out curve except the sine one goes through inOutOf. The exponential
 * and elastic curves test for the ends first, since a power of 2 never quite reaches 0.
 */
#include "engine/actions/Tween.h"

#include <cmath>

namespace engine {
namespace tween {
namespace {
constexpr float kPiF = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;

// in-out from an in curve: the in curve squeezed into the first half, its mirror into the second.
template <class F>
float inOutOf(float t, F in) {
    // With in = t^2, t = 0.25 gives 0.5 * 0.25 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875. The
    // halves meet at 0.5 because in(1) is 1.
    if (t < 0.5f) return 0.5f * in(t * 2.f);
    return 1.f - 0.5f * in((1.f - t) * 2.f);
}
}  // namespace

float easeIn(float t, float r) { return std::pow(t, r); }
// Inverts the exponent and does not mirror easeIn, so it differs from the second half of
// easeInOut. With r = 2, t = 0.25 gives 0.5.
float easeOut(float t, float r) { return std::pow(t, 1.f / r); }
float easeInOut(float t, float r) {
    return inOutOf(t, [r](float x) { return std::pow(x, r); });
}

float sineIn(float t) { return 1.f - std::cos(t * kPiF / 2.f); }
float sineOut(float t) { return std::sin(t * kPiF / 2.f); }
float sineInOut(float t) { return 0.5f * (1.f - std::cos(t * kPiF)); }

// At 0 the power would still be 2^-10, about 0.001, a small jump at the start.
float expoIn(float t) { return t <= 0.f ? 0.f : std::pow(2.f, 10.f * (t - 1.f)); }
float expoOut(float t) { return t >= 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t); }
float expoInOut(float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    return inOutOf(t, [](float x) { return x <= 0.f ? 0.f : std::pow(2.f, 10.f * (x - 1.f)); });
}

// Negative until t = kBack / (kBack + 1), about 0.63, so the value first moves away from its goal.
float backIn(float t) { return t * t * ((kBack + 1.f) * t - kBack); }
float backOut(float t) {
    const float u = t - 1.f;
    return u * u * ((kBack + 1.f) * u + kBack) + 1.f;
}
float backInOut(float t) {
    // The larger factor makes the dip about 0.2 deep where kBack gives 0.1; inOutOf halves it to
    // 0.1 again.
    const float s = kBack * 1.525f;
    return inOutOf(t, [s](float x) { return x * x * ((s + 1.f) * x - s); });
}

float bounceOut(float t) {
    // 7.5625 is 2.75 squared, so this parabola reaches 1 just at t = 1 / 2.75. The later pieces
    // shift t to their own middle, where they are lowest: 0.75, 0.9375, then 0.984375.
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) { return 1.f - bounceOut(1.f - t); }
float bounceInOut(float t) { return inOutOf(t, bounceIn); }

float elasticIn(float t, float p) {
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    if (p <= 0.f) p = 0.3f;
    // A quarter period of shift makes the sine term exactly one peak at t = 1: -sin(-pi/2) = 1.
    const float s = p / 4.f;
    const float u = t - 1.f;
    return -std::pow(2.f, 10.f * u) * std::sin((u - s) * 2.f * kPiF / p);
}
float elasticOut(float t, float p) {
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    if (p <= 0.f) p = 0.3f;
    const float s = p / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPiF / p) + 1.f;
}
float elasticInOut(float t, float p) {
    if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
    // Settled before the call, as elasticIn would replace a period of 0 by 0.3.
    if (p <= 0.f) p = 0.3f * 1.5f;
    return inOutOf(t, [p](float x) { return elasticIn(x, p); });
}

// fmax guards against a t slightly above 1, whose negative root would be NaN.
float circleIn(float t) { return 1.f - std::sqrt(std::fmax(0.f, 1.f - t * t)); }
float circleOut(float t) {
    const float u = t - 1.f;
    return std::sqrt(std::fmax(0.f, 1.f - u * u));
}
float circleInOut(float t) { return inOutOf(t, circleIn); }

float cubicIn(float t) { return t * t * t; }
float cubicOut(float t) { return 1.f - cubicIn(1.f - t); }
float cubicInOut(float t) { return inOutOf(t, cubicIn); }
float quadIn(float t) { return t * t; }
float quadOut(float t) { return 1.f - quadIn(1.f - t); }
float quadInOut(float t) { return inOutOf(t, quadIn); }
float quartIn(float t) { return t * t * t * t; }
float quartOut(float t) { return 1.f - quartIn(1.f - t); }
float quartInOut(float t) { return inOutOf(t, quartIn); }
float quintIn(float t) { return t * t * t * t * t; }
float quintOut(float t) { return 1.f - quintIn(1.f - t); }
float quintInOut(float t) { return inOutOf(t, quintIn); }

}  // namespace tween
}  // namespace engine
