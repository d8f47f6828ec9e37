/*
 * Runs MissionSystem through drawing, counting, saving, restoring and replacing daily missions,
 * using table rows built in memory. load() restores the missions saved for today or draws one per
 * group; collectEle() and changeMissionTypeFinish() then move progress, which counts only after
 * setIsCanCollectMission(true). In the saved text a mission reads done-rewardTaken-row-progress-
 * and a comma, and its position in the text is its group. saved() looks at the store in memory and
 * disk() at what was written, and some tests depend on the two differing for a while.
 */
#include <map>

#include "engine/core/Director.h"
#include "player_fixture.h"

namespace gdtest {
namespace {

// Adds mission rows and a restart helper to the store fixture. Tests add their rows before load(),
// because drawing picks from the rows present at that moment.
class MissionTest : public PlayerStoreTest {
public:
    // Appends a mission row; a piece kind adds a link to a piece row whose column 6 holds it.
    int addMission(int group, int type, int target, int piece = 0) {
        // Taken before the row is added, so it is the new row's own index. That index is the row
        // number found in the saved text and the one reports have to name.
        const int row = tables->rowCount(MissionSystem::kMissionTable);
        auto& r = tables->addRow(MissionSystem::kMissionTable);
        MemoryEditorTables::setValue(r, 0, type);
        MemoryEditorTables::setPair(r, 1, 7, 2);
        MemoryEditorTables::setText(r, 2, "mission " + std::to_string(row));
        MemoryEditorTables::setValue(r, 4, target);
        MemoryEditorTables::setValue(r, 5, group);
        if (piece) {
            const int p = tables->rowCount(MissionSystem::kPieceTable);
            MemoryEditorTables::setValue(tables->addRow(MissionSystem::kPieceTable), 6, piece);
            // r is used again after a row went into the piece table, so adding to one table must
            // not move the rows of another.
            r.links.push_back({MissionSystem::kPieceTable, p, 0, 0});
        }
        return row;
    }
    MissionSystem& ms() { return MissionSystem::getInstance(); }
    // A fresh process start: store from disk, then load.
    void start() {
        // restart() comes first so that load() works on what the disk holds, not on leftovers in
        // memory.
        restart();
        ms().load();
    }
    // Reads the store, which can be ahead of the disk until the end of the frame.
    std::string saved() { return store().getStringForKey("LastMissionData"); }
};

// With a single row in each group the random draw has one possible result, so the exact text can
// be compared.
TEST_F(MissionTest, OneConfigurationPerGroupDrawsDeterministically) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    addMission(1, MissionSystem::MISSION_USE_PROP, 5);
    addMission(2, MissionSystem::MISSION_PASS_LEVEL, 3);
    ms().load();
    EXPECT_EQ(saved(), "false-false-0-0-,false-false-1-0-,false-false-2-0-,");
    EXPECT_EQ(disk()["NowHasMissionDay"], "i:" + std::to_string(TimeSystem::getInstance()->getDays()));
    EXPECT_EQ(disk()["RefreshMissionVedio"], "s:false-false-false-");
    EXPECT_TRUE(ms().missionsOpen);
    EXPECT_EQ(count("UpdateMapSaleProducts"), 1);
    const auto m = ms().getMissionByGroupIndes(0);
    // The piece is not in the mission row itself; it is reached through the link to the piece row,
    // column 6. The icon's 7 is the first half of the pair in column 1.
    EXPECT_EQ(m.config.piece, 3);
    EXPECT_EQ(m.config.icon.animationId, 7);
    EXPECT_EQ(m.config.text, "mission 0");
}

TEST_F(MissionTest, CountingClampingAndReportsThatDoNotMatch) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    addMission(1, MissionSystem::MISSION_PASS_LEVEL, 3);
    addMission(2, MissionSystem::MISSION_PLAY_LEVEL, 9);
    // Two filler rows in group 9 take rows 3 and 4, which puts the booster mission at row 5.
    for (int i = 3; i < 5; ++i) addMission(9, MissionSystem::MISSION_PASS_LEVEL, 1);
    addMission(3, MissionSystem::MISSION_USE_PROP, 4);  // row 5
    ms().setIsCanCollectMission(true);
    ms().load();

    // Nothing counts while counting is not allowed.
    ms().setIsCanCollectMission(false);
    ms().changeMissionTypeFinish(MissionSystem::MISSION_PLAY_LEVEL, MissionSystem::MISSION_INDEX_PLAY_LEVEL, 1);
    EXPECT_EQ(ms().getMissionByGroupIndes(2).progress, 0);
    ms().setIsCanCollectMission(true);

    // The booster mission comes from row 5: a report with row 2 counts nothing.
    ms().changeMissionTypeFinish(MissionSystem::MISSION_USE_PROP, MissionSystem::MISSION_INDEX_USE_PROP, 1);
    EXPECT_EQ(ms().getMissionByGroupIndes(3).progress, 0);
    // The second argument is a table row, cast because the enum has no name for this one. A report
    // counts only if both type and row fit the mission.
    ms().changeMissionTypeFinish(MissionSystem::MISSION_USE_PROP, static_cast<MissionSystem::MissionIndex>(5), 1);
    EXPECT_EQ(ms().getMissionByGroupIndes(3).progress, 1);

    // Pass-level mission (row 1, target 3): 2, then 5 more clamps at 3 and is done for good.
    ms().changeMissionTypeFinish(MissionSystem::MISSION_PASS_LEVEL, static_cast<MissionSystem::MissionIndex>(1), 2);
    ms().changeMissionTypeFinish(MissionSystem::MISSION_PASS_LEVEL, static_cast<MissionSystem::MissionIndex>(1), 5);
    auto m = ms().getMissionByGroupIndes(1);
    EXPECT_TRUE(m.done);
    EXPECT_EQ(m.progress, 3);
    // Once done, a mission ignores further reports, so progress stays at 3.
    ms().changeMissionTypeFinish(MissionSystem::MISSION_PASS_LEVEL, static_cast<MissionSystem::MissionIndex>(1), 5);
    EXPECT_EQ(ms().getMissionByGroupIndes(1).progress, 3);
    EXPECT_TRUE(ms().checkHasRewardCanGet());

    // Collecting: only the collect mission's piece counts, flushed into group 0 by a type-4 report.
    ms().collectEle(MissionSystem::MISSION_COLLECT, 3, 1);
    ms().collectEle(MissionSystem::MISSION_COLLECT, 4, 1);
    ms().collectEle(MissionSystem::MISSION_PASS_LEVEL, 3, 1);
    ms().collectEle(MissionSystem::MISSION_COLLECT, 3, 1);
    // For collecting, the amount passed here is not what gets added. Progress grows by the
    // counter, which holds 2: piece 4 and the report of another type were ignored. The counter
    // then returns to 0.
    ms().changeMissionTypeFinish(MissionSystem::MISSION_COLLECT, MissionSystem::MISSION_INDEX_COLLECT, 1);
    EXPECT_EQ(ms().getMissionByGroupIndes(0).progress, 2);
    EXPECT_EQ(ms().collectCounter, 0);
    // Only groups 0 to 3 are compared, 17 + 16 + 17 + 17 = 67 characters. Group 9 has two equal
    // rows, so the end of the text depends on the draw.
    EXPECT_EQ(saved().substr(0, 67), "false-false-0-2-,true-false-1-3-,false-false-2-0-,false-false-5-1-,");
}

TEST_F(MissionTest, ProgressIsWrittenOnlyWhenItChanges) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    ms().setIsCanCollectMission(true);
    ms().load();
    // Any write of the missions would replace this text, so finding it again proves that nothing
    // was written.
    store().setStringForKey("LastMissionData", "sentinel");
    ms().changeMissionTypeFinish(MissionSystem::MISSION_COLLECT, MissionSystem::MISSION_INDEX_COLLECT, 1);
    EXPECT_EQ(saved(), "sentinel");  // the counter was 0: nothing changed, nothing written
    ms().collectEle(MissionSystem::MISSION_COLLECT, 3, 4);
    ms().changeMissionTypeFinish(MissionSystem::MISSION_COLLECT, MissionSystem::MISSION_INDEX_COLLECT, 1);
    EXPECT_EQ(saved(), "false-false-0-4-,");
}

TEST_F(MissionTest, CollectedPiecesAreWrittenOnceAFrame) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    addMission(1, MissionSystem::MISSION_PASS_LEVEL, 3);
    ms().setIsCanCollectMission(true);
    ms().load();
    // Each round collects one piece and reports it, so n rounds make n separate changes to the
    // stored text.
    auto collect = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ms().collectEle(MissionSystem::MISSION_COLLECT, 3, 1);
            ms().changeMissionTypeFinish(MissionSystem::MISSION_COLLECT, MissionSystem::MISSION_INDEX_COLLECT, 1);
        }
    };
    const std::string start = "false-false-0-0-,false-false-1-0-,";
    ASSERT_EQ(disk()["LastMissionData"], "s:" + start);

    // Pieces destroyed during a frame wait in the store; the end of the frame writes them once.
    collect(5);
    EXPECT_EQ(saved(), "false-false-0-5-,false-false-1-0-,");
    EXPECT_EQ(disk()["LastMissionData"], "s:" + start);
    // The tick ends the frame and writes the pending text; afterwards the store has nothing left
    // to save.
    engine::Director::getInstance().tick(1.f / 60);
    EXPECT_EQ(disk()["LastMissionData"], "s:false-false-0-5-,false-false-1-0-,");
    EXPECT_FALSE(store().isDirty());

    // Any other save made meanwhile takes the pending count with it.
    collect(2);
    // Setting the gold saves the whole store, so the pending 5 + 2 = 7 pieces reach the disk
    // without a tick.
    GameData::getInstance()->setGold(50);
    EXPECT_EQ(disk()["LastMissionData"], "s:false-false-0-7-,false-false-1-0-,");

    // The completion, and the other missions' progress, are written at once.
    collect(23);
    // 7 + 23 reaches the target of 30, and the piece that completes the mission does not wait for
    // the end of the frame.
    EXPECT_EQ(disk()["LastMissionData"], "s:true-false-0-30-,false-false-1-0-,");
    ms().changeMissionTypeFinish(MissionSystem::MISSION_PASS_LEVEL, static_cast<MissionSystem::MissionIndex>(1), 1);
    EXPECT_EQ(disk()["LastMissionData"], "s:true-false-0-30-,false-false-1-1-,");
}

TEST_F(MissionTest, GoldSpendReportsTheDecrease) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    // Rows 1 to 7 are fillers that bring the gold mission to row 8, the row a gold report names.
    for (int r = 1; r < 8; ++r) addMission(1, MissionSystem::MISSION_PASS_LEVEL, 1);
    while (tables->rowCount(MissionSystem::kMissionTable) < 8) addMission(1, 0, 1);
    addMission(2, MissionSystem::MISSION_SPEND_GOLD, 500);  // row 8
    ms().setIsCanCollectMission(true);
    ms().load();
    GameData* gd = GameData::getInstance();
    // Assigned directly, so no spending is reported yet. Going from 100 to 60 then reports 40, and
    // rising to 90 adds nothing.
    gd->gold = 100;
    gd->setGold(60);
    gd->setGold(90);  // a rise is no spend
    EXPECT_EQ(ms().getMissionByGroupIndes(2).progress, 40);
}

TEST_F(MissionTest, ExactRoundTripAndRollOverAtMidnight) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    addMission(0, MissionSystem::MISSION_COLLECT, 40, 4);
    addMission(1, MissionSystem::MISSION_PASS_LEVEL, 3);
    addMission(1, MissionSystem::MISSION_PLAY_LEVEL, 2);
    addMission(2, MissionSystem::MISSION_WATCH_VIDEO, 2);
    // kMarch5 is 10:00, so 14 hours later is midnight and this is the last second of the day.
    now = kMarch5 + 14 * 3600 - 1;  // 23:59:59
    ms().setIsCanCollectMission(true);
    ms().load();
    // Groups 0 and 1 have two candidates each, so the test asks which row was drawn instead of
    // assuming one.
    const int row0 = ms().getMissionByGroupIndes(0).config.row;
    const int row1 = ms().getMissionByGroupIndes(1).config.row;
    // The piece must come from the drawn mission: it is 3 for row 0 and 4 for row 1, and any other
    // piece would not count.
    ms().collectEle(MissionSystem::MISSION_COLLECT, ms().getMissionByGroupIndes(0).config.piece, 7);
    ms().changeMissionTypeFinish(MissionSystem::MISSION_COLLECT, MissionSystem::MISSION_INDEX_COLLECT, 1);
    // Taking the reward is stored apart from being done, which is why group 2 reads false-true
    // with progress 0.
    ms().setTodayMissionGetState(2, true);
    const std::string text = saved();
    EXPECT_EQ(text, "false-false-" + std::to_string(row0) + "-7-,false-false-" + std::to_string(row1) +
                        "-0-,false-true-4-0-,");

    // A restart on the same day restores exactly that.
    start();
    // Equal text means the same rows came back; a new draw could have picked other ones and would
    // have lost the 7 pieces.
    EXPECT_EQ(saved(), text);
    EXPECT_EQ(ms().getMissionByGroupIndes(0).progress, 7);
    EXPECT_TRUE(ms().getMissionByGroupIndes(2).rewardTaken);
    EXPECT_EQ(ms().getMissionByGroupIndes(2).config.type, MissionSystem::MISSION_WATCH_VIDEO);

    // Two seconds later it is a new day: the missions are drawn again.
    now += 2;
    start();
    EXPECT_EQ(disk()["NowHasMissionDay"], "i:" + std::to_string(TimeSystem::getInstance()->getDays()));
    EXPECT_EQ(ms().getMissionByGroupIndes(0).progress, 0);
    EXPECT_FALSE(ms().getMissionByGroupIndes(2).rewardTaken);
}

TEST_F(MissionTest, AllRewardsTakenLeavesMissionsClosedForTheDay) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    addMission(1, MissionSystem::MISSION_PASS_LEVEL, 3);
    addMission(2, MissionSystem::MISSION_PLAY_LEVEL, 2);
    ms().setIsCanCollectMission(true);
    ms().load();
    for (int g = 0; g < 3; ++g) ms().setTodayMissionGetState(g, true);
    // No mission is done here, yet a reward is still due: with every mission's reward taken, the
    // gift for all of them waits until isCompleteTaskoday is set.
    EXPECT_TRUE(ms().checkHasRewardCanGet());  // the all-missions gift is due
    store().setBoolForKey("isCompleteTaskoday", true);
    EXPECT_FALSE(ms().checkHasRewardCanGet());
    // Forgets the event of the first load, so the count below covers the restart alone.
    events.clear();
    start();
    EXPECT_FALSE(ms().missionsOpen);
    EXPECT_EQ(count("UpdateMapSaleProducts"), 0);
    // Closed missions ignore reports even though counting is allowed.
    ms().changeMissionTypeFinish(MissionSystem::MISSION_PLAY_LEVEL, MissionSystem::MISSION_INDEX_PLAY_LEVEL, 1);
    EXPECT_EQ(ms().getMissionByGroupIndes(2).progress, 0);
}

TEST_F(MissionTest, GroupsWithGapsKeepTheirLastGroup) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    addMission(2, MissionSystem::MISSION_PASS_LEVEL, 3);
    addMission(5, MissionSystem::MISSION_PLAY_LEVEL, 2);
    ms().setIsCanCollectMission(true);
    ms().load();
    ASSERT_EQ(ms().todayMissions.size(), 3u);
    // A group without a mission still leaves a lone "-," in the text. Without these gaps the third
    // record would be read back as group 2 instead of group 5.
    EXPECT_EQ(saved(), "false-false-0-0-,-,false-false-1-0-,-,-,false-false-2-0-,");
    // 2 is the table row of the mission in group 5, not a group number.
    ms().changeMissionTypeFinish(MissionSystem::MISSION_PLAY_LEVEL, static_cast<MissionSystem::MissionIndex>(2), 1);
    start();
    ASSERT_EQ(ms().todayMissions.size(), 3u);
    EXPECT_EQ(ms().getMissionByGroupIndes(5).progress, 1);
    EXPECT_EQ(ms().getMissionByGroupIndes(5).config.row, 2);
}

TEST_F(MissionTest, SavedMissionWhoseRowIsGoneIsDropped) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    addMission(1, MissionSystem::MISSION_PASS_LEVEL, 3);
    ms().load();
    // Yesterday's tables had a row 7 in group 1; today's do not.
    store().setStringForKey("LastMissionData", "true-false-0-30-,false-false-7-2-,bad,");
    // The day has not changed, so the text is restored rather than drawn anew. Row 0 exists and is
    // kept, row 7 is beyond the two rows present, and "bad" is no record. The text is then
    // rewritten with the survivor alone, and group 1 stays empty.
    start();
    EXPECT_EQ(ms().todayMissions.count(1), 0u);
    EXPECT_TRUE(ms().todayMissions.at(0).done);
    EXPECT_EQ(saved(), "true-false-0-30-,");
}

TEST_F(MissionTest, AStartWithoutTablesKeepsTodaysSavedMissions) {
    addMission(0, MissionSystem::MISSION_COLLECT, 30, 3);
    addMission(1, MissionSystem::MISSION_PASS_LEVEL, 3);
    ms().setIsCanCollectMission(true);
    ms().load();
    ms().changeMissionTypeFinish(MissionSystem::MISSION_PASS_LEVEL, static_cast<MissionSystem::MissionIndex>(1), 3);
    ms().setTodayMissionGetState(1, true);
    const std::string text = saved();
    ASSERT_EQ(text, "false-false-0-0-,true-true-1-3-,");

    // One start without the tables: no missions, and the saved ones are not overwritten.
    auto withTables = tables;
    // An empty set of tables takes over, while withTables keeps the filled one for the last part.
    EditorTables::setCurrent(std::make_shared<MemoryEditorTables>());
    start();
    EXPECT_TRUE(ms().todayMissions.empty());
    // Having no rows at all differs from one missing row: here the saved text must stay untouched,
    // or the finished mission and its taken reward would be lost.
    EXPECT_EQ(disk()["LastMissionData"], "s:" + text);

    // The next start with the tables finds the day's missions as they were.
    EditorTables::setCurrent(withTables);
    start();
    EXPECT_EQ(saved(), text);
    EXPECT_TRUE(ms().getMissionByGroupIndes(1).rewardTaken);
}

TEST_F(MissionTest, RewardListsFromTheTables) {
    // Reward rows of table 15: (item type, count) in columns 1 and 2.
    auto reward = [&](int type, int n) {
        const int r = tables->rowCount(MissionSystem::kRewardRowTable);
        auto& row = tables->addRow(MissionSystem::kRewardRowTable);
        MemoryEditorTables::setValue(row, 1, type);
        MemoryEditorTables::setValue(row, 2, n);
        return r;
    };
    // These are row numbers in the reward table, in order of creation: 0, 1 and 2. The links below
    // refer to them.
    const int coins = reward(ITEM_GOLD, 50), hammer = reward(ITEM_PROP_HAMMER, 2), bomb = reward(ITEM_PROP_PRE_BOMB, 1);
    for (int i = 0; i < 4; ++i) {
        auto& row = tables->addRow(MissionSystem::kRewardListTable);
        MemoryEditorTables::setValue(row, 0, ITEM_TURNTABLE_TICKET);
        MemoryEditorTables::setValue(row, 1, i + 1);
    }
    // The coins link and the hammer link carry the same third number, yet only the hammer comes
    // out with true, so that number alone does not decide the flag.
    tables->row(MissionSystem::kRewardListTable, 0).links = {{15, coins, 1, 0}, {15, hammer, 1, 0}};
    tables->row(MissionSystem::kRewardListTable, 3).links = {{15, bomb, 0, 0}, {15, hammer, 1, 0}};
    // Reads the lists from the tables, so rows and links have to be complete before this call.
    ms().getDataFromEditor();
    // The list row's own reward comes first, followed by the linked ones in link order.
    EXPECT_EQ(ms().getMissionRewardByIndex(0),
              (std::vector<RewardInfo>{{ITEM_TURNTABLE_TICKET, 1, false}, {ITEM_GOLD, 50, false},
                                       {ITEM_PROP_HAMMER, 2, true}}));
    EXPECT_EQ(ms().getMissionRewardByIndex(3),  // the last list (all-missions gift) has only its links
              (std::vector<RewardInfo>{{ITEM_PROP_PRE_BOMB, 1, false}, {ITEM_PROP_HAMMER, 2, true}}));
    // Indexes outside 0 to 3 give an empty list.
    EXPECT_TRUE(ms().getMissionRewardByIndex(4).empty());
    EXPECT_TRUE(ms().getMissionRewardByIndex(-1).empty());
}

TEST_F(MissionTest, VideoRerollDrawsUniformlyFromTheOthers) {
    for (int i = 0; i < 4; ++i) addMission(0, MissionSystem::MISSION_PASS_LEVEL, 3);
    ms().load();
    std::map<int, int> picks;
    for (int i = 0; i < 3000; ++i) {
        // Puts row 0 back before every draw, so each one chooses among rows 1, 2 and 3. Otherwise
        // the excluded mission would change from round to round.
        ms().todayMissions[0].config = ms().findMissionByGroupAndIndex(0, 0);
        ms().vedioRefreshMission(0);
        ++picks[ms().todayMissions[0].config.row];
    }
    EXPECT_EQ(picks.count(0), 0u);  // never the mission it replaces
    for (int r = 1; r < 4; ++r) {
        // Each row is expected 3000 / 3 = 1000 times with a standard deviation of about 26, so
        // bounds 150 away leave chance practically no room to fail the test.
        EXPECT_GT(picks[r], 850) << r;
        EXPECT_LT(picks[r], 1150) << r;
    }
    // Rerolling does not mark the group's video as used; the caller does that through
    // changeOneVedioState().
    EXPECT_FALSE(ms().getOneVedioState(0));
    ms().changeOneVedioState(1);
    EXPECT_EQ(disk()["RefreshMissionVedio"], "s:false-true-false-");
}

TEST_F(MissionTest, RefreshMissionOnlyForAnEarlierDay) {
    addMission(0, MissionSystem::MISSION_PASS_LEVEL, 3);
    EXPECT_FALSE(ms().refreshMission());  // no day stored
    ms().load();
    EXPECT_FALSE(ms().refreshMission());  // today
    // Moves only the stored day back; the missions in memory stay as they were drawn.
    store().setIntegerForKey("NowHasMissionDay", TimeSystem::getInstance()->getDays() - 1);
    ms().setTodayMissionGetState(0, true);
    EXPECT_TRUE(ms().refreshMission());
    // Group 0 has one row, so the same mission is drawn again and the cleared reward mark is what
    // shows the refresh.
    EXPECT_FALSE(ms().getMissionByGroupIndes(0).rewardTaken);
}

TEST_F(MissionTest, NoTablesNoMissions) {
    ms().setIsCanCollectMission(true);
    ms().load();
    EXPECT_TRUE(ms().todayMissions.empty());
    EXPECT_EQ(saved(), "");
    ms().changeMissionTypeFinish(MissionSystem::MISSION_PASS_LEVEL, MissionSystem::MISSION_INDEX_PASS_LEVEL, 1);
    EXPECT_FALSE(ms().checkHasRewardCanGet());
    // A lookup that finds nothing returns a default mission with target 1.
    EXPECT_EQ(ms().findMissionByGroupAndIndex(0, 3).target, 1);
    // Asking about a group without a mission adds no phantom mission that would be saved.
    EXPECT_EQ(ms().getMissionByGroupIndes(4).config.target, 1);
    // Setting the state of a missing group must be ignored; inserting an entry for it would put a
    // mission without a row into the saved text.
    ms().setTodayMissionGetState(4, true);
    EXPECT_TRUE(ms().todayMissions.empty());
    EXPECT_EQ(saved(), "");
}

}  // namespace
}  // namespace gdtest
