/*
 * Carries out actions that have no duration: step marks the action done and calls update, where
 * the subclass does its work on the target. A Sequence or Spawn calls update without going through
 * step, so the effect has to live in update and can't rely on done_. The create functions hand
 * back autoreleased objects, so a caller that keeps one must retain it.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/actions/ActionTargets.h"
#include "engine/core/Node.h"

namespace engine {
namespace {
template <class T>
T* made(T* a) {
    return autoreleased(a);
}
}  // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Without this reset an action started a second time would already report itself as done.
    done_ = false;
}

void ActionInstant::step(float) {
    // Set before update, because a callback run there may release this action, and a later write
    // to done_ would touch freed memory.
    done_ = true;
    update(1.f);
}

Show* Show::create() { return made(new Show()); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return made(new Hide()); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return made(new ToggleVisibility()); }
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& p) {
    auto* a = new Place();
    a->position_ = p;
    return made(a);
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return made(a);
}
void CallFunc::update(float) { execute(); }
void CallFunc::execute() {
    if (!fn_) return;
    auto fn = fn_;  // the function may release this action
    fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return made(a);
}
void CallFuncN::update(float) {
    if (!fn_) return;
    // The callback may remove the node and drop its last reference; this one keeps the node alive
    // until the callback returns.
    RefPtr<Node> keep(target_);
    // Copied for the same reason as in CallFunc::execute.
    auto fn = fn_;
    fn(target_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return made(a);
}
void RemoveSelf::update(float) {
    if (!target_) return;
    // The parent may hold the last reference, so the node is kept alive until the removal is
    // complete.
    RefPtr<Node> keep(target_);
    target_->removeFromParentAndCleanup(cleanup_);
}

FlipX* FlipX::create(bool f) {
    auto* a = new FlipX();
    a->flipped_ = f;
    return made(a);
}
void FlipX::update(float) { targets::setFlipped(target_, true, flipped_); }

FlipY* FlipY::create(bool f) {
    auto* a = new FlipY();
    a->flipped_ = f;
    return made(a);
}
void FlipY::update(float) { targets::setFlipped(target_, false, flipped_); }

}  // namespace engine
