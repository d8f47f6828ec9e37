// A real settings store in a temporary writable path, a fake wall clock in UTC and a recorder of the
// UI refresh events, with fresh player-data singletons for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/TimeSystem.h"
#include "level/LevelRuntime.h"
#include "data/player/BeginnerGiftConfig.h"
#include "data/rundata/EditorTables.h"
#include "data/player/GameData.h"
#include "common/GameRandom.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/player/PlayerServices.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/TempDir.h"

namespace gdtest {

// 5 March 2024 10:00:00 UTC: per-day keys begin with "124Y_2M_5D_".
constexpr double kMarch5 = 1709632800.0;
constexpr int kDay = 86400;

struct FiredEvent {
    std::string name;
    bool deferred;
};

// A settings-store file as it is on disk: key -> "type:value".
inline std::map<std::string, std::string> storeOnDisk(const std::string& path) {
    engine::Bytes data;
    std::map<std::string, std::string> out;
    if (!engine::FileUtils::readRawFile(path, data)) return out;
    std::istringstream in(std::string(data.begin(), data.end()));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t a = line.find('\t'), b = line.find('\t', a + 1);
        out[line.substr(a + 1, b - a - 1)] = line.substr(0, a) + ":" + line.substr(b + 1);
    }
    return out;
}

// A catalogue row of editor table 39 (price, removes ads, shop order, pay id, event, original price,
// discount ratio) with its goods as rows of table 15.
inline void addCatalogueProduct(MemoryEditorTables& tables, int payId, const std::string& price, bool removesAds,
                                int shopOrder, const std::string& event, const RewardList& goods,
                                const std::string& original = "", const std::string& ratio = "") {
    auto& r = tables.addRow(39);
    MemoryEditorTables::setText(r, 0, price);
    MemoryEditorTables::setValue(r, 1, removesAds ? 1 : 0);
    MemoryEditorTables::setValue(r, 2, shopOrder);
    MemoryEditorTables::setValue(r, 3, payId);
    MemoryEditorTables::setText(r, 4, event);
    MemoryEditorTables::setText(r, 5, original);
    MemoryEditorTables::setText(r, 6, ratio);
    for (const RewardInfo& g : goods) {
        const int row = tables.rowCount(15);
        auto& reward = tables.addRow(15);
        MemoryEditorTables::setValue(reward, 1, g.type);
        MemoryEditorTables::setValue(reward, 2, g.count);
        r.links.push_back({15, row, 0, 0});
    }
}

class PlayerStoreTest : public ::testing::Test {
public:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        now = kMarch5;
        engine::WallClock::setOverride([this] { return now; });
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.setWritablePath(tmp.path() + "w");
        fu.addSearchPath(tmp.path() + "assets");
        engine::UserDefault::getInstance().setFilePath(tmp.path() + "w/UserDefault.txt");
        PlayerServices::reset();
        PlayerServices::get().getConfig = [](int) { return std::string(); };  // no SDK configuration
        PlayerServices::get().fireUIEvent = [this](const std::string& e, bool d) { events.push_back({e, d}); };
        tables = std::make_shared<MemoryEditorTables>();
        EditorTables::setCurrent(tables);
        LevelManager::setLevelCountSource([this] { return levelCount; });
        LevelRuntime::install(nullptr);
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        MissionSystem::resetInstanceForTests();
        BeginnerGiftConfig::resetInstanceForTests();
        gamerand::setOverride({});
        gamerand::seed(1);
    }

    void TearDown() override {
        engine::WallClock::setOverride({});
        EditorTables::setCurrent(nullptr);
        LevelManager::setLevelCountSource({});
        LevelRuntime::install(nullptr);
        PlayerServices::reset();
        gamerand::setOverride({});
        engine::FileUtils::getInstance().reset();
    }

    engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

    // The store as it is on disk: key -> "type:value".
    std::map<std::string, std::string> disk() { return storeOnDisk(store().getFilePath()); }

    std::set<std::string> diskKeys() {
        std::set<std::string> keys;
        for (const auto& [k, v] : disk()) keys.insert(k);
        return keys;
    }

    // Writes what the test staged in the store, then reloads it from disk as a new process would.
    void restart() {
        EXPECT_TRUE(store().flush());
        store().reload();
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        MissionSystem::resetInstanceForTests();
        BeginnerGiftConfig::resetInstanceForTests();
    }

    int count(const std::string& name, bool deferred = true) const {
        int n = 0;
        for (const auto& e : events) n += (e.name == name && e.deferred == deferred) ? 1 : 0;
        return n;
    }

    static std::string today(const std::string& suffix) { return TimeSystem::getInstance()->getTodayKey(suffix); }

    TempDir tmp;
    double now = kMarch5;
    int levelCount = 20;
    std::vector<FiredEvent> events;
    std::shared_ptr<MemoryEditorTables> tables;
};

}  // namespace gdtest
