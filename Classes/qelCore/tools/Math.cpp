/*
 * Draws random values from the C library's generator and works out direction angles. The draws
 * share that generator's single state, so seeding affects them all, and seeding twice within one
 * second restarts the same sequence.
 */
#include "qelCore/tools/Math.h"

#include <cstdlib>

#include "engine/base/Clock.h"

void Math::randomize() {
    std::srand(static_cast<unsigned>(engine::WallClock::nowSeconds()));
}

bool Math::random() {
    return std::rand() % 2 == 0;
}

int Math::random(int n) {
    if (n == 0) return 0;
    return std::rand() % n;
}

int Math::random(int a, int b) {
    if (a == b) return b;
    if (a > b)
        return b + static_cast<int>(static_cast<long long>(std::rand()) % (static_cast<long long>(a) - b));
    // The difference is taken in long long because two ints far apart would overflow int.
    return a + static_cast<int>(static_cast<long long>(std::rand()) % (static_cast<long long>(b) - a));
}

float Math::random(float a, float b) {
    return a + (b - a) * static_cast<float>(std::rand() % 4096) / 4095.f;
}

float Math::directionAngle(float dx, float dy) {
    float a;
    if (dx == 0.f) {
        if (dy > 0.f)
            a = 90.f;
        else if (dy < 0.f)
            a = 270.f;
        else
            a = 0.f;
    } else if (dy == 0.f) {
        a = dx < 0.f ? 180.f : 0.f;
    } else {
        // The absolute quotient gives an angle inside one quadrant, and the signs then unfold it:
        // (1, -1) has base 45, a 315 and result -315.
        float base = std::atan(std::fabs(dy / dx)) * 57.29578f;
        if (dx > 0.f && dy > 0.f)
            a = base;
        else if (dx < 0.f && dy > 0.f)
            a = 180.f - base;
        else if (dx < 0.f && dy < 0.f)
            a = 180.f + base;
        else
            a = 360.f - base;
    }
    return -a;
}
