/*
 * Exercises GameData against a settings store on disk: defaults, stored text formats, migration of
 * older saves, grants, spending, expiry and per-day counters. Tests stage keys in the store or set
 * fields directly, call GameData, and then compare its fields, the file contents and the recorded
 * UI events. Where persistence matters, restart() flushes the store, reloads it and drops the
 * singletons, so that the next load sees what a new process would see. Time comes from `now`,
 * which starts at kMarch5 and moves when a test changes it.
 */
#include <climits>
#include <functional>

#include "player_fixture.h"

namespace gdtest {
namespace {

using GameDataTest = PlayerStoreTest;

// Loads from an empty store, so the values checked first are the defaults that load() gives for
// absent keys.
TEST_F(GameDataTest, FirstRunDefaults) {
    GameData* gd = GameData::getInstance();
    gd->load();
    EXPECT_EQ(gd->gold, 0);
    EXPECT_EQ(gd->boosterStock, std::vector<int32_t>(9, 0));
    EXPECT_EQ(gd->towerPower, 5);
    EXPECT_FALSE(gd->isBoundlessPower);
    EXPECT_TRUE(gd->isNewPlayer);
    EXPECT_TRUE(gd->isDisplayRateForm);
    EXPECT_EQ(gd->pointStarNum, 0);  // the constructor's 5 is replaced by the stored default
    EXPECT_EQ(gd->appVersion, "2.0.0");
    EXPECT_TRUE(gd->getNewSaveDataBool(NEW_SAVE_BOOL_UPDATE_COMPENSAT));
    EXPECT_TRUE(gd->getNewSaveDataBool(NEW_SAVE_BOOL_UPDATE_ENERGY_REDRESS));
    EXPECT_EQ(gd->newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD], -1);
    EXPECT_EQ(gd->getNewSaveData(NEW_SAVE_SECONDARY_GOLD), 0);
    ASSERT_EQ(gd->newVerGiftGet.size(), 1u);
    EXPECT_TRUE(gd->newVerGiftGet.at("2.0.0"));  // a first installation gets no new-version gift
    EXPECT_EQ(gd->enterGameTimes, 1);
    EXPECT_EQ(gd->firstEnterDays, TimeSystem::getInstance()->getDays());
    EXPECT_TRUE(gd->timeLimitBoosters.empty());

    // No save was called: the entries found here were written by load() itself, which is also why
    // the second start on the same day counts 2.
    auto d = disk();
    EXPECT_EQ(d["124Y_2M_5D_EnterGameTimes"], "i:1");
    EXPECT_EQ(d["StatsGameFirstPaymentFlag"], "b:1");
    EXPECT_EQ(d.count("FirstEnterDays"), 0u);  // written only by its group
    EXPECT_EQ(d.count("BoosterCount"), 0u);     // a new player is not migrated

    restart();
    GameData::getInstance()->load();
    EXPECT_EQ(GameData::getInstance()->enterGameTimes, 2);
}

// Pins the three list formats, since saves already on players' devices use them. Boosters are a
// comma-ended list by kind. Timed boosters are "kind-stamp,stamp,;" for each kind. Gifts are
// "version-flag-," with 1 for taken.
TEST_F(GameDataTest, StoredStringsAreExact) {
    GameData* gd = GameData::getInstance();
    gd->boosterStock = {3, 0, 0, 0, 0, 2, 0, 0, 0};
    gd->timeLimitBoosters[GAME_PROPS_PRE_LINE] = {1000, 1100};
    gd->timeLimitBoosters[GAME_PROPS_PRE_COLORBOMB] = {1200};
    // Given out of order on purpose: the text below comes out sorted by version.
    gd->newVerGiftGet = {{"2.0.5", false}, {"2.0.0", true}};
    gd->save(GAME_DATA_SAVE_PROPS);
    gd->save(GAME_DATA_SAVE_TIME_LIMIT_PROPS);
    gd->save(GAME_DATA_SAVE_NEW_VER_GIFT);
    auto d = disk();
    EXPECT_EQ(d["BoosterCount"], "s:3,0,0,0,0,2,0,0,0,");
    EXPECT_EQ(d["TimeLimitBooster"], "s:6-1000,1100,;8-1200,;");
    EXPECT_EQ(d["NewVerGiftGet"], "s:2.0.0-1-,2.0.5-0-,");

    // The subscript alone creates the entry for kind 4, which is then written as "4-;" with no
    // stamps.
    gd->timeLimitBoosters[GAME_PROPS_REFRESH];  // an empty list still writes its kind
    gd->save(GAME_DATA_SAVE_TIME_LIMIT_PROPS);
    EXPECT_EQ(disk()["TimeLimitBooster"], "s:4-;6-1000,1100,;8-1200,;");
}

TEST_F(GameDataTest, OlderBoosterListIsMigratedOnce) {
    // Four entries from a save with fewer kinds. Loading keeps them, gives one refresh (kind 4)
    // and one exchange (kind 5), and fills the rest up to nine with 0.
    store().setStringForKey("BoosterCount", "2,1,0,3,");
    // Without this the default is a new player, whose list is not migrated.
    store().setBoolForKey("IsNewPlayer", false);
    ASSERT_TRUE(store().flush());
    restart();
    GameData* gd = GameData::getInstance();
    gd->load();
    EXPECT_EQ(gd->boosterStock, (std::vector<int32_t>{2, 1, 0, 3, 1, 1, 0, 0, 0}));
    EXPECT_EQ(disk()["BoosterCount"], "s:2,1,0,3,1,1,0,0,0,");
    EXPECT_GE(count("updatePropsUI"), 2);

    // setProp replaces the count and the stored list now has all nine entries, so the 0 must
    // survive the next load instead of being topped up to 1 again.
    gd->setProp(GAME_PROPS_REFRESH, 0);  // used up; the next start must not give it again
    restart();
    GameData::getInstance()->load();
    EXPECT_EQ(GameData::getInstance()->getProp(GAME_PROPS_REFRESH), 0);
    EXPECT_EQ(GameData::getInstance()->getProp(GAME_PROPS_EXCHANGE), 1);
}

TEST_F(GameDataTest, MalformedStoredListsAreSkipped) {
    // Twelve pieces for nine kinds: the first nine are kept, and 10, 11 and x are dropped.
    store().setStringForKey("BoosterCount", "1,2,3,4,5,6,7,8,9,10,11,x,");
    // "2.0.0" has no flag, so the running version counts as absent from the list and load() adds
    // it as not taken, next to 1.9.9.
    store().setStringForKey("NewVerGiftGet", "2.0.0,1.9.9-0-,");
    // The stamp 1709632000 is 800 s before the fake now, so it is still inside its hour and
    // loading does not expire it. Its neighbour "abc" is dropped without losing the good stamp.
    store().setStringForKey("TimeLimitBooster", "10-1709632000,;-5,;2-1709632000,abc,;2-1,;99-5,;");
    ASSERT_TRUE(store().flush());
    restart();
    GameData* gd = GameData::getInstance();
    gd->load();
    EXPECT_EQ(gd->boosterStock, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(gd->newVerGiftGet.size(), 2u);  // 1.9.9 and the current version; the piece without flag skipped
    EXPECT_FALSE(gd->newVerGiftGet.at("2.0.0"));  // an update makes the gift available
    ASSERT_EQ(gd->timeLimitBoosters.size(), 1u);  // kind 10, no kind and kind 99 skipped; first kind-2 piece wins
    EXPECT_EQ(gd->timeLimitBoosters.at(GAME_PROPS_COLOR), (std::vector<int>{1709632000}));
}

TEST_F(GameDataTest, NewVersionGainsAnUntakenGift) {
    store().setStringForKey("NewVerGiftGet", "2.0.0-1-,");
    // The platform's entry 9 supplies the running version; with no entry the first-run test sees
    // 2.0.0.
    platform.config[9] = "2.0.5";
    GameData* gd = GameData::getInstance();
    gd->load();
    EXPECT_EQ(gd->appVersion, "2.0.5");
    EXPECT_FALSE(gd->newVerGiftGet.at("2.0.5"));
    gd->save(GAME_DATA_SAVE_NEW_VER_GIFT);
    EXPECT_EQ(disk()["NewVerGiftGet"], "s:2.0.0-1-,2.0.5-0-,");
}

// Each group must write its own keys and no others. A key missing here would mean lost progress,
// and an extra one would mean that a narrow save overwrites unrelated data.
TEST_F(GameDataTest, EachSaveGroupWritesExactlyItsKeys) {
    FakeRoadGift roadGift;  // the road-gift manager's save writes one marker key
    // The date parts follow the C tm fields: 2024 - 1900 = 124, and March is month 2 counting from
    // 0. The prefix already ends in an underscore, so the "_PasslvVideoADTimes" key has two in a
    // row.
    const std::string d = "124Y_2M_5D_";
    const std::vector<std::pair<GameDataSaveType, std::set<std::string>>> groups = {
        {GAME_DATA_SAVE_GOLD, {"Gold"}},
        {GAME_DATA_SAVE_PROPS, {"BoosterCount"}},
        {GAME_DATA_SAVE_RATE, {"PointStarNum", "IsDisplayRateForm"}},
        {GAME_DATA_SAVE_AD_BANNER, {"IsDisplayAD_Full_banner"}},
        {GAME_DATA_SAVE_GUIDE_TYPE, {"CurrentGuideType"}},
        {GAME_DATA_SAVE_FREE_BTN_TIME, {"LastClickFreeBtnTime"}},
        {GAME_DATA_SAVE_ROAD_GIFT, {"RoadGiftSaved"}},
        {GAME_DATA_SAVE_NEW_PLAYER, {"IsNewPlayer"}},
        {GAME_DATA_SAVE_MUSIC, {"Music", "Sound"}},
        {GAME_DATA_SAVE_LANGUAGE, {"CurrGameLanguage"}},
        {GAME_DATA_SAVE_NEW_VER_GIFT, {"NewVerGiftGet"}},
        {GAME_DATA_SAVE_ENERGY,
         {"TowerPower", "IsBoundlessPower", "LastBoundlessTime", "FreePowerAllTime", "LastTowerPowerTime",
          "TowerAdAwardTime", "ADEnergyTime"}},
        {GAME_DATA_SAVE_DOUBLE, {"LastDoubleTime", "DoubleCount_124Y_2M_5D"}},
        {GAME_DATA_SAVE_FIRST_ENTER_DAYS, {"FirstEnterDays"}},
        {GAME_DATA_SAVE_TIME_LIMIT_PROPS, {"TimeLimitBooster"}},
        {GAME_DATA_SAVE_TURNTABLE, {"TurntableTicket"}},
        {GAME_DATA_SAVE_TODAY_FAIL, {d + "TodayFailTimes"}},
        {GAME_DATA_SAVE_PASS_LV_VIDEO, {d + "_PasslvVideoADTimes"}},
        {GAME_DATA_SAVE_SECONDARY_GOLD, {"SecondaryGold"}},
        {static_cast<GameDataSaveType>(20), {}},
        {static_cast<GameDataSaveType>(-1), {}},
    };
    // Each group gets a file of its own, so keys written by an earlier group cannot hide a missing
    // one.
    for (const auto& [group, keys] : groups) {
        SCOPED_TRACE(static_cast<int>(group));
        TempDir fresh;
        store().setFilePath(fresh.path() + "UserDefault.txt");
        // The marker key gives groups 20 and -1, which write nothing, a file to compare, and shows
        // that a save leaves foreign keys in place.
        store().setIntegerForKey("Unrelated", 1);
        ASSERT_TRUE(store().flush());
        roadGift.onSave = [this] { store().setIntegerForKey("RoadGiftSaved", 1); };
        GameData::setRoadGift(&roadGift);
        GameData::resetInstanceForTests();
        GameData::getInstance()->save(group);
        std::set<std::string> want = keys;
        want.insert("Unrelated");
        EXPECT_EQ(diskKeys(), want);
    }

    TempDir fresh;
    // No marker key this time, so the file must hold exactly the set below. Saving all also writes
    // five keys that no single group writes: the three UpdateEnergyRedress days and the two
    // HasUpdate flags.
    store().setFilePath(fresh.path() + "UserDefault.txt");
    GameData::resetInstanceForTests();
    GameData::getInstance()->save(GAME_DATA_SAVE_ALL);
    const std::set<std::string> all = {
        "Gold", "SecondaryGold", "UpdateEnergyRedressStartDays", "UpdateEnergyRedressEndDays",
        "UpdateEnergyRedressRefreshDays", "HasUpdateCompensat", "HasUpdateEnergyRedress", "BoosterCount",
        "PointStarNum", "IsDisplayRateForm", "IsDisplayAD_Full_banner", "CurrentGuideType", "LastClickFreeBtnTime",
        "RoadGiftSaved", "IsNewPlayer", "Music", "Sound", "CurrGameLanguage", "NewVerGiftGet", "TowerPower",
        "IsBoundlessPower", "LastBoundlessTime", "FreePowerAllTime", "LastTowerPowerTime", "TowerAdAwardTime",
        "ADEnergyTime", "LastDoubleTime", "DoubleCount_124Y_2M_5D", "FirstEnterDays", "TurntableTicket",
        "TimeLimitBooster", d + "TodayFailTimes", d + "_PasslvVideoADTimes"};
    EXPECT_EQ(diskKeys(), all);
    auto v = disk();
    // No load() ran on this instance; after a load from an empty store the same slot reads true,
    // as the first-run test shows.
    EXPECT_EQ(v["HasUpdateCompensat"], "b:0");  // a slot never set is written as false
    EXPECT_EQ(v["SecondaryGold"], "i:0");
    // The double is a local of this test, so the static pointer to it has to be cleared before it
    // goes out of scope.
    GameData::setRoadGift(nullptr);
}

// The effect of one setHaving call, checked on a loaded player with 100 coins and 4 energy.
struct HavingCase {
    // A plain int, so that the table can also hold numbers such as -1 and 17, which must grant
    // nothing.
    int type;
    int count;
    bool timeLimited;
    std::function<void(GameData&, PlayerStoreTest&)> check;
};

TEST_F(GameDataTest, SetHavingEveryItemType) {
    // Expects the grant in the permanent stock and no timed entry. Item types 1 to 6 map to kinds
    // 0 to 5, and 11 to 13 map to kinds 6 to 8.
    auto stock = [](int kind, int want) {
        return [kind, want](GameData& g, PlayerStoreTest&) {
            EXPECT_EQ(g.getProp(static_cast<GamePropsType>(kind)), want);
            EXPECT_TRUE(g.timeLimitBoosters.empty());
        };
    };
    // Expects the reverse: the stock stays 0 and the kind holds one timed entry for each unit, so
    // a count of 0 adds none.
    auto timed = [](int kind, size_t n) {
        return [kind, n](GameData& g, PlayerStoreTest&) {
            EXPECT_EQ(g.getProp(static_cast<GamePropsType>(kind)), 0);
            EXPECT_EQ(g.getTimeLimitPropByType(static_cast<GamePropsType>(kind)).size(), n);
        };
    };
    // The staged 100 coins and 4 energy must come through unchanged, along with the empty stocks.
    auto nothing = [](GameData& g, PlayerStoreTest&) {
        EXPECT_EQ(g.gold, 100);
        EXPECT_EQ(g.boosterStock, std::vector<int32_t>(9, 0));
        EXPECT_EQ(g.towerPower, 4);
        EXPECT_EQ(g.turntableTicket, 0);
        EXPECT_TRUE(g.timeLimitBoosters.empty());
    };
    const std::vector<HavingCase> cases = {
        {0, 50, false, [](GameData& g, PlayerStoreTest& t) {
             EXPECT_EQ(g.gold, 150);
             EXPECT_EQ(t.disk()["Gold"], "i:150");
         }},
        {1, 2, false, stock(0, 2)}, {2, 3, false, stock(1, 3)}, {3, 1, false, stock(2, 1)},
        {4, 1, false, stock(3, 1)}, {5, 4, false, stock(4, 4)}, {6, 5, false, stock(5, 5)},
        {11, 1, false, stock(6, 1)}, {12, 2, false, stock(7, 2)}, {13, 3, false, stock(8, 3)},
        {1, 2, true, timed(0, 2)}, {6, 1, true, timed(5, 1)}, {13, 2, true, timed(8, 2)},
        {2, 0, true, timed(1, 0)},
        {7, 5, false, nothing}, {10, 5, true, nothing}, {17, 5, false, nothing}, {-1, 5, false, nothing},
        {8, 2, false, [](GameData&, PlayerStoreTest& t) { EXPECT_EQ(t.disk()["FillCheckCard"], "i:5"); }},
        {9, 2, false, [](GameData& g, PlayerStoreTest& t) {
             EXPECT_EQ(g.turntableTicket, 2);
             EXPECT_EQ(t.disk()["TurntableTicket"], "i:2");
             EXPECT_EQ(t.count("UpdateTurntableUI"), 1);
         }},
        {14, 30, false, [](GameData& g, PlayerStoreTest& t) {
             // The count is in minutes: 30 * 60 = 1800 s, with the start stamped at the fake now.
             EXPECT_TRUE(g.isBoundlessPower);
             EXPECT_EQ(g.lastBoundlessTime, static_cast<int>(kMarch5));
             EXPECT_EQ(g.freePowerAllTime, 1800);
             EXPECT_EQ(t.disk()["FreePowerAllTime"], "i:1800");
             EXPECT_EQ(t.count("CheckTower"), 1);
         }},
        {15, 70, false, [](GameData& g, PlayerStoreTest& t) {
             EXPECT_EQ(g.getNewSaveData(NEW_SAVE_SECONDARY_GOLD), 70);
             EXPECT_EQ(t.disk()["SecondaryGold"], "i:70");
         }},
        {16, 3, false, [](GameData& g, PlayerStoreTest& t) {
             // 4 + 3 = 7, so a grant may go above the 5 energy that a first run starts with.
             EXPECT_EQ(g.towerPower, 7);
             EXPECT_EQ(t.disk()["TowerPower"], "i:7");  // an energy grant is saved like every other grant
         }},
        {16, -10, false, [](GameData& g, PlayerStoreTest& t) {
             // 4 - 10 would be -6; energy stops at 0, in memory and on disk.
             EXPECT_EQ(g.towerPower, 0);
             EXPECT_EQ(t.disk()["TowerPower"], "i:0");
         }},
    };
    for (const HavingCase& c : cases) {
        SCOPED_TRACE("item type " + std::to_string(c.type) + " count " + std::to_string(c.count));
        TempDir fresh;
        store().setFilePath(fresh.path() + "UserDefault.txt");
        // Staged after the switch to a fresh file and before load(), so that each case starts from
        // the same player whatever the previous case granted.
        store().setIntegerForKey("Gold", 100);
        store().setIntegerForKey("TowerPower", 4);
        // A fill-check card grant adds to this stored number: 3 + 2 = 5.
        store().setIntegerForKey("FillCheckCard", 3);
        // Some checks expect exactly one event, so those of earlier cases must be gone.
        events.clear();
        GameData::resetInstanceForTests();
        GameData& g = *GameData::getInstance();
        g.load();
        g.setHaving(RewardInfo(static_cast<ItemType>(c.type), c.count, c.timeLimited));
        c.check(g, *this);
    }
}

// A grant made while free power is running extends it: the start stays at the first grant and the
// length becomes 1800 + 600 = 2400 s.
TEST_F(GameDataTest, SecondOpenFreePowerOnlyAddsSeconds) {
    GameData* gd = GameData::getInstance();
    gd->setHaving(ITEM_BOUNDLESS_POWER, 30, false);
    now += 100;
    gd->setHaving(ITEM_BOUNDLESS_POWER, 10, false);
    EXPECT_EQ(gd->lastBoundlessTime, static_cast<int>(kMarch5));
    EXPECT_EQ(gd->freePowerAllTime, 2400);
}

TEST_F(GameDataTest, TimeLimitedBoostersExpireAfterAnHour) {
    GameData* gd = GameData::getInstance();
    // Three units become three equal stamps, each with its own UI event, so they can be used up or
    // expire one by one.
    gd->setHaving(ITEM_PROP_CROSS, 3, true);
    EXPECT_EQ(gd->getTimeLimitPropByType(GAME_PROPS_CROSS), std::vector<int>(3, static_cast<int>(kMarch5)));
    EXPECT_EQ(disk()["TimeLimitBooster"], "s:1-1709632800,1709632800,1709632800,;");
    EXPECT_EQ(count("updatePropsUI"), 3);

    events.clear();
    // The hour is a half-open range: at 3599 s the boosters are still held, and at 3600 s they are
    // gone.
    now = kMarch5 + 3599;
    gd->refreshTimeLimitProp();
    EXPECT_EQ(gd->getTimeLimitPropByType(GAME_PROPS_CROSS).size(), 3u);
    EXPECT_TRUE(events.empty());

    now = kMarch5 + 3600;
    gd->refreshTimeLimitProp();
    EXPECT_TRUE(gd->getTimeLimitPropByType(GAME_PROPS_CROSS).empty());
    EXPECT_EQ(count("updatePropsUI", false), 3);  // at once, not deferred

    // A fresh start after the hour finds them gone too.
    restart();
    GameData::getInstance()->load();
    EXPECT_TRUE(GameData::getInstance()->getTimeLimitPropByType(GAME_PROPS_CROSS).empty());
}

TEST_F(GameDataTest, UseTimeLimitedBooster) {
    GameData* gd = GameData::getInstance();
    // With nothing to use the call returns false and must not even write the key.
    EXPECT_FALSE(gd->useTimeLimitPropByType(GAME_PROPS_REFRESH));
    EXPECT_EQ(disk().count("TimeLimitBooster"), 0u);
    gd->setTimeLimitPropByType(GAME_PROPS_REFRESH, 100);
    gd->setTimeLimitPropByType(GAME_PROPS_REFRESH, 200);
    // The first entry, 100, is used and 200 stays. Both stamps are far more than an hour old at
    // the fake now, so this also shows that adding and using do not drop expired entries;
    // refreshTimeLimitProp does that.
    EXPECT_TRUE(gd->useTimeLimitPropByType(GAME_PROPS_REFRESH));
    EXPECT_EQ(gd->getTimeLimitPropByType(GAME_PROPS_REFRESH), std::vector<int>{200});
    EXPECT_EQ(disk()["TimeLimitBooster"], "s:4-200,;");
}

TEST_F(GameDataTest, BuyPropAtTheCoinBoundary) {
    // A spend-gold mission (row 8) so the daily missions can be seen receiving the spend.
    for (int r = 0; r < 9; ++r) {
        auto& row = tables->addRow(MissionSystem::kMissionTable);
        // Row 8 alone has 0 in this column, which makes it the mission that
        // getMissionByGroupIndes(0) returns below.
        MemoryEditorTables::setValue(row, 5, r == 8 ? 0 : r + 1);
        MemoryEditorTables::setValue(row, 0, r == 8 ? MissionSystem::MISSION_SPEND_GOLD : 0);
        // The target of 1000 lies above the 300 spent, so the progress is not cut short.
        MemoryEditorTables::setValue(row, 4, 1000);
    }
    MissionSystem& ms = MissionSystem::getInstance();
    ms.setIsCanCollectMission(true);
    ms.load();

    // The refused purchase comes first because the mission singleton is kept between passes: its
    // progress must still be 0 after 299 coins and reach 300 after the exact price is paid.
    for (int coins : {299, 300}) {
        SCOPED_TRACE(coins);
        GameData::resetInstanceForTests();
        GameData* gd = GameData::getInstance();
        gd->gold = coins;
        const bool ok = gd->buyProp(GAME_PROPS_HAMMER, 300, 1);
        if (coins == 299) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(gd->gold, 299);
            EXPECT_EQ(gd->getProp(GAME_PROPS_HAMMER), 0);
            EXPECT_EQ(ms.getMissionByGroupIndes(0).progress, 0);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(gd->gold, 0);
            EXPECT_EQ(gd->getProp(GAME_PROPS_HAMMER), 1);
            EXPECT_EQ(ms.getMissionByGroupIndes(0).progress, 300);
            EXPECT_EQ(disk()["Gold"], "i:0");
            EXPECT_EQ(disk()["BoosterCount"], "s:1,0,0,0,0,0,0,0,0,");
        }
    }
    // A price of 0 can be paid with no coins, so the refusal here comes from the kind: the stock
    // has kinds 0 to 8.
    EXPECT_FALSE(GameData::getInstance()->buyProp(GAME_PROPS_NONE, 0, 1));
    EXPECT_FALSE(GameData::getInstance()->buyProp(static_cast<GamePropsType>(9), 0, 1));
}

TEST_F(GameDataTest, GoldNeverGoesBelowZeroOrOverflows) {
    GameData* gd = GameData::getInstance();
    gd->gold = 10;
    // setGold replaces the amount instead of adding to it: adding -5 to 10 would leave 5, while
    // the expected result is -5 raised to 0.
    gd->setGold(-5);
    EXPECT_EQ(gd->gold, 0);
    // The first grant reaches INT_MAX and the second must stay there instead of wrapping. INT_MAX
    // + INT_MIN is -1, so the last one ends at 0.
    gd->setHaving(ITEM_GOLD, INT_MAX, false);
    gd->setHaving(ITEM_GOLD, INT_MAX, false);
    EXPECT_EQ(gd->gold, INT_MAX);
    gd->setHaving(ITEM_GOLD, INT_MIN, false);
    EXPECT_EQ(gd->gold, 0);
    // Booster stocks saturate in the same way when 5 more are granted.
    gd->setProp(GAME_PROPS_COLOR, INT_MAX);
    gd->setHaving(ITEM_PROP_COLOR, 5, false);
    EXPECT_EQ(gd->getProp(GAME_PROPS_COLOR), INT_MAX);
}

TEST_F(GameDataTest, SecondCurrencySlots) {
    GameData* gd = GameData::getInstance();
    gd->load();
    gd->newSaveData[NEW_SAVE_SECONDARY_GOLD] = 200;
    // For this slot the value is a change, not a new total: 200 - 500 stops at 0 here, and 1000 +
    // 300 gives 1300 below.
    gd->setNewSaveData(NEW_SAVE_SECONDARY_GOLD, -500);
    EXPECT_EQ(gd->newSaveData[NEW_SAVE_SECONDARY_GOLD], 0);
    // A shown amount of -1 means that none is set, and a change of the real amount leaves it so.
    EXPECT_EQ(gd->newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD], -1);
    EXPECT_EQ(disk()["SecondaryGold"], "i:0");

    gd->newSaveData[NEW_SAVE_SECONDARY_GOLD] = 1000;
    gd->newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD] = 1000;
    gd->setNewSaveData(NEW_SAVE_SECONDARY_GOLD, 300);
    EXPECT_EQ(gd->newSaveData[NEW_SAVE_SECONDARY_GOLD], 1300);
    EXPECT_EQ(gd->getNewSaveData(NEW_SAVE_SECONDARY_GOLD), 1300);

    // Columns are real amount, shown amount and text. The shown amount wins unless it is -1. Large
    // amounts are cut to whole thousands, not rounded: 2345678 gives 2345K, while 999999 is still
    // printed in full.
    const std::vector<std::tuple<int, int, std::string>> texts = {
        {2345678, -1, "2345K"}, {999999, -1, "999999"}, {2345678, 1500000, "1500K"}, {500, 200, "200"}};
    for (const auto& [real, shown, text] : texts) {
        gd->newSaveData[NEW_SAVE_SECONDARY_GOLD] = real;
        gd->newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD] = shown;
        EXPECT_EQ(gd->getSecondaryGoldByString(), text);
    }

    // Unlike the second currency, these slots take the value as given. The star number and the
    // flag reach the disk without a save call.
    gd->setNewSaveData(NEW_SAVE_FLY_STAR_NUM, 3);
    gd->setNewSaveData(NEW_SAVE_STAR_NUM, 4);
    gd->setNewSaveDataBool(NEW_SAVE_BOOL_UPDATE_COMPENSAT, false);
    auto d = disk();
    EXPECT_EQ(d["NowSaveStarNum"], "i:4");
    EXPECT_EQ(d["HasUpdateCompensat"], "b:0");
    EXPECT_EQ(gd->getNewSaveData(NEW_SAVE_FLY_STAR_NUM), 3);
}

TEST_F(GameDataTest, DailyCountersAreStoredAsNumbers) {
    // An older save holds today's counters as flags: they read back as 0 or 1.
    store().setBoolForKey(today("TodayFailTimes"), true);
    store().setBoolForKey(today("_PasslvVideoADTimes"), false);
    GameData* gd = GameData::getInstance();
    gd->load();
    EXPECT_EQ(gd->todayFailTimes, 1);
    EXPECT_EQ(gd->passLvVideoAdTimes, 0);

    gd->todayFailTimes = 2;
    gd->passLvVideoAdTimes = 3;
    gd->save(GAME_DATA_SAVE_TODAY_FAIL);
    gd->save(GAME_DATA_SAVE_PASS_LV_VIDEO);
    EXPECT_EQ(disk()[today("TodayFailTimes")], "i:2");
    restart();
    GameData::getInstance()->load();
    EXPECT_EQ(GameData::getInstance()->todayFailTimes, 2);
    EXPECT_EQ(GameData::getInstance()->passLvVideoAdTimes, 3);

    // The counters' keys contain the date, so nothing is reset: the next day simply reads keys
    // that do not exist yet.
    now += kDay;  // a new day starts every counter at its default
    restart();
    GameData::getInstance()->load();
    EXPECT_EQ(GameData::getInstance()->todayFailTimes, 0);
    EXPECT_EQ(GameData::getInstance()->enterGameTimes, 1);
}

TEST_F(GameDataTest, GuideTypeAndReturnDays) {
    GameData* gd = GameData::getInstance();
    LevelManager* lm = LevelManager::getInstance();
    // The type steps up at levels 4, 5, 7 and 8 and holds in between: level 6 still gives 5, and
    // level 12 still gives 10.
    const std::vector<std::pair<int, int>> guide = {{1, 0}, {3, 0}, {4, 4}, {5, 5}, {6, 5}, {7, 7}, {8, 10}, {12, 10}};
    gd->currentGuideType = 0;
    for (const auto& [level, want] : guide) {
        lm->currentLevel = level;
        gd->loadGuideType();
        EXPECT_EQ(gd->currentGuideType, want) << "level " << level;
    }
    EXPECT_EQ(disk()["CurrentGuideType"], "i:10");

    const int T = TimeSystem::getInstance()->getDays();
    // Five days away raises the return gift and four do not. The check overwrites EnterGameDays
    // with today in both cases, so each pass stages the key again and starts with a new GameData.
    for (int gap : {5, 4}) {
        GameData::resetInstanceForTests();
        store().setIntegerForKey("EnterGameDays", T - gap);
        GameData::getInstance()->checkIsReturnDays();
        EXPECT_EQ(GameData::getInstance()->isNeedPopReturnGift(), gap == 5) << gap;
        EXPECT_EQ(disk()["EnterGameDays"], "i:" + std::to_string(T));
    }
}

TEST_F(GameDataTest, LaunchGiftAndFreeVideoButton) {
    // The flag needs a JSON object whose openGift is the number 1; the text "1" does not count.
    // The true case comes first, so each later text must also clear the flag left set on the same
    // instance.
    const std::vector<std::pair<std::string, bool>> extra = {
        {"{\"openGift\":1}", true}, {"{\"openGift\":2}", false}, {"{\"openGift\":\"1\"}", false},
        {"[1]", false},            {"not json", false},          {"{}", false}};
    for (const auto& [text, want] : extra) {
        platform.extraData = text;
        GameData::getInstance()->readFormGiftConfig();
        EXPECT_EQ(GameData::getInstance()->openGift, want) << text;
    }

    GameData* gd = GameData::getInstance();
    platform.readyAds = std::set<std::string>{"freevideo"};
    LevelManager::getInstance()->currentLevel = 6;
    // With the ad ready, level 6 and the last click 601 s ago the button shows, so the count of 5
    // staged next is the one change that turns it off.
    gd->lastClickFreeBtnTime = static_cast<int>(kMarch5) - 601;
    EXPECT_TRUE(gd->getFreeAdDisplayEnable());
    store().setIntegerForKey(today("FreeAdTimes"), 5);
    EXPECT_FALSE(gd->getFreeAdDisplayEnable());
}

}  // namespace
}  // namespace gdtest
