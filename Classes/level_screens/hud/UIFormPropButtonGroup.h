#pragma once
// One in-level booster button of the HUD "battleui_b": the control "or1" of the layout "bt_it_lsb" with
// the booster's picture ("or2"), its stock ("or3"/"tb1"), its time-limited entries ("or4"/"tb3") with
// the one-hour countdown of the oldest ("or5"/"tb2"), a lock ("or7") or tutorial mark ("or8"), and the
// buy button "bt2" when nothing is left. A tap hands the kind to the battle layer, which aims the
// booster or opens the booster shop "itemshop_1"; a tap on a locked button opens the tip "item_tips".
//
// Counts follow the named refresh event "updatePropsUI" (fired by the player data whenever a booster's
// stock or time-limited list changes, so a purchase in the booster shop lands here by itself).
//
// Life: the node is its holder element's child; its schedule and the refresh registration end with it.
#include <string>

#include "data/types/RewardTypes.h"
#include "engine/core/Node.h"

namespace fw {
class UIBase;
}

namespace qel {

class UIFormPropButtonGroup : public engine::Node {
public:
    enum PropBtnState { PROP_BTN_NORMAL = 0, PROP_BTN_LOCKED = 1, PROP_BTN_TEACH = 2 };
    static constexpr const char* kLayout = "bt_it_lsb";
    static constexpr const char* kControl = "or1";
    static constexpr const char* kTipForm = "item_tips";

    // A level flow owns the screen (a booster flow, item flights, the result forms): the booster buttons
    // ignore clicks.
    static bool _isPopupForm;
    // A booster is being aimed: the periodic refresh of time-limited boosters waits.
    static bool _isPopItemUse;

    // A new button of that kind (autoreleased), or null.
    static UIFormPropButtonGroup* create(GamePropsType kind);
    ~UIFormPropButtonGroup() override;

    bool initWithLevelId(GamePropsType kind);
    void changeState(PropBtnState state);
    // The count-dependent display (normal state only).
    void refreshUIState();
    void updateTimeLimitProp(float dt);
    void clickPropBtn();
    void showUnlockTips();
    void hideForSkipSettle();

    GamePropsType getKind() const { return kind_; }
    PropBtnState getState() const { return state_; }
    // The control (null when the layout has none) and its element of that name.
    fw::UIBase* getControl() const { return control_; }
    fw::UIBase* element(const std::string& name) const;

protected:
    UIFormPropButtonGroup() = default;

private:
    bool initUI();
    void show(const char* name, bool on) const;

    fw::UIBase* control_ = nullptr;  // a child of this node
    GamePropsType kind_ = GAME_PROPS_NONE;
    PropBtnState state_ = PROP_BTN_NORMAL;
};

}  // namespace qel
