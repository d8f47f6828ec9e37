#pragma once
// Actions made of actions: sequences, spawns, repeats, an action aimed at another node, and a delay.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/actions/ActionIntervalBase.h"
#include "engine/base/RefVector.h"

namespace engine {

// A read-only view of the actions a compound action holds, in their order.
class ActionSpan {
public:
    ActionSpan(FiniteTimeAction* const* data, size_t size) : data_(data), size_(size) {}
    FiniteTimeAction* const* begin() const { return data_; }
    FiniteTimeAction* const* end() const { return data_ + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    FiniteTimeAction* operator[](size_t i) const { return data_[i]; }
    FiniteTimeAction* front() const { return data_[0]; }
    FiniteTimeAction* back() const { return data_[size_ - 1]; }

private:
    FiniteTimeAction* const* data_;
    size_t size_;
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
    ActionSpan getActions() const { return ActionSpan(actions_, static_cast<size_t>(count_)); }
    ~Sequence() override;

private:
    // The usual sequence of a few steps keeps its actions and their end times inside itself (no blocks
    // of its own to fetch in a tick or to free when it goes); longer ones keep them in one block.
    static constexpr int kInline = 4;
    FiniteTimeAction** actions_ = inlineActions_;  // retained
    float* ends_ = inlineEnds_;                     // end time of each action
    int count_ = 0;
    int current_ = -1;   // the action that runs now (started and not stopped)
    int finished_ = -1;  // the last action that has finished
    FiniteTimeAction* inlineActions_[kInline] = {};
    float inlineEnds_[kInline] = {};
    std::unique_ptr<unsigned char[]> more_;  // actions and end times of a longer sequence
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
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }
    ~Repeat() override;

private:
    RefPtr<FiniteTimeAction> inner_;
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
    ActionInterval* getInnerAction() const { return inner_.get(); }
    ~RepeatForever() override;

private:
    RefPtr<ActionInterval> inner_;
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
    RefPtr<FiniteTimeAction> inner_;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    DelayTime* clone() const override { return create(duration_); }
    DelayTime* reverse() const override { return create(duration_); }
};

}  // namespace engine
