/*
 * Drives the beginner gift through a settings store on disk and a fake day count, and checks when
 * its window opens, when its cycle restarts and when it may pop up again. Two clocks run apart
 * here: `days` is what the behaviour store reports, while `now` moves the wall clock in seconds. A
 * test changes either one and then asks the gift again.
 */
#include "player_fixture.h"

namespace gdtest {
namespace {

class BeginnerGiftTest : public PlayerStoreTest {
public:
    BeginnerGiftConfig& gift() { return BeginnerGiftConfig::getInstance(); }
    // The behaviour store's days played (3 until a test moves the day).
    class Days : public FakeBehaviorStore {
    public:
        explicit Days(BeginnerGiftTest& t) : t_(t) {}
        int startDayCount() override { return t_.days; }

    private:
        BeginnerGiftTest& t_;
    };
    int days = 3;
    Days behavior{*this};
    void SetUp() override {
        PlayerStoreTest::SetUp();
        GameData::setBehaviorStore(&behavior);
    }
};

TEST_F(BeginnerGiftTest, WindowStartsOnceWhenValid) {
    EXPECT_FALSE(gift().isPopInMainMenu());  // not valid: nothing changes
    EXPECT_EQ(gift().startDay, 0);
    EXPECT_TRUE(diskKeys().empty());

    gift().setBeginnerGiftVaild();
    EXPECT_TRUE(gift().isPopInMainMenu());
    EXPECT_EQ(gift().startDay, 3);
    EXPECT_EQ(gift().lastShownDay, 3);
    auto d = disk();
    EXPECT_EQ(d["BeginnerGiftVaild"], "b:1");
    EXPECT_EQ(d["BeginnerGiftStartDays"], "i:3");
    EXPECT_EQ(d["BeginnerGiftTimestamp"], "i:" + std::to_string(static_cast<int>(kMarch5)));
    EXPECT_FALSE(gift().isPopInMainMenu());  // started already

    // One second past an hour after the start: the remaining time reads -1 and the button goes
    // off.
    now += 3601;
    EXPECT_EQ(gift().getOverplusTimestamp(), -1);
    EXPECT_FALSE(gift().isBeginnerGiftBtnEnable());
}

TEST_F(BeginnerGiftTest, CycleRestartsAfterTwoWeeks) {
    // 17 - 3 = 14 days starts a new cycle on day 17, while 16 - 3 = 13 days keeps start day 3.
    for (int count : {17, 16}) {
        store().setIntegerForKey("BeginnerGiftStartDays", 3);
        restart();
        days = count;
        gift().loadBeginnerGift();
        EXPECT_EQ(gift().startDay, count == 17 ? 17 : 3) << count;
    }
    store().setBoolForKey("BeginnerGiftAlreadyBuy", true);
    store().setIntegerForKey("BeginnerGiftStartDays", 3);
    restart();
    days = 30;
    gift().loadBeginnerGift();
    EXPECT_EQ(gift().startDay, 3);  // bought: the offer ends for good
}

TEST_F(BeginnerGiftTest, ShownAgainWithinTheFirstWeek) {
    gift().setBeginnerGiftVaild();
    ASSERT_TRUE(gift().isPopInMainMenu());
    // Today's count starts at 0, so the single addFullAdTimes below stores 1.
    behavior.interstitials = 0;
    gift().loadBeginnerGift();
    days = 5;
    EXPECT_FALSE(gift().isCanPopBeginnerGift());  // no interstitial yet today
    gift().addFullAdTimes();
    EXPECT_EQ(behavior.stored, 1);
    EXPECT_TRUE(gift().isCanPopBeginnerGift());
    gift().setLastPopBeginnerGiftDays();
    EXPECT_FALSE(gift().isCanPopBeginnerGift());  // shown today
    // 10 - 3 = 7 days into the cycle; day 5 above was 2 days in.
    days = 10;
    EXPECT_FALSE(gift().isCanPopBeginnerGift());  // past day 6 of the cycle
    gift().buyBeginnerGift();
    EXPECT_EQ(disk()["BeginnerGiftAlreadyBuy"], "b:1");
}

}  // namespace
}  // namespace gdtest
