// The payment catalogue and purchases: what each product grants, the removal of ads, the sale flags by
// day and for good, results that come before the player data has loaded, and the demo catalogue.
#include <gtest/gtest.h>

#include "data/player/SaveText.h"
#include "pay_fixture.h"
#include "qelCore/component/editorData/EditorDataManager.h"

namespace gdtest {
namespace {

std::string pr(int payId, int status) { return "pr\t" + std::to_string(payId) + "\t" + std::to_string(status); }

class PurchaseTest : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        addProduct(60, "0.99", false, 0, "buy_60", {{ITEM_GOLD, 100}});
        addProduct(100, "2.99", false, -1, "value_gift",
                   {{ITEM_GOLD, 2000}, {ITEM_PROP_HAMMER, 2}, {ITEM_PROP_PRE_BOMB, 3}, {ITEM_BOUNDLESS_POWER, 60}});
        addProduct(101, "6.99", false, -1, "super_gift", {{ITEM_SECONDARY_GOLD, 500}, {ITEM_POWER, 2}});
        addProduct(102, "1.99", false, -1, "revival_gift", {{ITEM_PROP_REVIVE, 1}});
        addProduct(104, "0.99", true, -1, "first_value_gift", {{ITEM_GOLD, 1000}, {ITEM_PROP_CROSS, 1}});
        addProduct(105, "4.99", true, -1, "first_super_gift", {{ITEM_GOLD, 4000}, {ITEM_PROP_COLOR, 3}});
        addProduct(60, "9.99", true, 5, "duplicate", {{ITEM_GOLD, 99999}});  // a second row of 60: dropped
    }

    struct Stock {
        int gold, hammer, cross, colour, revive, bomb, secondary, energy, unlimitedSeconds;
    };
    Stock stock() {
        GameData& g = gd();
        return {g.gold,
                g.getProp(GAME_PROPS_HAMMER),
                g.getProp(GAME_PROPS_CROSS),
                g.getProp(GAME_PROPS_COLOR),
                g.getProp(GAME_PROPS_REVIVE),
                g.getProp(GAME_PROPS_PRE_BOMB),
                g.getNewSaveData(NEW_SAVE_SECONDARY_GOLD),
                g.towerPower,
                g.freePowerAllTime};
    }
};

TEST_F(PurchaseTest, EachProductGrantsExactlyItsGoodsOnceAndFiresItsEventOnce) {
    startGame();
    gd().towerPower = 1;
    struct Case {
        int payId;
        const char* event;
        Stock delta;
        bool removesAds;
    } cases[] = {
        {60, "buy_60", {100, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {100, "value_gift", {2000, 2, 0, 0, 0, 3, 0, 0, 3600}, false},
        {101, "super_gift", {0, 0, 0, 0, 0, 0, 500, 2, 0}, false},
        {102, "revival_gift", {0, 0, 0, 0, 1, 0, 0, 0, 0}, false},
        {104, "first_value_gift", {1000, 0, 1, 0, 0, 0, 0, 0, 0}, true},
        {105, "first_super_gift", {4000, 0, 0, 3, 0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payId);
        EventLog log;
        listen(c.event, log);
        ADs::resetInstanceForTests();  // ads shown again
        ASSERT_TRUE(ads().isAdsDisplay());
        const Stock before = stock();
        const float paidBefore = static_cast<float>(behaviour().trait(qel::RDGameTrait::PayTotal));
        fireSdk(pr(c.payId, 0));
        frame();  // the result is handled
        const Stock after = stock();
        EXPECT_EQ(after.gold - before.gold, c.delta.gold);
        EXPECT_EQ(after.hammer - before.hammer, c.delta.hammer);
        EXPECT_EQ(after.cross - before.cross, c.delta.cross);
        EXPECT_EQ(after.colour - before.colour, c.delta.colour);
        EXPECT_EQ(after.revive - before.revive, c.delta.revive);
        EXPECT_EQ(after.bomb - before.bomb, c.delta.bomb);
        EXPECT_EQ(after.secondary - before.secondary, c.delta.secondary);
        EXPECT_EQ(after.energy - before.energy, c.delta.energy);
        EXPECT_EQ(after.unlimitedSeconds - before.unlimitedSeconds, c.delta.unlimitedSeconds);
        EXPECT_GE(behaviour().trait(qel::RDGameTrait::PayTotal), paidBefore);
        EXPECT_EQ(log.count(c.event), 0) << "the event runs one tick after the grant";
        frame();
        EXPECT_EQ(log.runs, std::vector<std::string>{std::string(c.event) + ":" + std::to_string(c.payId)});
        EXPECT_EQ(ads().isAdsDisplay(), !c.removesAds);
        if (c.removesAds) {
            EXPECT_EQ(disk()["IsDisplayAD_Full_banner"], "b:0");
            EXPECT_NE(tavo::takeCalls().find("closeBanner()"), std::string::npos);
        }
        frames(3);
        const Stock later = stock();
        EXPECT_EQ(later.gold, after.gold) << "nothing more comes later";
        EXPECT_EQ(log.runs.size(), 1u);
        // The save holds the grant.
        EXPECT_EQ(disk()["Gold"], "i:" + std::to_string(after.gold));
        tavo::takeCalls();
    }
}

TEST_F(PurchaseTest, AFailedResultAndAnUnknownProductGrantNothingAndTellNoScreen) {
    startGame();
    EventLog log, empty;
    listen("buy_60", log);
    // A screen that registered under a pay id without a catalogue row is filed under the empty name.
    pl().registerEventCallback(static_cast<PAY_ID>(77), &owner_, [&empty] { empty.runs.push_back("x"); });
    fireSdk(pr(60, 1) + "\n" + pr(60, 2) + "\n" + pr(77, 0));
    frames(3);
    EXPECT_EQ(gd().gold, 0);
    EXPECT_TRUE(log.runs.empty());
    EXPECT_TRUE(empty.runs.empty()) << "an unknown product must not tell the screens registered under \"\"";
    // The duplicate row of 60 was dropped: the first row is the product.
    EXPECT_FLOAT_EQ(pl().getPayConfig(PAY_ID_100COINS).price, 0.99f);
    EXPECT_EQ(pl().getPayConfig(static_cast<PAY_ID>(77)).payId, -1);
}

// Results without an order id (an older SDK) cannot be told apart: each is a purchase of its own.
TEST_F(PurchaseTest, TwoResultsOfOneProductInOneFrameGrantTwiceAndTellTheScreenTwice) {
    startGame();
    EventLog log;
    listen("buy_60", log);
    fireSdk(pr(60, 0) + "\n" + pr(60, 0));
    frame();
    EXPECT_EQ(gd().gold, 200);
    frame();
    EXPECT_EQ(log.runs, (std::vector<std::string>{"buy_60:60", "buy_60:60"}));
}

// The store delivers a purchase with its order id again until the game confirms it, which the game
// does once the goods are saved: the same order delivered twice grants once (in the same frame, later,
// and in a new run), two orders of one product grant twice, a failed one grants nothing.
TEST_F(PurchaseTest, TheSameOrderTwiceGrantsOnceAndTwoOrdersOfOneProductGrantTwice) {
    startGame();
    EventLog log;
    listen("buy_60", log);
    const std::string first = tavo::completePurchase(60, 0);
    tavo::redeliver();  // again before the game has taken the first delivery
    frame();
    EXPECT_EQ(gd().gold, 100);
    EXPECT_EQ(tavo::unconfirmedOrders(), "");
    EXPECT_NE(tavo::takeCalls().find("confirmPurchase(\"" + first + "\")"), std::string::npos);
    EXPECT_EQ(disk()["Gold"], "i:100");
    // A confirm the store lost: it delivers the order once more; the game confirms it again, grants nothing.
    fireSdk("pro\t60\t0\t" + first);
    frame();
    EXPECT_EQ(gd().gold, 100);
    EXPECT_EQ(tavo::takeCalls(), "confirmPurchase(\"" + first + "\")");
    // A second purchase of the product is one of its own.
    const std::string second = tavo::completePurchase(60, 0);
    EXPECT_NE(second, first);
    frame();
    EXPECT_EQ(gd().gold, 200);
    EXPECT_EQ(tavo::takeCalls(), "confirmPurchase(\"" + second + "\")");
    // A failed purchase grants nothing and is not confirmed.
    tavo::completePurchase(60, 1);
    frame();
    frame();
    EXPECT_EQ(gd().gold, 200);
    EXPECT_EQ(tavo::takeCalls(), "");
    EXPECT_EQ(log.runs, (std::vector<std::string>{"buy_60:60", "buy_60:60"}));
    // A new run: the first order comes once more, before the player data has loaded.
    freshProcess();
    qel::UserBehaviorAnalyze::getInstance().init();
    pl().init();
    fireSdk("pro\t60\t0\t" + first);
    frames(2);
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    pl().onPlayerDataLoaded();
    frame();
    EXPECT_EQ(gd().gold, 200);
    EXPECT_NE(tavo::takeCalls().find("confirmPurchase(\"" + first + "\")"), std::string::npos);
}

// Mend: a result that arrives after the payment step installed its handler but before the player data
// loaded is held until it has, so the saved coins are not overwritten by a grant into empty data.
TEST_F(PurchaseTest, APurchaseBeforeThePlayerDataLoadedIsGrantedAfterTheLoadWithTheSavedCoinsIntact) {
    store().setIntegerForKey("Gold", 500);
    store().setStringForKey("BoosterCount", "4,0,0,0,0,0,0,0,0,");
    freshProcess();
    EventLog log;
    qel::UserBehaviorAnalyze::getInstance().init();
    pl().init();  // the payment step: the handler is in the slot from here
    listen("buy_60", log);
    fireSdk(pr(60, 0) + "\n" + pr(100, 0));
    frames(2);  // delivered to the handler before the player data is there
    EXPECT_EQ(pl().queuedResultCount(), 2u);
    EXPECT_EQ(disk()["Gold"], "i:500") << "nothing may be written before the save is loaded";
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    pl().onPlayerDataLoaded();
    EXPECT_EQ(pl().queuedResultCount(), 0u);
    EXPECT_EQ(gd().gold, 500 + 100 + 2000);
    EXPECT_EQ(gd().getProp(GAME_PROPS_HAMMER), 4 + 2);
    frame();
    EXPECT_EQ(disk()["Gold"], "i:2600");
    EXPECT_EQ(log.runs, std::vector<std::string>{"buy_60:60"});
    // And in a new run the coins are still there.
    freshProcess();
    GameData::getInstance()->load();
    EXPECT_EQ(gd().gold, 2600);
}

TEST_F(PurchaseTest, ResultsWaitingForThePlayerDataAreBoundedAndKeepTheirOrder) {
    pl().init();
    for (size_t i = 0; i < PaymentLogic::kMaxQueuedResults + 5; ++i) pl().onPaymentResult(i % 100 ? 1 : 0, 60);
    EXPECT_EQ(pl().queuedResultCount(), PaymentLogic::kMaxQueuedResults);
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    pl().onPlayerDataLoaded();
    EXPECT_EQ(gd().gold, 11 * 100);  // results 0, 100, ..., 1000 succeeded; 1024 on were dropped
    // Once loaded, results are handled at once.
    pl().onPaymentResult(0, 60);
    EXPECT_EQ(pl().queuedResultCount(), 0u);
}

TEST_F(PurchaseTest, DailyProductsComeBackOnANewDayAndFirstPurchaseOffersStayOffForGood) {
    startGame();
    for (int id : {100, 101, 102, 104, 105}) EXPECT_TRUE(pl().isPayIDEnable(static_cast<PAY_ID>(id))) << id;
    // The handler takes each limited product off sale; 105 takes 104 with it.
    fireSdk(pr(100, 0) + "\n" + pr(102, 0) + "\n" + pr(105, 0));
    frame();
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_VALUE_GIFT));
    EXPECT_TRUE(pl().isPayIDEnable(PAY_ID_SUPER_GIFT));
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_REVIVAL_GIFT));
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT));
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_FIRST_SUPER_GIFT));
    EXPECT_TRUE(pl().isPayIDEnable(PAY_ID_100COINS));
    EXPECT_EQ(disk()["PayIDEnable_100"], "b:0");
    EXPECT_EQ(disk()["PayIDEnable_104"], "b:0");

    // The same day, a new start: still off.
    freshProcess();
    startGame();
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_VALUE_GIFT));
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT));

    // The next day: the daily ones are back, the first-purchase offers are not.
    now += kOneDay;
    freshProcess();
    startGame();
    EXPECT_TRUE(pl().isPayIDEnable(PAY_ID_VALUE_GIFT));
    EXPECT_TRUE(pl().isPayIDEnable(PAY_ID_REVIVAL_GIFT));
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT));
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_FIRST_SUPER_GIFT));
    EXPECT_EQ(disk()["PayIDEnableRefreshDays"], "i:" + std::to_string(savetext::today()));
    EXPECT_EQ(disk()["PayIDEnable_100"], "b:1");

    // Buying 104 alone leaves 105 on sale.
    store().setBoolForKey("PayIDEnable_104", true);
    store().setBoolForKey("PayIDEnable_105", true);
    freshProcess();
    startGame();
    fireSdk(pr(104, 0));
    frame();
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT));
    EXPECT_TRUE(pl().isPayIDEnable(PAY_ID_FIRST_SUPER_GIFT));
}

TEST_F(PurchaseTest, SaleFlagsOfProductsWithoutALimitCannotBeChangedAndAnUnchangedFlagIsNotWritten) {
    startGame();
    pl().setPayIDEnable(PAY_ID_100COINS, false);
    EXPECT_TRUE(pl().isPayIDEnable(PAY_ID_100COINS));
    EXPECT_EQ(disk().count("PayIDEnable_60"), 0u);
    pl().setPayIDEnable(PAY_ID_VALUE_GIFT, false);
    store().setBoolForKey("PayIDEnable_100", true);  // a later write would show
    pl().setPayIDEnable(PAY_ID_VALUE_GIFT, false);
    EXPECT_TRUE(store().getBoolForKey("PayIDEnable_100", false)) << "the second, unchanged call wrote the key";
}

TEST_F(PurchaseTest, BoughtFlagsOfServerPacksReadBackAsStored) {
    store().setStringForKey("PAYINFOSAVE", "Spring7001-true,Autumn7002-false,broken,");
    freshProcess();
    pl().load();
    EXPECT_EQ(pl().boughtFlags, (std::map<std::string, bool>{{"Autumn7002", false}, {"Spring7001", true}}));
    pl().buyCompleteFunc("Winter7003");
    EXPECT_EQ(store().getStringForKey("PAYINFOSAVE", ""), "Autumn7002-false,Spring7001-true,Winter7003-true,");
}

TEST_F(PurchaseTest, PayGoesToTheStoreOnTheNextTick) {
    startGame();
    pl().pay(61);
    EXPECT_EQ(tavo::takeCalls(), "");
    frame();
    EXPECT_EQ(tavo::takeCalls(), "pay(61)");
}

// The demo catalogue: every product's goods come from its reward rows, the first-purchase offers
// remove the ads, and each purchase grants them once.
TEST_F(PayTest, TheDemoCatalogueGrantsEachProductsRewardRows) {
    EditorTables::setCurrent(nullptr);
    engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
    ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin"));
    startGame();
    const EditorTables& t = EditorTables::current();
    ASSERT_EQ(pl().payConfigs.size(), 14u);
    for (int r = 0; r < t.rowCount(39); ++r) {
        const int id = t.value(39, r, 3);
        SCOPED_TRACE(id);
        int gold = 0;
        for (int l = 0; l < t.linkCount(39, r); ++l) {
            const int j = t.linkIndex(39, r, l);
            if (t.value(15, j, 1) == ITEM_GOLD) gold += t.value(15, j, 2);
        }
        const int before = gd().gold;
        fireSdk(pr(id, 0));
        frames(2);
        EXPECT_EQ(gd().gold - before, gold);
    }
    EXPECT_FALSE(ads().isAdsDisplay());
    EXPECT_EQ(pl().getPayConfigInShop().size(), 12u);
}

}  // namespace
}  // namespace gdtest
