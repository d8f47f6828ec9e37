// An elf that leaves the board ends the level through the battle layer: the level-failed form "retry_1"
// opens once, however many elves are stuck (each stuck elf used to open it itself while play went on).
#include "battle_layer_fixture.h"

namespace battletest {
namespace {

TEST_F(BattleLayerTest, TwoStuckElvesOpenTheFailedFormOnce) {
    std::vector<std::string> rows = plainRows(8, 0);
    rows.push_back("EFGBRGBRG");
    makeLayer(boardtest::levelSource(boardtest::grid(rows, true), header(20, "target red 99"),
                                     {{'E', "300"}, {'F', "301"}}));
    untilPlaying();
    closeGoal();
    ASSERT_EQ(lc().result(), LevelController::Result::Playing);
    board().ElfRun();
    const int frames = until([&] { return openCount("retry_1") > 0; }, 180);
    EXPECT_LE(frames, 180);
    tick(120);
    EXPECT_EQ(openCount("retry_1"), 1);
    EXPECT_EQ(lc().result(), LevelController::Result::FailedByElf);
}

}  // namespace
}  // namespace battletest
