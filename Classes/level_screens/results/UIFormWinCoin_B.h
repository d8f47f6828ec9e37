#pragma once
// "win_b" (UIFormWinCoin_B): the form that ends every won level. All of its bookkeeping runs while it is
// built: the passed level for the daily missions, the stars of the run shown one after another, the
// stars, best score and unlocked level recorded and saved, 500 of the second currency paid per newly
// earned star, a rewarded video that multiplies that payment (x2, or x5 after the offer was declined
// three times on the newest level), and the stage gift bar of the first twelve levels or the house
// banner. Its next buttons leave through the loading transition to the world map (from level 4 on) or
// straight into the next level.
//
// The form reads the finished run from the running battle layer; opened without one it logs and closes.
// The video pays once: the tap takes the offer's token (the buttons stay off while it is pending), and
// only a result that finds the token pending pays; a second "RewardAD_WinCoin" pays nothing.
#include <functional>
#include <memory>

#include "level_screens/entry/StageGiftNode.h"
#include "level_screens/results/ResultTools.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormWinCoin_B : public fw::CreateSimpleT<UIFormWinCoin_B, fw::UICustomBase>, public StageGiftButtonHolder {
public:
    static constexpr const char* kFormName = "win_b";
    static constexpr int kGoldPerStar = 500;
    static constexpr int kEntryAction = 316;
    // Video placement of the offer and its result event.
    static constexpr int kVideoPlacement = 10;
    static constexpr const char* kVideoEvent = "RewardAD_WinCoin";
    // From this highest unlocked level at opening on, the video is offered and the house banner shown.
    static constexpr int kLastStageGiftLevel = 12;

    explicit UIFormWinCoin_B(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormWinCoin_B() override;
    void onExit() override;

    // The stage gift bar: switches the user touch of "bt11" and keeps fn as what its tap runs.
    void setPassGiftBtnTouchEnable(bool enable, std::function<void()> fn) override;
    // Leaves through the loading transition (the map return mode first).
    void enterToNextScene();

    // Read by tests and the host.
    int32_t topLevelAtOpen() const { return _topLevelAtOpen; }
    int32_t rewardGold() const { return _rewardGold; }
    bool isNewBest() const { return _isNewBest; }
    bool isAdOffered() const { return _isAdOffered; }
    int32_t adMultiplier() const { return _adMultiplier; }
    bool hasRun() const { return hasRun_; }
    const OfferToken& videoToken() const { return *videoToken_; }

private:
    void showStars();
    void reFreshStar();
    void changeADBtnState(bool offered);
    void disposeLevelData();
    void initUI();
    void initUIButton();
    void registerNextBtn(const char* name);
    void registerADBtn(const char* name);
    void passGiftFunc();
    void onVideoWatched();
    void countMissions();
    // The video buttons of the offer on or off (off while the video is pending).
    void setVideoButtons(bool on);

    int32_t _topLevelAtOpen = 0;
    int32_t _rewardGold = 0;
    bool _isNewBest = false;
    bool _isAdOffered = false;
    int32_t _adMultiplier = 2;
    std::function<void()> _passGiftCallback;

    bool hasRun_ = false;       // opened over a running level
    int32_t level_ = 0;         // the level that was won
    int32_t runStars_ = 0;      // the run's stars (0..3)
    int32_t runScore_ = 0;      // the run's final score
    bool left_ = false;         // enterToNextScene ran
    std::shared_ptr<OfferToken> videoToken_ = std::make_shared<OfferToken>();
};

}  // namespace qel
