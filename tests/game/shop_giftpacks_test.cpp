// The gift-pack offers, the event packs form "gift_event", the booster shops "itemshop_1" and
// "lucky_shop" and the bag, on the demo layouts and data, with purchases answered through the Java test
// double of the platform SDK (the payment object grants, the forms show).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PictureWriter.h"
#include "common/TimeSystem.h"
#include "data/player/BeginnerGiftConfig.h"
#include "data/analytics/ServerSettings.h"
#include "online/Network.h"
#include "support/HttpTestServer.h"
#include "engine/image/Image.h"
#include "engine/render/TextureCache.h"
#include "features/UIFormBag.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "game/shared_forms_fixture.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "shop/ShopFormTools.h"
#include "shop/UIFormExtraPayment.h"
#include "shop/UIFormGiftShops.h"
#include "shop/UIFormPropShop.h"

namespace gdtest {
namespace {

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

class GiftPacksTest : public SharedFormsTest {
protected:
    void SetUp() override {
        SharedFormsTest::SetUp();
        addProduct(100, "2.99", false, 0, "value_gift", {{ITEM_GOLD, 2000}}, "3.99", "1.33");
        addProduct(101, "6.99", false, 2, "super_gift", {{ITEM_GOLD, 5000}}, "9.99", "1.5");
        addProduct(104, "0.99", true, 3, "first_value_gift", {{ITEM_GOLD, 1000}}, "1.99", "0.5");
        addProduct(105, "4.99", true, 1, "first_super_gift", {{ITEM_GOLD, 4000}}, "9.99", "2.0");
        startGame();
        frame();
        tavo::takeCalls();
    }
    void TearDown() override {
        engine::TextureCache::getInstance().removeAllTextures();
        SharedFormsTest::TearDown();
    }
    static fw::UIManager& ui() { return fw::UIManager::getInstance(); }
    template <class T>
    T* open(const std::string& name, int settle = 40) {
        T* form = qel::shopforms::formOf<T>(ui().popUpFormByName(name, false));
        frames(settle);  // its enter action is over
        return form;
    }
    static bool isOpen(const std::string& name) { return ui().getPopUpForm<fw::UIBase>(name) != nullptr; }
    // A server pack for sale from yesterday to tomorrow.
    PaymentLogic::PayInfo addPack(int giftId, const std::string& title, int goldGoods) {
        PaymentLogic::PayInfo p;
        p.key = title + std::to_string(giftId);
        p.giftId = giftId;
        p.goods = {{ITEM_GOLD, goldGoods}};
        const int today = TimeSystem::getInstance()->getDays();
        p.startDay = today - 1;
        p.endDay = today + 1;
        pl().payInfos[giftId] = p;
        return p;
    }
    // The pack's picture as the payment object registers it right after a download.
    static void cachePicture(const PaymentLogic::PayInfo& p) {
        tools::Canvas c(64, 64, 0xff0000ff);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(tools::encodePngCanvas(c, bytes));
        engine::Image img;
        ASSERT_TRUE(img.initWithImageData(bytes.data(), bytes.size()));
        engine::TextureCache::getInstance().addImage(img, PaymentLogic::packTextureKey(p));
    }
};

// Each offer opened by name sells its product once: the tap starts the purchase, the result grants the
// goods (once, though the store delivers it again) and closes the offer where it says so; opened again,
// the sold-out product starts nothing.
TEST_F(GiftPacksTest, EachOfferSellsItsProductOnce) {
    struct Case {
        const char* form;
        const char* button;
        int payId;
        int gold;
        bool closes;
    };
    const Case cases[] = {{"gift_1", "bt2", 100, 2000, true},
                          {"gift_2", "bt2", 101, 5000, true},
                          {"gift_10", "bt2", 104, 1000, false},
                          {"gift_10", "bt3", 105, 4000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.button);
        gd().gold = 0;
        auto* form = open<fw::UIBase>(c.form);
        ASSERT_NE(form, nullptr);
        tap(child(form, c.button));
        EXPECT_EQ(count(tavo::takeCalls(), "pay(" + std::to_string(c.payId) + ")"), 1);
        tavo::completePurchase(c.payId, 0);
        frames(4);
        EXPECT_EQ(gd().gold, c.gold);
        EXPECT_FALSE(pl().isPayIDEnable(static_cast<PAY_ID>(c.payId)));
        EXPECT_TRUE(isOpen("tips_3"));
        tavo::redeliver();
        frames(4);
        EXPECT_EQ(gd().gold, c.gold) << "granted once";
        frames(40);
        EXPECT_EQ(isOpen(c.form), !c.closes);
        ui().removePopUpFormByName("tips_3");
        ui().removePopUpFormByName(c.form);
        frames(40);
        // Opened again, the product is sold out: its button starts nothing.
        form = open<fw::UIBase>(c.form);
        ASSERT_NE(form, nullptr);
        tap(child(form, c.button));
        EXPECT_EQ(count(tavo::takeCalls(), "pay("), 0);
        ui().removePopUpFormByName(c.form);
        frames(40);
    }
}

// "gift_1" shows the store prices and its no-ads mark while ads show; "gift_10" with 104 sold out hides
// its button and offers 105 only.
TEST_F(GiftPacksTest, OfferPricesMarksAndSoldOutButtons) {
    auto* g1 = open<qel::UIFormGiftShop_1>("gift_1");
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(text(g1, "tb2"), "$ 2.99");
    EXPECT_EQ(text(g1, "tb3"), "$ 3.99");
    EXPECT_TRUE(visible(g1, "or13"));
    ui().removePopUpFormByName("gift_1");
    ads().setAdsDisplay(false);
    frames(40);
    g1 = open<qel::UIFormGiftShop_1>("gift_1");
    ASSERT_NE(g1, nullptr);
    EXPECT_FALSE(visible(g1, "or13")) << "no ads: no mark";

    pl().setPayIDEnable(PAY_ID_FIRST_VALUE_GIFT, false);
    auto* g10 = open<qel::UIFormGiftShop_FirstPay>("gift_10");
    ASSERT_NE(g10, nullptr);
    EXPECT_FALSE(visible(g10, "bt2"));
    EXPECT_FALSE(child(g10, "bt2")->getEnableUserTouch());
    EXPECT_TRUE(visible(g10, "bt3"));
    EXPECT_EQ(text(g10, "tb2"), "$ 4.99");
    EXPECT_EQ(text(g10, "tb3"), "$ 0.99");
}

// "gift_7" completes the products it sells only: a result for another product, arriving while it is
// open, leaves it open and writes nothing; its own product's result closes it and stores the plan.
TEST_F(GiftPacksTest, SuperDiscountIgnoresAnUnrelatedResult) {
    auto* g7 = open<qel::UIFormGiftShop_SuperDiscount>("gift_7");
    ASSERT_NE(g7, nullptr);
    g7->sellProducts({PAY_ID_SUPER_GIFT});
    store().setBoolForKey(qel::SuperDiscountGiftConfig::kPopPlanKey, true);
    tavo::completePurchase(100, 0);
    frames(45);
    EXPECT_TRUE(isOpen("gift_7")) << "another product's result does not complete the poster";
    EXPECT_TRUE(store().getBoolForKey(qel::SuperDiscountGiftConfig::kPopPlanKey, false));
    EXPECT_EQ(gd().gold, 2000);

    tavo::completePurchase(101, 0);
    frames(45);
    EXPECT_FALSE(isOpen("gift_7"));
    EXPECT_FALSE(store().getBoolForKey(qel::SuperDiscountGiftConfig::kPopPlanKey, true));
    EXPECT_EQ(store().getIntegerForKey(qel::SuperDiscountGiftConfig::kButtonStartKey, 0), -1);
    EXPECT_FALSE(store().getBoolForKey(qel::SuperDiscountGiftConfig::kPopEveryDayKey, true)) << "written on exit";
}

// "gift_event" shows the buyable pack of the lowest id (a pack outside its window or with zero days is
// skipped); two taps before the store answers start one purchase; the result grants the pack and closes
// the form.
TEST_F(GiftPacksTest, EventPacksShowTheFirstBuyablePackAndBuyItOnce) {
    const PaymentLogic::PayInfo seven = addPack(7, "Seven", 700);
    const PaymentLogic::PayInfo three = addPack(3, "Three", 300);
    PaymentLogic::PayInfo ended = addPack(1, "Ended", 100);
    pl().payInfos[1].endDay = ended.startDay;  // ended yesterday
    PaymentLogic::PayInfo zero = addPack(2, "Zero", 200);
    pl().payInfos[2].startDay = 0;
    for (const auto& p : {seven, three, ended, zero}) cachePicture(p);
    auto* ev = open<qel::UIFormExtraPayment>("gift_event");
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->shownPack(), 3);
    fw::UIBase* holder = child(ev, "or7");
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->getChildByName("payImg"), nullptr);

    tap(child(ev, "bt2"));
    tap(child(ev, "bt2"));
    EXPECT_EQ(count(tavo::takeCalls(), "pay(3)"), 1) << "one purchase while its result is pending";
    tavo::completePurchase(3, 0);
    frames(4);
    EXPECT_EQ(gd().gold, 300);
    frames(40);
    EXPECT_FALSE(isOpen("gift_event")) << "bought: the form ran its out action";
    // A failed result lets a new purchase start.
    ev = open<qel::UIFormExtraPayment>("gift_event");
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->shownPack(), 7);
    tap(child(ev, "bt2"));
    tavo::completePurchase(7, 1);
    frames(2);
    tap(child(ev, "bt2"));
    EXPECT_EQ(count(tavo::takeCalls(), "pay(7)"), 2);
    EXPECT_EQ(gd().gold, 300);
}

// Without a picture the buy button does nothing and the form closes itself after 3 s (on the fixed
// clock of the frames); with no pack for sale it shows nothing and stays.
TEST_F(GiftPacksTest, EventPacksWithoutAPictureOrWithoutPacks) {
    addPack(5, "Bare", 500);
    auto* ev = open<qel::UIFormExtraPayment>("gift_event", 0);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->shownPack(), 5);
    frames(60);
    tap(child(ev, "bt2"));
    EXPECT_EQ(count(tavo::takeCalls(), "pay("), 0);
    frames(100);  // 2.7 s
    EXPECT_TRUE(isOpen("gift_event"));
    frames(30);  // past 3 s
    EXPECT_FALSE(isOpen("gift_event"));

    pl().payInfos.clear();
    ev = open<qel::UIFormExtraPayment>("gift_event");
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->shownPack(), 0);
    frames(240);
    EXPECT_TRUE(isOpen("gift_event")) << "no pack: no picture check";
}

// The booster shop with enough coins (exactly the price) and with one coin short: bought, the coins go
// to 0 and the boosters join the stock in the same save; short, nothing changes, the coin offer opens
// and the shop stays.
TEST_F(GiftPacksTest, BoosterShopWithEnoughAndTooFewCoins) {
    struct Case {
        const char* button;
        int gold;
        bool buys;
        int boosters;
    };
    // Demo hammer record: 3 for 300, 6 for 550.
    const Case cases[] = {{"bt2", 300, true, 3}, {"bt3", 550, true, 6}, {"bt2", 299, false, 0}, {"bt3", 549, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.gold));
        gd().setGold(c.gold);
        gd().setProp(GAME_PROPS_HAMMER, 0);
        auto* shop = open<qel::UIFormPropShop>("itemshop_1");
        ASSERT_NE(shop, nullptr);
        shop->initWithPropType(GAME_PROPS_HAMMER);
        EXPECT_EQ(text(shop, "tb3"), "300");
        EXPECT_EQ(text(shop, "tb4"), "550");
        tap(child(shop, c.button));
        frames(2);
        EXPECT_EQ(gd().getProp(GAME_PROPS_HAMMER), c.boosters);
        EXPECT_EQ(gd().gold, c.buys ? 0 : c.gold) << "never below zero";
        EXPECT_EQ(isOpen("gift_4"), !c.buys) << "short: the coin offer";
        EXPECT_EQ(isOpen("mail_get"), c.buys);
        frames(40);
        EXPECT_EQ(isOpen("itemshop_1"), !c.buys);
        // Read back from the save: the balance and the stock together.
        GameData::resetInstanceForTests();
        GameData::getInstance()->load();
        EXPECT_EQ(gd().gold, c.buys ? 0 : c.gold);
        EXPECT_EQ(gd().getProp(GAME_PROPS_HAMMER), c.boosters);
        ui().removePopUpFormByName("mail_get");
        ui().removePopUpFormByName("gift_4");
        ui().removePopUpFormByName("itemshop_1");
        frames(40);
    }
}

// The lucky offer opens before a level after the second loss in a row only, for the booster the coins
// pick; it sells exactly 10 for the lucky price, and the reward pop-up's close tells the level screen.
TEST_F(GiftPacksTest, TheLuckyOfferAfterTheSecondLossOnly) {
    fw::UIBase* levelScreen = fw::UIBase::create();
    scene->addChild(levelScreen);
    int refreshes = 0;
    ui().registerUIRefreshFunctionWithName("RefreshForGamelayer", levelScreen, [&refreshes] { ++refreshes; });
    gd().gold = 1001;
    gd().setProp(GAME_PROPS_COLOR, 0);
    LevelManager::getInstance()->continuousFailCount = 1;
    EXPECT_FALSE(GamePlayLayer::popLuckyShop());
    EXPECT_FALSE(isOpen("lucky_shop")) << "after one loss";
    LevelManager::getInstance()->continuousFailCount = 2;
    ASSERT_TRUE(GamePlayLayer::popLuckyShop());
    frames(40);
    auto* lucky = qel::shopforms::formOf<qel::UIFormPropShop_Lucky>(ui().getPopUpForm<fw::UIBase>("lucky_shop"));
    ASSERT_NE(lucky, nullptr);
    EXPECT_EQ(lucky->propType(), GAME_PROPS_COLOR) << "more than 1000 coins: the colour booster";
    EXPECT_EQ(text(lucky, "tb4"), "150");
    tap(child(lucky, "bt3"));
    frames(2);
    EXPECT_EQ(gd().gold, 851);
    EXPECT_EQ(gd().getProp(GAME_PROPS_COLOR), qel::UIFormPropShop_Lucky::kLuckyCount);
    frames(40);
    EXPECT_FALSE(isOpen("lucky_shop"));
    fw::UIBase* got = ui().getPopUpForm<fw::UIBase>("mail_get");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(refreshes, 0);
    frames(30);
    tap(child(qel::shopforms::formOf<fw::UIBase>(got), "bt5"));
    frames(90);
    EXPECT_FALSE(isOpen("mail_get"));
    EXPECT_EQ(refreshes, 1) << "the pop-up's close refreshes the level screen";
}

// The bag's grid: 15 cells, filled in order with the stock of the boosters 0-5 and then the running
// time-limited ones; the pre-level boosters and a time-limited revive are not shown.
TEST_F(GiftPacksTest, TheBagGridForNoneOneAndEveryKind) {
    using Types = std::vector<int>;
    auto typesOf = [](qel::UIFormBag* bag) {
        Types t;
        for (const auto& c : bag->cells()) t.push_back(c.type);
        return t;
    };
    auto reopen = [&]() {
        ui().removePopUpFormByName("bag");
        frames(40);
        return open<qel::UIFormBag>("bag");
    };
    auto* bag = open<qel::UIFormBag>("bag");
    ASSERT_NE(bag, nullptr);
    ASSERT_EQ(bag->cells().size(), 15u);
    EXPECT_EQ(typesOf(bag), Types(15, 0)) << "nothing owned";
    for (const auto& c : bag->cells()) EXPECT_NE(c.cell, nullptr);

    gd().setProp(GAME_PROPS_CROSS, 2);
    bag = reopen();
    ASSERT_NE(bag, nullptr);
    Types one(15, 0);
    one[0] = ITEM_PROP_CROSS;
    EXPECT_EQ(typesOf(bag), one);
    EXPECT_EQ(text(bag->cells()[0].cell, "tb2"), "x 2");
    EXPECT_EQ(bag->cells()[0].start, -1);

    const int now = static_cast<int>(this->now);
    for (int k = 0; k <= 8; ++k) gd().setProp(static_cast<GamePropsType>(k), k + 1);
    gd().setTimeLimitPropByType(GAME_PROPS_HAMMER, now - 4000);  // ran out: dropped
    for (int k = 0; k <= 5; ++k) {
        gd().setTimeLimitPropByType(static_cast<GamePropsType>(k), now - 100);
        gd().setTimeLimitPropByType(static_cast<GamePropsType>(k), now - 50);
    }
    bag = reopen();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(typesOf(bag), (Types{1, 2, 3, 4, 5, 6, 1, 2, 3, 5, 6, 0, 0, 0, 0}));
    EXPECT_EQ(text(bag->cells()[5].cell, "tb2"), "x 6");
    EXPECT_EQ(text(bag->cells()[6].cell, "tb2"), "x 2") << "the hammer's two running entries";
    EXPECT_EQ(bag->cells()[6].start, now - 100) << "the oldest entry's start";
}

// A time-limited booster's panel counts down once a second from its oldest entry: across the hour
// (1:00:00 to 0:59:59) and to zero, where it stays.
TEST_F(GiftPacksTest, TheTimeLimitedCountdownOverTheHour) {
    const int now = static_cast<int>(this->now);
    gd().setTimeLimitPropByType(GAME_PROPS_COLOR, now);
    auto* bag = open<qel::UIFormBag>("bag");
    ASSERT_NE(bag, nullptr);
    ASSERT_EQ(bag->cells()[0].type, ITEM_PROP_COLOR);
    tap(child(bag->cells()[0].cell, "tb1"));
    ASSERT_NE(bag->detailPanel(), nullptr);
    EXPECT_TRUE(bag->detailPanel()->isVisible());
    EXPECT_TRUE(visible(bag->detailPanel(), "or21")) << "the colour booster's time-limited page";
    ASSERT_NE(bag->countdownLabel(), nullptr);
    EXPECT_EQ(bag->countdownLabel()->getString(), "01:00:00");
    this->now += 1;
    frames(61);
    EXPECT_EQ(bag->countdownLabel()->getString(), "00:59:59");
    this->now += 3598;
    frames(61);
    EXPECT_EQ(bag->countdownLabel()->getString(), "00:00:01");
    this->now += 5;
    frames(61);
    EXPECT_EQ(bag->countdownLabel()->getString(), "00:00:00");
    EXPECT_EQ(bag->cells()[0].type, ITEM_PROP_COLOR) << "still listed while the bag is open";
    frames(200);
    EXPECT_FALSE(bag->detailPanel()->isVisible()) << "the panel hides after 3.3 s";
}

// The demo's server packs from the loopback game server, as the game fetches them: the pack whose
// picture came is shown and sold in "gift_event"; once it is bought, the next pack, whose picture the
// server does not have, is shown without one and the form closes itself after 3 s.
TEST_F(GiftPacksTest, TheDemoServerPacksWithAndWithoutAPicture) {
    std::ifstream in(std::string(GD_ASSETS_DIR) + "/demo/server_packs.json");
    std::stringstream reply;
    reply << in.rdbuf();
    ASSERT_FALSE(reply.str().empty());
    HttpTestServer server;
    server.route("/api/Active/getActiveInfo", ScriptedReply(200, reply.str()));
    tools::Canvas c(32, 32, 0x20ff20ff);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::encodePngCanvas(c, bytes));
    server.route("/p/7001.png", ScriptedReply(200, std::string(bytes.begin(), bytes.end())));
    server.route("/p/7002.png", ScriptedReply(404));
    store().setStringForKey(qel::ServerSettings::kGameServerUrlKey, server.baseUrl());
    store().setStringForKey(PaymentLogic::kPictureHostsKey, "packs.glimmerdeep.test");
    Network::getInstance().initConfig();
    int answered = 0;
    pl().setPictureFetcher([&](const std::string& url, engine::HttpResponseCallback done) {
        Network::getInstance().downloadImage(server.url(url.substr(url.find('/', 8))),
                                             [&answered, done](engine::HttpClient* client, engine::HttpResponse* r) {
                                                 done(client, r);
                                                 ++answered;
                                             });
    });
    pl().loadPaymentData();
    for (int i = 0; i < 2000 && answered < 2; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(answered, 2);
    ASSERT_EQ(pl().payInfos.size(), 2u);

    auto* ev = open<qel::UIFormExtraPayment>("gift_event");
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->shownPack(), 7001);
    // The saved picture is decoded by the image loader's thread and joins the holder a few frames on.
    for (int i = 0; i < 1000 && !child(ev, "or7")->getChildByName("payImg"); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NE(child(ev, "or7")->getChildByName("payImg"), nullptr);
    tap(child(ev, "bt2"));
    EXPECT_EQ(count(tavo::takeCalls(), "pay(7001)"), 1);
    tavo::completePurchase(7001, 0);
    frames(45);
    EXPECT_EQ(gd().gold, 1200);
    EXPECT_FALSE(isOpen("gift_event"));

    ev = open<qel::UIFormExtraPayment>("gift_event", 1);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->shownPack(), 7002);
    EXPECT_EQ(child(ev, "or7")->getChildByName("payImg"), nullptr);
    frames(185);
    EXPECT_FALSE(isOpen("gift_event")) << "no picture: closed after 3 s";
}

// The beginner offer counts its hour down once a second; when the window has run out it shows zero,
// tells the home screen once ("UpdateMapSaleProducts") and stays open.
TEST_F(GiftPacksTest, TheBeginnerCountdownEndsOnce) {
    fw::UIBase* home = fw::UIBase::create();
    scene->addChild(home);
    int saleRefreshes = 0;
    ui().registerUIRefreshFunctionWithName("UpdateMapSaleProducts", home, [&saleRefreshes] { ++saleRefreshes; });
    BeginnerGiftConfig& cfg = BeginnerGiftConfig::getInstance();
    cfg.startTime = static_cast<int>(now) - BeginnerGiftConfig::kWindowSeconds + 2;
    auto* offer = open<qel::UIFormGiftShop_Beginner>("beginner", 1);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(text(offer, "tb1"), "00:02");
    now += 1;
    frames(61);
    EXPECT_EQ(text(offer, "tb1"), "00:01");
    now += 5;
    frames(61 * 3);
    EXPECT_EQ(text(offer, "tb1"), "00:00");
    frames(2);
    EXPECT_EQ(saleRefreshes, 1) << "once, then the tick stops";
    EXPECT_TRUE(isOpen("beginner"));
}

// "gift_6" tells the level screen on each close and marks today's flag once.
TEST_F(GiftPacksTest, TheDiscountGiftMarksTheDayAndTellsTheLevelScreen) {
    fw::UIBase* levelScreen = fw::UIBase::create();
    scene->addChild(levelScreen);
    int refreshes = 0;
    ui().registerUIRefreshFunctionWithName("RefreshForGamelayer", levelScreen, [&refreshes] { ++refreshes; });
    const std::string key = "124Y_2M_5D_DiscountGiftGet";  // 5 March 2024
    for (int i = 1; i <= 2; ++i) {
        auto* gift = open<qel::UIFormDiscountGift>("gift_6");
        ASSERT_NE(gift, nullptr);
        tap(child(gift, "bt1"));
        frames(40);
        EXPECT_EQ(refreshes, i);
        EXPECT_TRUE(store().getBoolForKey(key, false));
        EXPECT_FALSE(isOpen("gift_6")) << "its layout's close action";
    }
}

}  // namespace
}  // namespace gdtest
