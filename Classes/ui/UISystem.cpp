#include "ui/UISystem.h"

#include <memory>

#include "app/RuntimeConfigManager.h"
#include "data/player/PlayerServices.h"
#include "features/FeatureServices.h"
#include "platform/QelSDK.h"
#include "shop/ShopServices.h"
#include "qelCore/ui/UIManager.h"
#include "tutorial/GuideForm.h"
#include "tutorial/GuideManager.h"

namespace qel {

namespace {
const char* const kRewardForm = "mail_get";
// The waiting form of the rewarded videos: its end callback runs this long after it opened.
const float kWaitFormSeconds = 2.0f;

// Runs an event in the UI manager and then in the shop's own registry. Its type marks the hooks as connected.
struct ShopEventRun {
    std::function<void(const std::string&)> plain;
    void operator()(const std::string& event) const {
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, false);
        if (plain) plain(event);
    }
};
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
    connectServices();
    return layout && controls;
}

void UISystem::connectServices() {
    fw::UIManager& m = fw::UIManager::getInstance();
    m.installActionHost();
    m.setNotchQuery([] { return QelSDK::queryNotchState() == 1; });
    connectHooks();
}

// Payments and ads reach the forms, their elements and the named refresh events through the UI manager.
// Owners and widgets that are not UI elements keep the shop's own defaults (its small event registry, node
// names, bounding boxes). What needs the game's widget classes (buttons, check boxes) stays with the
// defaults until those are registered.
void UISystem::connectShopHooks() {
    ShopServices& s = ShopServices::get();
    if (s.runEvent.target<ShopEventRun>()) return;  // connected already
    auto registerPlain = s.registerEvent;
    auto runPlain = s.runEvent;
    auto forgetPlain = s.forgetOwner;
    s.registerEvent = [registerPlain](const std::string& event, engine::Node* owner, std::function<void()> fn) {
        if (auto* ui = dynamic_cast<fw::UIBase*>(owner)) {
            fw::UIManager::getInstance().registerUIRefreshFunctionWithName(event, ui, std::move(fn));
            return;
        }
        registerPlain(event, owner, std::move(fn));
    };
    s.runEvent = ShopEventRun{runPlain};
    s.forgetOwner = [forgetPlain](engine::Node* owner) {
        if (auto* ui = dynamic_cast<fw::UIBase*>(owner)) fw::UIManager::getInstance().removeUIRefreshByNameFunction(ui);
        forgetPlain(owner);
    };
    s.popUpForm = [](const std::string& name) -> engine::Node* {
        return fw::UIManager::getInstance().popUpFormByName(name, false);
    };
    s.setWaitEndCallback = [](engine::Node* form, std::function<void()> fn) {
        auto* ui = dynamic_cast<fw::UIBase*>(form);
        if (!ui || !ui->isForm()) return false;
        const std::string name = ui->getFormName();
        ui->scheduleOnce(
            [name, fn = std::move(fn)](float) {
                fw::UIManager::getInstance().removePopUpFormByName(name);
                if (fn) fn();
            },
            kWaitFormSeconds, "waitend");
        return true;
    };
    auto rectPlain = s.layoutRect;
    s.layoutRect = [rectPlain](engine::Node* widget) {
        if (auto* ui = dynamic_cast<fw::UIBase*>(widget)) return ui->getLayoutRect();
        return rectPlain(widget);
    };
    s.createControl = [](const std::string& layout, const std::string& control) -> engine::Node* {
        return fw::UIManager::getInstance().createUIControlByName(layout, control, true);
    };
    auto findPlain = s.findElement;
    s.findElement = [findPlain](engine::Node* root, const std::string& layout, const std::string& element) {
        if (auto* ui = dynamic_cast<fw::UIBase*>(root)) {
            if (fw::UIBase* found = ui->findChildByName(layout, element)) return static_cast<engine::Node*>(found);
        }
        return findPlain(root, layout, element);
    };
    auto touchPlain = s.setUserTouch;
    s.setUserTouch = [touchPlain](engine::Node* widget, bool enabled) {
        if (auto* ui = dynamic_cast<fw::UIBase*>(widget)) {
            ui->setEnableUserTouch(enabled);
            return;
        }
        touchPlain(widget, enabled);
    };
    auto enterPlain = s.runEnterAction;
    s.runEnterAction = [enterPlain](engine::Node* widget) {
        if (auto* ui = dynamic_cast<fw::UIBase*>(widget)) {
            ui->runEnterAction();
            return;
        }
        enterPlain(widget);
    };
}

void UISystem::connectHooks() {
    connectShopHooks();
    GuideManager::getInstance()->setGuideFormPresenter(&presentGuideForm);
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
