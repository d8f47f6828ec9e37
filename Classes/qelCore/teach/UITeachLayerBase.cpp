/*
 * Turns the events of one full-screen layer into calls on TeachManager and owns what the steps
 * draw and remember: a clipping node with its stencil, a frame counter and named scratch values.
 * init must succeed before steps use the clipping node or stencil, which are null until then.
 */
#include "qelCore/teach/UITeachLayerBase.h"

#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/ClippingNode.h"
#include "qelCore/teach/TeachManager.h"

namespace fw {

UITeachLayerBase::~UITeachLayerBase() {
    // Expires the life tokens first, so a removal already posted by setTeachEnd sees that this
    // layer is gone.
    life_.reset();
    TeachManager::getInstance().layerDestroyed(this);
}

bool UITeachLayerBase::init() {
    if (!UIBase::init()) return false;
    setUIElementName("_teach", "_teach");
    setContentSize(engine::Director::getInstance().getWinSize());

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // The lambdas go through the virtual handlers, so a subclass override receives the touches
    // too.
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    setTouchListener(listener);
    setSwallowTouches(true);
    engine::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                 this);

    scheduleUpdate();

    clipping_ = engine::ClippingNode::create();
    addChild(clipping_);
    clipping_->setInverted(true);
    clipping_->setAlphaThreshold(0.5f);
    stencil_ = engine::Node::create();
    clipping_->setStencil(stencil_);
    return true;
}

void UITeachLayerBase::update(float dt) {
    TeachManager& runner = TeachManager::getInstance();
    // If the step advances inside the update, its count was just set to 0; adding 1 here would
    // make its first update see 1. The layer outlives a teach that ends in this call, since its
    // removal waits for the next tick.
    const uint64_t serial = runner.getStepSerial();
    runner.update(this, dt);
    // A step entered inside this update starts counting at its own first update.
    if (runner.getStepSerial() == serial) ++stepFrames_;
}

bool UITeachLayerBase::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    return TeachManager::getInstance().doTouchBegan(this, touch, event);
}

void UITeachLayerBase::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    TeachManager::getInstance().doTouchMoved(this, touch, event);
}

void UITeachLayerBase::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    TeachManager::getInstance().doTouchEnded(this, touch, event);
}

// Looks up without inserting, so reading a name does not create it and a later
// changeDataValueByName on it still does nothing.
float UITeachLayerBase::getDataValueByName(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0.f : it->second;
}

void UITeachLayerBase::setDataValueByName(const std::string& name, float value) {
    values_[name] = value;
}

void UITeachLayerBase::changeDataValueByName(const std::string& name, float delta) {
    auto it = values_.find(name);
    if (it != values_.end()) it->second += delta;
}

}  // namespace fw
