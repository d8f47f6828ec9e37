// The lucky wheel drawn by the off-screen GL ES 2 renderer after a spin: the winning slot's highlight
// lies under the pointer at twelve o'clock, and the slot across the disc (same tint) stays unlit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/GameRandom.h"
#include "data/player/GameData.h"
#include "game/demo_ui_pixels.h"
#include "level_screens/older/Turntable.h"
#include "qelCore/ui/widgets/UIWidgets.h"

namespace {

class WheelPixels : public gdtest::DemoUiPixels {};

int brightness(uint32_t p) { return int((p >> 24) & 255) + int((p >> 16) & 255) + int((p >> 8) & 255); }

TEST_F(WheelPixels, TheWinningSlotIsLitUnderThePointer) {
    onGL([&] {
        gdtest::TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp));
        ASSERT_NO_FATAL_FAILURE(loadDemoData());
        // The layouts and the framework's widget creators only, without the game's UI start-up.
        fw::UIManager& ui = fw::UIManager::getInstance();
        ui.resetForTests();
        ASSERT_TRUE(ui.initUIDataWithFile(std::string(GD_ASSETS_DIR) + "/UI/uiform.bin"));
        ASSERT_TRUE(ui.initUIControlDataWithFile(std::string(GD_ASSETS_DIR) + "/UI/uicontrol.bin"));
        fw::addUIWidgetCreaters();
        fw::registerUIDefaultCreater();
        engine::Scene* scene = startScene(nullptr, false);
        auto& d = engine::Director::getInstance();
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
        tearDownUI();
    });
}

}  // namespace
