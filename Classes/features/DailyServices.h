// What the daily forms (sign-in, daily tasks) ask of the rest of the game: the reward pop-up "mail_get"
// that shows what they granted (with its doubling offer), and the rewarded videos of the shop floor. The
// forms hold one DailyServices (DailyServices::get()); the default is the game's own: the pop-up by form
// name, the SDK's video check and the videos through the shared video seam (VideoOffers); tests install
// their own.
#pragma once

#include <functional>

#include "data/types/RewardTypes.h"

namespace qel {

// A request to show granted rewards in "mail_get".
struct RewardPopUpRequest {
    RewardList rewards;
    // Closing the pop-up offers to double the list by a rewarded video ("ad_double").
    bool offerDouble = false;
    // The doubling offer's statistics: shown, its video button pressed, the rewards doubled.
    std::function<void()> offerShown, videoPressed, doubled;
    // Runs once, when the pop-up leaves the screen.
    std::function<void()> onClosed;
};

class DailyServices {
public:
    virtual ~DailyServices() = default;
    // Opens "mail_get" with the request; false when the pop-up could not be opened (onClosed then
    // never runs).
    virtual bool showRewards(RewardPopUpRequest request);
    // A rewarded video of the "freevideo" tag is ready to be shown.
    virtual bool rewardVideoReady();
    // Shows a rewarded video for the placement at once; its result comes back as the placement's event.
    virtual void showRewardVideo(int placement);

    static DailyServices& get();
    // Null: back to the defaults.
    static void install(DailyServices* services);
};

}  // namespace qel
