/*
 * Routes the daily forms' requests to an installed replacement or to a built-in default object,
 * and implements that default on the UI manager, the SDK and the video offers. The shared state is
 * one plain pointer that is not owned here, so a replacement has to outlive its installation. A
 * reward request that succeeds hands its callbacks on to the pop-up's form and to its exit
 * delegate.
 */
#include "features/DailyServices.h"

#include <memory>

#include "engine/base/Log.h"
#include "features/UIFormMailTip.h"
#include "platform/QelSDK.h"
#include "qelCore/ui/UIManager.h"
#include "ui/VideoOffers.h"

namespace qel {

namespace {
DailyServices*& installed() {
    static DailyServices* s = nullptr;
    return s;
}
}  // namespace

DailyServices& DailyServices::get() {
    static DailyServices defaults;
    return installed() ? *installed() : defaults;
}

void DailyServices::install(DailyServices* services) { installed() = services; }

bool DailyServices::showRewards(RewardPopUpRequest request) {
    fw::UIManager& ui = fw::UIManager::getInstance();
    fw::UIBase* popUp = ui.popUpFormByName(UIFormMailTip::kFormName, false);
    UIFormMailTip* form = UIFormMailTip::fromPopUp(popUp);
    if (!form) {
        // A pop-up without its class would show nothing and never offer the double: it does not stay.
        if (popUp) {
            engine::logError("daily rewards: \"%s\" opened without its form class; it is closed", UIFormMailTip::kFormName);
            ui.removePopUpFormByName(UIFormMailTip::kFormName);
        }
        return false;
    }
    form->registerStatsCallback(std::move(request.offerShown), std::move(request.videoPressed),
                                std::move(request.doubled));
    form->initWithRewardData(request.rewards, false, request.offerDouble, false);
    if (request.onClosed) {
        // The callback sits in shared storage, so copies of the delegate share one run. It is
        // moved out and cleared before the call: an exit reported again, even from inside fn,
        // finds it empty.
        auto once = std::make_shared<std::function<void()>>(std::move(request.onClosed));
        popUp->onExitDelegate += [once](fw::UIBase*) {
            if (!*once) return;
            auto fn = std::move(*once);
            *once = nullptr;
            fn();
        };
    }
    return true;
}

bool DailyServices::rewardVideoReady() { return QelSDK::hasRewardAd("freevideo"); }

void DailyServices::showRewardVideo(int placement) { VideoOffers::get().showRewardVideo("freevideo", placement); }

}  // namespace qel
