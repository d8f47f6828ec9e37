#pragma once
// Listeners: what gets called for an event. A listener is registered with the EventDispatcher either
// bound to a node (scene-graph priority: front-most node first) or with a fixed priority (negative ones
// before the scene graph, positive ones after, lower first).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/Event.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

    Type getType() const { return type_; }
    // The dispatch key: one per listener kind, and the event name for custom listeners.
    const std::string& getListenerId() const { return *id_; }
    // A disabled listener gets nothing; enabling does not depend on the node.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    virtual bool checkAvailable() const { return true; }
    virtual EventListener* clone() const = 0;

protected:
    // The built-in kinds share one id string each (a listener of a scene's widget then costs no string
    // of its own); custom listeners own their event name.
    explicit EventListener(Type t) : type_(t), id_(&builtinId(t)) {}
    EventListener(Type t, std::string id) : type_(t), ownId_(std::move(id)), id_(&ownId_) {}

private:
    friend class EventDispatcher;
    static const std::string& builtinId(Type t);
    Type type_;
    std::string ownId_;
    const std::string* id_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    bool pending_ = false;  // added during a dispatch: takes part from the next event on
    bool listed_ = false;   // holds slot_ of its list (sceneGraph when fixedPriority_ is 0, else fixed)
    Node* node_ = nullptr;
    // The list of node_'s listeners (Node::listeners_ is its first): the next one, and the previous one
    // (the first one's previous is the last, so appending costs no walk).
    EventListener* nodeNext_ = nullptr;
    EventListener* nodePrev_ = nullptr;
    int fixedPriority_ = 0;
    size_t slot_ = 0;
    uint32_t sortKey_ = 0;  // the node's draw order while the list sorts
};

// Touches one at a time. onTouchBegan returns true to claim the touch: a claimed touch then gets its
// moves and its end (or cancel) here. With swallowing on, a claimed touch reaches no later listener; the
// flag is read again after every callback, so a callback may switch it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() const override;
    // The touches this listener claimed and that have not ended.
    const std::vector<Touch*>& getClaimedTouches() const { return claimed_; }

    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<Touch*> claimed_;
};

// All touches of a phase at once (the touches that no one-by-one listener swallowed).
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
    bool checkAvailable() const override {
        return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
    }
    EventListenerTouchAllAtOnce* clone() const override;

    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }
    EventListenerKeyboard* clone() const override;

    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> fn);
    bool checkAvailable() const override { return static_cast<bool>(onEvent); }
    EventListenerCustom* clone() const override;
    std::function<void(EventCustom*)> onEvent;

    explicit EventListenerCustom(const std::string& name) : EventListener(Type::Custom, name) {}
};

}  // namespace engine
