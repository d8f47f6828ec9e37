// The older level-failed forms "lose" and "video_lose" over a lost fixture level, on the real store: the
// loss counters, which video each offers, the one grant of each video result, the retry through the
// pre-level form, and a lose-video table that has nothing to draw.
#include "data/player/PlayerNeighbours.h"
#include "data/rundata/RDLoseVideoData.h"
#include "data/rundata/RunDataManager.h"
#include "level_screens/entry/EnterItemNode.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "level_screens/older/UIFormLose.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "results_fixture.h"
#include "ui/MoneyShowNode.h"

namespace resultstest {
namespace {

// Opens the older level-failed forms on a lost fixture level and plays the part of the video
// provider by answering the requests they make. What a form offers is settled as it opens, so each
// test prepares the level, the video state and the loss history first. Rewards are then checked in
// the player data, the level manager and the list of shown rewards. Answers are given twice to
// prove that the second one grants nothing.
class OlderLoseForms : public ResultsTest {
protected:
    void TearDown() override {
        // The platform object is a member of this fixture, so the static pointer to it is cleared
        // before the base teardown runs.
        GameData::setPlatform(nullptr);
        ResultsTest::TearDown();
    }
    void SetUp() override {
        ResultsTest::SetUp();
        GameData::setPlatform(&platform);
        qel::RuntimeConfigManager::registerUI<qel::UIFormLose>(qel::UIFormLose::kFormName);
        qel::RuntimeConfigManager::registerUI<qel::UIFormVideo_Lose>(qel::UIFormVideo_Lose::kFormName);
        qel::RuntimeConfigManager::registerUI<qel::UIFormStandby_B>(qel::UIFormStandby_B::kFormName);
        // The editor actions: the forms close through their out actions.
        auto& actions = fw::TavoActionDataManager::getInstance();
        // The action manager is a singleton and keeps its data from one test to the next, so the
        // file is loaded only when no actions are there yet.
        if (actions.getControlActionCount() == 0) {
            ASSERT_TRUE(actions.initWithFile(std::string(GD_ASSETS_DIR) + "/gameaction.bin"));
            fw::TavoActionCreater::getInstance().init();
        }
        fw::UIManager::getInstance().installActionHost();
    }
    // Two losses in a row before this one.
    static void lostTwiceInARow() {
        auto& uba = qel::UserBehaviorAnalyze::getInstance();
        uba.recordContinuousWinOrLoseBehavior(false, true);
        uba.recordContinuousWinOrLoseBehavior(false, false);
        uba.recordContinuousWinOrLoseBehavior(false, false);
    }
    static bool standbyOpen() {
        return fw::UIManager::getInstance().getPopUpForm<qel::UIFormStandby_B>(qel::UIFormStandby_B::kFormName) !=
               nullptr;
    }
    static int gold() { return GameData::getInstance()->gold; }
    AdPlatform platform;
};

TEST_F(OlderLoseForms, TheFailedFormCountsTheLossAndOffersOneVideoOrTheRetryAtOnce) {
    // The first fields set up the run, and the last three are the expected offer: free coins, a
    // retry video, or the pre-level form at once.
    struct Row {
        const char* run;
        int top;
        bool adReady, twiceInARow;
        bool freeVideo, retryVideo, standbyAtOnce;
    };
    // The rows differ from the second one in a single condition each. Without a ready video, or
    // with a top level of 5, the offer goes away and the pre-level form opens. With two losses
    // before, the retry video takes the place of the free coins.
    const Row rows[] = {
        {"no video ready", 10, false, false, false, false, true},
        {"free coins from level 6", 10, true, false, true, false, false},
        {"no free coins up to level 5", 5, true, false, false, false, true},
        {"retry video after two losses in a row", 10, true, true, false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.run);
        fresh(r.run);
        runLevel(4, r.top);
        results.video = r.adReady;
        platform.ad = r.adReady;
        // Recorded before the form opens, because that is when the form looks at the history and
        // picks its video.
        if (r.twiceInARow) lostTwiceInARow();
        auto& ud = engine::UserDefault::getInstance();
        // Read before opening, since opening the form is what counts the loss.
        const int losesBefore = ud.getIntegerForKey("GameLoseTimes", 0);
        qel::UIFormLose* lose = open<qel::UIFormLose>(qel::UIFormLose::kFormName);
        ASSERT_NE(lose, nullptr);
        LevelManager* lm = LevelManager::getInstance();
        EXPECT_EQ(ud.getIntegerForKey("GameLoseTimes", 0), losesBefore + 1);
        // It is 1 even in the row with two earlier losses, so those are kept apart from this
        // counter.
        EXPECT_EQ(lm->continuousFailCount, 1);
        EXPECT_EQ(lm->winStreak, 0);
        EXPECT_EQ(lose->freeVideoOffered(), r.freeVideo);
        EXPECT_EQ(lose->retryVideoOffered(), r.retryVideo);
        EXPECT_EQ(shown(lose, "bt5"), r.freeVideo);
        EXPECT_EQ(shown(lose, "bt6"), r.retryVideo);
        // The plain button shows only when neither video is offered, so a player is never shown it
        // next to a video.
        EXPECT_EQ(shown(lose, "bt1"), !r.freeVideo && !r.retryVideo);
        EXPECT_EQ(standbyOpen(), r.standbyAtOnce);
        if (r.standbyAtOnce) {
            EXPECT_EQ(lm->mapReturnMode, 1);
        }
        EXPECT_TRUE(shown(lose, "bt8"));
        EXPECT_FALSE(shown(lose, "bt3"));
    }
}

// A video result grants once, and only for the video the form asked for.
TEST_F(OlderLoseForms, EachVideoResultGrantsOnce) {
    fresh("free coins");
    runLevel(4, 10);
    results.video = true;
    platform.ad = true;
    qel::UIFormLose* lose = open<qel::UIFormLose>(qel::UIFormLose::kFormName);
    ASSERT_NE(lose, nullptr);
    const int before = gold();
    // A result nobody asked for grants nothing.
    results.answerVideo(5, true, "RewardAD_WatchAD");
    gdtest::uiFrames(2);
    EXPECT_EQ(gold(), before);
    // A double tap: the second one must not ask for another video while the first is still
    // waiting.
    gdtest::uiTap(element(lose, "bt5"));
    gdtest::uiTap(element(lose, "bt5"));
    EXPECT_EQ(results.waitingVideos[5], 1);  // one video per offer
    results.answerVideo(5, true, "RewardAD_WatchAD");
    results.answerVideo(5, true, "RewardAD_WatchAD");
    gdtest::uiFrames(2);
    // Two answers of success came in for one request. Paying both would give 20 more gold, and
    // only 10 is right.
    EXPECT_EQ(gold(), before + 10);
    EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey(GameData::todayKey("FreeAdTimes"), 0), 1);
    EXPECT_NE(fw::UIManager::getInstance().getPopUpForm<fw::UIBase>("mail_get"), nullptr);
    EXPECT_FALSE(shown(lose, "bt5"));

    // The second half repeats the check for the other video. The history of losses makes the form
    // offer the retry, which has its own slot, 7, beside slot 5 of the free coins.
    fresh("retry video");
    runLevel(4, 10);
    results.video = true;
    lostTwiceInARow();
    lose = open<qel::UIFormLose>(qel::UIFormLose::kFormName);
    ASSERT_NE(lose, nullptr);
    ASSERT_TRUE(lose->retryVideoOffered());
    EXPECT_FALSE(standbyOpen());
    gdtest::uiTap(element(lose, "bt6"));
    results.answerVideo(7, true, "RewardAD_Retry");
    results.answerVideo(7, true, "RewardAD_Retry");
    gdtest::uiFrames(2);
    // One prop was granted for two answers, and the pre-level form, closed until now, has opened
    // to start the retry.
    EXPECT_EQ(LevelManager::getInstance()->flyPropFromVideo.size(), 1u);
    EXPECT_TRUE(standbyOpen());
    EXPECT_EQ(LevelManager::getInstance()->mapReturnMode, 1);
}

TEST_F(OlderLoseForms, TheLoseVideoGrantsOneDrawnRewardOrNothingFromAnEmptyDraw) {
    fresh("lose video");
    runLevel(4, 10);
    results.video = true;
    // Ten levels are marked as still allowed to show the video. Level 4 uses index 3, the entry
    // that is false at the end of the run.
    LevelManager::getInstance()->loseVideoCanPop.assign(10, true);
    qel::UIFormVideo_Lose* form = open<qel::UIFormVideo_Lose>(qel::UIFormVideo_Lose::kFormName);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(shown(form, "bt2"));
    EXPECT_FALSE(shown(form, "or9"));
    gdtest::uiTap(element(form, "bt2"));
    EXPECT_EQ(results.waitingVideos[13], 1);
    results.answerVideo(13, true, "RewardAD_Lose_Video");
    results.answerVideo(13, true, "RewardAD_Lose_Video");
    gdtest::uiFrames(60);
    // One entry of the table, granted and shown once.
    const RewardList& granted = qel::SharedUI::shownRewards();
    ASSERT_EQ(granted.size(), 1u);
    // The entry is drawn by weight, so the test can't name the reward in advance. It checks that
    // the granted one equals some entry of the table.
    bool inTable = false;
    for (const qel::LoseVideoRewardItem& item :
         qel::RunDataManager::getInstance().getTable<qel::RDLoseVideoData>(qel::RunDataManager::LOSE_VIDEO)->getItems())
        inTable = inTable || item.reward == granted[0];
    EXPECT_TRUE(inTable);
    EXPECT_FALSE(LevelManager::getInstance()->loseVideoCanPop[3]);
    EXPECT_EQ(fw::UIManager::getInstance().getPopUpForm<qel::UIFormVideo_Lose>(qel::UIFormVideo_Lose::kFormName),
              nullptr);

    // No entry of positive weight: nothing is granted and the form closes (no division by zero).
    auto* empty = new qel::RDLoseVideoData();
    // Put in place before the form opens again, so that its draw meets a table without entries.
    qel::RunDataManager::getInstance().setData(qel::RunDataManager::LOSE_VIDEO, empty);
    form = open<qel::UIFormVideo_Lose>(qel::UIFormVideo_Lose::kFormName);
    ASSERT_NE(form, nullptr);
    const int goldBefore = gold();
    // The value -1 stands for no entry drawn, as 0 would be the index of the first one.
    EXPECT_EQ(form->randReward(), -1);
    gdtest::uiFrames(60);
    EXPECT_EQ(gold(), goldBefore);
}

}  // namespace
}  // namespace resultstest
