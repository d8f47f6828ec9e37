#pragma once
// Delivers touch, keyboard and custom events to listeners.
//
// Order for one event: fixed-priority listeners with a negative priority (lower first), then the
// listeners bound to nodes, front-most first (the reverse of the draw order of the running scene),
// then fixed-priority listeners with a positive priority. Listeners bound to a node that is not running
// are paused and get nothing; listeners with the same priority keep their order of registration.
//
// Touches, per touch: on Began the one-by-one listeners are asked in order; a listener that returns true
// claims the touch (it will get that touch's moves and end); if it swallows (the flag read after the
// callback), later listeners do not see the touch. Moves, ends and cancels go to the listeners that
// claimed the touch, in the same order, stopping after one that swallows. Then the all-at-once listeners
// get the touches not swallowed. stopPropagation() on the event ends the dispatch of that touch.
//
// Adding or removing listeners inside a callback is safe: additions take part from the next event,
// removed listeners get nothing more.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/PtrMap.h"
#include "engine/base/Ref.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

namespace engine {

class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The dispatcher retains the listener. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene graph).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registers a custom listener with fixed priority 1 and returns it.
    EventListenerCustom* addCustomEventListener(const std::string& eventName, std::function<void(EventCustom*)> fn);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(Node* target, bool recursive);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* target, bool recursive);
    void resumeEventListenersForTarget(Node* target, bool recursive);
    void setPriority(EventListener* listener, int fixedPriority);

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // The scene graph changed (nodes added, removed, reordered): the node order is computed again on the
    // next dispatch. Nodes call this themselves.
    void markSceneGraphDirty() { sceneGraphDirty_ = true; }

    // The root whose draw order decides scene-graph priority (the director sets the running scene).
    void setSceneRoot(Node* root) {
        root_ = root;
        sceneGraphDirty_ = true;
    }

    // How touches map design points to view pixels (Touch::getLocationInView); the director hands down
    // its convertToUI. Touches made after the call get it.
    void setTouchViewMapping(Touch::ViewMapping mapping) {
        touchViewMapping_ = std::make_shared<const Touch::ViewMapping>(std::move(mapping));
    }

    // ---- Touch injection. Locations in design space, y up. The program's input (window, script,
    // platform) comes through Director::dispatchInput, which calls these; tests may call them directly.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    void cancelAllTouches();
    size_t activeTouchCount() const { return activeTouches_.size(); }
    void keyPressed(KeyCode code);
    void keyReleased(KeyCode code);

    size_t listenerCount() const;

private:
    struct ListenerList {
        // A removed listener leaves a null slot (listener->slot_ finds it in O(1)); the slots are closed
        // when the list sorts or once half of them are null.
        std::vector<EventListener*> fixed;     // sorted by priority
        std::vector<EventListener*> sceneGraph; // sorted front-most first when !sceneDirty
        size_t holes = 0;
        bool fixedDirty = false;
        bool sceneDirty = true;
        uint64_t sceneStamp = 0;
        int walking = 0;  // dispatches walking the list now (its order and slots stay until they end)
    };

    // False (and logged) when the listener is registered already or has no callback.
    static bool canRegister(EventListener* l);
    void addListener(EventListener* l);
    void commitPending();
    ListenerList* listFor(const std::string& id);
    void sortList(ListenerList& list);
    void updateNodeOrder();
    void visitForOrder(Node* n);
    // Takes a registered listener out of the books (its node's, its list's, the touches it claimed) and
    // queues its release; false when it was not registered.
    bool unregister(EventListener* l);
    // Adds the listener at the end of its node's list, or takes it out of it.
    void bindToNode(EventListener* l, Node* node);
    void unbindFromNode(EventListener* l);
    // Takes the listener out of its list's slot and out of the touches it claimed.
    void unlist(EventListener* l);
    void closeHoles(ListenerList& list);
    // Releases the removed listeners once no dispatch runs.
    void releaseRemoved();
    void dropClaims(EventListenerTouchOneByOne* l);
    void forgetTouch(Touch* t);
    // Calls fn(listener) in dispatch order until it returns true.
    template <class F>
    void forEachListener(ListenerList& list, F&& fn);
    void dispatchTouch(EventTouch* ev);
    void dispatchTouchPhase(EventTouch::Phase phase, int id, const Vec2& location);

    std::unordered_map<std::string, ListenerList> lists_;
    std::vector<EventListener*> pending_;
    size_t boundCount_ = 0;  // listeners bound to nodes (each node lists its own: Node::listeners_)
    PtrMap<const Node*, uint32_t> nodeOrder_;
    std::vector<EventListener*> toRelease_;
    // Who claimed each touch that is down, in the order they claimed it.
    std::unordered_map<const Touch*, std::vector<EventListenerTouchOneByOne*>> claims_;
    size_t registeredCount_ = 0;
    std::unordered_map<int, Touch*> activeTouches_;
    std::shared_ptr<const Touch::ViewMapping> touchViewMapping_;
    Node* root_ = nullptr;
    int depth_ = 0;
    bool enabled_ = true;
    bool sceneGraphDirty_ = true;
    uint64_t orderStamp_ = 1;
    uint32_t orderCounter_ = 0;
};

}  // namespace engine
