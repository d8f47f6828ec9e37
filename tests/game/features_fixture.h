// The daily features on the real stores: the player fixture's settings store, editor tables and fixed
// clock, plus a fresh "kelGame.db" for the behaviour store, an SDK double for its events and fresh
// feature managers for every test.
#pragma once

#include <thread>

#include "data/analytics/AnalyticsServices.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "engine/base/MainThreadQueue.h"
#include "features/ClothesManager.h"
#include "features/MailSystem.h"
#include "features/RecallSystem.h"
#include "features/RoadGiftManager.h"
#include "features/SignInManager.h"
#include "game/analytics_test_support.h"
#include "data/player/EnergyTimerManager.h"
#include "player_fixture.h"
#include "qelCore/storage/SQLite.h"
#include "ui/CommonTools.h"


// The shared UI as a feature test sees it: each call goes to the function the test set (none: the
// pop-up does not open, nothing switches).
struct FakeSharedUI : qel::SharedUI {
    std::function<bool(const RewardList&, std::function<void()>)> rewards;
    std::function<void(engine::Node*, const fw::AnimationID&)> animation;
    bool showRewards(const RewardList& r, std::function<void()> onClosed) override {
        return rewards ? rewards(r, std::move(onClosed)) : false;
    }
    void changeAnimation(engine::Node* holder, const fw::AnimationID& a) override {
        if (animation) animation(holder, a);
    }
};

namespace gdtest {

class FeaturesTest : public PlayerStoreTest {
public:
    void SetUp() override {
        PlayerStoreTest::SetUp();
        engine::MainThreadQueue::getInstance().clear();
        engine::MainThreadQueue::getInstance().setMainThread(std::this_thread::get_id());
        fw::SQLInstance::getInstance().release();
        qel::setAnalyticsPlatform(&sdk);
        qel::AnalyticsServices::reset();
        qel::CommonTools::get().setSharedUI(nullptr);
        qel::CommonTools::get().backKeyBlocked = false;
        resetManagers();
    }

    void TearDown() override {
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        qel::setAnalyticsPlatform(nullptr);
        qel::AnalyticsServices::reset();
        qel::CommonTools::get().setSharedUI(nullptr);
        qel::CommonTools::get().backKeyBlocked = false;
        engine::MainThreadQueue::getInstance().clear();
        PlayerStoreTest::TearDown();
    }

    // Fresh managers, as in a new run of the game (the mail system takes over what the store read).
    static void resetManagers() {
        MailSystem::resetInstanceForTests();
        SignInManager::resetInstanceForTests();
        RoadGiftManager::resetInstanceForTests();
        ClothesManager::resetInstanceForTests();
        RecallSystem::resetInstanceForTests();
        EnergyTimerManager::resetInstanceForTests();
    }

    // Starts the behaviour store on "kelGame.db" (it reads the mailbox as it loads).
    qel::RDBehaviorData& startStore() {
        qel::UserBehaviorAnalyze::getInstance().init();
        return *qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
    }

    // A new process: the settings store from disk, the database connection closed, the hooks back to
    // their defaults, fresh player data and managers.
    void newRun() {
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        qel::AnalyticsServices::reset();
        PlayerServices::reset();
        PlayerServices::get().getConfig = [](int) { return std::string(); };
        PlayerServices::get().fireUIEvent = [this](const std::string& e, bool d) { events.push_back({e, d}); };
        restart();
        // Fresh managers only after the hooks are back to their defaults.
        MailSystem::resetInstanceForTests();
        resetManagers();
    }

    std::string db() const { return tmp.path() + "w/kelGame.db"; }

    FakeAnalyticsPlatform sdk;
};

}  // namespace gdtest
