#pragma once
// The home screen "map_b", root form of the world-map scene: the world map in "tb1", the coin counter
// ("or102"), the energy countdown ("or103"), the mail dot ("or107"), the side offer buttons and the
// platform's house-ad icon ("or60"). Each entry runs a fixed sequence across frames: the map on the
// right level, the daily coins, the sign-in, the newly won stars, the queued pop-ups one at a time, the
// unlock of a new level and its pre-level form; touches stay off until that sequence has ended.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "map/IconBtnNode.h"
#include "qelCore/ui/UIManager.h"

namespace engine {
class Node;
}

namespace qel {

class ScrollMap;
class UIFormLvButton;

// The fly-to-button icons: 0 the gift packs, 2 the super-discount gift, 4 the event gift pack.
enum FlyIconID : int32_t {
    FLY_ICON_GIFT_PACKS = 0,
    FLY_ICON_SUPER_DISCOUNT = 2,
    FLY_ICON_EVENT_GIFT = 4,
};

class UIFormMainMenu_B : public fw::CreateSimpleT<UIFormMainMenu_B, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "map_b";
    static constexpr int kSignInLevel = 12;
    static constexpr int kDailyCoins = 20;
    static constexpr int kFreeVideoCoins = 10;
    static constexpr int kFreeVideosPerDay = 4;
    static constexpr const char* kMoneyNodeTag = "MainMenuMoneyNodeTag";
    static constexpr const char* kMapIconName = "mapicon";

    explicit UIFormMainMenu_B(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormMainMenu_B() override;
    void onEnter() override;
    void onExit() override;

    // The open home screen's form, or null.
    static UIFormMainMenu_B* current();

    void missionOpen();
    void initUI();
    void registerOptionBtn();
    // Starts the entry sequence.
    void initMap();
    void isPopDailySignInForm(std::function<void()> next);
    void flyStars(UIFormLvButton* button, std::function<void()> next);
    void popPimbraIconAd();
    void updatePimbraIconAdPop(float dt);
    // The daily coins (step 3 of the entry), then next.
    void giveDailyCoins(std::function<void()> next);
    // The reward of a finished free-coins video.
    void onFreeVideoReward();
    void showRoadGift();

    // ---- the pop-up queue ----
    void checkPopForm();
    void updatePopForm(float dt);
    void registerExitCallbackForFlyIcon(fw::UIBase* form, const std::string& name);
    void addIconToMap(FlyIconID id, IconBtnNode* node);
    void flyIcon(FlyIconID id);
    void cancelflyIcon(FlyIconID id);
    // The refresh event an offer form fires (queued or not) to cancel the flight of an id after a
    // purchase ("CancelFlyIcon0", "CancelFlyIcon2", "CancelFlyIcon4"): the shop screens cannot reach this
    // form's class.
    static std::string cancelFlyIconEvent(FlyIconID id);
    void isPopRoadTip();
    void isPopExtraGift();
    void isPopFirstFullGiftOrAdTips();
    void isPopRate();
    void isPopNotice();
    void isPopRoadGift();
    void isPopReturnGift();
    void isPopNewVerGift();
    void isPopCompleteTip();
    void isPopUpdateCompensat();
    void isPopBackNotification();

    // ---- the side buttons ----
    void loadMapSalesProduct();
    bool checkBtnEnable(MapSaleProductType kind);
    engine::Node* createIconBtn(MapSaleProductType kind, const std::string& slot);

    // ---- operations no screen calls ----
    void jumpToLevel(int level);

    // Inspection.
    ScrollMap* getWorldMap() const { return _worldMap; }
    const std::list<std::string>& popQueue() const { return _popFormList; }
    std::list<std::string>& popQueueForTests() { return _popFormList; }
    bool isRewardFlowRunning() const { return _rewardFlow; }
    bool isIconFlying() const { return _iconFlying; }
    bool isHouseAdShown() const { return _houseAdShown; }
    bool isEntryDone() const { return _entryDone; }
    // The live fly target of an id (null when none or when its button is gone).
    engine::Node* flyTarget(FlyIconID id) const;
    // The per-day key of the daily coins ("DailyCoins_<day number>").
    static std::string dailyCoinsKey();
    // Today's free-coins videos key ("%dY_%dM_%dD_FreeAdTimes").
    static std::string freeAdTimesKey();

    static const char* const kSlotsA[4];
    static const char* const kSlotsB[3];

private:
    fw::UIBase* element(const char* name);
    // The form object of a popped form: the pop-up when it is a T, else its first child.
    void entryStars();
    void entryQueue();
    void checkIconMove(float dt);
    void unlockDone();
    void finishEntry();

    struct FlyTarget {
        engine::Node* node = nullptr;
        std::weak_ptr<char> alive;
    };
    std::map<FlyIconID, FlyTarget> _flyTargets;
    std::list<std::string> _popFormList;
    ScrollMap* _worldMap = nullptr;
    bool _houseAdShown = false;
    bool _rewardFlow = false;
    bool _roadGiftHold = false;
    int _roadGiftStage = 3;
    bool _iconFlying = false;
    bool _freeVideoStats = false;
    // A free-coins video was asked for from this screen and its reward not yet granted.
    bool _freeVideoPending = false;
    bool _entryDone = false;
};

}  // namespace qel
