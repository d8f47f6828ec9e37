// Player classification: the labels reported once per installation, the stored operation counters,
// the online-time timer and the day count since the first start.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/analytics/PlayerClassify.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/analytics_test_support.h"

namespace {

using V = std::vector<std::string>;

// Two time sources drive these tests: the wall clock, replaced here by the member the tests assign
// to, and the director's ticks, which move the online-time timer. Setting one does not move the
// other. Expectations on reports go through a cursor into the recorded names, so each check sees
// just what the step before it caused.
class ClassifyTest : public gdtest::AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        // The lambda reads the member at every call, so a test moves time by assigning to it, with
        // no new override.
        engine::WallClock::setOverride([this] { return clock; });
    }
    void TearDown() override {
        // The override holds a pointer to this fixture, so it has to go before the fixture does;
        // otherwise a later clock read would call into a destroyed object.
        engine::WallClock::setOverride(nullptr);
        AnalyticsFixture::TearDown();
    }
    // The odd default marks an absent key. It differs from -1, 0 and 1, which are real results in
    // these tests, so "never stored" can be told from "stored as 0".
    int stored(const std::string& key, int def = -12345) {
        return engine::UserDefault::getInstance().getIntegerForKey(key, def);
    }
    // Labels tracked since the last call, in order.
    V newLabels() {
        // The cursor counts entries of the unfiltered list, so it is advanced before the start-up
        // event is erased; taking the filtered size would return old names again. The recorded
        // list must not shrink between calls.
        V names = sdk.trackedNames();
        V out(names.begin() + static_cast<long>(seen), names.end());
        seen = names.size();
        out.erase(std::remove(out.begin(), out.end(), "AppStartEach"), out.end());
        return out;
    }
    // Runs the director for that many minutes, one tick a minute.
    void runTimer(int minutes) {
        // One tick equals the 60-second timer step, so each pass adds exactly one step of online
        // time.
        for (int i = 0; i < minutes; ++i) engine::Director::getInstance().tick(60.f);
    }

    double clock = 1798000000.0;  // a fixed "now"
    size_t seen = 0;
};

TEST_F(ClassifyTest, FirstStartStoresTheCountersAndLaterStartsCountThem) {
    {
        // Each block destroys its object, so the next one can know earlier starts only through the
        // stored settings. That is how one test plays three starts.
        PlayerClassify pc;
        pc.load();
        // -1 is the value of a label that has not been reported yet.
        for (int label = 0; label < CLASSIFY_LABEL_COUNT; ++label) EXPECT_EQ(pc.getValueByClassifyType(label), -1) << label;
        EXPECT_EQ(stored("S_OPENGAMECOUNTTOTAL"), 1);
        EXPECT_EQ(stored("S_OPENGAMECOUNT_1DAY"), 1);
        EXPECT_EQ(stored("S_OPENGAMECOUNT_3DAY"), 1);
        for (const char* key : {"S_CLICKVIDEOCOUNT_3DAY_TIMESTAMP", "S_USEPROPCOUNT_7DAY_TIMESTAMP", "S_OPENGAMECOUNT_3DAY_Timestamp",
                                "S_lastAnyPaySuccessTimestamp", "S_DAYSFIRSTSIGININTIMESTAMP_SECONDS"}) {
            EXPECT_EQ(stored(key), static_cast<int>(clock)) << key;
        }
        EXPECT_EQ(stored("S_DAYSFIRSTSIGININTIMESTAMP_HOURS"), 9);
        EXPECT_EQ(stored("S_POPMORE5FORMCOUNTTOTAL"), 0);
        EXPECT_TRUE(engine::UserDefault::getInstance().getBoolForKey("126Y_11M_26D_playerClassifyDataEvery", false));
        EXPECT_TRUE(engine::Director::getInstance().getScheduler()->isScheduled("onlineTime", &pc));
        EXPECT_EQ(pc.getOnlineTimeStep(), 60.f);
    }
    // Non-zero values are planted so the two later starts can be told apart: the same-day start
    // must keep the 4, the next-day start must bring both counters back to 0.
    engine::UserDefault::getInstance().setIntegerForKey("S_clickVideoCountEveryDay", 4);
    engine::UserDefault::getInstance().setIntegerForKey("S_USEPROPCOUNT_1DAY", 6);
    clock += 3600;
    {
        PlayerClassify pc;  // same day
        pc.load();
        EXPECT_EQ(stored("S_OPENGAMECOUNTTOTAL"), 2);
        EXPECT_EQ(stored("S_OPENGAMECOUNT_1DAY"), 2);
        EXPECT_EQ(stored("S_clickVideoCountEveryDay"), 4);
        EXPECT_EQ(stored("S_DAYSFIRSTSIGININTIMESTAMP_SECONDS"), static_cast<int>(clock) - 3600);  // kept
    }
    // The calendar day and the seconds are separate values in this fixture, so both are moved to
    // make a consistent next day.
    now.tm_mday = 27;
    clock += 86400;
    {
        PlayerClassify pc;  // the next day
        pc.load();
        EXPECT_EQ(stored("S_OPENGAMECOUNTTOTAL"), 3);
        EXPECT_EQ(stored("S_OPENGAMECOUNT_1DAY"), 1);
        EXPECT_EQ(stored("S_OPENGAMECOUNT_3DAY"), 3);  // no window is applied
        EXPECT_EQ(stored("S_clickVideoCountEveryDay"), 0);
        EXPECT_EQ(stored("S_USEPROPCOUNT_1DAY"), 0);
    }
}

TEST_F(ClassifyTest, LevelSignInReviveAndBoosterLabelsAreReportedOnce) {
    qel::UserBehaviorAnalyze::getInstance().init();
    qel::RDBehaviorData* data = qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
    PlayerClassify pc;
    pc.load();
    // Drops whatever the set-up tracked, so the first step is compared with its own labels only.
    newLabels();

    struct Step {
        std::function<void()> before;
        int event, arg;
        V labels;
    };
    // The steps build on each other and their order matters. Levels work as thresholds: at 30 both
    // 16 and 30 are reported, 45 adds nothing, and 120 reports 50 and 100 together. Sign-in days
    // match exactly: 4 reports nothing although 3 is still open, and 5 is reported even after 7.
    // Revives are thresholds again, so a count of 4 yields the first three labels. The last row is
    // an event number without any effect.
    const std::vector<Step> steps = {
        {[&] { highestLevel = 15; }, CLASSIFY_EVENT_PASS_LEVEL, -1, {}},
        {[&] { highestLevel = 30; }, CLASSIFY_EVENT_PASS_LEVEL, -1, {"Pass16levels", "Pass30levels"}},
        {[&] { highestLevel = 45; }, CLASSIFY_EVENT_PASS_LEVEL, -1, {}},
        {[&] { highestLevel = 120; }, CLASSIFY_EVENT_PASS_LEVEL, -1, {"Pass50levels", "Pass100levels"}},
        {[&] { highestLevel = 9999; }, CLASSIFY_EVENT_PASS_LEVEL, -1,
         {"Pass200levels", "Pass300levels", "Pass400levels", "Pass500levels"}},
        {nullptr, CLASSIFY_EVENT_SIGN_IN, 4, {}},
        {nullptr, CLASSIFY_EVENT_SIGN_IN, 3, {"CoutinueSign3days"}},
        {nullptr, CLASSIFY_EVENT_SIGN_IN, 3, {}},
        {nullptr, CLASSIFY_EVENT_SIGN_IN, 7, {"CoutinueSign7days"}},
        {nullptr, CLASSIFY_EVENT_SIGN_IN, 5, {"CoutinueSign5days"}},
        {[&] { data->setTrait(qel::RDGameTrait::Revives, 4); }, CLASSIFY_EVENT_REVIVE, -1, {"revival1", "revival2", "revival3"}},
        {[&] { data->setTrait(qel::RDGameTrait::Revives, 5); }, CLASSIFY_EVENT_REVIVE, -1, {"revival5"}},
        {[&] { data->setTrait(qel::RDGameTrait::BoostersUsed, 1); }, CLASSIFY_EVENT_USE_ITEM, -1, {"useprop1"}},
        {[&] { data->setTrait(qel::RDGameTrait::BoostersUsed, 3); }, CLASSIFY_EVENT_USE_ITEM, -1, {"useprop2", "useprop3"}},
        {nullptr, 9, 0, {}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].before) steps[i].before();
        pc.StartCheckEventByType(steps[i].event, steps[i].arg);
        EXPECT_EQ(newLabels(), steps[i].labels);
    }
    // Still the booster label, because the final step tracked nothing after it.
    EXPECT_EQ(sdk.tracked.back(), "useprop3|default,default");
    EXPECT_EQ(pc.getCurUnlockLevel(), 9999);
    EXPECT_EQ(stored("Pass16levels"), 1);
    // The booster count stopped at 3, so the label for five was never written.
    EXPECT_EQ(stored("useprop5"), -12345);

    // A later run knows what was reported.
    PlayerClassify later;
    later.load();
    // 600 is above every level threshold, so only the stored marks can keep the labels from being
    // reported again.
    highestLevel = 600;
    later.StartCheckEventByType(CLASSIFY_EVENT_PASS_LEVEL, -1);
    EXPECT_EQ(newLabels(), V{});
    EXPECT_EQ(later.getValueByClassifyType(CLASSIFY_PASS_500), 1);
    EXPECT_EQ(later.getValueByClassifyType(CLASSIFY_USEPROP_5), -1);
}

TEST_F(ClassifyTest, WithoutABehaviourStoreReviveAndBoosterEventsOnlyStoreTheCounters) {
    PlayerClassify pc;
    pc.load();
    // Removing a counter that load has just written shows whether the event itself puts it back.
    engine::UserDefault::getInstance().deleteValueForKey("S_OPENGAMECOUNTTOTAL");
    pc.StartCheckEventByType(CLASSIFY_EVENT_REVIVE, -1);
    EXPECT_EQ(newLabels(), V{});
    EXPECT_EQ(stored("S_OPENGAMECOUNTTOTAL"), 1);  // stored again by the event
    pc.StartCheckEventByType(CLASSIFY_EVENT_USE_ITEM, -1);
    EXPECT_EQ(newLabels(), V{});
}

TEST_F(ClassifyTest, ALabelIsMarkedReportedOnlyWhenTheReportWasMade) {
    PlayerClassify pc;
    pc.load();
    sdk.trackMissing = true;
    highestLevel = 20;
    pc.StartCheckEventByType(CLASSIFY_EVENT_PASS_LEVEL, -1);
    EXPECT_EQ(pc.getValueByClassifyType(CLASSIFY_PASS_16), -1);
    EXPECT_EQ(stored("Pass16levels"), -12345);
    sdk.trackMissing = false;
    pc.StartCheckEventByType(CLASSIFY_EVENT_PASS_LEVEL, -1);
    // The failed attempt left the label open, so the same event at the same level reports it now.
    // The single entry also shows that the first attempt recorded no name.
    EXPECT_EQ(newLabels(), V{"Pass16levels"});
    EXPECT_EQ(stored("Pass16levels"), 1);
}

TEST_F(ClassifyTest, OnlineTimeReportsThirtyAndSixtyMinutesOncePerInstallation) {
    // Counted before the object exists, so the comparison after the block covers every timer it
    // started.
    const size_t timersBefore = engine::Director::getInstance().getScheduler()->timerCount();
    {
        PlayerClassify pc;
        pc.load();
        runTimer(29);
        EXPECT_EQ(newLabels(), V{});
        runTimer(1);  // 1800 s
        EXPECT_EQ(newLabels(), V{"UseTime30min"});
        runTimer(29);
        EXPECT_EQ(newLabels(), V{});
        runTimer(1);  // 3600 s
        EXPECT_EQ(newLabels(), V{"UseTime60min"});
        runTimer(100);
        EXPECT_EQ(newLabels(), V{});
        EXPECT_EQ(pc.getOnlineTime(), 160 * 60.f);
        pc.load();  // loading again starts no second timer
        runTimer(1);
        // A second timer would have added two steps for this tick and given 162.
        EXPECT_EQ(pc.getOnlineTime(), 161 * 60.f);
        // Less than a step of play adds nothing yet.
        engine::Director::getInstance().tick(30.f);
        EXPECT_EQ(pc.getOnlineTime(), 161 * 60.f);
        engine::Director::getInstance().tick(30.f);
        EXPECT_EQ(pc.getOnlineTime(), 162 * 60.f);
    }
    // The destroyed node's timer is gone with it.
    EXPECT_EQ(engine::Director::getInstance().getScheduler()->timerCount(), timersBefore);
    PlayerClassify restarted;
    restarted.load();
    // Online time belongs to the object and starts again at zero, while the reported marks are
    // stored; that is why another full hour yields no label.
    EXPECT_EQ(restarted.getOnlineTime(), 0.f);
    runTimer(60);
    EXPECT_EQ(newLabels(), V{});
}

TEST_F(ClassifyTest, DaysSinceTheFirstStartAndTimeSinceTheLastPurchase) {
    // First start at 22:00.
    engine::UserDefault::getInstance().setIntegerForKey("S_DAYSFIRSTSIGININTIMESTAMP_SECONDS", static_cast<int>(clock));
    // Both values are planted before load, which keeps a first-start stamp that is already there.
    engine::UserDefault::getInstance().setIntegerForKey("S_DAYSFIRSTSIGININTIMESTAMP_HOURS", 22);
    PlayerClassify pc;
    pc.load();
    const double first = clock;
    // From 22:00 there are 2 * 3600 = 7200 seconds to midnight. Exactly 7200 still counts as day 1
    // and 7201 is day 2; each further 86400 seconds adds a day, so 93601 gives 3. A clock set back
    // before the first start stays at day 1.
    const std::pair<double, int> cases[] = {
        {0, 1}, {3600, 1}, {7200, 1}, {7201, 2}, {3 * 3600, 2}, {7200 + 86400, 2}, {7201 + 86400, 3}, {-50, 1},
    };
    for (const auto& [after, days] : cases) {
        clock = first + after;
        EXPECT_EQ(pc.getTotalDaysTillFirstSiginIn(), days) << after;
    }

    // The loop left the clock 50 seconds before the first start, so it is put back before the
    // payment is stamped.
    clock = first;
    pc.StartCheckEventByType(CLASSIFY_EVENT_PAY, -1);
    EXPECT_EQ(stored("S_lastAnyPaySuccessTimestamp"), static_cast<int>(first));
    clock = first + 90;
    EXPECT_EQ(pc.getCurTimeTillLastPay(), 90);
    // Overwrites the stamp from the pay event: 90 - 80 leaves 10 seconds.
    pc.setTimeStampForAnyPay(static_cast<int>(first) + 80);
    EXPECT_EQ(pc.getCurTimeTillLastPay(), 10);

    pc.addPopMore5FormCountTotal();
    pc.addPopMore5FormCountTotal();
    EXPECT_EQ(stored("S_POPMORE5FORMCOUNTTOTAL"), 2);

    pc.addCreateItemCountByRound();
    pc.addCreateItemCountByRound();
    EXPECT_EQ(pc.getCreateItemCountByRound(), 2);
    pc.clearCreateItemCountByRound();
    EXPECT_EQ(pc.getCreateItemCountByRound(), 0);
}

TEST_F(ClassifyTest, LabelNamesAndValues) {
    PlayerClassify pc;
    EXPECT_EQ(PlayerClassify::getClassifyTypeName(CLASSIFY_USE_TIME_30MIN), "UseTime30min");
    EXPECT_EQ(PlayerClassify::getClassifyTypeName(CLASSIFY_SIGN_3DAYS), "CoutinueSign3days");
    EXPECT_EQ(PlayerClassify::getClassifyTypeName(CLASSIFY_USEPROP_5), "useprop5");
    EXPECT_EQ(PlayerClassify::getClassifyTypeName(21), "");
    EXPECT_EQ(PlayerClassify::getClassifyTypeName(-1), "");
    EXPECT_EQ(pc.getValueByClassifyType(21), 1);   // the empty name counts as reported
    EXPECT_EQ(pc.getValueByClassifyType(3), -1);   // before load: missing
    // Any integer is accepted, not just a reported mark, and it is written through to the settings
    // under the label's name.
    pc.setValueByClassifyType(3, 7);
    EXPECT_EQ(pc.getValueByClassifyType(3), 7);
    EXPECT_EQ(stored("CoutinueSign5days"), 7);
    pc.setValueByClassifyType(30, 1);  // no name: nothing stored
    pc.setFinishedByClassifyType(30);
    EXPECT_EQ(newLabels(), V{});
}

}  // namespace
