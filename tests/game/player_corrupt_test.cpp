// A damaged save (texts cut short, wrong separators, huge numbers, wrong value types) loads into sane
// values: no crash, nothing read past what a piece holds, counts that stay in range.
#include <climits>

#include "player_fixture.h"

namespace gdtest {
namespace {

using CorruptSaveTest = PlayerStoreTest;

TEST_F(CorruptSaveTest, DamagedTextsLoadWithoutHarm) {
    auto& row = tables->addRow(MissionSystem::kMissionTable);
    MemoryEditorTables::setValue(row, 4, 3);
    const std::vector<std::string> nasty = {
        "",      ",",    ";;;",  "-",      "--,--,", "1-",     "-1-2-3-4-",      "99999999999999999999,",
        "a,b,c", "\t\n", "1;2-", "true-",  "true-true-0-", "false-false-0-2147483647-,", "0-0-0-0-0-0-0-0,",
        ",-,-,-,", std::string(5000, ','), std::string(3000, '7')};
    const char* textKeys[] = {"BoosterCount", "TimeLimitBooster", "NewVerGiftGet", "LevelStars", "LevelScore",
                              "LevelLoseVideoIsCanPop", "LastMissionData", "RefreshMissionVedio"};
    for (const std::string& bad : nasty) {
        SCOPED_TRACE(bad.substr(0, 40));
        for (const char* k : textKeys) store().setStringForKey(k, bad);
        store().setStringForKey("Gold", bad);        // a number key holding text
        store().setStringForKey("CurrentLevel", bad);
        store().setIntegerForKey("NowHasMissionDay", TimeSystem::getInstance()->getDays());
        restart();
        GameData* gd = GameData::getInstance();
        gd->load();
        LevelManager::getInstance()->load();
        MissionSystem::getInstance().load();
        EXPECT_GE(gd->gold, 0);
        EXPECT_EQ(gd->boosterStock.size(), 9u);
        EXPECT_LE(LevelManager::getInstance()->levelStars.size(),
                  static_cast<size_t>(std::max(20, LevelManager::getInstance()->currentLevel)));
        for (const auto& [g, m] : MissionSystem::getInstance().todayMissions) EXPECT_LE(m.progress, m.config.target);
        // Saving what was loaded gives well-formed texts again.
        gd->saveAll();
        LevelManager::getInstance()->save();
        MissionSystem::getInstance().saveTodayMissionData();
    }
    store().setIntegerForKey("Gold", INT_MIN);
    store().setIntegerForKey("CurrentLevel", INT_MAX);
    restart();
    GameData::getInstance()->load();
    EXPECT_EQ(GameData::getInstance()->gold, 0);
    LevelManager::getInstance()->load();
    EXPECT_EQ(LevelManager::getInstance()->currentLevel, 100000);  // a damaged level cannot blow up the lists
    LevelManager::getInstance()->save();
    EXPECT_EQ(disk()["LevelStars"].size(), 2u + 200000u);
}

}  // namespace
}  // namespace gdtest
