/*
 * Opens the reward pop-up and publishes its reward list for the form to read while it is being
 * built. If opening or filling fails, the earlier list is put back, so shownRewards does not
 * report rewards that were refused.
 */
#include "ui/SharedUI.h"

#include <memory>

#include "engine/base/Log.h"
#include "qelCore/ui/UIManager.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {
const char* const kRewardForm = "mail_get";

// Allocated once and not freed, so the list stays usable during program shutdown.
RewardList& rewardsOfTheForm() {
    static auto* rewards = new RewardList();
    return *rewards;
}

SharedUI::PopUpFiller& filler() {
    static auto* f = new SharedUI::PopUpFiller();
    return *f;
}
}  // namespace

const RewardList& SharedUI::shownRewards() { return rewardsOfTheForm(); }

void SharedUI::setRewardPopUpFiller(PopUpFiller f) { filler() = std::move(f); }

bool SharedUI::showRewards(const RewardList& rewards, std::function<void()> onClosed) {
    // Set before the form is built, so that its form class finds them when it builds its list.
    RewardList previous = rewardsOfTheForm();
    rewardsOfTheForm() = rewards;
    fw::UIBase* popUp = fw::UIManager::getInstance().popUpFormByName(kRewardForm, false);
    if (!popUp) {
        rewardsOfTheForm() = std::move(previous);
        return false;
    }
    if (filler() && !filler()(popUp, rewards)) {
        engine::logError("SharedUI: \"%s\" opened without its form class; it is closed", kRewardForm);
        fw::UIManager::getInstance().removePopUpFormByName(kRewardForm);
        rewardsOfTheForm() = std::move(previous);
        return false;
    }
    // Attached only after the filler has accepted the form, so the close on failure above cannot
    // run onClosed.
    if (onClosed) {
        auto once = std::make_shared<std::function<void()>>(std::move(onClosed));
        popUp->onExitDelegate += [once](fw::UIBase*) {
            if (!*once) return;
            // The callback is moved out and cleared before it runs, so a repeated exit, even one
            // it causes itself, finds nothing to call.
            auto fn = std::move(*once);
            *once = nullptr;
            fn();
        };
    }
    return true;
}

void SharedUI::changeAnimation(engine::Node* holder, const fw::AnimationID& animation) {
    CommonTools::changeAnimation(dynamic_cast<fw::UIBase*>(holder), animation);
}

}  // namespace qel
