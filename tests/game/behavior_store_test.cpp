// The behaviour store on a real "kelGame.db": its five tables, the per-day and per-level counters,
// payments and the user type, and the mailbox round trip.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "data/analytics/RDBehaviorData.h"
#include "data/player/GameData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "game/analytics_test_support.h"

namespace {

using qel::RDGameTrait;
using gdtest::Rows;
using gdtest::readTable;

// Opens its own read-only connection, so a missing file is not created by looking. If the open or
// the query fails, st stays null, the loop is skipped and the list comes back empty. ORDER BY name
// gives the sorted order that the caller's expected list relies on.
std::vector<std::string> tableNames(const std::string& dbPath) {
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return names;
}

std::string value(const Rows& rows, int key0, int key1) {
    auto it = rows.find({std::to_string(key0), std::to_string(key1)});
    return it == rows.end() ? std::string("<none>") : it->second;
}

// Reduces the rows to their distinct first keys. In the daily table that is the set of day
// indexes, in the mailbox table the set of mail positions, so a leftover or extra row shows up at
// once.
std::set<std::string> key0s(const Rows& rows) {
    std::set<std::string> out;
    for (const auto& [k, v] : rows) out.insert(k.first);
    return out;
}

class BehaviorStoreTest : public gdtest::AnalyticsFixture {
protected:
    std::string db() const { return tmp.file("kelGame.db"); }
    // Tests that need another date or mail list change the fixture's today, now or mails before
    // calling this or restart(), because init() reads them. After a restart use the reference it
    // returns, not an older one.
    qel::RDBehaviorData& start() {
        qel::UserBehaviorAnalyze::getInstance().init();
        return *qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
    }
    // A new run of the game: the connection is closed and the store is built again.
    qel::RDBehaviorData& restart() {
        fw::SQLInstance::getInstance().release();
        return start();
    }
};

TEST_F(BehaviorStoreTest, FirstRunCreatesTheFiveTablesAndCountsTheFirstDay) {
    qel::RDBehaviorData& data = start();
    EXPECT_EQ(data.trait(RDGameTrait::FirstPlayDay), today);
    EXPECT_EQ(data.trait(RDGameTrait::EnterDays), 1);
    EXPECT_TRUE(data.traitBool(RDGameTrait::EnteredToday));
    EXPECT_TRUE(data.traitBool(RDGameTrait::DiscountReviveToday));

    // Must stay in alphabetical order: the query sorts by name and the vectors are compared
    // element by element.
    const std::vector<std::string> expected = {"Behavior", "EveryDayBehavior", "EveryLevelBehavior", "UserMailBox",
                                               "UserMission"};
    EXPECT_EQ(tableNames(db()), expected);

    const Rows behavior = readTable(db(), "Behavior");
    EXPECT_EQ(value(behavior, 0, 0), std::to_string(today));
    EXPECT_EQ(value(behavior, 0, 24), "1");
    // Exactly the saved traits, nothing of the unsaved ones (13 to 16, the daily ones).
    std::set<std::string> key1s;
    for (const auto& [k, v] : behavior) key1s.insert(k.second);
    // Compared as whole sets, so a trait that stops being saved fails the test just as a newly
    // saved one does. A new saved trait needs its key here.
    const std::set<std::string> saved = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "17", "18",
                                         "19", "20", "21", "24", "26", "27", "28", "29", "30", "39", "40"};
    EXPECT_EQ(key1s, saved);

    const Rows daily = readTable(db(), "EveryDayBehavior");
    // The first key is the day index counted from the first play day, so the first day is 0.
    EXPECT_EQ(key0s(daily), std::set<std::string>{"0"});
    EXPECT_EQ(value(daily, 0, 0), "126/11/26");  // years since 1900, month 0..11, day
    EXPECT_EQ(value(daily, 0, 6), "1");          // started today
    EXPECT_EQ(value(daily, 0, 14), "1");         // discounted revive still available
    EXPECT_TRUE(readTable(db(), "UserMission").empty());
    EXPECT_TRUE(readTable(db(), "UserMailBox").empty());
}

TEST_F(BehaviorStoreTest, DaysOfPlayCountOncePerDayAndDailyCountersKeepTheirDay) {
    start();
    qel::RDBehaviorData* data = &restart();  // same day
    EXPECT_EQ(data->trait(RDGameTrait::EnterDays), 1);

    data->recordADShowBehavior();
    data->recordADShowBehavior();
    data->recordVideoCompleteBehavior();
    EXPECT_EQ(data->trait(RDGameTrait::TodayOffersShown), 2);
    EXPECT_EQ(data->trait(RDGameTrait::TodayVideosWatched), 1);
    // The averages are whole numbers: 1 video over 2 offers is cut down to 0.
    EXPECT_EQ(data->trait(RDGameTrait::VideosPerOffer), 0);  // 1 / 2
    EXPECT_EQ(data->trait(RDGameTrait::OffersPerDay), 2);    // 2 offers over 1 day

    today += 1;
    // The date text in item 0 comes from this calendar value while the day index comes from today,
    // so both have to move to make a consistent next day.
    now.tm_mday = 27;
    data = &restart();
    EXPECT_EQ(data->trait(RDGameTrait::EnterDays), 2);
    EXPECT_EQ(data->trait(RDGameTrait::TodayOffersShown), 0);  // a new day starts empty
    EXPECT_EQ(data->trait(RDGameTrait::OffersShown), 2);       // the overall counter stays
    data->recordADShowBehavior();
    data->recordVideoCompleteBehavior();
    data->recordVideoCompleteBehavior();
    EXPECT_EQ(data->trait(RDGameTrait::OffersPerDay), 1);  // 3 offers over 2 days
    EXPECT_EQ(data->trait(RDGameTrait::VideosPerDay), 1);  // 3 videos over 2 days
    // 3 videos over 3 offers in all, counting both days.
    EXPECT_EQ(data->trait(RDGameTrait::VideosPerOffer), 1);

    const Rows daily = readTable(db(), "EveryDayBehavior");
    EXPECT_EQ(key0s(daily), (std::set<std::string>{"0", "1"}));
    EXPECT_EQ(value(daily, 0, 1), "2");  // day 0: two offers
    EXPECT_EQ(value(daily, 0, 2), "1");  //        one video
    EXPECT_EQ(value(daily, 1, 1), "1");  // day 1: one offer
    EXPECT_EQ(value(daily, 1, 2), "2");  //        two videos
    EXPECT_EQ(value(daily, 1, 0), "126/11/27");

    // Back on day 0's date after a restart the day-0 counters come back.
    today -= 1;
    // Only today went back; the calendar value still says the 27th. The counters of day 0 return
    // all the same, so the rows are looked up by day index and not by the date text.
    data = &restart();
    EXPECT_EQ(data->trait(RDGameTrait::TodayOffersShown), 2);
    EXPECT_EQ(data->trait(RDGameTrait::EnterDays), 2);  // day 0 was already counted

    // A clock set before the first play reads and writes no daily rows.
    today -= 10;
    // Today is now 10 days before the first play day, which would be index -10. The check below
    // sees that no such row appears.
    data = &restart();
    EXPECT_EQ(data->trait(RDGameTrait::TodayOffersShown), 0);
    EXPECT_EQ(key0s(readTable(db(), "EveryDayBehavior")), (std::set<std::string>{"0", "1"}));
}

TEST_F(BehaviorStoreTest, ADamagedDatabaseFileIsLeftAloneAndTheRecordWorksInMemory) {
    const std::string junk = "this is not a database, but a save the player may want back\n";
    {
        FILE* f = std::fopen(db().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The junk is in place before the first start, so the store meets it when it opens its
        // file. Every later write, from the payment to the mailbox save, has to leave these bytes
        // as they are.
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    qel::RDBehaviorData& data = start();
    EXPECT_EQ(data.trait(RDGameTrait::FirstPlayDay), today);
    EXPECT_EQ(data.trait(RDGameTrait::EnterDays), 1);
    qel::UserBehaviorAnalyze::getInstance().recordPayBehavior(12.f);
    // 12 is at or above the limit of 10 for the highest payer type, so the rule works on the
    // in-memory traits alone.
    EXPECT_EQ(qel::UserBehaviorAnalyze::getInstance().getUserType(), qel::USER_TYPE_BIG_PAYER);
    data.saveMailBox();
    FILE* f = std::fopen(db().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Larger than the junk text, so bytes appended to the file would be read too and break the
    // comparison.
    char buf[256] = {};
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), junk);
}

TEST_F(BehaviorStoreTest, DamagedRowsReadAsNumbersOrZero) {
    start();
    // Closes the store's connection before the test edits the file through its own handle; the
    // next start() then has to read the edited rows.
    fw::SQLInstance::getInstance().release();
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
        // SQLite never treats a BLOB as equal to a TEXT value, so the keys need the cast. With a
        // plain '24' the UPDATE would match no row, still return SQLITE_OK, and the test would
        // check undamaged data.
        const char* sql =
            "UPDATE Behavior SET value = CAST('abc' AS BLOB) WHERE key1 = CAST('24' AS BLOB);"
            "UPDATE Behavior SET value = CAST('7xyz' AS BLOB) WHERE key1 = CAST('2' AS BLOB);";
        ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    qel::RDBehaviorData& data = start();
    // The leading digits count: "7xyz" reads as 7, while "abc" has none and reads as 0.
    EXPECT_EQ(data.trait(RDGameTrait::PayTotal), 7);
    EXPECT_EQ(data.trait(RDGameTrait::EnterDays), 0);  // the day was already counted, the damaged count reads 0
}

TEST_F(BehaviorStoreTest, AFirstPlayDayFarInThePastGivesNoDayRows) {
    start();
    fw::SQLInstance::getInstance().release();
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
        const char* sql = "UPDATE Behavior SET value = CAST('-2147483648' AS BLOB) WHERE key1 = CAST('0' AS BLOB);";
        ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    // Today minus that day does not fit a day index: no daily row is read or written.
    qel::RDBehaviorData& data = start();
    EXPECT_EQ(data.trait(RDGameTrait::FirstPlayDay), INT32_MIN);
    data.recordADShowBehavior();
    // The counter in memory still works without a day row; only the saving is left out. The single
    // day 0 below stems from the first start.
    EXPECT_EQ(data.trait(RDGameTrait::TodayOffersShown), 1);
    EXPECT_EQ(key0s(readTable(db(), "EveryDayBehavior")), std::set<std::string>{"0"});
}

TEST_F(BehaviorStoreTest, PerLevelCountersAreKeptPerLevelAndInfo) {
    qel::RDBehaviorData& data = start();
    data.setTrait(RDGameTrait::LevelFailures, 3);
    // The template argument names the trait whose current value is written, and the two parameters
    // become the row's keys: level, then info. The trait therefore has to be set before the save,
    // and the same trait can serve several levels in turn.
    data.saveEveryLevel<RDGameTrait::LevelFailures>(7, qel::EVERY_LEVEL_FAIL);
    data.setTrait(RDGameTrait::LevelFailures2, 5);
    data.saveEveryLevel<RDGameTrait::LevelFailures2>(7, qel::EVERY_LEVEL_FAIL_2);
    data.setTrait(RDGameTrait::LevelFailures, 1);
    data.saveEveryLevel<RDGameTrait::LevelFailures>(8, qel::EVERY_LEVEL_FAIL);
    data.saveEveryLevel<RDGameTrait::LevelFailures>(0, qel::EVERY_LEVEL_FAIL);  // no level 0

    const Rows levels = readTable(db(), "EveryLevelBehavior");
    // Four saves, three rows: the one for level 0 is dropped.
    EXPECT_EQ(levels.size(), 3u);
    EXPECT_EQ(value(levels, 7, 0), "3");
    EXPECT_EQ(value(levels, 7, 1), "5");
    EXPECT_EQ(value(levels, 8, 0), "1");

    qel::RDBehaviorData& again = restart();
    again.loadEveryLevel<RDGameTrait::LevelFailures>(7, qel::EVERY_LEVEL_FAIL);
    EXPECT_EQ(again.trait(RDGameTrait::LevelFailures), 3);
    again.loadEveryLevel<RDGameTrait::LevelFailures2>(7, qel::EVERY_LEVEL_FAIL_2);
    EXPECT_EQ(again.trait(RDGameTrait::LevelFailures2), 5);
    // LevelFailures still holds 3 from level 7 here. Loading a level without a row must set it to
    // 0, or one level's failures would be carried over to the next.
    again.loadEveryLevel<RDGameTrait::LevelFailures>(9, qel::EVERY_LEVEL_FAIL);  // never failed
    EXPECT_EQ(again.trait(RDGameTrait::LevelFailures), 0);
}

TEST_F(BehaviorStoreTest, TwoPaymentsGiveThePayTotalAndTheUserType) {
    qel::RDBehaviorData& data = start();
    auto& analyze = qel::UserBehaviorAnalyze::getInstance();
    EXPECT_EQ(analyze.getUserType(), qel::USER_TYPE_DEFAULT);

    analyze.recordPayBehavior(2.99f);
    // Each payment is cut to whole units before it is added: 2.99 counts as 2, then 4.99 as 4,
    // giving 6 below. Adding first and cutting afterwards would give 7.
    EXPECT_EQ(data.trait(RDGameTrait::PayTotal), 2);
    EXPECT_EQ(data.trait(RDGameTrait::PaysBelow3), 1);
    EXPECT_EQ(data.trait(RDGameTrait::TodayPaid), 2);
    EXPECT_EQ(analyze.getUserType(), qel::USER_TYPE_SMALL_PAYER);

    analyze.recordPayBehavior(4.99f);
    EXPECT_EQ(data.trait(RDGameTrait::PayTotal), 6);
    EXPECT_EQ(data.trait(RDGameTrait::PaysFrom3), 1);
    EXPECT_EQ(analyze.getUserType(), qel::USER_TYPE_MIDDLE_PAYER);
    EXPECT_TRUE(analyze.isPayUserType());

    const Rows behavior = readTable(db(), "Behavior");
    // In the first group, item 1 is the user type, item 2 the pay total, and items 8 and 9 count
    // the payments below 3 and from 3 up.
    EXPECT_EQ(value(behavior, 0, 1), "5");
    EXPECT_EQ(value(behavior, 0, 2), "6");
    EXPECT_EQ(value(behavior, 0, 8), "1");
    EXPECT_EQ(value(behavior, 0, 9), "1");
    EXPECT_EQ(value(readTable(db(), "EveryDayBehavior"), 0, 3), "6");

    restart();
    EXPECT_EQ(analyze.getUserType(), qel::USER_TYPE_MIDDLE_PAYER);
    EXPECT_EQ(analyze.getBehaviorData()->trait(RDGameTrait::TodayPaid), 6);  // item 3 reads back into trait 12
}

// Any payment decides first: totals of 1 to 5 give type 4, 6 to 9 give 5, and 10 or more give 6,
// whatever the video numbers say. Without payment, no offers give 0; with offers, 3 videos per day
// and 1 per offer give 3, and falling short of either gives 1. A negative total counts as no
// payment.
TEST(UserTypeRule, Table) {
    struct Case {
        int pay, offers, perDay, perOffer, type;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},  {0, 0, 5, 5, 0},  {0, 4, 3, 1, 3}, {0, 4, 2, 1, 1},  {0, 4, 3, 0, 1},
        {1, 0, 0, 0, 4},  {5, 9, 9, 9, 4},  {6, 0, 0, 0, 5}, {9, 0, 0, 0, 5},  {10, 0, 0, 0, 6},
        {500, 0, 0, 0, 6}, {-3, 2, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pay) + "," + std::to_string(c.offers) + "," + std::to_string(c.perDay) + "," +
                     std::to_string(c.perOffer));
        EXPECT_EQ(qel::userTypeFor(c.pay, c.offers, c.perDay, c.perOffer), c.type);
        EXPECT_NE(qel::userTypeFor(c.pay, c.offers, c.perDay, c.perOffer), qel::USER_TYPE_WEAK_VIDEO);
    }
}

TEST_F(BehaviorStoreTest, StrongVideoPlayerFromTheStoredCounters) {
    qel::RDBehaviorData& data = start();
    auto& analyze = qel::UserBehaviorAnalyze::getInstance();
    // The averages are set directly instead of being built up through the record calls, so the
    // numbers match the table row 0, 4, 3, 1. Lowering videos per day from 3 to 2 later drops the
    // type again.
    data.setTrait(RDGameTrait::OffersShown, 4);
    data.setTrait(RDGameTrait::VideosWatched, 4);
    data.setTrait(RDGameTrait::VideosPerOffer, 1);
    data.setTrait(RDGameTrait::VideosPerDay, 3);
    analyze.checkUserType();
    EXPECT_EQ(analyze.getUserType(), qel::USER_TYPE_STRONG_VIDEO);
    EXPECT_EQ(value(readTable(db(), "Behavior"), 0, 1), "3");
    data.setTrait(RDGameTrait::VideosPerDay, 2);
    analyze.checkUserType();
    EXPECT_EQ(analyze.getUserType(), qel::USER_TYPE_FREE);
}

TEST_F(BehaviorStoreTest, MailboxRoundTrip) {
    // Covers a mail with several rewards, one without any, and one with a negative count, so empty
    // lists and signs have to survive the round trip.
    mails = {
        {3, {RewardInfo(ITEM_GOLD, 100), RewardInfo(ITEM_PROP_HAMMER, 2, true)}},
        {0, {}},
        {7, {RewardInfo(ITEM_POWER, -1, false)}},
    };
    qel::RDBehaviorData& data = start();
    EXPECT_EQ(mailsReplaced, 0);  // nothing stored yet: the list is left alone
    data.saveMailBox();

    const Rows box = readTable(db(), "UserMailBox");
    // One mail fills four items under its position: kind, item ids, counts and flags. Each list
    // entry is followed by a comma, so two rewards give "0,1," and a mail without rewards gives
    // empty text.
    EXPECT_EQ(value(box, 0, 0), "3");
    EXPECT_EQ(value(box, 0, 1), "0,1,");
    EXPECT_EQ(value(box, 0, 2), "100,2,");
    EXPECT_EQ(value(box, 0, 3), "false,true,");
    EXPECT_EQ(value(box, 1, 0), "0");
    EXPECT_EQ(value(box, 1, 1), "");
    EXPECT_EQ(value(box, 2, 1), "16,");
    EXPECT_EQ(value(box, 2, 2), "-1,");

    const qel::BehaviorMailList saved = mails;
    // Emptied so that the equality after the restart can only come from the stored rows.
    mails.clear();
    restart();
    EXPECT_EQ(mailsReplaced, 1);
    EXPECT_EQ(mails, saved);

    // Fewer mails later: the old rows go.
    mails.resize(1);
    qel::UserBehaviorAnalyze::getInstance().getBehaviorData()->saveMailBox();
    EXPECT_EQ(key0s(readTable(db(), "UserMailBox")), std::set<std::string>{"0"});

    // An empty list saved leaves no rows, and loading it leaves the current list alone.
    mails.clear();
    qel::UserBehaviorAnalyze::getInstance().getBehaviorData()->saveMailBox();
    EXPECT_TRUE(readTable(db(), "UserMailBox").empty());
    // A filled list stands ready before the restart, so a load that replaced it with the empty
    // stored one would be noticed.
    mails = saved;
    mailsReplaced = 0;
    restart();
    EXPECT_EQ(mailsReplaced, 0);
    EXPECT_EQ(mails, saved);
}

TEST_F(BehaviorStoreTest, WithoutAMailSystemASaveKeepsTheStoredMails) {
    mails = {{3, {RewardInfo(ITEM_GOLD, 100)}}, {5, {RewardInfo(ITEM_PROP_HAMMER, 2, true)}}};
    start().saveMailBox();
    const Rows before = readTable(db(), "UserMailBox");
    ASSERT_EQ(key0s(before), (std::set<std::string>{"0", "1"}));

    qel::AnalyticsServices::reset();  // no mail system: the default hooks
    // Without a mail system there is no list to save. Treating that as an empty list would delete
    // both rows, as an emptied mailbox does in the test above.
    restart().saveMailBox();
    EXPECT_EQ(readTable(db(), "UserMailBox"), before);
}

TEST(BehaviorMailRows, DamagedRowsGiveOnlyWhatTheShortestListHolds) {
    // Three ids, two counts and four flags: only the first two positions exist in all three lists,
    // so the third id and the last two flags are dropped.
    qel::BehaviorMail m = qel::RDBehaviorData::mailFromRow("2", "0,1,5,", "10,20,", "true,false,true,true,");
    EXPECT_EQ(m.kind, 2);
    ASSERT_EQ(m.rewards.size(), 2u);
    EXPECT_EQ(m.rewards[0], RewardInfo(ITEM_GOLD, 10, true));
    EXPECT_EQ(m.rewards[1], RewardInfo(ITEM_PROP_HAMMER, 20, false));

    m = qel::RDBehaviorData::mailFromRow("x", "a,,b", "99999999999,-99999999999", "yes,no");
    EXPECT_EQ(m.kind, 0);
    ASSERT_EQ(m.rewards.size(), 2u);  // empty pieces dropped
    // Numbers beyond 32 bits stop at the nearest limit instead of wrapping round to an unrelated
    // count.
    EXPECT_EQ(m.rewards[0].count, INT32_MAX);
    EXPECT_EQ(m.rewards[1].count, INT32_MIN);
    // Text other than "true", here "yes", reads as false.
    EXPECT_FALSE(m.rewards[0].flag);

    EXPECT_TRUE(qel::RDBehaviorData::mailFromRow("", "", "", "").rewards.empty());
}

TEST_F(BehaviorStoreTest, WinAndLossCountersForTheInterstitialPacing) {
    auto& analyze = qel::UserBehaviorAnalyze::getInstance();
    start();
    analyze.recordWinOrLoseBehavior(true, false);
    analyze.recordWinOrLoseBehavior(true, false);
    analyze.recordWinOrLoseBehavior(false, false);
    EXPECT_EQ(analyze.getWinOrLoseTimes(true), 2);
    EXPECT_EQ(analyze.getWinOrLoseTimes(false), 1);
    // The second argument set to true clears the counter of the given outcome instead of adding to
    // it.
    analyze.recordWinOrLoseBehavior(true, true);
    EXPECT_EQ(analyze.getWinOrLoseTimes(true), 0);
    // The runs in a row have counters of their own, so this loss does not touch the totals checked
    // above.
    analyze.recordContinuousWinOrLoseBehavior(false, false);
    EXPECT_EQ(analyze.getContinuousWinOrLoseTimes(false), 1);
    EXPECT_EQ(analyze.getContinuousWinOrLoseTimes(true), 0);
    // Not saved: a new run starts from 0.
    restart();
    EXPECT_EQ(analyze.getWinOrLoseTimes(false), 0);
    EXPECT_EQ(analyze.getContinuousWinOrLoseTimes(false), 0);
}

TEST_F(BehaviorStoreTest, InitTracksAppStartAndFeedsThePlayerData) {
    start();
    EXPECT_EQ(sdk.trackedNames(), std::vector<std::string>{"AppStartEach"});
    EXPECT_EQ(sdk.tracked[0], "AppStartEach|default,default");
    EXPECT_EQ(GameData::behaviorStore().startDayCount(), 1);
    GameData::behaviorStore().setInterstitialsToday(3);
    // The value goes into the current day's row as item 13, which is why the restart on the same
    // day finds it again.
    EXPECT_EQ(value(readTable(db(), "EveryDayBehavior"), 0, 13), "3");
    restart();
    EXPECT_EQ(GameData::behaviorStore().interstitialsToday(), 3);
}

}  // namespace
