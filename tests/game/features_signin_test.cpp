// The sign-in manager on the real settings store and behaviour store with a fixed clock: the 7-day
// run's rollover at start-up, collecting once a day, the run's rewards, fill-check cards and the
// 28-day calendar.
#include <cstdio>

#include "features_fixture.h"

namespace gdtest {
namespace {

using S = SignInManager;

class SignInTest : public FeaturesTest {
public:
    void SetUp() override {
        FeaturesTest::SetUp();
        for (auto [type, n] : std::vector<std::pair<int, int>>{{0, 50}, {1, 1}, {0, 80}, {14, 60}}) {
            auto& r = tables->addRow(15);
            MemoryEditorTables::setValue(r, 1, type);
            MemoryEditorTables::setValue(r, 2, n);
        }
        // Day 1 gold 50, day 2 a time-limited hammer, days 3-6 gold 80, day 7 gold 50 and unlimited energy.
        for (int d = 0; d < 7; ++d) {
            auto& r = tables->addRow(37);
            if (d == 0) r.links = {{15, 0, 0, 0}};
            else if (d == 1) r.links = {{15, 1, 1, 0}};
            else if (d < 6) r.links = {{15, 2, 0, 0}};
            else r.links = {{15, 0, 0, 0}, {15, 3, 1, 0}};  // value1 on a non-booster: not time-limited
        }
    }

    // A start of the game on day 5 March + day (the behaviour store too unless told otherwise).
    S& startOn(int day, bool withStore = true) {
        now = kMarch5 + static_cast<double>(day) * kDay;
        newRun();
        if (withStore) startStore();
        S& s = S::getInstance();
        s.load();
        return s;
    }
    int todayNumber() const { return TimeSystem::getInstance()->getDays(); }
    // The day number of 5 March + day.
    static int todayNumberAt(int day) { return TimeSystem::getDays(124, 2, 5 + day); }
};

TEST_F(SignInTest, AFirstStartOwesDayOneAndWritesNothing) {
    S& s = startOn(0);
    EXPECT_EQ(s.sevenDayProgress, 0);
    EXPECT_EQ(s.nextDay, todayNumber());
    EXPECT_EQ(s.lastDay, todayNumber() - 1);
    EXPECT_EQ(diskKeys().count("CurSignIn7DaysProgress"), 0u);
    ASSERT_NE(s.getRewardByProgress(), nullptr);
    EXPECT_EQ(*s.getRewardByProgress(), (RewardList{{ITEM_GOLD, 50, false}}));
    EXPECT_EQ(*s.getRewardByDays(1), (RewardList{{ITEM_PROP_HAMMER, 1, true}}));
    EXPECT_EQ(*s.getRewardByDays(6), (RewardList{{ITEM_GOLD, 50, false}, {ITEM_BOUNDLESS_POWER, 60, false}}));
    EXPECT_EQ(s.getRewardByDays(-1), nullptr);
    EXPECT_EQ(s.getRewardByDays(7), nullptr);
    EXPECT_FALSE(s.isTodaySignIn7DaysOver());
}

TEST_F(SignInTest, TheRolloverRuleAtStartUp) {
    struct Case {
        const char* name;
        int collected;   // days collected, the last on day 0
        int startDay;    // the start-up's day
        int progress;    // progress after the start-up
        bool due;        // a collection is accepted
    };
    const Case cases[] = {
        {"same day", 4, 0, 4, false},
        {"next day", 4, 1, 4, true},
        {"a skipped day", 4, 2, 0, true},
        {"the clock moved back", 4, -3, 4, false},
        {"7 days done, same day", 7, 0, 7, false},
        {"7 days done, next day", 7, 1, 0, true},
        {"7 days done, a week later", 7, 8, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from its own stored run and a fresh behaviour store.
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        std::remove(db().c_str());
        store().setIntegerForKey("CurSignIn7DaysProgress", c.collected);
        store().setIntegerForKey("SignIn7DaysNextDays", todayNumberAt(0) + 1);
        store().setIntegerForKey("SignIn7DaysLastDays", todayNumberAt(0));
        ASSERT_TRUE(store().flush());
        S& s = startOn(c.startDay);
        EXPECT_EQ(s.sevenDayProgress, c.progress);
        EXPECT_EQ(s.canSignIn7DaysToday(), c.due);
        EXPECT_EQ(s.signIn7DaysSignIn(), c.due);
        if (c.progress == 0) {
            // A reset writes the fresh run at once.
            EXPECT_EQ(disk()["SignIn7DaysLastDays"], "i:" + std::to_string(todayNumber() - (c.due ? 0 : 1)));
        }
        now = kMarch5;
    }
}

TEST_F(SignInTest, ACollectionIsStoredAndCountsOncePerDay) {
    S& s = startOn(0);
    ASSERT_TRUE(s.signIn7DaysSignIn());
    EXPECT_TRUE(s.isTodaySignIn7DaysOver());
    EXPECT_FALSE(s.signIn7DaysSignIn());  // a second call (a late video result) is refused
    EXPECT_EQ(s.sevenDayProgress, 1);
    EXPECT_EQ(disk()["CurSignIn7DaysProgress"], "i:1");
    EXPECT_EQ(disk()["SignIn7DaysNextDays"], "i:" + std::to_string(todayNumber() + 1));
    EXPECT_EQ(disk()["SignIn7DaysLastDays"], "i:" + std::to_string(todayNumber()));

    // The same day again, in a new run: the store's flag says done.
    S& again = startOn(0);
    EXPECT_TRUE(again.isTodaySignIn7DaysOver());
    EXPECT_FALSE(again.signIn7DaysSignIn());
    EXPECT_EQ(again.sevenDayProgress, 1);
    // The next day: day 2 is due and collected.
    S& next = startOn(1);
    EXPECT_FALSE(next.isTodaySignIn7DaysOver());
    EXPECT_TRUE(next.signIn7DaysSignIn());
    EXPECT_EQ(next.sevenDayProgress, 2);
}

TEST_F(SignInTest, WithoutABehaviourStoreTheRunIsStillOnceADay) {
    S& s = startOn(0, false);
    ASSERT_TRUE(s.signIn7DaysSignIn());
    EXPECT_FALSE(s.signIn7DaysSignIn());
    S& again = startOn(0, false);
    EXPECT_TRUE(again.isTodaySignIn7DaysOver());  // the home screen does not offer it again today
    EXPECT_FALSE(again.signIn7DaysSignIn());
    EXPECT_EQ(again.sevenDayProgress, 1);
}

TEST_F(SignInTest, NoCollectionWhileTheClockIsBehindTheLastOne) {
    S& s = startOn(0);
    ASSERT_TRUE(s.signIn7DaysSignIn());
    now = kMarch5 - 2.0 * kDay;  // the clock set back in the same run
    EXPECT_FALSE(s.canSignIn7DaysToday());
    EXPECT_FALSE(s.signIn7DaysSignIn());
    EXPECT_EQ(s.sevenDayProgress, 1);
    EXPECT_EQ(disk()["SignIn7DaysLastDays"], "i:" + std::to_string(todayNumberAt(0)));
}

TEST_F(SignInTest, TheShownFlagAndTheCards) {
    S& s = startOn(0);
    EXPECT_FALSE(s.isTodayPopSignIn7Days());
    s.setTodayPopedSignIn7Days();
    EXPECT_TRUE(startOn(0).isTodayPopSignIn7Days());
    EXPECT_FALSE(startOn(1).isTodayPopSignIn7Days());

    // Granted cards reach the manager and survive a restart.
    GameData::getInstance()->setHaving(ITEM_FILL_CHECK_CARD, 2, false);
    GameData::getInstance()->setHaving(ITEM_FILL_CHECK_CARD, 3, false);
    EXPECT_EQ(S::getInstance().fillCheckCard, 5);
    EXPECT_EQ(disk()["FillCheckCard"], "i:5");
    EXPECT_EQ(startOn(1).fillCheckCard, 5);
}

TEST_F(SignInTest, TheMonthlyCalendar) {
    for (int d = 0; d < 28; ++d) {
        auto& r = tables->addRow(24);
        MemoryEditorTables::setValue(r, 1, d % 2 ? 1 : 0);
        MemoryEditorTables::setValue(r, 2, 10 + d);
        auto& c = tables->addRow(25);
        MemoryEditorTables::setValue(c, 0, d % 7 == 6);
        c.links = {{24, d, 1, 0}};
    }
    now = kMarch5 + 25.0 * kDay;  // 30 March
    S& s = startOn(25);
    s.readDataFromEditor();
    ASSERT_EQ(s.calendar.size(), 28u);
    EXPECT_TRUE(s.calendar[6].flag);
    EXPECT_EQ(s.calendar[1].rewards, (RewardList{{ITEM_PROP_HAMMER, 11, true}}));
    s.refreshEveryMonth();
    EXPECT_EQ(s.shouldSignIndex, 28);
    EXPECT_EQ(disk()["FirstRefreshSignInYMDays"], "i:" + std::to_string(TimeSystem::getDays(124, 2, 1)));
    s.shouldSignIndex = 3;
    s.refreshEveryMonth();  // the same month: nothing
    EXPECT_EQ(s.shouldSignIndex, 3);

    EXPECT_TRUE(s.isTodayCanSignIn());
    EXPECT_EQ(s.signInToday(), (RewardList{{ITEM_GOLD, 10, false}}));
    EXPECT_FALSE(s.isTodayCanSignIn());
    EXPECT_EQ(GameData::getInstance()->gold, 10);

    // Make-up sign-ins cost 28, 48, 78, 98, 98; without the coins one is refused.
    GameData::getInstance()->setGold(28 + 48 + 78 + 98 + 98 + 10);
    const int prices[] = {28, 48, 78, 98, 98};
    for (int price : prices) {
        const int before = GameData::getInstance()->gold;
        const int index = s.realSignInIndex;
        s.signInForFillCheck();
        const auto& day = s.calendar[static_cast<size_t>(index)].rewards[0];
        EXPECT_EQ(GameData::getInstance()->gold, before - price + (day.type == ITEM_GOLD ? day.count : 0));
    }
    const int left = GameData::getInstance()->gold;
    const int index = s.realSignInIndex;
    if (left < 98) {
        EXPECT_TRUE(s.signInForFillCheck().empty());
        EXPECT_EQ(s.realSignInIndex, index);
        EXPECT_EQ(GameData::getInstance()->gold, left);
    }
    EXPECT_EQ(disk()["FillCheckTimes"], "i:5");
    EXPECT_EQ(disk()["RealSignInIndex"], "i:6");
    // The calendar's month is read back by the next run.
    S& next = startOn(26);
    EXPECT_EQ(next.realSignInIndex, 6);
    EXPECT_EQ(next.fillCheckStage, 98);
}

}  // namespace
}  // namespace gdtest
