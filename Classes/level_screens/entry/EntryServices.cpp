/*
 * Gives the entry screens one object to ask, either the installed one or a built-in default made
 * on first use.
 */
#include "level_screens/entry/EntryServices.h"

#include <utility>

#include "platform/QelSDK.h"
#include "ui/CommonTools.h"
#include "ui/SharedUI.h"

namespace {
EntryServices*& installed() {
    static EntryServices* s = nullptr;
    return s;
}
}  // namespace

bool EntryServices::isTeachOver(int) { return true; }

bool EntryServices::showStageRewards(const RewardList& rewards, bool, std::function<void()> onClosed) {
    return qel::CommonTools::get().sharedUI().showRewards(rewards, std::move(onClosed));
}

bool EntryServices::hasRewardVideo(const std::string& tag) { return QelSDK::hasRewardAd(tag); }

EntryServices& entryServices() {
    static EntryServices fallback;
    // Looked up on each call, so an install takes effect at the next question, and installing null
    // brings the default back.
    return installed() ? *installed() : fallback;
}

void installEntryServices(EntryServices* services) { installed() = services; }
