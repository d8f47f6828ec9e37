// The ads object: interstitial pacing (the 10 s gap, the remote after-level rules, the ad-hint rule,
// removed ads), rewarded videos with the waiting form, banners, background and foreground, the ad
// callbacks, the back ads; and the rewarded-video button nodes with their polling schedule.
#include <gtest/gtest.h>

#include "common/StartupConfig.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "pay_fixture.h"
#include "qelCore/config/GlobleConfig.h"
#include "shop/ADWithLoadingBtnNode.h"

namespace gdtest {
namespace {

// Plays through what the ads object sends to the SDK and what it counts, saves and remembers about
// it. Two clocks are in play: tests add seconds to now for gaps and absences, while frames() steps
// the director, which releases delayed requests and polls. The SDK is a recorder whose answers are
// set beforehand and whose call log is emptied when read, so a test often reads it once just to
// clear it. The shop's UI is replaced by callbacks, and a second fixture builds fake buttons on
// them for the video button nodes. Several tests drop the ads instance or start a fresh process to
// separate saved state from state in memory.
class AdsTest : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        startGame();
    }
    // The value's text picks the query it answers: "true" and "false" go to the Boolean one,
    // anything else to the Int one. So ("win_showads_level", "5") answers
    // getRemoteConfigInt:win_showads_level.
    void remote(const std::string& key, const std::string& value) {
        const bool flag = value == "true" || value == "false";
        tavo::setAnswer(std::string(flag ? "getRemoteConfigBoolean:" : "getRemoteConfigInt:") + key, value);
    }
    // What reached the SDK besides the analytics events.
    std::string sdkCalls() {
        // Reading empties the log, so a call that ignores the result clears whatever came before.
        // The remaining lines are joined without a trailing line break, which allows comparison
        // with plain text.
        std::string out;
        std::istringstream in(tavo::takeCalls());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("trackEvent", 0) == 0 || line.rfind("getRemoteConfig", 0) == 0) continue;
            out += (out.empty() ? "" : "\n") + line;
        }
        return out;
    }
    // Whatever the trait is called, the tests use it as the count that goes up by one when an
    // after-level interstitial is sent.
    int afterLevelCount() { return behaviour().trait(qel::RDGameTrait::RewardVideosStarted); }
};

TEST_F(AdsTest, AnInterstitialWaitsTenSecondsAfterAnythingThatLeftTheGame) {
    // Each stamp is a different way to start the same ten-second gap.
    struct Case {
        const char* what;
        std::function<void(ADs&)> stamp;
    } cases[] = {
        {"rewarded video", [](ADs& a) { a.showRewardAD(ADs::kFreeVideoTag, 3); }},
        {"rating", [](ADs& a) { a.PlayerRate(); }},
        {"background", [](ADs& a) {
             a.enterBackground();
             a.enterForeground();
         }},
        {"purchase", [](ADs& a) { a.PlayerPay(60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance forgets the previous case's last ad time, and the jump of 100 s keeps the
        // stamp itself clear of any gap.
        ADs::resetInstanceForTests();
        now += 100;
        c.stamp(ads());
        sdkCalls();
        const int counted = afterLevelCount();
        now += 9.9;
        ads().showAds(ADs::kPassLevelTag, 0);
        // A request with delay 0 still goes out from the scheduler, so a few frames have to pass
        // before silence proves a refusal.
        frames(4);
        EXPECT_EQ(sdkCalls(), "");
        EXPECT_EQ(afterLevelCount(), counted);
        // The gap counts when the request fires, not when it was made.
        ads().showAds(ADs::kPassLevelTag, 0);
        // The request was made 9.9 s after the stamp and fires at 10 s. The gap is therefore
        // inclusive: exactly ten seconds is enough.
        now += 0.1;
        frames(4);
        EXPECT_EQ(sdkCalls(), "showFullAd(\"passlevel\")");
        EXPECT_EQ(afterLevelCount(), counted + 1);
        EXPECT_DOUBLE_EQ(ads().lastAdTime, now);
        // And the interstitial itself starts a new gap.
        now += 5;
        ads().showAds(ADs::kPassLevelTag, 0);
        frames(4);
        EXPECT_EQ(sdkCalls(), "");
    }
}

TEST_F(AdsTest, TheDelayOfARequestIsWaitedOnTheDirectorsClock) {
    now += 100;
    ads().showAds(ADs::kPassLevelTag, 1.0f);
    // At 1/60 s a frame, 59 frames stay just under the delay of one second and 62 are past it,
    // which leaves room for rounding.
    frames(59);
    EXPECT_EQ(sdkCalls(), "");
    frames(3);
    EXPECT_EQ(sdkCalls(), "showFullAd(\"passlevel\")");
}

TEST_F(AdsTest, AfterLevelInterstitialsFollowTheRemoteRules) {
    remote("win_showads", "true");
    remote("lose_showads", "true");
    remote("win_showads_level", "5");
    remote("win_showads_times", "2");
    remote("lose_showads_level", "5");
    remote("lose_showads_times", "1");
    auto& uba = qel::UserBehaviorAnalyze::getInstance();
    // The level flag relaxes the level rule for a win: with it level 5 meets a limit of 5, without
    // it 6 is needed. A loss needs more than the limit even with the flag. The counter must have
    // reached the remote count in either case.
    struct Case {
        const char* what;
        bool win, levelFlag;
        int level, counter;
        bool switchOn, adsShown, shows;
    } cases[] = {
        {"win at the level and the count", true, true, 5, 2, true, true, true},
        {"win one level lower", true, true, 4, 2, true, true, false},
        {"win without the level flag needs one more", true, false, 5, 2, true, true, false},
        {"win without the level flag, one more", true, false, 6, 2, true, true, true},
        {"win one short of the count", true, true, 9, 1, true, true, false},
        {"switch off", true, true, 9, 9, false, true, false},
        {"ads removed", true, true, 9, 9, true, false, false},
        {"loss at the level", false, true, 5, 1, true, true, false},
        {"loss above the level", false, true, 6, 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ADs::resetInstanceForTests();
        ads().setAdsDisplay(c.adsShown);
        remote(c.win ? "win_showads" : "lose_showads", c.switchOn ? "true" : "false");
        LevelManager::getInstance()->currentLevel = c.level;
        // Passing true sets the counter for this result back to zero and each call with false adds
        // one, so the counter holds exactly c.counter when the level ends.
        uba.recordWinOrLoseBehavior(c.win, true);
        for (int i = 0; i < c.counter; ++i) uba.recordWinOrLoseBehavior(c.win, false);
        // The daily number keeps growing through the cases, so only its difference is checked.
        const int adsToday = gd().passLvVideoAdTimes;
        now += 100;
        sdkCalls();
        ads().showADsForPass(c.win, c.levelFlag);
        frames(4);
        EXPECT_EQ(sdkCalls(), c.shows ? "showFullAd(\"passlevel\")" : "");
        // Showing an ad uses the counter up; a refusal leaves it as it was, so the next level end
        // can still qualify.
        EXPECT_EQ(uba.getWinOrLoseTimes(c.win), c.shows ? 0 : c.counter);
        EXPECT_EQ(gd().passLvVideoAdTimes, adsToday + (c.shows ? 1 : 0));
        // The case that turned the switch off must not affect the ones after it.
        remote(c.win ? "win_showads" : "lose_showads", "true");
    }
}

TEST_F(AdsTest, AfterTheAdHintOnlyEveryThirdEligibleLevelEndShowsAnInterstitial) {
    remote("win_showads", "true");
    remote("win_showads_level", "1");
    remote("win_showads_times", "1");
    ads().setIsFirstShowFull(true);
    auto& uba = qel::UserBehaviorAnalyze::getInstance();
    std::string shown;
    for (int i = 0; i < 6; ++i) {
        // The remote count is 1, so one recorded win makes each round eligible, and the 100 s that
        // follow keep the gap out of the result.
        uba.recordWinOrLoseBehavior(true, false);
        now += 100;
        ads().showADsForPass(true, true);
        frames(4);
        shown += sdkCalls().empty() ? "-" : "A";
        // The win counter is spent on the rounds without an ad as well, so skipping is decided by
        // a separate counter.
        EXPECT_EQ(uba.getWinOrLoseTimes(true), 0);
    }
    EXPECT_EQ(shown, "--A--A");
    EXPECT_EQ(disk()["firstShowFullAd"], "b:1");
    // The counter is kept across starts.
    uba.recordWinOrLoseBehavior(true, false);
    ads().showADsForPass(true, true);
    frame();
    // Six rounds brought the skip counter back to 0, so this seventh level end stores 1.
    EXPECT_EQ(disk()["firstDayShowFull"], "i:1");
    ADs::resetInstanceForTests();
    // The new instance has nothing in memory, so the hint flag must come from the saved data.
    EXPECT_TRUE(ads().isFirstShowFull());
}

// The lose video is offered for the playing level only while its own flag (level N at index N - 1) is
// set; no level, or one past the flags, offers none.
TEST_F(AdsTest, TheLoseVideoIsOfferedByThePlayingLevelsOwnFlag) {
    LevelManager* lm = LevelManager::getInstance();
    // Level 2 reads index 1, which is false. Levels 0 and -1 would give a negative index and level
    // 4 one past the end, so these must be turned away before the flags are read.
    lm->loseVideoCanPop = {true, false, true};
    const struct {
        int level;
        bool offered;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The field is cleared for each case, since an earlier offer would otherwise hide a
        // missing write.
        ads().loseVideoDue = false;
        lm->playingLevel = c.level;
        EXPECT_EQ(ads().checkPopLoseVideo(), c.offered);
        EXPECT_EQ(ads().loseVideoDue, c.offered);
    }
}

TEST_F(AdsTest, RemovedAdsRefuseBannersAndInterstitialsButNotRewardedVideos) {
    std::vector<std::string> popped;
    engine::Node waiting;
    std::function<void()> waitEnd;
    // Only the loading form gets a node back. Other names are just recorded, and the null result
    // stands for a form that did not open.
    shopUI.popUp = [&](const std::string& name) -> engine::Node* {
        popped.push_back(name);
        return name == "loading" ? &waiting : nullptr;
    };
    // The callback is kept rather than run, so the test decides when the wait ends.
    shopUI.waitEnd = [&](engine::Node* form, std::function<void()> fn) {
        waitEnd = std::move(fn);
        return form == &waiting;
    };
    ads().showBanner(4);
    // Showing a banner closes the current one first. That is why a refused showBanner further down
    // still leaves a closeBanner call in the log.
    EXPECT_EQ(sdkCalls(), "closeBanner()\nshowBanner(4)");
    ads().setAdsDisplay(false);
    EXPECT_EQ(sdkCalls(), "closeBanner()");
    ads().showBanner(4);
    EXPECT_EQ(sdkCalls(), "closeBanner()");
    now += 100;
    ads().showAds(ADs::kPassLevelTag, 0);
    frames(4);
    EXPECT_EQ(sdkCalls(), "");
    // The refused request leaves nothing on the scheduler that could fire later.
    EXPECT_FALSE(engine::Director::getInstance().getScheduler()->isScheduled("showAds", &ads()));
    tavo::setAnswer("hasPimbraBannerAd", "true");
    engine::Node holder;
    ads().showPimbraBannerAd(&holder);
    // The SDK does have a house banner here, yet with ads removed the object asks and does not
    // show it.
    EXPECT_EQ(sdkCalls(), "hasPimbraBannerAd()");
    // The video still plays after the waiting form: asked once, then shown.
    tavo::setAnswer("hasRewardAd", "true");
    ads().showRewardADWithLoading(ADs::kFreeVideoTag, 6);
    EXPECT_EQ(popped, std::vector<std::string>{"loading"});
    // The mark is up while the waiting form is open and goes down when the wait ends.
    EXPECT_TRUE(ads().resumeAdDue);
    ASSERT_TRUE(waitEnd);
    waitEnd();
    EXPECT_FALSE(ads().resumeAdDue);
    // The end of the wait only queues the video; the call reaches the SDK on the next tick.
    frame();
    EXPECT_EQ(sdkCalls(), "hasRewardAd(\"freevideo\")\nshowRewardAd(\"freevideo\", 6)");
    EXPECT_EQ(ads().waitingRewardRequests(6), 1);
    // No video after the wait: the tip, and no second look.
    tavo::setAnswer("hasRewardAd", "false");
    ads().showRewardADWithLoading(ADs::kFreeVideoTag, 7);
    waitEnd();
    frames(3);
    EXPECT_EQ(sdkCalls(), "hasRewardAd(\"freevideo\")");
    EXPECT_EQ(popped, (std::vector<std::string>{"loading", "loading", "tips_2"}));
    // Both requests that got a waiting form are counted, including the one that ended without a
    // video.
    EXPECT_EQ(behaviour().trait(qel::RDGameTrait::RewardVideoRequests), 2);
    // Without a waiting form: no video.
    shopUI.popUp = [](const std::string&) -> engine::Node* { return nullptr; };
    ads().showRewardADWithLoading(ADs::kFreeVideoTag, 7);
    frames(3);
    EXPECT_EQ(sdkCalls(), "");
    // The no-loading form: on the next tick, without a check.
    ads().showRewardADNoLoading(ADs::kFreeVideoTag, 10);
    EXPECT_EQ(sdkCalls(), "");
    frame();
    EXPECT_EQ(sdkCalls(), "showRewardAd(\"freevideo\", 10)");
}

TEST_F(AdsTest, TheHouseBannerCoversTheFrameWidthAsHighAsItsHolder) {
    // The frame is 540 wide for a design of 720, a scale of 0.75. The holder's 100 becomes 75, and
    // the banner's top is at 960 - 75 = 885.
    fw::GlobleConfig::getInstance().designSize = engine::Size(720, 1280);
    StartupConfig::getInstance().init(540, 960);
    shopUI.rect = [](engine::Node*) { return engine::Rect(0, 0, 720, 100); };
    engine::Node holder;
    ads().showPimbraBannerAd(&holder);
    // With no answer set the object asks once and shows nothing. A missing holder ends the same
    // way below, even when a banner is available.
    EXPECT_EQ(sdkCalls(), "hasPimbraBannerAd()");
    tavo::setAnswer("hasPimbraBannerAd", "true");
    ads().showPimbraBannerAd(nullptr);
    ads().showPimbraBannerAd(&holder);
    EXPECT_EQ(sdkCalls(),
              "hasPimbraBannerAd()\nhasPimbraBannerAd()\nshowPimbraBannerAd(0, 885, 540, 75, \"pimbra/pimbra.json\")");
    // The native banner has the same scaled size but is placed at y = 0.
    ads().showNative(&holder);
    EXPECT_TRUE(ads().nativeBannerShown);
    EXPECT_EQ(sdkCalls(), "showNativeBanner(\"native\", 0, 0, 540, 75, \"config.json\")");
    ads().closeNativeBanner("native");
    EXPECT_FALSE(ads().nativeBannerShown);
}

TEST_F(AdsTest, BackgroundSwitchesCausedByAnAdAreTold) {
    now += 100;
    ads().PlayerRate();
    const double rated = now;
    now += 1.0;
    // Leaving one second after the rating counts as caused by it: the ad mark goes up and the last
    // ad time stays at the moment of the rating.
    ads().enterBackground();
    EXPECT_TRUE(ads().adOnScreen);
    EXPECT_DOUBLE_EQ(ads().lastAdTime, rated);
    // An absence of 60 s is over the 40 s limit, so only the ad mark can be what keeps the resume
    // from being due.
    now += 60;
    ads().enterForeground();
    EXPECT_FALSE(ads().resumeAdDue) << "an ad was on screen";
    EXPECT_FALSE(ads().inBackground);
    // The ad closes; a switch no ad caused stamps the time; a long absence marks the resume.
    fireSdk("awd\t2\tfreevideo");
    frame();
    EXPECT_FALSE(ads().adOnScreen);
    now += 10;
    ads().enterBackground();
    // With no ad to blame, going to the background itself starts the ten-second gap.
    EXPECT_DOUBLE_EQ(ads().lastAdTime, now);
    now += 40.0;
    ads().enterForeground();
    EXPECT_FALSE(ads().resumeAdDue) << "40 s is not more than 40 s";
    // The absence is measured from this new switch, so the earlier 40 s do not add to the 40.5.
    ads().enterBackground();
    now += 40.5;
    ads().enterForeground();
    EXPECT_TRUE(ads().resumeAdDue);
}

TEST_F(AdsTest, TheAdCallbacksMarkTheScreenAndCountClosedInterstitials) {
    fireSdk("aws\t1\tpasslevel");
    frame();
    EXPECT_TRUE(ads().adOnScreen);
    // Several events can arrive in one text, one per line with tabs between the parts. Of these
    // three only one adds to the interstitial count; the rewarded video's line does not.
    fireSdk("awc\t1\tpasslevel\nawd\t1\tpasslevel\nawd\t2\tfreevideo");
    frame();
    EXPECT_FALSE(ads().adOnScreen);
    EXPECT_EQ(behaviour().trait(qel::RDGameTrait::InterstitialsToday), 1);
    // The gift configuration holds the same number and must stay in step with the trait.
    EXPECT_EQ(BeginnerGiftConfig::getInstance().interstitialsToday, 1);
    // Saved with the day: a new run reads it back.
    freshProcess();
    qel::UserBehaviorAnalyze::getInstance().init();
    EXPECT_EQ(behaviour().trait(qel::RDGameTrait::InterstitialsToday), 1);
}

TEST_F(AdsTest, RemoveAdsOfferOnceADayBackAdsAndTheSavedAdsFlag) {
    EXPECT_TRUE(ads().isCanPopRemoveAD());
    // Asking uses up the day's offer, so a caller must ask only when it is ready to show it.
    EXPECT_FALSE(ads().isCanPopRemoveAD());
    now += kOneDay;
    EXPECT_TRUE(ads().isCanPopRemoveAD());
    // The result is the back ad type for the form's name, and 0 means none. gift_10 and gift_9
    // give different types, so names must be told apart in full.
    EXPECT_EQ(ADs::isNeendPopBackADForBackBtn("gift_10"), 4);
    EXPECT_EQ(ADs::isNeendPopBackADForBackBtn("mail_box"), 1);
    EXPECT_EQ(ADs::isNeendPopBackADForBackBtn("gift_9"), 7);
    EXPECT_EQ(ADs::isNeendPopBackADForBackBtn("shop"), 0);
    ads().registerBackADType(ADs::ENTER_FORM_MAIL_BOX);
    EXPECT_EQ(ads().backADType, ADs::ENTER_FORM_MAIL_BOX);
    // The player data saves and loads the flag through the ads object.
    ads().setAdsDisplay(false);
    gd().save(GAME_DATA_SAVE_AD_BANNER);
    EXPECT_EQ(disk()["IsDisplayAD_Full_banner"], "b:0");
    freshProcess();
    // The ads object is created before the load, because the load hands the saved flag to it.
    ADs::getInstance();
    GameData::getInstance()->load();
    EXPECT_FALSE(ads().isAdsDisplay());
    // A fresh process has made no offer yet, but removed ads rule it out.
    EXPECT_FALSE(ads().isCanPopRemoveAD());
}

// ---- the video button nodes ----

// A widget of the fake UI: a button with a tap callback and a touch switch.
class FakeButton : public engine::Node {
public:
    // The name matters, because tests and nodes find their buttons by it.
    static FakeButton* make(const std::string& name) {
        auto* b = engine::createNode<FakeButton>();
        b->setName(name);
        return b;
    }
    // A tap as the player makes it: only on a visible button that takes touches.
    void tap() {
        if (isVisible() && touchable && onTap) onTap();
    }
    std::function<void()> onTap;
    // Switched through the UI callbacks. A tap needs this and visibility, so tests can check the
    // two separately.
    bool touchable = true;
    bool ticked = false;
    // Tests call this to act as the player changing the box. It does not alter ticked, which keeps
    // the state given when the box was set up.
    std::function<void()> onChange;
};

class ButtonNodeTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        TestShopServices& ui = shopUI;
        ui.control = [this](const std::string& layout, const std::string& control) -> engine::Node* {
            // The request is recorded before the decision to fail, so it can be checked even when
            // no control is made.
            built.push_back(layout + "/" + control);
            if (!makeControl) return nullptr;
            auto* c = engine::Node::create();
            c->setName(control);
            // Buttons hang one level below the control, so looking only at direct children would
            // miss them.
            auto* inner = engine::Node::create();
            c->addChild(inner);
            for (const char* b : {"bt1", "bt2", "bt3"}) inner->addChild(FakeButton::make(b));
            auto* look = engine::Node::create();
            look->setName("or9");
            // The waiting look starts hidden; seeing it later means the node turned it on.
            look->setVisible(false);
            inner->addChild(look);
            return c;
        };
        // or9 is a plain node, so it is not reported as a button.
        ui.button = [](engine::Node* n) { return dynamic_cast<FakeButton*>(n) != nullptr; };
        ui.tap = [](engine::Node* n, std::function<void()> fn) {
            auto* b = dynamic_cast<FakeButton*>(n);
            if (b) b->onTap = std::move(fn);
            return b != nullptr;
        };
        ui.touch = [](engine::Node* n, bool on) {
            if (auto* b = dynamic_cast<FakeButton*>(n)) b->touchable = on;
        };
        ui.enter = [this](engine::Node*) { ++enterActions; };
        ui.checkBox = [](engine::Node* n, bool ticked, std::function<void()> fn) {
            auto* b = dynamic_cast<FakeButton*>(n);
            if (!b) return false;
            b->ticked = ticked;
            b->onChange = std::move(fn);
            return true;
        };
        scene = engine::Scene::create();
        // The scene has to be running before nodes are added to it, since their delays and polls
        // depend on the director's schedule.
        engine::Director::getInstance().runWithScene(scene);
        frame();
    }
    FakeButton* button(engine::Node* node, const char* name) {
        return dynamic_cast<FakeButton*>(ShopServices::get().findElement(node, "", name));
    }
    engine::Node* look(engine::Node* node) { return ShopServices::get().findElement(node, "", "or9"); }
    void videoReady(bool ready) { tavo::setAnswer("hasRewardAd", ready ? "true" : "false"); }
    // This empties the log too, so each call gives the number of checks since the last read.
    int asked() {
        const std::string calls = tavo::takeCalls();
        int n = 0;
        for (size_t p = 0; (p = calls.find("hasRewardAd", p)) != std::string::npos; ++p) ++n;
        return n;
    }
    // Seconds of the director's clock at 1/60 s a frame.
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    engine::Scene* scene = nullptr;
    bool makeControl = true;
    std::vector<std::string> built;
    int enterActions = 0;
};

TEST_F(ButtonNodeTest, AReadyVideoShowsTheButtonWhichTakesTapsAfterAShortDelay) {
    videoReady(true);
    int runs = 0;
    // The video is ready at once, so the button shows and the waiting look stays hidden from the
    // start.
    auto* node = ADWithLoadingBtnNode::create([&runs] { ++runs; });
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    EXPECT_EQ(built, std::vector<std::string>{"ad_double/or12"});
    FakeButton* bt = button(node, "bt2");
    ASSERT_NE(bt, nullptr);
    EXPECT_TRUE(bt->isVisible());
    EXPECT_FALSE(look(node)->isVisible());
    bt->tap();
    EXPECT_EQ(runs, 0) << "not before 0.3 s";
    seconds(0.25f);
    bt->tap();
    EXPECT_EQ(runs, 0);
    // The total is now 0.35 s, just past the delay of 0.3 s that the tap at 0.25 s did not clear.
    seconds(0.1f);
    bt->tap();
    EXPECT_EQ(runs, 1);
    // The video went away since: a tap shows the waiting look and polls, and never runs the action later.
    videoReady(false);
    bt->tap();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(bt->isVisible());
    EXPECT_TRUE(look(node)->isVisible());
    videoReady(true);
    // The poll comes 5 s after the failed tap. It brings the button back, but the player has to
    // tap again for the action to run.
    seconds(5.1f);
    EXPECT_TRUE(bt->isVisible());
    EXPECT_EQ(runs, 1);
}

TEST_F(ButtonNodeTest, WithoutAVideoTheNodePollsAtFiveTenAndFifteenSeconds) {
    videoReady(false);
    int runs = 0;
    auto* node = ADWithLoadingBtnNode::create([&runs] { ++runs; });
    scene->addChild(node);
    FakeButton* bt = button(node, "bt2");
    // The first check is made as the node is created and added, before any poll.
    EXPECT_EQ(asked(), 1);
    EXPECT_FALSE(bt->isVisible());
    // The button is hidden and also takes no touches, so a later change of visibility alone would
    // not make it work.
    EXPECT_FALSE(bt->touchable);
    EXPECT_TRUE(look(node)->isVisible());
    EXPECT_EQ(enterActions, 1);
    // A video turns up at 7 s: seen by the poll at 10 s.
    seconds(4.9f);
    EXPECT_EQ(asked(), 0);
    seconds(0.2f);
    EXPECT_EQ(asked(), 1);  // 5 s
    seconds(2.0f);
    videoReady(true);
    EXPECT_FALSE(bt->isVisible());
    // This brings the clock to 9.8 s. The video has been ready since 7.1 s, but nothing looks
    // until the next poll.
    seconds(2.7f);
    EXPECT_EQ(asked(), 0);
    seconds(0.4f);
    EXPECT_EQ(asked(), 1);  // 10 s
    EXPECT_TRUE(bt->isVisible());
    EXPECT_TRUE(bt->touchable);
    EXPECT_FALSE(look(node)->isVisible());
    EXPECT_EQ(runs, 0) << "a poll never runs the action";
    // Ten more seconds cover the time at which the poll at 15 s would have come.
    seconds(10);
    EXPECT_EQ(asked(), 0) << "the poll stops at the first video";
    bt->tap();
    EXPECT_EQ(runs, 1);
}

TEST_F(ButtonNodeTest, ThreePollsWithoutAVideoLeaveTheWaitingLookForGood) {
    videoReady(false);
    int runs = 0;
    auto* node = ADWithLoadingBtnNode::create([&runs] { ++runs; });
    scene->addChild(node);
    FakeButton* bt = button(node, "bt2");
    // Clears the check made at the start, so the next count holds polls only.
    asked();
    // Polls fall at 5, 10 and 15 s. Waiting past 20 s would reveal a fourth.
    seconds(20.1f);
    EXPECT_EQ(asked(), 3);
    seconds(30);
    EXPECT_EQ(asked(), 0);
    videoReady(true);
    seconds(30);
    EXPECT_FALSE(bt->isVisible());
    // The tap goes to a hidden button, so the action stays out of reach although a video is now
    // ready.
    bt->tap();
    EXPECT_EQ(runs, 0);
}

TEST_F(ButtonNodeTest, AMissingControlMakesAnEmptyNode) {
    makeControl = false;
    // A ready video rules out the lack of one as the reason for the empty node.
    videoReady(true);
    auto* node = ADWithLoadingBtnNode::create([] {});
    ASSERT_NE(node, nullptr);
    // Callers get a real node without children, not null, so they can add it to a scene as usual.
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(node->getControl(), nullptr);
    auto* group = CheckDoubleADBtnGroupNode::create([] {}, [] {});
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getChildrenCount(), 0u);
}

TEST_F(ButtonNodeTest, TheCheckBoxChoosesWhichOfTheTwoButtonsIsOffered) {
    std::string ran;
    auto* group = CheckDoubleADBtnGroupNode::create([&ran] { ran += "a"; }, [&ran] { ran += "b"; });
    scene->addChild(group);
    EXPECT_EQ(built.back(), "node_list/or9");
    FakeButton* b1 = button(group, "bt1");
    FakeButton* b2 = button(group, "bt2");
    FakeButton* box = button(group, "bt3");
    EXPECT_TRUE(b1->isVisible());
    EXPECT_FALSE(b2->isVisible());
    EXPECT_FALSE(box->ticked);
    b1->tap();
    // Both buttons are tapped each time. The hidden one ignores it, so the text records which
    // action was on offer.
    b2->tap();
    EXPECT_EQ(ran, "a");
    box->onChange();
    EXPECT_FALSE(b1->isVisible());
    EXPECT_TRUE(b2->isVisible());
    b1->tap();
    b2->tap();
    EXPECT_EQ(ran, "ab");
    // A second change goes back to the first button, so the choice follows a toggle and not a
    // one-time switch.
    box->onChange();
    EXPECT_TRUE(b1->isVisible());
    EXPECT_FALSE(b2->isVisible());
    // This turns on both visibility and touch for the named button, whatever the check box last
    // chose.
    group->setBtnVisible("bt2", true);
    EXPECT_TRUE(b2->isVisible() && b2->touchable);
    group->setBtnVisible("or9", true);  // no button: nothing
}

}  // namespace
}  // namespace gdtest
