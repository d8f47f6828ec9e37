// The energy clock on the real settings store with a fixed clock: recovery over offline gaps, the
// unlimited countdown and its text, the 1 s tick through the director and the 60 s save.
#include "engine/core/Director.h"
#include "features_fixture.h"

namespace gdtest {
namespace {

using E = EnergyTimerManager;

class EnergyTest : public FeaturesTest {
public:
    GameData& gd() { return *GameData::getInstance(); }
    int t() const { return static_cast<int>(now); }
    void TearDown() override {
        E::resetInstanceForTests();  // drops its timer
        FeaturesTest::TearDown();
    }
};

TEST_F(EnergyTest, RecoveryOverOfflineGaps) {
    struct Case {
        const char* name;
        int energy;
        int gap;          // now - recovery stamp
        int energyAfter;
        int stampAfter;   // relative to now
    };
    const Case cases[] = {
        {"no time", 2, 0, 2, 0},
        {"one second short", 2, 1799, 2, -1799},
        {"one step", 2, 1800, 3, 0},
        {"two steps and a part", 2, 4000, 4, -400},
        {"just under the catch-up cap", 0, 8999, 4, -8999 + 4 * 1800},
        {"five steps and a second", 0, 5 * 1800 + 1, 5, 0},
        {"the clock moved back: nothing counted, the stamp kept", 2, -3600, 2, 3600},
        {"years away", 0, 2000000000, 5, 0},
        {"full", 5, 100000, 5, 0},
        {"bought above full", 7, 100000, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gd().towerPower = c.energy;
        gd().lastTowerPowerTime = static_cast<int32_t>(static_cast<int64_t>(t()) - c.gap);
        E::getInstance().runCheckEnergyRecover();
        EXPECT_EQ(gd().towerPower, c.energyAfter);
        EXPECT_EQ(gd().lastTowerPowerTime, t() + c.stampAfter);
        EXPECT_EQ(disk()["TowerPower"], "i:" + std::to_string(c.energyAfter));
        EXPECT_EQ(disk()["LastTowerPowerTime"], "i:" + std::to_string(t() + c.stampAfter));
    }
}

TEST_F(EnergyTest, UnlimitedEnergyCountsDownByTheRealTime) {
    gd().isBoundlessPower = true;
    gd().freePowerAllTime = 100;
    gd().lastBoundlessTime = t() - 40;
    E& e = E::getInstance();
    e.runCheckEnergyBoundlessReduce();
    EXPECT_EQ(gd().freePowerAllTime, 60);
    EXPECT_EQ(gd().lastBoundlessTime, t());
    // A clock set back neither counts down nor adds time, and the stamp stays; once the clock is right
    // again the real time since the stamp counts.
    const int stamp = t();
    now -= 1000;
    e.runCheckEnergyBoundlessReduce();
    EXPECT_EQ(gd().freePowerAllTime, 60);
    EXPECT_EQ(gd().lastBoundlessTime, stamp);
    now += 1030;
    e.runCheckEnergyBoundlessReduce();
    EXPECT_EQ(gd().freePowerAllTime, 30);
    EXPECT_EQ(gd().lastBoundlessTime, t());
    now += 31;
    e.runCheckEnergyBoundlessReduce();
    EXPECT_FALSE(gd().isBoundlessPower);
    EXPECT_EQ(gd().freePowerAllTime, 0);
    EXPECT_EQ(disk()["IsBoundlessPower"], "b:0");
    // Off: nothing at all.
    gd().lastBoundlessTime = 5;
    e.runCheckEnergyBoundlessReduce();
    EXPECT_EQ(gd().lastBoundlessTime, 5);
}

// The rule for a clock that is moved: a clock behind a stamp counts nothing and moves no stamp; a clock
// moved ahead counts as time gone by (nothing can tell it from real time). So a day back and then the
// right time again grant and take nothing: only the real time in between counts. Each row is a start
// of the game (the catch-up: unlimited first, then recovery) at the clock given, from 2 h of unlimited
// energy and energy 1 at T.
TEST_F(EnergyTest, AClockMovedBackAndRestoredCountsOnlyTheRealTime) {
    const int T = t();
    gd().isBoundlessPower = true;
    gd().freePowerAllTime = 7200;
    gd().lastBoundlessTime = T;
    gd().towerPower = 1;
    gd().lastTowerPowerTime = T;
    gd().save(GAME_DATA_SAVE_ENERGY);
    struct Row {
        const char* name;
        int clock;  // relative to T
        bool unlimited;
        int left, unlimitedStamp, energy, recoveryStamp;  // stamps relative to T
    } const rows[] = {
        {"a day back", -kDay, true, 7200, 0, 1, 0},
        {"a day back, later", -kDay + 5000, true, 7200, 0, 1, 0},
        {"right again, 10 min after T", 600, true, 6600, 600, 1, 0},
        {"right, 40 min after T", 2400, true, 4800, 2400, 2, 1800},
        {"a day ahead", 2400 + kDay, false, 0, 2400 + kDay, 5, 2400 + kDay},
        {"back to the right time", 3000, false, 0, 2400 + kDay, 5, 2400 + kDay},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        now = kMarch5 + r.clock;
        newRun();
        GameData::getInstance()->load();
        E::getInstance().runCheckEnergyBoundlessReduce();
        E::getInstance().runCheckEnergyRecover();
        EXPECT_EQ(gd().isBoundlessPower, r.unlimited);
        EXPECT_EQ(gd().freePowerAllTime, r.left);
        EXPECT_EQ(gd().lastBoundlessTime, T + r.unlimitedStamp);
        EXPECT_EQ(gd().towerPower, r.energy);
        EXPECT_EQ(gd().lastTowerPowerTime, T + r.recoveryStamp);
        EXPECT_EQ(disk()["FreePowerAllTime"], "i:" + std::to_string(r.left));
        EXPECT_EQ(disk()["TowerPower"], "i:" + std::to_string(r.energy));
    }
}

TEST_F(EnergyTest, TheCountdownText) {
    E& e = E::getInstance();
    gd().isBoundlessPower = true;
    gd().lastBoundlessTime = t();
    const std::vector<std::pair<int, std::string>> texts = {
        {3660, "2h"}, {3659, "1h"}, {3600, "1h"}, {3599, "59:59"}, {61, "01:01"}, {1, "00:01"}};
    for (const auto& [left, text] : texts) {
        gd().freePowerAllTime = left;
        e.cutdownTimer();
        EXPECT_EQ(e.getCountdownText(), text) << left;
        EXPECT_EQ(gd().freePowerAllTime, left - 1);
    }
    EXPECT_EQ(gd().lastBoundlessTime, t() + 6);  // the stamp moves with every counted second
    events.clear();
    gd().freePowerAllTime = 0;
    e.cutdownTimer();
    EXPECT_FALSE(gd().isBoundlessPower);
    EXPECT_EQ(e.getCountdownText(), "");
    EXPECT_EQ(count("UpdateEnergyUI"), 1);
    EXPECT_EQ(disk()["IsBoundlessPower"], "b:0");

    // Recovery while running: the time to the next unit, then the unit.
    gd().towerPower = 3;
    gd().lastTowerPowerTime = t() - 1000;
    e.cutdownTimer();
    EXPECT_EQ(e.getCountdownText(), "13:20");
    gd().lastTowerPowerTime = t() - 1800;
    e.cutdownTimer();
    EXPECT_EQ(gd().towerPower, 4);
    EXPECT_EQ(gd().lastTowerPowerTime, t());
    EXPECT_EQ(disk()["TowerPower"], "i:4");
    // A clock set back while running takes nothing away; the step waits for the clock, the stamp stays.
    gd().lastTowerPowerTime = t() + 5000;
    e.cutdownTimer();
    EXPECT_EQ(gd().towerPower, 4);
    EXPECT_EQ(e.getCountdownText(), "30:00");
    EXPECT_EQ(gd().lastTowerPowerTime, t() + 5000);
    // Full: the text keeps its last value.
    gd().towerPower = 5;
    e.cutdownTimer();
    EXPECT_EQ(e.getCountdownText(), "30:00");
}

TEST_F(EnergyTest, TheTickRunsEverySecondAndSavesEveryMinute) {
    gd().isBoundlessPower = true;
    gd().freePowerAllTime = 1000;
    gd().lastBoundlessTime = t();
    gd().towerPower = 2;
    gd().lastTowerPowerTime = t();
    E& e = E::getInstance();
    e.init();
    EXPECT_EQ(disk()["FreePowerAllTime"], "i:1000");
    auto& d = engine::Director::getInstance();
    events.clear();
    for (int i = 0; i < 60; ++i) d.tick(1.f);
    // The timer fired 60 times; the last posted call runs at the start of the next tick.
    EXPECT_EQ(count("RefreshEnergyTTF"), 59);
    EXPECT_EQ(disk()["FreePowerAllTime"], "i:1000");  // nothing saved between the minute's saves
    d.tick(1.f);
    EXPECT_EQ(count("RefreshEnergyTTF"), 60);
    EXPECT_EQ(gd().freePowerAllTime, 940);
    EXPECT_EQ(disk()["FreePowerAllTime"], "i:940");
    EXPECT_EQ(disk()["LastBoundlessTime"], "i:" + std::to_string(t() + 60));
    EXPECT_EQ(gd().towerPower, 2);  // no recovery in the tick while unlimited runs
    // A second init replaces the timer instead of adding one.
    e.init();
    d.tick(1.f);
    events.clear();
    d.tick(1.f);
    d.tick(1.f);
    EXPECT_EQ(count("RefreshEnergyTTF"), 2);
}

}  // namespace
}  // namespace gdtest
