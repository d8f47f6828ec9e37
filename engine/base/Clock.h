#pragma once
// Wall-clock time with one seam that tests set. Everything that asks "what time is it now"
// (dates, day numbers, timers that survive restarts) asks here.
#include <cstdint>
#include <functional>

namespace engine {

class WallClock {
public:
    // Seconds since the Unix epoch (UTC), with fractions.
    static double now();
    // Whole seconds since the epoch.
    static int64_t nowSeconds();
    // Milliseconds since the epoch.
    static int64_t nowMillis();
    // Replaces the clock; an empty function restores the system clock.
    static void setOverride(std::function<double()> fn);
};

}  // namespace engine
