// The 7-day sign-in forms of SignInManager's run:
//   "qiandao" (UIFormDailySignIn)    the seven day cells (SignInItemNode) and the collect button; the
//                                     rewarded video "RewardAD_SingIn7Day_Video" collects doubled
//   UIFormDailySignIn7Days           a second layout with a marker and an animation per day; no screen
//                                     opens it and it has no form name of its own (it builds the layout
//                                     named by its parameters)
// Collecting grants today's rewards, records the collection and shows the granted list in "mail_get".
// Every collect path asks the manager first: a video result after the button, a second tap or a form
// opened again after today's collection grant nothing, also without a behaviour store or with the
// device clock moved back.
#pragma once

#include <functional>
#include <string>

#include "data/types/RewardTypes.h"
#include "engine/core/Node.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormDailySignIn : public fw::CreateSimpleT<UIFormDailySignIn, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "qiandao";
    static constexpr const char* kVideoEvent = "RewardAD_SingIn7Day_Video";
    static constexpr const char* kRefreshEvent = "RefreshSignInUI";

    explicit UIFormDailySignIn(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormDailySignIn() override;
    void initUI();
    // Collects today's rewards with every count multiplied (the button 1, the video 2); false when
    // nothing was collected.
    bool saveData(int multiplier);
};

class UIFormDailySignIn7Days : public fw::CreateSimpleT<UIFormDailySignIn7Days, fw::UICustomBase> {
public:
    static constexpr const char* kCollectSound = "sounds/ui_daily_paper.mp3";

    explicit UIFormDailySignIn7Days(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormDailySignIn7Days() override;
    void onEnter() override;
    void initUI();
    // Draws the collected days; the newest plays its collecting animation unless still, then done runs.
    void showUI(bool still, std::function<void()> done);
    bool saveData(int multiplier);
    void showUIForBTest();
    void setBtnVisible(const std::string& name, bool on);
    void changeBtn();
    void hideAllBtn();

    bool buttonSwitch = false;
    std::function<void()> closeFunction;
};

// One day cell of "qiandao": a copy of the cell template with the day's reward icons and its look
// (collected, due today, later).
class SignInItemNode : public engine::Node {
public:
    static SignInItemNode* create(int day);
    bool init(int day);
    void initNode();
    fw::UIBase* initReward(const RewardInfo& reward);

    fw::UIBase* getControl() const { return control_; }
    int getDay() const { return day_; }

private:
    fw::UIBase* control_ = nullptr;  // a child
    int day_ = 0;
};

}  // namespace qel
