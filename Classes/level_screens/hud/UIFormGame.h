#pragma once
// The level scene's root form "battleui_b": the battle layer under "tb1" (at 1.08), the level number
// ("tb3"), one booster button per in-level booster kind (holders "or24".."or31"), the pause button "bt1"
// (opens "option_2") and the skip button "bt12" of the end-of-level bonus. Around the level it runs the
// banner (closed while any pop-up is up), the level music, a seconds counter, the hourly expiry of
// time-limited boosters (held back while a booster is aimed) and a one-time hint on a booster button
// when exactly 3 moves are left. The tutorial steps use its cell conversions and touch hand-over.
//
// Refresh events it registers (owner: the form): "ClosePopUpForm", "ResetAlreadyPromptItem",
// "CloseBannerForLoadingScene".
//
// Life: built by the form registry as the level scene's root form; it lives as long as the scene.
// Posted steps (the expiry check, the skip of the bonus, the removal of the hint) hold a life token or
// the node they act on.
#include <cstdint>
#include <string>
#include <vector>

#include "board/play/Board.h"
#include "data/types/RewardTypes.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormPropButtonGroup;

class UIFormGame : public fw::CreateSimpleT<UIFormGame, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "battleui_b";
    static constexpr const char* kBannerKey = "HideOrShowBanner";
    static constexpr const char* kSecondsKey = "GameContinueTimer";
    static constexpr const char* kExpiryKey = "UpdateTimeLimitProp";
    static constexpr int kBannerActionTag = 1231241;
    static constexpr int kBannerPosition = 4;

    explicit UIFormGame(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormGame() override;
    void onEnter() override;

    void initUI();
    void playMusic();
    void updateTimeLimitProp(float dt);
    void promptItem();
    void clearPromptAni();
    void hidePropBtnForSkipSettle();
    engine::Vec2 convertIntPosToPos(const IntPos& cell) const;
    IntPos covertPosToIntPos(const engine::Vec2& point) const;
    bool handleTouchBegin(const engine::Vec2& point);
    void handleTouchMove(const engine::Vec2& point);
    void clickPropBtn(GamePropsType kind);
    void cutdownTimeTb(const std::string& element, int elapsed);
    // The one-hour countdown text of cutdownTimeTb.
    static std::string countdownText(int elapsed);

    // The booster button of a kind, or null.
    UIFormPropButtonGroup* buttonOf(GamePropsType kind) const;
    const std::vector<UIFormPropButtonGroup*>& buttons() const { return propButtons_; }
    // The world scale of the current board as drawn (1 without a running level).
    static float boardScale();

    bool propInUse = false;
    int32_t secondsPlayed = 0;
    bool promptShown = false;
    bool bannerShown = true;

private:
    void watchBanner();
    fw::UIBase* child(const std::string& name) { return findChildByName(kFormName, name); }

    std::vector<UIFormPropButtonGroup*> propButtons_;  // owned by their holder elements
};

}  // namespace qel
