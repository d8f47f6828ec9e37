/*
 * Keeps a small energy display in step with the player's data. Creation attaches the layout
 * control, draws the state at once and registers two named refreshes one tick later. Each refresh
 * reads the current energy or countdown afresh and looks its elements up by name, skipping one
 * that is missing. The node stores no energy value of its own, so a refresh can run at any time.
 */
#include "level_screens/entry/EnergyTimerNode.h"

#include <string>

#include "data/player/EnergyTimerManager.h"
#include "data/player/GameData.h"
#include "engine/core/Scheduler.h"
#include "level_screens/entry/EntryControl.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"

// The limit lies between 4 and 5. With limited energy and the hint allowed, 4 shows count, hint
// and countdown, while 5 shows count, full text and the hint's replacement. Unlimited energy hides
// count, full text and hint whatever the number is, but keeps the countdown.
EnergyTimerNode::Visibility EnergyTimerNode::visibilityFor(int energy, bool unlimited, bool buyHintAllowed) {
    Visibility v;
    v.count = !unlimited;
    v.unlimited = unlimited;
    v.full = !unlimited && energy > 4;
    v.buyHint = buyHintAllowed && !unlimited && energy <= 4;
    v.noHint = !v.buyHint;
    v.countdown = unlimited || energy <= 4;
    return v;
}

EnergyTimerNode* EnergyTimerNode::create(bool buyHintAllowed) {
    return engine::createNode<EnergyTimerNode>(buyHintAllowed);
}

EnergyTimerNode::~EnergyTimerNode() = default;

bool EnergyTimerNode::init(bool buyHintAllowed) {
    if (!engine::Node::init()) return false;
    _buyHintAllowed = buyHintAllowed;
    _control = entryui::attachControl(this, kLayout, kControl);
    if (_control) initUI();
    return true;
}

void EnergyTimerNode::initUI() {
    if (!_control) return;
    refreshEnergy();
    refreshCountdown();
    fw::UIBase* control = _control;
    // The tick may come after the control or this node is gone, so both tokens are checked before
    // either pointer is used.
    std::weak_ptr<fw::NullClass> controlAlive = control->lifeToken();
    std::weak_ptr<int> alive = _life;
    engine::Scheduler::runOnMainThread([this, control, controlAlive, alive] {
        if (controlAlive.expired() || alive.expired()) return;
        fw::UIManager& ui = fw::UIManager::getInstance();
        ui.registerUIRefreshFunctionWithName("UpdateEnergyUI", control, [this, alive] {
            if (!alive.expired()) refreshEnergy();
        });
        // Picks up an energy change made between the first drawing in initUI and this tick, when
        // nothing was registered yet.
        ui.callUIRefreshFunctionsWithName("UpdateEnergyUI", true);
        ui.registerUIRefreshFunctionWithName("RefreshEnergyTTF", control, [this, alive] {
            if (!alive.expired()) refreshCountdown();
        });
    });
}

void EnergyTimerNode::refreshEnergy() {
    if (!_control) return;
    const GameData* data = GameData::getInstance();
    const Visibility v = visibilityFor(data->towerPower, data->isBoundlessPower, _buyHintAllowed);
    const std::string& form = _control->getFormName();
    if (auto* l = _control->findChildByName<fw::UILabelBase>(form, "tb7")) {
        l->setVisible(v.count);
        l->setString(std::to_string(data->towerPower));
    }
    if (fw::UIBase* e = _control->findChildByName(form, "or99")) e->setVisible(v.unlimited);
    if (fw::UIBase* e = _control->findChildByName(form, "tb9")) e->setVisible(v.full);
    if (fw::UIBase* e = _control->findChildByName(form, "bt8")) {
        e->setVisible(v.buyHint);
        e->setEnableUserTouch(v.buyHint);
    }
    if (fw::UIBase* e = _control->findChildByName(form, "or100")) e->setVisible(v.noHint);
    if (fw::UIBase* e = _control->findChildByName(form, "tb8")) e->setVisible(v.countdown);
}

void EnergyTimerNode::refreshCountdown() {
    if (!_control) return;
    if (auto* l = _control->findChildByName<fw::UILabelBase>(_control->getFormName(), "tb8"))
        l->setString(EnergyTimerManager::getInstance().getCountdownText());
}
