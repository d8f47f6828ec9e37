/*
 * Seeds the player store, sets up tables and level files, then runs LevelManager and compares its
 * fields or what reached the disk. Keys go in through store() before load(); disk() gives values
 * back as text with a type prefix, such as i:3, b:1 or s:3,2,1,. The fixture's levelCount, now and
 * tables decide what the manager sees, so a test sets them before the call that depends on them.
 * LevelManager is a singleton, and a test that needs a second program start calls restart() and
 * then fetches the instance again.
 */
#include <memory>

#include "LevelWriter.h"
#include "MetaWriter.h"
#include "qelCore/file/FileEncryptManager.h"
#include "level/Level.h"
#include "player_fixture.h"

namespace gdtest {
namespace {

using LevelManagerTest = PlayerStoreTest;

TEST_F(LevelManagerTest, FirstRun) {
    LevelManager* lm = LevelManager::getInstance();
    lm->load();
    EXPECT_EQ(lm->currentLevel, 1);
    EXPECT_EQ(lm->playingLevel, 1);
    EXPECT_EQ(lm->getLevelCount(), 20);
    EXPECT_EQ(lm->levelStars, std::vector<int8_t>(20, 0));
    EXPECT_EQ(lm->levelScores, std::vector<int32_t>(20, 0));
    EXPECT_EQ(lm->loseVideoCanPop, std::vector<bool>(20, true));
    EXPECT_EQ(lm->passLvTimes, 0);
    EXPECT_EQ(lm->varMap.at(LevelManager::VAR_BOOL_CONTINUE_SELF_OPENED), false);
    lm->save();
    auto d = disk();
    // Lists are saved only up to currentLevel: memory holds 20 entries, but with level 1 reached
    // each stored list has one piece, closed by a comma.
    EXPECT_EQ(d["CurrentLevel"], "i:1");
    EXPECT_EQ(d["LevelStars"], "s:0,");
    EXPECT_EQ(d["LevelScore"], "s:0,");
    EXPECT_EQ(d["LevelLoseVideoIsCanPop"], "s:1,");
}

TEST_F(LevelManagerTest, StoredListsRoundTripAndExtraPiecesAreIgnored) {
    store().setIntegerForKey("CurrentLevel", 3);
    store().setStringForKey("LevelStars", "3,2,1,3,3,");
    store().setStringForKey("LevelScore", "900,x,300,");
    store().setStringForKey("LevelLoseVideoIsCanPop", "0,1,0,");
    LevelManager* lm = LevelManager::getInstance();
    lm->load();
    // CurrentLevel 3 limits the reading too. Five stars are stored, but only the first three are
    // taken and levels 4 and 5 stay at 0, so the total is 3 + 2 + 1 = 6.
    EXPECT_EQ(std::vector<int8_t>(lm->levelStars.begin(), lm->levelStars.begin() + 5),
              (std::vector<int8_t>{3, 2, 1, 0, 0}));
    EXPECT_EQ(lm->levelScores[1], 0);  // a piece that is no number reads as 0
    EXPECT_EQ(lm->countTotalStarNum(), 6);
    lm->save();
    auto d = disk();
    EXPECT_EQ(d["LevelStars"], "s:3,2,1,");
    EXPECT_EQ(d["LevelScore"], "s:900,0,300,");
    EXPECT_EQ(d["LevelLoseVideoIsCanPop"], "s:0,1,0,");
    // The sum runs up to currentLevel, so at 0 it covers no level although levelStars still holds
    // 3, 2, 1.
    lm->currentLevel = 0;
    EXPECT_EQ(lm->countTotalStarNum(), 0);
}

TEST_F(LevelManagerTest, DailyResetOncePerDay) {
    store().setIntegerForKey("PassLvTimes", 7);
    store().setBoolForKey("isCompleteTaskoday", true);
    store().setIntegerForKey("EveryDayPlayGameTimes", 4);
    store().setIntegerForKey("hasCompleteTaskNum", 2);
    bool firstShowFull = true;
    // Both callbacks capture a local variable by reference, so they may be called only while this
    // test body runs.
    PlayerServices::get().getIsFirstShowFull = [&] { return firstShowFull; };
    PlayerServices::get().setIsFirstShowFull = [&](bool v) { firstShowFull = v; };
    // The completed-task count exists twice, in the store and in GameData; the daily reset has to
    // clear both.
    GameData::getInstance()->hasCompleteTaskNum = 2;

    LevelManager::getInstance()->load();
    auto d = disk();
    // The day mark counts years from 1900 and months from 0, like struct tm: 124Y_2M_5D is 5 March
    // 2024.
    EXPECT_EQ(d["124Y_2M_5D_everyDay"], "b:1");
    EXPECT_EQ(d["PassLvTimes"], "i:0");
    EXPECT_EQ(d["isCompleteTaskoday"], "b:0");
    EXPECT_EQ(d["EveryDayPlayGameTimes"], "i:0");
    EXPECT_EQ(d["hasCompleteTaskNum"], "i:0");
    EXPECT_EQ(d["EveryDayFirstFullGift"], "b:1");
    EXPECT_EQ(GameData::getInstance()->hasCompleteTaskNum, 0);
    EXPECT_FALSE(firstShowFull);

    // Same day: the mark is found and the daily keys are left alone.
    LevelManager::getInstance()->setPassTimes(3);
    // Turned off by hand so that a second reset on the same day would show up as b:1.
    store().setBoolForKey("EveryDayFirstFullGift", false);
    restart();
    now += 3600;
    LevelManager::getInstance()->load();
    EXPECT_EQ(LevelManager::getInstance()->passLvTimes, 3);
    EXPECT_EQ(disk()["EveryDayFirstFullGift"], "b:0");

    // Next day: reset again. A new player still in the first-ad tips keeps the full gift flag.
    store().setBoolForKey("IsNewPlayerT", true);
    restart();
    now += kDay;
    LevelManager::getInstance()->load();
    EXPECT_EQ(LevelManager::getInstance()->passLvTimes, 0);
    EXPECT_EQ(disk()["124Y_2M_6D_everyDay"], "b:1");
    // The gift flag was already false and stays false, while passLvTimes went from 3 to 0: the
    // reset ran but did not grant the gift.
    EXPECT_EQ(disk()["EveryDayFirstFullGift"], "b:0");
}

TEST_F(LevelManagerTest, LevelCountIsReadWhenFirstNeeded) {
    levelCount = 0;  // the tables are not loaded yet
    LevelManager* lm = LevelManager::getInstance();
    // A count of 0 means not known yet and is asked for again at the next call. The first other
    // value is kept and gives the lists their size.
    EXPECT_EQ(lm->getLevelCount(), 0);
    EXPECT_TRUE(lm->levelStars.empty());
    levelCount = 12;
    EXPECT_EQ(lm->getLevelCount(), 12);
    EXPECT_EQ(lm->levelStars.size(), 12u);
    EXPECT_EQ(lm->loseVideoCanPop, std::vector<bool>(12, true));
    levelCount = 30;  // once known it stays
    EXPECT_EQ(lm->getLevelCount(), 12);
}

TEST_F(LevelManagerTest, GetLevelReadsTheFileAndKeepsThePlayedLevelOnFailure) {
    tools::LevelDesc desc;
    desc.moves = 17;
    desc.stars = {10, 20, 30};
    desc.targets = {{1, 5}};
    desc.weights = {{1, 50}, {2, 50}};
    desc.plainBoard(0, 0);
    tools::OutputStream out;
    tools::writeLevel(desc, out);
    ASSERT_TRUE(out.saveToFile(tmp.path() + "assets/export/level_4.bin"));
    tools::OutputStream bad;
    bad.WriteBytes(levelBytes(desc).data(), 100);  // truncated
    ASSERT_TRUE(bad.saveToFile(tmp.path() + "assets/export/level_6.bin"));

    LevelManager* lm = LevelManager::getInstance();
    tables->addRow(8);
    // Hard levels are listed as text in column 0 of this row, so 4 and 9 are hard and 5 is not.
    MemoryEditorTables::setText(tables->row(8, 0), 0, "4,9,");
    lm->load();
    lm->playingLevel = 2;
    // Four ways to fail: 0 and 21 lie outside 1 to 20, 5 has no file written here, and 6 is cut
    // off after 100 bytes. playingLevel may change only once a level has been read in full.
    for (int n : {0, 21, 5, 6}) {
        EXPECT_EQ(lm->getLevel(n), nullptr) << n;
        EXPECT_EQ(lm->playingLevel, 2) << n;
    }
    // The caller owns the returned level, hence the unique_ptr.
    std::unique_ptr<Level> level(lm->getLevel(4));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(lm->playingLevel, 4);
    EXPECT_EQ(level->levelNumber, 4);
    EXPECT_EQ(level->movesLimit, 17);
    EXPECT_TRUE(level->isHardMode);
    EXPECT_TRUE(lm->isHardMode(9));
    EXPECT_FALSE(lm->isHardMode(5));
    std::unique_ptr<Level> again(lm->getLevel(4));  // a new object every time
    EXPECT_NE(again.get(), level.get());
}

TEST_F(LevelManagerTest, NewestUnlockedLevelAndJump) {
    LevelManager* lm = LevelManager::getInstance();
    lm->load();
    lm->currentLevel = 5;
    lm->playingLevel = 4;
    EXPECT_FALSE(lm->isNewestUnlockLv());
    lm->playingLevel = 5;
    EXPECT_TRUE(lm->isNewestUnlockLv());
    // Index 19 is level 20, the last one. Once it has a score no level counts as newest, even
    // though playingLevel still equals currentLevel.
    lm->levelScores[19] = 100;
    EXPECT_FALSE(lm->isNewestUnlockLv());

    lm->levelStars[0] = 1;
    lm->levelScores[0] = 250;
    const int guide = GameData::getInstance()->currentGuideType;
    for (int n : {3, 5}) {  // below or at the highest unlocked level: nothing changes
        lm->jumpToLevel(n, true);
        EXPECT_EQ(lm->currentLevel, 5) << n;
        EXPECT_EQ(lm->levelStars[0], 1) << n;
        EXPECT_EQ(lm->levelScores[0], 250) << n;
        EXPECT_EQ(GameData::getInstance()->currentGuideType, guide) << n;
    }
    // A forward jump overwrites every level up to the target with 3 stars and 100 points: 8 * 3 =
    // 24 stars, and the 250 points of level 1 drop to 100. The second argument ends up in
    // IsNewPlayer.
    lm->jumpToLevel(8, false);
    EXPECT_EQ(lm->currentLevel, 8);
    EXPECT_EQ(lm->countTotalStarNum(), 24);
    EXPECT_EQ(GameData::getInstance()->currentGuideType, 9);
    EXPECT_EQ(disk()["LevelScore"], "s:100,100,100,100,100,100,100,100,");
    EXPECT_EQ(disk()["IsNewPlayer"], "b:0");
    // Level 21 is past the count of 20, so the jump is refused and currentLevel stays 8.
    lm->jumpToLevel(21, false);
    EXPECT_EQ(lm->currentLevel, 8);
    lm->jumpToLevel(20, true);  // the last level itself
    EXPECT_EQ(lm->currentLevel, 20);
    EXPECT_EQ(lm->countTotalStarNum(), 60);
    EXPECT_EQ(disk()["IsNewPlayer"], "b:1");

    // The two lists run in parallel: entry i of flyPropFromVideo belongs to entry i of flyPropIds.
    lm->addToFlyPropVec(70, true);
    lm->addToFlyPropVec(80, false);
    EXPECT_EQ(lm->flyPropIds, (std::vector<CandyAndTargetID>{70, 80}));
    EXPECT_EQ(lm->flyPropFromVideo, (std::vector<bool>{true, false}));
}

TEST_F(LevelManagerTest, CatalogueReadsRecordAfterRecord) {
    std::vector<tools::LevelDesc> all(3);
    for (int i = 0; i < 3; ++i) {
        all[static_cast<size_t>(i)].moves = static_cast<int16_t>(10 + i);
        all[static_cast<size_t>(i)].plainBoard(0, 0);
    }
    // A second board makes the middle record longer than its neighbours. Level 3 can show its 12
    // moves only if the reader stopped exactly where record 2 ends.
    all[1].plainBoard(1, 1);
    tools::OutputStream out;
    out.WriteBytes(tools::levelCatalogueBytes(all));
    ASSERT_TRUE(out.saveToFile(tmp.path() + "assets/export/level.bin"));
    LevelManager* lm = LevelManager::getInstance();
    lm->initLevelInfo();
    ASSERT_EQ(lm->levels.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lm->levels[static_cast<size_t>(i)]->levelNumber, i + 1);
        EXPECT_EQ(lm->levels[static_cast<size_t>(i)]->movesLimit, 10 + i);
    }
    EXPECT_EQ(lm->levels[1]->boardCount(), 2);
}

}  // namespace
}  // namespace gdtest

namespace gdtest {
namespace {

TEST_F(LevelManagerTest, ProgressSurvivesALoadBeforeTheTables) {
    store().setIntegerForKey("CurrentLevel", 3);
    store().setStringForKey("LevelStars", "3,2,1,");
    store().setStringForKey("LevelScore", "900,800,700,");
    levelCount = 0;
    LevelManager* lm = LevelManager::getInstance();
    lm->load();
    lm->save();  // a save before the tables loaded must not lose the stars
    EXPECT_EQ(disk()["LevelStars"], "s:3,2,1,");
    EXPECT_EQ(disk()["LevelScore"], "s:900,800,700,");
    levelCount = 20;
    // No second load() is needed: the first call that gets a real count also fills the lists from
    // the stored text, giving 3 + 2 + 1 = 6 stars.
    EXPECT_EQ(lm->getLevelCount(), 20);
    EXPECT_EQ(lm->levelStars.size(), 20u);
    EXPECT_EQ(lm->countTotalStarNum(), 6);
}

}  // namespace
}  // namespace gdtest

namespace gdtest {
namespace {

TEST_F(LevelManagerTest, EncipheredLevelFilesReadThroughTheFileLayer) {
    tools::LevelDesc desc;
    desc.moves = 23;
    desc.plainBoard(0, 0);
    const std::vector<uint8_t> bytes = tools::levelBytes(desc);
    const std::string assets = tmp.path() + "assets/";
    ASSERT_TRUE(tools::saveEnciphered(assets, "export/level_7.bin", bytes, 300, 40, 0x5A, "export/l7.a", "export/l7.b"));
    // The plain path holds nothing but a 16-bit zero, so the 23 moves below can only come from the
    // enciphered copy.
    tools::OutputStream placeholder;
    placeholder.WriteJInt16(0);
    ASSERT_TRUE(placeholder.saveToFile(assets + "export/level_7.bin"));
    fw::FileEncryptManager::getInstance().active();
    std::unique_ptr<Level> level(LevelManager::getInstance()->getLevel(7));
    // Switched off before the assertions, because a failing ASSERT_NE leaves the test at once and
    // would keep the shared manager active for later tests.
    fw::FileEncryptManager::getInstance().deactivate();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->movesLimit, 23);
    EXPECT_EQ(level->boardCount(), 1);
}

}  // namespace
}  // namespace gdtest
