// The tutorial scheduler and its table: level teach first, then the booster teach, only on the highest
// unlocked level; the done list in "UserDefault_Teach" across a restart of the store; the rows of editor
// table 31 with their links into table 24.
#include <utility>

#include "GameDataWriter.h"
#include "TeachFileWriter.h"
#include "data/rundata/RDTeachData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Engine.h"
#include "player_fixture.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/teach/TeachStepHelpers.h"
#include "tutorial/GuideManager.h"

namespace {

using tools::GameDataCell;
using tools::GameDataColumn;
using tools::GameDataLink;
using tools::GameDataRow;
using tools::GameDataTable;
using RDM = qel::RunDataManager;

// Runs GuideManager on teach data and editor tables that are built in memory, turned into bytes by
// the tools writers and loaded through the game's readers. A test gives loadTable() its rows, sets
// the highest level, calls load() on the guide and then doGuide(), and reads the outcome from the
// running teach, the done list and the stored text. The teach, table and guide managers are shared
// by the whole process, so the fixture clears them on both sides of a test.
GameDataCell num(int v) {
    return GameDataCell{"", v, 0};
}
// Two values in one cell, as the icon column holds them; row() uses the pair -1, -1 for a row
// without an icon.
GameDataCell pair(int a, int b) {
    return GameDataCell{"", a, b};
}

class Guide : public gdtest::PlayerStoreTest {
public:
    void SetUp() override {
        PlayerStoreTest::SetUp();
        engine::Director::getInstance().reset();
        engine::Director::getInstance().runWithScene(engine::Scene::create());
        tick();
        fw::TeachManager::getInstance().resetForTests();
        fw::registerUIDefaultTeachType();
        // 14 teaches of one step that waits for a tap (type 2 with a far end frame).
        tools::TeachFile f;
        // The two empty types push "timed" to index 2, which is the source type the step below
        // names; its three entries go with the step's three fields.
        f.types = {{"t0", {}}, {"t1", {}}, {"timed", {1, 6, 6}}};
        tools::TeachStep s;
        s.sourceType = 2;
        // The first field lies far beyond the few ticks a test runs, so a started teach stays
        // current until endTeach() ends it.
        s.fields = {tools::TeachField::number(100000), tools::TeachField::number(-1),
                    tools::TeachField::number(-1)};
        // Fourteen teaches give the indexes 0 to 13, and 13 is the highest one that the scheduler
        // tests start.
        f.teaches.assign(14, std::vector<tools::TeachStep>{s});
        const std::vector<uint8_t> bytes = tools::buildTeachFile(f);
        ASSERT_TRUE(fw::TeachManager::data().initWithData(bytes.data(), bytes.size(), "guide"));
        // A new guide carries no done list over from an earlier test; load() fills it.
        GuideManager::resetInstanceForTests();
    }
    void TearDown() override {
        fw::TeachManager::getInstance().resetForTests();
        fw::TeachManager::data().clear();
        RDM::getInstance().clear();
        GuideManager::resetInstanceForTests();
        engine::Director::getInstance().reset();
        PlayerStoreTest::TearDown();
    }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(1.f / 60.f);
    }
    // Editor tables 24 and 31 with the given rows of table 31, then the runtime tables.
    void loadTable(std::vector<GameDataRow> rows) {
        tools::GameDataFile file;
        // Tables are addressed by index, so table 31 needs 32 slots. The resize also has to come
        // before the references below are taken, since growing the vector later would leave them
        // dangling.
        file.tables.resize(32);
        GameDataTable& rewards = file.tables[24];
        rewards.name = "SignInReward";
        rewards.columns = {GameDataColumn{0, 0, ""}, GameDataColumn{1, 0, ""}, GameDataColumn{1, 0, ""}};
        // These become rows 0 to 3, the targets of the links: GameDataLink{24, 1, 0, 0} names
        // table 24, row 1, which is item type 2 with count 1.
        for (auto [type, count] : {std::pair{0, 100}, {2, 1}, {12, 3}, {9, 1}}) {
            GameDataRow r;
            r.cells = {GameDataCell{"r", 0, 0}, num(type), num(count)};
            rewards.rows.push_back(r);
        }
        GameDataTable& teach = file.tables[31];
        teach.name = "TeachStep";
        teach.columns = {GameDataColumn{1, 0, ""}, GameDataColumn{2, 0, ""}, GameDataColumn{1, 0, ""},
                         GameDataColumn{1, 0, ""}, GameDataColumn{1, 0, ""}};
        teach.rows = std::move(rows);
        const std::vector<unsigned char> bytes = tools::buildGameData(file);
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithData(bytes.data(), bytes.size()));
        // The runtime tables are built from the editor tables, so initDatas() has to follow the
        // load above, and clear() drops the tables of an earlier call first.
        RDM::getInstance().clear();
        RDM::getInstance().initDatas();
    }
    // Builds one row in column order: level, icon, teach index, kind, tag. In these tests kind 0
    // is a reward row, 1 a level teach, 2 a booster teach whose link names the item, and 3 a
    // system teach found by its tag.
    static GameDataRow row(int level, int teach, int kind, std::vector<GameDataLink> links = {},
                           GameDataCell icon = pair(-1, -1), int tag = 0) {
        GameDataRow r;
        r.cells = {num(level), icon, num(teach), num(kind), num(tag)};
        r.links = std::move(links);
        return r;
    }
    static GuideManager& guide() { return *GuideManager::getInstance(); }
    // Gives -1 when no teach runs; 0 is a real teach index.
    static int running() { return fw::TeachManager::getInstance().getCurrentTeach(); }
    // Ends the current teach directly, in place of the tap its step waits for.
    static void endTeach() {
        fw::TeachManager::getInstance().setTeachEnd();
        tick();
    }
    // doGuide() is judged against this level: a teach of a lower level counts as passed and is
    // marked instead of started.
    void setHighest(int h) { LevelManager::getInstance()->currentLevel = h; }
};

TEST_F(Guide, TheLevelTeachRunsFirstThenTheBoosterTeachAndAWinMarksIt) {
    // Level 5 has two teaches: 12 of kind 1, and 13 of kind 2, whose link to row 1 of table 24
    // makes the cross its booster.
    loadTable({row(5, 12, 1), row(5, 13, 2, {GameDataLink{24, 1, 0, 0}})});
    setHighest(5);
    guide().load();
    EXPECT_FALSE(guide().isTeachOver(5));

    guide().doGuide(5);
    EXPECT_EQ(running(), 12);
    EXPECT_EQ(store().getStringForKey("UserDefault_Teach"), "12,") << "a level teach is done when it starts";
    EXPECT_FALSE(guide().itemTeachFlag);
    endTeach();

    // Teach 12 is on the done list by now, so the same call moves on to the booster teach.
    guide().doGuide(5);
    EXPECT_EQ(running(), 13);
    EXPECT_TRUE(guide().itemTeachFlag);
    EXPECT_EQ(guide().itemTeachBooster, GAME_PROPS_CROSS);
    EXPECT_EQ(store().getStringForKey("UserDefault_Teach"), "12,") << "a booster teach waits for the win";
    endTeach();
    // Teach 13 ran to its end but is not on the list, which keeps the level open.
    EXPECT_FALSE(guide().isTeachOver(5));

    // Lost: offered again at the next start; won: done.
    guide().doGuide(5);
    EXPECT_EQ(running(), 13);
    endTeach();
    // Stands for the win and adds 13. The stored text puts a comma after each index, the last one
    // included.
    guide().setTeachOver(5);
    EXPECT_EQ(store().getStringForKey("UserDefault_Teach"), "12,13,");
    EXPECT_TRUE(guide().isTeachOver(5));
    guide().doGuide(5);
    EXPECT_EQ(running(), -1);

    // The done list outlives a restart of the store.
    restart();
    // The new guide has nothing in memory, so 12 and 13 below must come from the stored text.
    GuideManager::resetInstanceForTests();
    guide().load();
    EXPECT_EQ(guide().doneTeaches, (std::vector<int32_t>{12, 13}));
    EXPECT_TRUE(guide().isTeachOver(5));
}

TEST_F(Guide, APassedLevelMarksItsTeachesWithoutRunningThemAndARunningTeachBlocksTheStart) {
    loadTable({row(5, 12, 1), row(5, 13, 2, {GameDataLink{24, 1, 0, 0}}), row(7, 3, 1)});
    // With 6 as the highest level, level 5 is passed. Each doGuide(5) then marks one teach, 12
    // first and 13 second, and starts none.
    setHighest(6);
    guide().load();
    guide().doGuide(5);
    EXPECT_EQ(running(), -1);
    EXPECT_EQ(guide().teachVecDataToString(), "12,");
    guide().doGuide(5);
    EXPECT_EQ(running(), -1);
    EXPECT_FALSE(guide().itemTeachFlag);
    EXPECT_EQ(store().getStringForKey("UserDefault_Teach"), "12,13,");

    // Level 7 is now the highest, so its teach 3 would be due if teach 0 were not running.
    setHighest(7);
    fw::TeachManager::getInstance().runTeachByIndex(0);
    guide().doGuide(7);
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(guide().teachVecDataToString(), "12,13,") << "nothing is marked while another teach runs";
}

TEST_F(Guide, TheDoneListTextAndThePrepareGuideState) {
    loadTable({row(9, 4, 2)});
    guide().load();
    EXPECT_TRUE(guide().doneTeaches.empty());
    EXPECT_EQ(guide().teachVecDataToString(), "");
    EXPECT_TRUE(guide().isTeachOver(1)) << "a level without a teach";
    EXPECT_FALSE(guide().isTeachOver(9)) << "a level whose only teach is a booster teach not yet done";
    EXPECT_EQ(guide().getInstance()->hasGuide(9), false);

    store().setStringForKey("UserDefault_Teach", "0,3,x,7,");
    GuideManager::resetInstanceForTests();
    guide().load();
    // The "x" is read as 0 and keeps its place, so four entries come back; the comma at the end
    // adds no fifth.
    EXPECT_EQ(guide().doneTeaches, (std::vector<int32_t>{0, 3, 0, 7}));

    // The state goes up in steps of two with the highest level: level 1 gives 0, levels 2 and 4
    // give 2, levels 5 and 7 give 4, levels 8 and 30 give 6.
    for (auto [highest, state] : {std::pair{1, 0}, {2, 2}, {4, 2}, {5, 4}, {7, 4}, {8, 6}, {30, 6}}) {
        setHighest(highest);
        guide().load();
        EXPECT_EQ(guide().prepareGuideState, state) << highest;
    }
    // The argument is not stored as the state: 5 gives 3. After the two play-over calls below the
    // state is 4, and from 5 a call with false leads to 6.
    guide().setCurrPrepareGuideState(5);
    EXPECT_EQ(guide().prepareGuideState, 3);
    EXPECT_EQ(guide().guideFormAction(), 1);
    EXPECT_EQ(guide().onGuideFormPlayOver(true), GuideManager::GuideFormStep::Nothing);
    EXPECT_EQ(guide().onGuideFormPlayOver(false), GuideManager::GuideFormStep::Leave);
    EXPECT_EQ(guide().prepareGuideState, 4);
    guide().prepareGuideState = 5;
    EXPECT_EQ(guide().onGuideFormPlayOver(false), GuideManager::GuideFormStep::OpenButton);
    EXPECT_EQ(guide().prepareGuideState, 6);
}

TEST_F(Guide, TheTeachTableReadsItsRowsAndLinks) {
    loadTable({
        row(2, -1, 0, {GameDataLink{24, 0, 0, 0}, GameDataLink{24, 1, 1, 0}, GameDataLink{24, 3, 1, 0}},
            pair(4, 1)),
        row(3, 0, 0),                               // a reward row without links adds nothing
        row(4, 6, 2, {GameDataLink{24, 2, 0, 0}}),  // item type 12 -> booster 7
        row(6, 8, 2, {GameDataLink{24, 0, 0, 0}}),  // coins name no booster
        row(5, 9, 3, {}, pair(-1, 2), 7),           // a system teach; no icon (a value < 0)
        row(8, 11, 9, {}, pair(3, 0)),              // another kind: only its icon
    });
    auto* t = RDM::getInstance().getTable<qel::RDTeachData>(RDM::TEACH);
    ASSERT_NE(t, nullptr);
    // One reward for each link, in link order: row 0 is 100 coins, row 1 one cross, row 3 one of
    // item type 9.
    EXPECT_EQ(
        t->getTeachReward(2),
        (std::vector<RewardInfo>{RewardInfo(ITEM_GOLD, 100, false), RewardInfo(ITEM_PROP_CROSS, 1, true),
                                 RewardInfo(static_cast<ItemType>(9), 1, false)}));
    EXPECT_TRUE(t->getTeachReward(3).empty());
    EXPECT_EQ(t->getItemTeachIndex(4), 6);
    EXPECT_EQ(t->getItemTeachItem(4), static_cast<GamePropsType>(7));
    EXPECT_EQ(t->getItemTeachLevel(static_cast<GamePropsType>(7)), 4);
    EXPECT_EQ(t->getItemTeachItem(6), GAME_PROPS_NONE);
    EXPECT_EQ(t->getItemTeachItem(1), GAME_PROPS_NONE);
    // Level 4 has a booster teach but no level teach, and the two lookups do not stand in for each
    // other.
    EXPECT_EQ(t->getLevelTeachIndex(4), -1);
    // The key is the tag, not the level: tag 7 leads to teach 9, and its pass level is the row's
    // level 5.
    EXPECT_EQ(t->getSystemTeachIndex(static_cast<qel::SystemTeachTag>(7)), 9);
    EXPECT_EQ(t->getSystemTeachPassLevel(static_cast<qel::SystemTeachTag>(7)), 5);
    EXPECT_EQ(t->getSystemTeachIndex(static_cast<qel::SystemTeachTag>(1)), -1);
    // Two of the six rows have both icon values at 0 or above: level 2 with 4, 1 and level 8 with
    // 3, 0. The pair -1, 2 is dropped because one negative value is enough.
    ASSERT_EQ(t->icons().size(), 2u);
    EXPECT_EQ(t->icons()[0].level, 2);
    EXPECT_EQ(t->icons()[1].icon.aniID, 3);
    EXPECT_TRUE(t->getTeachData(0).empty());
    EXPECT_EQ(t->getTeachElementByType(0, 1), nullptr);
}

TEST_F(Guide, TheDemoTablePointsAtTheDemoTeaches) {
    ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile(std::string(GD_ASSETS_DIR) +
                                                                          "/gamedata.bin"));
    RDM::getInstance().clear();
    RDM::getInstance().initDatas();
    auto* t = RDM::getInstance().getTable<qel::RDTeachData>(RDM::TEACH);
    ASSERT_NE(t, nullptr);
    // A local manager, so the demo teaches do not replace the fixture's teaches in the shared one.
    fw::TeachDataManager demo;
    demo.initWithFile(std::string(GD_ASSETS_DIR) + "/teachData.bin");
    for (int level : {1, 2}) {
        const int teach = t->getLevelTeachIndex(level);
        EXPECT_GE(teach, 0);
        EXPECT_GT(demo.getTeachDataCountByIndex(teach), 0) << level;
    }
    // The booster teaches: the hammer on level 3, the cross on level 10 (the won main road's level).
    for (auto [level, booster] : {std::pair{3, GAME_PROPS_HAMMER}, std::pair{10, GAME_PROPS_CROSS}}) {
        EXPECT_GT(demo.getTeachDataCountByIndex(t->getItemTeachIndex(level)), 0) << level;
        EXPECT_EQ(t->getItemTeachItem(level), booster) << level;
        // The way back from booster to level has to agree with the way from level to booster.
        EXPECT_EQ(t->getItemTeachLevel(booster), level);
    }
    EXPECT_EQ(t->getTeachReward(2).size(), 2u);
}

}  // namespace
