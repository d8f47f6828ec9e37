#pragma once
// "mail_get" (qel::UIFormMailTip): the one pop-up that shows rewards that have just been granted. It
// never grants: the opener grants first, pops the form up by name, may register the statistics
// callbacks of the double offer, then fills it with initWithRewardInfo or initWithRewardData.
//
// Elements: "or6" holds the reward cells (control "or1" of layout "mget_list": picture holder "tb1",
// count "tb2"); "tb24" shows for the doubled display; "or27" takes the coin counter (a MoneyShowNode that
// starts at the balance before the grant), "or28" hides without a currency; "or25" and "or29" show with
// an item; "bt5" collects (it ignores touches for its first 0.3 s); "bt6" takes no touch.
//
// Collecting: the form takes no more touches, the home counter's hold-back tag goes (whoever set it),
// "updateCoinUI" and "UpdateSecondaryGoldUI" are fired, and 0.5 s later (0.1 s without a currency) the
// double offer "ad_double" may open and the form runs its out action, which closes it.
#include <functional>
#include <vector>

#include "data/types/RewardTypes.h"
#include "engine/base/Geometry.h"
#include "qelCore/ui/UIManager.h"

class MoneyShowNode;

namespace qel {

class UIFormMailTip : public fw::CreateSimpleT<UIFormMailTip, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "mail_get";
    static constexpr const char* kCellLayout = "mget_list";
    static constexpr const char* kCellControl = "or1";
    static constexpr float kCollectDelay = 0.3f;
    static constexpr float kCloseDelayWithCurrency = 0.5f;
    static constexpr float kCloseDelay = 0.1f;
    static constexpr int kBoosterTimedAction = 466;
    static constexpr int kRewardIconAction = 463;

    using Callback = std::function<void()>;

    explicit UIFormMailTip(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormMailTip() override;
    // A pop-up closed some other way (the back key) lets the counters go as its closing sequence would.
    void onExit() override;

    // The form of a pop-up container as popUpFormByName returns it (the form or its first child); null
    // when it holds none.
    static UIFormMailTip* fromPopUp(engine::Node* popUp);

    // Fills a "mail_get" that the shared UI opened with exactly these rewards and no offer; false when the
    // pop-up holds no such form.
    static bool fillSharedPopUp(engine::Node* popUp, const std::vector<RewardInfo>& rewards);

    // doubled: the list is shown twice (two rows); offerDouble: collecting offers to double the rewards
    // by video; the last flag has no effect.
    void initWithRewardData(std::vector<RewardInfo> rewards, bool doubled, bool offerDouble, bool unused);
    void initWithRewardInfo(RewardInfo reward, bool doubled, bool offerDouble, bool unused);
    // The double offer's callbacks: when it shows, when its video button is pressed, after the doubled
    // grant. The pop-up hands them on and never calls them itself.
    void registerStatsCallback(Callback onOfferShown, Callback onVideoButton, Callback afterDoubled);
    // One reward cell; null when the cell control cannot be made.
    fw::UIBase* createItemList(RewardInfo reward);
    // The closing sequence.
    void uiaction(std::vector<RewardInfo> shown, bool offerDouble);
    // Opens "ad_double" with the list when a rewarded video is ready.
    void popADDoubleForm(std::vector<RewardInfo> rewards);
    // Replaces the shown cells by cells of another list (the flags stay as they are).
    void exchangeItemList(std::vector<RewardInfo> rewards);

    const std::vector<engine::Vec2>& cellOffsets() const { return _cellOffsets; }
    bool hasItem() const { return _hasItem; }
    bool hasCurrency() const { return _hasCurrency; }
    MoneyShowNode* moneyNode() const { return _moneyNode; }

private:
    std::vector<engine::Vec2> _cellOffsets;
    std::vector<RewardInfo> _granted;  // what the openers granted (without the doubled display's copy)
    bool _doubledDisplay = false;
    bool _closing = false;  // the closing sequence ran
    bool _hasItem = false;
    bool _hasCurrency = false;
    Callback _onOfferShown;
    Callback _onVideoButton;
    Callback _afterDoubled;
    MoneyShowNode* _moneyNode = nullptr;  // a child of "or27": lives as long as the form
};

}  // namespace qel
