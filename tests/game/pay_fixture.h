// Payments and ads against the Java test double of the platform SDK: the real settings store in a
// temporary writable path, a fixed wall clock (5 March 2024 10:00 UTC), editor tables in memory, a
// fresh behaviour store, fresh managers, the bridge's gate open and the director ticking at 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/analytics/DcUtil.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/BeginnerGiftConfig.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/player/PlayerServices.h"
#include "data/rundata/EditorTables.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "platform/QelSDK.h"
#include "support/platform/TestJvm.h"
#include "qelCore/storage/SQLite.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "shop/ShopServices.h"
#include "game/shop_services_double.h"
#include "support/TempDir.h"
#include "game/player_fixture.h"

namespace gdtest {

constexpr double kPayMarch5 = 1709632800.0;  // 5 March 2024 10:00:00 UTC
constexpr int kOneDay = 86400;

class PayTest : public JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        engine::WallClock::setOverride([this] { return now; });
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.setWritablePath(tmp.path() + "w/");
        engine::UserDefault::getInstance().setFilePath(tmp.path() + "w/UserDefault.txt");
        engine::Director::getInstance().reset();
        tables = std::make_shared<MemoryEditorTables>();
        EditorTables::setCurrent(tables);
        LevelManager::setLevelCountSource([] { return 20; });
        freshProcess();
    }

    void TearDown() override {
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        engine::Director::getInstance().reset();
        ShopServices::reset();
        PlayerServices::reset();
        EditorTables::setCurrent(nullptr);
        LevelManager::setLevelCountSource({});
        engine::WallClock::setOverride({});
        engine::FileUtils::getInstance().reset();
        engine::UserDefault::getInstance().setFilePath(tmp.path() + "unused.txt");
        JvmTest::TearDown();
    }

    // A new process: the store read from disk, every manager and hook fresh, the bridge's slots empty
    // and its gate open. Nothing is loaded yet.
    void freshProcess() {
        engine::UserDefault::getInstance().flush();
        engine::UserDefault::getInstance().reload();
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        engine::Director::getInstance().reset();
        QelSDK::resetForTesting();
        DcUtil::reset();  // the analytics address and identity are read again
        PlayerServices::reset();
        PlayerServices::get().getConfig = [](int) { return std::string(); };
        ShopServices::reset();
        shopUI = TestShopServices();
        ShopServices::install(&shopUI);
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        MissionSystem::resetInstanceForTests();
        BeginnerGiftConfig::resetInstanceForTests();
        ADs::resetInstanceForTests();
        PaymentLogic::resetInstanceForTests();
        QelSDK::isInit_ = true;
    }

    // The start-up steps of this subsystem in their order: the behaviour store, the payment step, the
    // player data, the ad callbacks.
    void startGame() {
        qel::UserBehaviorAnalyze::getInstance().init();
        PaymentLogic::getInstance().init();
        GameData::getInstance()->load();
        LevelManager::getInstance()->load();
        PaymentLogic::getInstance().onPlayerDataLoaded();
        ADs::getInstance().registerAdOperateCallback();
        tavo::takeCalls();
    }

    // One frame of the director (posted functions, timers, the store written when it changed).
    void frame(float dt = 1.f / 60.f) { engine::Director::getInstance().tick(dt); }
    void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) frame(dt);
    }

    // A catalogue row of editor table 39 with its goods as rows of table 15.
    void addProduct(int payId, const std::string& price, bool removesAds, int shopOrder, const std::string& event,
                    const RewardList& goods, const std::string& original = "", const std::string& ratio = "") {
        addCatalogueProduct(*tables, payId, price, removesAds, shopOrder, event, goods, original, ratio);
    }

    // Counts how often an event ran (registered under a node of the test) and the result it answered.
    struct EventLog {
        std::vector<std::string> runs;  // "event:id"
        int count(const std::string& event) const {
            int n = 0;
            for (const auto& r : runs) n += r.rfind(event + ":", 0) == 0 ? 1 : 0;
            return n;
        }
    };
    void listen(const std::string& event, EventLog& log) {
        PaymentLogic::getInstance().registerEventCallback(event, &owner_, [&log, event] {
            log.runs.push_back(event + ":" + std::to_string(PaymentLogic::getInstance().firingResult().id));
        });
    }

    void fireSdk(const std::string& script) { tavo::fire(script); }

    std::map<std::string, std::string> disk() { return storeOnDisk(tmp.path() + "w/UserDefault.txt"); }

    engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
    GameData& gd() { return *GameData::getInstance(); }
    PaymentLogic& pl() { return PaymentLogic::getInstance(); }
    ADs& ads() { return ADs::getInstance(); }
    qel::RDBehaviorData& behaviour() { return *qel::UserBehaviorAnalyze::getInstance().getBehaviorData(); }

    TempDir tmp;
    double now = kPayMarch5;
    std::shared_ptr<MemoryEditorTables> tables;
    TestShopServices shopUI;
    engine::Node owner_;  // the owner of the test's event registrations (never in a scene)
};

}  // namespace gdtest
