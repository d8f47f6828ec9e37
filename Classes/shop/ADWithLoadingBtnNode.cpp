/*
 * Wraps two controls built by ShopServices in engine nodes and connects their buttons to functions
 * the owner passes in. Each init() stores those functions before initNode() binds the callbacks
 * that read them through the node. In the first node both the start-up check and every tap go
 * through checkNet(), which runs the given function at once or shows the waiting look and polls.
 * In the second a single flag, flipped by the check box, decides through changeBtn() which button
 * can be seen and touched.
 */
#include "shop/ADWithLoadingBtnNode.h"

#include <utility>

#include "platform/QelSDK.h"
#include "shop/ADs.h"
#include "shop/ShopServices.h"

namespace {

// Builds the layout's control as the node's only child, at the node's origin; null when it is missing.
engine::Node* addControl(engine::Node* node, const char* layout, const char* control) {
    engine::Node* c = ShopServices::get().createControl(layout, control);
    if (!c) return nullptr;
    c->setVisible(true);
    c->setPosition(engine::Vec2(0, 0));
    node->addChild(c);
    return c;
}

}  // namespace

// ---- ADWithLoadingBtnNode --------------------------------------------------------------------------

ADWithLoadingBtnNode* ADWithLoadingBtnNode::create(std::function<void()> action) {
    return engine::createNode<ADWithLoadingBtnNode>(std::move(action));
}

// Succeeds even without a control: control_ then stays null and initNode(), which searches under
// it, is skipped.
bool ADWithLoadingBtnNode::init(std::function<void()> action) {
    if (!engine::Node::init()) return false;
    action_ = std::move(action);
    control_ = addControl(this, kLayout, kControl);
    if (control_) initNode();
    return true;
}

bool ADWithLoadingBtnNode::videoReady() const { return QelSDK::hasRewardAd(ADs::kFreeVideoTag); }

void ADWithLoadingBtnNode::initNode() {
    ShopServices& ui = ShopServices::get();
    engine::Node* b = ui.findElement(control_, kLayout, kButton);
    // An element of that name that is not a button counts as missing, and the null button_ is what
    // the delayed step below tests.
    button_ = b && ui.isButton(b) ? b : nullptr;
    if (button_) {
        ui.setUserTouch(button_, false);
        // A tap while a video is ready runs the action; without one it shows the waiting look again.
        ui.setTapCallback(button_, [this] { checkNet(action_); });
    }
    checkNet([this] {
        if (!button_) return;
        scheduleOnce([this](float) { ShopServices::get().setUserTouch(button_, true); }, kTouchDelaySeconds, "delay");
    });
}

void ADWithLoadingBtnNode::checkNet(std::function<void()> fn) {
    if (videoReady()) {
        if (fn) fn();
        return;
    }
    shopui::showLoadingTips(control_, kLayout, kButton, kWaitingLook, true);
    // The poll does not run fn. It reports false while no video is ready and true once the waiting
    // look is taken down, so the player has to tap for the action.
    shopui::runCheckNetSchedule(
        this,
        [this] {
            if (!videoReady()) return false;
            shopui::showLoadingTips(control_, kLayout, kButton, kWaitingLook, false);
            return true;
        },
        kPollSeconds, kPollRepeats);
}

// ---- CheckDoubleADBtnGroupNode ---------------------------------------------------------------------

CheckDoubleADBtnGroupNode* CheckDoubleADBtnGroupNode::create(std::function<void()> a, std::function<void()> b) {
    return engine::createNode<CheckDoubleADBtnGroupNode>(std::move(a), std::move(b));
}

bool CheckDoubleADBtnGroupNode::init(std::function<void()> a, std::function<void()> b) {
    if (!engine::Node::init()) return false;
    actionA_ = std::move(a);
    actionB_ = std::move(b);
    control_ = addControl(this, kLayout, kControl);
    if (control_) initNode();
    return true;
}

void CheckDoubleADBtnGroupNode::initNode() {
    ShopServices& ui = ShopServices::get();
    // The handlers test the stored function because calling an empty std::function throws.
    if (engine::Node* b1 = ui.findElement(control_, kLayout, "bt1"))
        ui.setTapCallback(b1, [this] {
            if (actionA_) actionA_();
        });
    if (engine::Node* b2 = ui.findElement(control_, kLayout, "bt2"))
        ui.setTapCallback(b2, [this] {
            if (actionB_) actionB_();
        });
    // Sets the starting look before the box is bound: toggleOn_ is false, so "bt1" shows and "bt2"
    // is hidden.
    changeBtn();
    if (engine::Node* box = ui.findElement(control_, kLayout, "bt3")) {
        ui.bindCheckBox(box, toggleOn_, [this] {
            // The flag is flipped here, not read from the box, so it matches the tick only if this
            // runs once per change.
            toggleOn_ = !toggleOn_;
            changeBtn();
        });
    }
}

void CheckDoubleADBtnGroupNode::changeBtn() {
    setBtnVisible("bt1", !toggleOn_);
    setBtnVisible("bt2", toggleOn_);
}

void CheckDoubleADBtnGroupNode::setBtnVisible(const std::string& name, bool show) {
    ShopServices& ui = ShopServices::get();
    engine::Node* b = ui.findElement(control_, kLayout, name);
    if (!b || !ui.isButton(b)) return;
    b->setVisible(show);
    ui.setUserTouch(b, show);
}
