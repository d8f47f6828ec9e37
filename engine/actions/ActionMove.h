/*
 * Each To class derives from its By class and only fills in the inherited delta_ when it starts,
 * so both share one update.
 */
#pragma once
// Moves and jumps of a node's position (they stack: two running together both take effect).

#include "engine/actions/ActionIntervalBase.h"
#include "engine/base/Geometry.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    MoveBy* clone() const override { return create(duration_, delta_); }
    MoveBy* reverse() const override { return create(duration_, -delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // start_ is the origin of the move, shifted when others move the node; previous_ is the
    // position last written.
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float d, const Vec2& position);
    MoveTo* clone() const override { return create(duration_, end_); }
    // Returns null because the way back depends on where the node stood at the start; callers must
    // check.
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    // Kept apart from delta_, which each start overwrites, so that clone() passes on the real
    // destination.
    Vec2 end_;
};

// `jumps` hops of `height` while moving by `delta`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override { return create(duration_, delta_, height_, jumps_); }
    // Only the travel is negated; the hops keep their height and direction.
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

}  // namespace engine
