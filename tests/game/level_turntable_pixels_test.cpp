// The lucky wheel drawn by the off-screen GL ES 2 renderer after a spin: the winning slot's highlight
// lies under the pointer at twelve o'clock, and the slot across the disc (same tint) stays unlit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/GameRandom.h"
#include "data/player/GameData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/older/Turntable.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIWidgets.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

namespace {

class WheelPixels : public gdtest::GlDirectorPixels<720, 1280> {};

int brightness(uint32_t p) { return int((p >> 24) & 255) + int((p >> 16) & 255) + int((p >> 8) & 255); }

TEST_F(WheelPixels, TheWinningSlotIsLitUnderThePointer) {
    onGL([&] {
        gdtest::TempDir tmp;
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({GD_ASSETS_DIR});
        files.setWritablePath(tmp.path());
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin"));
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        ASSERT_TRUE(fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin"));
        fw::TavoActionCreater::getInstance().init();
        qel::RunDataManager::getInstance().initDatas();
        fw::UIManager& ui = fw::UIManager::getInstance();
        ui.resetForTests();
        ASSERT_TRUE(ui.initUIDataWithFile(std::string(GD_ASSETS_DIR) + "/UI/uiform.bin"));
        ASSERT_TRUE(ui.initUIControlDataWithFile(std::string(GD_ASSETS_DIR) + "/UI/uicontrol.bin"));
        fw::addUIWidgetCreaters();
        fw::registerUIDefaultCreater();
        engine::Scene* scene = engine::Scene::create();
        ui.initUISystem(scene);
        auto& d = engine::Director::getInstance();
        d.runWithScene(scene);
        GameData::getInstance()->winCoinTurntableTurnOnTimes = 2;  // past the forced spins
        gamerand::seed(77);
        qel::Turntable* wheel = qel::Turntable::create();
        ASSERT_NE(wheel, nullptr);
        scene->addChild(wheel);
        d.tick(1.f / 60);
        ASSERT_TRUE(wheel->turnOn([](const qel::WinCoinTurntableItem&) {}));
        for (int i = 0; i < 6 * 60; ++i) d.tick(1.f / 60);
        engine::Image img;
        renderer->beginFrame(engine::Mat4::orthographic(0, 720, 0, 1280, -1024, 1024));
        scene->visit(*renderer, engine::Mat4(), 0);
        renderer->endFrame();
        ASSERT_TRUE(renderer->readFrame(img));
        if (const char* keep = std::getenv("GD_KEEP_WHEEL_SHOT")) img.saveToPNG(std::string(keep) + "/wheel.png", true);
        // The disc's middle and the two probes 120 from it, up (the pointer's slot) and down (across).
        const engine::Vec2 mid = wheel->disc()->convertToWorldSpace(
            engine::Vec2(wheel->disc()->getContentSize().width / 2, wheel->disc()->getContentSize().height / 2));
        const uint32_t up = px(img, int(mid.x), int(mid.y + 120));
        const uint32_t down = px(img, int(mid.x), int(mid.y - 120));
        EXPECT_GT(brightness(up), brightness(down) + 60) << std::hex << up << " " << down;
        ui.resetForTests();
        qel::RunDataManager::getInstance().clear();
        fw::GlobleConfig::getInstance().usePackedImages = false;
        engine::FileUtils::getInstance().reset();
    });
}

}  // namespace
