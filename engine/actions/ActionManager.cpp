/*
 * Keeps a list of retained actions per target node and steps them in update. Lists and elements
 * stay in place while they are walked: removeAt nulls a slot, forget marks an element dead and
 * takes it out of byTarget_, and compact closes the gaps later. updating_ guards this: while it is
 * set, removals leave the compaction to the outer call, since callbacks and releases may come back
 * into the manager at any point.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cstring>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

// ---- ActionList ----

void ActionManager::ActionList::take(ActionList& o) noexcept {
    // Expects this list to own no heap block, hence the drop() in operator= first. Inline slots
    // are copied and data_ aimed at our own array, because a pointer into the other object would
    // dangle. The source ends up empty and inline, so its destructor frees nothing.
    size_ = o.size_;
    if (o.isInline()) {
        data_ = inline_;
        capacity_ = kInline;
        std::memcpy(inline_, o.inline_, sizeof(inline_));
    } else {
        data_ = o.data_;
        capacity_ = o.capacity_;
    }
    o.data_ = o.inline_;
    o.size_ = 0;
    o.capacity_ = kInline;
}

// Frees the pointer block only; releasing the actions is removeAt's job.
void ActionManager::ActionList::drop() noexcept {
    if (!isInline()) delete[] data_;
    data_ = inline_;
    size_ = 0;
    capacity_ = kInline;
}

ActionManager::ActionList& ActionManager::ActionList::operator=(ActionList&& o) noexcept {
    if (this != &o) {
        drop();
        take(o);
    }
    return *this;
}

void ActionManager::ActionList::push_back(Action* a) {
    if (size_ == capacity_) {
        // Doubles from the inline 2 to 4, 8 and so on; the third action is the one that moves the
        // list to the heap.
        const uint32_t cap = capacity_ * 2;
        auto* grown = new Action*[cap];
        std::memcpy(grown, data_, size_ * sizeof(Action*));
        if (!isInline()) delete[] data_;
        data_ = grown;
        capacity_ = cap;
    }
    data_[size_++] = a;
}

bool ActionManager::ActionList::contains(const Action* a) const { return std::find(begin(), end(), a) != end(); }

// Keeps the order of the remaining actions: [a, null, b] becomes [a, b]. A heap block is kept for
// reuse until the list is empty.
void ActionManager::ActionList::removeNulls() {
    size_ = static_cast<uint32_t>(std::remove(data_, data_ + size_, nullptr) - data_);
    if (size_ == 0 && !isInline()) drop();
}

// ---- ActionManager ----

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        logError("ActionManager: addAction needs an action and a target");
        return;
    }
    Element* e = find(target);
    if (!e) {
        auto n = std::make_unique<Element>();
        n->target = target;
        // The paused argument counts only for a new element; a target that already has one keeps
        // its present state.
        n->paused = paused;
        e = n.get();
        byTarget_[target] = e;
        elements_.push_back(std::move(n));
    }
    if (e->actions.contains(action)) {
        logError("ActionManager: action is already running on this target");
        return;
    }
    // Retained and listed before it starts, so code run from startWithTarget can already find it
    // by tag.
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Element* e, size_t i) {
    Action* a = e->actions[i];
    if (!a) return;
    // The slot is cleared before stop() and release(), which can run other code: a nested removal
    // then finds null here and does not release the action twice.
    e->actions[i] = nullptr;
    // The flag keeps an element from being listed in holed_ more than once.
    if (!e->holes) {
        e->holes = true;
        holed_.push_back(e);
    }
    const bool was = updating_;
    updating_ = true;  // a release that destroys a node must not compact under our feet
    if (a->getTarget()) a->stop();  // a stopped action lets go of its node (and stops its children)
    a->release();
    updating_ = was;
}

void ActionManager::forget(Element* e) {
    // Without this check a second call would count the element twice, and could erase the
    // byTarget_ entry of a newer element made for the same target.
    if (e->dead) return;
    e->dead = true;
    byTarget_.erase(e->target);
    ++deadElements_;
}

void ActionManager::compact(bool all) {
    for (size_t k = 0; k < holed_.size(); ++k) {
        Element* e = holed_[k];
        e->actions.removeNulls();
        e->holes = false;
        // An element that got a new action after its removals is not empty and stays.
        if (e->actions.empty()) forget(e);
    }
    // Must be emptied before the sweep below, as it holds raw pointers into elements_.
    holed_.clear();
    // With 10 elements, 4 dead ones are left alone (8 < 10) and the fifth triggers the sweep.
    if (deadElements_ == 0 || (!all && deadElements_ * 2 < elements_.size())) return;
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(), [](const auto& e) { return e->dead; }),
                    elements_.end());
    deadElements_ = 0;
}

void ActionManager::removeAllActions() {
    const bool was = updating_;
    updating_ = true;
    // Every target is forgotten at once (one sweep of the book, not a look-up per target); an action
    // that a release adds meanwhile gets an element of its own, which this loop reaches too.
    for (auto& e : elements_) {
        if (e->dead) continue;
        e->dead = true;
        ++deadElements_;
    }
    byTarget_.clear();
    // Indexed, with the size read anew each time, because a release may append to elements_ and
    // move its storage. The Element pointers survive that, since the vector holds them by
    // unique_ptr.
    for (size_t k = 0; k < elements_.size(); ++k) {
        Element* e = elements_[k].get();
        forget(e);
        for (size_t i = 0; i < e->actions.size(); ++i) removeAt(e, i);
    }
    updating_ = was;
    if (!updating_) compact(true);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // Forget the target at once: it may be on its way to destruction.
    forget(e);
    const bool was = updating_;
    updating_ = true;  // releasing may destroy objects that remove more actions
    // This list cannot grow meanwhile: the target is forgotten, so an action added now goes to a
    // new element.
    for (size_t i = 0; i < e->actions.size(); ++i) removeAt(e, i);
    updating_ = was;
    if (!updating_) compact(false);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* t = action->getOriginalTarget();
    Element* e = t ? find(t) : nullptr;
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] == action) {
            removeAt(e, i);
            if (!updating_) compact(false);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            removeAt(e, i);
            if (!updating_) compact(false);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) removeAt(e, i);
    if (!updating_) compact(false);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

// Counts slots by hand, since size() includes removed actions until the next compaction.
size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    size_t n = 0;
    for (Action* a : e->actions)
        if (a) ++n;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : elements_)
        if (!e->dead)
            for (Action* a : e->actions)
                if (a) ++n;
    return n;
}

// Has no effect on a target without an element; the pause is not remembered for actions added
// later.
void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // The count is fixed up front, so elements added during the pass wait for the next one.
    // Indices stay valid because nothing is erased while updating_ is set.
    for (size_t i = 0, n = elements_.size(); i < n; ++i) {
        // Big scenes do not fit the caches: fetch the next targets' element, node and first action early.
        if (i + 8 < n) __builtin_prefetch(elements_[i + 8].get());
        if (i + 4 < n) {
            const Element* ahead = elements_[i + 4].get();
            if (!ahead->dead) {
                __builtin_prefetch(ahead->target);
                if (!ahead->actions.empty()) __builtin_prefetch(ahead->actions.front());
            }
        }
        Element* e = elements_[i].get();
        if (e->dead || e->paused) continue;
        RefPtr<Node> hold(e->target);
        for (size_t k = 0, m = e->actions.size(); k < m; ++k) {
            Action* a = e->actions[k];
            if (!a) continue;
            // The step may remove this very action, and the manager's reference with it; this one
            // keeps the object alive for the checks below.
            RefPtr<Action> keep(a);
            a->step(dt);
            // The step may have removed the action (or all of the target's actions).
            if (e->actions.size() <= k || e->actions[k] != a) continue;
            if (a->isDone()) {
                a->stop();
                // stop() can run code that removes the action, so the slot is checked again.
                if (e->actions.size() > k && e->actions[k] == a) removeAt(e, k);
            }
            // A step may have paused its target or removed all its actions; the rest of the list
            // must not run then.
            if (e->dead || e->paused) break;
        }
    }
    updating_ = false;
    compact(true);
}

}  // namespace engine
