/*
 * Pairs each transform with a To action, which ends at a fixed value, and a By action, which
 * changes the node relative to its state at the start. ScaleBy and SkewBy inherit update from
 * their To class and replace only the way start and delta are computed. RotateTo and RotateBy are
 * separate classes, each with a form for z alone and one for three axes.
 */
#pragma once
// Scale, rotation and skew of a node, to a value or by an amount.

#include "engine/actions/ActionIntervalBase.h"

namespace engine {

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s) { return create(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy);
    ScaleTo* clone() const override { return create(duration_, endX_, endY_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The scale to reach in ScaleTo, but the factors to multiply by in ScaleBy.
    float endX_ = 1.f, endY_ = 1.f;
    // Set anew at every start, so clone does not carry them over.
    float startX_ = 1.f, startY_ = 1.f, deltaX_ = 0.f, deltaY_ = 0.f;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s) { return create(d, s, s); }
    static ScaleBy* create(float d, float sx, float sy);
    ScaleBy* clone() const override { return create(duration_, endX_, endY_); }
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

// Rotation to angles in degrees; each axis takes the shorter way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float angle);
    static RotateTo* create(float d, const Vec3& angles);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // With the single-angle form only the z of end_ has an effect.
    Vec3 end_, start_, delta_;
    bool is3D_ = false;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float angle);
    static RotateBy* create(float d, const Vec3& deltas);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // delta_ is fixed at creation; start_ is read from the node at every start.
    Vec3 delta_, start_;
    bool is3D_ = false;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float d, float sx, float sy);
    SkewTo* clone() const override { return create(duration_, endX_, endY_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 0.f, endY_ = 0.f, startX_ = 0.f, startY_ = 0.f, deltaX_ = 0.f, deltaY_ = 0.f;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float d, float dx, float dy);
    SkewBy* clone() const override { return create(duration_, byX_, byY_); }
    // Skew is added, so the negated amount undoes it, where ScaleBy needs the inverse factor.
    SkewBy* reverse() const override { return create(duration_, -byX_, -byY_); }
    void startWithTarget(Node* target) override;

private:
    // The amounts as given, kept apart from endX_ and endY_, which startWithTarget overwrites with
    // values that depend on the node.
    float byX_ = 0.f, byY_ = 0.f;
};

}  // namespace engine
