/*
 * Steps a 32-bit linear congruential generator kept in `state`, and hands over to the process-wide
 * draw while that state is 0.
 */
#include "level/RandomObject.h"

#include <cstdlib>

#include "level/LevelRuntime.h"

RandomObject* RandomObject::create() { return new RandomObject(); }

int RandomObject::rand() {
    if (state == 0) return LevelRuntime::processDraw();
    uint32_t s = static_cast<uint32_t>(state) * 214013u + 2531011u;
    state = static_cast<int32_t>(s);
    return static_cast<int>((s >> 16) & 0x7fff);
}

// Both ends count: 3 and 5 give a span of 3. The long long arithmetic keeps wide ranges from
// overflowing.
int RandomObject::rand(int a, int b) {
    const int lo = a < b ? a : b;
    const long long span = static_cast<long long>(a < b ? b : a) - lo + 1;
    long long d = rand();
    if (d < 0) d = -d;
    return static_cast<int>(lo + d % span);
}
