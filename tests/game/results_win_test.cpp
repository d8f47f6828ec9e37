// "win_b" over a won fixture level, on the real store: the stars and the pay per new star, the unlock and
// the map return modes, the milestones, the video offers and their one payment, the stage bar or the
// house banner, and the way on.
#include "results_fixture.h"

namespace resultstest {
namespace {

// The won form's milestones go to the platform SDK: the embedded JVM's test double records them.
class WinForm : public ResultsTest {
protected:
    bool useJvm() const override { return true; }
};

qel::UIFormWinCoin_B* openWin() { return gdtest::uiOpen<qel::UIFormWinCoin_B>("win_b", 2); }

TEST_F(WinForm, RecordsStarsPaysNewStarsUnlocksAndSetsTheReturnMode) {
    struct Row {
        const char* run;
        int played, top, stored, stars, count;
        int paid, topAfter, best, mode;
        bool noStarShown;  // "tb40" instead of the pay
        const char* sdkCall;
    };
    const Row rows[] = {
        {"first win, 0 stars", 5, 5, 0, 0, 33, 500, 6, 1, 2, false, nullptr},
        {"replay, no new stars", 5, 10, 3, 2, 33, 0, 10, 3, 3, true, nullptr},
        {"older level, two new stars", 5, 10, 1, 3, 33, 1000, 10, 3, 3, false, nullptr},
        {"last level", 33, 33, 0, 3, 33, 1500, 33, 3, 0, false, nullptr},
        {"newest level, top 30", 30, 30, 0, 1, 33, 500, 31, 1, 2, false, "logFinishTutorial(\"UnlockLevel_30\")"},
        {"newest level, top 300", 300, 300, 2, 2, 400, 0, 301, 2, 2, true, "logFinishLevel(\"PassLevel_300\")"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.run);
        fresh(r.run);
        levelCount = r.count;
        runLevel(r.played, r.top, r.stored, r.stars);
        const int energy = GameData::getInstance()->towerPower;
        qel::UIFormWinCoin_B* win = openWin();
        ASSERT_NE(win, nullptr);
        LevelManager* lm = LevelManager::getInstance();
        EXPECT_EQ(secondGold(), r.paid);
        EXPECT_EQ(win->rewardGold(), r.paid);
        EXPECT_EQ(lm->currentLevel, r.topAfter);
        EXPECT_EQ(lm->levelStars[size_t(r.played - 1)], r.best);
        EXPECT_EQ(shown(win, "tb40"), r.noStarShown);
        EXPECT_EQ(shown(win, "tb29"), !r.noStarShown);
        EXPECT_TRUE(shown(win, "bt1"));  // no video offer: nothing ready
        EXPECT_FALSE(shown(win, "bt6"));
        EXPECT_FALSE(shown(win, "bt10"));
        const std::string calls = gdtest::tavo::takeCalls();
        for (const char* m : {"logFinishTutorial", "logFinishLevel"}) {
            const bool expected = r.sdkCall && std::string(r.sdkCall).rfind(m, 0) == 0;
            EXPECT_EQ(calls.find(m) != std::string::npos, expected) << calls;
        }
        if (r.sdkCall) {
            EXPECT_NE(calls.find(r.sdkCall), std::string::npos) << calls;
        }
        // The stars show one after another from 0.5 s on.
        const int starsShown = std::max(r.stars, 1);
        gdtest::uiFrames(360);  // the stars, and the stage bar's fill that holds the touches back
        for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(win, "or" + std::to_string(64 + i)), i < starsShown) << i;

        gdtest::uiTap(element(win, "bt1"));
        EXPECT_EQ(lm->mapReturnMode, r.mode);
        EXPECT_EQ(lm->allLevelsCompleted, r.played == r.count);
        EXPECT_EQ(host.transitions, 1);
        EXPECT_EQ(GameData::getInstance()->towerPower, energy);
    }
}

TEST_F(WinForm, TheFirstTwelveLevelsShowTheStageBarWithoutVideoLaterOnesTheHouseBanner) {
    results.video = true;
    for (int top : {12, 13}) {
        SCOPED_TRACE(top);
        results.calls.clear();
        runLevel(top, top, 0, 2);
        qel::UIFormWinCoin_B* win = openWin();
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(results.called("stage bar " + std::to_string(top)), top == 12);
        EXPECT_EQ(results.called("house banner"), top == 13);
        EXPECT_EQ(win->isAdOffered(), top == 13);
        EXPECT_EQ(shown(win, "bt6"), top == 13);
        EXPECT_EQ(shown(win, "bt5"), top == 13);
        EXPECT_EQ(shown(win, "bt1"), top == 12);
        fresh("stage" + std::to_string(top));
    }
}

TEST_F(WinForm, AWatchedVideoMultipliesThePayOnceAndLeavesASecondLater) {
    struct Row {
        int declined;
        const char* button;
        int multiplier, total;
    };
    for (const Row& r : {Row{0, "bt6", 2, 2000}, Row{3, "bt10", 5, 5000}}) {
        SCOPED_TRACE(r.button);
        fresh(r.button);
        results.video = true;
        GameData::getInstance()->setNewSaveData(NEW_SAVE_WIN_MULT_NOT_CLICK, r.declined);
        runLevel(20, 20, 0, 2);
        qel::UIFormWinCoin_B* win = openWin();
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->adMultiplier(), r.multiplier);
        EXPECT_EQ(GameData::getInstance()->getNewSaveData(NEW_SAVE_WIN_MULT_NOT_CLICK), 0);
        EXPECT_TRUE(shown(win, r.button));
        EXPECT_FALSE(shown(win, r.multiplier == 5 ? "bt6" : "bt10"));
        EXPECT_EQ(secondGold(), 1000);

        gdtest::uiTap(element(win, r.button));
        EXPECT_TRUE(results.called("video 10"));
        EXPECT_FALSE(element(win, r.button)->isVisible());  // off while the video plays
        gdtest::uiTap(element(win, r.button));
        EXPECT_EQ(results.waitingVideos[10], 1);  // one video asked for
        results.answerVideo(10, true, "RewardAD_WinCoin");
        EXPECT_EQ(secondGold(), r.total);
        EXPECT_EQ(win->rewardGold(), r.total);
        // A second result (a repeated callback) pays nothing and does not compound.
        results.answerVideo(10, true, "RewardAD_WinCoin");
        EXPECT_EQ(secondGold(), r.total);
        EXPECT_EQ(win->rewardGold(), r.total);
        EXPECT_EQ(host.transitions, 0);
        gdtest::uiFrames(61);
        EXPECT_EQ(host.transitions, 1);
    }
}

TEST_F(WinForm, AVideoThatEndsEarlyGivesTheOfferBackAndALaterUnaskedResultPaysNothing) {
    results.video = true;
    runLevel(20, 20, 0, 1);
    qel::UIFormWinCoin_B* win = openWin();
    ASSERT_NE(win, nullptr);
    // A result with no video asked for pays nothing.
    results.answerVideo(10, true, "RewardAD_WinCoin");
    EXPECT_EQ(secondGold(), 500);
    gdtest::uiTap(element(win, "bt6"));
    gdtest::uiFrames(20);  // the video plays
    EXPECT_FALSE(shown(win, "bt6"));
    results.answerVideo(10, false, "RewardAD_WinCoin");
    gdtest::uiFrames(20);
    EXPECT_TRUE(shown(win, "bt6"));
    EXPECT_EQ(secondGold(), 500);
    gdtest::uiTap(element(win, "bt6"));
    results.answerVideo(10, true, "RewardAD_WinCoin");
    EXPECT_EQ(secondGold(), 1000);
}

TEST_F(WinForm, DecliningTheOfferOnTheNewestLevelIsCountedAndTheFourthOfferIsTheLargeOne) {
    results.video = true;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        runLevel(20 + round, 20 + round, 0, 1);
        qel::UIFormWinCoin_B* win = openWin();
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->adMultiplier(), round == 3 ? 5 : 2);
        gdtest::uiTap(element(win, "bt5"));
        EXPECT_EQ(GameData::getInstance()->getNewSaveData(NEW_SAVE_WIN_MULT_NOT_CLICK), round == 3 ? 1 : round + 1);
        closeLevel();
    }
}

TEST_F(WinForm, TheFirstLevelsLeadStraightIntoTheNextLevelLaterOnesToTheMap) {
    for (int played : {2, 3}) {
        SCOPED_TRACE(played);
        fresh(std::to_string(played));
        runLevel(played, played, 0, 3);
        const int energy = GameData::getInstance()->towerPower;
        qel::UIFormWinCoin_B* win = openWin();
        ASSERT_NE(win, nullptr);
        gdtest::uiFrames(360);  // the stage bar's fill holds the touches back
        gdtest::uiTap(element(win, "bt1"));
        ASSERT_TRUE(host.next);
        host.next();
        LevelManager* lm = LevelManager::getInstance();
        if (played + 1 <= 3) {
            EXPECT_EQ(switchedTo, std::vector<int>{4});
            EXPECT_EQ(lm->playingLevel, played + 1);
            EXPECT_EQ(lm->mapReturnMode, 0);
            EXPECT_FALSE(GameData::getInstance()->newLevelUnlocked);
        } else {
            EXPECT_EQ(switchedTo, std::vector<int>{3});
            EXPECT_EQ(lm->mapReturnMode, 2);
        }
        EXPECT_EQ(GameData::getInstance()->towerPower, energy);  // no energy for the next level
    }
}

// The best score reaches the store with the form's save: a fresh read right after the form opened has it
// (it was written only with a later save before).
TEST_F(WinForm, TheBestScoreIsSavedWithTheStarsAndTheUnlock) {
    runLevel(7, 7, 0, 2, 4321);
    ASSERT_NE(openWin(), nullptr);
    LevelManager::resetInstanceForTests();
    LevelManager* lm = LevelManager::getInstance();
    lm->load();
    EXPECT_EQ(lm->levelScores[6], 4321);
    EXPECT_EQ(lm->levelStars[6], 2);
    EXPECT_EQ(lm->currentLevel, 8);
}

TEST_F(WinForm, WithNoRunningLevelItLogsAndClosesAndRecordsNothing) {
    LevelManager* lm = LevelManager::getInstance();
    lm->load();
    lm->currentLevel = lm->playingLevel = 5;
    ui().popUpFormByName("win_b", false);
    gdtest::uiFrames(3);
    EXPECT_FALSE(ui().isPopUpFormExit("win_b"));
    EXPECT_EQ(secondGold(), 0);
    EXPECT_EQ(lm->currentLevel, 5);
}

}  // namespace
}  // namespace resultstest
