// The player's save survives a kill at any moment: a child process saves in a tight loop and is
// killed with SIGKILL; the store then reads back one whole earlier or later state, never a mixture
// of two saves and never an empty store.
#include <chrono>

#include "engine/core/Director.h"
#include "player_fixture.h"
#include "support/ChildProcess.h"

namespace gdtest {
namespace {

using PlayerCrashTest = PlayerStoreTest;

// Runs in the child: from the stored state on, saves states base+1, base+2, ... until killed.
[[noreturn]] void saveForever(ReadySignal& ready) {
    GameData::resetInstanceForTests();
    GameData* gd = GameData::getInstance();
    gd->load();
    for (int i = gd->gold + 1;; ++i) {
        gd->gold = i;
        for (auto& s : gd->boosterStock) s = i;
        gd->towerPower = i;
        gd->turntableTicket = i;
        gd->freePowerAllTime = i;
        gd->timeLimitBoosters[GAME_PROPS_HAMMER] = {i, i};
        gd->saveAll();
        ready.tell();
    }
}

TEST_F(PlayerCrashTest, KilledInABurstOfSavesLeavesAWholeState) {
    int last = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Killed once the child has saved at least once.
        ASSERT_NO_FATAL_FAILURE(killWhenReady(saveForever, std::chrono::milliseconds(7 + round * 13)));

        store().reload();
        auto d = disk();
        ASSERT_FALSE(d.empty());
        const std::string g = d["Gold"];
        ASSERT_EQ(g.substr(0, 2), "i:");
        const int value = std::stoi(g.substr(2));
        EXPECT_GT(value, last);  // never back to an earlier round, never empty
        const std::string v = std::to_string(value);
        EXPECT_EQ(d["TowerPower"], "i:" + v);
        EXPECT_EQ(d["TurntableTicket"], "i:" + v);
        EXPECT_EQ(d["FreePowerAllTime"], "i:" + v);
        std::string stock;
        for (int k = 0; k < 9; ++k) stock += v + ",";
        EXPECT_EQ(d["BoosterCount"], "s:" + stock);
        EXPECT_EQ(d["TimeLimitBooster"], "s:0-" + v + "," + v + ",;");
        last = value;
    }
    // The game still loads the surviving state.
    restart();
    GameData::getInstance()->load();
    EXPECT_EQ(GameData::getInstance()->gold, last);
}

// Runs in the child: frames of three collected pieces each, until killed.
[[noreturn]] void collectForever(ReadySignal& ready) {
    MissionSystem::resetInstanceForTests();
    MissionSystem& ms = MissionSystem::getInstance();
    ms.load();
    for (;;) {
        for (int i = 0; i < 3; ++i) {
            ms.collectEle(MissionSystem::MISSION_COLLECT, 3, 1);
            ms.changeMissionTypeFinish(MissionSystem::MISSION_COLLECT, MissionSystem::MISSION_INDEX_COLLECT, 1);
        }
        engine::Director::getInstance().tick(1.f / 60);
        ready.tell();
    }
}

TEST_F(PlayerCrashTest, KilledWhileCollectingLeavesTheLastWholeFrame) {
    auto& row = tables->addRow(MissionSystem::kMissionTable);
    MemoryEditorTables::setValue(row, 0, MissionSystem::MISSION_COLLECT);
    MemoryEditorTables::setValue(row, 4, 1000000000);
    MemoryEditorTables::setValue(tables->addRow(MissionSystem::kPieceTable), 6, 3);
    row.links.push_back({MissionSystem::kPieceTable, 0, 0, 0});
    MissionSystem::getInstance().setIsCanCollectMission(true);

    int last = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Killed once the child has ended one frame.
        ASSERT_NO_FATAL_FAILURE(killWhenReady(collectForever, std::chrono::milliseconds(5 + round * 17)));

        store().reload();
        const std::string text = disk()["LastMissionData"];
        const std::string head = "s:false-false-0-";
        ASSERT_EQ(text.substr(0, head.size()), head);
        ASSERT_EQ(text.substr(text.size() - 2), "-,");
        const int progress = std::stoi(text.substr(head.size()));
        EXPECT_GT(progress, last);          // every round kept what the earlier ones wrote, and more
        EXPECT_EQ(progress % 3, 0) << text;  // only whole frames reach the disk
        last = progress;
    }
}

}  // namespace
}  // namespace gdtest
