// What the mail and gift forms ask of the screens beside them: the game server's redeem-code request
// and the rewards that a notification brought (kept by the payments), the home screen's road-gift
// sequence and the purchases of the feature forms' products. The forms hold one
// FeatureServices (FeatureServices::get()); app/ installs the game's (FeatureServices::set), and until
// then the defaults below answer: the redeem request fails (a status 0 reply on the next tick) and there
// are no notification rewards.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "data/types/RewardTypes.h"

namespace engine {
class Node;
}

class FeatureServices {
public:
    // The reply: HTTP status (0 when nothing answered) and body.
    using RedeemReply = std::function<void(int status, const std::string& body)>;

    virtual ~FeatureServices() = default;
    // Sends the redeem code to the game server; the reply comes on the GL thread, once.
    virtual void submitRedeemCode(const std::string& code, RedeemReply reply);
    // Grants the rewards the notifications brought (each notification once), empties the list and
    // returns what was granted.
    virtual RewardList takeNotificationRewards() { return {}; }
    // The rewards waiting to be granted (shown before the claim).
    virtual RewardList pendingNotificationRewards() { return {}; }
    // The home screen runs the road gift's falling chests; false when no home screen can.
    virtual bool showRoadGiftOnMap() { return false; }
    // The store purchase of a product at once (false when it is not for sale or nothing sells), and the
    // function that runs on the GL thread when a purchase of it completed while the owner lives.
    virtual bool buyProduct(int payId) { return false; }
    virtual void onPurchase(int payId, engine::Node* owner, std::function<void()> fn) {}
    // Opens the coin shop without the video offer of its close button; false when it did not open.
    virtual bool openShopWithoutCloseOffer() { return false; }
    // The price text of a product ("" when nothing sells).
    virtual std::string productPrice(int payId) { return std::string(); }
    // Takes the tutorial's pending wardrobe step: true (and the step is no longer pending) when one was.
    virtual bool takeWardrobeGuide() { return false; }

    // The installed services (not owned; null restores the defaults).
    static FeatureServices& get();
    static void set(FeatureServices* services);
};
