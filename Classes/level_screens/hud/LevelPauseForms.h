#pragma once
// The level's pause pop-up and the paid-level quit notice:
//   "option_2"   (UIFormPause)      switches for sounds ("bt3"), music ("bt2") and notifications ("bt5"),
//                                   each stored at once (a ticked box means off), and the quit button
//                                   "bt4": a paid level (no unlimited energy) shows "tower_fail" first,
//                                   anything else goes through the loading transition to the map
//   "tower_fail" (UIFormTowerFail)  "bt1" breaks a heart ("shibai_xinsui" in "or6") and then goes to
//                                   the map, counting the level as lost after more than 30 s in it
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormPause : public fw::CreateSimpleT<UIFormPause, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "option_2";
    explicit UIFormPause(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormPause() override;
    void quit();
};

class UIFormTowerFail : public fw::CreateSimpleT<UIFormTowerFail, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "tower_fail";
    // The HUD's seconds above which leaving counts as a loss.
    static constexpr int kLossSeconds = 30;
    explicit UIFormTowerFail(fw::CustomControlCreateFuncParameters&& params);
    void initUI();
    // The heart has broken (or cannot be shown): count the loss when due, then the map.
    void leaveToMap();
    bool leaving() const { return leaving_; }

private:
    bool leaving_ = false;
};

// Leaves the level for the world map through the loading transition (win streak and map return mode 0).
void leaveLevelToMap();

}  // namespace qel
