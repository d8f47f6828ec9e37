// "win_b" after a 3-star win of a demo level, drawn by the off-screen GL ES 2 renderer: the three stars
// show in their places over the panel, and the pay label shows its digits.
#include <gtest/gtest.h>

#include <memory>

#include "app/RuntimeConfigManager.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "game/demo_ui_pixels.h"
#include "level/Level.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/results/UIFormWinCoin_B.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"

namespace {

class WinFormPixels : public gdtest::DemoUiPixels {};

TEST_F(WinFormPixels, ThreeStarsAndThePayLabel) {
    onGL([&] {
        gdtest::TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp));
        fw::SoundManager::getInstance().setSoundCanPlay(false);
        ASSERT_NO_FATAL_FAILURE(loadDemoData());
        loadPieces();
        ASSERT_NO_FATAL_FAILURE(startForms(false));
        qel::RuntimeConfigManager::registerUI<qel::UIFormWinCoin_B>("win_b");
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        LevelManager* lm = LevelManager::getInstance();
        lm->load();
        lm->currentLevel = 20;  // the house banner, not the stage bar: only the form draws
        std::unique_ptr<Level> level(lm->getLevel(20));
        ASSERT_NE(level, nullptr);
        engine::Scene* scene = startScene(nullptr, false);
        GamePlayLayer* layer = GamePlayLayer::createWithLevel(std::move(level));
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer, -1);
        frames(1);
        layer->levelController->stars = 3;
        layer->levelController->score = 5000;
        fw::UIBase* win = fw::UIManager::getInstance().popUpFormByName("win_b", false);
        ASSERT_NE(win, nullptr);
        frames(150);
        const engine::Image img = shot(tmp, "GD_KEEP_WIN_SHOT", "win_b.png");
        // Design points from the top (the layout's), read bottom-up.
        auto at = [&](int x, int yTop) { return img.pixelAt(x, yTop); };

        const uint32_t panel = at(100, 405);  // the panel left of the first star
        for (int x : {225, 360, 495}) {
            SCOPED_TRACE(x);
            const int y = x == 360 ? 385 : 405;  // the middle star sits higher
            EXPECT_GT(distance(at(x, y), panel), 150) << std::hex << at(x, y) << " " << panel;
        }
        // The pay for three new stars ("1500") in light digits over the panel.
        int ink = 0;
        for (int x = 340; x < 540; x += 2)
            for (int y = 610; y < 660; y += 2) ink += distance(at(x, y), panel) > 200 ? 1 : 0;
        EXPECT_GT(ink, 60);
        EXPECT_EQ(GameData::getInstance()->getNewSaveData(NEW_SAVE_SECONDARY_GOLD), 1500);
        tearDownUI();
    });
}

}  // namespace
