// Rewarded-video results: the event of each placement, the statistics, the video count of the behaviour
// store and the daily video mission; results without a request; two results in one frame.
#include <gtest/gtest.h>

#include "pay_fixture.h"

namespace gdtest {
namespace {

std::string rr(bool ok, int placement) { return std::string("rr\t") + (ok ? "true" : "false") + "\t" + std::to_string(placement); }

class VideoTest : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        startGame();
        for (const char* e : {"RewardAD_ADRevival", "RewardAD_DoubleAD", "RewardAD_FreeTowerEnergy", "RewardAD_WatchAD",
                              "RewardAD_WatchAD_Form", "RewardAD_Retry", "RewardAD_WinCoin", "RewardAD_WinCoin_Turntable",
                              "RewardAD_WinCoin_Tips", "RewardAD_Lose_Video", "RewardAD_Mission_Video",
                              "RewardAD_SingIn7Day_Video", "RewardAD_MailGetDouble_Video", "UpdateMapSaleProducts",
                              "UpdateDailyTaskUI"})
            listen(e, log);
    }
    // The video as a screen asks for it (the SDK double starts nothing by itself).
    void request(int placement) { ads().showRewardAD(ADs::kFreeVideoTag, placement); }
    int watched() { return behaviour().trait(qel::RDGameTrait::VideosWatched); }
    std::string events() {
        std::string s;
        for (const auto& r : log.runs) s += (s.empty() ? "" : " ") + r;
        return s;
    }
    std::string statsSent() {
        std::string calls = tavo::takeCalls(), out;
        size_t p = 0;
        while ((p = calls.find("trackEvent(\"", p)) != std::string::npos) {
            p += 12;
            const size_t e = calls.find('"', p);
            out += (out.empty() ? "" : " ") + calls.substr(p, e - p);
        }
        return out;
    }
    EventLog log;
};

TEST_F(VideoTest, EachPlacementFiresItsEventsThenCountsTheVideo) {
    struct Case {
        int placement;
        const char* stats;
        const char* events;
    } cases[] = {
        {0, "show_revivalvideo_success", "RewardAD_ADRevival:0 UpdateDailyTaskUI:0"},
        {1, "", "RewardAD_DoubleAD:1 UpdateDailyTaskUI:1"},
        {2, "", "RewardAD_FreeTowerEnergy:2 UpdateDailyTaskUI:2"},
        {3, "show_TVvideo_success", "RewardAD_WatchAD:3 UpdateMapSaleProducts:3 UpdateDailyTaskUI:3"},
        {4, "show_TVvideo_success", "RewardAD_WatchAD:4 UpdateMapSaleProducts:4 UpdateDailyTaskUI:4"},
        {5, "show_TVvideo_success", "RewardAD_WatchAD:5 UpdateMapSaleProducts:5 UpdateDailyTaskUI:5"},
        {6, "show_TVvideo_success", "RewardAD_WatchAD_Form:6 UpdateMapSaleProducts:6 UpdateDailyTaskUI:6"},
        {7, "show_retryvideo_success", "RewardAD_Retry:7 UpdateDailyTaskUI:7"},
        {8, "", "RewardAD_DoubleAD:8 UpdateDailyTaskUI:8"},
        {9, "show_starvideo_success", "RewardAD_DoubleAD:9 UpdateDailyTaskUI:9"},
        {10, "", "RewardAD_WinCoin:10 UpdateDailyTaskUI:10"},
        {11, "", "RewardAD_WinCoin_Turntable:11 UpdateDailyTaskUI:11"},
        {12, "", "RewardAD_WinCoin_Tips:12 UpdateDailyTaskUI:12"},
        {13, "", "RewardAD_Lose_Video:13 UpdateDailyTaskUI:13"},
        {14, "", "RewardAD_Mission_Video:14 UpdateDailyTaskUI:14"},
        {15, "", "RewardAD_SingIn7Day_Video:15 UpdateDailyTaskUI:15"},
        {16, "", "RewardAD_MailGetDouble_Video:16 UpdateDailyTaskUI:16"},
        {17, "", "UpdateDailyTaskUI:17"},
        {19, "", "UpdateDailyTaskUI:19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        log.runs.clear();
        request(c.placement);
        EXPECT_EQ(tavo::takeCalls(), "showRewardAd(\"freevideo\", " + std::to_string(c.placement) + ")");
        const int before = watched();
        fireSdk(rr(true, c.placement));
        frame();
        EXPECT_EQ(statsSent(), c.stats);
        EXPECT_EQ(watched(), before + 1);
        EXPECT_EQ(events(), "") << "the events run one tick later";
        frame();
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(VideoTest, AnUnfinishedVideoChangesNothingAndEndsItsRequest) {
    request(7);
    fireSdk(rr(false, 7));
    frames(2);
    EXPECT_EQ(events(), "");
    EXPECT_EQ(watched(), 0);
    EXPECT_EQ(ads().waitingRewardRequests(7), 0);
    fireSdk(rr(true, 7));  // a late success of the same request
    frames(2);
    EXPECT_EQ(events(), "");
}

// Mend: a result that no request waits for grants nothing, and one request is answered once.
TEST_F(VideoTest, AResultWithoutARequestIsIgnoredAndARequestGrantsOnce) {
    fireSdk(rr(true, 3) + "\n" + rr(true, 1));
    frames(2);
    EXPECT_EQ(events(), "");
    EXPECT_EQ(watched(), 0);
    request(3);
    fireSdk(rr(true, 3) + "\n" + rr(true, 3));
    frames(2);
    EXPECT_EQ(events(), "RewardAD_WatchAD:3 UpdateMapSaleProducts:3 UpdateDailyTaskUI:3");
    EXPECT_EQ(watched(), 1);
    // Out of the placements: ignored even when asked for.
    request(20);
    request(-1);
    fireSdk(rr(true, 20) + "\n" + rr(true, -1));
    frames(2);
    EXPECT_EQ(watched(), 1);
}

// Mend: two results in one frame are two grants, each told with its own placement.
TEST_F(VideoTest, TwoResultsInOneFrameAreTwoGrants) {
    request(1);
    request(8);
    request(1);
    fireSdk(rr(true, 1) + "\n" + rr(true, 8) + "\n" + rr(true, 1));
    frame();
    EXPECT_EQ(watched(), 3);
    frame();
    EXPECT_EQ(log.count("RewardAD_DoubleAD"), 3);
    EXPECT_EQ(events(),
              "RewardAD_DoubleAD:1 UpdateDailyTaskUI:1 RewardAD_DoubleAD:8 UpdateDailyTaskUI:8 RewardAD_DoubleAD:1 "
              "UpdateDailyTaskUI:1");
}

// A placement keeps at most 64 waiting requests: more requests than that are not counted, so at most 64
// results of it grant their goods.
TEST_F(VideoTest, APlacementKeepsAtMostSixtyFourWaitingRequests) {
    for (int i = 0; i < ADs::kMaxWaitingRequests + 6; ++i) request(7);
    tavo::takeCalls();
    EXPECT_EQ(ads().waitingRewardRequests(7), 64);
    std::string results;
    for (int i = 0; i < ADs::kMaxWaitingRequests + 6; ++i) results += (i ? "\n" : "") + rr(true, 7);
    fireSdk(results);
    frames(2);
    EXPECT_EQ(watched(), 64);
    EXPECT_EQ(ads().waitingRewardRequests(7), 0);
    // The cap is per placement: another one still waits.
    request(3);
    EXPECT_EQ(ads().waitingRewardRequests(3), 1);
}

TEST_F(VideoTest, AWatchedVideoCountsForTheDailyVideoMission) {
    // Missions count from level 100 on; give the player a video mission for today.
    LevelManager::getInstance()->currentLevel = 120;
    MissionSystem& ms = MissionSystem::getInstance();
    MissionSystem::UserTodayOneMission m;
    m.config.type = MissionSystem::MISSION_WATCH_VIDEO;
    m.config.row = MissionSystem::MISSION_INDEX_VIDEO;
    m.config.target = 5;
    ms.todayMissions[0] = m;
    ms.canCollect = true;
    ms.missionsOpen = true;
    request(19);
    request(19);
    fireSdk(rr(true, 19) + "\n" + rr(true, 19));
    frame();
    EXPECT_EQ(ms.todayMissions[0].progress, 2);
}

TEST_F(VideoTest, ResultsBeforeThePlayerDataLoadedAreHandledAfterItInOrder) {
    addProduct(60, "0.99", false, 0, "buy_60", {{ITEM_GOLD, 100}});
    freshProcess();
    qel::UserBehaviorAnalyze::getInstance().init();
    pl().init();
    listen("RewardAD_Retry", log);
    listen("buy_60", log);
    request(7);
    fireSdk(rr(true, 7) + "\npr\t60\t0");
    frames(2);
    EXPECT_EQ(events(), "");
    EXPECT_EQ(pl().queuedResultCount(), 2u);
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    pl().onPlayerDataLoaded();
    frame();
    EXPECT_EQ(events(), "RewardAD_Retry:7 buy_60:60");
    EXPECT_EQ(gd().gold, 100);
}

// A video watched across a restart (the process was killed or closed while it played): the request was
// saved with its placement, so the result that comes in the next run grants once, and only once; a
// result nobody asked for still grants nothing.
TEST_F(VideoTest, AResultAfterARestartFindsItsSavedRequestAndGrantsOnce) {
    request(7);
    request(3);
    tavo::takeCalls();
    EXPECT_EQ(disk()[ADs::kWaitingRequestsKey], "s:3-1,7-1,");
    freshProcess();
    startGame();
    EventLog after;
    for (const char* e : {"RewardAD_Retry", "RewardAD_WatchAD", "UpdateDailyTaskUI"}) listen(e, after);
    fireSdk(rr(true, 7) + "\n" + rr(true, 7) + "\n" + rr(true, 5));
    frames(2);
    EXPECT_EQ(after.runs, (std::vector<std::string>{"RewardAD_Retry:7", "UpdateDailyTaskUI:7"}));
    EXPECT_EQ(watched(), 1);
    EXPECT_EQ(disk()[ADs::kWaitingRequestsKey], "s:3-1,");
    // The other request waits on into the run after.
    freshProcess();
    startGame();
    EventLog later;
    listen("RewardAD_WatchAD", later);
    fireSdk(rr(true, 3));
    frames(2);
    EXPECT_EQ(later.runs, std::vector<std::string>{"RewardAD_WatchAD:3"});
    EXPECT_EQ(ads().waitingRewardRequests(3), 0);
}

// A damaged list of saved requests answers nothing it does not plainly hold.
TEST_F(VideoTest, UnreadableSavedRequestsAreSkipped) {
    store().setStringForKey(ADs::kWaitingRequestsKey, "7-2,x-1,3-0,99-1,5-1000,4-1-1,5-1,");
    freshProcess();
    startGame();
    EXPECT_EQ(ads().waitingRewardRequests(7), 2);
    EXPECT_EQ(ads().waitingRewardRequests(5), 1);
    for (int p : {3, 4, 99}) EXPECT_EQ(ads().waitingRewardRequests(p), 0) << p;
}

}  // namespace
}  // namespace gdtest
