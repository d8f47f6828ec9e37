/*
 * Builds a currency counter from a layout control and keeps its two labels in step with the
 * player's balances. Creation writes the balances less the given offsets at once, then queues the
 * registration of two refresh functions on the main thread. When one of the events runs, its
 * function first looks for this node's tag in the shared hold-back list, then rolls its label to
 * the full balance, with the offsets no longer counted. A tag must therefore be removed before the
 * event fires: an update that meets a held tag is skipped, not queued.
 */
#include "ui/MoneyShowNode.h"

#include <algorithm>
#include <memory>

#include "data/player/GameData.h"
#include "engine/core/Scheduler.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"

std::vector<std::string> MoneyShowNode::_notRefreshAtOnceNodeTagVec;

namespace {
const char* const kLayout = "map_b";
const char* const kControl = "or2";
constexpr int kThousandsFrom = 1000000;

fw::UILabelFNT* label(fw::UIBase* control, const char* name) {
    return control ? control->findChildByName<fw::UILabelFNT>(control->getFormName(), name) : nullptr;
}

// Shows a number at once, whatever mode the label is in (its layout may have switched rolling on).
void showNow(fw::UILabelFNT* l, int value) {
    if (!l) return;
    if (l->rollEnabled) {
        l->reset(value);
    } else {
        l->setString(value);
    }
}

// Both refreshes call this before setString, so that rolling is already on when the new value
// arrives.
void startRolling(fw::UILabelFNT* l) {
    l->rollEnabled = true;
    l->rollSteps = MoneyShowNode::kRollSteps;
}
}  // namespace

MoneyShowNode* MoneyShowNode::create(int goldOffset, int secondaryGoldOffset, bool withButton) {
    return engine::createNode<MoneyShowNode>(goldOffset, secondaryGoldOffset, withButton);
}

MoneyShowNode::~MoneyShowNode() = default;

bool MoneyShowNode::init(int goldOffset, int secondaryGoldOffset, bool withButton) {
    if (!engine::Node::init()) return false;
    _control = fw::UIManager::getInstance().createUIControlByName(kLayout, kControl, true);
    // A missing control is not a failure: init still returns true, and the other methods test
    // _control or the label they look up.
    if (_control) {
        _control->setVisible(true);
        _control->setPosition(engine::Vec2(0, 0));
        addChild(_control);
        initUI(goldOffset, secondaryGoldOffset, withButton);
    }
    return true;
}

std::string MoneyShowNode::secondaryGoldText(int value) {
    // The division drops the remainder instead of rounding: 1999999 gives 1999 and so "1999K",
    // while 999999 is still written in full.
    if (value < kThousandsFrom) return std::to_string(value);
    return std::to_string(value / 1000) + "K";
}

void MoneyShowNode::initUI(int goldOffset, int secondaryGoldOffset, bool withButton) {
    if (!_control) return;
    const std::string& form = _control->getFormName();
    if (auto* b = _control->findChildByName<fw::UIButton>(form, "bt1")) {
        b->setVisible(withButton);
        b->setEnableUserTouch(withButton);
    }
    if (fw::UIBase* e = _control->findChildByName(form, "or112")) e->setVisible(!withButton);
    GameData* data = GameData::getInstance();
    showNow(label(_control, "tb2"), data->gold - goldOffset);
    if (auto* l = label(_control, "tb10")) {
        const int v = data->getNewSaveData(NEW_SAVE_SECONDARY_GOLD) - secondaryGoldOffset;
        // The limit applies to the reduced value: a balance of 1000500 with an offset of 600 shows
        // 999900 in digits.
        if (v < kThousandsFrom) {
            showNow(l, v);
        } else {
            l->setString(secondaryGoldText(v));
        }
    }
    // Registered on the next tick, with the control as owner: its entries go when it leaves the scene.
    fw::UIBase* control = _control;
    // The queued function captures raw pointers, which keep nothing alive, so it checks the
    // control and this node through weak tokens before touching either.
    std::weak_ptr<fw::NullClass> controlAlive = control->lifeToken();
    std::weak_ptr<int> alive = _life;
    engine::Scheduler::runOnMainThread([this, control, controlAlive, alive] {
        if (controlAlive.expired() || alive.expired()) return;
        fw::UIManager& ui = fw::UIManager::getInstance();
        // The node is checked again at each event, as it can go after the registration.
        ui.registerUIRefreshFunctionWithName("updateCoinUI", control, [this, alive] {
            if (!alive.expired()) refreshCoins();
        });
        ui.registerUIRefreshFunctionWithName("UpdateSecondaryGoldUI", control, [this, alive] {
            if (!alive.expired()) refreshSecondaryGold();
        });
    });
}

void MoneyShowNode::refreshCoins() {
    // Returning before the label is touched leaves the old number standing while the tag is held.
    if (isNotRefreshUIAtOnce(_controlTag)) return;
    fw::UILabelFNT* l = label(_control, "tb2");
    if (!l) return;
    startRolling(l);
    l->setString(GameData::getInstance()->gold);
}

void MoneyShowNode::refreshSecondaryGold() {
    if (isNotRefreshUIAtOnce(_controlTag)) return;
    fw::UILabelFNT* l = label(_control, "tb10");
    if (!l) return;
    startRolling(l);
    GameData* data = GameData::getInstance();
    const int v = data->getNewSaveData(NEW_SAVE_SECONDARY_GOLD);
    if (v < kThousandsFrom) {
        l->setString(v);
    } else {
        l->setString(data->getSecondaryGoldByString());
    }
}

fw::UIBase* MoneyShowNode::getFlyTargetUINode(bool coins) {
    if (!_control) return nullptr;
    return _control->findChildByName(_control->getFormName(), coins ? "or104" : "or105");
}

void MoneyShowNode::setControlTag(const std::string& tag) {
    if (!tag.empty()) _controlTag = tag;
}

void MoneyShowNode::addControlRollTag(const std::string& tag) {
    // An empty tag would hold back every counter that has none.
    if (!tag.empty() && !isNotRefreshUIAtOnce(tag)) _notRefreshAtOnceNodeTagVec.push_back(tag);
}

// Holds are not counted: one removal releases a tag however often it was added. The label is not
// refreshed here, so it changes at the next event.
void MoneyShowNode::removeControlRollTag(const std::string& tag) {
    auto& v = _notRefreshAtOnceNodeTagVec;
    v.erase(std::remove(v.begin(), v.end(), tag), v.end());
}

bool MoneyShowNode::isNotRefreshUIAtOnce(const std::string& tag) {
    const auto& v = _notRefreshAtOnceNodeTagVec;
    return std::find(v.begin(), v.end(), tag) != v.end();
}
