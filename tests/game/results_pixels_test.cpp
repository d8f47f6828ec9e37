// "win_b" after a 3-star win of a demo level, drawn by the off-screen GL ES 2 renderer: the three stars
// show in their places over the panel, and the pay label shows its digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "level/Level.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/results/UIFormWinCoin_B.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

namespace {

class WinFormPixels : public gdtest::GlDirectorPixels<720, 1280> {};

int channel(uint32_t p, int shift) { return int((p >> shift) & 255); }
int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {24, 16, 8}) d += std::abs(channel(a, s) - channel(b, s));
    return d;
}

TEST_F(WinFormPixels, ThreeStarsAndThePayLabel) {
    onGL([&] {
        gdtest::TempDir tmp;
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({GD_ASSETS_DIR});
        files.setWritablePath(tmp.path());
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        fw::GlobleConfig::getInstance().usePackedImages = true;
        fw::SoundManager::getInstance().setSoundCanPlay(false);
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin"));
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        ASSERT_TRUE(fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin"));
        fw::TavoActionCreater::getInstance().init();
        qel::RunDataManager::getInstance().initDatas();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        fw::UIManager::getInstance().resetForTests();
        ASSERT_TRUE(qel::UISystem::start());
        qel::RuntimeConfigManager::registerUI<qel::UIFormWinCoin_B>("win_b");
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        LevelManager* lm = LevelManager::getInstance();
        lm->load();
        lm->currentLevel = 20;  // the house banner, not the stage bar: only the form draws
        std::unique_ptr<Level> level(lm->getLevel(20));
        ASSERT_NE(level, nullptr);
        engine::Scene* scene = engine::Scene::create();
        fw::UIManager::getInstance().initUISystem(scene);
        auto& d = engine::Director::getInstance();
        d.runWithScene(scene);
        GamePlayLayer* layer = GamePlayLayer::createWithLevel(std::move(level));
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer, -1);
        d.tick(1.f / 60);
        layer->levelController->stars = 3;
        layer->levelController->score = 5000;
        fw::UIBase* win = fw::UIManager::getInstance().popUpFormByName("win_b", false);
        ASSERT_NE(win, nullptr);
        for (int i = 0; i < 150; ++i) d.tick(1.f / 60);
        std::string file;
        ASSERT_NE(fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& n) { file = n; }), nullptr);
        engine::Image img;
        ASSERT_TRUE(img.initWithImageFile(tmp.file(file)));
        if (const char* keep = std::getenv("GD_KEEP_WIN_SHOT")) img.saveToPNG(std::string(keep) + "/win_b.png", true);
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
        fw::UIManager::getInstance().resetForTests();
        qel::RunDataManager::getInstance().clear();
        fw::GlobleConfig::getInstance().usePackedImages = false;
        engine::FileUtils::getInstance().reset();
    });
}

}  // namespace
