#pragma once
// A component: behaviour attached to a node by name, sharing the node's life (see Node::addComponent).
//
// A component may own one touch listener: it is registered while the owner is in a running scene
// (bound to the owner for a fixed priority of 0, else with that fixed priority) and removed when the
// owner leaves, when the component is removed, or when the listener is replaced.
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class EventListener;
class Node;

class Component : public Ref {
public:
    static Component* create();
    virtual bool init() { return true; }
    ~Component() override;

    const std::string& getName() const { return name_; }
    // Set the name before adding the component to a node.
    void setName(const std::string& name) { name_ = name; }
    Node* getOwner() const { return owner_; }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool on);

    // Hooks. onEnter / onExit follow the owner; onAdd / onRemove bracket the attachment. onRemove also
    // runs while the owner is destroyed: it may only use the owner as a plain Node then.
    virtual void onAdd() {}
    virtual void onRemove() {}
    virtual void onEnter();
    virtual void onExit();

    // The touch listener the component owns (null drops the current one).
    void setTouchListener(EventListener* listener, int fixedPriority = 0);
    EventListener* getTouchListener() const { return listener_.get(); }

    Component() = default;

private:
    friend class Node;
    void setOwner(Node* owner);
    void registerListener();
    void unregisterListener();

    std::string name_;
    Node* owner_ = nullptr;
    bool enabled_ = true;
    RefPtr<EventListener> listener_;
    int fixedPriority_ = 0;
    bool registered_ = false;
};

}  // namespace engine
