#pragma once
// Moves along curves: cubic Bezier curves and cardinal (Catmull-Rom) splines through points.
#include <vector>

#include "engine/actions/ActionIntervalBase.h"
#include "engine/base/Geometry.h"

namespace engine {

struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// A cubic Bezier curve from the start; all three points relative to the start.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float d, const BezierConfig& c);
    BezierBy* clone() const override { return create(duration_, config_); }
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig config_;
    Vec2 start_, previous_;
};

// The same with absolute points (made relative when it starts).
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float d, const BezierConfig& c);
    BezierTo* clone() const override { return create(duration_, absolute_); }
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    BezierConfig absolute_;
};

// A cardinal spline through points (tension 0.5 gives Catmull-Rom). "To": absolute points, passed in
// order; "By": points relative to the start position.
class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float d, const std::vector<Vec2>& points, float tension);
    CardinalSplineTo* clone() const override { return create(duration_, points_, tension_); }
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    const std::vector<Vec2>& getPoints() const { return points_; }
    float getTension() const { return tension_; }

protected:
    virtual void place(const Vec2& p);
    std::vector<Vec2> points_;
    float tension_ = 0.5f;
    float deltaT_ = 0.f;
    Vec2 accumulated_, previous_;
};

class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float d, const std::vector<Vec2>& points, float tension);
    CardinalSplineBy* clone() const override { return create(duration_, points_, tension_); }
    CardinalSplineBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    void place(const Vec2& p) override;
    Vec2 start_;
};

class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float d, const std::vector<Vec2>& points);
    CatmullRomTo* clone() const override { return create(duration_, points_); }
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float d, const std::vector<Vec2>& points);
    CatmullRomBy* clone() const override { return create(duration_, points_); }
};

// The point at progress t (0..1) of a cardinal spline through p0..p3, between p1 and p2.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

}  // namespace engine
