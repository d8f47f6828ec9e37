// The world map: its column of repeating tiles, the tiles' objects, the level buttons and the title
// form, on tile files written by the map writer (buttons of unequal count per tile) and the demo
// layouts "map_list" and "cover".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "features/RoadGiftManager.h"
#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/tilemap/TmxMapInfo.h"
#include "engine/window/InputEvent.h"
#include "engine/ui/ScrollView.h"
#include "game/demo_ui.h"
#include "map/MainMapMovableBtnNode.h"
#include "map/ScrollMap.h"
#include "map/TileMap.h"
#include "map/UIFormCover.h"
#include "map/UIFormLvButton.h"
#include "platform/QelSDK.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "support/TempDir.h"
#include "support/UiDriver.h"
#include "tmx_writer.h"
#include "ui/CommonTools.h"

namespace {

namespace fs = std::filesystem;

// The road into a level and the costume, as the level buttons ask for them.
class MapHost : public qel::UIHost {
public:
    fw::AnimationID costume;
    std::vector<int> entered;
    int transitions = 0;
    std::function<void()> next;
    fw::AnimationID costumeAnimation(int) override { return costume; }
    // A running road gift (in the game it is switched off): the stages of the manager.
    bool roadGift = false;
    bool roadGiftOpen() override { return roadGift; }
    int64_t roadGiftElapsed() override { return 60; }
    int roadGiftStageOnLevel(int level) override {
        const auto& stages = RoadGiftManager::getInstance().stages;
        for (size_t i = 0; i < stages.size(); ++i)
            if (stages[i].level == level && stages[i].claimable) return static_cast<int>(i);
        return -1;
    }
    bool initLevelEntry(fw::UIBase*, int level) override {
        entered.push_back(level);
        return true;
    }
    bool enterToNextScene(std::function<void()> n) override {
        ++transitions;
        next = std::move(n);
        return true;
    }
};

// One tile file: `buttons` level buttons evenly up a map of `rows` rows of 48 px, after `decor` extra
// objects (a skeleton and an effect) put first.
struct TileSpec {
    int buttons = 3;
    int rows = 30;
    bool decor = false;
};

std::string tileText(const TileSpec& t) {
    tools::TmxMapSpec map;
    map.width = 15;
    map.height = t.rows;
    map.tileWidth = map.tileHeight = 48;
    tools::TmxTilesetSpec ts;
    ts.name = "world";
    ts.tileWidth = ts.tileHeight = 48;
    ts.image = "world_tiles.png";
    ts.imageWidth = 384;
    ts.imageHeight = 96;
    map.tilesets.push_back(ts);
    tools::TmxLayerSpec ground;
    ground.gids.assign(static_cast<size_t>(15 * t.rows), 1);
    map.layers.push_back(ground);
    tools::TmxObjectGroupSpec group;
    const float h = static_cast<float>(t.rows * 48);
    if (t.decor) {
        group.objects.push_back(tools::tmxObjectAt("map_flag", "wave", 100, 300, h));
        group.objects.push_back(tools::tmxObjectAt("sparkle", "", 300, 500, h));
    }
    for (int i = 0; i < t.buttons; ++i) {
        tools::TmxObjectSpec o = tools::tmxObjectAt("", "", 100.f + 40.f * i, 100.f + (h - 300.f) * i / t.buttons, h);
        o.writeZeroSize = false;  // a point object, as the editor writes it
        group.objects.push_back(o);
    }
    map.objectGroups.push_back(group);
    return tools::writeTmx(map, tools::TmxEncoding::Csv);
}

class WorldMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = engine::Director::getInstance();
        d.reset();
        fs::create_directories(tmp.path() + "/assets/background");
        fs::copy_file(std::string(GD_ASSETS_DIR) + "/background/world_tiles.png",
                      tmp.path() + "/assets/background/world_tiles.png");
        files().setSearchPaths({tmp.path() + "/assets", GD_ASSETS_DIR});
        files().setWritablePath(tmp.path());
        store().setFilePath(tmp.file("settings.txt"));
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config");
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_NO_FATAL_FAILURE(gdtest::demoui::startForms());
        qel::connectAppServices();
        qel::CommonTools::get().setHost(&host);
        scene = gdtest::demoui::runScene();
        // Tiles 3, 2, 4 and 1 buttons high: one cycle of the four files holds 10 levels.
        writeTiles({{3, 30, true}, {2, 32}, {4, 30}, {1, 29}}, 14);
        setLevels(40, 1);
    }
    void TearDown() override {
        qel::CommonTools::get().setHost(nullptr);
        LevelManager::setLevelCountSource(nullptr);
        QelSDK::snsCallback_ = nullptr;
        fw::UIManager::getInstance().resetForTests();
        engine::Director::getInstance().reset();
        files().reset();
        store().setFilePath(tmp.file("unused.txt"));
        LevelManager::resetInstanceForTests();
        GameData::resetInstanceForTests();
    }
    static engine::FileUtils& files() { return engine::FileUtils::getInstance(); }
    static engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
    static void frames(int n) { gdtest::uiFrames(n); }
    void writeTiles(const std::vector<TileSpec>& tiles, int groundRows) {
        for (size_t i = 0; i < tiles.size(); ++i)
            std::ofstream(tmp.path() + "/assets/background/background" + std::to_string(i + 2) + ".tmx") << tileText(tiles[i]);
        TileSpec ground{1, groundRows};
        std::ofstream(tmp.path() + "/assets/background/background1.tmx") << tileText(ground);
    }
    void setLevels(int count, int top) {
        LevelManager::resetInstanceForTests();
        LevelManager::setLevelCountSource([count] { return count; });
        LevelManager::getInstance()->getLevelCount();
        LevelManager::getInstance()->currentLevel = top;
    }
    qel::ScrollMap* makeMap() {
        qel::ScrollMap* m = qel::ScrollMap::create();
        if (m) scene->addChild(m);
        return m;
    }
    // A finger down and up on the middle of the element.
    static void tap(fw::UIBase* e) {
        ASSERT_NE(e, nullptr);
        gdtest::uiTap(e);
    }
    static bool shown(qel::UIFormLvButton* b, const std::string& element) {
        fw::UIBase* e = b->getLayout()->findChildByName("map_list", element);
        return e && e->isVisible();
    }

    gdtest::TempDir tmp;
    MapHost host;
    engine::Scene* scene = nullptr;
};

// Levels are numbered upward across the tiles, the four objects repeating: level 1 is the first
// button of tile 1, level 11 (one cycle of 10 levels on) the first of tile 5, drawn by the same object.
TEST_F(WorldMapTest, TheColumnNumbersLevelsAcrossTilesOfUnequalButtonCounts) {
    qel::ScrollMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    struct Case {
        int level, tile, before;
    };
    for (const Case& c : std::vector<Case>{{1, 1, 0}, {3, 1, 0}, {4, 2, 3}, {5, 2, 3}, {6, 3, 5}, {9, 3, 5},
                                           {10, 4, 9}, {11, 5, 10}, {21, 9, 20}, {40, 16, 39}}) {
        EXPECT_EQ(map->tileOfLevel(c.level), c.tile) << "level " << c.level;
        EXPECT_EQ(map->levelsBefore(c.tile), c.before) << "tile " << c.tile;
    }
    EXPECT_EQ(map->tileObject(5), map->tileObject(1));
    EXPECT_EQ(map->getTileCount(), 16);
    // Heights: the ground is 14 rows, drawn 200 below the content; tiles are 30, 32, 30 and 29 rows.
    EXPECT_EQ(map->getBaseY(), 14 * 48 - 200);
    EXPECT_EQ(map->tileY(1), map->getBaseY());
    EXPECT_EQ(map->tileY(2), map->getBaseY() + 1440);
    EXPECT_EQ(map->tileY(6), map->getBaseY() + (30 + 32 + 30 + 29) * 48 + 1440);
    EXPECT_EQ(map->getInnerHeight(), map->tileY(17) + 300);
    // The tile that holds a content height, by the edge rule of a scroll.
    EXPECT_EQ(map->getMapCountByHeight(map->getBaseY()), 0);
    EXPECT_EQ(map->getMapCountByHeight(map->getBaseY() + 1), 1);
    EXPECT_EQ(map->getMapCountByHeight(map->getBaseY() + 1440), 1);
    EXPECT_EQ(map->getMapCountByHeight(map->getBaseY() + 1441), 2);

    qel::UIFormLvButton* first = map->getButton(11);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLevelId(), 11);
    EXPECT_EQ(first, map->tileObject(5)->getButtons().front());
    EXPECT_EQ(map->getButton(0), nullptr);
    EXPECT_EQ(map->getTileMapButtonPos(0), engine::Vec2(0, 0));
}

// A jump places the level's tile and its neighbours, but none below tile 1 and none above the
// next-to-last tile; the percent stays within 0-100.
TEST_F(WorldMapTest, AJumpPlacesTheTileAndItsNeighboursWithinTheColumn) {
    qel::ScrollMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->initScroll();
    map->jumpToLevelId(1);
    // Tile 1 and tile 2 are placed; nothing would be below tile 1.
    EXPECT_FLOAT_EQ(map->tileObject(1)->getPositionY(), static_cast<float>(map->tileY(1)));
    EXPECT_FLOAT_EQ(map->tileObject(2)->getPositionY(), static_cast<float>(map->tileY(2)));
    const float bottom = map->getScrollView()->getScrollView()->getScrolledPercentVertical();
    EXPECT_GE(bottom, 0.f);
    EXPECT_LE(bottom, 100.f);
    // Level 37 is on tile 15 (= tileCount - 1): tile 14 below is placed, tile 16 above is not.
    ASSERT_EQ(map->tileOfLevel(37), 15);
    map->jumpToLevelId(37);
    EXPECT_FLOAT_EQ(map->tileObject(15)->getPositionY(), static_cast<float>(map->tileY(15)));
    EXPECT_FLOAT_EQ(map->tileObject(14)->getPositionY(), static_cast<float>(map->tileY(14)));
    EXPECT_NE(map->tileObject(16)->getPositionY(), static_cast<float>(map->tileY(16)));
    EXPECT_EQ(map->tileObject(15)->getButton(37)->getLevelId(), 37);
    const float top = map->getScrollView()->getScrollView()->getScrolledPercentVertical();
    EXPECT_GE(top, 0.f);
    EXPECT_LT(top, bottom);
}

// Only the level buttons in and near the view are built: after a jump every button in view is there and
// shows its own level, none a view's height away is; jumps across the whole map hand the buttons that
// leave to the ones that come in, so no more are ever made than the view needs. A button still playing
// (the unlock's light) is kept until it has played, and getButton still builds any level's button.
TEST_F(WorldMapTest, OnlyTheButtonsNearTheViewAreBuiltAndTheyAreReused) {
    qel::ScrollMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->initScroll();
    const float viewH = map->getScrollView()->getScrollView()->getContentSize().height;
    struct Count {
        int built = 0, inView = 0;
    };
    // Every placed tile's buttons against the view; a button in view must be built and show its level.
    auto check = [&](int level) {
        Count c;
        const float bottom = -map->getScrollView()->getInnerContainerPosition().y;
        for (qel::TileMap* t : map->getTileMaps()) {
            if (!t->getParent()) continue;
            for (int n = 0; n < t->getButtonCount(); ++n) {
                const int lv = t->getLevelOffset() + n + 1;
                const float y = t->getPositionY() + t->getButtonPos(lv).y;
                qel::UIFormLvButton* b = t->builtButton(static_cast<size_t>(n));
                if (b) ++c.built;
                if (y >= bottom && y <= bottom + viewH) {
                    ++c.inView;
                    EXPECT_NE(b, nullptr) << "level " << lv << " in view after the jump to " << level;
                    if (b) {
                        EXPECT_EQ(b->getLevelId(), lv);
                    }
                }
                if (y < bottom - viewH || y > bottom + 2 * viewH) {
                    EXPECT_EQ(b, nullptr) << "level " << lv << " far from the view after the jump to " << level;
                }
            }
        }
        return c;
    };
    int most = 0;
    for (int level : {1, 9, 17, 25, 33, 37, 12, 3}) {
        map->jumpToLevelId(level);
        const Count c = check(level);
        EXPECT_GE(c.inView, 1) << level;
        most = std::max(most, c.built);
    }
    // Every button ever made is either on a tile or waiting to be used again.
    int made = 0;
    for (qel::TileMap* t : map->getTileMaps())
        for (int n = 0; n < t->getButtonCount(); ++n) made += t->builtButton(static_cast<size_t>(n)) ? 1 : 0;
    made += static_cast<int>(map->getButtonPool()->spareCount());
    EXPECT_LE(made, most + 2);
    EXPECT_LT(made, 40);

    // The unlock's light plays on level 3's button: a jump away keeps that button until it has played.
    qel::UIFormLvButton* lit = map->getButton(3);
    ASSERT_NE(lit, nullptr);
    lit->showLight(true, true);
    map->jumpToLevelId(37);
    EXPECT_EQ(map->tileObject(1)->builtButton(2), lit);
    frames(60);
    map->jumpToLevelId(38);
    EXPECT_EQ(map->tileObject(1)->builtButton(2), nullptr);
    // Far from the view, a level's button is still built on demand, for its level.
    qel::UIFormLvButton* far = map->getButton(2);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->getLevelId(), 2);
    EXPECT_EQ(far->getPosition(), map->tileObject(1)->getButtonPos(2));
}

// Scrolling: the content never stays more than 200 above the view's bottom; a move inside one tile
// places nothing, and a move whose leading edge enters another tile places that tile.
TEST_F(WorldMapTest, AScrollClampsTheTopAndPlacesOnlyTheTileAtTheLeadingEdge) {
    qel::ScrollMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->initScroll();
    engine::ui::ScrollView* view = map->getScrollView()->getScrollView();
    view->setInnerContainerPosition(engine::Vec2(0, 350));
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, qel::ScrollMap::kTopClamp);
    // Down the content: the top edge leads. Move so the top edge is inside tile 1, then a little more.
    const float h = view->getContentSize().height;
    view->setInnerContainerPosition(engine::Vec2(0, -(map->getBaseY() + 200.f) + h));
    ASSERT_EQ(map->getScrollTileNo(), 1);
    const float tile2Before = map->tileObject(2)->getPositionY();
    view->setInnerContainerPosition(engine::Vec2(0, -(map->getBaseY() + 260.f) + h));
    EXPECT_EQ(map->getScrollTileNo(), 1);
    EXPECT_EQ(map->tileObject(2)->getPositionY(), tile2Before);
    // Tile 6 comes into view at the top edge: its object (the second file's) moves there.
    view->setInnerContainerPosition(engine::Vec2(0, -(map->tileY(6) + 10.f) + h));
    EXPECT_EQ(map->getScrollTileNo(), 6);
    EXPECT_FLOAT_EQ(map->tileObject(6)->getPositionY(), static_cast<float>(map->tileY(6)));
    EXPECT_EQ(map->tileObject(6)->getButtons().front()->getLevelId(), map->levelsBefore(6) + 1);
}

// After a win that unlocked level 7 the icon waits on level 6; the unlock lights 7, moves the icon
// there and calls done once. Without a new level done runs at once.
TEST_F(WorldMapTest, TheUnlockOfANewLevelMovesTheIconAndCallsDoneOnce) {
    setLevels(40, 7);
    GameData::getInstance()->newLevelUnlocked = true;
    qel::ScrollMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->initScroll();
    ASSERT_NE(map->getIcon(), nullptr);
    EXPECT_EQ(map->getIcon()->getPosition(), map->getTileMapButtonPos(6));
    int done = 0;
    map->unLockNewLevel([&] { ++done; });
    frames(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(map->getIcon()->getPosition(), map->getTileMapButtonPos(7));
    frames(60);
    EXPECT_EQ(done, 1);

    GameData::getInstance()->newLevelUnlocked = false;
    int plain = 0;
    map->unLockNewLevel([&] { ++plain; });
    EXPECT_EQ(plain, 1);
    int scrolled = 0;
    map->scrollToLevelId(0, [&] { ++scrolled; });
    frames(55);
    EXPECT_EQ(scrolled, 0);
    frames(10);
    EXPECT_EQ(scrolled, 1);
}

// The tile's objects: a button, a skeleton, a button, an effect give buttons 1 and 2, each 80 above
// its object; renumbering from a non-zero offset happens only when the offset changes.
TEST_F(WorldMapTest, ATileCountsButtonsOnlyAndRenumbersWhenItsOffsetChanges) {
    qel::TileMap* tile = qel::TileMap::create("background/background2.tmx");
    ASSERT_NE(tile, nullptr);
    engine::RefPtr<qel::TileMap> hold(tile);
    EXPECT_EQ(tile->getButtonCount(), 3);
    EXPECT_EQ(tile->getButtons()[0]->getTag(), 1);
    EXPECT_EQ(tile->getButtons()[0]->getPosition(), engine::Vec2(100, 180));
    int refreshed = 0;
    tile->setExtraRefreshFunc([&](qel::UIFormLvButton*) { ++refreshed; });
    tile->updateTileMapButton(24, true);
    tile->updateTileMapButton(24, true);
    EXPECT_EQ(refreshed, 3);
    tile->updateTileMapButton(0, true);
    tile->updateTileMapButton(0, true);
    EXPECT_EQ(refreshed, 9);
    EXPECT_EQ(tile->getButton(2)->getLevelId(), 2);
    EXPECT_EQ(tile->getButton(4), nullptr);
}

// Bad tiles are refused with a line and nothing loops: no object group, an object without its
// position, no button, and the map is not built over a refused tile.
TEST_F(WorldMapTest, BadTilesAreRefused) {
    const std::string path = tmp.path() + "/assets/background/bad.tmx";
    std::string good = tileText({2, 30});
    struct Case {
        const char* what;
        std::string text;
    };
    std::string noGroup = good;
    noGroup.replace(noGroup.find("name=\"object\""), 13, "name=\"other\"");
    std::string noPosition = good;
    const size_t x = noPosition.find(" x=\"", noPosition.find("<object "));
    noPosition.erase(x, noPosition.find('"', x + 4) + 1 - x);
    for (const Case& c : std::vector<Case>{{"no object group", noGroup},
                                           {"an object without x", noPosition},
                                           {"no button", tileText({0, 30})}}) {
        std::ofstream(path) << c.text;
        EXPECT_EQ(qel::TileMap::create("background/bad.tmx"), nullptr) << c.what;
    }
    writeTiles({{3, 30}, {0, 30}, {4, 30}, {1, 30}}, 14);
    EXPECT_EQ(qel::ScrollMap::create(), nullptr);
}

// The level button at highest unlocked level 10: 10 is open with the costume animation, 11 locked,
// 9 open without it; a hard-mode level shows "bt2"; a tap opens the pre-level form for the level.
TEST_F(WorldMapTest, TheLevelButtonShowsLockOpenHardAndTheCostumeOnTheCurrentLevel) {
    setLevels(40, 10);
    host.costume = fw::AnimationID(fw::SceneCommonDataManager::getInstance().getClassIDByAniFileName("buttons"), 0);
    ASSERT_GE(host.costume.aniID, 0);
    LevelManager::getInstance()->hardModeLevels = {8};
    qel::UIFormLvButton* b = qel::UIFormLvButton::create(10, "map_list");
    ASSERT_NE(b, nullptr);
    scene->addChild(b);
    EXPECT_TRUE(shown(b, "bt1"));
    EXPECT_FALSE(shown(b, "or2"));
    fw::UIBase* button = b->getLayout()->findChildByName("map_list", "bt1");
    EXPECT_NE(button->getChildByName(qel::UIFormLvButton::kAniName), nullptr);
    EXPECT_EQ(dynamic_cast<fw::UILabelBase*>(b->getLayout()->findChildByName("map_list", "tb2"))->getString(), "10");

    b->initWithLevelId(11);
    EXPECT_FALSE(shown(b, "bt1"));
    EXPECT_TRUE(shown(b, "or2"));
    b->initWithLevelId(9);
    EXPECT_TRUE(shown(b, "bt1"));
    EXPECT_FALSE(button->getChildByName(qel::UIFormLvButton::kAniName)->isVisible());
    b->initWithLevelId(8);
    EXPECT_TRUE(shown(b, "bt2"));
    EXPECT_FALSE(shown(b, "bt1"));
    // Past the level count: blank, and the level it had.
    b->initWithLevelId(41);
    EXPECT_EQ(b->getLevelId(), 8);
    EXPECT_FALSE(shown(b, "or20"));

    b->initWithLevelId(9);
    b->setPosition(engine::Vec2(300, 600));
    frames(1);
    tap(button);
    EXPECT_EQ(host.entered, std::vector<int>{9});
}

// The road gift's chests fall on the world map's stage buttons in turn and leave the chest image on each;
// the map scrolls back to the highest unlocked level and the home screen is unblocked.
TEST_F(WorldMapTest, TheRoadGiftChestsFallOnTheMapsStageButtons) {
    setLevels(40, 10);
    host.roadGift = true;
    RoadGiftManager::resetInstanceForTests();
    RoadGiftManager& road = RoadGiftManager::getInstance();
    road.stages = {{12, true}, {16, true}, {22, true}};
    qel::ScrollMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->initScroll();
    map->jumpToLevelId(10);
    // The map as the game adapts it, watched: each chest image is looked at when it is shown.
    struct Watched : RoadGiftMap {
        std::shared_ptr<RoadGiftMap> inner;
        qel::ScrollMap* map = nullptr;
        std::vector<std::string> log;
        engine::Node* mapNode() override { return inner->mapNode(); }
        void scrollToLevel(int level, std::function<void()> done) override {
            log.push_back("scroll " + std::to_string(level));
            inner->scrollToLevel(level, std::move(done));
        }
        engine::Node* levelButton(int level) override { return inner->levelButton(level); }
        void showChest(int level) override {
            inner->showChest(level);
            qel::UIFormLvButton* b = map->getButton(level);
            fw::UIBase* mark = b ? b->getLayout()->findChildByName("map_list", "or6") : nullptr;
            log.push_back("chest " + std::to_string(level) + (mark && mark->isVisible() ? " shown" : " hidden"));
        }
    };
    auto watched = std::make_shared<Watched>();
    watched->inner = qel::roadGiftMapOf(map);
    watched->map = map;
    ASSERT_EQ(watched->inner->mapNode(), map);
    bool after = false;
    road.showRoadGift(watched, nullptr, nullptr, [&] { after = true; });
    for (int i = 0; i < 1200 && !after; ++i) frames(1);
    EXPECT_TRUE(after);
    EXPECT_EQ(watched->log, (std::vector<std::string>{"scroll 12", "chest 12 shown", "scroll 16", "chest 16 shown",
                                                      "scroll 22", "chest 22 shown", "scroll 10"}));
    RoadGiftManager::resetInstanceForTests();
}

// Back on the map after raising level 5 from one to three stars: one star shows, two fly in (0.2 s
// apart) and done runs once. The light, asked twice, restarts nothing.
TEST_F(WorldMapTest, NewStarsFlyInAndTheLightDoesNotRestart) {
    setLevels(40, 6);
    LevelManager* lm = LevelManager::getInstance();
    lm->levelStars[4] = 3;
    lm->lastEarnedStars = 2;
    lm->playingLevel = 5;
    lm->mapReturnMode = 3;
    qel::UIFormLvButton* b = qel::UIFormLvButton::create(5, "map_list");
    ASSERT_NE(b, nullptr);
    scene->addChild(b);
    EXPECT_TRUE(shown(b, "or5"));
    EXPECT_FALSE(shown(b, "or10"));
    EXPECT_FALSE(shown(b, "or11"));
    EXPECT_EQ(b->flyInPositions(), (std::vector<int>{1, 2}));
    int done = 0;
    b->runDisplayAction([&] { ++done; });
    // The first lands after 0.3 + 0.2 + 0.2 + 0.8 s, the second 0.2 s later.
    frames(96);
    EXPECT_TRUE(shown(b, "or10"));
    EXPECT_FALSE(shown(b, "or18"));
    EXPECT_TRUE(shown(b, "or19"));
    EXPECT_EQ(done, 0);
    frames(12);
    EXPECT_FALSE(shown(b, "or19"));
    EXPECT_EQ(done, 1);
    frames(60);
    EXPECT_EQ(done, 1);

    b->showLight(true, false);
    fw::AniPlayer* light = qel::CommonTools::getAnimation(b->getLayout()->findChildByName("map_list", "or21"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getName(), qel::UIFormLvButton::kLightRunning);
    frames(120);  // the appearing action played once: the loop runs
    ASSERT_EQ(light->getPlayer()->getActionID(), 1);
    b->showLight(true, false);
    EXPECT_EQ(light->getPlayer()->getActionID(), 1);
}

// The version check compares numbers part by part ("2.0.10" is newer than "2.0.9").
TEST_F(WorldMapTest, TheVersionCheckComparesNumericParts) {
    struct Case {
        const char *remote, *local;
        bool newer;
    };
    for (const Case& c : std::vector<Case>{{"2.1.0", "2.0.0", true},
                                           {"2.0.0", "2.0.0", false},
                                           {"2.0.10", "2.0.9", true},
                                           {"2.0.9", "2.0.10", false},
                                           {"2.0", "2.0.0", false},
                                           {"2.0.0.1", "2.0.0", true},
                                           {"", "2.0.0", false},
                                           {"2.x.0", "2.0.0", false},
                                           {"2..0", "1.0", false}})
        EXPECT_EQ(qel::UIFormCover::isNewerVersion(c.remote, c.local), c.newer) << c.remote << " vs " << c.local;
}

// The title: a new player starts level 1 with one of each booster and one energy less; a tap and a
// sign-in result together start once; a failed sign-in, or one after the form has gone, does nothing.
TEST_F(WorldMapTest, TheTitleStartsOnceAndOnlyForItsOwnSuccessfulSignIn) {
    GameData* gd = GameData::getInstance();
    gd->isNewPlayer = true;
    gd->towerPower = 5;
    fw::UIBase* f = fw::UIManager::getInstance().createFormByName("cover", true);
    auto* cover = dynamic_cast<qel::UIFormCover*>(f);
    if (!cover && f && !f->getElements().empty()) cover = dynamic_cast<qel::UIFormCover*>(f->getElements().front());
    ASSERT_NE(cover, nullptr);
    engine::RefPtr<fw::UIBase> hold(f);
    ASSERT_TRUE(static_cast<bool>(QelSDK::snsCallback_));
    QelSDK::snsCallback_(0, false, 0);
    EXPECT_EQ(host.transitions, 0);
    QelSDK::snsCallback_(0, true, 0);
    cover->startGame();
    EXPECT_EQ(host.transitions, 1);
    ASSERT_TRUE(static_cast<bool>(host.next));
    host.next();
    EXPECT_EQ(gd->towerPower, 4);
    EXPECT_TRUE(gd->levelEnergyPaid);
    EXPECT_FALSE(gd->isNewPlayer);
    for (GamePropsType p : {GAME_PROPS_HAMMER, GAME_PROPS_CROSS, GAME_PROPS_COLOR, GAME_PROPS_REFRESH, GAME_PROPS_EXCHANGE})
        EXPECT_EQ(gd->getProp(p), 1) << p;
    hold = nullptr;
    f = nullptr;
    fw::UIManager::getInstance().resetForTests();
    frames(2);
    EXPECT_FALSE(static_cast<bool>(QelSDK::snsCallback_));
}

// The new-version prompt opens at most once a day.
TEST_F(WorldMapTest, TheNewVersionPromptWaitsADay) {
    engine::WallClock::setOverride([] { return 1000000.0; });
    fw::UIBase* f = fw::UIManager::getInstance().createFormByName("cover", true);
    auto* cover = dynamic_cast<qel::UIFormCover*>(f);
    if (!cover && f && !f->getElements().empty()) cover = dynamic_cast<qel::UIFormCover*>(f->getElements().front());
    ASSERT_NE(cover, nullptr);
    engine::RefPtr<fw::UIBase> hold(f);
    store().setIntegerForKey("NotPopNewVersionTipsTimestamp", 1000000 - 86400);
    cover->showNewVerTips();
    EXPECT_FALSE(fw::UIManager::getInstance().isPopUpFormExit("update"));
    store().setIntegerForKey("NotPopNewVersionTipsTimestamp", 1000000 - 86401);
    cover->showNewVerTips();
    EXPECT_TRUE(fw::UIManager::getInstance().isPopUpFormExit("update"));
    engine::WallClock::setOverride(nullptr);
}

// The movable map button: its click runs on "bt5", and its tip follows the test on each event.
TEST_F(WorldMapTest, TheMovableMapButtonRunsItsClickAndShowsItsTip) {
    int clicks = 0;
    qel::MainMapMovableBtnNode* node = qel::MainMapMovableBtnNode::create(qel::MovableBtnType(0), [&] { ++clicks; });
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    ASSERT_NE(node->getControl(), nullptr);
    node->registerUIControl();
    fw::UIBase* bt5 = node->getControl()->findChildByName(node->getControl()->getFormName(), "bt5");
    ASSERT_NE(bt5, nullptr);
    node->setPosition(engine::Vec2(300, 600));
    frames(1);
    tap(bt5);
    EXPECT_EQ(clicks, 1);
    bool due = true;
    node->registerTipCallback("MovableTip", [&] { return due; });
    frames(2);
    fw::UIBase* tip = node->getControl()->findChildByName(node->getControl()->getFormName(), "or24");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    due = false;
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("MovableTip", false);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(node->getAniIndex(), 0);
}

}  // namespace
