/*
 * Builds the listener objects and their copies; the dispatch itself happens elsewhere. Each
 * create() hands its new object to the autorelease mechanism, so a caller who wants to keep the
 * listener must retain or register it. Each clone() goes through create() and copies the
 * callbacks, so the copy starts enabled and unregistered whatever the state of the source.
 */
#include "engine/events/EventListener.h"

namespace engine {

// The constructor stores the address of the returned string in id_, so the strings must be statics
// that outlive every listener.
const std::string& EventListener::builtinId(Type t) {
    static const std::string oneByOne = "__touch_one_by_one", allAtOnce = "__touch_all_at_once",
                             keyboard = "__keyboard", none;
    switch (t) {
        case Type::TouchOneByOne: return oneByOne;
        case Type::TouchAllAtOnce: return allAtOnce;
        case Type::Keyboard: return keyboard;
        case Type::Custom: break;
    }
    return none;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    return autoreleased(l);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    // claimed_ is left out on purpose of the copy: touches in progress stay with the source.
    l->swallow_ = swallow_;
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    return autoreleased(l);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() const {
    auto* l = create();
    l->onTouchesBegan = onTouchesBegan;
    l->onTouchesMoved = onTouchesMoved;
    l->onTouchesEnded = onTouchesEnded;
    l->onTouchesCancelled = onTouchesCancelled;
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    return autoreleased(l);
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    auto* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& name, std::function<void(EventCustom*)> fn) {
    auto* l = new EventListenerCustom(name);
    l->onEvent = std::move(fn);
    return autoreleased(l);
}

// The event name is the dispatch key, so the copy answers to the same event.
EventListenerCustom* EventListenerCustom::clone() const { return create(getListenerId(), onEvent); }

}  // namespace engine
