// The home screen "map_b" on the demo layouts with the real player data, payments and behaviour store on
// the fixed clock: its entry sequence (jump, daily coins, sign-in, stars, queue, unlock, pre-level form),
// the pop-up queue with its fly-to-button icons, the side buttons and the house-ad icon. The home
// screen's neighbours are a double that records the forms it opens and can refuse some of them.
#include <set>
#include <string>
#include <vector>

#include "game/shared_forms_fixture.h"
#include "common/TimeSystem.h"
#include "map/HomeServices.h"
#include "map/IconBtnNode.h"
#include "map/StarAwardNode.h"
#include "map/ScrollMap.h"
#include "map/UIFormLvButton.h"
#include "map/UIFormMainMenu_B.h"
#include "data/analytics/RDBehaviorData.h"
#include "engine/core/Director.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ScrollView.h"
#include "qelCore/file/EncryptManager.h"
#include "qelCore/ui/widgets/UIEffectBoxes.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "support/UiDriver.h"

namespace gdtest {
namespace {

using qel::UIFormMainMenu_B;

// The home screen's neighbours: forms open through the UI manager (a name in `standIns` opens that
// layout in its place), names in `missing` cannot be made, and the rest answers as told.
struct HomeDouble : qel::HomeServices {
    std::vector<std::string> popped;
    std::set<std::string> missing;
    std::map<std::string, std::string> standIns;
    std::map<int, bool> payEnabled;
    bool serverPack = false;
    bool signInDone = false;
    bool notification = false;
    bool flyIconMissing = false;
    std::vector<int> videos;
    int rewardsShown = 0;

    bool isPayIDEnable(int id) override {
        auto it = payEnabled.find(id);
        return it == payEnabled.end() || it->second;
    }
    bool hasServerPackOnSale() override { return serverPack; }
    bool takeNotificationFlag() override {
        const bool n = notification;
        notification = false;
        return n;
    }
    void showRewardVideo(const std::string&, int placement) override { videos.push_back(placement); }
    bool isTodaySignInDone() override { return signInDone; }
    fw::UIBase* popUpForm(const std::string& name) override {
        popped.push_back(name);
        if (missing.count(name)) return nullptr;
        auto s = standIns.find(name);
        return HomeServices::popUpForm(s == standIns.end() ? name : s->second);
    }
    bool showReward(const RewardInfo& r, std::function<void()> onClosed) override {
        popped.push_back("mail_get");
        if (missing.count("mail_get")) return false;
        ++rewardsShown;
        return HomeServices::showReward(r, std::move(onClosed));
    }
    engine::Node* createFlyIcon(int id) override {
        return flyIconMissing ? nullptr : HomeServices::createFlyIcon(id);
    }
};

// The tutorial that runs, and the pre-level form's set-up.
struct HomeHost : qel::UIHost {
    int teach = -1;
    std::vector<int> entered;
    int teachIndex() override { return teach; }
    bool initLevelEntry(fw::UIBase*, int level) override {
        entered.push_back(level);
        return true;
    }
};

class HomeTest : public SharedFormsTest {
protected:
    void SetUp() override {
        SharedFormsTest::SetUp();
        LevelManager::setLevelCountSource([this] { return levelCount; });
        LevelManager::resetInstanceForTests();
        startGame();
        qel::HomeServices::set(&home);
        qel::CommonTools::get().setHost(&host);
        noConfig.readyAds = std::set<std::string>{"freevideo"};
        lm().currentLevel = 10;
        lm().playingLevel = 10;
        // The daily coins are taken unless a test wants them.
        store().setBoolForKey(UIFormMainMenu_B::dailyCoinsKey(), true);
    }
    void TearDown() override {
        fw::UIManager::getInstance().removeAllPopUpForm();
        frames(2);
        qel::HomeServices::set(nullptr);
        qel::CommonTools::get().setHost(nullptr);
        SharedFormsTest::TearDown();
    }
    LevelManager& lm() { return *LevelManager::getInstance(); }

    // Enters the home screen as the world-map scene does and runs one frame.
    UIFormMainMenu_B* enter() {
        fw::UIManager::getInstance().runWithFormByName("map_b", 0);
        frame();
        return fw::UIManager::getInstance().getFormByName<UIFormMainMenu_B>("map_b", 0);
    }
    // A scene change: the home screen leaves, the next enter() builds a new one.
    void leave() {
        scene = engine::Scene::create();
        fw::UIManager::getInstance().initUISystem(scene);
        engine::Director::getInstance().replaceScene(scene);
        frames(2);
    }
    // Runs frames until the entry sequence ends (at most n).
    bool settle(UIFormMainMenu_B* f, int n = 600) {
        for (int i = 0; i < n && !f->isEntryDone(); ++i) frame();
        frames(2);  // the touch-blocking layer goes on the next tick
        return f->isEntryDone();
    }
    // Closes the newest pop-up and lets it leave the screen.
    void closeTop(int settleFrames = 30) {
        fw::UIManager::getInstance().removePopUpForm();
        frames(settleFrames);
    }
    std::string topPopUp() {
        fw::UIBase* t = fw::UIManager::getInstance().getTopPopUpForm();
        return t ? t->getFormName() : std::string("(none)");
    }
    // The scroll position the world map takes for a level.
    float scrollFor(int level) {
        qel::ScrollMap* m = qel::ScrollMap::create();
        EXPECT_NE(m, nullptr);
        if (!m) return 0;
        m->retain();
        m->initScroll();
        m->jumpToLevelId(level);
        const float y = m->getScrollView()->getInnerContainerPosition().y;
        m->release();
        return y;
    }
    static float scrollOf(UIFormMainMenu_B* f) {
        return f->getWorldMap()->getScrollView()->getInnerContainerPosition().y;
    }
    // The kinds of side buttons in the slots, "-" for an empty slot.
    std::string slots(UIFormMainMenu_B* f) {
        std::string out;
        for (const char* s : {"or66", "or67", "or68", "or74", "or69", "or70", "or71"}) {
            fw::UIBase* slot = child(f, s);
            if (!slot) return "no slot " + std::string(s);
            int n = 0;
            std::string kind = "-";
            for (engine::Node* c : slot->getChildren()) {
                if (c->getName() != UIFormMainMenu_B::kMapIconName) continue;
                ++n;
                auto* b = dynamic_cast<qel::IconBtnNode*>(c);
                if (auto* star = dynamic_cast<qel::StarAwardNode*>(c)) b = star->icon();
                kind = b ? std::to_string(static_cast<int>(b->getKind())) : "?";
            }
            if (n > 1) kind = "x" + std::to_string(n);
            out += kind;
        }
        return out;
    }
    int fired(const std::string& event) {
        auto it = firedCounts.find(event);
        return it == firedCounts.end() ? 0 : it->second;
    }
    void count(const std::string& event) {
        fw::UIManager::getInstance().registerUIRefreshFunctionWithName(event, &counter, [this, event] {
            ++firedCounts[event];
        });
    }

    int levelCount = 20;
    HomeDouble home;
    HomeHost host;
    fw::UIBase counter;
    std::map<std::string, int> firedCounts;
};

// ---- the entry sequence -----------------------------------------------------------------------------

TEST_F(HomeTest, TheMapJumpsByTheReturnMode) {
    struct Case {
        const char* what;
        int mode, playing, top, expected;
    };
    for (const Case& c : {Case{"back from a loss: the level played", 1, 4, 10, 4},
                          Case{"back from a win of an older level: the next one", 3, 5, 10, 6},
                          Case{"an older win of the last level stays on it", 3, 20, 20, 20},
                          Case{"no return: the highest unlocked level", 0, 3, 9, 9}}) {
        home.signInDone = true;
        SCOPED_TRACE(c.what);
        lm().mapReturnMode = c.mode;
        lm().playingLevel = c.playing;
        lm().currentLevel = c.top;
        lm().lastEarnedStars = 0;
        count("RefreshStarAward");
        UIFormMainMenu_B* f = enter();
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->getWorldMap(), nullptr);
        EXPECT_EQ(f->getWorldMap()->getParent(), child(f, "tb1"));
        EXPECT_FLOAT_EQ(scrollOf(f), scrollFor(c.expected));
        EXPECT_TRUE(settle(f));
        EXPECT_EQ(fired("RefreshStarAward"), 0);  // no stars fly
        leave();
    }
}

TEST_F(HomeTest, NewStarsFlyOntoTheButtonOfTheLevelWon) {
    lm().mapReturnMode = 2;
    lm().playingLevel = 9;
    lm().currentLevel = 10;
    lm().levelStars[8] = 3;
    lm().lastEarnedStars = 2;
    count("RefreshStarAward");
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lm().lastEarnedStars, 0);
    EXPECT_TRUE(settle(f));
    EXPECT_EQ(fired("RefreshStarAward"), 1);
}

TEST_F(HomeTest, TheSignInPopsFromLevelTwelveUntilTodaysIsDone) {
    struct Case {
        int top;
        bool done;
        bool pops;
    };
    for (const Case& c : {Case{11, false, false}, Case{12, false, true}, Case{30, false, true}, Case{12, true, false}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.top << (c.done ? " signed in" : ""));
        home.popped.clear();
        home.signInDone = c.done;
        lm().currentLevel = c.top;
        UIFormMainMenu_B* f = enter();
        ASSERT_NE(f, nullptr);
        frames(2);
        const bool popped = std::count(home.popped.begin(), home.popped.end(), "qiandao") == 1;
        EXPECT_EQ(popped, c.pops);
        if (c.pops) {
            EXPECT_EQ(topPopUp(), "qiandao");
            EXPECT_FALSE(f->isTouchEnable());
            frames(30);
            EXPECT_FALSE(f->isEntryDone());  // the entry waits for the sign-in
            closeTop();
        }
        EXPECT_TRUE(settle(f));
        EXPECT_TRUE(f->isTouchEnable());
        leave();
    }
}

// Fault: the day's key was stored only when the pop-up closed, so a stop while it showed gave the 20
// coins again at the next start.
TEST_F(HomeTest, TheDailyCoinsComeOncePerDayWrittenWithTheirKeyBeforeThePopUp) {
    store().setBoolForKey(UIFormMainMenu_B::dailyCoinsKey(), false);
    store().flush();
    gd().gold = 100;
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    // Granted and keyed in the file together, before anything shows.
    const auto onDisk = disk();
    ASSERT_TRUE(onDisk.count(UIFormMainMenu_B::dailyCoinsKey()));
    EXPECT_EQ(onDisk.at(UIFormMainMenu_B::dailyCoinsKey()), "b:1");
    EXPECT_EQ(onDisk.at("Gold"), "i:120");
    EXPECT_EQ(gd().gold, 120);
    EXPECT_EQ(home.rewardsShown, 1);
    EXPECT_TRUE(f->isRewardFlowRunning());
    frames(30);
    closeTop();
    EXPECT_FALSE(f->isRewardFlowRunning());
    EXPECT_TRUE(settle(f));
    // A second entry on the same day gives nothing.
    leave();
    f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(settle(f));
    EXPECT_EQ(gd().gold, 120);
    EXPECT_EQ(home.rewardsShown, 1);
}

TEST_F(HomeTest, TouchComesOnAtTheEndWhenAPopUpOfTheEntryCannotBeMade) {
    // Fault: without "mail_get" or "qiandao" the entry stopped there and the screen stayed dead.
    for (const char* name : {"mail_get", "qiandao"}) {
        SCOPED_TRACE(name);
        store().setBoolForKey(UIFormMainMenu_B::dailyCoinsKey(), false);
        const int gold = gd().gold;
        home.missing = {name};
        lm().currentLevel = 12;
        UIFormMainMenu_B* f = enter();
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 200 && !f->isEntryDone(); ++i) {
            if (fw::UIManager::getInstance().isPopUpFormExit()) closeTop(2);
            frame();
        }
        EXPECT_TRUE(f->isEntryDone());
        EXPECT_TRUE(f->isTouchEnable());
        EXPECT_FALSE(f->isRewardFlowRunning());
        EXPECT_EQ(gd().gold, gold + 20);  // granted even without its pop-up
        leave();
    }
}

TEST_F(HomeTest, AWinThatOpenedALevelUnlocksAfterTheQueueThenOpensItsPreLevelForm) {
    lm().mapReturnMode = 2;
    lm().playingLevel = 9;
    lm().currentLevel = 10;
    gd().newLevelUnlocked = true;
    home.notification = true;  // "back_gift" queued
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    frames(3);
    EXPECT_EQ(topPopUp(), "back_gift");
    EXPECT_FALSE(f->isTouchEnable());
    frames(60);
    EXPECT_TRUE(host.entered.empty());  // no unlock while the queue's form is open
    EXPECT_FALSE(f->isTouchEnable());
    closeTop(2);
    EXPECT_TRUE(settle(f));
    EXPECT_FALSE(gd().newLevelUnlocked);
    EXPECT_EQ(home.popped.back(), "standby_b");
    EXPECT_EQ(host.entered, std::vector<int>{10});
    EXPECT_TRUE(f->isTouchEnable());
    EXPECT_EQ(lm().mapReturnMode, 0);  // the last pop of the queue
}

// Fault: every "RewardAD_WatchAD" paid the free coins, also the events of other offers' videos.
TEST_F(HomeTest, TheFifthFreeCoinsVideoOfTheDaySchedulesNoTimer) {
    for (int before : {3, 4}) {
        SCOPED_TRACE(before);
        store().setIntegerForKey(UIFormMainMenu_B::freeAdTimesKey(), before);
        gd().lastClickFreeBtnTime = 0;
        UIFormMainMenu_B* f = enter();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(settle(f));
        ASSERT_EQ(slots(f).substr(0, 3), "304");
        const int gold = gd().gold;
        // Free coins sit in the third slot of group A (first purchase, value gift, free coins).
        qel::IconBtnNode* b = dynamic_cast<qel::IconBtnNode*>(child(f, "or68")->getChildByName("mapicon"));
        ASSERT_NE(b, nullptr);
        fw::UIBase* bt5 = b->getControl()->findChildByName(b->getControl()->getFormName(), "bt5");
        ASSERT_NE(bt5, nullptr);
        uiTap(bt5);
        ASSERT_EQ(home.videos, std::vector<int>{3});
        home.videos.clear();
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RewardAD_WatchAD", false);
        EXPECT_EQ(gd().gold, gold + 10);
        EXPECT_EQ(store().getIntegerForKey(UIFormMainMenu_B::freeAdTimesKey(), 0), before + 1);
        EXPECT_EQ(f->isScheduled("FreeADTimer"), before + 1 <= 4);
        // The event again without a new request pays nothing (it also fires for other offers' videos).
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RewardAD_WatchAD", false);
        EXPECT_EQ(gd().gold, gold + 10);
        leave();
    }
}

// ---- the pop-up queue -------------------------------------------------------------------------------

TEST_F(HomeTest, AnEmptyQueueSchedulesNoTickAndATutorialHoldsTheQueue) {
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    frames(2);
    EXPECT_FALSE(f->isScheduled("updatePopForm"));
    EXPECT_TRUE(settle(f));
    leave();

    host.teach = 0;
    home.notification = true;
    f = enter();
    ASSERT_NE(f, nullptr);
    frames(60);
    EXPECT_TRUE(f->isScheduled("updatePopForm"));
    EXPECT_EQ(topPopUp(), "(none)");
    EXPECT_EQ(f->popQueue().size(), 1u);
    host.teach = -1;
    frames(2);
    EXPECT_EQ(topPopUp(), "back_gift");
}

TEST_F(HomeTest, ANewPlayersFirstClosedAdGivesTheAdHintAndNotTheRemoveAdsOffer) {
    store().setBoolForKey("IsNewPlayerT", true);
    store().setBoolForKey("EveryDayFirstFullGift", true);
    behaviour().setTrait(qel::RDGameTrait::InterstitialsToday, 1);
    lm().mapReturnMode = 2;
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    frames(2);
    EXPECT_EQ(home.popped, std::vector<std::string>{"ad_tips"});
    EXPECT_TRUE(f->popQueue().empty());
    EXPECT_FALSE(store().getBoolForKey("firstAdTips", true));
    EXPECT_TRUE(store().getBoolForKey("EveryDayFirstFullGift", false));
}

class HomeFlyTest : public HomeTest {
protected:
    void SetUp() override {
        levelCount = 60;
        HomeTest::SetUp();
        home.signInDone = true;
        lm().currentLevel = 40;
        lm().playingLevel = 40;
        home.serverPack = true;                // "gift_event" queued, the event pack's button shown
        home.standIns["gift_event"] = "tips_2";  // a plain pop-up in its place
    }
};

TEST_F(HomeFlyTest, TheQueueTakesTheNewestFirstAndAFormThatCannotBeMadePopsNothing) {
    // Queued by the checks in this order: the event pack, the follow notice, the notification gift.
    store().setBoolForKey("FirstShowgift_event", false);
    gd().firstEnterDays = TimeSystem::getInstance()->getDays() - 5;
    lm().passLvTimes = 2;
    home.notification = true;
    home.missing = {"facebook"};
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::vector<std::string>(f->popQueue().begin(), f->popQueue().end()),
              (std::vector<std::string>{"gift_event", "facebook"}));  // "back_gift" already taken
    EXPECT_EQ(topPopUp(), "back_gift");
    EXPECT_NE(lm().mapReturnMode, -1);
    closeTop(2);
    frames(2);
    // "facebook" cannot be made: nothing pops for it and the next tick takes the event pack.
    EXPECT_EQ(topPopUp(), "tips_2");
    EXPECT_EQ(home.popped, (std::vector<std::string>{"back_gift", "facebook", "gift_event"}));
    EXPECT_TRUE(f->popQueue().empty());
    closeTop();
    EXPECT_TRUE(settle(f));
}

TEST_F(HomeFlyTest, TheLastPopSetsTheReturnModeToNone) {
    lm().mapReturnMode = 3;
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lm().mapReturnMode, 0);
    closeTop();
    EXPECT_TRUE(settle(f, 200));
}

TEST_F(HomeFlyTest, TheEventPackClosedTheFirstTimeFliesItsIconToTheButton) {
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    frames(3);
    ASSERT_EQ(topPopUp(), "tips_2");
    EXPECT_TRUE(f->isIconFlying());
    EXPECT_FALSE(store().getBoolForKey("FirstShowgift_event", true));
    engine::Node* target = f->flyTarget(qel::FLY_ICON_EVENT_GIFT);
    ASSERT_NE(target, nullptr);
    closeTop(2);
    EXPECT_FALSE(target->isVisible());  // hidden while the icon flies to it
    EXPECT_FALSE(f->isTouchEnable());
    frames(90);
    EXPECT_TRUE(target->isVisible());
    EXPECT_FALSE(f->isIconFlying());
    EXPECT_TRUE(settle(f));
    EXPECT_TRUE(f->isTouchEnable());
    // The next day's showing closes without a flight.
    now += kOneDay;
    leave();
    store().setBoolForKey(UIFormMainMenu_B::dailyCoinsKey(), true);
    f = enter();
    ASSERT_NE(f, nullptr);
    frames(3);
    ASSERT_EQ(topPopUp(), "tips_2");
    EXPECT_FALSE(f->isIconFlying());
}

TEST_F(HomeFlyTest, ABoughtPackCancelsTheFlightAndTheQueueGoesOn) {
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    frames(3);
    ASSERT_TRUE(f->isIconFlying());
    // As the event pack's form does after the purchase.
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("CancelFlyIcon4", false);
    EXPECT_EQ(f->flyTarget(qel::FLY_ICON_EVENT_GIFT), nullptr);
    closeTop(2);
    EXPECT_FALSE(f->isIconFlying());
    EXPECT_TRUE(settle(f, 30));
}

TEST_F(HomeFlyTest, AMissingFlyIconAnimationEndsTheFlightAndTouchComesOn) {
    // Fault: without "icon_fly" the black layer stayed and the flying flag held the screen for good.
    home.flyIconMissing = true;
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    frames(3);
    ASSERT_TRUE(f->isIconFlying());
    closeTop(3);
    EXPECT_FALSE(f->isIconFlying());
    for (engine::Node* c : f->getChildren()) EXPECT_NE(c->getLocalZOrder(), 999);  // no black layer left
    EXPECT_TRUE(settle(f, 60));
    EXPECT_TRUE(f->isTouchEnable());
}

TEST_F(HomeFlyTest, TheHouseAdIconStaysAwayWhileAPopUpIsOpen) {
    tavo::setAnswer("hasPimbraIconAd", "true");
    home.serverPack = false;
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(settle(f));
    tavo::takeCalls();
    fw::UIManager::getInstance().popUpFormByName("tips_2", false);
    frames(7);  // 0.1 s and a frame
    EXPECT_FALSE(f->isHouseAdShown());
    EXPECT_NE(tavo::takeCalls().find("closePimbraIconAd"), std::string::npos);
    closeTop(1);
    frames(7);
    EXPECT_TRUE(f->isHouseAdShown());
    EXPECT_NE(tavo::takeCalls().find("showPimbraIconAd"), std::string::npos);
}

// ---- the side buttons -------------------------------------------------------------------------------

TEST_F(HomeTest, SideButtonsFollowTheLevelAndTheOffersOnSale) {
    struct Case {
        const char* what;
        int level;
        bool firstPurchase;
        const char* slots;  // or66 or67 or68 or74 | or69 or70 or71
    };
    for (const Case& c : {Case{"level 5: only the first-purchase offer", 5, true, "3------"},
                          Case{"level 10: first purchase, value gift, free coins", 10, true, "304----"},
                          Case{"kind 3 off shifts group A up", 10, false, "04-----"},
                          Case{"level 20: the star box joins group B", 20, true, "304-5--"}}) {
        SCOPED_TRACE(c.what);
        lm().currentLevel = c.level;
        home.payEnabled[105] = c.firstPurchase;
        gd().lastClickFreeBtnTime = 0;
        UIFormMainMenu_B* f = enter();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(slots(f), c.slots);
        leave();
    }
}

// Fault: a rebuild that removed the value gift's button left its fly target pointing at the freed node.
TEST_F(HomeTest, RebuildsLeaveOneButtonPerKindAndDropTheTargetsOfRemovedButtons) {
    lm().currentLevel = 10;
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->flyTarget(qel::FLY_ICON_GIFT_PACKS), nullptr);
    f->loadMapSalesProduct();
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("UpdateMapSaleProducts", false);
    frames(2);
    EXPECT_EQ(slots(f), "304----");
    // The value gift sold: its button goes, and so does its fly target (no dangling node).
    home.payEnabled[100] = false;
    home.payEnabled[101] = false;
    f->loadMapSalesProduct();
    frames(2);
    EXPECT_EQ(slots(f), "34-----");
    EXPECT_EQ(f->flyTarget(qel::FLY_ICON_GIFT_PACKS), nullptr);
}

// The home screen's panels, its bar track and its digit labels draw from their frames on the clip sheet,
// the texture its clips draw from, so the renderer can join them into the clips' draws; none draws from
// a picture of its own.
TEST_F(HomeTest, ItsPanelsTrackAndDigitsDrawFromTheClipSheet) {
    UIFormMainMenu_B* f = enter();
    ASSERT_NE(f, nullptr);
    frame();
    const fw::GlobleConfig& config = fw::GlobleConfig::getInstance();
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    engine::Texture2D* sheet =
        cache.getTextureForKey(fw::EncryptManager::packedName(config.getAnimationImagePath("clip_ui.png")));
    ASSERT_NE(sheet, nullptr);
    for (const char* name : {"or106", "or98", "or100"}) {
        auto* box = f->findChildByName<fw::UIScale9SpriteBox>("map_b", name);
        ASSERT_TRUE(box && box->getSprite()) << name;
        EXPECT_EQ(box->getSprite()->getTexture(), sheet) << name;
    }
    int fromSheet = 0;
    for (const engine::RenderCommand& c : engine::Director::getInstance().getRenderer()->commands()) {
        engine::Texture2D* t = c.material.texture ? engine::Texture2D::findById(c.material.texture) : nullptr;
        const std::string key = t ? cache.getKeyForTexture(t) : std::string();
        EXPECT_TRUE(key != "demo/panel.png" && key != "demo/ui_track.png" && key != "demo/digits.png") << key;
        if (t == sheet && c.label && std::string(c.label) == "label") ++fromSheet;
    }
    EXPECT_GE(fromSheet, 2);  // the coins and the second currency
}

}  // namespace
}  // namespace gdtest
