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
}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    for (auto& [id, t] : activeTouches_) t->release();
    activeTouches_.clear();
}

EventDispatcher::ListenerList* EventDispatcher::listFor(const std::string& id) {
    auto it = lists_.find(id);
    return it == lists_.end() ? nullptr : &it->second;
}

void EventDispatcher::addListener(EventListener* l) {
    if (depth_ > 0) {
        l->pending_ = true;
        pending_.push_back(l);
        return;
    }
    l->pending_ = false;
    ListenerList& list = lists_[l->id_];
    if (l->fixedPriority_ == 0) {
        list.sceneGraph.push_back(l);
        list.sceneDirty = true;
    } else {
        list.fixed.push_back(l);
        list.fixedDirty = true;
    }
}

void EventDispatcher::commitPending() {
    if (depth_ > 0 || pending_.empty()) return;
    std::vector<EventListener*> p;
    p.swap(pending_);
    for (EventListener* l : p) {
        l->pending_ = false;
        if (!l->registered_) continue;
        // A listener removed and added again inside one dispatch is still in its list.
        ListenerList& list = lists_[l->id_];
        auto& v = l->fixedPriority_ == 0 ? list.sceneGraph : list.fixed;
        if (std::find(v.begin(), v.end(), l) != v.end()) continue;
        addListener(l);
    }
}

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
    l->retain();
    l->registered_ = true;
    l->node_ = node;
    l->fixedPriority_ = 0;
    l->paused_ = !node->isRunning();
    byNode_[node].push_back(l);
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
    l->node_ = nullptr;
    l->fixedPriority_ = priority;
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
    if (!l || !l->registered_) return;
    l->registered_ = false;
    if (l->node_) {
        auto it = byNode_.find(l->node_);
        if (it != byNode_.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), l), v.end());
            if (v.empty()) byNode_.erase(it);
        }
        l->node_ = nullptr;
    }
    // Lists drop unregistered listeners when nothing is being dispatched.
    toRelease_.push_back(l);
    if (depth_ == 0) cleanRemoved();
}

void EventDispatcher::cleanRemoved() {
    if (toRelease_.empty()) return;
    for (auto& [id, list] : lists_) {
        auto dead = [](EventListener* l) { return !l->registered_; };
        list.fixed.erase(std::remove_if(list.fixed.begin(), list.fixed.end(), dead), list.fixed.end());
        list.sceneGraph.erase(std::remove_if(list.sceneGraph.begin(), list.sceneGraph.end(), dead),
                              list.sceneGraph.end());
    }
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [](EventListener* l) { return !l->registered_; }),
                   pending_.end());
    std::vector<EventListener*> r;
    r.swap(toRelease_);
    for (EventListener* l : r) {
        if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) t->claimed_.clear();
        l->release();
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    std::vector<EventListener*> victims;
    for (auto& [id, list] : lists_) {
        for (auto* l : list.fixed)
            if (l->getType() == type && l->registered_) victims.push_back(l);
        for (auto* l : list.sceneGraph)
            if (l->getType() == type && l->registered_) victims.push_back(l);
    }
    for (auto* l : pending_)
        if (l->getType() == type && l->registered_) victims.push_back(l);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<EventListener*> victims;
    if (ListenerList* list = listFor(name)) {
        for (auto* l : list->fixed)
            if (l->registered_) victims.push_back(l);
        for (auto* l : list->sceneGraph)
            if (l->registered_) victims.push_back(l);
    }
    for (auto* l : pending_)
        if (l->getListenerId() == name && l->registered_) victims.push_back(l);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    auto it = byNode_.find(target);
    if (it != byNode_.end()) {
        std::vector<EventListener*> v = it->second;
        for (auto* l : v) removeEventListener(l);
    }
    if (recursive)
        for (Node* c : target->getChildren()) removeEventListenersForTarget(c, true);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> victims;
    for (auto& [id, list] : lists_) {
        for (auto* l : list.fixed)
            if (l->registered_) victims.push_back(l);
        for (auto* l : list.sceneGraph)
            if (l->registered_) victims.push_back(l);
    }
    for (auto* l : pending_)
        if (l->registered_) victims.push_back(l);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    auto it = byNode_.find(target);
    if (it != byNode_.end())
        for (auto* l : it->second) l->paused_ = true;
    if (recursive)
        for (Node* c : target->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    auto it = byNode_.find(target);
    if (it != byNode_.end())
        for (auto* l : it->second) l->paused_ = false;
    if (recursive)
        for (Node* c : target->getChildren()) resumeEventListenersForTarget(c, true);
}

void EventDispatcher::setPriority(EventListener* l, int priority) {
    if (!l || !l->registered_ || l->node_ || priority == 0) return;
    l->fixedPriority_ = priority;
    if (ListenerList* list = listFor(l->id_)) list->fixedDirty = true;
}

size_t EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (auto& [id, list] : lists_) {
        for (auto* l : list.fixed) n += l->registered_ ? 1 : 0;
        for (auto* l : list.sceneGraph) n += l->registered_ ? 1 : 0;
    }
    for (auto* l : pending_) n += l->registered_ ? 1 : 0;
    return n;
}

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
    for (; j < parts.size() && parts[j]->getLocalZOrder() < 0; ++j) visitForOrder(parts[j]);
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visitForOrder(kids[i]);
    if (byNode_.count(n)) nodeOrder_[n] = ++orderCounter_;
    for (; j < parts.size(); ++j) visitForOrder(parts[j]);
    for (; i < kids.size(); ++i) visitForOrder(kids[i]);
}

void EventDispatcher::updateNodeOrder() {
    if (!sceneGraphDirty_) return;
    sceneGraphDirty_ = false;
    nodeOrder_.clear();
    orderCounter_ = 0;
    if (root_ && !byNode_.empty()) visitForOrder(root_);
    ++orderStamp_;
}

void EventDispatcher::sortList(ListenerList& list) {
    // A list that a dispatch is walking keeps its order until that ends; others sort now.
    if (list.walking > 0) return;
    updateNodeOrder();
    if (list.fixedDirty) {
        std::stable_sort(list.fixed.begin(), list.fixed.end(),
                         [](EventListener* a, EventListener* b) { return a->fixedPriority_ < b->fixedPriority_; });
        list.fixedDirty = false;
    }
    if (list.sceneDirty || list.sceneStamp != orderStamp_) {
        auto orderOf = [this](EventListener* l) -> uint32_t {
            auto it = nodeOrder_.find(l->node_);
            return it == nodeOrder_.end() ? 0u : it->second;
        };
        std::stable_sort(list.sceneGraph.begin(), list.sceneGraph.end(),
                         [&](EventListener* a, EventListener* b) { return orderOf(a) > orderOf(b); });
        list.sceneDirty = false;
        list.sceneStamp = orderStamp_;
    }
}

template <class F>
void EventDispatcher::forEachListener(ListenerList& list, F&& fn) {
    auto usable = [](EventListener* l) { return l->registered_ && l->enabled_ && !l->paused_ && !l->pending_; };
    // The listener and its node live until the callback returns, also when the callback removes the node.
    auto call = [&fn](EventListener* l) {
        RefPtr<EventListener> keep(l);
        RefPtr<Node> keepNode(l->node_);
        return fn(l);
    };
    struct Walk {
        int& n;
        explicit Walk(int& w) : n(w) { ++n; }
        ~Walk() { --n; }
    } walk(list.walking);
    size_t i = 0;
    const size_t nf = list.fixed.size(), ns = list.sceneGraph.size();
    for (; i < nf && list.fixed[i]->fixedPriority_ < 0; ++i)
        if (usable(list.fixed[i]) && call(list.fixed[i])) return;
    for (size_t k = 0; k < ns; ++k)
        if (usable(list.sceneGraph[k]) && call(list.sceneGraph[k])) return;
    for (; i < nf; ++i)
        if (usable(list.fixed[i]) && call(list.fixed[i])) return;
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
        RefPtr<EventListener> keep(l);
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
        cleanRemoved();
        commitPending();
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom ev(name);
    ev.setUserData(userData);
    dispatchEvent(&ev);
}

void EventDispatcher::dispatchTouch(EventTouch* ev) {
    ListenerList* one = listFor("__touch_one_by_one");
    ListenerList* all = listFor("__touch_all_at_once");
    if (one) sortList(*one);
    if (all) sortList(*all);
    ++depth_;
    std::vector<Touch*> remaining = ev->getTouches();
    const auto phase = ev->getPhase();
    if (one) {
        for (auto it = remaining.begin(); it != remaining.end();) {
            Touch* touch = *it;
            RefPtr<Touch> keepTouch(touch);
            bool swallowed = false;
            ev->resetStopped();
            forEachListener(*one, [&](EventListener* base) {
                auto* l = static_cast<EventListenerTouchOneByOne*>(base);
                if (phase != EventTouch::Phase::Began &&
                    std::find(l->claimed_.begin(), l->claimed_.end(), touch) == l->claimed_.end())
                    return false;  // not this listener's touch
                RefPtr<EventListener> keep(l);
                ev->setCurrentTarget(l->node_);
                if (phase == EventTouch::Phase::Began) {
                    if (!l->onTouchBegan) return false;
                    const bool claimed = callCopy(l->onTouchBegan, touch, ev);
                    if (claimed && l->registered_) l->claimed_.push_back(touch);
                    if (claimed && l->swallow_) swallowed = true;
                } else {
                    auto c = std::find(l->claimed_.begin(), l->claimed_.end(), touch);
                    if (c == l->claimed_.end()) return ev->isStopped();
                    if (phase == EventTouch::Phase::Moved) {
                        if (l->onTouchMoved) callCopy(l->onTouchMoved, touch, ev);
                    } else {
                        // The touch is over for this listener before its callback runs.
                        c = std::find(l->claimed_.begin(), l->claimed_.end(), touch);
                        if (c != l->claimed_.end()) l->claimed_.erase(c);
                        if (phase == EventTouch::Phase::Ended) {
                            if (l->onTouchEnded) callCopy(l->onTouchEnded, touch, ev);
                        } else if (l->onTouchCancelled) {
                            callCopy(l->onTouchCancelled, touch, ev);
                        }
                    }
                    if (l->swallow_) swallowed = true;
                }
                return swallowed || ev->isStopped();
            });
            if (swallowed || ev->isStopped())
                it = remaining.erase(it);
            else
                ++it;
        }
    }
    ev->resetStopped();
    if (all && !remaining.empty()) {
        forEachListener(*all, [&](EventListener* base) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            RefPtr<EventListener> keep(l);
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
        cleanRemoved();
        commitPending();
    }
}

// ---- Injection ----

void EventDispatcher::dispatchTouchPhase(EventTouch::Phase phase, int id, const Vec2& loc) {
    Touch* t = nullptr;
    auto it = activeTouches_.find(id);
    if (phase == EventTouch::Phase::Began) {
        if (it != activeTouches_.end()) {
            logWarning("EventDispatcher: touch %d began twice; the first is cancelled", id);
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
        if (phase != EventTouch::Phase::Moved) activeTouches_.erase(it);
    }
    RefPtr<Touch> keep(t);
    EventTouch ev;
    ev.setPhase(phase);
    ev.setTouches({t});
    dispatchEvent(&ev);
    // No listener keeps an ended touch, also one that a swallowing listener kept from it, nor a touch
    // that a callback cancelled while its start was being dispatched.
    auto forget = [this, t] {
        if (ListenerList* one = listFor("__touch_one_by_one")) {
            for (auto* lists : {&one->fixed, &one->sceneGraph})
                for (auto* base : *lists) {
                    auto& c = static_cast<EventListenerTouchOneByOne*>(base)->claimed_;
                    c.erase(std::remove(c.begin(), c.end(), t), c.end());
                }
        }
    };
    if (phase == EventTouch::Phase::Ended || phase == EventTouch::Phase::Cancelled) {
        forget();
        t->release();  // the reference of activeTouches_
    } else if (phase == EventTouch::Phase::Began) {
        auto now = activeTouches_.find(id);
        if (now == activeTouches_.end() || now->second != t) forget();
    }
}

void EventDispatcher::touchBegan(int id, const Vec2& l) { dispatchTouchPhase(EventTouch::Phase::Began, id, l); }
void EventDispatcher::touchMoved(int id, const Vec2& l) { dispatchTouchPhase(EventTouch::Phase::Moved, id, l); }
void EventDispatcher::touchEnded(int id, const Vec2& l) { dispatchTouchPhase(EventTouch::Phase::Ended, id, l); }
void EventDispatcher::touchCancelled(int id, const Vec2& l) {
    dispatchTouchPhase(EventTouch::Phase::Cancelled, id, l);
}

void EventDispatcher::cancelAllTouches() {
    std::vector<std::pair<int, Vec2>> ids;
    for (auto& [id, t] : activeTouches_) ids.emplace_back(id, t->getLocation());
    std::sort(ids.begin(), ids.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [id, loc] : ids) touchCancelled(id, loc);
}

void EventDispatcher::keyPressed(KeyCode code) {
    EventKeyboard ev(code, true);
    dispatchEvent(&ev);
}

void EventDispatcher::keyReleased(KeyCode code) {
    EventKeyboard ev(code, false);
    dispatchEvent(&ev);
}

}  // namespace engine
