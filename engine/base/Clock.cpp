/*
 * Gives wall-clock time in seconds since the system clock's epoch, or whatever an installed
 * override returns.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace engine {
namespace {
std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}
std::function<double()>& overrideFn() {
    static std::function<double()> f;
    return f;
}
}  // namespace

double WallClock::now() {
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        // The override runs with the mutex held, so it must not call WallClock itself.
        if (overrideFn()) return overrideFn()();
    }
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

// floor rounds down before the epoch too: -0.5 gives -1, where a bare cast would give 0.
int64_t WallClock::nowSeconds() { return static_cast<int64_t>(std::floor(now())); }
int64_t WallClock::nowMillis() { return static_cast<int64_t>(std::floor(now() * 1000.0)); }

void WallClock::setOverride(std::function<double()> fn) {
    std::lock_guard<std::mutex> lock(clockMutex());
    overrideFn() = std::move(fn);
}

}  // namespace engine
