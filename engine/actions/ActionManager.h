#pragma once
// Runs the actions of all nodes. The director steps it once per tick (after the main-thread queue and
// before the scheduler's updates).
//
// Targets are visited in the order they got their first action, and each target's actions in the order
// they were added. The manager does not keep its targets alive: a Node removes its actions when it is
// destroyed; while one target's actions step, the manager holds a reference on it (so an action may
// remove its own node) and on the action being stepped. Actions of paused targets (nodes that are not
// running) do not advance. Adding and removing actions inside an action's callbacks is safe; an action
// added during the pass first steps in the next pass. Removing an action that is still running calls its
// stop() (so a sequence stopped from inside one of its own steps goes no further).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/BulkFree.h"
#include "engine/base/PtrMap.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target (startWithTarget is called now). The manager retains the action.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);       // the first with that tag
    void removeAllActionsByTag(int tag, Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    // A target's actions (retained; null slots are removed actions awaiting compaction). The usual one or
    // two live inside the element itself; more move to a block of their own.
    class ActionList {
    public:
        ActionList() = default;
        ActionList(ActionList&& o) noexcept { take(o); }
        ActionList& operator=(ActionList&& o) noexcept;
        ActionList(const ActionList&) = delete;
        ActionList& operator=(const ActionList&) = delete;
        ~ActionList() { drop(); }

        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        Action*& operator[](size_t i) { return data_[i]; }
        Action* operator[](size_t i) const { return data_[i]; }
        Action* front() const { return data_[0]; }
        Action* const* begin() const { return data_; }
        Action* const* end() const { return data_ + size_; }
        void push_back(Action* a);
        bool contains(const Action* a) const;
        void removeNulls();

    private:
        static constexpr uint32_t kInline = 2;
        bool isInline() const { return data_ == inline_; }
        void take(ActionList& o) noexcept;
        void drop() noexcept;
        Action** data_ = inline_;
        uint32_t size_ = 0;
        uint32_t capacity_ = kInline;
        Action* inline_[kInline] = {};
    };
    // A target's book, made when it gets its first action (so it lies next to the target and its first
    // actions in memory, where a pass reads them together); its memory goes back through BulkFree.
    struct Element : BulkFreed {
        Node* target = nullptr;
        ActionList actions;
        bool paused = false;
        bool dead = false;   // forgotten (no longer in byTarget_); dropped from elements_ by the next sweep
        bool holes = false;  // has null slots; listed in holed_
    };
    Element* find(const Node* target) const;
    void removeAt(Element* e, size_t i);
    void forget(Element* e);
    // Closes the holes of the elements that have some and drops dead elements: all of them when `all`
    // (after a pass, which walked them anyway), else once they are half of elements_, so that removing
    // n targets one by one costs O(n) in all.
    void compact(bool all);

    std::vector<std::unique_ptr<Element>> elements_;
    PtrMap<const Node*, Element*> byTarget_;
    std::vector<Element*> holed_;
    size_t deadElements_ = 0;
    bool updating_ = false;
};

}  // namespace engine
