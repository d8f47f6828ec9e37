/*
 * Keeps a component's touch listener registered with the owner's event dispatcher while the owner
 * runs. Entering, leaving, losing the owner and swapping the listener go through registerListener
 * and unregisterListener. Both consult registered_, so repeating a call that succeeded does
 * nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/Node.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"

namespace engine {

Component* Component::create() { return createNode<Component>(); }

Component::~Component() { unregisterListener(); }

void Component::setOwner(Node* owner) {
    // Must run before owner_ is cleared, because the removal reaches the dispatcher through it.
    if (!owner) unregisterListener();
    owner_ = owner;
}

void Component::setEnabled(bool on) {
    enabled_ = on;
    if (listener_) listener_->setEnabled(on);
}

void Component::onEnter() { registerListener(); }

void Component::onExit() { unregisterListener(); }

void Component::setTouchListener(EventListener* listener, int fixedPriority) {
    unregisterListener();
    listener_ = listener;
    fixedPriority_ = fixedPriority;
    if (listener_) listener_->setEnabled(enabled_);
    if (owner_ && owner_->isRunning()) registerListener();
}

void Component::registerListener() {
    if (!listener_ || registered_ || !owner_ || !owner_->getEventDispatcher()) return;
    EventDispatcher* d = owner_->getEventDispatcher();
    // A listener registered elsewhere stays there: registered_ remains false, so this component
    // will not remove it.
    if (listener_->isRegistered()) return;
    if (fixedPriority_ != 0)
        d->addEventListenerWithFixedPriority(listener_.get(), fixedPriority_);
    else
        d->addEventListenerWithSceneGraphPriority(listener_.get(), owner_);
    // Reads back the result, so a refused add can be tried again on the next onEnter.
    registered_ = listener_->isRegistered();
}

void Component::unregisterListener() {
    if (!registered_ || !listener_) return;
    registered_ = false;
    if (owner_ && owner_->getEventDispatcher()) owner_->getEventDispatcher()->removeEventListener(listener_.get());
}

}  // namespace engine
