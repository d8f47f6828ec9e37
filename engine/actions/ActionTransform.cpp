/*
 * Interpolates a node's scale, rotation or skew linearly over the duration of an action. Each
 * create stores a goal or an amount and hands the new action to finish, which sets the duration.
 * startWithTarget must run before update: it reads the node's present value and derives start and
 * delta from it. update then writes start + delta * t, computed from the stored start each time,
 * so rounding does not build up from frame to frame.
 */
#include "engine/actions/ActionTransform.h"

#include <cmath>

#include "engine/actions/IntervalHelpers.h"
#include "engine/core/Node.h"

namespace engine {
using namespace interval;

// ---- Scale ----

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->endX_ = sx;
    a->endY_ = sy;
    return finish(a, d);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->endX_ = sx;
    a->endY_ = sy;
    return finish(a, d);
}

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no inverse, so callers must expect null. Otherwise 2 becomes 0.5, which
    // takes a scale from 6 back to 3.
    if (endX_ == 0.f || endY_ == 0.f) return nullptr;
    return create(duration_, 1.f / endX_, 1.f / endY_);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // endX_ and endY_ are factors here, not goals: scale 2 with factor 3 gives a delta of 2 * 3 -
    // 2 = 4, and the inherited update ends at 6.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// ---- Rotate ----

RotateTo* RotateTo::create(float d, float angle) {
    auto* a = new RotateTo();
    a->end_ = Vec3(0, 0, angle);
    return finish(a, d);
}

RotateTo* RotateTo::create(float d, const Vec3& angles) {
    auto* a = new RotateTo();
    a->end_ = angles;
    a->is3D_ = true;
    return finish(a, d);
}

RotateTo* RotateTo::clone() const {
    // The same overload has to be used again, because only the Vec3 one sets is3D_.
    return is3D_ ? create(duration_, end_) : create(duration_, end_.z);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Vec3 cur = target->getRotation3D();
    // Brought within one turn, since shortestDelta corrects by a single turn: from 350 to 10 the
    // difference of -340 becomes +20.
    start_ = Vec3(normalizeAngle(cur.x), normalizeAngle(cur.y), normalizeAngle(cur.z));
    delta_ = Vec3(is3D_ ? shortestDelta(start_.x, end_.x) : 0.f,
                  is3D_ ? shortestDelta(start_.y, end_.y) : 0.f, shortestDelta(start_.z, end_.z));
    // update writes all three axes, so the raw x and y go back in: with a delta of 0, a node at x
    // = 400 stays there and is not set to 40.
    if (!is3D_) start_.x = cur.x, start_.y = cur.y;
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation3D(Vec3(start_.x + delta_.x * t, start_.y + delta_.y * t, start_.z + delta_.z * t));
}

RotateBy* RotateBy::create(float d, float angle) {
    auto* a = new RotateBy();
    a->delta_ = Vec3(0, 0, angle);
    return finish(a, d);
}

RotateBy* RotateBy::create(float d, const Vec3& deltas) {
    auto* a = new RotateBy();
    a->delta_ = deltas;
    a->is3D_ = true;
    return finish(a, d);
}

RotateBy* RotateBy::clone() const {
    return is3D_ ? create(duration_, delta_) : create(duration_, delta_.z);
}

RotateBy* RotateBy::reverse() const {
    return is3D_ ? create(duration_, Vec3(-delta_.x, -delta_.y, -delta_.z)) : create(duration_, -delta_.z);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Not normalized, as the amount is applied in full: 720 makes two turns.
    start_ = target->getRotation3D();
}

void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotation3D(Vec3(start_.x + delta_.x * t, start_.y + delta_.y * t, start_.z + delta_.z * t));
}

// ---- Skew ----

SkewTo* SkewTo::create(float d, float sx, float sy) {
    auto* a = new SkewTo();
    a->endX_ = sx;
    a->endY_ = sy;
    return finish(a, d);
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void SkewTo::update(float t) {
    if (!target_) return;
    target_->setSkewX(startX_ + deltaX_ * t);
    target_->setSkewY(startY_ + deltaY_ * t);
}

SkewBy* SkewBy::create(float d, float dx, float dy) {
    auto* a = new SkewBy();
    a->byX_ = dx;
    a->byY_ = dy;
    return finish(a, d);
}

void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    // The amount is the delta whatever the start; the ends merely follow from it.
    deltaX_ = byX_;
    deltaY_ = byY_;
    endX_ = startX_ + byX_;
    endY_ = startY_ + byY_;
}

}  // namespace engine
