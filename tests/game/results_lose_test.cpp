// "retry_1" after a lost fixture level: the loss counters, the video booster after two losses in a row,
// the booster discount from level 8, the retry (with and without energy) and the way back to the map.
#include "analytics_test_support.h"
#include "data/analytics/RDBehaviorData.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/entry/EnterItemNode.h"
#include "results_fixture.h"

namespace resultstest {
namespace {

// Opens "retry_1" over a running fixture level and drives it as a player would, then reads the
// effects in the level progress, the player data, the behaviour store and the recorded shop, ad
// and scene requests. openLose() starts the level and opens the form; panel() finds its main node,
// and the element helpers search from there. Values a test wants the form to see must be set
// before openLose(), because the form makes its decisions while opening. Table tests call fresh()
// before each row and fetch the singletons after it.
class FailedForm : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        qel::setAnalyticsPlatform(&remote);
    }
    void TearDown() override {
        // The fake goes first, so the global pointer never outlives the member and the base
        // TearDown, which closes the level and releases the behaviour data, runs without it.
        qel::setAnalyticsPlatform(nullptr);
        ResultsTest::TearDown();
    }
    // `level` is the one played and lost, `top` the highest unlocked. A null form can be handed on
    // to panel(), which then returns null as well.
    qel::UIFormLose_B* openLose(int level = 9, int top = 9) {
        runLevel(level, top);
        return gdtest::uiOpen<qel::UIFormLose_B>("retry_1", 2);
    }
    qel::LoseMainUINode* panel(qel::UIFormLose_B* form) { return heldBy<qel::LoseMainUINode>(form, "or5"); }
    // The retry control in "or62" and one of its elements.
    fw::UIBase* retryControl(qel::LoseMainUINode* p) {
        // The retry control is a tagged child of the "or62" holder and not a named element. A
        // missing link anywhere in the chain gives null.
        fw::UIBase* holder = p && p->control() ? p->control()->findChildByName("retry_1", "or62") : nullptr;
        return holder ? dynamic_cast<fw::UIBase*>(holder->getChildByTag(qel::LoseMainUINode::kRetryTag)) : nullptr;
    }
    // Searches anew on each call. The control with "bt6" gives way to one with "bt7" once the
    // video is watched, so look elements up again after such a step instead of keeping the
    // pointer.
    fw::UIBase* retryElement(qel::LoseMainUINode* p, const std::string& name) {
        fw::UIBase* c = retryControl(p);
        return c ? c->findChildByName("retry_1", name) : nullptr;
    }
    fw::UIBase* panelElement(qel::LoseMainUINode* p, const std::string& name) {
        return p && p->control() ? p->control()->findChildByName(p->control()->getFormName(), name) : nullptr;
    }
    // Valid only between the init() in the base SetUp and the release in its TearDown. Per-level
    // traits must be loaded for a level with loadEveryLevel() before trait() can be read for it.
    qel::RDBehaviorData& store() { return *qel::UserBehaviorAnalyze::getInstance().getBehaviorData(); }
    void lossesInARow(int n) {
        auto& uba = qel::UserBehaviorAnalyze::getInstance();
        // A win comes first, so the series starts at zero whatever earlier rows left behind;
        // fresh() does not reset this counter itself.
        uba.recordContinuousWinOrLoseBehavior(false, true);
        for (int i = 0; i < n; ++i) uba.recordContinuousWinOrLoseBehavior(false, false);
    }

    gdtest::FakeAnalyticsPlatform remote;
};

TEST_F(FailedForm, OpeningCountsTheLoss) {
    LevelManager* lm = LevelManager::getInstance();
    // openLose() calls load() on this same instance after the values are set, so the expected step
    // from 1 to 2 relies on load() leaving the failure count alone.
    lm->winStreak = 4;
    lm->continuousFailCount = 1;
    auto& ud = engine::UserDefault::getInstance();
    ud.setIntegerForKey("GameLoseTimes", 6);
    qel::UIFormLose_B* form = openLose();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(lm->winStreak, 0);
    EXPECT_EQ(lm->continuousFailCount, 2);
    EXPECT_EQ(ud.getIntegerForKey("GameLoseTimes", 0), 7);
    store().loadEveryLevel<qel::RDGameTrait::LevelFailures>(9, qel::EVERY_LEVEL_FAIL);
    EXPECT_EQ(store().trait(qel::RDGameTrait::LevelFailures), 1);
    qel::LoseMainUINode* p = panel(form);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->slots().size(), 3u);
    EXPECT_NE(element(form, "or48")->getChildren().size(), 0u);  // the energy countdown
    EXPECT_NE(element(form, "or49")->getChildren().size(), 0u);  // the coins
}

// The retry video shows only on the second loss in a row, and showing it starts the count again.
TEST_F(FailedForm, TheVideoBoosterIsOfferedOnTheSecondLossInARow) {
    results.video = true;
    struct Row {
        int losses;
        bool offered;
    };
    for (const Row& r : {Row{1, false}, Row{2, true}, Row{3, true}}) {
        SCOPED_TRACE(r.losses);
        fresh(std::to_string(r.losses));
        lossesInARow(r.losses);
        qel::UIFormLose_B* form = openLose();
        qel::LoseMainUINode* p = panel(form);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->videoOffered(), r.offered);
        EXPECT_EQ(retryElement(p, "bt6") != nullptr, r.offered);
        EXPECT_EQ(retryElement(p, "bt7") != nullptr, !r.offered);
        // Opening the form adds nothing to this series: one loss still reads 1 afterwards. Once
        // the video is offered the series is back at 0, for two losses as well as for three.
        EXPECT_EQ(qel::UserBehaviorAnalyze::getInstance().getContinuousWinOrLoseTimes(false), r.offered ? 0 : r.losses);
    }
}

TEST_F(FailedForm, TheBoosterDiscountRunsFromLevelEightWithGemsAndRepeatedLosses) {
    // The remote value is the same for all rows, so the outcome depends on the row's columns
    // alone.
    remote.doubles["exitem_discount_percent"] = 1.0;
    struct Row {
        const char* run;
        int top, gems, failuresBefore;
        bool locked, discount;
    };
    // The second row meets all conditions, and each other row breaks one of them: level 7 instead
    // of 8, 20000 gems instead of 30000, no earlier failure, or locked slots.
    const Row rows[] = {
        {"level 7", 7, 30000, 3, false, false},
        {"level 8", 8, 30000, 3, false, true},
        {"few gems", 8, 20000, 3, false, false},
        {"first loss since the last discount", 8, 30000, 0, false, false},
        {"slots locked", 8, 30000, 3, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.run);
        fresh(r.run);
        results.teachOver = !r.locked;
        GameData::getInstance()->setNewSaveData(NEW_SAVE_SECONDARY_GOLD, r.gems);
        // Load, change, save: the count has to be stored under this level's key, because the trait
        // slot holds one level's value at a time.
        store().loadEveryLevel<qel::RDGameTrait::LevelFailures2>(r.top, qel::EVERY_LEVEL_FAIL_2);
        store().setTrait(qel::RDGameTrait::LevelFailures2, r.failuresBefore);
        store().saveEveryLevel<qel::RDGameTrait::LevelFailures2>(r.top, qel::EVERY_LEVEL_FAIL_2);
        qel::UIFormLose_B* form = openLose(r.top, r.top);
        qel::LoseMainUINode* p = panel(form);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->slotsLocked(), r.locked);
        EXPECT_EQ(p->discountRuns(), r.discount);
        EXPECT_EQ(GameData::getInstance()->exItemDiscount, r.discount);
        EXPECT_EQ(p->shadowRunning(), r.discount);
        fw::UIBase* mark = panelElement(p, "or57");
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->isVisible(), r.locked);
        if (r.discount) {
            // A started discount uses up the failures collected for this level: 3 before, 0 after.
            store().loadEveryLevel<qel::RDGameTrait::LevelFailures2>(r.top, qel::EVERY_LEVEL_FAIL_2);
            EXPECT_EQ(store().trait(qel::RDGameTrait::LevelFailures2), 0);
            // 340 frames outlast the five-second discount at 60 frames a second, with 40 to spare;
            // then the shadow has stopped and "or60" is hidden.
            gdtest::uiFrames(5 * 60 + 40);
            EXPECT_FALSE(p->shadowRunning());
            EXPECT_FALSE(panelElement(p, "or60")->isVisible());
        }
    }
}

TEST_F(FailedForm, RetryTakesOneEnergyAndAtNoEnergyOpensTheEnergyShop) {
    struct Row {
        const char* run;
        int energy;
        bool unlimited;
        int energyAfter;
        bool starts;
    };
    const Row rows[] = {
        {"energy", 3, false, 2, true},
        {"unlimited energy", 0, true, 0, true},
        {"no energy", 0, false, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.run);
        fresh(r.run);
        // Fetched after fresh(), which resets the GameData instance; the same holds for the values
        // set on it.
        GameData* data = GameData::getInstance();
        data->towerPower = r.energy;
        data->isBoundlessPower = r.unlimited;
        qel::LoseMainUINode* p = panel(openLose());
        ASSERT_NE(p, nullptr);
        gdtest::uiFrames(30);
        gdtest::uiTap(retryElement(p, "bt7"));
        EXPECT_EQ(data->towerPower, r.energyAfter);
        // The level counts as paid only when a unit was really taken: true for 3 to 2, false for
        // unlimited energy, which starts the level at 0, and false when the energy shop opens
        // instead.
        EXPECT_EQ(data->levelEnergyPaid, r.starts && !r.unlimited);
        EXPECT_EQ(switchedTo, r.starts ? std::vector<int>{4} : std::vector<int>{});
        EXPECT_EQ(ui().isPopUpFormExit("tower_tl"), !r.starts);
    }
}

// Both passes earn the booster in the same way and part only at the exit. A retry keeps the piece
// for the level about to start; the way to the map empties flyPropIds, so an unused piece does not
// reach a later level.
TEST_F(FailedForm, TheVideoBoosterFliesFreeOnTheRetryAndIsDroppedOnTheWayToTheMap) {
    results.video = true;
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "map");
        fresh(retry ? "retry" : "map");
        GameData::getInstance()->towerPower = 3;
        lossesInARow(2);
        qel::LoseMainUINode* p = panel(openLose());
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->videoOffered());
        gdtest::uiFrames(30);
        gdtest::uiTap(retryElement(p, "bt6"));
        EXPECT_TRUE(results.called("video 7"));
        gdtest::uiFrames(20);
        results.answerVideo(7, true, "RewardAD_Retry");
        // The double fires the event again even though no video is waiting any more, so the form
        // itself has to ignore the repeat; a second piece would make the size 2.
        results.answerVideo(7, true, "RewardAD_Retry");  // once only
        LevelManager* lm = LevelManager::getInstance();
        ASSERT_EQ(lm->flyPropIds.size(), 1u);
        EXPECT_EQ(lm->flyPropIds[0], p->videoPiece());
        fw::UIBase* pic = retryElement(p, "or64");
        ASSERT_NE(pic, nullptr);
        EXPECT_TRUE(pic->isVisible());
        if (retry) {
            gdtest::uiTap(retryElement(p, "bt7"));
            EXPECT_EQ(switchedTo, std::vector<int>{4});
            EXPECT_EQ(lm->flyPropIds.size(), 1u);
            EXPECT_EQ(lm->mapReturnMode, 1);
        } else {
            gdtest::uiTap(panelElement(p, "bt1"));
            gdtest::uiFrames(2);
            EXPECT_TRUE(lm->flyPropIds.empty());
            ASSERT_TRUE(host.next);
            // The host only stores the step to the next scene, so state 3 is entered here and not
            // at the tap. The retry above switches to state 4 without it.
            host.next();
            EXPECT_EQ(switchedTo, std::vector<int>{3});
        }
    }
}

// Back to the map from the failed form: the map is told to centre on the level that was lost.
TEST_F(FailedForm, TheWayToTheMapSetsReturnModeOne) {
    LevelManager* lm = LevelManager::getInstance();
    // Level 6 is lost while 9 is the highest unlocked, so the lost level and the newest one
    // differ.
    qel::LoseMainUINode* p = panel(openLose(6, 9));
    ASSERT_NE(p, nullptr);
    // Set after the form opened, so the 1 checked below can only come from the tap on "bt1".
    lm->mapReturnMode = 2;
    gdtest::uiFrames(30);
    gdtest::uiTap(panelElement(p, "bt1"));
    gdtest::uiFrames(2);
    EXPECT_EQ(lm->mapReturnMode, 1);
    EXPECT_EQ(host.transitions, 1);
    EXPECT_EQ(GameData::getInstance()->getNewSaveData(NEW_SAVE_SHOW_SECONDARY_GOLD), -1);
}

}  // namespace
}  // namespace resultstest
