/*
 * Builds a button node in steps: create() makes the control and stores the click function, and
 * registerUIControl() must follow before a tap has any effect. registerTipCallback() works
 * independently of that. Without a control both return at once.
 */
#include "map/MainMapMovableBtnNode.h"

#include "qelCore/ui/UIManager.h"
#include "ui/CommonTools.h"

namespace qel {

MainMapMovableBtnNode* MainMapMovableBtnNode::create(MovableBtnType type, std::function<void()> click) {
    auto* n = new MainMapMovableBtnNode();
    if (!n->init(type, std::move(click))) {
        // Not yet autoreleased at this point, so a failed node is deleted directly.
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

MainMapMovableBtnNode::~MainMapMovableBtnNode() = default;

bool MainMapMovableBtnNode::init(MovableBtnType type, std::function<void()> click) {
    if (!engine::Node::init()) return false;
    type_ = type;
    click_ = std::move(click);
    control_ = fw::UIManager::getInstance().createUIControlByName("node_list", "or10", true);
    if (control_) {
        control_->setVisible(true);
        control_->setPosition(engine::Vec2(0, 0));
        addChild(control_);
    }
    return true;
}

void MainMapMovableBtnNode::registerUIControl() {
    if (!control_) return;
    const std::string& form = control_->getFormName();
    fw::UIBase* button = control_->findChildByName(form, "bt5");
    if (button) {
        button->setTouchEndCallback([this](fw::UIBase*) {
            if (click_) click_();
        });
        CommonTools::changeAniAction(button, 0);
    }
    if (fw::UIBase* glow = control_->findChildByName(form, "or13")) CommonTools::changeAniAction(glow, 0);
}

void MainMapMovableBtnNode::registerTipCallback(const std::string& event, std::function<bool()> test) {
    if (event.empty() || !test || !control_) return;
    // The token is checked before the plain control pointer is used, since the event may arrive
    // after this node is destroyed. The tip is looked up at each event, so a layout without "or24"
    // is simply left alone.
    std::weak_ptr<char> alive = life_;
    fw::UIBase* control = control_;
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName(event, control_, [alive, control, test] {
        if (alive.expired()) return;
        if (fw::UIBase* tip = control->findChildByName(control->getFormName(), "or24")) tip->setVisible(test());
    });
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, true);
}

}  // namespace qel
