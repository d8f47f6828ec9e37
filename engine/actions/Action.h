#pragma once
// Actions change a node over time. The ActionManager steps them once per tick.
//
// Life of an action: ActionManager::addAction (Node::runAction) calls startWithTarget(node) at once;
// every tick step(dt) advances it, and update(t) applies progress t (0 at the start, 1 at the end);
// when isDone() the manager calls stop() and drops it. The first step of an interval action counts as
// time 0 (the delta of that frame is not counted), so at 1/60 s per tick a 1 s action applies update(0)
// on its first step and update(1) on its 61st, whether it was started before or after the action pass.
// Actions are Refs; a running action is owned by the manager. clone() gives a fresh copy that has not run.
#include <cstdint>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A fresh copy that has not run (autoreleased).
    virtual Action* clone() const = 0;
    // The action that undoes this one (autoreleased), or null when it has none.
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed. After stop() the target is null.
    virtual void stop();
    virtual void step(float dt) = 0;
    // Progress 0..1 (eases may go beyond on the way).
    virtual void update(float t) {}

    Node* getTarget() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setOriginalTarget(Node* t) { originalTarget_ = t; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    uint32_t getFlags() const { return flags_; }
    void setFlags(uint32_t f) { flags_ = f; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
    uint32_t flags_ = 0;
};

// An action with a known duration (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration_ = 0.f;
};

// Runs another action at a different speed (2 = twice as fast). Never done when the inner action never is.
class Speed : public Action {
public:
    static Speed* create(Action* inner, float speed);
    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    float getSpeed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    Action* getInnerAction() const { return inner_.get(); }
    ~Speed() override;

private:
    RefPtr<Action> inner_;
    float speed_ = 1.f;
};

}  // namespace engine
