// The chest "dailygift" of two stages and the Christmas gift "war_gift" on the demo layouts, the demo
// editor data and the demo animations, drawn by the off-screen GL ES 2 renderer.
#include <gtest/gtest.h>

#include <string>

#include "data/player/GameData.h"
#include "game/demo_ui_pixels.h"
#include "features/RoadGiftForms.h"
#include "features/RoadGiftManager.h"
#include "features/WardrobeForms.h"

namespace {

class RoadGiftPixels : public gdtest::DemoUiPixels {
protected:
    static void setUpUI(const gdtest::TempDir& tmp) {
        ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp));
        ASSERT_NO_FATAL_FAILURE(loadDemoData());
        ASSERT_NO_FATAL_FAILURE(startForms(false));
        GameData::resetInstanceForTests();
        RoadGiftManager::resetInstanceForTests();
        RoadGiftManager::getInstance().readDataFromEditor();
        startScene();
    }
    static engine::Image shot(const gdtest::TempDir& tmp, const char* keepAs) {
        return DemoUiPixels::shot(tmp, "GD_KEEP_ROADGIFT_SHOT", keepAs);
    }
};

// The closed chest of stage 0 is gold, the one of stage 2 blue, on the panel's plain middle.
TEST_F(RoadGiftPixels, TheChestOfEachStageShowsItsColour) {
    onGL([&] {
        gdtest::TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(setUpUI(tmp));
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
        ASSERT_NO_FATAL_FAILURE(setUpUI(tmp));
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
