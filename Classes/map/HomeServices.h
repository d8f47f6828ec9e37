#pragma once
// What the home screen ("map_b") asks of the floors beside it: the payments and the ad bridge, the daily
// sign-in, the mailbox, the energy countdown and star-box nodes of the level screens, the road gift and
// the way pop-ups open. The home screen holds one (HomeServices::get()); app/ installs the game's, and
// until then the defaults below answer: every product on sale, no server pack, no notification, ads
// shown, no video, sign-in not done, no countdown or star box, road gift off, forms by name through
// the UI manager, the reward pop-up through the shared UI.
#include <functional>
#include <string>

#include "data/types/RewardTypes.h"

namespace engine {
class Node;
}
namespace fw {
class UIBase;
}

namespace qel {

class HomeServices {
public:
    virtual ~HomeServices() = default;
    static HomeServices& get();
    // Not owned; null restores the default.
    static void set(HomeServices* services);

    // ---- payments and ads ----
    virtual bool isPayIDEnable(int payId) { return true; }
    // A server gift pack can still be bought now.
    virtual bool hasServerPackOnSale() { return false; }
    // The payments' notification flag (notification data with a custom key arrived); read and cleared.
    virtual bool takeNotificationFlag() { return false; }
    // Files fn under a named payment event (a finished video's reward), dropped when owner leaves.
    virtual void registerPaymentEvent(const std::string& event, fw::UIBase* owner, std::function<void()> fn);
    virtual bool isAdsDisplay() { return true; }
    // Starts a rewarded video behind the waiting form; its reward arrives as the placement's event.
    virtual void showRewardVideo(const std::string& tag, int placement) {}

    // ---- the daily features ----
    virtual bool isTodaySignInDone() { return false; }
    // Appends the new-version gift mail.
    virtual void sendNewVersionMail() {}
    // The road gift (off in this game): a new cycle began; the chain's time is over; the claimable stage
    // (0-2) on a level, made not claimable and saved (-1 for none).
    virtual bool roadGiftNewCycle() { return false; }
    virtual bool roadGiftTimeOver() { return true; }
    virtual int claimRoadGiftStage(int level) { return -1; }

    // ---- nodes of other screens ----
    // The energy countdown (with its buy hint) for "or103"; null when it cannot be made.
    virtual engine::Node* createEnergyCountdown() { return nullptr; }
    // The star-box button for the side slot; null when it cannot be made.
    virtual engine::Node* createStarAward();

    // ---- forms ----
    // Pops a form by name (the UI manager's pop-up), null when it cannot be made.
    virtual fw::UIBase* popUpForm(const std::string& name);
    // The reward pop-up "mail_get" with one reward; onClosed runs once when it leaves the screen. False
    // when it could not be opened (onClosed then never runs).
    virtual bool showReward(const RewardInfo& reward, std::function<void()> onClosed);
    // The same with the doubling offer by video when offerDouble, whose statistics run shown, pressed and
    // doubled (each may be empty).
    virtual bool showRewardWithOffer(const RewardInfo& reward, bool offerDouble, std::function<void()> shown,
                                     std::function<void()> pressed, std::function<void()> doubled,
                                     std::function<void()> onClosed);
    // The fly-to-button icon of an id ("icon_fly", action = id); null when it cannot be made.
    virtual engine::Node* createFlyIcon(int id);
};

}  // namespace qel
