// The older level-won form "new_win" and its pass gift strip over a won fixture level, on the real store:
// the stage rule, the strip's buttons and bar, the gift box of a full stage granted once, the next button
// switched off and on, and the way on.
#include "level_screens/older/PassGiftGroup.h"
#include "level_screens/older/UIFormWin_New.h"
#include "map/UIFormLvButton.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/ui/widgets/UIProgressBar.h"
#include "results_fixture.h"
#include "ui/SharedUI.h"

namespace resultstest {
namespace {

// The level buttons of the strip are the world map's.
struct LevelButtonHost : KeepingHost {
    engine::Node* createLevelButton(int level, const std::string& layout) override {
        return qel::UIFormLvButton::create(level, layout);
    }
    void showLevelButtonPassGift(engine::Node* button, bool open, std::function<void()> done) override {
        if (auto* b = dynamic_cast<qel::UIFormLvButton*>(button)) b->showFuncForPassGift(open, std::move(done));
    }
};

class OlderWinForm : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        qel::RuntimeConfigManager::registerUI<qel::UIFormWin_New>(qel::UIFormWin_New::kFormName);
        auto& actions = fw::TavoActionDataManager::getInstance();
        if (actions.getControlActionCount() == 0) {
            ASSERT_TRUE(actions.initWithFile(std::string(GD_ASSETS_DIR) + "/gameaction.bin"));
            fw::TavoActionCreater::getInstance().init();
        }
        fw::UIManager::getInstance().installActionHost();
        qel::CommonTools::get().setHost(&buttons);
    }
    void fresh(const std::string& tag) {
        ResultsTest::fresh(tag);
        buttons.transitions = 0;
        buttons.next = nullptr;
    }
    qel::UIFormWin_New* openWin() { return open<qel::UIFormWin_New>(qel::UIFormWin_New::kFormName); }
    static float barPercent(qel::PassGiftGroup* g) {
        auto* bar = g && g->content() ? g->content()->findChildByName<fw::UIProgressBar>("node_list", "tb2") : nullptr;
        return bar ? bar->getTargetPercent() : -1.f;
    }
    bool nextOn(qel::UIFormWin_New* win) {
        fw::UIBase* b = element(win, "bt1");
        return b && b->getEnableUserTouch();
    }
    LevelButtonHost buttons;
};

TEST_F(OlderWinForm, TheStageRule) {
    struct Row {
        int top, start, percent;
    } rows[] = {{1, 1, 0}, {4, 1, 75}, {5, 5, 0}, {8, 5, 75}, {9, 9, 0}, {12, 9, 75}, {13, 0, 100}, {14, 0, 100}};
    for (const Row& r : rows) {
        EXPECT_EQ(qel::PassGiftGroup::stageStartOf(r.top), r.start) << r.top;
        EXPECT_EQ(qel::PassGiftGroup::stagePercent(r.top, r.start), r.percent) << r.top;
    }
    // The bar after a win of the stage's last level: the percent of the new top with the old stage.
    EXPECT_EQ(qel::PassGiftGroup::stagePercent(5, qel::PassGiftGroup::stageStartOf(4)), 100);
    EXPECT_EQ(qel::PassGiftGroup::stagePercent(13, qel::PassGiftGroup::stageStartOf(12)), 100);
    EXPECT_EQ(qel::PassGiftGroup::stagePercent(3, qel::PassGiftGroup::stageStartOf(2)), 50);
}

// Winning the stage's last level as the newest one: the strip fills, the gift box lands on "bt2", and its
// tap grants 50 gold once and leads on when the reward pop-up closes.
TEST_F(OlderWinForm, AFullStageFliesTheGiftBoxWhoseTapGrantsOnce) {
    fresh("level 4");
    runLevel(4, 4, 0, 2, 3000);
    const int gold = GameData::getInstance()->gold;
    qel::UIFormWin_New* win = openWin();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(win->hasRun());
    qel::PassGiftGroup* group = win->passGiftGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->startLevel(), 1);
    EXPECT_EQ(group->levelButtonCount(), 4u);
    EXPECT_FLOAT_EQ(barPercent(group), 75.f);
    EXPECT_EQ(LevelManager::getInstance()->currentLevel, 5);
    EXPECT_EQ(GameData::getInstance()->getNewSaveData(NEW_SAVE_STAR_NUM), 2);  // new stars to the star boxes
    EXPECT_EQ(secondGold(), 0);                                              // and no second currency
    EXPECT_FALSE(nextOn(win));  // the strip animates
    gdtest::uiFrames(60 * 6);
    EXPECT_FLOAT_EQ(barPercent(group), 100.f);
    fw::UIBase* gift = element(win, "bt2");
    ASSERT_NE(gift, nullptr);
    ASSERT_TRUE(gift->getEnableUserTouch());
    gdtest::uiTap(gift);
    gdtest::uiTap(gift);
    gdtest::uiFrames(120);
    EXPECT_EQ(GameData::getInstance()->gold, gold + 50);
    const RewardList& shownRewards = qel::SharedUI::shownRewards();
    ASSERT_EQ(shownRewards.size(), 1u);
    EXPECT_EQ(shownRewards[0], RewardInfo(ITEM_GOLD, 50, false));
    // Leaving: up to level 4 the next level starts at once for one energy unit.
    EXPECT_EQ(buttons.transitions, 0);
    ui().removeAllPopUpForm();
    gdtest::uiFrames(3);
}

TEST_F(OlderWinForm, APartStageSwitchesTheNextButtonBackAndAnOlderLevelMovesNothing) {
    struct Row {
        const char* run;
        int played, top;
        float barBefore, barAfter;
        int mode;
    } rows[] = {
        {"newest level 2", 2, 2, 25.f, 50.f, 2},
        {"older level 2", 2, 7, 50.f, 50.f, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.run);
        fresh(r.run);
        runLevel(r.played, r.top, 0, 1, 500);
        qel::UIFormWin_New* win = openWin();
        ASSERT_NE(win, nullptr);
        qel::PassGiftGroup* group = win->passGiftGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_FLOAT_EQ(barPercent(group), r.barBefore);
        gdtest::uiFrames(60 * 5);
        EXPECT_FLOAT_EQ(barPercent(group), r.barAfter);
        EXPECT_TRUE(nextOn(win));
        EXPECT_FALSE(element(win, "bt2")->getEnableUserTouch());
        gdtest::uiTap(element(win, "bt1"));
        EXPECT_EQ(LevelManager::getInstance()->mapReturnMode, r.mode);
    }
}

TEST_F(OlderWinForm, FromLevel13TheStripHoldsNoButtonAndTheNextLevelCostsEnergyUpToLevel4) {
    fresh("level 13");
    runLevel(13, 13, 0, 3, 500);
    qel::UIFormWin_New* win = openWin();
    ASSERT_NE(win, nullptr);
    qel::PassGiftGroup* group = win->passGiftGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->startLevel(), 0);
    EXPECT_EQ(group->levelButtonCount(), 0u);
    gdtest::uiFrames(60 * 3);
    EXPECT_TRUE(nextOn(win));  // nothing to animate: the next button stays on
    gdtest::uiTap(element(win, "bt1"));
    ASSERT_EQ(buttons.transitions, 1);
    ASSERT_TRUE(buttons.next);

    fresh("level 3");
    runLevel(3, 3, 0, 1, 500);
    GameData::getInstance()->towerPower = 2;
    win = openWin();
    ASSERT_NE(win, nullptr);
    win->enterToNextScene();
    ASSERT_TRUE(buttons.next);
    buttons.next();
    EXPECT_EQ(GameData::getInstance()->towerPower, 1);
    EXPECT_TRUE(GameData::getInstance()->levelEnergyPaid);
    EXPECT_EQ(LevelManager::getInstance()->playingLevel, 4);
    EXPECT_EQ(switchedTo, std::vector<int>{4});
}

// Without its bar the strip goes on as if the bar had filled: a part stage switches the next button back
// on, and a full stage still flies its gift box (the next button is never left off).
TEST_F(OlderWinForm, WithoutItsBarTheStripStillLeadsOn) {
    struct Row {
        const char* run;
        int level;
        bool gift;
    } rows[] = {{"part stage", 2, false}, {"full stage", 4, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.run);
        fresh(r.run);
        loadUI({}, {"node_list/tb2"});
        qel::RuntimeConfigManager::registerUI<qel::UIFormWin_New>(qel::UIFormWin_New::kFormName);
        ui().installActionHost();
        runLevel(r.level, r.level, 0, 1, 500);
        qel::UIFormWin_New* win = openWin();
        ASSERT_NE(win, nullptr);
        ASSERT_NE(win->passGiftGroup(), nullptr);
        EXPECT_FALSE(nextOn(win));
        gdtest::uiFrames(60 * 5);
        EXPECT_EQ(nextOn(win), !r.gift);
        EXPECT_EQ(element(win, "bt2")->getEnableUserTouch(), r.gift);
    }
}

}  // namespace
}  // namespace resultstest
