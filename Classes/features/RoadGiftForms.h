#pragma once
// The road gift's forms:
//   "roadgift"  (UIFormRoadGift)      the announcement of a chain: the three stage levels ("tb6" to "tb8");
//                                     "bt1" and "bt2" hand over to the world map's falling-chest sequence
//   "road_view" (UIFormRoadGiftShow)  the rewards of one stage (check boxes "bt4" to "bt6", "bt2"/"bt3"
//                                     slide to the previous/next stage) and the chain's countdown
//                                     ("or14" to "or19", every second)
//   "dailygift" (UIFormDailyGift)     a closed chest ("or3"); "bt1" opens it: a stage's rewards, or for
//                                     the value 3 one event extra gift drawn by weight; the grant comes
//                                     first, then "mail_get" shows it and the form closes
// Building "roadgift" leaves the chain's clock as it is (the chain started when it was built).
#include <string>
#include <vector>

#include "features/RoadGiftManager.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormRoadGift : public fw::CreateSimpleT<UIFormRoadGift, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "roadgift";
    explicit UIFormRoadGift(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormRoadGift() override;
};

class UIFormRoadGiftShow : public fw::CreateSimpleT<UIFormRoadGiftShow, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "road_view";
    explicit UIFormRoadGiftShow(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormRoadGiftShow() override;
    void onExit() override;

    // The form of a pop-up container (the form or its first child); null when it holds none.
    static UIFormRoadGiftShow* fromPopUp(engine::Node* popUp);

    void initWithStage(RoadGiftManager::RoadLevelGiftType stage);
    void initItem();
    // Slides to the previous (or next) stage, wrapping around.
    void changeState(bool previous);
    // The countdown, once a second.
    void update(float dt) override;

    int shownStage() const { return _stage; }
    const std::string& countdownText() const { return _previousText; }

private:
    int _stage = 0;
    std::vector<fw::UIBase*> _digits;  // children of the form: live as long as it
    std::string _previousText;
};

class UIFormDailyGift : public fw::CreateSimpleT<UIFormDailyGift, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "dailygift";
    static constexpr int kDoubleFromLevel = 31;
    static constexpr int kDoubleCoolDownSeconds = 120;
    static constexpr int kDoublesPerDay = 5;

    explicit UIFormDailyGift(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormDailyGift() override;

    static UIFormDailyGift* fromPopUp(engine::Node* popUp);

    // Prepares the chest of a stage (0-2) or of no stage (3; any other value counts as 3).
    void initUI(RoadGiftManager::RoadLevelGiftType stage);
    // What the open chest gives (the chest's animation calls it when it has played); once.
    void chestOpened();
    // The weighted extra gift: granted and shown; false (nothing granted, the form closes) when no entry
    // has a positive weight.
    bool randReward();
    // Whether the stage's rewards may be doubled by a video now.
    static bool doubleOffered(int stage);

    int stage() const { return _stage; }
    bool opened() const { return _opened; }

private:
    void showAndClose(RewardList rewards, bool offerDouble, bool withStats);
    int _stage = RoadGiftManager::ROAD_GIFT_NONE;
    bool _opened = false;
    bool _granted = false;
};

}  // namespace qel
