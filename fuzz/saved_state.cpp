// Fuzzes the readers of the player's saved state: the input is a settings store (the save file), and
// the game data, levels, missions, guide, sign-in, player classification and payment records load from
// it; then each saves and the save loads again. Nothing may crash, and the loaded values stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "seeds/PlayerState.h"
#include "data/analytics/PlayerClassify.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/player/PlayerNeighbours.h"
#include "data/rundata/EditorTables.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "features/SignInManager.h"
#include "shop/PaymentLogic.h"
#include "tutorial/GuideManager.h"

namespace {

void loadAll() {
    freshPlayerState();
    GameData* gd = GameData::getInstance();
    gd->load();
    LevelManager::getInstance()->load();
    MissionSystem::getInstance().load();
    GuideManager::getInstance()->load();
    SignInManager::getInstance().load();
    PlayerClassify::getInstance().load();
    PaymentLogic::getInstance().load();
    if (gd->gold < 0 || gd->boosterStock.size() != 9u) std::abort();
    const LevelManager* lm = LevelManager::getInstance();
    if (lm->levelStars.size() > static_cast<size_t>(std::max(200, lm->currentLevel))) std::abort();
    for (const auto& [group, m] : MissionSystem::getInstance().todayMissions)
        if (m.progress > m.config.target) std::abort();
}

void saveAll() {
    GameData::getInstance()->saveAll();
    LevelManager::getInstance()->save();
    MissionSystem::getInstance().saveTodayMissionData();
    GuideManager::getInstance()->save();
    SignInManager::getInstance().save();
    PlayerClassify::getInstance().savePlayerOperationData();
    PaymentLogic::getInstance().save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        setenv("TZ", "UTC", 1);
        tzset();
        engine::WallClock::setOverride([] { return 1741176000.0; });  // 5 March 2025, noon
        static NoConfigPlatform noConfig;
        GameData::setPlatform(&noConfig);
        LevelManager::setLevelCountSource([] { return 200; });
        auto tables = std::make_shared<MemoryEditorTables>();
        auto& row = tables->addRow(MissionSystem::kMissionTable);
        MemoryEditorTables::setValue(row, 4, 3);
        EditorTables::setCurrent(tables);
        return true;
    }();
    (void)ready;
    if (size > 1 << 16) return 0;
    auto& store = engine::UserDefault::getInstance();
    store.setFilePath("/nonexistent-gd-fuzz/UserDefault.txt");  // memory only: commits fail quietly
    store.parse(std::string(reinterpret_cast<const char*>(data), size));
    loadAll();
    saveAll();
    loadAll();
    return 0;
}
