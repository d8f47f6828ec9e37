// The coin shop "shop", the remove-ads offer "gift_4" and the ad dialogs "ad_tips" and "watchad" on the
// demo layouts, with taps through the director and purchases and videos answered through the Java test
// double of the platform SDK (the payment object grants, the forms show).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UISystem.h"
#include "data/player/SaveText.h"
#include "engine/core/Scene.h"
#include "engine/window/InputEvent.h"
#include "game/demo_ui.h"
#include "pay_fixture.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "shop/ShopFormTools.h"
#include "shop/UIFormAdDialogs.h"
#include "shop/UIFormRemoveAD.h"
#include "shop/UIFormShop.h"
#include "ui/CommonTools.h"
#include "ui/SharedUI.h"

namespace gdtest {
namespace {

std::string pr(int payId, int status) { return "pr\t" + std::to_string(payId) + "\t" + std::to_string(status); }
std::string rr(bool ok, int placement) {
    return std::string("rr\t") + (ok ? "true" : "false") + "\t" + std::to_string(placement);
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

class ShopFormsTest : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        engine::FileUtils::getInstance().setSearchPaths({GD_ASSETS_DIR});
        // The layouts' pictures and their editor actions (close buttons, enter and out actions).
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin"));
        fw::TavoActionCreater::getInstance().init();
        ASSERT_NO_FATAL_FAILURE(demoui::startForms(false));
    }
    void TearDown() override {
        ui().resetForTests();
        fw::GlobleConfig::getInstance().usePackedImages = false;
        qel::CommonTools::get().setSharedUI(nullptr);
        PayTest::TearDown();
    }

    // The shop's products by place: 0-3 the gift packs (100, 105, 101, 104), 4-10 the coin packs 60-66.
    void addShopCatalogue() {
        addProduct(100, "2.99", false, 0, "value_gift", {{ITEM_GOLD, 2000}}, "3.99", "1.33");
        addProduct(105, "4.99", true, 1, "first_super_gift", {{ITEM_GOLD, 4000}}, "9.99", "2.0");
        addProduct(101, "6.99", false, 2, "super_gift", {{ITEM_GOLD, 5000}});
        addProduct(104, "0.99", true, 3, "first_value_gift", {{ITEM_GOLD, 1000}}, "1.99", "0.5");
        for (int i = 0; i < 7; ++i)
            addProduct(60 + i, "0.99", false, 4 + i, "buy_coins_" + std::to_string(60 + i), {{ITEM_GOLD, 100 * (i + 1)}});
    }

    // The game started on the catalogue, with a scene for the forms.
    void start() {
        startGame();
        qel::UISystem::connectShopHooks();
        engine::Scene* scene = engine::Scene::create();
        ui().initUISystem(scene);
        engine::Director::getInstance().runWithScene(scene);
        frame();
        tavo::takeCalls();
    }

    template <class T>
    T* open(const std::string& name) {
        T* form = qel::shopforms::formOf<T>(ui().popUpFormByName(name, false));
        frames(40);  // its enter action is over
        return form;
    }
    static fw::UIManager& ui() { return fw::UIManager::getInstance(); }

    static void tapElement(fw::UIBase* e) {
        ASSERT_NE(e, nullptr);
        const engine::Rect r = e->getTouchRectInWorldTransform();
        const engine::Vec2 c(r.getMidX(), r.getMidY());
        auto& d = engine::Director::getInstance();
        d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 0, c));
        d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 0, c));
    }
    void tap(fw::UIBase* root, const std::string& layout, const std::string& element) {
        tapElement(root->findChildByName(layout, element));
        frame();
    }
    // The row of that pay id in the shop's list (null when it has none).
    static fw::UIBase* row(qel::UIFormShop_New* shop, int payId) {
        for (size_t i = 0; i < shop->rowPayIds().size(); ++i)
            if (shop->rowPayIds()[i] == payId) return shop->rows()[i];
        return nullptr;
    }
    void buyInShop(qel::UIFormShop_New* shop, int payId) {
        fw::UIBase* r = row(shop, payId);
        ASSERT_NE(r, nullptr) << payId;
        tap(r, r->getFormName(), "bt1");
    }
    void showAll(qel::UIFormShop_New* shop) {
        buyInShop(shop, -1);
        frames(2);
        ASSERT_TRUE(shop->isShowAll());
    }
    static int lookOf(fw::UIBase* gift) {
        fw::AniPlayer* p = qel::CommonTools::getAnimation(gift->findChildByName("shoplist_1", "or2"));
        return p && p->getPlayer() ? p->getPlayer()->getActionID() : -100;
    }
    static bool touchable(fw::UIBase* root, const std::string& layout, const std::string& element) {
        fw::UIBase* e = root->findChildByName(layout, element);
        return e && e->getEnableUserTouch();
    }
    static bool shown(fw::UIBase* root, const std::string& layout, const std::string& element) {
        fw::UIBase* e = root->findChildByName(layout, element);
        return e && e->isVisible();
    }
};

using Ids = std::vector<int>;

// A fresh player's collapsed list: the first gift pack on sale, the first-purchase pack, coin rows 4 and
// 5 and the show-all row; the full list has every place 0-10.
TEST_F(ShopFormsTest, TheCollapsedAndTheFullList) {
    addShopCatalogue();
    start();
    auto* shop = open<qel::UIFormShop_New>("shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->rowPayIds(), (Ids{100, 105, 60, 61, -1}));
    EXPECT_EQ(lookOf(row(shop, 100)), 25);
    EXPECT_EQ(lookOf(row(shop, 105)), 26);
    // Prices from the catalogue (no store data): the price and the undiscounted price.
    EXPECT_EQ(row(shop, 105)->findChildByName<fw::UILabelBase>("shoplist_1", "tb1")->getString(), "$ 4.99");
    EXPECT_EQ(row(shop, 105)->findChildByName<fw::UILabelBase>("shoplist_1", "tb2")->getString(), "$ 9.99");
    EXPECT_TRUE(shown(row(shop, 105), "shoplist_1", "or4")) << "105 removes the ads";
    EXPECT_FALSE(shown(row(shop, 100), "shoplist_1", "or4"));
    EXPECT_EQ(row(shop, 61)->findChildByName<fw::UILabelBase>("shoplist_2", "tb1")->getString(), "200");
    EXPECT_FALSE(shown(row(shop, 60), "shoplist_2", "or5")) << "no mark on the row of place 4";
    EXPECT_TRUE(shown(row(shop, 61), "shoplist_2", "or5"));
    showAll(shop);
    EXPECT_EQ(shop->rowPayIds(), (Ids{100, 105, 101, 104, 60, 61, 62, 63, 64, 65, 66}));
    EXPECT_EQ(lookOf(row(shop, 104)), 28);
}

// A purchase from the shop's row: granted once (the store delivers the order again), the list rebuilt in
// its mode with the pack sold out, the purchase notice shown; closing then offers no video.
TEST_F(ShopFormsTest, APurchaseGrantsOnceAndRebuildsTheRowAsSoldOut) {
    addShopCatalogue();
    start();
    auto* shop = open<qel::UIFormShop_New>("shop");
    ASSERT_NE(shop, nullptr);
    showAll(shop);
    buyInShop(shop, 100);
    EXPECT_EQ(count(tavo::takeCalls(), "pay(100)"), 1);
    tavo::completePurchase(100, 0);
    frames(4);
    EXPECT_EQ(gd().gold, 2000);
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_VALUE_GIFT));
    EXPECT_TRUE(shop->hasPaid());
    EXPECT_NE(ui().getPopUpForm<fw::UIBase>("tips_3"), nullptr);
    ASSERT_TRUE(shop->isShowAll());
    EXPECT_EQ(shop->rowPayIds(), (Ids{100, 105, 101, 104, 60, 61, 62, 63, 64, 65, 66}));
    fw::UIBase* sold = row(shop, 100);
    EXPECT_EQ(lookOf(sold), qel::UIFormShop_New::kSoldOutLookValueGift);
    EXPECT_FALSE(touchable(sold, "shoplist_1", "bt1"));
    EXPECT_FALSE(shown(sold, "shoplist_1", "or5"));
    // A tap on the sold-out button starts nothing.
    tap(sold, "shoplist_1", "bt1");
    EXPECT_EQ(count(tavo::takeCalls(), "pay("), 0);

    tavo::redeliver();
    frames(4);
    EXPECT_EQ(gd().gold, 2000) << "the order is granted once";
    EXPECT_EQ(tavo::unconfirmedOrders(), "");
}

// The sale limits are cleared by the payment's result handler: a result that comes after the shop has
// closed, or before the player data of the next start is loaded, still takes the product off sale, and
// the next shop shows it so.
TEST_F(ShopFormsTest, AResultAfterTheShopClosedStillClearsTheSaleFlag) {
    addShopCatalogue();
    start();
    auto* shop = open<qel::UIFormShop_New>("shop");
    ASSERT_NE(shop, nullptr);
    showAll(shop);
    buyInShop(shop, 101);
    ui().removePopUpFormByName("shop");
    frames(3);
    ASSERT_EQ(ui().getPopUpForm<fw::UIBase>("shop"), nullptr);
    fireSdk(pr(101, 0));
    frames(3);
    EXPECT_EQ(gd().gold, 5000);
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_SUPER_GIFT));
    EXPECT_EQ(store().getBoolForKey("PayIDEnable_101", true), false);

    // The next start: the purchase of 100 answered before the player data is loaded.
    freshProcess();
    qel::UserBehaviorAnalyze::getInstance().init();
    pl().init();
    fireSdk(pr(100, 0));
    tick();
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    pl().onPlayerDataLoaded();
    frames(2);
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_VALUE_GIFT));
    EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_SUPER_GIFT));
    qel::UISystem::connectShopHooks();
    ASSERT_NO_FATAL_FAILURE(demoui::startForms(false));
    demoui::runScene(nullptr, false);
    frame();
    shop = open<qel::UIFormShop_New>("shop");
    ASSERT_NE(shop, nullptr);
    showAll(shop);
    EXPECT_EQ(lookOf(row(shop, 100)), qel::UIFormShop_New::kSoldOutLookValueGift);
    EXPECT_EQ(lookOf(row(shop, 101)), qel::UIFormShop_New::kSoldOutLookSuperGift);
}

// Buying 105 takes 104 off sale whichever road it came by: the shop's first-purchase row, "gift_4", or a
// result with no form open. Then "gift_4" shows 104 sold out and the shop's collapsed list has no
// first-purchase row.
TEST_F(ShopFormsTest, Buying105Disables104OnEveryRoad) {
    for (const char* road : {"shop", "gift_4", "none"}) {
        SCOPED_TRACE(road);
        store().deleteValueForKey("PayIDEnable_104");
        store().deleteValueForKey("PayIDEnable_105");
        freshProcess();
        tables = std::make_shared<MemoryEditorTables>();
        EditorTables::setCurrent(tables);
        addShopCatalogue();
        ASSERT_NO_FATAL_FAILURE(demoui::startForms(false));
        start();
        ASSERT_TRUE(pl().isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT));
        const int before = gd().gold;
        qel::UIFormShop_New* shop = nullptr;
        if (std::string(road) == "shop") {
            shop = open<qel::UIFormShop_New>("shop");
            ASSERT_NE(shop, nullptr);
            buyInShop(shop, 105);
        } else if (std::string(road) == "gift_4") {
            auto* offer = open<qel::UIFormRemoveAD>("gift_4");
            ASSERT_NE(offer, nullptr);
            tap(offer, "gift_4", "bt2");
        }
        if (std::string(road) != "none") {
            EXPECT_EQ(count(tavo::takeCalls(), "pay(105)"), 1);
        }
        tavo::completePurchase(105, 0);
        frames(5);
        EXPECT_EQ(gd().gold - before, 4000);
        EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_FIRST_SUPER_GIFT));
        EXPECT_FALSE(pl().isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT));
        EXPECT_FALSE(ads().isAdsDisplay());
        if (shop) {
            EXPECT_EQ(shop->rowPayIds(), (Ids{101, 60, 61, -1})) << "place 3 (104) sold out has no row";
        }
        if (std::string(road) == "gift_4") {
            frames(30);
            EXPECT_EQ(ui().getPopUpForm<fw::UIBase>("gift_4"), nullptr) << "buying 105 closes the offer";
            EXPECT_NE(ui().getPopUpForm<fw::UIBase>("tips_3"), nullptr);
        }
        ui().removeAllPopUpForm();
        frames(30);
        auto* offer = open<qel::UIFormRemoveAD>("gift_4");
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(shown(offer, "gift_4", "or14"));
        EXPECT_FALSE(shown(offer, "gift_4", "or8"));
        EXPECT_FALSE(touchable(offer, "gift_4", "bt3"));
        tap(offer, "gift_4", "bt3");
        tap(offer, "gift_4", "bt2");
        EXPECT_EQ(count(tavo::takeCalls(), "pay("), 0) << "sold-out products are not sold";
    }
}

// A catalogue with fewer shop products than the shop has places: the places it has, no read past them.
TEST_F(ShopFormsTest, ACatalogueOfFiveProductsOpensTheShop) {
    addProduct(100, "2.99", false, 0, "value_gift", {{ITEM_GOLD, 2000}});
    addProduct(105, "4.99", true, 1, "first_super_gift", {{ITEM_GOLD, 4000}});
    addProduct(60, "0.99", false, 2, "buy_coins_60", {{ITEM_GOLD, 100}});
    addProduct(61, "1.99", false, 3, "buy_coins_61", {{ITEM_GOLD, 200}});
    addProduct(62, "4.99", false, 4, "buy_coins_62", {{ITEM_GOLD, 300}, {ITEM_BOUNDLESS_POWER, 90}});
    start();
    auto* shop = open<qel::UIFormShop_New>("shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->rowPayIds(), (Ids{100, 105, 62, -1})) << "coin place 5 is missing";
    EXPECT_EQ(row(shop, 62)->findChildByName<fw::UILabelBase>("shoplist_2", "tb8")->getString(), "1.5h");
    showAll(shop);
    EXPECT_EQ(shop->rowPayIds(), (Ids{100, 105, 60, 61, 62}));
    buyInShop(shop, 62);
    tavo::completePurchase(62, 0);
    frames(4);
    EXPECT_EQ(gd().gold, 300);
    EXPECT_EQ(shop->rowPayIds(), (Ids{100, 105, 60, 61, 62}));
}

// Products that share an event name are answered by pay id: a purchase of a product the shop does not
// list (the revive pack, bought on another screen) completes nothing in the shop though a row shares its
// name, each of two rows completes its own product, and "gift_4" tells 104 from 105.
TEST_F(ShopFormsTest, ProductsSharingAnEventNameEachCompleteTheirOwn) {
    addProduct(100, "2.99", false, 0, "value_gift", {{ITEM_GOLD, 2000}});
    addProduct(105, "4.99", true, 1, "first_gift", {{ITEM_GOLD, 4000}});
    addProduct(101, "6.99", false, 2, "super_gift", {{ITEM_GOLD, 5000}});
    addProduct(104, "0.99", true, 3, "first_gift", {{ITEM_GOLD, 1000}});
    addProduct(60, "0.99", false, 4, "buy_coins", {{ITEM_GOLD, 100}});
    addProduct(61, "1.99", false, 5, "buy_coins", {{ITEM_GOLD, 200}});
    addProduct(102, "1.99", false, -1, "buy_coins", {{ITEM_GOLD, 7}});
    start();
    auto* shop = open<qel::UIFormShop_New>("shop");
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->rowPayIds(), (Ids{100, 105, 60, 61, -1}));
    fireSdk(pr(102, 0));
    frames(4);
    EXPECT_EQ(gd().gold, 7);
    EXPECT_FALSE(shop->hasPaid()) << "the revive pack is none of the shop's";
    EXPECT_EQ(ui().getPopUpForm<fw::UIBase>("tips_3"), nullptr);
    buyInShop(shop, 61);
    fireSdk(pr(61, 0));
    frames(4);
    EXPECT_EQ(gd().gold, 207);
    EXPECT_TRUE(shop->hasPaid());
    EXPECT_EQ(shop->rowPayIds(), (Ids{100, 105, 60, 61, -1}));
    ui().removeAllPopUpForm();
    frames(30);

    // "gift_4": 104 and 105 share their event name.
    auto* offer = open<qel::UIFormRemoveAD>("gift_4");
    ASSERT_NE(offer, nullptr);
    tap(offer, "gift_4", "bt3");
    fireSdk(pr(104, 0));
    frames(30);
    ASSERT_EQ(ui().getPopUpForm<qel::UIFormRemoveAD>("gift_4"), offer) << "104 leaves the offer open";
    EXPECT_TRUE(shown(offer, "gift_4", "or14"));
    EXPECT_TRUE(offer->boughtHere());
    tap(offer, "gift_4", "bt2");
    fireSdk(pr(105, 0));
    frames(30);
    EXPECT_EQ(ui().getPopUpForm<fw::UIBase>("gift_4"), nullptr) << "105 closes it";
    EXPECT_EQ(gd().gold, 5207);
}

// "watchad": a second tap asks for no second video; the watched video pays 10 gold once (with the day's
// count), shows it in "mail_get" and closes the form; a second result finds no request.
TEST_F(ShopFormsTest, WatchAdTappedTwiceAsksOneVideoAndPaysOnce) {
    addShopCatalogue();
    start();
    tavo::setAnswer("hasRewardAd", "true");
    auto* form = open<qel::UIFormWatchAD>("watchad");
    ASSERT_NE(form, nullptr);
    const int asked = behaviour().trait(qel::RDGameTrait::RewardVideoRequests);
    tap(form, "watchad", "bt2");
    tap(form, "watchad", "bt2");
    frames(150);  // the waiting form's two seconds
    EXPECT_EQ(behaviour().trait(qel::RDGameTrait::RewardVideoRequests), asked + 1) << "one video asked for";
    EXPECT_EQ(count(tavo::takeCalls(), "showRewardAd(\"freevideo\", 6)"), 1);
    fireSdk(rr(true, 6));
    frames(3);
    EXPECT_EQ(gd().gold, 10);
    EXPECT_EQ(store().getIntegerForKey(savetext::dayPrefix() + "FreeAdTimes", 0), 1);
    EXPECT_EQ(gd().lastClickFreeBtnTime, static_cast<int>(now));
    EXPECT_EQ(qel::UISystem::shownRewards(), (RewardList{{ITEM_GOLD, 10}}));
    EXPECT_NE(ui().getPopUpForm<fw::UIBase>("mail_get"), nullptr);
    frames(40);
    EXPECT_EQ(ui().getPopUpForm<fw::UIBase>("watchad"), nullptr) << "the form closes after its reward";
    fireSdk(rr(true, 6));
    frames(3);
    EXPECT_EQ(gd().gold, 10);
}

// "ad_tips": taking the hint means fewer interstitials and brings "gift_4" as an automatic offer, whose
// closing opens nothing; "gift_4" opened otherwise opens the shop when it closes without a purchase.
TEST_F(ShopFormsTest, TheAdHintOffersRemoveAdsAndOnlyAnOrdinaryOfferLeadsToTheShop) {
    addShopCatalogue();
    start();
    auto* hint = open<qel::UIFormAdTips>("ad_tips");
    ASSERT_NE(hint, nullptr);
    tap(hint, "ad_tips", "bt1");
    frames(30);
    EXPECT_TRUE(ads().isFirstShowFull());
    EXPECT_TRUE(store().getBoolForKey("firstShowFullAd", false));
    EXPECT_EQ(ui().getPopUpForm<fw::UIBase>("ad_tips"), nullptr);
    auto* offer = ui().getPopUpForm<qel::UIFormRemoveAD>("gift_4");
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->autoOffer);
    tap(offer, "gift_4", "bt1");
    frames(30);
    EXPECT_EQ(ui().getPopUpForm<fw::UIBase>("gift_4"), nullptr);
    EXPECT_EQ(ui().getPopUpForm<fw::UIBase>("shop"), nullptr);

    offer = open<qel::UIFormRemoveAD>("gift_4");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->findChildByName<fw::UILabelBase>("gift_4", "tb3")->getString(), "$ 0.99");
    EXPECT_EQ(offer->findChildByName<fw::UILabelBase>("gift_4", "tb4")->getString(), "$ 1.99");
    tap(offer, "gift_4", "bt1");
    frames(30);
    EXPECT_EQ(ui().getPopUpForm<fw::UIBase>("gift_4"), nullptr);
    EXPECT_NE(ui().getPopUpForm<qel::UIFormShop_New>("shop"), nullptr);
}

// "gift_4" opened when the ads are off already: its two holders step to their next look.
TEST_F(ShopFormsTest, TheRemoveAdsOfferShowsWhenTheAdsAreOffAlready) {
    addShopCatalogue();
    start();
    for (bool adsOff : {false, true}) {
        SCOPED_TRACE(adsOff ? "ads off" : "ads shown");
        if (adsOff) ads().setAdsDisplay(false);
        auto* offer = open<qel::UIFormRemoveAD>("gift_4");
        ASSERT_NE(offer, nullptr);
        const int step = adsOff ? 1 : 0;
        for (auto [holder, look] : {std::pair<const char*, int>{"or18", 0}, {"or19", 2}}) {
            fw::AniPlayer* p = qel::CommonTools::getAnimation(offer->findChildByName("gift_4", holder));
            ASSERT_TRUE(p && p->getPlayer()) << holder;
            EXPECT_EQ(p->getPlayer()->getActionID(), look + step) << holder;
        }
        ui().removeAllPopUpForm();
        frames(30);
    }
}

// Closing the shop without a purchase offers "watchad" while free videos are on offer and the home
// screen is there; not when the opener asked it not to, nor after a purchase, nor without the home screen.
TEST_F(ShopFormsTest, ClosingTheShopOffersTheFreeCoinsVideo) {
    addShopCatalogue();
    start();
    tavo::setAnswer("hasRewardAd", "true");
    LevelManager::getInstance()->currentLevel = 10;
    struct Case {
        const char* name;
        bool home, offerOnClose, buy, offered;
    } const cases[] = {
        {"no home screen", false, true, false, false},
        {"plain close", true, true, false, true},
        {"opened by the costume form", true, false, false, false},
        {"after a purchase", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().removeAllPopUpForm();
        frames(30);
        if (c.home) {
            ui().runWithFormByName("map_b", 0);
        } else {
            ui().runWithFormByName("widgets", 0);
        }
        frames(30);
        auto* shop = open<qel::UIFormShop_New>("shop");
        ASSERT_NE(shop, nullptr);
        shop->showWatchADOnClose = c.offerOnClose;
        if (c.buy) {
            buyInShop(shop, 60);
            fireSdk(pr(60, 0));
            frames(4);
            ui().removePopUpFormByName("tips_3");
        }
        tap(shop, "shop", "bt1");
        frames(30);
        EXPECT_EQ(ui().getPopUpForm<fw::UIBase>("shop"), nullptr);
        EXPECT_EQ(ui().getPopUpForm<qel::UIFormWatchAD>("watchad") != nullptr, c.offered);
    }
}

}  // namespace
}  // namespace gdtest
