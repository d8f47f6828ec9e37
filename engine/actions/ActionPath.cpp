/*
 * Moves a node along cubic Bezier curves and cardinal splines. Each update computes a point from
 * the progress t, adds whatever other actions moved the node by since the last write, and stores
 * the result in previous_ for the next comparison. Bezier curves are always computed relative to
 * the start, so BezierTo converts its points when it starts. Splines share one update and differ
 * in the virtual place(), where the By form adds the start position.
 */
#include "engine/actions/ActionPath.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/IntervalHelpers.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {
using namespace interval;

// ---- Bezier ----

namespace {
// The four weights sum to 1: at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. At t = 0 the result is a,
// at t = 1 it is d.
float bezierAt(float a, float b, float c, float d, float t) {
    const float u = 1.f - t;
    return u * u * u * a + 3.f * t * u * u * b + 3.f * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    auto* a = new BezierBy();
    a->config_ = c;
    return finish(a, d);
}

// The same curve walked from its end: the control points trade places and are measured from the
// old end. With x values 1, 3 and end 4, the reverse has -1, -3 and end -4.
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    r.endPosition = -config_.endPosition;
    return create(duration_, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    // The first point is 0 because the curve is relative to start_, which is added below.
    const float x = bezierAt(0.f, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t);
    const float y = bezierAt(0.f, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t);
    const Vec2 cur = target_->getPosition();
    start_ += cur - previous_;
    const Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    auto* a = new BezierTo();
    a->absolute_ = c;
    return finish(a, d);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    const Vec2 s = target->getPosition();
    // absolute_ stays untouched, so clone() and a later restart from another position still have
    // the original points.
    config_.controlPoint1 = absolute_.controlPoint1 - s;
    config_.controlPoint2 = absolute_.controlPoint2 - s;
    config_.endPosition = absolute_.endPosition - s;
}

// ---- Splines ----

Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                      float t) {
    // At t = 0 the weights are 0, 1, 0, 0 and at t = 1 they are 0, 0, 1, 0, so the curve passes
    // exactly through p1 and p2 and neighbouring segments join. p0 and p3 only bend it; at tension
    // 1, s is 0 and they have no influence.
    const float t2 = t * t, t3 = t2 * t;
    const float s = (1.f - tension) / 2.f;
    const float b1 = s * ((-t3 + (2.f * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2.f * t3 - 3.f * t2 + 1.f);
    const float b3 = s * (t3 - 2.f * t2 + t) + (-2.f * t3 + 3.f * t2);
    const float b4 = s * (t3 - t2);
    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

CardinalSplineTo* CardinalSplineTo::create(float d, const std::vector<Vec2>& points, float tension) {
    if (points.empty()) {
        logError("CardinalSpline: no points");
        return nullptr;
    }
    auto* a = new CardinalSplineTo();
    a->points_ = points;
    a->tension_ = tension;
    return finish(a, d);
}

// Absolute points need only their order turned round, unlike the By form.
CardinalSplineTo* CardinalSplineTo::reverse() const {
    std::vector<Vec2> r(points_.rbegin(), points_.rend());
    return create(duration_, r, tension_);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The share of progress per segment: 5 points make 4 segments of 0.25. A single point gets 1,
    // which avoids a division by zero.
    deltaT_ = points_.size() > 1 ? 1.f / static_cast<float>(points_.size() - 1) : 1.f;
    previous_ = target->getPosition();
    accumulated_ = Vec2();
}

void CardinalSplineTo::update(float t) {
    if (!target_) return;
    const int n = static_cast<int>(points_.size());
    // Indices past either end give the first or last point, so the outer segments have the
    // neighbours the formula needs.
    auto pt = [&](int i) { return points_[static_cast<size_t>(std::min(std::max(i, 0), n - 1))]; };
    int p;
    float lt;
    if (t >= 1.f) {
        // With p on the last point, pt(p + 1) is clamped to it as well, and lt = 1 lands exactly
        // there, free of rounding.
        p = n - 1;
        lt = 1.f;
    } else {
        // With 5 points, t = 0.6 gives 0.6 / 0.25 = 2.4: segment 2, 0.4 of the way along.
        p = static_cast<int>(t / deltaT_);
        lt = (t - deltaT_ * static_cast<float>(p)) / deltaT_;
    }
    const Vec2 v =
        n == 1 ? points_[0] : cardinalSplineAt(pt(p - 1), pt(p), pt(p + 1), pt(p + 2), tension_, lt);
    place(v);
}

void CardinalSplineTo::place(const Vec2& p) {
    // Keep what other actions moved the node by since the last step.
    const Vec2 cur = target_->getPosition();
    // Kept apart from the path because each point is computed afresh from t; the foreign movement
    // has to be summed over the whole run.
    accumulated_ += cur - previous_;
    const Vec2 np = p + accumulated_;
    target_->setPosition(np);
    previous_ = np;
}

CardinalSplineBy* CardinalSplineBy::create(float d, const std::vector<Vec2>& points, float tension) {
    if (points.empty()) {
        logError("CardinalSpline: no points");
        return nullptr;
    }
    auto* a = new CardinalSplineBy();
    a->points_ = points;
    a->tension_ = tension;
    return finish(a, d);
}

CardinalSplineBy* CardinalSplineBy::reverse() const {
    // The same path backwards, relative to where it ends.
    std::vector<Vec2> r;
    const Vec2 last = points_.back();
    // Points with x 0, 5, 8 become 0, -3, -8. points_ is not empty here, as create refuses an
    // empty list.
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) r.push_back(*it - last);
    return create(duration_, r, tension_);
}

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    start_ = target->getPosition();
}

void CardinalSplineBy::place(const Vec2& p) {
    // start_ is added before the base class adds the foreign movement, so previous_ still holds
    // the position really set.
    CardinalSplineTo::place(p + start_);
}

CatmullRomTo* CatmullRomTo::create(float d, const std::vector<Vec2>& points) {
    if (points.empty()) {
        logError("CatmullRom: no points");
        return nullptr;
    }
    auto* a = new CatmullRomTo();
    a->points_ = points;
    a->tension_ = 0.5f;
    return finish(a, d);
}

// Only the tension is fixed here; CardinalSplineBy does the rest. reverse() is inherited too and
// gives a CardinalSplineBy with the same tension.
CatmullRomBy* CatmullRomBy::create(float d, const std::vector<Vec2>& points) {
    if (points.empty()) {
        logError("CatmullRom: no points");
        return nullptr;
    }
    auto* a = new CatmullRomBy();
    a->points_ = points;
    a->tension_ = 0.5f;
    return finish(a, d);
}

}  // namespace engine
