// "more_5" over a fixture level out of moves: the one continue offer in its order (bag item, 20-coin
// discount, free revive, video, then 100/150/200 coins), the revive packs 102 and 103, the give-up, and
// that every revive adds exactly 5 moves once.
#include "analytics_test_support.h"
#include "data/analytics/RDBehaviorData.h"
#include "results_fixture.h"

namespace resultstest {
namespace {

using Offer = qel::ReviveBtnGroup::Offer;

// Puts a level in the out-of-moves state, opens "more_5" over it and checks which offer is made,
// what accepting it costs and what giving up leads to. openMore() builds the level, and from the
// form group() reaches the single continue offer and gift() the revive pack. The offer is chosen
// while the form opens, from the bag, the daily flags, the refusal count, the remote values and
// the ad state, so tests set all of these beforehand. Effects are then read from the level, the
// player data and the behaviour store.
class OutOfMoves : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        qel::setAnalyticsPlatform(&remote);
    }
    void TearDown() override {
        // Cleared before the base TearDown, because `remote` is a member and the global pointer to
        // it must not outlast the fixture.
        qel::setAnalyticsPlatform(nullptr);
        ResultsTest::TearDown();
    }
    // A level out of moves, the form open.
    qel::UIFormMore* openMore(int revives = 0) {
        // Comes first because it creates the layer whose level controller the next lines change.
        // The revive count has to be set before the form opens, since it decides the coin price.
        runLevel(9, 9);
        lc().setReviveTimes(revives);
        lc().movesLeft = 0;
        lc().isLevelEnding = true;  // as the layer's own hand-off leaves it (it opens no second form)
        return gdtest::uiOpen<qel::UIFormMore>("more_5", 2);
    }
    qel::ReviveBtnGroup* group(qel::UIFormMore* form) { return heldBy<qel::ReviveBtnGroup>(form, "or30"); }
    qel::ReviveGiftNode* gift(qel::UIFormMore* form) { return heldBy<qel::ReviveGiftNode>(form, "or13"); }
    // Searches only the control of the current offer. A null result therefore also tells that
    // another kind of offer was made.
    fw::UIBase* offerButton(qel::UIFormMore* form, const char* name) {
        qel::ReviveBtnGroup* g = group(form);
        return g && g->offerControl() ? g->offerControl()->findChildByName("more_5", name) : nullptr;
    }
    qel::RDBehaviorData& store() { return *qel::UserBehaviorAnalyze::getInstance().getBehaviorData(); }
    bool open() const { return ui().isPopUpFormExit("more_5"); }

    gdtest::FakeAnalyticsPlatform remote;
};

// Each row sets every input of the choice and expects one offer with its price. Coins are the
// fallback when no other offer applies.
TEST_F(OutOfMoves, TheOneOfferFollowsItsOrder) {
    struct Row {
        const char* run;
        int items;
        bool freeUsed;
        int revives, giveUps;
        bool discountToday, remoteSwitch;
        double remotePercent;  // the share of missing targets from which the video shows
        bool video;
        Offer offer;
        int price;
    };
    // Bag items count only once the free revive is used: two items with it left still give the
    // free one. The free revive in turn needs a ready video and no earlier revive. The coin price
    // follows the revives already made: 100 at 0, 150 at 1, and 200 at 2 and at 4. A remote
    // percent of 1.5 can never be reached by a share of the targets, so it rules the video out.
    // The rows with one give-up or a spent discount switch the video off, as it would come before
    // coins.
    const Row rows[] = {
        {"items, free revive used", 2, true, 3, 2, true, true, 0.0, true, Offer::OFFER_ITEM, 0},
        {"items, free revive left: the free revive", 2, false, 0, 0, true, true, 0.0, true, Offer::OFFER_FREE, 0},
        {"free revive left, no video: coins", 0, false, 0, 0, true, true, 0.0, false, Offer::OFFER_COINS, 100},
        {"free revive left, second revive", 0, false, 1, 0, true, true, 0.0, true, Offer::OFFER_COINS, 150},
        {"two give-ups: the discount", 0, true, 0, 2, true, true, 0.0, true, Offer::OFFER_DISCOUNT, 20},
        {"two give-ups, discount taken today", 0, true, 0, 2, false, false, 0.0, true, Offer::OFFER_COINS, 100},
        {"one give-up", 0, true, 0, 1, true, false, 0.0, true, Offer::OFFER_COINS, 100},
        {"video by the remote switch", 0, true, 0, 0, true, true, 0.5, true, Offer::OFFER_VIDEO, 100},
        {"remote switch off", 0, true, 0, 0, true, false, 0.0, true, Offer::OFFER_COINS, 100},
        {"too few targets missing", 0, true, 0, 0, true, true, 1.5, true, Offer::OFFER_COINS, 100},
        {"no video ready", 0, true, 0, 0, true, true, 0.0, false, Offer::OFFER_COINS, 100},
        {"second revive", 0, true, 1, 0, true, true, 0.0, true, Offer::OFFER_COINS, 150},
        {"third form", 0, true, 2, 0, true, true, 0.0, true, Offer::OFFER_COINS, 200},
        {"fifth form", 0, true, 4, 0, true, true, 0.0, true, Offer::OFFER_COINS, 200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.run);
        fresh(r.run);
        GameData::getInstance()->setProp(GamePropsType(3), r.items);
        if (r.freeUsed) qel::useFreeReviveToday();
        // openMore() runs load() on the level manager afterwards, so the rows rely on load()
        // keeping this count.
        LevelManager::getInstance()->continueRefusals = r.giveUps;
        // True means that today's discount is still to be had; a revive at the discount price sets
        // it to false.
        store().setTraitBool(qel::RDGameTrait::DiscountReviveToday, r.discountToday);
        remote.bools["revival_showvideo"] = r.remoteSwitch;
        remote.doubles["revival_showvideo_percent"] = r.remotePercent;
        results.video = r.video;
        qel::UIFormMore* form = openMore(r.revives);
        ASSERT_NE(form, nullptr);
        qel::ReviveBtnGroup* g = group(form);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->offer(), r.offer);
        EXPECT_EQ(g->price(), r.price);
        EXPECT_NE(g->offerControl(), nullptr);
        EXPECT_EQ(g->offerKind(), r.offer == Offer::OFFER_VIDEO ? 2 : 1);
        EXPECT_EQ(shown(form, "or5"), r.offer == Offer::OFFER_VIDEO);
        EXPECT_EQ(shown(form, "or35"), r.offer != Offer::OFFER_VIDEO);
        const bool discount = r.offer == Offer::OFFER_DISCOUNT;
        // Opening with the discount marks the form as such and sets the refusals from 2 back to 0
        // at once, before the player has answered. The next discount needs new give-ups.
        EXPECT_EQ(LevelManager::getInstance()->varMap[LevelManager::VAR_BOOL_CONTINUE_SELF_OPENED], discount);
        if (discount) {
            EXPECT_EQ(LevelManager::getInstance()->continueRefusals, 0);
        }
    }
}

// Every way to continue adds exactly five moves once, also when its result comes twice.
TEST_F(OutOfMoves, EveryReviveAddsFiveMovesOnce) {
    struct Row {
        const char* run;
        int items;
        bool freeUsed;
        bool video;
        bool remoteSwitch;
        const char* button;
    };
    // Each row allows just the offer whose button it names. The free revive needs a ready video to
    // be offered, yet its tap adds the moves without one being watched.
    const Row rows[] = {
        {"item", 1, true, false, false, "bt10"},
        {"free revive", 0, false, true, false, "bt9"},
        {"coins", 0, true, false, false, "bt8"},
        {"video", 0, true, true, true, "bt6"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.run);
        fresh(r.run);
        GameData* data = GameData::getInstance();
        data->setProp(GamePropsType(3), r.items);
        data->gold = 500;
        if (r.freeUsed) qel::useFreeReviveToday();
        remote.bools["revival_showvideo"] = r.remoteSwitch;
        results.video = r.video;
        // The behaviour store is not reset by fresh(), so this trait grows from row to row and
        // only the difference can be checked.
        const int revivesBefore = store().trait(qel::RDGameTrait::Revives);
        qel::UIFormMore* form = openMore();
        ASSERT_NE(form, nullptr);
        fw::UIBase* b = offerButton(form, r.button);
        ASSERT_NE(b, nullptr);
        // The first tap may close the form and drop the button; the reference keeps the node alive
        // for the second tap.
        engine::RefPtr<fw::UIBase> held(b);  // a second tap on the same button, as a fast finger would
        gdtest::uiTap(b);
        gdtest::uiTap(b);
        if (std::string(r.button) == "bt6") {
            gdtest::uiFrames(10);
            // Two taps asked for one video only, and no moves come before it has been watched.
            EXPECT_EQ(results.waitingVideos[0], 1);
            EXPECT_EQ(lc().movesLeft, 0);
            results.answerVideo(0, true, "RewardAD_ADRevival");
            results.answerVideo(0, true, "RewardAD_ADRevival");
        }
        gdtest::uiFrames(5);
        EXPECT_EQ(lc().movesLeft, 5);
        EXPECT_EQ(lc().reviveTimes, 1);
        EXPECT_FALSE(open());
        // Every row ends at 0: the item row spends its single item, the others start without one.
        EXPECT_EQ(data->getProp(GamePropsType(3)), 0);
        EXPECT_EQ(data->gold, std::string(r.button) == "bt8" ? 400 : 500);
        // Comes out false in all four rows: three start with the free revive used, and the "bt9"
        // row uses it here.
        EXPECT_EQ(qel::freeReviveToday(), std::string(r.button) != "bt9" && !r.freeUsed);
        EXPECT_EQ(store().trait(qel::RDGameTrait::Revives), revivesBefore + 1);
    }
}

// Follows one discount through the day. With 10 coins the price of 20 cannot be paid, so the tap
// leads to the purchase offer and the daily flag stays true. With 30 coins the revive leaves 10
// and clears the flag.
TEST_F(OutOfMoves, TheDiscountIsOfferedOnceADayAndSpentOnlyByARevive) {
    qel::useFreeReviveToday();
    GameData* data = GameData::getInstance();
    data->gold = 10;
    LevelManager* lm = LevelManager::getInstance();
    lm->continueRefusals = 2;
    qel::UIFormMore* form = openMore();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(group(form)->offer(), Offer::OFFER_DISCOUNT);
    EXPECT_TRUE(shown(group(form)->offerControl(), "tb11"));
    // Short of coins: a purchase offer, the discount stays for the day.
    gdtest::uiTap(offerButton(form, "bt2"));
    EXPECT_TRUE(results.called("gift before shop"));
    EXPECT_TRUE(open());
    EXPECT_TRUE(store().traitBool(qel::RDGameTrait::DiscountReviveToday));
    data->gold = 30;
    gdtest::uiTap(offerButton(form, "bt2"));
    gdtest::uiFrames(3);
    EXPECT_FALSE(open());
    EXPECT_EQ(data->gold, 10);
    EXPECT_EQ(lc().movesLeft, 5);
    EXPECT_FALSE(store().traitBool(qel::RDGameTrait::DiscountReviveToday));

    // Two more give-ups the same day: coins, no discount.
    closeLevel();
    // closeLevel() keeps the store, unlike fresh(), so it is still the same day: two refusals are
    // reached again but the discount flag is already spent.
    lm->continueRefusals = 2;
    form = openMore();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(group(form)->offer(), Offer::OFFER_COINS);
}

TEST_F(OutOfMoves, TheGiveUpRightAfterAShownDiscountIsNotCounted) {
    qel::useFreeReviveToday();
    // With energy left the give-up goes through on the first tap; at zero the tip would take that
    // tap instead.
    GameData::getInstance()->towerPower = 3;
    LevelManager* lm = LevelManager::getInstance();
    lm->continueRefusals = 2;
    qel::UIFormMore* form = openMore();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(group(form)->offer(), Offer::OFFER_DISCOUNT);
    gdtest::uiTap(element(form, "bt1"));
    // The refusals went from 2 to 0 when the discount was shown. This give-up only clears the mark
    // and leaves 0, where a normal one would make it 1.
    EXPECT_EQ(lm->continueRefusals, 0);
    EXPECT_FALSE(lm->varMap[LevelManager::VAR_BOOL_CONTINUE_SELF_OPENED]);
    gdtest::uiFrames(70);
    EXPECT_FALSE(open());
    EXPECT_TRUE(ui().isPopUpFormExit("retry_1"));
    closeLevel();
    form = openMore();
    gdtest::uiTap(element(form, "bt1"));
    // Nothing marked this second form, as it opened with 0 refusals and so without a discount; its
    // give-up counts.
    EXPECT_EQ(lm->continueRefusals, 1);
}

// The first tap is spent on the tip and turns warnNoEnergy() off, so the form is still open 70
// frames later. The second tap hides the tip, closes the form and leads to "retry_1".
TEST_F(OutOfMoves, WithNoEnergyTheFirstGiveUpOnlyShowsTheTip) {
    GameData* data = GameData::getInstance();
    data->towerPower = 0;
    // Both values matter: unlimited energy would count as having energy even with towerPower at 0.
    data->isBoundlessPower = false;
    qel::UIFormMore* form = openMore();
    ASSERT_NE(form, nullptr);
    gdtest::uiTap(element(form, "bt1"));
    EXPECT_TRUE(shown(form, "or34"));
    EXPECT_FALSE(form->warnNoEnergy());
    gdtest::uiFrames(70);
    EXPECT_TRUE(open());
    EXPECT_FALSE(ui().isPopUpFormExit("retry_1"));
    gdtest::uiTap(element(form, "bt1"));
    EXPECT_FALSE(shown(form, "or34"));
    gdtest::uiFrames(70);
    EXPECT_FALSE(open());
    EXPECT_TRUE(ui().isPopUpFormExit("retry_1"));
}

TEST_F(OutOfMoves, PackOneGivesFiveMovesAfterASecondAndAHalfAndPackTwoIsShownNext) {
    qel::UIFormMore* form = openMore();
    ASSERT_NE(form, nullptr);
    qel::ReviveGiftNode* pack = gift(form);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->payId(), 102);
    fw::UIBase* buy = pack->offerControl()->findChildByName("more_5", "bt3");
    ASSERT_NE(buy, nullptr);
    gdtest::uiTap(buy);
    gdtest::uiTap(buy);
    // The second tap must not start another payment while the first purchase is still pending.
    EXPECT_EQ(results.calls, std::vector<std::string>{"pay 102"});
    gdtest::uiFrames(30);
    results.answerPurchase(102);
    results.answerPurchase(102);  // delivered twice
    gdtest::uiFrames(3);
    EXPECT_FALSE(open());
    EXPECT_TRUE(ui().isPopUpFormExit("tips_3"));
    EXPECT_EQ(lc().movesLeft, 0);
    // With the 3 frames above this makes 91, just past the 90 frames of 1.5 seconds at 60 a
    // second. The moves are still 0 before that, although the form has already closed.
    gdtest::uiFrames(88);
    EXPECT_EQ(lc().movesLeft, 5);
    // Long enough for a second delayed grant to arrive, so the total staying at 5 shows that the
    // repeated delivery added nothing.
    gdtest::uiFrames(120);
    EXPECT_EQ(lc().movesLeft, 5);
    EXPECT_EQ(lc().reviveTimes, 1);
    EXPECT_FALSE(results.isPayIDEnable(102));

    ui().removeAllPopUpForm();
    gdtest::uiFrames(2);
    // The level is put out of moves by hand, because openMore() would build a new level. Pack 102
    // is no longer on sale by now, so the form offers 103 with its own button.
    lc().movesLeft = 0;
    lc().isLevelEnding = true;
    form = gdtest::uiOpen<qel::UIFormMore>("more_5", 2);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(gift(form), nullptr);
    EXPECT_EQ(gift(form)->payId(), 103);
    EXPECT_NE(gift(form)->offerControl()->findChildByName("more_5", "bt4"), nullptr);
}

// The pack's moves come 1.5 s after the purchase: a level that ended by then gets nothing, and neither
// does the level that runs next.
TEST_F(OutOfMoves, ThePacksDelayedMovesReachOnlyTheLevelThatBoughtThem) {
    qel::UIFormMore* form = openMore();
    ASSERT_NE(form, nullptr);
    gdtest::uiTap(gift(form)->offerControl()->findChildByName("more_5", "bt3"));
    results.answerPurchase(102);
    gdtest::uiFrames(2);
    ui().removeAllPopUpForm();
    layer->removeFromParent();  // the level ends before the pack's moves come
    // The fixture's pointer is cleared with the removal, so that closeLevel() does not touch the
    // removed layer.
    layer = nullptr;
    gdtest::uiFrames(2);
    // The new level starts with 7 moves, so late moves from the pack would show as 12. The 120
    // frames that follow run well past the 1.5 seconds.
    runLevel(9, 9, 0, 0, 1000, 7);
    gdtest::uiFrames(120);
    EXPECT_EQ(lc().movesLeft, 7);
}

}  // namespace
}  // namespace resultstest
