#pragma once
// The two small dialogs around ads:
//   "ad_tips" (UIFormAdTips)   the hint: "bt1" accepts fewer interstitials (one in three level ends until
//                               the next day) and shows the remove-ads offer "gift_4" as an automatic offer;
//                               "bt2" and "bt3" only stop taking touches (their layout actions close it).
//   "watchad" (UIFormWatchAD)  free coins for a rewarded video (placement 6): "bt2" asks for the video
//                               once (it takes no more touches after its tap); the payment's video handler
//                               grants the 10 gold and the day's count with the answered request, and the
//                               form shows the reward in "mail_get" and closes.
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormAdTips : public fw::CreateSimpleT<UIFormAdTips, fw::UICustomBase> {
public:
    explicit UIFormAdTips(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormAdTips() override;
    void initUI();
    // "bt1": the hint taken.
    void accept();
};

class UIFormWatchAD : public fw::CreateSimpleT<UIFormWatchAD, fw::UICustomBase> {
public:
    static constexpr const char* kRewardEvent = "RewardAD_WatchAD_Form";

    explicit UIFormWatchAD(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormWatchAD() override;
    void initUI();
    // "bt2": asks for the video.
    void watch();
    // The watched video: its reward shown, the form closed.
    void onRewarded();
};

}  // namespace qel
