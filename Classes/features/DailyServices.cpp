#include "features/DailyServices.h"

#include "platform/QelSDK.h"
#include "ui/CommonTools.h"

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
    return CommonTools::get().sharedUI().showRewards(request.rewards, std::move(request.onClosed));
}

bool DailyServices::rewardVideoReady() { return QelSDK::hasRewardAd("freevideo"); }

}  // namespace qel
