// The level result forms over a running fixture level: the battle layer's fixture (the demo UI files,
// the level form), the result form classes registered, the real settings store, player data and level
// progress, a recording double of what the forms ask of the shop and ads, and a loading transition that
// keeps the next-scene step for the test to run. Where a test asks for it, the embedded JVM answers the
// platform SDK's calls.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/RuntimeConfigManager.h"
#include "battle_layer_fixture.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/results/ResultServices.h"
#include "level_screens/results/UIFormLose_B.h"
#include "level_screens/results/UIFormMore.h"
#include "level_screens/results/UIFormWinCoin_B.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/scene/GameStateManager.h"
#include "support/UiDriver.h"
#include "support/platform/TestJvm.h"
#include "ui/CommonTools.h"
#include "ui/UIHost.h"

namespace resultstest {

// What the result forms asked of the shop and the ads.
struct RecordingResults : qel::ResultServices {
    bool video = false;                      // a rewarded video is ready
    std::map<int, int> waitingVideos;        // placement -> videos asked for and not answered
    std::set<int> pendingPurchases;
    std::vector<std::string> calls;
    bool teachOver = true;

    bool hasRewardAd() override { return video; }
    void showRewardADNoLoading(int placement) override { ask(placement); }
    void showRewardADWithLoading(int placement) override { ask(placement); }
    bool rewardPending(int placement) override { return waitingVideos[placement] > 0; }
    void pay(int payId) override {
        calls.push_back("pay " + std::to_string(payId));
        pendingPurchases.insert(payId);
    }
    bool purchasePending(int payId) override { return pendingPurchases.count(payId) != 0; }
    void popGiftBeforeShop() override { calls.push_back("gift before shop"); }
    void showPimbraBannerAd(fw::UIBase*) override { calls.push_back("house banner"); }
    void addStageGiftBar(fw::UIBase* form, fw::UIBase* holder, int level) override {
        calls.push_back("stage bar " + std::to_string(level));
        ResultServices::addStageGiftBar(form, holder, level);
    }
    bool isTeachOver(int) override { return teachOver; }
    void ask(int placement) {
        calls.push_back("video " + std::to_string(placement));
        ++waitingVideos[placement];
    }
    // The video of the placement ended: a watched one fires its event (as the payments do).
    void answerVideo(int placement, bool watched, const std::string& event) {
        if (waitingVideos[placement] > 0) --waitingVideos[placement];
        if (watched) fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, false);
    }
    // The purchase came back granted (as the payments fire the product's event).
    void answerPurchase(int payId) {
        pendingPurchases.erase(payId);
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName("Pay_" + std::to_string(payId), false);
    }
    bool called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

// Whether the platform has a rewarded video ready (the older failed form's free-coins offer asks the
// player data).
struct AdPlatform : PlayerPlatform {
    bool ad = false;
    std::string getConfig(int) override { return std::string(); }
    std::string getExtraData() override { return std::string(); }
    bool hasRewardAd(const std::string&) override { return ad; }
};

// The loading transition: keeps the next-scene step.
struct KeepingHost : qel::UIHost {
    bool enterToNextScene(std::function<void()> next) override {
        ++transitions;
        this->next = std::move(next);
        return true;
    }
    int transitions = 0;
    std::function<void()> next;
};

class ResultsTest : public battletest::BattleLayerTest {
protected:
    void SetUp() override {
        BattleLayerTest::SetUp();
        if (useJvm()) {
            ASSERT_TRUE(gdtest::startTestJvm());
            gdtest::tavo::reset();
        }
        // The editor actions: the forms' enter and out actions, the won form's entry action 316.
        ASSERT_TRUE(fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin"));
        fw::TavoActionCreater::getInstance().init();
        qel::RuntimeConfigManager::registerUI<qel::UIFormWinCoin_B>("win_b");
        qel::RuntimeConfigManager::registerUI<qel::UIFormMore>("more_5");
        qel::RuntimeConfigManager::registerUI<qel::UIFormLose_B>("retry_1");
        qel::installResultServices(&results);
        qel::CommonTools::get().setHost(&host);
        auto& states = fw::GameStateManager::getInstance();
        for (int s : {3, 4}) {
            states.regiterGameState(s, [this, s]() -> engine::Scene* {
                switchedTo.push_back(s);
                return nullptr;
            });
        }
        LevelManager::setLevelCountSource([this] { return levelCount; });
        qel::UserBehaviorAnalyze::getInstance().init();
    }
    void TearDown() override {
        closeLevel();
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::GameStateManager::getInstance().clear();
        qel::CommonTools::get().setHost(nullptr);
        qel::installResultServices(nullptr);
        LevelManager::setLevelCountSource({});
        if (useJvm()) gdtest::tavo::reset();
        BattleLayerTest::TearDown();
    }

    // Only the tests that read the platform SDK's calls start the JVM (the kill test forks, and its child
    // must not call into one); without it the SDK's calls answer as a missing SDK.
    virtual bool useJvm() const { return false; }

    // A clean start for the next row of a table: no pop-up, no level, a fresh store, player data and
    // level progress, nothing recorded.
    void closeLevel() {
        gdtest::uiFrames(150);  // flights in progress (the revive's "+5") land
        ui().removeAllPopUpForm();
        gdtest::uiFrames(2);
        if (layer) {
            layer->removeFromParent();
            layer = nullptr;
        }
        gdtest::uiFrames(1);
    }
    void fresh(const std::string& tag) {
        closeLevel();
        engine::UserDefault::getInstance().setFilePath(tmp.path() + "w/UserDefault_" + tag + ".txt");
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        MissionSystem::resetInstanceForTests();
        host.transitions = 0;
        host.next = nullptr;
        results.calls.clear();
        results.waitingVideos.clear();
        results.pendingPurchases.clear();
        switchedTo.clear();
        if (useJvm()) gdtest::tavo::takeCalls();
    }

    // A running level `played` with the highest unlocked level `top`, its stored best stars and the run's
    // stars and score.
    void runLevel(int played, int top, int storedStars = 0, int runStars = 0, int runScore = 1000,
                  int moves = 5) {
        LevelManager* lm = LevelManager::getInstance();
        lm->load();
        if (noHardLevels) lm->hardModeLevels.clear();
        lm->currentLevel = top;
        lm->playingLevel = played;
        if (played >= 1 && size_t(played) <= lm->levelStars.size()) lm->levelStars[size_t(played - 1)] = int8_t(storedStars);
        makeLayer(plainLevel(moves, 6, 0));
        ASSERT_NE(layer, nullptr);
        lc().stars = runStars;
        lc().score = runScore;
    }
    template <class T>
    T* open(const std::string& name) {
        T* f = gdtest::uiOpen<T>(name, 2);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    fw::UIBase* element(fw::UIBase* form, const std::string& name) {
        return form ? form->findChildByName(form->getFormName(), name) : nullptr;
    }
    // The node of class T that the form's holder element holds (the group, the pack, the panel), or null.
    template <class T>
    T* heldBy(fw::UIBase* form, const std::string& holder) {
        fw::UIBase* h = element(form, holder);
        if (!h) return nullptr;
        for (engine::Node* c : h->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    bool shown(fw::UIBase* form, const std::string& name) {
        fw::UIBase* e = element(form, name);
        return e && e->isVisible();
    }
    static int secondGold() { return GameData::getInstance()->getNewSaveData(NEW_SAVE_SECONDARY_GOLD); }

    int levelCount = 33;
    bool noHardLevels = true;  // the demo's hard levels look different; set false to keep them
    RecordingResults results;
    KeepingHost host;
    std::vector<int> switchedTo;
};

}  // namespace resultstest
