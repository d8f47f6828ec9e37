#pragma once
// Degree trigonometry, direction angles and random draws from the C library's generator.
// Points are any type with float members x and y (the engine's 2-D vector).
#include <cmath>

class Math {
public:
    // Seeds the C generator with the current time in seconds (engine::WallClock).
    static void randomize();
    // True when the next draw is even.
    static bool random();
    // 0 when n is 0 (without drawing), otherwise draw mod n.
    static int random(int n);
    // b when a equals b, otherwise a to b - 1 (a + draw mod (b - a)); a above b draws from b to a - 1.
    static int random(int a, int b);
    // a + (b - a) * (draw mod 4096) / 4095: both ends reachable in 4096 steps.
    static float random(float a, float b);

    static float sin_d(float degrees) { return std::sin(degrees * 3.1415927f / 180.f); }
    static float cos_d(float degrees) { return std::cos(degrees * 3.1415927f / 180.f); }

    // The angle from the upward axis towards positive x, in degrees.
    template <class P>
    static float getRotation(const P& from, const P& to) {
        return static_cast<float>(std::atan2(to.x - from.x, to.y - from.y) * 180.0 / 3.14159265358979323846);
    }
    // The counter-clockwise direction angle a (0 to 360) of the step from -> to, returned as -a
    // (the engine's clockwise rotation): to (1, 1) gives -45, (-1, 0) -180, (0, -1) -270.
    template <class P>
    static float getAngle(const P& from, const P& to) {
        return directionAngle(to.x - from.x, to.y - from.y);
    }
    static float directionAngle(float dx, float dy);
};
