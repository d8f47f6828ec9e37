#include "app/UISystem.h"

#include <memory>

#include "app/RuntimeConfigManager.h"
#include "data/player/PlayerServices.h"
#include "data/player/SaveText.h"
#include "engine/platform/UserDefault.h"
#include "ui/FeatureServices.h"
#include "platform/QelSDK.h"
#include "shop/ShopServices.h"
#include "ui/CommonTools.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/richtext/UIRichTextSimple.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "tutorial/GuideForm.h"
#include "tutorial/GuideManager.h"

namespace qel {

namespace {
const char* const kRewardForm = "mail_get";
const char* const kNetImagePrefixesKey = "UI.NetImagePrefixes";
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
    CommonTools::get().initPopFormName();
    connectServices();
    return layout && controls;
}

void UISystem::connectServices() {
    fw::UIManager& m = fw::UIManager::getInstance();
    m.installActionHost();
    m.setNotchQuery([] { return QelSDK::queryNotchState() == 1; });
    // Where rich texts may download pictures from: the setting's address prefixes (none by default), read
    // when a picture is asked for (the settings store is not opened at start-up for it).
    fw::UIRichTextSimple::netImageSettings().prefixSource = [] {
        std::vector<std::string> out;
        const std::string listed = engine::UserDefault::getInstance().getStringForKey(kNetImagePrefixesKey, "");
        for (const std::string& p : savetext::split(listed, ','))
            if (!p.empty()) out.push_back(p);
        return out;
    };
    connectHooks();
}

// Payments and ads reach the forms, their elements and the named refresh events through the UI manager.
// Owners and widgets that are not UI elements keep the shop's own defaults (its small event registry, node
// names, bounding boxes). Buttons and check boxes are the framework's widgets.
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
    s.isButton = [](engine::Node* widget) { return dynamic_cast<fw::UIButton*>(widget) != nullptr; };
    s.setTapCallback = [](engine::Node* widget, std::function<void()> onTap) {
        auto* button = dynamic_cast<fw::UIButton*>(widget);
        if (!button) return false;
        button->setTouchEndCallback([onTap = std::move(onTap)](fw::UIBase*) {
            if (onTap) onTap();
        });
        return true;
    };
    s.bindCheckBox = [](engine::Node* widget, bool checked, std::function<void()> onChange) {
        auto* box = dynamic_cast<fw::UICheckBox*>(widget);
        if (!box) return false;
        box->setCheckedWithoutChangeCallFunc(checked);
        if (onChange) box->onCheckedChanged += [onChange = std::move(onChange)](fw::UIBase*) { onChange(); };
        return true;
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
    // Tutorial bubbles lay their markup out with the rich-text widget.
    fw::TeachUIServices teach = fw::TeachManager::getInstance().uiServices();
    teach.richText = [](const std::string& text, const engine::Rect& rect, float,
                        engine::Size& realSize) -> engine::Node* {
        fw::UIRichTextSimple* rich = fw::UIRichTextSimple::create(text, rect, false, 0.f);
        if (!rich) return nullptr;
        realSize = rich->getRealSize();
        return rich;
    };
    fw::TeachManager::getInstance().setUIServices(std::move(teach));
    // The common UI tools: the back-key block, the animation switch of holders, the coin effect; a new
    // scene clears a back-key block that a flow cut short by the scene change left set.
    FeatureServices& f = FeatureServices::get();
    f.setBackKeyBlocked = [](bool on) { CommonTools::get().backKeyBlocked = on; };
    f.isBackKeyBlocked = [] { return CommonTools::get().backKeyBlocked; };
    f.changeAnimation = [](engine::Node* holder, const fw::AnimationID& animation) {
        CommonTools::changeAnimation(dynamic_cast<fw::UIBase*>(holder), animation);
    };
    ShopServices::get().coinEffect = [] { CommonTools::get().getCoinEffect(); };
    fw::UIManager::getInstance().addSceneStartHook([] { CommonTools::get().onSceneInit(); });
    // The back key does nothing while a tutorial runs.
    CommonTools::get().teachIndex = [] { return fw::TeachManager::getInstance().getCurrentTeach(); };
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
