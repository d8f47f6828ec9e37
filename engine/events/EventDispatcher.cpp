/*
 * Registers listeners in one list per listener id, sorts each list when an event needs it, and
 * calls the listeners in priority order. Input arrives by touch id or key code, is wrapped in an
 * event and ends in dispatchEvent, which sends touches down their own path. While any dispatch
 * runs (depth_ above 0), new listeners wait in pending_ and removed ones wait in toRelease_, so a
 * walk never sees its slots move. The outermost dispatch then commits the first group and releases
 * the second, in that order. Touch claims are stored on both sides, in claims_ and in each
 * listener's claimed_, and must change together.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <utility>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/events/Touch.h"

namespace engine {
namespace {
// Calls a copy of a listener's callback: the callback may replace or clear itself while it runs.
template <class F, class... A>
auto callCopy(const F& f, A&&... a) {
    F copy = f;
    return copy(std::forward<A>(a)...);
}

// The listener and its node live until fn returns, also when fn removes the node.
template <class F>
bool withHold(EventListener* l, F&& fn) {
    RefPtr<EventListener> keep(l);
    RefPtr<Node> keepNode(l->getAssociatedNode());
    return fn(l);
}

// Marks a list as being walked for as long as this object is in scope. While n is above 0,
// sortList leaves the list alone and unlist only nulls slots. It is a count, not a flag, because a
// callback can dispatch to the same list again.
struct Walk {
    int& n;
    explicit Walk(int& w) : n(w) { ++n; }
    ~Walk() { --n; }
};

// Erases the first match and keeps the order of the rest, which matters for claims; does nothing
// when x is absent.
template <class T>
void eraseOne(std::vector<T>& v, const T& x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}
}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // With a depth above 0, releaseRemoved would do nothing and the references taken at
    // registration would stay.
    depth_ = 0;
    removeAllEventListeners();
    releaseRemoved();
    // Touches still down are released without a cancel, so no touch callback runs from here.
    for (auto& [id, t] : activeTouches_) t->release();
    activeTouches_.clear();
    claims_.clear();
}

// Looks up without creating. Only addListener makes lists, so an event with an id that nobody
// registered for leaves the map as it is.
EventDispatcher::ListenerList* EventDispatcher::listFor(const std::string& id) {
    auto it = lists_.find(id);
    return it == lists_.end() ? nullptr : &it->second;
}

// Puts a registered listener at the end of its list, or in pending_ while a dispatch runs.
// Appending is enough because the dirty flag makes sortList order the list before its next walk.
void EventDispatcher::addListener(EventListener* l) {
    if (depth_ > 0) {
        l->pending_ = true;
        pending_.push_back(l);
        return;
    }
    l->pending_ = false;
    ListenerList& list = lists_[*l->id_];
    auto& v = l->fixedPriority_ == 0 ? list.sceneGraph : list.fixed;
    l->listed_ = true;
    // The index lets unlist find the listener without a search. Every step that moves entries
    // (closeHoles, sortList) must write it again.
    l->slot_ = v.size();
    v.push_back(l);
    if (l->fixedPriority_ == 0)
        list.sceneDirty = true;
    else
        list.fixedDirty = true;
}

// Lists the listeners that were registered during a dispatch, in the order they were added. Call
// it before releaseRemoved: pending_ holds bare pointers, and one that was removed again may live
// only through its reference in toRelease_.
void EventDispatcher::commitPending() {
    if (depth_ > 0 || pending_.empty()) return;
    std::vector<EventListener*> p;
    p.swap(pending_);
    for (EventListener* l : p) {
        l->pending_ = false;
        // Removed again before the dispatch ended, or added twice (removed and added again) in it.
        if (!l->registered_ || l->listed_) continue;
        addListener(l);
    }
}

// Runs before the retain and before any field is set, so a refused call leaves the listener and
// the books as they were.
bool EventDispatcher::canRegister(EventListener* l) {
    GD_FAIL_IF(l->registered_, "EventDispatcher: the listener is registered already");
    GD_FAIL_IF(!l->checkAvailable(), "EventDispatcher: the listener has no callback");
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    if (!l || !node) {
        logError("EventDispatcher: a scene-graph listener needs a listener and a node");
        return;
    }
    if (!canRegister(l)) return;
    // This reference belongs to the registration; releaseRemoved gives it back after unregister
    // has queued it.
    l->retain();
    l->registered_ = true;
    ++registeredCount_;
    l->node_ = node;
    l->fixedPriority_ = 0;
    l->paused_ = !node->isRunning();
    bindToNode(l, node);
    // nodeOrder_ has numbers only for nodes with listeners, so a node that gets its first one
    // needs a new pass.
    sceneGraphDirty_ = true;
    addListener(l);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
    if (!l) return;
    if (priority == 0) {
        logError("EventDispatcher: fixed priority 0 is reserved for the scene graph");
        return;
    }
    if (!canRegister(l)) return;
    l->retain();
    l->registered_ = true;
    ++registeredCount_;
    l->node_ = nullptr;
    l->fixedPriority_ = priority;
    // Fixed listeners are on no node's list, so pausing or resuming a target does not reach them.
    l->paused_ = false;
    addListener(l);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> fn) {
    auto* l = EventListenerCustom::create(name, std::move(fn));
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::removeEventListener(EventListener* l) {
    if (unregister(l)) releaseRemoved();
}

// Clears registered_ first, so a second removal of the same listener returns false and its
// reference is queued only once. The caller must call releaseRemoved afterwards; removing many
// listeners can share one such call.
bool EventDispatcher::unregister(EventListener* l) {
    if (!l || !l->registered_) return false;
    l->registered_ = false;
    --registeredCount_;
    if (l->node_) unbindFromNode(l);
    // Works after unbindFromNode has cleared node_, because unlist chooses the vector by
    // fixedPriority_.
    unlist(l);
    // A dispatch may still hold the listener: it is released when none runs.
    toRelease_.push_back(l);
    return true;
}

// The node's list ends with a null nodeNext_, but the first entry's nodePrev_ points to the last,
// so appending needs no walk. With A and B bound: A.next = B, B.next = null, A.prev = B, B.prev =
// A. A single entry is its own nodePrev_.
void EventDispatcher::bindToNode(EventListener* l, Node* node) {
    l->node_ = node;
    l->nodeNext_ = nullptr;
    if (EventListener* first = node->listeners_) {
        EventListener* last = first->nodePrev_;
        last->nodeNext_ = l;
        l->nodePrev_ = last;
        first->nodePrev_ = l;
    } else {
        node->listeners_ = l;
        l->nodePrev_ = l;
    }
    ++boundCount_;
}

// Keeps the rule that the first entry's nodePrev_ is the last one. Removing B from A, B makes
// A.next null and A.prev = A; removing A instead makes B the first, with B.prev = B.
void EventDispatcher::unbindFromNode(EventListener* l) {
    Node* node = l->node_;
    EventListener* first = node->listeners_;
    EventListener* next = l->nodeNext_;
    if (l == first) {
        node->listeners_ = next;
        if (next) next->nodePrev_ = l->nodePrev_;  // the last one
    } else {
        l->nodePrev_->nodeNext_ = next;
        (next ? next : first)->nodePrev_ = l->nodePrev_;
    }
    l->node_ = nullptr;
    l->nodeNext_ = l->nodePrev_ = nullptr;
    --boundCount_;
}

void EventDispatcher::unlist(EventListener* l) {
    // Comes before the listed_ test, so claims are dropped whichever way the function returns.
    if (l->type_ == EventListener::Type::TouchOneByOne) dropClaims(static_cast<EventListenerTouchOneByOne*>(l));
    if (!l->listed_) return;  // still pending: commitPending passes over it
    l->listed_ = false;
    ListenerList* list = listFor(*l->id_);
    if (!list) return;
    auto& v = l->fixedPriority_ == 0 ? list->sceneGraph : list->fixed;
    size_t at = l->slot_;
    // The slot normally names the listener at once; a linear search takes over when it does not.
    if (at >= v.size() || v[at] != l) {
        auto it = std::find(v.begin(), v.end(), l);
        if (it == v.end()) return;
        at = static_cast<size_t>(it - v.begin());
    }
    // The slot is nulled, not erased, so that the indexes of a running walk and the slot_ of the
    // other listeners stay right.
    v[at] = nullptr;
    ++list->holes;
    // Closing only at half keeps many single removals cheap. With 8 slots, 3 holes stay (6 < 8)
    // and the fourth closes them all (8 >= 8). During a walk the holes stay, and a later sort or
    // removal closes them.
    if (list->walking == 0 && list->holes * 2 >= list->fixed.size() + list->sceneGraph.size()) closeHoles(*list);
}

// Must not run while the list is walked, since entries move. The order of the remaining listeners
// is kept, so a sorted list stays sorted and needs no dirty flag.
void EventDispatcher::closeHoles(ListenerList& list) {
    for (auto* v : {&list.fixed, &list.sceneGraph}) {
        v->erase(std::remove(v->begin(), v->end(), nullptr), v->end());
        for (size_t i = 0; i < v->size(); ++i) (*v)[i]->slot_ = i;
    }
    list.holes = 0;
}

void EventDispatcher::releaseRemoved() {
    // A release may destroy a node that removes more listeners: those join the next round.
    while (depth_ == 0 && !toRelease_.empty()) {
        std::vector<EventListener*> r;
        // Taken out first, because a release can push to toRelease_ while the loop runs.
        r.swap(toRelease_);
        for (EventListener* l : r) l->release();
        // Keep the buffer: removing listeners one by one then allocates nothing.
        r.clear();
        if (toRelease_.empty()) toRelease_.swap(r);
    }
}

// Removes the listener from the claims of each touch it holds. Touches that nobody claims any more
// lose their entry, so dispatchTouch finds none for them.
void EventDispatcher::dropClaims(EventListenerTouchOneByOne* l) {
    for (Touch* t : l->claimed_) {
        auto it = claims_.find(t);
        if (it == claims_.end()) continue;
        eraseOne(it->second, l);
        if (it->second.empty()) claims_.erase(it);
    }
    l->claimed_.clear();
}

// The same from the touch's side: every claimant forgets it. claims_ is keyed by address, so an
// entry must not outlive its touch, or a new touch at that address would inherit the claims.
void EventDispatcher::forgetTouch(Touch* t) {
    auto it = claims_.find(t);
    if (it == claims_.end()) return;
    for (auto* l : it->second) eraseOne(l->claimed_, t);
    claims_.erase(it);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    // Collected first, because removing nulls slots and may close holes in the vectors being read.
    std::vector<EventListener*> victims;
    for (auto& [id, list] : lists_)
        for (auto* v : {&list.fixed, &list.sceneGraph})
            for (auto* l : *v)
                if (l && l->getType() == type) victims.push_back(l);
    // pending_ can still hold removed listeners, hence the registered_ test. One that was removed
    // and added again is there twice; its second removal does nothing.
    for (auto* l : pending_)
        if (l->getType() == type && l->registered_) victims.push_back(l);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<EventListener*> victims;
    if (ListenerList* list = listFor(name))
        for (auto* v : {&list->fixed, &list->sceneGraph})
            for (auto* l : *v)
                if (l) victims.push_back(l);
    for (auto* l : pending_)
        if (l->getListenerId() == name && l->registered_) victims.push_back(l);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (target && target->listeners_) {
        // Taken from the front, released together at the end: no release runs code (and changes the
        // lists) while the node's list is taken apart.
        while (EventListener* l = target->listeners_) unregister(l);
        releaseRemoved();
    }
    if (recursive)
        for (Node* c : target->getChildren()) removeEventListenersForTarget(c, true);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> victims;
    for (auto& [id, list] : lists_)
        for (auto* v : {&list.fixed, &list.sceneGraph})
            for (auto* l : *v)
                if (l) victims.push_back(l);
    for (auto* l : pending_)
        if (l->registered_) victims.push_back(l);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (target)
        for (EventListener* l = target->listeners_; l; l = l->nodeNext_) l->paused_ = true;
    if (recursive)
        for (Node* c : target->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (target)
        for (EventListener* l = target->listeners_; l; l = l->nodeNext_) l->paused_ = false;
    if (recursive)
        for (Node* c : target->getChildren()) resumeEventListenersForTarget(c, true);
}

void EventDispatcher::setPriority(EventListener* l, int priority) {
    // A change to 0 is refused, since the priority also tells which vector holds the listener:
    // unlist would then look in sceneGraph for an entry of fixed.
    if (!l || !l->registered_ || l->node_ || priority == 0) return;
    l->fixedPriority_ = priority;
    // There may be no list yet when the listener is still pending; addListener sets the flag
    // itself once it is listed.
    if (ListenerList* list = listFor(*l->id_)) list->fixedDirty = true;
}

// Counts registrations, so paused, disabled and pending listeners are included.
size_t EventDispatcher::listenerCount() const { return registeredCount_; }

// ---- Order ----

void EventDispatcher::visitForOrder(Node* n) {
    // The draw order: children with negative z, the node, the other children.
    // A node's own parts (widgets) come before its children of the same side of z 0.
    n->sortAllChildren();
    const auto& kids = n->getChildren();
    static const std::vector<Node*> kNoParts;
    const std::vector<Node*>* partList = n->getProtectedChildren();
    const auto& parts = partList ? *partList : kNoParts;
    size_t i = 0, j = 0;
    // i and j run on into the loops below, so each child is visited once. The split at z 0 relies
    // on the sort above. For a node N with children a (z -1) and b (z 1), all with listeners, the
    // numbers are a = 1, N = 2, b = 3, and listeners are called in the order b, N, a.
    for (; j < parts.size() && parts[j]->getLocalZOrder() < 0; ++j) visitForOrder(parts[j]);
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visitForOrder(kids[i]);
    if (n->listeners_) nodeOrder_[n] = ++orderCounter_;
    for (; j < parts.size(); ++j) visitForOrder(parts[j]);
    for (; i < kids.size(); ++i) visitForOrder(kids[i]);
}

void EventDispatcher::updateNodeOrder() {
    if (!sceneGraphDirty_) return;
    // Cleared before the walk, so a mark set during it survives for the next dispatch.
    sceneGraphDirty_ = false;
    nodeOrder_.clear();
    orderCounter_ = 0;
    // Without bound listeners nobody needs a number, so the whole tree is skipped.
    if (root_ && boundCount_ > 0) visitForOrder(root_);
    // Each list compares this with its own sceneStamp, so one pass over the tree makes every list
    // sort again, but only when it is next used.
    ++orderStamp_;
}

void EventDispatcher::sortList(ListenerList& list) {
    // A list that a dispatch is walking keeps its order until that ends; others sort now.
    if (list.walking > 0) return;
    updateNodeOrder();
    const bool sceneSort = list.sceneDirty || list.sceneStamp != orderStamp_;
    if (!list.fixedDirty && !sceneSort) return;
    // The comparisons below read through the pointers, so no null slot may be left.
    if (list.holes) closeHoles(list);
    if (list.fixedDirty) {
        std::stable_sort(list.fixed.begin(), list.fixed.end(),
                         [](EventListener* a, EventListener* b) { return a->fixedPriority_ < b->fixedPriority_; });
        for (size_t i = 0; i < list.fixed.size(); ++i) list.fixed[i]->slot_ = i;
        list.fixedDirty = false;
    }
    if (sceneSort) {
        for (EventListener* l : list.sceneGraph) {
            auto it = nodeOrder_.find(l->node_);
            // Numbers start at 1, so nodes outside the running scene get 0 and go behind all
            // others in the descending sort.
            l->sortKey_ = it == nodeOrder_.end() ? 0u : it->second;
        }
        std::stable_sort(list.sceneGraph.begin(), list.sceneGraph.end(),
                         [](EventListener* a, EventListener* b) { return a->sortKey_ > b->sortKey_; });
        for (size_t i = 0; i < list.sceneGraph.size(); ++i) list.sceneGraph[i]->slot_ = i;
        list.sceneDirty = false;
        list.sceneStamp = orderStamp_;
    }
}

namespace {
bool usable(const EventListener* l) {
    return l && l->isRegistered() && l->isEnabled() && !l->isPaused();
}

// Where a listed listener stands in the dispatch order of its (sorted) list.
std::pair<int, size_t> walkOrder(const EventListener* l, size_t slot) {
    const int p = l->getFixedPriority();
    return {p < 0 ? 0 : (p == 0 ? 1 : 2), slot};
}
}  // namespace

template <class F>
void EventDispatcher::forEachListener(ListenerList& list, F&& fn) {
    Walk walk(list.walking);
    // Shared by the first and last loop. With fixed priorities -2, -1, 3 the first loop stops at i
    // = 2, the scene listeners follow, and the last loop goes on with 3.
    size_t i = 0;
    const size_t nf = list.fixed.size(), ns = list.sceneGraph.size();
    // Slots do not move while the list is walked; removed listeners leave null slots.
    for (; i < nf; ++i) {
        EventListener* l = list.fixed[i];
        if (!l) continue;
        if (l->fixedPriority_ >= 0) break;
        if (usable(l) && !l->pending_ && withHold(l, fn)) return;
    }
    for (size_t k = 0; k < ns; ++k) {
        // Big scenes do not fit the caches: fetch the next listeners and their nodes early.
        if (k + 8 < ns) __builtin_prefetch(list.sceneGraph[k + 8]);
        if (k + 4 < ns)
            if (const EventListener* ahead = list.sceneGraph[k + 4]) __builtin_prefetch(ahead->node_);
        EventListener* l = list.sceneGraph[k];
        if (usable(l) && !l->pending_ && withHold(l, fn)) return;
    }
    for (; i < nf; ++i) {
        EventListener* l = list.fixed[i];
        if (usable(l) && !l->pending_ && withHold(l, fn)) return;
    }
}

// ---- Dispatch ----

void EventDispatcher::dispatchEvent(Event* ev) {
    if (!enabled_ || !ev) return;
    if (ev->getType() == Event::Type::Touch) {
        dispatchTouch(static_cast<EventTouch*>(ev));
        return;
    }
    std::string id;
    if (ev->getType() == Event::Type::Keyboard)
        id = "__keyboard";
    else
        id = static_cast<EventCustom*>(ev)->getEventName();
    ListenerList* list = listFor(id);
    if (!list) return;
    sortList(*list);
    ++depth_;
    forEachListener(*list, [&](EventListener* l) {
        ev->setCurrentTarget(l->node_);
        if (ev->getType() == Event::Type::Keyboard) {
            auto* kl = static_cast<EventListenerKeyboard*>(l);
            auto* ke = static_cast<EventKeyboard*>(ev);
            if (ke->isPressed()) {
                if (kl->onKeyPressed) callCopy(kl->onKeyPressed, ke->getKeyCode(), ev);
            } else if (kl->onKeyReleased) {
                callCopy(kl->onKeyReleased, ke->getKeyCode(), ev);
            }
        } else {
            auto* cl = static_cast<EventListenerCustom*>(l);
            if (cl->onEvent) callCopy(cl->onEvent, static_cast<EventCustom*>(ev));
        }
        return ev->isStopped();
    });
    --depth_;
    if (depth_ == 0) {
        // Only the outermost dispatch gets here. pending_ is handled first, while toRelease_ still
        // keeps its removed listeners alive.
        commitPending();
        releaseRemoved();
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives on the stack for this call only, so a listener must not keep the pointer.
    EventCustom ev(name);
    ev.setUserData(userData);
    dispatchEvent(&ev);
}

void EventDispatcher::dispatchTouch(EventTouch* ev) {
    ListenerList* one = listFor("__touch_one_by_one");
    ListenerList* all = listFor("__touch_all_at_once");
    // Both lists are sorted before the first callback, so a scene change made by a one-by-one
    // listener does not reorder the all-at-once listeners for this event.
    if (one) sortList(*one);
    if (all) sortList(*all);
    ++depth_;
    // What the all-at-once listeners will get. If touches 1 and 2 begin and a one-by-one listener
    // swallows 1, only 2 is left for them.
    std::vector<Touch*> remaining = ev->getTouches();
    const auto phase = ev->getPhase();
    if (one) {
        for (auto it = remaining.begin(); it != remaining.end();) {
            Touch* touch = *it;
            RefPtr<Touch> keepTouch(touch);
            bool swallowed = false;
            // The event is shared by all its touches; without this, stopping one touch would also
            // stop the next.
            ev->resetStopped();
            if (phase == EventTouch::Phase::Began) {
                // Every listener is asked, in order.
                forEachListener(*one, [&](EventListener* base) {
                    auto* l = static_cast<EventListenerTouchOneByOne*>(base);
                    ev->setCurrentTarget(l->node_);
                    if (!l->onTouchBegan) return false;
                    const bool claimed = callCopy(l->onTouchBegan, touch, ev);
                    // A listener that removed itself in the callback has already had its claims
                    // dropped, so a new one would never be cleared. Its swallow flag still counts
                    // below.
                    if (claimed && l->registered_) {
                        l->claimed_.push_back(touch);
                        claims_[touch].push_back(l);
                    }
                    if (claimed && l->swallow_) swallowed = true;
                    return swallowed || ev->isStopped();
                });
            } else if (auto c = claims_.find(touch); c != claims_.end()) {
                // Only the listeners that claimed the touch, in dispatch order.
                std::vector<std::pair<std::pair<int, size_t>, EventListenerTouchOneByOne*>> who;
                who.reserve(c->second.size());
                // Copied out because callbacks can change or erase the entry in claims_. The
                // pointers stay valid: depth_ is above 0, so removed listeners are not released
                // yet.
                for (auto* l : c->second) who.emplace_back(walkOrder(l, l->slot_), l);
                std::stable_sort(who.begin(), who.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                Walk walk(one->walking);
                for (auto& entry : who) {
                    EventListenerTouchOneByOne* l = entry.second;
                    // An earlier callback may have removed this listener or ended its claim.
                    if (!usable(l) || l->pending_) continue;
                    if (std::find(l->claimed_.begin(), l->claimed_.end(), touch) == l->claimed_.end()) continue;
                    const bool stop = withHold(l, [&](EventListener*) {
                        ev->setCurrentTarget(l->node_);
                        if (phase == EventTouch::Phase::Moved) {
                            if (l->onTouchMoved) callCopy(l->onTouchMoved, touch, ev);
                        } else {
                            // The touch is over for this listener before its callback runs.
                            eraseOne(l->claimed_, touch);
                            // Looked up again, since c may no longer be valid after earlier
                            // callbacks.
                            if (auto mine = claims_.find(touch); mine != claims_.end()) {
                                eraseOne(mine->second, l);
                                if (mine->second.empty()) claims_.erase(mine);
                            }
                            if (phase == EventTouch::Phase::Ended) {
                                if (l->onTouchEnded) callCopy(l->onTouchEnded, touch, ev);
                            } else if (l->onTouchCancelled) {
                                callCopy(l->onTouchCancelled, touch, ev);
                            }
                        }
                        if (l->swallow_) swallowed = true;
                        return swallowed || ev->isStopped();
                    });
                    if (stop) break;
                }
            }
            // A stopped touch is taken out just like a swallowed one. A move or end that nobody
            // claimed stays in and goes on to the all-at-once listeners.
            if (swallowed || ev->isStopped())
                it = remaining.erase(it);
            else
                ++it;
        }
    }
    // Otherwise a stop on the last touch would end the all-at-once pass after its first listener.
    ev->resetStopped();
    if (all && !remaining.empty()) {
        forEachListener(*all, [&](EventListener* base) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            ev->setCurrentTarget(l->node_);
            switch (phase) {
                case EventTouch::Phase::Began:
                    if (l->onTouchesBegan) callCopy(l->onTouchesBegan, remaining, ev);
                    break;
                case EventTouch::Phase::Moved:
                    if (l->onTouchesMoved) callCopy(l->onTouchesMoved, remaining, ev);
                    break;
                case EventTouch::Phase::Ended:
                    if (l->onTouchesEnded) callCopy(l->onTouchesEnded, remaining, ev);
                    break;
                case EventTouch::Phase::Cancelled:
                    if (l->onTouchesCancelled) callCopy(l->onTouchesCancelled, remaining, ev);
                    break;
            }
            return ev->isStopped();
        });
    }
    --depth_;
    if (depth_ == 0) {
        commitPending();
        releaseRemoved();
    }
}

// ---- Injection ----

void EventDispatcher::dispatchTouchPhase(EventTouch::Phase phase, int id, const Vec2& loc) {
    Touch* t = nullptr;
    auto it = activeTouches_.find(id);
    if (phase == EventTouch::Phase::Began) {
        if (it != activeTouches_.end()) {
            logWarning("EventDispatcher: touch %d began twice; the first is cancelled", id);
            // The nested call erases the entry, so it must not be used after this.
            dispatchTouchPhase(EventTouch::Phase::Cancelled, id, it->second->getLocation());
        }
        t = new Touch();
        t->setTouchInfo(id, loc);
        t->setViewMapping(touchViewMapping_);
        activeTouches_[id] = t;
    } else {
        if (it == activeTouches_.end()) {
            logWarning("EventDispatcher: touch %d is not down; ignored", id);
            return;
        }
        t = it->second;
        t->moveTo(loc);
        // Erased before the dispatch, so a callback can already begin a new touch with the same
        // id.
        if (phase != EventTouch::Phase::Moved) activeTouches_.erase(it);
    }
    // A callback may end or cancel this touch in a nested call, which releases the map's reference
    // while t is still used below.
    RefPtr<Touch> keep(t);
    EventTouch ev;
    ev.setPhase(phase);
    ev.setTouches({t});
    dispatchEvent(&ev);
    // No listener keeps an ended touch, also one that a swallowing listener kept from it, nor a touch
    // that a callback cancelled while its start was being dispatched.
    if (phase == EventTouch::Phase::Ended || phase == EventTouch::Phase::Cancelled) {
        forgetTouch(t);
        t->release();  // the reference of activeTouches_
    } else if (phase == EventTouch::Phase::Began) {
        // The pointer is compared too, because the id may by now belong to a newer touch. A
        // listener that cancels the touch inside onTouchBegan and then returns true would
        // otherwise leave a claim behind.
        auto now = activeTouches_.find(id);
        if (now == activeTouches_.end() || now->second != t) forgetTouch(t);
    }
}

void EventDispatcher::touchBegan(int id, const Vec2& l) { dispatchTouchPhase(EventTouch::Phase::Began, id, l); }
void EventDispatcher::touchMoved(int id, const Vec2& l) { dispatchTouchPhase(EventTouch::Phase::Moved, id, l); }
void EventDispatcher::touchEnded(int id, const Vec2& l) { dispatchTouchPhase(EventTouch::Phase::Ended, id, l); }
void EventDispatcher::touchCancelled(int id, const Vec2& l) {
    dispatchTouchPhase(EventTouch::Phase::Cancelled, id, l);
}

void EventDispatcher::cancelAllTouches() {
    // Copied because each cancel erases from activeTouches_, and sorted because an unordered_map
    // has no fixed order: ids 7, 2, 5 are cancelled as 2, 5, 7. A touch that an earlier callback
    // already ended only logs a warning.
    std::vector<std::pair<int, Vec2>> ids;
    for (auto& [id, t] : activeTouches_) ids.emplace_back(id, t->getLocation());
    std::sort(ids.begin(), ids.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [id, loc] : ids) touchCancelled(id, loc);
}

// Key state is not tracked here: repeated presses are all dispatched, and so is a release without
// a press.
void EventDispatcher::keyPressed(KeyCode code) {
    EventKeyboard ev(code, true);
    dispatchEvent(&ev);
}

void EventDispatcher::keyReleased(KeyCode code) {
    EventKeyboard ev(code, false);
    dispatchEvent(&ev);
}

}  // namespace engine
