// Match codes and group overlap, which special piece is made where, score credit and cascades to rest,
// on fixture boards without spawn cells (nothing new enters, pieces above fall into the gaps).
#include "board_fixture.h"

namespace boardtest {
namespace {

class BoardMatchTest : public BoardTest {};

struct CodeCase {
    const char* name;
    std::vector<std::string> rows;  // bottom row first
    int row, col;
    int code;
    size_t members;
};

TEST_F(BoardMatchTest, MatchCodesOfShapes) {
    const std::map<char, std::string> extra{{'V', "50"}, {'H', "60"}, {'C', "80"}, {'M', "1/t120"}, {'K', "1/t110"}};
    const CodeCase cases[] = {
        {"line of 3, middle", {"RRR"}, 0, 1, 2, 3},
        {"line of 3, end", {"RRR"}, 0, 0, 2, 3},
        {"vertical line of 4", {"R", "R", "R", "R"}, 1, 0, 30, 4},
        {"corner of an L 3+3", {"RRR", "R", "R"}, 0, 0, 22, 5},
        {"arm of an L", {"RRR", "R", "R"}, 0, 1, 2, 3},
        {"junction of a T with a stem of 3", {"RRR", "_R", "_R"}, 0, 1, 22, 5},
        {"line of 5", {"RRRRR"}, 0, 3, 4, 5},
        {"two colours", {"RRO"}, 0, 0, 0, 0},
        {"a gap", {"RR_R"}, 0, 0, 0, 0},
        {"a line piece of the colour matches", {"RVR"}, 0, 0, 2, 3},
        {"the colour bomb has no colour", {"RCRR"}, 0, 2, 0, 0},
        {"a horizontal line piece of the colour", {"HRR"}, 0, 2, 2, 3},
        {"a mask still matches", {"RRM"}, 0, 0, 2, 3},
        {"a cover does not", {"RRK"}, 0, 0, 0, 0},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        build(levelSource(grid(c.rows), header(), extra));
        BoxSprite* p = at(c.row, c.col);
        ASSERT_NE(p, nullptr);
        board().matchList.clear();
        EXPECT_EQ(board().getCanBeBrokenCandys(p), c.code);
        EXPECT_EQ(board().matchList.size(), c.members);
        if (c.members) {
            EXPECT_EQ(board().matchList.at(0), p);  // the examined piece first
        }
        level.reset();
    }
}

TEST_F(BoardMatchTest, MatchListOrderLeftNearestFirstThenRightThenDownThenUp) {
    build(levelSource(grid({"_RRR", "_R", "_R"}), header()));
    BoxSprite* key = at(0, 2);  // the junction: left (0,1), right (0,3), up (1,2)? no: column 1 is the stem
    (void)key;
    BoxSprite* corner = at(0, 1);
    ASSERT_EQ(board().getCanBeBrokenCandys(corner), 22);
    std::vector<std::pair<int, int>> cells;
    for (BoxSprite* p : board().matchList) cells.emplace_back(p->row, p->col);
    const std::vector<std::pair<int, int>> expected{{0, 1}, {0, 2}, {0, 3}, {1, 1}, {2, 1}};
    EXPECT_EQ(cells, expected);
}

TEST_F(BoardMatchTest, PiecesThatAreNotIdleNeverMatch) {
    build(levelSource(grid({"RRR"}), header()));
    at(0, 1)->state = PIECE_FALLING;
    EXPECT_EQ(board().getCanBeBrokenCandys(at(0, 0)), 0);
    EXPECT_FALSE(board().hasMatch());
    at(0, 1)->state = PIECE_IDLE;
    EXPECT_TRUE(board().hasMatch());
    EXPECT_TRUE(board().hasMatch(0, 2));
}

// One cascade step on a placed board: the specials it leaves and how the combo count moves.
struct StepCase {
    const char* name;
    std::vector<std::string> rows;  // bottom row first
    std::string after;              // the board 0.5 s later, bottom row only
    int comboDelta;
};

TEST_F(BoardMatchTest, CascadeStepMakesTheSpecialOfTheShape) {
    const StepCase cases[] = {
        // No swap piece and no fallen piece: the special goes to the key piece (the first found).
        {"line of 3 leaves nothing", {"RRR"}, "_________", 1},
        {"horizontal line of 4 gives a vertical line piece", {"OOOO"}, "[51]________", 1},
        {"vertical line of 4 gives a horizontal line piece", {"Y", "Y", "Y", "Y"}, "[62]________", 1},
        {"vertical line of 5 gives the colour bomb", {"G", "G", "G", "G", "G"}, "[80]________", 1},
        // The corner is the first of the L's cells in index order: +1 for the group, -1 for the bomb.
        {"L with the corner first gives a bomb at the corner", {"BBB", "B", "B"}, "[74]________", 0},
        // The vertical arm starts below the corner: the arm's group counts too, then the L replaces it.
        {"L whose arm starts below the corner", {"_P", "_P", "PPP"}, "_________", 1},
        {"two separate lines of 3", {"RRR_OOO"}, "_________", 2},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        build(levelSource(grid(c.rows), header()));
        ASSERT_TRUE(board().processBoard());
        EXPECT_EQ(level->combo, c.comboDelta);
        tick(30);
        const std::string text = boardText(board());
        // The bottom row is the last line of the text.
        const std::string bottom = text.substr(text.rfind('\n', text.size() - 2) + 1);
        EXPECT_EQ(bottom, c.after + "\n");
        level.reset();
    }
}

TEST_F(BoardMatchTest, LWithArmBelowTheCornerMakesItsBombAtTheCorner) {
    // Rows 0..2 of column 1 and row 2 columns 0..2: the corner (2,1) is found after (0,1).
    build(levelSource(grid({"_P", "_P", "PPP"}), header()));
    ASSERT_TRUE(board().processBoard());
    EXPECT_EQ(level->combo, 1);
    tick(20);
    ASSERT_NE(at(2, 1), nullptr);
    EXPECT_EQ(at(2, 1)->type, 75);
}

TEST_F(BoardMatchTest, ScoreCreditOfALineOfThreeIsTwiceTheCascadeScore) {
    build(levelSource(grid({"RRR"}), header()));
    level->cascadeScore = 15;
    ASSERT_TRUE(board().processBoard());
    tick(5);
    EXPECT_EQ(level->score, 30);
}

TEST_F(BoardMatchTest, SpecialGroupCreditsEveryMemberAndTheTarget) {
    build(levelSource(grid({"OOOO"}), header()));
    ASSERT_TRUE(board().processBoard());
    tick(30);
    EXPECT_EQ(level->score, 40);  // three fly into the target, the target itself: 10 each
}

TEST_F(BoardMatchTest, SwapPieceBecomesTheSpecialAndCascadeRestsWithTheExpectedScoreAndMoves) {
    // The red above moves down into the row of reds: the moved piece turns into the line piece.
    start(levelSource(grid({"RRBR", "__R", "__O"}, true), header()));
    drag(1, 2, 0, 2);
    settle();
    EXPECT_EQ(rowText(board(), 0), "__[50]___PPB");
    EXPECT_EQ(rowText(board(), 1), "__B_____P");
    EXPECT_EQ(rowText(board(), 2), "__O______");
    EXPECT_EQ(level->movesLeft, 19);
    // Three pieces fly into the target at 10 each; the target goes 0.2 s later, after the cascade
    // step raised the cascade score to 15.
    EXPECT_EQ(level->score, 45);
}

TEST_F(BoardMatchTest, WhenOnlyThePartnerLinesUpItTakesTheSpecial) {
    // The blue moves down; the red it changes places with completes an L + T of reds: the bomb is made
    // on the red's new cell, and the blue rests below it.
    start(levelSource(grid({"GRG", "RBR", "_R", "_R"}, true), header()));
    drag(1, 1, 0, 1);
    settle();
    ASSERT_NE(at(1, 1), nullptr);
    EXPECT_EQ(at(1, 1)->type, 70) << boardText(board());
    ASSERT_NE(at(0, 1), nullptr);
    EXPECT_EQ(at(0, 1)->type, 5);
}

TEST_F(BoardMatchTest, RefusedSwapSpendsNothingAndACascadeResolvesToRest) {
    start(levelSource(grid({"YRYR", "_YR"}, true), header()));
    drag(0, 0, 0, 1);  // no line: the pieces go there and back
    settle();
    EXPECT_EQ(level->movesLeft, 20);
    EXPECT_EQ(rowText(board(), 0), "YRYR__PPB");
    // The red drops into row 0: R R R goes, the yellows fall next to the first yellow and go too.
    drag(1, 2, 0, 2);
    settle();
    EXPECT_EQ(level->movesLeft, 19);
    EXPECT_EQ(rowText(board(), 0), "______PPB");
    EXPECT_EQ(rowText(board(), 1), "________P");
    EXPECT_EQ(level->score, 20 + 30);  // twice 10, then twice 15 after one cascade step
}

}  // namespace
}  // namespace boardtest
