// "standby_b" drawn by the off-screen GL ES 2 renderer for a level of three goals, with the energy widget
// at energy 3: the three goal pictures sit 120 apart around the goal holder, the space between them
// is the panel's, and the widget shows its count and countdown and no full-energy text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/player/EnergyTimerManager.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "LevelSource.h"
#include "LevelWriter.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class EntryPixels : public gdtest::GlDirectorPixels<720, 1280> {};

int channel(uint32_t p, int shift) { return int((p >> shift) & 255); }
int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {24, 16, 8}) d += std::abs(channel(a, s) - channel(b, s));
    return d;
}

// Level 1 with three colour goals, written by the level writer where the level files are read.
void writeThreeGoalLevel(const std::string& dir) {
    std::ostringstream s;
    s << "level 1\nmoves 20\nstars 100 200 300\nseed 5\ntarget red 10\ntarget blue 12\ntarget green 14\n"
         "weight 1 25\nweight 2 25\nweight 4 25\nweight 5 25\nboard 0\n";
    for (int r = 0; r < 9; ++r) s << ". . . . . . . . .\n";
    s << "spawn top\n";
    tools::LevelSourceResult r = tools::parseLevelSource(s.str(), "three_goals");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    const std::vector<uint8_t> bytes = tools::levelBytes(r.level);
    fs::create_directories(dir + "/export");
    std::ofstream(dir + "/export/level_1.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                        static_cast<std::streamsize>(bytes.size()));
}

TEST_F(EntryPixels, ThreeGoalsAndTheEnergyWidgetAtThree) {
    onGL([&] {
        gdtest::TempDir tmp;
        writeThreeGoalLevel(tmp.path() + "assets");
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({tmp.path() + "assets", GD_ASSETS_DIR});
        files.setWritablePath(tmp.path());
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin"));
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        ASSERT_TRUE(fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin"));
        fw::TavoActionCreater::getInstance().init();
        qel::RunDataManager::getInstance().initDatas();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        LevelManager::setLevelCountSource([] { return 20; });
        GameData::getInstance()->towerPower = 3;
        EnergyTimerManager::getInstance().countdownText = "12:34";
        fw::UIManager::getInstance().resetForTests();
        ASSERT_TRUE(qel::UISystem::start());
        qel::RuntimeConfigManager::registerUI();
        engine::Scene* scene = engine::Scene::create();
        fw::UIManager::getInstance().initUISystem(scene);
        auto& d = engine::Director::getInstance();
        d.runWithScene(scene);
        d.tick(1.f / 60);
        fw::UIBase* popUp = fw::UIManager::getInstance().popUpFormByName("standby_b", false);
        ASSERT_NE(popUp, nullptr);
        auto* form = fw::UIManager::getInstance().getPopUpForm<qel::UIFormStandby_B>("standby_b");
        ASSERT_NE(form, nullptr);
        form->initWithLevelId(1);
        for (int i = 0; i < 40; ++i) d.tick(1.f / 60);  // the goals at their first rest (scale 0.9)
        std::string file;
        ASSERT_NE(fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& n) { file = n; }), nullptr);
        engine::Image img;
        ASSERT_TRUE(img.initWithImageFile(tmp.file(file)));
        if (const char* keep = std::getenv("GD_KEEP_ENTRY_SHOT")) img.saveToPNG(std::string(keep) + "/standby_b.png", true);
        auto at = [&](float x, float y) { return img.pixelAt(int(std::lround(x)), 1279 - int(std::lround(y))); };

        StandbyMainUINode* panel = form->getPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->getGoalPictures().size(), 3u);
        fw::UIBase* holder = panel->getControl()->findChildByName("standby_b", "or29");
        ASSERT_NE(holder, nullptr);
        const engine::Vec2 c = holder->convertToWorldSpace(engine::Vec2(0, 0));
        const uint32_t panelInk = at(c.x + 60, c.y + 60);  // above the row: the panel itself
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const float x = c.x + float(i * 120 - 120);
            EXPECT_GT(distance(at(x, c.y), panelInk), 120) << std::hex << at(x, c.y) << " " << panelInk;
        }
        // Half-way between two goals: the panel.
        EXPECT_LT(distance(at(c.x - 60, c.y), panelInk), 40);
        EXPECT_LT(distance(at(c.x + 60, c.y), panelInk), 40);

        // The widget: "3" and the countdown, no full-energy text.
        fw::UIBase* holderE = form->findChildByName("standby_b", "or48");
        ASSERT_NE(holderE, nullptr);
        ASSERT_EQ(holderE->getChildren().size(), 1u);
        fw::UIBase* widget = nullptr;
        for (engine::Node* n : holderE->getChildren()) widget = dynamic_cast<fw::UIBase*>(n->getChildren().front());
        ASSERT_NE(widget, nullptr);
        auto* count = dynamic_cast<fw::UILabelBase*>(widget->findChildByName("map_b", "tb7"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getString(), "3");
        EXPECT_TRUE(count->isVisible());
        EXPECT_FALSE(widget->findChildByName("map_b", "tb9")->isVisible());
        fw::UIBase* countdown = widget->findChildByName("map_b", "tb8");
        EXPECT_TRUE(countdown->isVisible());
        // Ink where the count is drawn, against the widget's own panel beside it.
        const engine::Rect r = count->getTouchRectInWorldTransform();
        const uint32_t widgetPanel = at(r.getMinX() - 4, r.getMinY() + 4);
        int strongest = 0;
        for (float x = r.getMinX(); x < r.getMaxX(); x += 3)
            for (float y = r.getMinY(); y < r.getMaxY(); y += 3) strongest = std::max(strongest, distance(at(x, y), widgetPanel));
        EXPECT_GT(strongest, 200);

        fw::UIManager::getInstance().resetForTests();
        qel::RunDataManager::getInstance().clear();
        LevelManager::setLevelCountSource({});
        EnergyTimerManager::resetInstanceForTests();
        fw::GlobleConfig::getInstance().usePackedImages = false;
        engine::FileUtils::getInstance().reset();
    });
}

}  // namespace
