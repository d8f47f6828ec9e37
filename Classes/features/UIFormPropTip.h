#pragma once
// "tips_1" (qel::UIFormPropTip): one reward (an item and a count) that the player collects with "bt2".
// The press grants it at once (once), then the item flies: the plain presentation flies it from "tb2"
// to "or13" (gold to the coin counter in "or9"), the coin presentation showers spinning coins to the
// counter (at most kMaxShowerIcons). When the reward has arrived the caller's done-function runs, the
// double offer "ad_double" may open (a video ready, the offer allowed) and the form closes.
#include <functional>

#include "data/types/RewardTypes.h"
#include "qelCore/ui/UIManager.h"

class MoneyShowNode;

namespace qel {

// Which screen asked for the tip.
enum FromUIName : int {
    FROM_UI_NONE = -1,
    FROM_UI_DROP_DONE = 1,      // the done-function is dropped when the double offer is on
    FROM_UI_TIME_LIMITED = 2,   // boosters are granted and pictured as time-limited
    FROM_UI_DAILY_GIFT = 3,     // statistics "daily_gift"
    FROM_UI_UPDATE_GIFT = 4,    // statistics "update_gift"
    FROM_UI_COIN_ACTION = 6,
};

class UIFormPropTip : public fw::CreateSimpleT<UIFormPropTip, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "tips_1";
    static constexpr int kDoubleCoolDownSeconds = 120;
    static constexpr int kDoublesPerDay = 5;
    // The coin shower flies no more icons than a reward flight.
    static constexpr int kMaxShowerIcons = 10;

    using Callback = std::function<void()>;

    explicit UIFormPropTip(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormPropTip() override;

    static UIFormPropTip* fromPopUp(engine::Node* popUp);

    void initWithTypeAndCount(ItemType item, int count, bool offerDouble, FromUIName origin, Callback done);
    void initWithCoinAction(ItemType item, int count, bool coinPresentation);
    void initUIControl(ItemType item, int count, Callback done);
    void uiaction(ItemType item, int count, Callback done);
    void collectItem(ItemType item, int count, float flyTime, float delayStep, Callback done);
    void popDoubleTip(ItemType item, int count);
    void statsEvent();
    void playAniForCoinAction();
    void refreshUIStateForCoinAction(bool waiting);
    void updateUIState(float dt);

    // The number of coins the shower flies for a reward (capped).
    static int showerIconCount(ItemType item, int count);

    bool doubleOffer() const { return _offerDouble; }
    bool coinPresentation() const { return _coinPresentation; }
    bool collected() const { return _collected; }
    int flyingIcons() const { return _flying; }

private:
    bool timeLimited(ItemType item) const;
    void finish(ItemType item, int count, Callback done, float delay);

    bool _offerDouble = true;
    FromUIName _origin = FROM_UI_NONE;
    bool _coinPresentation = false;
    bool _collected = false;
    int _flying = 0;
    MoneyShowNode* _moneyNode = nullptr;  // a child of "or9": lives as long as the form
};

}  // namespace qel
