// "standby_b" drawn by the off-screen GL ES 2 renderer for a level of three goals, with the energy widget
// at energy 3: the three goal pictures sit 120 apart around the goal holder, the space between them
// is the panel's, and the widget shows its count and countdown and no full-energy text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/player/EnergyTimerManager.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "game/demo_ui_pixels.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "LevelSource.h"
#include "LevelWriter.h"
#include "qelCore/ui/widgets/UILabel.h"

namespace {

namespace fs = std::filesystem;

class EntryPixels : public gdtest::DemoUiPixels {};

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
        ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp, {tmp.path() + "assets"}));
        ASSERT_NO_FATAL_FAILURE(loadDemoData());
        loadPieces();
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        LevelManager::setLevelCountSource([] { return 20; });
        GameData::getInstance()->towerPower = 3;
        EnergyTimerManager::getInstance().countdownText = "12:34";
        ASSERT_NO_FATAL_FAILURE(startForms());
        startScene();
        auto& d = engine::Director::getInstance();
        fw::UIBase* popUp = fw::UIManager::getInstance().popUpFormByName("standby_b", false);
        ASSERT_NE(popUp, nullptr);
        auto* form = fw::UIManager::getInstance().getPopUpForm<qel::UIFormStandby_B>("standby_b");
        ASSERT_NE(form, nullptr);
        form->initWithLevelId(1);
        for (int i = 0; i < 40; ++i) d.tick(1.f / 60);  // the goals at their first rest (scale 0.9)
        const engine::Image img = shot(tmp, "GD_KEEP_ENTRY_SHOT", "standby_b.png");
        auto at = [&](float x, float y) { return DemoUiPixels::at(img, x, y); };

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

        tearDownUI();
        LevelManager::setLevelCountSource({});
        EnergyTimerManager::resetInstanceForTests();
    });
}

}  // namespace
