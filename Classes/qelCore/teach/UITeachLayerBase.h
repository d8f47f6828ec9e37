#pragma once
// The layer of a running teach (a widget of the UI framework, made by fw::CreateSimpleT): full screen, above
// every form and pop-up, claiming every touch (there is no hit test) and forwarding its touches and frames to
// fw::TeachManager. It holds an inverted clipping node (alpha threshold 0.5): the step types put the
// darkening mask in it and their hole pictures on its stencil, so the mask darkens everything except where
// the holes are opaque.
//
// Whether a claimed touch also reaches the nodes below is decided by the swallow switch at the moment the
// step's callback returns (on: kept from everything below; off: passes through).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIManager.h"

namespace engine {
class ClippingNode;
class Event;
class Touch;
}  // namespace engine

namespace fw {

class UITeachLayerBase : public CreateSimpleT<UITeachLayerBase, UIBase> {
public:
    UITeachLayerBase() = default;
    ~UITeachLayerBase() override;
    bool init() override;

    void update(float dt) override;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Node* getStencil() const { return stencil_; }
    engine::ClippingNode* getClippingNode() const { return clipping_; }
    // Frames since the current step began: 0 in its first update.
    int getStepFrames() const { return stepFrames_; }
    void setStepFrames(int n) { stepFrames_ = n; }

    void setTouchCallBackLocked(bool on) { touchLocked_ = on; }
    bool isTouchCallBackLocked() const { return touchLocked_; }

    // Scratch values of the step types: 0 for a name never set; change adds to a present value only.
    float getDataValueByName(const std::string& name) const;
    void setDataValueByName(const std::string& name, float value);
    void changeDataValueByName(const std::string& name, float delta);

private:
    engine::Node* stencil_ = nullptr;
    engine::ClippingNode* clipping_ = nullptr;
    int32_t stepFrames_ = 0;
    bool touchLocked_ = false;
    std::map<std::string, float> values_;
};

}  // namespace fw
