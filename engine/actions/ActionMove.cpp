/*
 * Moves a node in a line or in hops by setting its position to start_ plus an offset worked out
 * from t. previous_ is what the action last wrote, so a difference found at the next update came
 * from elsewhere and is added to start_.
 */
#include "engine/actions/ActionMove.h"

#include <cmath>

#include "engine/actions/IntervalHelpers.h"
#include "engine/core/Node.h"

namespace engine {
using namespace interval;

// ---- Moves ----

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->delta_ = delta;
    return finish(a, d);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    const Vec2 cur = target_->getPosition();
    start_ += cur - previous_;  // someone else moved the node too: keep their part
    const Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveTo* MoveTo::create(float d, const Vec2& position) {
    auto* a = new MoveTo();
    a->end_ = position;
    return finish(a, d);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Worked out at each start, so the same action can run again from another place.
    delta_ = end_ - target->getPosition();
}

// ---- Jump ----

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->delta_ = delta;
    a->height_ = height;
    // A negative count becomes 0, which keeps frac at 0: a straight slide.
    a->jumps_ = jumps < 0 ? 0 : jumps;
    return finish(a, d);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // frac is the progress within one hop, and 4 * frac * (1 - frac) peaks at 1. With 2 jumps, t =
    // 0.25 gives frac 0.5, full height; t = 0.5 gives 0, landing.
    const float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
    const float y = height_ * 4.f * frac * (1.f - frac) + delta_.y * t;
    const float x = delta_.x * t;
    const Vec2 cur = target_->getPosition();
    start_ += cur - previous_;
    const Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

JumpTo* JumpTo::create(float d, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = jumps < 0 ? 0 : jumps;
    return finish(a, d);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

}  // namespace engine
