#pragma once
// The gift forms that put a gift into the mailbox or grant it at once:
//   "gift_5"    (UIFormNewVerGift)               the new-version gift: "bt2" sends the mail of kind 1, once
//                                                per version (only while the version's entry is unclaimed)
//   "gift_3"    (UIFormReturnGift)               the returning-player gift: "bt2" sends the mail of kind 0
//   "back_gift" (UIFormReturnGift_Notification)  the rewards a notification brought: "bt1" grants them all
//                                                at once, then their icons fly ("or8" -> "or13", gold to
//                                                "or7"); the form closes after the flights, or on its
//                                                timer when a flight never ends
// Each shows the notice "tips_9" (a gift was put in the mailbox) where it mails, and fires
// "RefreshOptionUITip" for the home screen's mail mark.
#include <vector>

#include "data/types/RewardTypes.h"
#include "engine/base/Geometry.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormNewVerGift : public fw::CreateSimpleT<UIFormNewVerGift, fw::UICustomBase> {
public:
    explicit UIFormNewVerGift(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormNewVerGift() override;
    void initUI();
    // The claim: true when it sent the mail (the current version's gift was waiting).
    bool claim();
};

class UIFormReturnGift : public fw::CreateSimpleT<UIFormReturnGift, fw::UICustomBase> {
public:
    explicit UIFormReturnGift(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormReturnGift() override;
    void initUI();
    void claim();

private:
    bool claimed_ = false;
};

class UIFormReturnGift_Notification : public fw::CreateSimpleT<UIFormReturnGift_Notification, fw::UICustomBase> {
public:
    explicit UIFormReturnGift_Notification(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormReturnGift_Notification() override;
    void initUI();
    // Grants every waiting notification reward, then flies their icons and closes.
    void rewardCallback();
    void showCoinGroup(bool show);
    void showItemGroup(bool itemsArrived, bool finished);

    // The longest the form stays open after the claim: every flight has ended well before.
    static constexpr float kCloseAfter = 6.f;
    static constexpr float kFlyDelay = 0.55f;
    static constexpr const char* kCountFont = "fonts/num.fnt";

    const RewardList& granted() const { return granted_; }
    bool closing() const { return closing_; }

private:
    void close();
    void after(float seconds, std::function<void()> fn);

    RewardList granted_;
    bool claimed_ = false;
    bool closing_ = false;
    int timers_ = 0;
};

}  // namespace qel
