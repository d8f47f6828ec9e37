/*
 * Keeps the node an action runs on, and scales time for a wrapped action: Speed passes start, stop
 * and step on to it.
 */
#include "engine/actions/Action.h"

#include "engine/core/Node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target_ = target;
}

// originalTarget_ stays set, so it still tells the node after the stop.
void Action::stop() { target_ = nullptr; }

Speed* Speed::create(Action* inner, float speed) {
    if (!inner) return nullptr;
    auto* s = new Speed();
    s->inner_ = inner;
    s->speed_ = speed;
    return autoreleased(s);
}

Speed::~Speed() = default;

Speed* Speed::clone() const { return create(inner_->clone(), speed_); }

Speed* Speed::reverse() const {
    Action* r = inner_->reverse();
    return r ? create(r, speed_) : nullptr;
}

bool Speed::isDone() const { return inner_->isDone(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

// At speed_ 2, a dt of 0.1 advances the inner action by 0.2.
void Speed::step(float dt) { inner_->step(dt * speed_); }

}  // namespace engine
