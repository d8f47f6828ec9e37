#include "ui/UISystem.h"

#include <memory>

#include "app/RuntimeConfigManager.h"
#include "data/player/PlayerServices.h"
#include "features/FeatureServices.h"
#include "platform/QelSDK.h"
#include "qelCore/ui/UIManager.h"

namespace qel {

namespace {
const char* const kRewardForm = "mail_get";
RewardList& rewardsOfTheForm() {
    static auto* rewards = new RewardList();
    return *rewards;
}
}  // namespace

const RewardList& UISystem::shownRewards() { return rewardsOfTheForm(); }

bool UISystem::start() {
    fw::UIManager& m = fw::UIManager::getInstance();
    const bool layout = m.initUIDataWithFile("UI/uiform.bin");
    const bool controls = m.initUIControlDataWithFile("UI/uicontrol.bin");
    RuntimeConfigManager::registerUI();
    m.installActionHost();
    m.setNotchQuery([] { return QelSDK::queryNotchState() == 1; });
    connectHooks();
    return layout && controls;
}

void UISystem::connectHooks() {
    PlayerServices::get().fireUIEvent = [](const std::string& event, bool deferred) {
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, deferred);
    };
    // The reward pop-up: onClosed runs once, when the pop-up leaves the screen.
    FeatureServices::get().showRewards = [](const RewardList& rewards, std::function<void()> onClosed) {
        // Set before the form is built, so that its form class finds them when it builds its list.
        RewardList previous = rewardsOfTheForm();
        rewardsOfTheForm() = rewards;
        fw::UIBase* popUp = fw::UIManager::getInstance().popUpFormByName(kRewardForm, false);
        if (!popUp) {
            rewardsOfTheForm() = std::move(previous);
            return false;
        }
        if (onClosed) {
            auto once = std::make_shared<std::function<void()>>(std::move(onClosed));
            popUp->onExitDelegate += [once](fw::UIBase*) {
                if (!*once) return;
                auto fn = std::move(*once);
                *once = nullptr;
                fn();
            };
        }
        return true;
    };
}

}  // namespace qel
