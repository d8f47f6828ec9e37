#pragma once
// Interval actions: they run for a duration and apply progress t from 0 to 1.
// Relative actions ("By") add to what the node has when they start; absolute ones ("To") go from there
// to the given value. Moves and jumps stack: two moves running together both take effect.
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    double elapsed_ = 0.0;  // double: long actions add thousands of frame times
    bool firstTick_ = true;
};

// Runs actions one after the other. An instant action in the list takes effect exactly once, when the
// sequence's time reaches its place.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    static Sequence* create(const RefVector<FiniteTimeAction>& actions) { return create(actions.data()); }
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }
    ~Sequence() override;

private:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<float> ends_;  // end time of each action
    int current_ = -1;         // the action that runs now (started and not stopped)
    int finished_ = -1;        // the last action that has finished
};

// Runs actions together; its duration is the longest one's.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    static Spawn* create(const RefVector<FiniteTimeAction>& actions) { return create(actions.data()); }
    static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }
    ~Spawn() override;

private:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> done_;
};

// Runs an action `times` times (0 = does nothing).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    unsigned getTimes() const { return times_; }
    FiniteTimeAction* getInnerAction() const { return inner_; }
    ~Repeat() override;

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 0;
    unsigned done_ = 0;
    bool innerRunning_ = false;
};

// Runs an interval action again and again; never done. Time left over at the end of one run goes into
// the next.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }
    ~RepeatForever() override;

private:
    ActionInterval* inner_ = nullptr;
};

// Runs an action on another node than the one it was run on.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    TargetedAction* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Node* getForcedTarget() const { return forced_.get(); }
    ~TargetedAction() override;

private:
    RefPtr<Node> forced_;
    FiniteTimeAction* inner_ = nullptr;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    DelayTime* clone() const override { return create(duration_); }
    DelayTime* reverse() const override { return create(duration_); }
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    MoveBy* clone() const override { return create(duration_, delta_); }
    MoveBy* reverse() const override { return create(duration_, -delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float d, const Vec2& position);
    MoveTo* clone() const override { return create(duration_, end_); }
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s) { return create(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy);
    ScaleTo* clone() const override { return create(duration_, endX_, endY_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 1.f, endY_ = 1.f;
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
    SkewBy* reverse() const override { return create(duration_, -byX_, -byY_); }
    void startWithTarget(Node* target) override;

private:
    float byX_ = 0.f, byY_ = 0.f;
};

// `jumps` hops of `height` while moving by `delta`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override { return create(duration_, delta_, height_, jumps_); }
    JumpBy* reverse() const override { return create(duration_, -delta_, height_, jumps_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_;
    float height_ = 0.f;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float d, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override { return create(duration_, end_, height_, jumps_); }
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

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

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    FadeTo* clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_ = 255;
    uint8_t from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override { return create(duration_); }
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override { return create(duration_); }
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float d, const Color3B& c) { return create(d, c.r, c.g, c.b); }
    TintTo* clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B to_, from_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float d, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override { return create(duration_, dr_, dg_, db_); }
    TintBy* reverse() const override { return create(duration_, static_cast<int16_t>(-dr_),
                                                     static_cast<int16_t>(-dg_), static_cast<int16_t>(-db_)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

// Hides and shows the node `times` times; the node's visibility is restored when it stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float d, int times);
    Blink* clone() const override { return create(duration_, times_); }
    Blink* reverse() const override { return create(duration_, times_); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

// Turns the node about its anchor as if a camera circled it: the z angles turn it about the vertical axis
// (y rotation), the x angles tilt it (x rotation), both from a start angle by a delta, in degrees. The
// radius values are kept for callers; the orthographic camera shows no distance.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    float getRadius() const { return radius_; }

private:
    float radius_ = 0.f, deltaRadius_ = 0.f, angleZ_ = 0.f, deltaAngleZ_ = 0.f, angleX_ = 0.f, deltaAngleX_ = 0.f;
    float currentRadius_ = 0.f;
};

}  // namespace engine
