// The shared pieces of the screens (the coin counter, "mail_get", "ad_double") on the demo layouts: the
// payments fixture (the Java test double, the real settings store, the fixed clock, fresh managers) plus
// the UI system with every form registered, a running scene and the UI manager's refresh events.
#pragma once

#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Scene.h"
#include "engine/window/InputEvent.h"
#include "game/demo_ui.h"
#include "game/pay_fixture.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"

namespace gdtest {

class SharedFormsTest : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
        fw::GlobleConfig::getInstance().usePackedImages = true;  // the clip pictures, as the game reads them
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        // The demo's item records, animation names and editor actions, as the preload reads them.
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin"));
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        ASSERT_TRUE(fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin"));
        fw::TavoActionCreater::getInstance().init();
        qel::RunDataManager::getInstance().clear();
        qel::RunDataManager::getInstance().initDatas();
        ASSERT_NO_FATAL_FAILURE(demoui::startForms());
        qel::connectAppServices();
        MoneyShowNode::_notRefreshAtOnceNodeTagVec.clear();
        qel::CommonTools::get().backKeyBlocked = false;
        scene = demoui::runScene(nullptr, false);
        frame();
    }
    void TearDown() override {
        MoneyShowNode::_notRefreshAtOnceNodeTagVec.clear();
        qel::CommonTools::get().backKeyBlocked = false;
        qel::CommonTools::get().setSharedUI(nullptr);
        fw::UIManager::getInstance().resetForTests();
        qel::RunDataManager::getInstance().clear();
        fw::GlobleConfig::getInstance().usePackedImages = false;
        PayTest::TearDown();
    }
    // The player data loaded as at start-up, with these balances (no refresh events fired).
    void balances(int gold, int second) {
        gd().gold = gold;
        setSecond(second);
        frame();
    }
    // The second currency, with no increase on its way (no displayed value of its own).
    void setSecond(int value) {
        gd().newSaveData[NEW_SAVE_SECONDARY_GOLD] = value;
        gd().newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD] = -1;
    }
    static std::string text(fw::UIBase* root, const std::string& name) {
        auto* l = root ? root->findChildByName<fw::UILabelBase>(root->getFormName(), name) : nullptr;
        return l ? l->getString() : std::string("<none>");
    }
    // A tap at the centre of a widget, through the director, and one frame.
    void tap(fw::UIBase* widget) {
        ASSERT_NE(widget, nullptr);
        const engine::Rect r = widget->getTouchRectInWorldTransform();
        const engine::Vec2 c(r.getMidX(), r.getMidY());
        auto& d = engine::Director::getInstance();
        d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 0, c));
        d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 0, c));
        frame();
    }
    static fw::UIBase* child(fw::UIBase* root, const std::string& name) {
        return root ? root->findChildByName(root->getFormName(), name) : nullptr;
    }
    static bool visible(fw::UIBase* root, const std::string& name) {
        fw::UIBase* e = child(root, name);
        return e && e->isVisible();
    }

    engine::Scene* scene = nullptr;
};

}  // namespace gdtest
