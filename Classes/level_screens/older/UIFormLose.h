#pragma once
// Two older level-failed forms, built whole though the form registry holds neither (the level-failed
// form in use is "retry_1"):
// - UIFormLose: retry, map and tower buttons, a free-coins video and, after two losses in a row, a retry
//   video that adds a random pre-level booster. Its layout is "lose".
// - UIFormVideo_Lose: a rewarded video for a random reward of the lose-video table after a loss. Its
//   layout is "video_lose".
// Each video result grants once, and only for the video the form asked for.
#include <memory>

#include "level_screens/results/ResultTools.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormLose : public fw::CreateSimpleT<UIFormLose, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "lose";
    static constexpr int kFreeCoinsPlacement = 5;
    static constexpr int kRetryPlacement = 7;
    static constexpr int kFreeCoins = 10;

    explicit UIFormLose(fw::CustomControlCreateFuncParameters&& params);
    void onEnter() override;

    void initUI();
    // The retry: the pre-level form of the level just lost (map return mode 1).
    void enterToNextScene();
    // The retry video after two losses in a row; false when it is not offered.
    bool initRetryADUI();
    // The free-coins video (only when the retry video is not offered).
    void initFreeADUI();
    void changeBtnStateForAD(bool freeVideo, bool retryVideo);
    void DataRecord();

    bool retryVideoOffered() const { return retryVideo_; }
    bool freeVideoOffered() const { return freeVideo_; }

private:
    void registerRepeatButton(const char* name);
    void freeCoinsReward();
    void allVideoButtonsOff();

    bool retryVideo_ = false;
    bool freeVideo_ = false;
    std::shared_ptr<OfferToken> retryToken_ = std::make_shared<OfferToken>();
    std::shared_ptr<OfferToken> coinsToken_ = std::make_shared<OfferToken>();
};

class UIFormVideo_Lose : public fw::CreateSimpleT<UIFormVideo_Lose, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "video_lose";
    static constexpr const char* kRewardEvent = "RewardAD_Lose_Video";
    static constexpr int kPlacement = 13;

    explicit UIFormVideo_Lose(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormVideo_Lose() override;

    void initUI();
    // Grants one entry of the lose-video table drawn by weight, shows it in "mail_get" and closes the
    // form; with no positive weight nothing is granted and the form closes. The entry index, or -1.
    int randReward();

private:
    void reward();

    std::shared_ptr<OfferToken> token_ = std::make_shared<OfferToken>();
};

}  // namespace qel
