#pragma once
// What the level result forms ("win_b", "more_5", "retry_1") ask of the floors beside them: the payments
// and the ad bridge (named result events, purchases, rewarded videos, the house banner), the tutorial
// scheduler, the costume animations and the remove-ads offer. The result forms cannot include those
// floors; app/ installs the real ones (AppServices.cpp). The defaults answer as a game without a shop:
// no video, every product on sale at "$ 0.99", result events filed with the UI manager under their name,
// no tutorial, nothing bought.
#include <functional>
#include <map>
#include <string>

#include "data/types/RewardTypes.h"

namespace fw {
class UIBase;
}

namespace qel {

class ResultServices {
public:
    virtual ~ResultServices() = default;

    // ---- payments ----
    // Files fn under a named result event ("RewardAD_WinCoin", "RewardAD_ADRevival", "RewardAD_Retry"), as
    // a refresh function of owner (dropped when the owner leaves the screen).
    virtual void registerEvent(const std::string& event, fw::UIBase* owner, std::function<void()> fn);
    // Files fn to run after product payId was bought and its goods granted.
    virtual void registerPurchase(int payId, fw::UIBase* owner, std::function<void()> fn);
    // Starts the store purchase of a product.
    virtual void pay(int payId) { (void)payId; }
    virtual bool isPayIDEnable(int payId) { auto it = sold_.find(payId); return it == sold_.end() || !it->second; }
    virtual void setPayIDEnable(int payId, bool enable) { sold_[payId] = !enable; }
    virtual std::string payPrice(int payId) { (void)payId; return "$ 0.99"; }
    // Too few coins: the first-purchase pack while it is on sale, else the coin shop.
    virtual void popGiftBeforeShop() {}
    // Marks the first-purchase pack "gift_4" just opened as one that opens no shop when it closes.
    virtual void markRemoveAdNoShop(fw::UIBase* popup) { (void)popup; }
    // True while a purchase of payId was started and no answer came back yet.
    virtual bool purchasePending(int payId) { (void)payId; return false; }

    // ---- ads ----
    virtual bool hasRewardAd();
    virtual void showRewardADNoLoading(int placement) { (void)placement; }
    virtual void showRewardADWithLoading(int placement) { (void)placement; }
    // True while a rewarded video of the placement was asked for and its result has not come back.
    virtual bool rewardPending(int placement) { (void)placement; return false; }
    virtual bool isAdsDisplay() { return true; }
    // The ad bridge's note that the lose video is due is cleared (its form opened).
    virtual void clearLoseVideoDue() {}
    // The house banner over the holder's rectangle.
    virtual void showPimbraBannerAd(fw::UIBase* holder) { (void)holder; }

    // ---- the reward pop-up ----
    // Opens "mail_get" listing the rewards (granted by the caller); offerDouble: closing it offers their
    // doubling by video, whose statistics run shown, pressed and doubled (each may be empty); onClosed
    // runs once when it leaves the screen. False when it cannot be opened (onClosed then never runs).
    virtual bool showRewards(const RewardList& rewards, bool offerDouble, std::function<void()> shown,
                             std::function<void()> pressed, std::function<void()> doubled,
                             std::function<void()> onClosed);

    // ---- the level screens' own pieces ----
    // The stage gift bar of the first twelve levels into holder (may be null) of the won form, filling up.
    virtual void addStageGiftBar(fw::UIBase* form, fw::UIBase* holder, int topLevelAtOpen);

    // ---- tutorial, costume ----
    virtual bool isTeachOver(int level) { (void)level; return true; }
    virtual void saveGuide() {}
    // The worn costume's animation for a place of the game (3: the out-of-moves offer) into an element.
    virtual void changeClothAnimation(int place, fw::UIBase* form, const std::string& element) {
        (void)place, (void)form, (void)element;
    }

private:
    std::map<int, bool> sold_;
};

// The installed services (the default when none is installed).
ResultServices& resultServices();
// Installs the services (not owned; null: the default).
void installResultServices(ResultServices* services);

}  // namespace qel
