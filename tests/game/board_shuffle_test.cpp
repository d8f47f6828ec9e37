// No-match detection, the automatic shuffle, the hint pair and the idle hint, and the counted pauses.
#include <algorithm>

#include "board_fixture.h"

namespace boardtest {
namespace {

class BoardShuffleTest : public BoardTest {};

// Three colours in a pattern that never allows a line by one swap.
const std::vector<std::string> kStuck{"RGBRGBRGB", "GBRGBRGBR", "BRGBRGBRG", "RGBRGBRGB", "GBRGBRGBR",
                                      "BRGBRGBRG", "RGBRGBRGB", "GBRGBRGBR", "BRGBRGBRG"};

TEST_F(BoardShuffleTest, NoMatchOnlyWhenNoSwapMakesALineAndEveryPieceIsIdle) {
    build(levelSource(grid(kStuck), header()));
    EXPECT_TRUE(board().isNoMatch());
    at(4, 4)->state = PIECE_FALLING;
    EXPECT_FALSE(board().isNoMatch());  // a busy board is never reported
    at(4, 4)->state = PIECE_IDLE;
    level->isLevelEnding = true;
    EXPECT_FALSE(board().isNoMatch());
    level.reset();

    std::vector<std::string> rows = kStuck;
    rows[0][2] = 'R';  // R G R ... with an R above the G: one swap makes a line
    rows[1][1] = 'R';
    build(levelSource(grid(rows), header()));
    EXPECT_FALSE(board().isNoMatch());
}

TEST_F(BoardShuffleTest, HintPairIsTheLowestCellAndItsFirstNeighbourAboveBelowRightLeft) {
    // Cell (0,0) R can swap up with (1,0) G to make G G G in row 0? No: (0,1) G, (0,2) G need a G at (0,0).
    build(levelSource(grid({"RGGB", "GBRB", "YPYP"}), header()));
    BoxSprite *p = nullptr, *q = nullptr;
    ASSERT_TRUE(board().findHintPair(p, q));
    EXPECT_EQ(p, at(0, 0));
    EXPECT_EQ(q, at(1, 0));  // above comes before right
}

TEST_F(BoardShuffleTest, ShuffleMovesOnlyPlayablePiecesAndKeepsTheKinds) {
    const std::map<char, std::string> extra{{'K', "1/t111"}, {'T', "30"}};
    std::vector<std::string> rows = kStuck;
    rows[4][4] = 'K';  // a covered piece
    rows[8][8] = 'T';  // a treasure
    build(levelSource(grid(rows), header(), extra));
    auto kinds = [&] {
        std::vector<int> k;
        for (BoxSprite* p : board().candies) k.push_back(p->type);
        std::sort(k.begin(), k.end());
        return k;
    };
    const std::vector<int> before = kinds();
    BoxSprite* covered = at(4, 4);
    BoxSprite* treasure = at(8, 8);
    board().processNoMatch();
    EXPECT_TRUE(board().isCollectFloorRunning);
    // 79 playable pieces: an odd count leaves exactly one on its cell.
    int moving = 0;
    for (BoxSprite* p : board().candies) moving += p->state == PIECE_MOVING ? 1 : 0;
    EXPECT_EQ(moving, 78);
    EXPECT_EQ(covered->state, PIECE_IDLE);
    EXPECT_EQ(treasure->state, PIECE_IDLE);
    tick(40);
    EXPECT_EQ(kinds(), before);
    EXPECT_EQ(at(4, 4), covered);
    EXPECT_EQ(at(8, 8), treasure);
    for (BoxSprite* p : board().candies) EXPECT_EQ(p->state, PIECE_IDLE);
}

TEST_F(BoardShuffleTest, StuckBoardIsShuffledByTheLevelRunAndCountedInARow) {
    start(levelSource(grid(kStuck), header()));
    tick(2);
    EXPECT_EQ(level->shuffleCount, 1);
    settle();
    // Whatever the shuffle made is resolved; the count goes back to 0 once a move exists.
    for (int i = 0; i < 600 && level->shuffleCount != 0; ++i) tick();
    EXPECT_EQ(level->shuffleCount, 0);
}

TEST_F(BoardShuffleTest, IdleHintAfterMoreThanFiveSecondsAndItsReset) {
    start(levelSource(grid({"RGGB", "GBRB", "YPYP"}, false), header()));
    settle();
    BoxSprite* p = at(0, 0);
    BoxSprite* q = at(1, 0);
    tick(60 * 5 - 5);
    EXPECT_FALSE(board().hintShown);
    tick(10);
    ASSERT_TRUE(board().hintShown);
    EXPECT_GT(p->getNumberOfRunningActions(), 0u);
    EXPECT_GT(q->getNumberOfRunningActions(), 0u);
    EXPECT_NE(p->getPosition(), cellCenter(0, 0));
    // A player's touch snaps both back (no arrow animation in this build, the pieces still wiggle).
    board().resetPos();
    EXPECT_EQ(p->getPosition(), cellCenter(0, 0));
    EXPECT_EQ(q->getPosition(), cellCenter(1, 0));
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
}

TEST_F(BoardShuffleTest, NoHintWhileATutorialOrPopUpBlocksIt) {
    presenter.hintBlocked = true;
    start(levelSource(grid({"RGGB", "GBRB", "YPYP"}), header()));
    settle();
    tick(60 * 6);
    EXPECT_FALSE(board().hintShown);
}

TEST_F(BoardShuffleTest, OverlappingPausesAreCountedAndNoSwapIsTakenWhileOneIsActive) {
    start(levelSource(grid({"RRBR", "__R"}, true), header()));
    settle();
    // Two effects stop the update; the first to finish must not start it again.
    level->stopUpdate();
    level->stopUpdate();
    level->startUpdate();
    EXPECT_FALSE(level->isUpdateRunning());
    EXPECT_TRUE(level->isUpdatePaused());
    drag(1, 2, 0, 2);  // would make a line of 4
    tick(30);
    EXPECT_EQ(level->movesLeft, 20);
    level->startUpdate();
    EXPECT_TRUE(level->isUpdateRunning());
    drag(1, 2, 0, 2);
    settle();
    EXPECT_EQ(level->movesLeft, 19);

    // The board's busy flag the same way.
    board().holdTriggering();
    board().holdTriggering();
    board().releaseTriggering();
    EXPECT_TRUE(board().isTriggering());
    board().releaseTriggering();
    board().releaseTriggering();  // one release too many is harmless
    EXPECT_FALSE(board().isTriggering());
}

TEST_F(BoardShuffleTest, TwentyShufflesInARowFailTheLevel) {
    start(levelSource(grid(kStuck), header()));
    level->shuffleCount = 20;
    level->currentBoard()->isShuffleDelayed = true;  // no new shuffle in between
    for (int i = 0; i < 600 && level->result() == LevelController::Result::Playing; ++i) tick();
    EXPECT_EQ(level->result(), LevelController::Result::FailedByShuffle);
    EXPECT_EQ(presenter.only("failed-by-shuffle").size(), 1u);
    EXPECT_TRUE(level->isLevelEnding);
}

}  // namespace
}  // namespace boardtest
