#include "app/UISystem.h"

#include <memory>

#include "app/RuntimeConfigManager.h"
#include "data/player/PlayerServices.h"
#include "data/player/SaveText.h"
#include "engine/platform/UserDefault.h"
#include "platform/QelSDK.h"
#include "shop/ShopServices.h"
#include "shop/UIFormNetLoading.h"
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
const char* const kNetImagePrefixesKey = "UI.NetImagePrefixes";
// The waiting form of the rewarded videos: its end callback runs this long after it opened.
const float kWaitFormSeconds = 2.0f;

}  // namespace

const RewardList& UISystem::shownRewards() { return SharedUI::shownRewards(); }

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
namespace {

class UIShopServices : public ShopServices {
public:
    void registerEvent(const std::string& event, engine::Node* owner, std::function<void()> fn) override {
        if (auto* ui = dynamic_cast<fw::UIBase*>(owner)) {
            fw::UIManager::getInstance().registerUIRefreshFunctionWithName(event, ui, std::move(fn));
            return;
        }
        ShopServices::registerEvent(event, owner, std::move(fn));
    }
    // Runs an event in the UI manager and then in the shop's own registry.
    void runEvent(const std::string& event) override {
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, false);
        ShopServices::runEvent(event);
    }
    void forgetOwner(engine::Node* owner) override {
        if (auto* ui = dynamic_cast<fw::UIBase*>(owner)) fw::UIManager::getInstance().removeUIRefreshByNameFunction(ui);
        ShopServices::forgetOwner(owner);
    }
    engine::Node* popUpForm(const std::string& name) override {
        return fw::UIManager::getInstance().popUpFormByName(name, false);
    }
    bool setWaitEndCallback(engine::Node* form, std::function<void()> fn) override {
        // The waiting overlay "loading" runs the callback at its fourth tick and closes itself.
        auto* loading = dynamic_cast<UIFormNetLoading*>(form);
        if (!loading && form && !form->getChildren().empty())
            loading = dynamic_cast<UIFormNetLoading*>(form->getChildren().front());
        if (loading) {
            loading->registerTickEndCallBack(std::move(fn));
            return true;
        }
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
    }
    void coinEffect() override { CommonTools::get().getCoinEffect(); }
    engine::Rect layoutRect(engine::Node* widget) override {
        if (auto* ui = dynamic_cast<fw::UIBase*>(widget)) return ui->getLayoutRect();
        return ShopServices::layoutRect(widget);
    }
    engine::Node* createControl(const std::string& layout, const std::string& control) override {
        return fw::UIManager::getInstance().createUIControlByName(layout, control, true);
    }
    engine::Node* findElement(engine::Node* root, const std::string& layout, const std::string& element) override {
        if (auto* ui = dynamic_cast<fw::UIBase*>(root)) {
            if (fw::UIBase* found = ui->findChildByName(layout, element)) return static_cast<engine::Node*>(found);
        }
        return ShopServices::findElement(root, layout, element);
    }
    void setUserTouch(engine::Node* widget, bool enabled) override {
        if (auto* ui = dynamic_cast<fw::UIBase*>(widget)) ui->setEnableUserTouch(enabled);
    }
    bool isButton(engine::Node* widget) override { return dynamic_cast<fw::UIButton*>(widget) != nullptr; }
    bool setTapCallback(engine::Node* widget, std::function<void()> onTap) override {
        auto* button = dynamic_cast<fw::UIButton*>(widget);
        if (!button) return false;
        button->setTouchEndCallback([onTap = std::move(onTap)](fw::UIBase*) {
            if (onTap) onTap();
        });
        return true;
    }
    bool bindCheckBox(engine::Node* widget, bool checked, std::function<void()> onChange) override {
        auto* box = dynamic_cast<fw::UICheckBox*>(widget);
        if (!box) return false;
        box->setCheckedWithoutChangeCallFunc(checked);
        if (onChange) box->onCheckedChanged += [onChange = std::move(onChange)](fw::UIBase*) { onChange(); };
        return true;
    }
    void runEnterAction(engine::Node* widget) override {
        if (auto* ui = dynamic_cast<fw::UIBase*>(widget)) ui->runEnterAction();
    }
};

}  // namespace

// Payments and ads reach the forms, their elements and the named refresh events through the UI manager.
// Owners and widgets that are not UI elements keep the shop's own defaults (its small event registry, node
// names, bounding boxes). Buttons and check boxes are the framework's widgets.
void UISystem::connectShopHooks() {
    static UIShopServices services;
    ShopServices::install(&services);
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
    // The common UI tools: the coin effect; a new scene clears a back-key block that a flow cut short by
    // the scene change left set. (The game's view of the tutorial, the ad bridge and the scenes is the
    // UIHost that app/ installs, installUIHost.)
    fw::UIManager::getInstance().addSceneStartHook([] { CommonTools::get().onSceneInit(); });
    GuideManager::getInstance()->setGuideFormPresenter(&presentGuideForm);
    PlayerServices::get().fireUIEvent = [](const std::string& event, bool deferred) {
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, deferred);
    };
}

}  // namespace qel
