/*
 * Jitters a node by setting its position to a remembered start point plus a random offset.
 * startWithTarget must run before update and stop, because both use the position it records.
 * Offsets are added to that fixed point and not to the current position, so they do not add up to
 * a drift.
 */
#include "qelCore/action/ShakeActions.h"

#include <cmath>

#include "engine/base/Random.h"
#include "engine/core/Node.h"

// ---- Shake ----

Shake::Shake(float duration, float strength) : Shake(duration, strength, strength) {}

// A constructor cannot report a duration the base class refuses, which is why create() calls
// initWithDuration again and checks its result. Built this way, the action has no interval and
// shakes on every update.
Shake::Shake(float duration, float strengthX, float strengthY)
    : strengthX_(std::fabs(strengthX)), strengthY_(strengthY) {
    ActionInterval::initWithDuration(duration);
}

Shake::Shake(float duration, float strengthX, float strengthY, float frequency) : Shake(duration, strengthX, strengthY) {
    initWithDuration(duration, strengthX, strengthY, frequency);
}

bool Shake::initWithDuration(float duration, float strengthX, float strengthY, float frequency) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    strengthX_ = std::fabs(strengthX);
    strengthY_ = strengthY;
    frequency_ = frequency;
    shakeInterval_ = frequency;
    // Progress runs from 0 to 1, so the time between offsets is turned into a share of the
    // duration: 10 per second over 2 seconds gives 0.5 / 10 = 0.05, or 20 offsets in all.
    if (frequency > 0.f && duration > 0.f) shakeInterval_ = (1.f / duration) / frequency;
    return true;
}

Shake* Shake::create(float duration, float strengthX, float strengthY, float frequency) {
    auto* s = new Shake(duration, strengthX, strengthY);
    if (!s->initWithDuration(duration, strengthX, strengthY, frequency)) {
        delete s;
        return nullptr;
    }
    return engine::autoreleased(s);
}

Shake* Shake::clone() const { return create(duration_, strengthX_, strengthY_, frequency_); }

// The minus sign on x is lost again in initWithDuration, which takes the absolute value. On y it
// survives, but update draws from the same range for either sign.
Shake* Shake::reverse() const { return create(duration_, -strengthX_, -strengthY_, frequency_); }

void Shake::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = target ? target->getPosition() : engine::Vec2();
    elapsedSinceShake_ = 0.f;
    lastProgress_ = 0.f;
}

void Shake::stop() {
    // The position is restored before the base class stops the action, so it does not depend on
    // what that does to target_.
    if (target_) target_->setPosition(startPosition_);
    ActionInterval::stop();
}

void Shake::update(float t) {
    const float delta = t - lastProgress_;
    lastProgress_ = t;
    elapsedSinceShake_ += delta;
    if (elapsedSinceShake_ != 0.f && shakeInterval_ > 0.f) {
        if (elapsedSinceShake_ < shakeInterval_) return;
        // Subtracting the interval, not clearing the sum, carries the rest over. With an interval
        // of 0.05 and steps of 0.03, the sum reaches 0.03 (no change), then 0.06 (new offset, 0.01
        // left). One update makes at most one offset, however long the step.
        elapsedSinceShake_ -= shakeInterval_;
    }
    auto& random = engine::RandomGenerator::getInstance();
    const float x = random.randomReal(-strengthX_, strengthX_);
    // The lower bound has to come first, so a negative strength swaps the two: -5 still draws
    // between -5 and 5.
    const float y = strengthY_ >= 0.f ? random.randomReal(-strengthY_, strengthY_) : random.randomReal(strengthY_, -strengthY_);
    if (target_) target_->setPosition(startPosition_ + engine::Vec2(x, y));
}

// ---- TvShake ----

TvShake* TvShake::create(float duration, float strength) { return createWithStrength(duration, strength, strength); }

TvShake* TvShake::createWithStrength(float duration, float strengthX, float strengthY) {
    return engine::createInit(new TvShake(),
                              [&](TvShake& t) { return t.initWithDuration(duration, strengthX, strengthY); });
}

bool TvShake::initWithDuration(float duration, float strengthX, float strengthY) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    return true;
}

TvShake* TvShake::clone() const { return createWithStrength(duration_, strengthX_, strengthY_); }

TvShake* TvShake::reverse() const { return clone(); }

void TvShake::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = target ? target->getPosition() : engine::Vec2();
}

void TvShake::stop() {
    if (target_) target_->setPosition(startPosition_);
    ActionInterval::stop();
}

void TvShake::update(float t) {
    constexpr float kScale = 1.f / 2147483648.f;  // 2^-31: rand() in [0, 1)
    const float r1 = static_cast<float>(engine::crand()) * kScale;
    const float r2 = static_cast<float>(engine::crand()) * kScale;
    // Maps the random number onto both sides of zero, then scales by progress: strength 10, r1 =
    // 0.75 and t = 0.5 give (15 - 10) * 0.5 = 2.5.
    const float x = (2.f * strengthX_ * r1 - strengthX_) * t;
    const float y = (2.f * strengthY_ * r2 - strengthY_) * t;
    if (target_) target_->setPosition(startPosition_ + engine::Vec2(x, y));
}
