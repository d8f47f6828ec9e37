// The world map over the demo tiles, drawn by the off-screen GL ES 2 renderer: the level buttons stand
// at their tile positions, open ones in their colour and locked ones grey, and the light glows around
// the highest unlocked level only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "game/demo_ui_pixels.h"
#include "map/ScrollMap.h"
#include "map/TileMap.h"
#include "map/UIFormLvButton.h"
#include "qelCore/ui/widgets/UIListView.h"

namespace {

class WorldMapPixels : public gdtest::DemoUiPixels {};

struct Rgb {
    int r, g, b;
};

TEST_F(WorldMapPixels, ButtonsStandOnTheirTilePositionsWithTheLightOnTheCurrentLevel) {
    onGL([&] {
        gdtest::TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp));
        ASSERT_NO_FATAL_FAILURE(startForms());
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        LevelManager::setLevelCountSource([] { return 23; });
        LevelManager::getInstance()->getLevelCount();
        LevelManager::getInstance()->currentLevel = 3;
        engine::Scene* scene = startScene(nullptr, false);
        qel::ScrollMap* map = qel::ScrollMap::create();
        ASSERT_NE(map, nullptr);
        scene->addChild(map);
        map->initScroll();
        map->jumpToLevelId(3);
        frames(40);

        auto pixel = [](const engine::Image& im, qel::UIFormLvButton* b, float dx, float dy) {
            const engine::Vec2 w = b->convertToWorldSpace(engine::Vec2(dx, dy));
            const uint32_t p = im.pixelAt(static_cast<int>(w.x), 1279 - static_cast<int>(w.y));
            return Rgb{int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255)};
        };
        const engine::Image img = shot(tmp, "GD_KEEP_MAP_SHOT", "world_map.png");

        qel::TileMap* tile = map->tileObject(1);
        ASSERT_GE(tile->getButtonCount(), 4);
        // Each button's middle is drawn where its object stands (80 above it): open ones blue, locked grey.
        for (int level = 1; level <= 4; ++level) {
            qel::UIFormLvButton* b = tile->getButton(level);
            ASSERT_NE(b, nullptr);
            const engine::Vec2 w = b->convertToWorldSpace(engine::Vec2());
            const engine::Vec2 expected =
                map->getTileMapButtonPos(level) + map->getScrollView()->getInnerContainerPosition();
            EXPECT_NEAR(w.x, expected.x, 1.f) << level;
            EXPECT_NEAR(w.y, expected.y, 1.f) << level;
            const Rgb p = pixel(img, b, 0, -20);
            const bool grey = std::abs(p.r - p.b) < 24 && std::abs(p.g - p.b) < 24;
            EXPECT_EQ(grey, level == 4) << "level " << level << " rgb " << p.r << " " << p.g << " " << p.b;
        }

        // The glow shows around level 3 only: the ring just outside its button changes when the light goes.
        qel::UIFormLvButton* current = tile->getButton(3);
        fw::UIBase* light = current->getLayout()->findChildByName("map_list", "or21");
        ASSERT_NE(light, nullptr);
        EXPECT_TRUE(light->isVisible());
        EXPECT_FALSE(tile->getButton(2)->getLayout()->findChildByName("map_list", "or21")->isVisible());
        light->setVisible(false);
        engine::Director::getInstance().tick(1.f / 60);
        const engine::Image without = shot(tmp, "GD_KEEP_MAP_SHOT", "world_map_unlit.png");
        int most = 0;
        for (float r = 36; r <= 50; r += 1) {
            const Rgb lit = pixel(img, current, r, 0), dark = pixel(without, current, r, 0);
            most = std::max(most, std::abs(lit.r - dark.r) + std::abs(lit.g - dark.g) + std::abs(lit.b - dark.b));
        }
        EXPECT_GT(most, 40) << "the ring right of level 3 is the same with and without its light";

        tearDownUI();
        LevelManager::setLevelCountSource(nullptr);
        LevelManager::resetInstanceForTests();
    });
}

}  // namespace
