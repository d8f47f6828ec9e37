/*
 * Writes a small save to disk, prints it with the dump and looks for known lines in the text. The
 * file's bytes are compared before and after, so a dump that saves, migrates or refreshes anything
 * on disk fails the test.
 */
#include "data/player/PlayerStateDump.h"
#include "player_fixture.h"

namespace gdtest {
namespace {

using PlayerDumpTest = PlayerStoreTest;

TEST_F(PlayerDumpTest, PrintsTheSaveWithoutChangingIt) {
    LevelManager::setLevelCountSource({});  // the demo general settings give the count
    EditorTables::setCurrent(nullptr);
    const std::string dir = tmp.path() + "save/";
    ASSERT_TRUE(engine::FileUtils::getInstance().createDirectory(dir));
    store().setFilePath(dir + "UserDefault.txt");
    store().setIntegerForKey("Gold", 1234);
    store().setStringForKey("BoosterCount", "1,2,3,4,5,6,7,8,9,");
    // Started 600 s before the fake now, so 3600 - 600 = 3000 s of its hour are left in the
    // expected text.
    store().setStringForKey("TimeLimitBooster", "1-" + std::to_string(static_cast<int>(kMarch5) - 600) + ",;");
    store().setIntegerForKey("TowerPower", 3);
    store().setBoolForKey("IsNewPlayer", false);
    store().setIntegerForKey("CurrentLevel", 3);
    store().setStringForKey("LevelStars", "3,2,0,");
    store().setStringForKey("LevelScore", "5000,4000,0,");
    // The staged keys must be on disk before the first read, or `before` would not hold the save
    // that is dumped.
    ASSERT_TRUE(store().flush());
    engine::Bytes before;
    ASSERT_TRUE(engine::FileUtils::readRawFile(dir + "UserDefault.txt", before));

    const std::string out = playerdump::dumpFromWritablePath(dir, GD_ASSETS_DIR);
    // The star total is the sum of the stored list: 3 + 2 + 0 = 5.
    for (const char* want : {"coins: 1234\n", "hammer 1, cross 2, colour 3, revive 4, refresh 5, exchange 6",
                             "  cross x1, the first ends in 3000 s\n", "energy: 3/5\n",
                             "levels: highest unlocked 3 of 39, stars 5", "  level 1: 3 stars, score 5000\n",
                             "missions: 3 today"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;

    engine::Bytes after;
    ASSERT_TRUE(engine::FileUtils::readRawFile(dir + "UserDefault.txt", after));
    EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace gdtest
