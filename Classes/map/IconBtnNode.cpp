/*
 * Builds a side button from a shared layout control and dresses it from the table record of its
 * kind. init() creates the control and initNode() applies the record's action, animations and form
 * name. What a tap does is set separately, through setClickFunction or registerOnlyPopForm.
 */
#include "map/IconBtnNode.h"

#include "data/rundata/RDMapIconBtnData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

namespace qel {

IconBtnNode* IconBtnNode::create(MapSaleProductType kind) { return engine::createNode<IconBtnNode>(kind); }

IconBtnNode::~IconBtnNode() = default;

bool IconBtnNode::init(MapSaleProductType kind) {
    if (!engine::Node::init()) return false;
    kind_ = kind;
    control_ = fw::UIManager::getInstance().createUIControlByName(kLayout, kControl, true);
    if (!control_) {
        engine::logError("side button %d: the layout \"%s\" has no control \"%s\"", static_cast<int>(kind), kLayout,
                         kControl);
        // Still a success: the node exists without a control, and element() then returns null,
        // which the other methods check for.
        return true;
    }
    control_->setVisible(true);
    control_->setPosition(engine::Vec2(0, 0));
    addChild(control_);
    initNode();
    return true;
}

fw::UIBase* IconBtnNode::element(const char* name) const {
    return control_ ? control_->findChildByName(control_->getFormName(), name) : nullptr;
}

void IconBtnNode::initNode() {
    auto* table = RunDataManager::getInstance().getTable<RDMapIconBtnData>(RunDataManager::MAP_ICON_BTN);
    const MapIconBtnInfo* record = table ? table->getIconBtnInfo(kind_) : nullptr;
    if (!record) {
        engine::log("side button %d: no record in editor table %d; the button stays bare",
                         static_cast<int>(kind_), RDMapIconBtnData::kEditorTable);
        return;
    }
    // Kept for registerOnlyPopForm; without a record it stays empty.
    formName_ = record->form;
    if (fw::UIBase* e = element("or12")) {
        // An action of -1 in the record means that none is played.
        if (record->action != -1) {
            if (engine::FiniteTimeAction* a = fw::TavoActionDataManager::getInstance().getGameActionBy(record->action))
                e->runAction(a);
        }
    }
    if (fw::UIBase* b = element("bt5")) {
        CommonTools::changeAnimation(b, record->buttonAnimation);
        // click_ is looked up at tap time, so it can be set or replaced after init(); until then a
        // tap does nothing.
        b->setTouchEndCallback([this](fw::UIBase*) {
            if (click_) click_();
        });
    }
    if (fw::UIBase* d = element("or13")) CommonTools::changeAnimation(d, record->labelAnimation);
}

void IconBtnNode::registerOnlyPopForm() {
    click_ = [this] { fw::UIManager::getInstance().popUpFormByName(formName_, false); };
}

void IconBtnNode::setLabelString(const std::string& text) {
    // The cast gives null both for a missing element and for one that is not a TTF label.
    auto* l = dynamic_cast<fw::UILabelTTF*>(element("tb6"));
    if (!l) return;
    if (!l->isVisible()) l->setVisible(true);
    l->setString(text);
}

void IconBtnNode::setTipsVisible(bool visible) {
    if (fw::UIBase* tip = element("or24")) tip->setVisible(visible);
}

void IconBtnNode::registerTipsVisibleCallback(const std::string& event, std::function<bool()> test) {
    fw::UIBase* tip = element("or24");
    if (event.empty() || !test || !tip) return;
    fw::UIManager& ui = fw::UIManager::getInstance();
    // The tip owns the registration, which ties the handler to the element whose plain pointer it
    // captures.
    ui.registerUIRefreshFunctionWithName(event, tip, [tip, test] { tip->setVisible(test()); });
    // Fires the event for its other listeners too, not just for this tip.
    ui.callUIRefreshFunctionsWithName(event, true);
}

}  // namespace qel
