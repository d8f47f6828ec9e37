// The chest "dailygift" of two stages and the Christmas gift "war_gift" on the demo layouts, the demo
// editor data and the demo animations, drawn by the off-screen GL ES 2 renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/player/GameData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "features/RoadGiftForms.h"
#include "features/RoadGiftManager.h"
#include "features/WardrobeForms.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

namespace {

class RoadGiftPixels : public gdtest::GlDirectorPixels<720, 1280> {
protected:
    void setUpUI(const gdtest::TempDir& tmp) {
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({GD_ASSETS_DIR});
        files.setWritablePath(tmp.path());
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin"));
        ASSERT_TRUE(qel::RunDataManager::getInstance().initDatas());
        auto& actions = fw::TavoActionDataManager::getInstance();
        if (actions.getControlActionCount() == 0) {
            ASSERT_TRUE(actions.initWithFile("gameaction.bin"));
        }
        fw::TavoActionCreater::getInstance().init();
        fw::UIManager::getInstance().resetForTests();
        ASSERT_TRUE(qel::UISystem::start());
        GameData::resetInstanceForTests();
        RoadGiftManager::resetInstanceForTests();
        RoadGiftManager::getInstance().readDataFromEditor();
        engine::Scene* scene = engine::Scene::create();
        fw::UIManager::getInstance().initUISystem(scene);
        engine::Director::getInstance().runWithScene(scene);
        frames(1);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(1.f / 60);
    }
    template <class T>
    static T* open(const std::string& name) {
        fw::UIBase* f = fw::UIManager::getInstance().popUpFormByName(name, false);
        auto* form = dynamic_cast<T*>(f);
        if (!form && f && !f->getChildren().empty()) form = dynamic_cast<T*>(f->getChildren().front());
        return form;
    }
    engine::Image shot(const gdtest::TempDir& tmp, const char* keepAs) {
        std::string file;
        EXPECT_NE(fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& n) { file = n; }), nullptr);
        engine::Image img;
        EXPECT_TRUE(img.initWithImageFile(tmp.file(file)));
        if (const char* keep = std::getenv("GD_KEEP_ROADGIFT_SHOT")) img.saveToPNG(std::string(keep) + "/" + keepAs, true);
        return img;
    }
    // A point of a widget in the top-down picture: (fx, fy) of its box from its top-left corner.
    static std::pair<int, int> pointOf(fw::UIBase* e, float fx, float fy) {
        EXPECT_NE(e, nullptr);
        if (!e) return {0, 0};
        const engine::Rect rc = e->getTouchRectInWorldTransform();
        return {static_cast<int>(rc.getMinX() + fx * rc.size.width), 1279 - static_cast<int>(rc.getMaxY() - fy * rc.size.height)};
    }
    void tearDownUI() {
        fw::UIManager::getInstance().resetForTests();
        engine::FileUtils::getInstance().reset();
        fw::GlobleConfig::getInstance().usePackedImages = false;
    }
    static int r(uint32_t p) { return int(p >> 24); }
    static int g(uint32_t p) { return int((p >> 16) & 255); }
    static int b(uint32_t p) { return int((p >> 8) & 255); }
};

// The closed chest of stage 0 is gold, the one of stage 2 blue, on the panel's plain middle.
TEST_F(RoadGiftPixels, TheChestOfEachStageShowsItsColour) {
    onGL([&] {
        gdtest::TempDir tmp;
        setUpUI(tmp);
        uint32_t bodies[3] = {0, 0, 0};
        for (int stage : {0, 2}) {
            SCOPED_TRACE(stage);
            auto* chest = open<qel::UIFormDailyGift>("dailygift");
            ASSERT_NE(chest, nullptr);
            chest->initUI(static_cast<RoadGiftManager::RoadLevelGiftType>(stage));
            frames(40);
            const engine::Image img = shot(tmp, stage == 0 ? "dailygift_0.png" : "dailygift_2.png");
            // The chest's body, beside its ribbon.
            const auto [x, y] = pointOf(chest->findChildByName("dailygift", "or3"), 0.5f, 0.5f);
            bodies[stage] = img.pixelAt(x - 40, y);
            // The open button's face: its top bar.
            const auto [bx, by] = pointOf(chest->findChildByName("dailygift", "bt1_face"), 0.5f, 0.05f);
            const uint32_t face = img.pixelAt(bx, by);
            EXPECT_GT(g(face), r(face) + 60) << std::hex << face;
            fw::UIManager::getInstance().removePopUpFormByName("dailygift");
            frames(2);
        }
        // Stage 0's chest is warm, stage 2's is cool.
        EXPECT_GT(r(bodies[0]), b(bodies[0]) + 60) << std::hex << bodies[0];
        EXPECT_GT(b(bodies[2]), g(bodies[2]) + 40) << std::hex << bodies[2];
        EXPECT_GT(b(bodies[2]), b(bodies[0]) + 40) << std::hex << bodies[2] << " " << bodies[0];
        tearDownUI();
    });
}

// The Christmas pack shows the red outfit over its green glow, and its buy button.
TEST_F(RoadGiftPixels, TheChristmasGiftShowsTheOutfit) {
    onGL([&] {
        gdtest::TempDir tmp;
        setUpUI(tmp);
        auto* gift = open<qel::UIFormChristmasGift>("war_gift");
        ASSERT_NE(gift, nullptr);
        frames(40);
        const engine::Image img = shot(tmp, "war_gift.png");
        const auto [x, y] = pointOf(gift->findChildByName("war_gift", "or3"), 0.5f, 0.5f);
        const uint32_t outfit = img.pixelAt(x, y);
        EXPECT_GT(r(outfit), g(outfit) + 40) << std::hex << outfit;
        const uint32_t glow = img.pixelAt(x - 60, y);
        EXPECT_GT(g(glow), r(glow)) << std::hex << glow;
        tearDownUI();
    });
}

}  // namespace
