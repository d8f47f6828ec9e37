// The energy save survives a kill: a child process runs the energy clock's tick as fast as it can
// (so the minute's save comes every 60 frames) and is killed with SIGKILL; the store then holds one
// whole energy state of one save, never the keys of two different saves.
#include <chrono>

#include "engine/core/Director.h"
#include "features_fixture.h"
#include "support/ChildProcess.h"

namespace gdtest {
namespace {

using EnergyCrashTest = FeaturesTest;

// Every counted second of unlimited energy takes one from the seconds left and adds one to the check
// stamp, so their sum is the same in every whole state.
constexpr int64_t kSum = 2000000000LL + 1709632800LL / 2;

// Runs in the child: the wall clock goes on from the saved stamp, one second a frame, as on a device.
[[noreturn]] void tickForever(ReadySignal& ready, double& clock) {
    GameData::resetInstanceForTests();
    GameData* gd = GameData::getInstance();
    gd->load();
    clock = gd->lastBoundlessTime;
    EnergyTimerManager::resetInstanceForTests();
    EnergyTimerManager& e = EnergyTimerManager::getInstance();
    e.init();
    auto& d = engine::Director::getInstance();
    for (long frame = 1;; ++frame) {
        clock += 1.0;
        d.tick(1.f);
        if (frame > 61) ready.tell();
    }
}

TEST_F(EnergyCrashTest, KilledWhileTheClockSavesLeavesAWholeState) {
    GameData* gd = GameData::getInstance();
    gd->isBoundlessPower = true;
    gd->lastBoundlessTime = static_cast<int32_t>(now);  // the catch-up at start counts nothing
    gd->freePowerAllTime = static_cast<int32_t>(kSum - gd->lastBoundlessTime);
    gd->towerPower = 7;  // bought above full: the clock never changes it
    gd->save(GAME_DATA_SAVE_ENERGY);

    int64_t last = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Killed once the child has saved at least once.
        ASSERT_NO_FATAL_FAILURE(killWhenReady([&](ReadySignal& ready) { tickForever(ready, now); },
                                              std::chrono::milliseconds(3 + round * 11)));

        store().reload();
        auto d = disk();
        ASSERT_EQ(d["IsBoundlessPower"], "b:1");
        ASSERT_EQ(d["TowerPower"], "i:7");
        const int64_t left = std::stoll(d["FreePowerAllTime"].substr(2));
        const int64_t stamp = std::stoll(d["LastBoundlessTime"].substr(2));
        EXPECT_EQ(left + stamp, kSum) << "seconds left " << left << ", stamp " << stamp;
        EXPECT_GT(stamp, last);  // every round went on from what the one before saved
        last = stamp;
    }
    // The game goes on from the surviving state.
    newRun();
    GameData::getInstance()->load();
    EXPECT_EQ(GameData::getInstance()->freePowerAllTime + int64_t{GameData::getInstance()->lastBoundlessTime}, kSum);
}

}  // namespace
}  // namespace gdtest
