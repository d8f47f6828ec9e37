// The double-reward offer "ad_double" against the Java test double of the platform SDK: the video through
// the ad bridge and the payments' video results, the doubled grant (boosters as one-hour entries), the
// day's double count, the new "mail_get", and the grant happening once only for its own video.
#include "features/UIFormDoubleTip.h"
#include "features/UIFormMailTip.h"
#include "game/shared_forms_fixture.h"

namespace gdtest {
namespace {

std::string rr(bool ok, int placement) {
    return std::string("rr\t") + (ok ? "true" : "false") + "\t" + std::to_string(placement);
}

class DoubleTipTest : public SharedFormsTest {
protected:
    void SetUp() override {
        SharedFormsTest::SetUp();
        startGame();
        tavo::setAnswer("hasRewardAd", "true");
    }
    qel::UIFormMailTip* openMailTip(const RewardList& rewards, bool offer) {
        qel::UIFormMailTip* form =
            qel::UIFormMailTip::fromPopUp(fw::UIManager::getInstance().popUpFormByName("mail_get", false));
        if (form) form->initWithRewardData(rewards, false, offer, false);
        return form;
    }
    // "mail_get" with the offer, collected: the offer opens 0.5 s later; its video button is ready.
    qel::UIFormDoubleTip* offerAfterCollect(const RewardList& rewards) {
        qel::UIFormMailTip* tip = openMailTip(rewards, true);
        if (!tip) return nullptr;
        tip->registerStatsCallback([this] { stats += "shown,"; }, [this] { stats += "video,"; },
                                   [this] { stats += "doubled,"; });
        frames(20);
        tap(child(tip, "bt5"));
        frames(40);
        qel::UIFormDoubleTip* offer = fw::UIManager::getInstance().getPopUpForm<qel::UIFormDoubleTip>("ad_double");
        frames(20);
        return offer;
    }
    fw::UIBase* videoButton(qel::UIFormDoubleTip* offer) {
        engine::Node* node = offer ? offer->videoButton() : nullptr;
        if (!node || node->getChildren().empty()) return nullptr;
        auto* control = dynamic_cast<fw::UIBase*>(node->getChildren().front());
        return control ? control->findChildByName("ad_double", "bt2") : nullptr;
    }
    // The newest "mail_get" (the doubled one).
    qel::UIFormMailTip* newestTip() {
        return fw::UIManager::getInstance().getPopUpForm<qel::UIFormMailTip>("mail_get");
    }
    int doubleCount() { return store().getIntegerForKey(GameData::doubleCountKey(), 0); }

    std::string stats;
};

TEST_F(DoubleTipTest, AWatchedVideoGrantsTheListOnceMore) {
    balances(100, 0);
    const RewardList rewards{{ITEM_GOLD, 50}, {ITEM_PROP_CROSS, 1}, {ITEM_BOUNDLESS_POWER, 30}};
    qel::UIFormDoubleTip* offer = offerAfterCollect(rewards);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(stats, "shown,");
    fw::UIBase* button = videoButton(offer);
    ASSERT_NE(button, nullptr);
    tavo::takeCalls();
    tap(button);
    frames(2);
    EXPECT_NE(tavo::takeCalls().find("showRewardAd(\"freevideo\", 1)"), std::string::npos);
    EXPECT_EQ(stats, "shown,video,");
    EXPECT_EQ(gd().gold, 100);  // nothing before the video's end
    fireSdk(rr(true, 1));
    frames(3);
    EXPECT_EQ(stats, "shown,video,doubled,");
    EXPECT_EQ(gd().gold, 150);
    EXPECT_EQ(gd().getTimeLimitPropByType(GAME_PROPS_CROSS).size(), 1u);
    EXPECT_EQ(gd().getProp(GAME_PROPS_CROSS), 0);
    EXPECT_TRUE(gd().isBoundlessPower);
    EXPECT_EQ(gd().freePowerAllTime, 30 * 60);
    EXPECT_EQ(doubleCount(), 1);
    EXPECT_EQ(disk()[GameData::doubleCountKey()], "i:1");
    qel::UIFormMailTip* shown = newestTip();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(child(shown, "or6"), nullptr);
    EXPECT_EQ(child(shown, "or6")->getChildren().size(), 3u);
    frames(30);
    EXPECT_FALSE(fw::UIManager::getInstance().isPopUpFormExit("ad_double"));
}

TEST_F(DoubleTipTest, AnEmptyListStillCounts) {
    qel::UIFormDoubleTip* offer = offerAfterCollect({});
    ASSERT_NE(offer, nullptr);
    tap(videoButton(offer));
    frames(2);
    fireSdk(rr(true, 1));
    frames(3);
    EXPECT_EQ(doubleCount(), 1);
    qel::UIFormMailTip* shown = newestTip();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(child(shown, "or6")->getChildren().empty());
}

// Placements 1, 8 and 9 share "RewardAD_DoubleAD": a second result, or another screen's video, grants
// nothing more.
TEST_F(DoubleTipTest, TheOfferGrantsOnceAndOnlyForItsOwnVideo) {
    balances(100, 0);
    qel::UIFormDoubleTip* offer = offerAfterCollect({{ITEM_GOLD, 50}});
    ASSERT_NE(offer, nullptr);
    // Another screen's video of a placement that fires the same event, before ours was started.
    ads().showRewardADNoLoading("freevideo", 8);
    frames(2);
    fireSdk(rr(true, 8));
    frames(3);
    EXPECT_EQ(gd().gold, 100);
    EXPECT_FALSE(offer->isGranted());
    // Ours, then two more results of that event in the same tick as ours.
    fw::UIBase* button = videoButton(offer);
    tap(button);
    tap(button);  // the second tap starts no second video
    frames(2);
    EXPECT_EQ(ads().waitingRewardRequests(1), 1);
    ads().showRewardADNoLoading("freevideo", 8);
    ads().showRewardADNoLoading("freevideo", 9);
    frames(2);
    fireSdk(rr(true, 1) + "\n" + rr(true, 8) + "\n" + rr(true, 9));
    frames(3);
    EXPECT_EQ(gd().gold, 150);
    EXPECT_EQ(doubleCount(), 1);
    // An event with no video behind it grants nothing either.
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RewardAD_DoubleAD", false);
    EXPECT_EQ(gd().gold, 150);
}

TEST_F(DoubleTipTest, WithoutAReadyVideoThereIsNoOfferAndTheRewardsStand) {
    tavo::setAnswer("hasRewardAd", "false");
    balances(150, 0);  // the opener granted 50
    qel::UIFormMailTip* tip = openMailTip({{ITEM_GOLD, 50}}, true);
    ASSERT_NE(tip, nullptr);
    frames(20);
    tap(child(tip, "bt5"));
    frames(60);
    EXPECT_FALSE(fw::UIManager::getInstance().isPopUpFormExit("ad_double"));
    EXPECT_FALSE(fw::UIManager::getInstance().isPopUpFormExit("mail_get"));
    EXPECT_EQ(gd().gold, 150);
}

// The doubled display shows the grant twice; the offer doubles what was granted, once.
TEST_F(DoubleTipTest, TheOfferDoublesTheGrantNotTheDoubledDisplay) {
    balances(100, 0);
    qel::UIFormMailTip* tip = qel::UIFormMailTip::fromPopUp(fw::UIManager::getInstance().popUpFormByName("mail_get", false));
    ASSERT_NE(tip, nullptr);
    tip->initWithRewardData({{ITEM_GOLD, 50}}, true, true, false);
    EXPECT_EQ(child(tip, "or6")->getChildren().size(), 2u);
    frames(20);
    tap(child(tip, "bt5"));
    frames(40);
    auto* offer = fw::UIManager::getInstance().getPopUpForm<qel::UIFormDoubleTip>("ad_double");
    ASSERT_NE(offer, nullptr);
    frames(20);
    tap(videoButton(offer));
    frames(2);
    fireSdk(rr(true, 1));
    frames(3);
    EXPECT_EQ(gd().gold, 150);
}

}  // namespace
}  // namespace gdtest
