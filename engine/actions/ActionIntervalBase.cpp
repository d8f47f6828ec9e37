/*
 * Turns frame times into progress: startWithTarget rewinds the clock, each step advances it and
 * hands update a fraction from 0 to 1, and isDone tells when the duration is used up.
 */
#include "engine/actions/ActionIntervalBase.h"

#include <cmath>

#include "engine/actions/IntervalHelpers.h"
#include "engine/base/Fail.h"
#include "engine/core/Node.h"

namespace engine {
using namespace interval;

// ---- ActionInterval ----

bool ActionInterval::initWithDuration(float d) {
    // Written as !(d >= 0) so that NaN fails too.
    GD_FAIL_IF(!(d >= 0.f) || std::isinf(d), "ActionInterval: bad duration %f", static_cast<double>(d));
    duration_ = d;
    elapsed_ = 0.f;
    firstTick_ = true;
    return true;
}

bool ActionInterval::isDone() const {
    return !firstTick_ && elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.f;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // The first step after a start ignores dt: update gets 0, or 1 if the duration is zero.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0.f;
    } else {
        elapsed_ += dt;
    }
    float t = 1.f;
    if (duration_ > 0.f) {
        t = elapsed_ + kTimeEpsilon >= duration_ ? 1.f
                                                 : std::max(0.f, static_cast<float>(elapsed_ / duration_));
    }
    update(t);
}

}  // namespace engine
