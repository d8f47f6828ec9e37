// "win_b" survives a kill: a child process wins a level, opens the won form, lets one frame pass and is
// killed with SIGKILL; a fresh read of the store then has the run's stars, its best score, the unlocked
// level and the pay for the new stars.
#include <signal.h>
#include <unistd.h>

#include "results_fixture.h"
#include "support/ChildProcess.h"

namespace resultstest {
namespace {

using WinKill = ResultsTest;  // no JVM: the child must not call into one

TEST_F(WinKill, AKillRightAfterTheWonFormOpenedKeepsStarsScoreAndUnlock) {
    const int status = gdtest::statusOfChild(
        [&] {
            runLevel(7, 7, 1, 3, 4321);
            if (!gdtest::uiOpen<qel::UIFormWinCoin_B>("win_b", 1)) _exit(3);
            kill(getpid(), SIGKILL);
        },
        4);
    ASSERT_TRUE(gdtest::killedBySigkill(status));

    engine::UserDefault::getInstance().reload();
    LevelManager::resetInstanceForTests();
    LevelManager* lm = LevelManager::getInstance();
    lm->load();
    EXPECT_EQ(lm->levelStars[6], 3);
    EXPECT_EQ(lm->levelScores[6], 4321);
    EXPECT_EQ(lm->currentLevel, 8);
    GameData::resetInstanceForTests();
    GameData::getInstance()->load();
    EXPECT_EQ(GameData::getInstance()->getNewSaveData(NEW_SAVE_SECONDARY_GOLD), 1000);
}

}  // namespace
}  // namespace resultstest
