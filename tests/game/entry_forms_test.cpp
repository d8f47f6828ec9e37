// The level entry form "standby_b" with its panel, the stage gift bar and the energy shop "tower_tl" on
// the demo layouts, the real settings store and the fixed clock.
#include "game/entry_fixture.h"

#include "engine/core/Director.h"
#include "qelCore/ui/widgets/UIProgressBar.h"

namespace gdtest {
namespace {

// Records the stage rewards instead of opening the pop-up, and answers the tutorials and the videos.
struct RecordingEntryServices : EntryServices {
    // True by default, which leaves the booster slots usable. The tests about locked slots set it
    // to false before the form opens, because the panel settles its lock while it is being built.
    bool teachOver = true;
    bool videoReady = false;
    std::vector<RewardList> shown;
    std::vector<bool> doubling;
    // The close callback of the latest reward call. The test decides when the pop-up counts as
    // closed by running it, so the state between granting and closing can be checked.
    std::function<void()> closeShown;
    bool isTeachOver(int) override { return teachOver; }
    bool hasRewardVideo(const std::string&) override { return videoReady; }
    // The two lists grow together, so shown[i] and doubling[i] belong to the same call. Nothing is
    // opened and the callback is not run here, so the caller stays in its waiting state.
    bool showStageRewards(const RewardList& rewards, bool offerDouble, std::function<void()> onClosed) override {
        shown.push_back(rewards);
        doubling.push_back(offerDouble);
        closeShown = std::move(onClosed);
        return true;
    }
};

class EntryFormsTest : public EntryTest {
protected:
    // The recorder goes in after the base set-up, so nothing done there can replace it. The fixed
    // count of 5 colours bounds the ids of queued colour pieces: a bomb piece then lies in 70 to
    // 74.
    void SetUp() override {
        EntryTest::SetUp();
        installEntryServices(&services);
        EnterItemNode::setColourSource([](int) { return 5; });
    }
    // The services object is a member of this fixture, so the pointer to it is taken out before
    // the fixture dies. The colour source is reset by the base class.
    void TearDown() override {
        installEntryServices(nullptr);
        EntryTest::TearDown();
    }
    // "standby_b" opened as the map's level button opens it, through the UI host.
    qel::UIFormStandby_B* openEntry(int level) {
        fw::UIBase* popUp = fw::UIManager::getInstance().popUpFormByName("standby_b", false);
        EXPECT_NE(popUp, nullptr);
        if (!popUp) return nullptr;
        qel::UIHost& host = qel::CommonTools::get().host();
        // The pop-up may be the form itself or a holder with the form as its first element, so
        // both are tried. The expectation fails when neither accepts the level.
        if (!host.initLevelEntry(popUp, level)) {
            const bool inner = !popUp->getElements().empty() && host.initLevelEntry(popUp->getElements().front(), level);
            EXPECT_TRUE(inner);
        }
        frames(40);
        return fw::UIManager::getInstance().getPopUpForm<qel::UIFormStandby_B>("standby_b");
    }
    // Looks in the panel's own control, not in the form, because the play, close and lesson
    // buttons belong to the panel's layout. A missing form or panel gives null instead of a crash.
    fw::UIBase* panelElement(qel::UIFormStandby_B* form, const char* name) {
        return form && form->getPanel() ? child(form->getPanel()->getControl(), name) : nullptr;
    }
    RecordingEntryServices services;
};

// ---- the level entry form ----

TEST_F(EntryFormsTest, PlayByEnergy) {
    struct Case {
        const char* name;
        int energy;
        bool unlimited;
        int energyAfter;
        // Compared only when the level starts. For the refused row it merely chooses the value the
        // flag has beforehand.
        bool paid;
        bool started;
    };
    const Case cases[] = {
        {"play at energy 1", 1, false, 0, true, true},
        {"energy 0, unlimited on", 0, true, 0, false, true},
        {"energy 0, unlimited off", 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left, including the shop a refused play opens. Emptying the
        // list of entered states makes its size count this row's starts alone.
        fw::UIManager::getInstance().removeAllPopUpForm();
        frames(2);
        statesEntered.clear();
        gd().towerPower = c.energy;
        gd().isBoundlessPower = c.unlimited;
        // Unlimited energy needs time left as well as the flag: a countdown step that finds 0
        // seconds left switches the flag off.
        gd().freePowerAllTime = c.unlimited ? 3600 : 0;
        gd().levelEnergyPaid = c.paid ? false : true;  // the opposite, so the step must set it
        levels().currentLevel = 3;
        qel::UIFormStandby_B* form = openEntry(2);
        ASSERT_NE(form, nullptr);
        uiTap(panelElement(form, "bt2"));
        frames(2);
        EXPECT_EQ(gd().towerPower, c.energyAfter);
        // The fixture's scene factory adds an entry when state 4 is entered, so the size is the
        // number of level starts.
        EXPECT_EQ(statesEntered.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(gd().levelEnergyPaid, c.paid);
            EXPECT_EQ(disk()["TowerPower"], "i:" + std::to_string(c.energyAfter));
        } else {
            // A refused play opens the energy shop and leaves the panel touchable, so the player
            // can buy energy and tap play again.
            EXPECT_TRUE(popUpOpen("tower_tl"));
            EXPECT_TRUE(form->getPanel()->getControl()->isTouchEnable());
        }
    }
}

// Spending at full energy leaves the recovery stamp where it was: the time spent full counts toward the
// first refill.
TEST_F(EntryFormsTest, SpendingKeepsTheRecoveryStamp) {
    gd().towerPower = 5;
    // A unit takes 1800 s, so with a stamp 1000 s old the first refill is due 800 s after the
    // spending. Moving the stamp on spending would make it the full 1800 s.
    gd().lastTowerPowerTime = static_cast<int32_t>(now) - 1000;
    qel::UIFormStandby_B* form = openEntry(1);
    ASSERT_NE(form, nullptr);
    uiTap(panelElement(form, "bt2"));
    EXPECT_EQ(gd().towerPower, 4);
    EXPECT_EQ(gd().lastTowerPowerTime, static_cast<int32_t>(now) - 1000);
}

// A second play tap while the first is handled spends nothing more.
TEST_F(EntryFormsTest, TwoPlayTapsInOneFrameSpendOneUnit) {
    gd().towerPower = 3;
    qel::UIFormStandby_B* form = openEntry(1);
    ASSERT_NE(form, nullptr);
    // Calling the handler directly puts both calls before the next frame and goes round the touch
    // state, so the handler itself has to refuse the second one. Energy goes from 3 to 2 and one
    // level start is recorded.
    form->getPanel()->onPlayTap();
    form->getPanel()->onPlayTap();
    frames(2);
    EXPECT_EQ(gd().towerPower, 2);
    EXPECT_EQ(statesEntered.size(), 1u);
}

TEST_F(EntryFormsTest, PlayQueuesThePickedSlotsInOrder) {
    gd().towerPower = 5;
    setSecond(10000);
    // With no piece of these kinds in the bag, a pick has to be bought and the currency figures
    // below can be checked.
    for (int k = 6; k <= 8; ++k) gd().setProp(GamePropsType(k), 0);
    qel::UIFormStandby_B* form = openEntry(1);
    ASSERT_NE(form, nullptr);
    const auto& slots = form->getPanel()->getSlots();
    ASSERT_EQ(slots.size(), 3u);
    // The third slot is tapped before the second, yet the queue below holds the bomb piece (70 to
    // 74) first and 80 after it. The order comes from the slots, not from the taps.
    uiTap(child(slots[2]->getControl(), "bt3"));
    uiTap(child(slots[1]->getControl(), "bt3"));
    EXPECT_EQ(shownSecond(), 10000 - 2000 - 1500);
    uiTap(panelElement(form, "bt2"));
    ASSERT_EQ(levels().flyPropIds.size(), 2u);
    EXPECT_TRUE(levels().flyPropIds[0] >= 70 && levels().flyPropIds[0] <= 74);
    EXPECT_EQ(levels().flyPropIds[1], 80);
    EXPECT_TRUE(levels().boostersQueued);
    EXPECT_EQ(second(), 10000);  // paid when the level starts
    EnterItemNode::balanceEnterItem();
    EXPECT_EQ(second(), 10000 - 2000 - 1500);
}

TEST_F(EntryFormsTest, PanelShowsLevelStarsGoalsAndTheBar) {
    levels().currentLevel = 5;
    // Stars are stored from index 0, so index 1 is level 2. Two stars show "or11" and "or12" and
    // leave "or13" hidden.
    levels().levelStars[1] = 2;
    qel::UIFormStandby_B* form = openEntry(2);
    ASSERT_NE(form, nullptr);
    StandbyMainUINode* panel = form->getPanel();
    EXPECT_EQ(text(panel->getControl(), "tb1"), "LEVEL 2");
    EXPECT_TRUE(visible(panel->getControl(), "or11"));
    EXPECT_TRUE(visible(panel->getControl(), "or12"));
    EXPECT_FALSE(visible(panel->getControl(), "or13"));
    EXPECT_FALSE(visible(panel->getControl(), "or31"));
    EXPECT_TRUE(visible(panel->getControl(), "or32"));
    EXPECT_EQ(panel->getGoalPictures().size(), 2u);  // level 2: two colour goals
    EXPECT_FALSE(panel->isLocked());
    // "or47" holds the stage gift bar as its single child. From level 13 on it stays empty.
    fw::UIBase* bar = child(form, "or47");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getChildren().size(), 1u);
    EXPECT_FALSE(visible(form, "or58"));
}

TEST_F(EntryFormsTest, NewestLevelBeforeItsLessonLocksTheSlots) {
    services.teachOver = false;
    // The opened level is also the current one, so it is the newest, and its lesson is unfinished.
    // The lock is tested with both conditions met.
    levels().currentLevel = 4;
    qel::UIFormStandby_B* form = openEntry(4);
    ASSERT_NE(form, nullptr);
    StandbyMainUINode* panel = form->getPanel();
    EXPECT_TRUE(panel->isLocked());
    for (EnterItemNode* s : panel->getSlots()) {
        EXPECT_TRUE(s->isLocked());
        EXPECT_TRUE(visible(s->getControl(), "or35"));
        EXPECT_FALSE(visible(s->getControl(), "bt3"));
    }
    EXPECT_TRUE(visible(panel->getControl(), "or57"));
    // While the slots' own buttons are hidden, "bt4" takes the taps on them and answers with the
    // hint "or50", which goes away by itself within 4 s.
    fw::UIBase* area = panelElement(form, "bt4");
    ASSERT_TRUE(area->getEnableUserTouch());
    uiTap(area);
    EXPECT_TRUE(visible(panel->getControl(), "or50"));
    frames(60 * 4);
    EXPECT_FALSE(visible(panel->getControl(), "or50"));
}

TEST_F(EntryFormsTest, HardModeBuildsThePanelOfItsOwnLayout) {
    services.teachOver = false;
    levels().currentLevel = 2;
    // Set before the form opens, because the panel chooses its layout when it is built. A later
    // change would not be seen by this panel.
    levels().hardModeLevels = {2};
    qel::UIFormStandby_B* form = openEntry(2);
    ASSERT_NE(form, nullptr);
    StandbyMainUINode* panel = form->getPanel();
    EXPECT_TRUE(panel->isHardMode());
    ASSERT_NE(panel->getControl(), nullptr);
    EXPECT_EQ(panel->getControl()->getFormName(), "standby_b2");
    EXPECT_TRUE(panel->isLocked());
    EXPECT_FALSE(visible(panel->getControl(), "or57"));  // left as the layout has it
    EXPECT_EQ(text(panel->getControl(), "tb1"), "LEVEL 2");
}

TEST_F(EntryFormsTest, FromLevelThirteenNoBar) {
    levels().currentLevel = 13;
    qel::UIFormStandby_B* form = openEntry(13);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(child(form, "or47")->getChildren().empty());
    // The gift bar ends with level 12. Past it create gives null, which a caller has to expect,
    // and the percentage stays at 100 instead of growing with the level.
    EXPECT_EQ(StageGiftNode::create(13), nullptr);
    EXPECT_FLOAT_EQ(StageGiftNode::countPer(13), 100.f);
    EXPECT_FLOAT_EQ(StageGiftNode::countPer(40), 100.f);
    EXPECT_EQ(form->getPanel()->getGoalPictures().size(), 4u);  // level 13: four goals
}

TEST_F(EntryFormsTest, ClosingEndsThePreview) {
    setSecond(5000);
    gd().setProp(GAME_PROPS_PRE_LINE, 0);
    qel::UIFormStandby_B* form = openEntry(1);
    ASSERT_NE(form, nullptr);
    // The line piece costs 1000, so the shown balance drops from 5000 to 4000. Closing without
    // playing must bring 5000 back, since nothing was paid.
    uiTap(child(form->getPanel()->getSlots()[0]->getControl(), "bt3"));
    EXPECT_EQ(shownSecond(), 4000);
    uiTap(panelElement(form, "bt1"));
    frames(30);
    EXPECT_EQ(shownSecond(), 5000);
    EXPECT_FALSE(popUpOpen("standby_b"));
}

// ---- the stage gift bar ----

class StageBarTest : public EntryFormsTest {
protected:
    // A stand-in for the level-won form: a demo element named "bt11" (the gift button's name), which finds
    // itself by that name.
    fw::UIBase* wonForm() {
        fw::UIBase* f = fw::UIManager::getInstance().createUIControlByName("language", "bt11", true);
        EXPECT_NE(f, nullptr);
        f->setVisible(true);
        f->setPosition(engine::Vec2(600, 200));
        scene->addChild(f);
        return f;
    }
    StageGiftNode* bar(int level, fw::UIBase* form) {
        StageGiftNode* n = StageGiftNode::create(level);
        EXPECT_NE(n, nullptr);
        n->setPosition(engine::Vec2(60, 1000));
        // The qualified call uses the node class's own addChild, whatever the form's class
        // declares under that name.
        form->engine::Node::addChild(n);
        return n;
    }
    // Reads the value the bar was told to reach. It can run past 100, which the drawn bar does
    // not.
    float percent(StageGiftNode* n) { return n->getBar()->getTargetPercent(); }
};

TEST_F(StageBarTest, FirstWinOfFourFillsAndGivesTheFirstChest) {
    // The current level is already one ahead of the level just won. That difference marks a first
    // win.
    levels().currentLevel = 5;  // level 4 was just won
    gd().gold = 100;
    fw::UIBase* form = wonForm();
    StageGiftNode* n = bar(4, form);
    // The bar starts at the share before this win, 3 of 12 levels, and rises to 4 of 12. Steps of
    // one from 25 pass 33 and stop at 34, the first value not below 33.3.
    EXPECT_FLOAT_EQ(percent(n), 25.f);
    n->barMove(form);
    ASSERT_NE(n->getBlocker(), nullptr);
    frames(60 * 2);
    EXPECT_FLOAT_EQ(percent(n), 25.f);  // waits 2.8 s
    frames(60 * 2);
    EXPECT_FLOAT_EQ(percent(n), 34.f);  // whole steps up to 33.3 %
    frames(60 * 2);  // the chest's flight
    EXPECT_TRUE(n->isChestOut());
    // The chest is out but nothing has been granted yet: the reward belongs to the opening, not to
    // the fill.
    EXPECT_EQ(gd().gold, 100);
    EXPECT_TRUE(form->getEnableUserTouch());
    n->openChest();
    frames(60 * 2);
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0], (RewardList{RewardInfo(ITEM_GOLD, 20)}));
    EXPECT_FALSE(services.doubling[0]);
    // The coins are added when the chest opens, without waiting for the reward pop-up to close.
    // Closing it only frees the form.
    EXPECT_EQ(gd().gold, 120);
    EXPECT_NE(n->getBlocker(), nullptr);  // until the reward pop-up closed
    services.closeShown();
    frames(2);
    EXPECT_EQ(n->getBlocker(), nullptr);
}

TEST_F(StageBarTest, ReplayGivesNoFillAndFreesTheFormAfterTheDelay) {
    // The current level equals the level played, so it had not advanced through this win and the
    // bar treats it as a replay.
    levels().currentLevel = 10;
    gd().gold = 100;
    fw::UIBase* form = wonForm();
    StageGiftNode* n = bar(10, form);
    n->barMove(form);
    // The form is still blocked after 2 s and free after 3 s, because the 2.8 s delay runs even
    // when there is nothing to fill.
    frames(60 * 2);
    EXPECT_NE(n->getBlocker(), nullptr);
    frames(60);
    EXPECT_EQ(n->getBlocker(), nullptr);
    EXPECT_FLOAT_EQ(percent(n), StageGiftNode::countPer(10));
    EXPECT_FALSE(n->isChestOut());
    EXPECT_TRUE(services.shown.empty());
    EXPECT_EQ(gd().gold, 100);
}

TEST_F(StageBarTest, FirstWinOfTwelveGivesCoinsAndEnergyWithTheDoublingOffer) {
    levels().currentLevel = 13;
    gd().gold = 0;
    gd().towerPower = 2;
    fw::UIBase* form = wonForm();
    StageGiftNode* n = bar(12, form);
    n->barMove(form);
    // Seven seconds cover the 2.8 s delay, the fill and the chest's flight.
    frames(60 * 7);
    ASSERT_TRUE(n->isChestOut());
    n->openChest();
    frames(60 * 2);
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0], (RewardList{RewardInfo(ITEM_GOLD, 50), RewardInfo(ITEM_POWER, 5)}));
    EXPECT_TRUE(services.doubling[0]);
    EXPECT_EQ(gd().gold, 50);
    // The chest's 5 units are added in full: 2 + 5 gives 7, above the recovery cap of 5.
    EXPECT_EQ(gd().towerPower, 7);
    // Nine steps of one from 91.7 give about 100.7, so the target is compared with "at least 100".
    EXPECT_GE(percent(n), 100.f);  // whole steps from 91.7 %: the last one passes 100 (the bar shows 100)
}

// Without the chest's animation there is no flight: the form is free at once and the gift button still
// opens the chest.
TEST_F(StageBarTest, WithoutTheChestAnimationTheFormIsFreedAndTheChestStillOpens) {
    StageGiftNode::chestAnimation = "no_such_chest";
    levels().currentLevel = 9;
    gd().gold = 0;
    fw::UIBase* form = wonForm();
    StageGiftNode* n = bar(8, form);
    n->barMove(form);
    frames(60 * 4);
    // The name is static and shared by later tests. It is put back before the first ASSERT, which
    // could leave the test early, but after the frames in which the missing name has to take
    // effect.
    StageGiftNode::chestAnimation = "xxbs_jixingbaoxiang";
    EXPECT_EQ(n->getBlocker(), nullptr);
    ASSERT_TRUE(n->isChestOut());
    // The form carries the gift button's name, so the tap on it is the tap on the chest. With no
    // animation to wait for, the reward is recorded without running another frame.
    uiTap(form);
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0], (RewardList{RewardInfo(ITEM_GOLD, 30)}));
    EXPECT_EQ(gd().gold, 30);
}

// With the game's services the chest opens into "mail_get", and its closing frees the form.
TEST_F(StageBarTest, TheGamesRewardPopUpShowsTheChest) {
    // The recorder is taken out first, then the game's own services are connected. Otherwise the
    // reward would be recorded instead of opening a pop-up.
    installEntryServices(nullptr);
    qel::connectAppServices();
    levels().currentLevel = 9;
    gd().gold = 0;
    fw::UIBase* form = wonForm();
    StageGiftNode* n = bar(8, form);
    n->barMove(form);
    frames(60 * 6);
    ASSERT_TRUE(n->isChestOut());
    n->openChest();
    frames(60 * 2);
    EXPECT_TRUE(popUpOpen("mail_get"));
    EXPECT_EQ(gd().gold, 30);
    EXPECT_NE(n->getBlocker(), nullptr);
    fw::UIManager::getInstance().removePopUpFormByName("mail_get");
    frames(30);
    EXPECT_EQ(n->getBlocker(), nullptr);
}

TEST_F(StageBarTest, ChestTipsShowOneAtATime) {
    levels().currentLevel = 2;
    fw::UIBase* form = wonForm();
    StageGiftNode* n = bar(2, form);
    frames(2);
    fw::UIBase* c = n->getControl();
    // Each chest has its own tip. Opening the second closes the first, the open tip's index counts
    // from 0, and the tip left open disappears within 4 s.
    uiTap(child(c, "or3"));
    EXPECT_TRUE(visible(c, "or18"));
    uiTap(child(c, "or4"));
    EXPECT_FALSE(visible(c, "or18"));
    EXPECT_TRUE(visible(c, "or19"));
    EXPECT_EQ(n->getOpenTip(), 1);
    frames(60 * 4);
    EXPECT_FALSE(visible(c, "or19"));
}

// ---- the energy shop ----

class EnergyShopTest : public EntryFormsTest {
protected:
    qel::UIFormEnergyShop_B* openShop() {
        auto* shop = uiOpen<qel::UIFormEnergyShop_B>("tower_tl");
        EXPECT_NE(shop, nullptr);
        return shop;
    }
    fw::UIBase* el(qel::UIFormEnergyShop_B* s, const char* name) { return s->findChildByName("tower_tl", name); }
    void advance(int seconds) {
        now += seconds;
        frames(60 * seconds / 60 + 61);
    }
};

TEST_F(EnergyShopTest, BuyingWithTheSecondCurrency) {
    // One short of the 4000 that "bt4" costs, so that tap must change neither balance nor energy.
    // The same balance pays for the single unit of "bt2" at 1000 and leaves 2999.
    setSecond(3999);
    gd().towerPower = 0;
    qel::UIFormEnergyShop_B* shop = openShop();
    ASSERT_NE(shop, nullptr);
    uiTap(el(shop, "bt4"));
    frames(2);
    EXPECT_TRUE(popUpOpen("tips_4"));
    EXPECT_EQ(second(), 3999);
    EXPECT_EQ(gd().towerPower, 0);
    // The tip is closed first so that the next tap reaches the shop underneath.
    fw::UIManager::getInstance().removePopUpFormByName("tips_4");
    frames(30);
    uiTap(el(shop, "bt2"));
    frames(2);
    EXPECT_EQ(second(), 2999);
    EXPECT_EQ(gd().towerPower, 1);
    EXPECT_EQ(text(shop, "tb4"), "1");
    EXPECT_EQ(disk()["TowerPower"], "i:1");
}

TEST_F(EnergyShopTest, FiveMoreAboveTheCapMovesTheStamp) {
    setSecond(5000);
    gd().towerPower = 4;
    // The 600 s already gathered toward the next unit are dropped when the purchase lifts energy
    // from 4 to 9. At or above the cap the stamp moves to now.
    gd().lastTowerPowerTime = static_cast<int32_t>(now) - 600;
    qel::UIFormEnergyShop_B* shop = openShop();
    uiTap(el(shop, "bt4"));
    EXPECT_EQ(gd().towerPower, 9);
    EXPECT_EQ(gd().lastTowerPowerTime, static_cast<int32_t>(now));
    EXPECT_EQ(second(), 1000);
    EXPECT_TRUE(visible(shop, "tb8"));
}

TEST_F(EnergyShopTest, VideoCoolDownCountsDownAndTheButtonReturns) {
    services.videoReady = true;
    // The cool-down lasts 300 s. With 100 s gone 200 s are left, shown as "03:20"; 199 s later one
    // second is left.
    gd().adEnergyTime = static_cast<int32_t>(now) - 100;
    qel::UIFormEnergyShop_B* shop = openShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(visible(shop, "bt3"));
    EXPECT_TRUE(visible(shop, "bt5"));
    EXPECT_EQ(text(shop, "tb14"), "03:20");
    now += 199;
    frames(70);
    EXPECT_EQ(text(shop, "tb14"), "00:01");
    EXPECT_FALSE(visible(shop, "bt3"));
    now += 1;
    // A little over a second of frames lets the shop's one-second update see the moved clock. At
    // exactly 300 s the button returns and the stored time becomes 0, meaning no cool-down.
    frames(70);
    EXPECT_TRUE(visible(shop, "bt3"));
    EXPECT_TRUE(child(shop, "bt3")->getEnableUserTouch());
    EXPECT_FALSE(visible(shop, "bt5"));
    EXPECT_EQ(gd().adEnergyTime, 0);
}

// The video result grants once per request, never inside the cool-down, and the buttons wait for it.
TEST_F(EnergyShopTest, VideoResultGrantsOncePerRequest) {
    services.videoReady = true;
    setSecond(5000);
    gd().towerPower = 2;
    qel::UIFormEnergyShop_B* shop = openShop();
    ASSERT_TRUE(visible(shop, "bt3"));
    fw::UIManager& ui = fw::UIManager::getInstance();
    // A result without a request grants nothing.
    ui.callUIRefreshFunctionsWithName(qel::UIFormEnergyShop_B::kVideoEvent, false);
    EXPECT_EQ(gd().towerPower, 2);
    uiTap(el(shop, "bt3"));
    EXPECT_TRUE(shop->isVideoPending());
    // Both purchase buttons are off while a video is pending and come back with its result.
    EXPECT_FALSE(child(shop, "bt2")->getEnableUserTouch());
    EXPECT_FALSE(child(shop, "bt4")->getEnableUserTouch());
    ui.callUIRefreshFunctionsWithName(qel::UIFormEnergyShop_B::kVideoEvent, false);
    // The second result finds the request already used up, so energy goes from 2 to 3 and not to
    // 4.
    ui.callUIRefreshFunctionsWithName(qel::UIFormEnergyShop_B::kVideoEvent, false);
    EXPECT_EQ(gd().towerPower, 3);
    EXPECT_EQ(gd().adEnergyTime, static_cast<int32_t>(now));
    EXPECT_TRUE(child(shop, "bt2")->getEnableUserTouch());
    // A new request inside the cool-down is not granted either.
    shop->onVideoTap();
    // The request above was made through the handler because the button is hidden during the
    // cool-down. The grant therefore has to check the time itself.
    ui.callUIRefreshFunctionsWithName(qel::UIFormEnergyShop_B::kVideoEvent, false);
    EXPECT_EQ(gd().towerPower, 3);
    EXPECT_EQ(disk()["TowerPower"], "i:3");
}

}  // namespace
}  // namespace gdtest
