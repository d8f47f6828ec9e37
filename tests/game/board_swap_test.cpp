// Swap legality and the swap kinds, and what each kind does 0.2 s after the exchange.
#include <set>

#include "board_fixture.h"

namespace boardtest {
namespace {

class BoardSwapTest : public BoardTest {
protected:
    const std::map<char, std::string> kinds{
        {'C', "80"},  {'V', "51"},  {'W', "52"}, {'H', "64"},     {'I', "61"},      {'X', "70"},
        {'Z', "71"},  {'F', "420"}, {'E', "421"}, {'T', "30"},    {'S', "1/t202"}, {'L', "2/t200"},
        {'K', "2/t111"}, {'M', "2/t120"}, {'Q', "3/t212"}};
};

struct KindCase {
    const char* name;
    std::vector<std::string> rows;  // bottom row first; A is (0,1), B is (0,2)
    int canBeSwaped;
    int kind;
};

TEST_F(BoardSwapTest, SwapKindsOfNeighbourPairs) {
    const KindCase cases[] = {
        {"ordinary, no line", {"_RO"}, 1, 0},
        {"A lands in a line", {"_RORR"}, 1, 1},
        {"only B lands in a line", {"_OR", "_R", "_R"}, 1, 2},
        {"colour bomb and a coloured piece", {"_CR"}, 1, 3},
        {"coloured piece and a colour bomb", {"_RC"}, 1, 4},
        {"two line pieces", {"_VH"}, 1, 5},
        {"line piece and bomb", {"_VX"}, 1, 6},
        {"bomb and line piece", {"_XH"}, 1, 6},
        {"two bombs", {"_XZ"}, 1, 7},
        {"two colour bombs", {"_CC"}, 1, 8},
        {"two butterflies", {"_FE"}, 1, 9},
        {"vertical line piece and butterfly", {"_WF"}, 1, 10},
        {"butterfly and horizontal line piece", {"_FI"}, 1, 11},
        {"bomb and butterfly", {"_XF"}, 1, 12},
        {"colour bomb and treasure is ordinary", {"_CT"}, 1, 0},
        {"bomb and plain piece is ordinary", {"_XR"}, 1, 0},
        {"stick on A's right edge", {"_SO"}, 2, -2},
        {"stick on B's left edge", {"_OL"}, 2, -2},
        {"stick across left and right", {"_OQ"}, 2, -2},
        {"cover over B", {"_RK"}, 0, -1},
        {"mask over B", {"_RM"}, 0, -1},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        build(levelSource(grid(c.rows), header(), kinds));
        BoxSprite* a = at(0, 1);
        BoxSprite* b = at(0, 2);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(board().canBeSwaped(a, b), c.canBeSwaped);
        EXPECT_EQ(board().canSwapCandy(a, b), c.kind);
        // The trial leaves both pieces on their cells.
        EXPECT_EQ(a->col, 1);
        EXPECT_EQ(b->col, 2);
        level.reset();
    }
}

TEST_F(BoardSwapTest, StickEdgesBlockOnlyTheirSide) {
    // A stick 202 on the middle cell blocks the swap to the right only.
    build(levelSource(grid({"_OSO", "__O", "__Y"}), header(), kinds));
    BoxSprite* mid = at(0, 2);
    EXPECT_EQ(board().canBeSwaped(mid, at(0, 3)), 2);
    EXPECT_EQ(board().canBeSwaped(mid, at(0, 1)), 1);
    EXPECT_EQ(board().canBeSwaped(mid, at(1, 2)), 1);
    // Diagonal and two-cell pairs are no swaps.
    EXPECT_EQ(board().canBeSwaped(at(0, 1), at(1, 2)), 0);
    EXPECT_EQ(board().canBeSwaped(at(0, 1), at(0, 3)), 0);
}

struct ResolutionCase {
    const char* name;
    std::vector<std::string> rows;  // A at (1,1) dragged down onto B at (0,1)
    std::vector<std::string> calls;
    bool shuffleHeld;
};

TEST_F(BoardSwapTest, EveryAcceptedKindSpendsOneMoveAndStartsItsEffect) {
    const ResolutionCase cases[] = {
        {"colour bomb onto a blue", {"_B", "_C"}, {"five 0,1 5"}, false},
        {"blue onto a colour bomb", {"_C", "_B"}, {"five 1,1 5"}, false},
        // A orange vertical and B blue horizontal: a horizontal line of orange and a vertical of blue.
        {"two line pieces", {"_H", "_V"}, {"line+line 0,1 61 54"}, false},
        {"line piece and bomb", {"_X", "_V"}, {"line+bomb 0,1 51 70"}, true},
        {"two bombs", {"_Z", "_X"}, {"bomb+bomb 0,1 70 71"}, true},
        {"two colour bombs", {"_C", "_C"}, {"five+five 0,1"}, true},
        {"butterfly takes a vertical line", {"_W", "_F"}, {"carry 0,1 2"}, true},
    };
    RecordingSpecials specials;
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows = c.rows;
        start(levelSource(grid(rows, true), header(), kinds));
        level->context().setSpecials(&specials);
        specials.calls.clear();
        drag(1, 1, 0, 1);
        tick(8);
        EXPECT_EQ(level->movesLeft, 20);  // the move is spent 0.2 s after the exchange
        tick(10);
        EXPECT_EQ(level->movesLeft, 19);
        EXPECT_EQ(specials.calls, c.calls);
        EXPECT_EQ(board().isShuffleDelayed, c.shuffleHeld);
        level.reset();
    }
}

TEST_F(BoardSwapTest, TwoButterfliesFireAndANewOneOfBsKindFiresLater) {
    RecordingSpecials specials;
    start(levelSource(grid({"_E", "_F"}, true), header(), kinds));
    level->context().setSpecials(&specials);
    drag(1, 1, 0, 1);
    // No cell ever holds two pieces, while the butterflies fly and after.
    for (int f = 0; f < 400; ++f) {
        tick();
        std::set<int> cells;
        for (BoxSprite* p : board().candies) ASSERT_TRUE(cells.insert(p->row * 9 + p->col).second) << "frame " << f;
    }
    settle();
    EXPECT_EQ(level->movesLeft, 19);
    // Both butterflies and the new one flew off, each taking one of the four other pieces; the new one
    // was made on B's cell only after B had left it.
    int pieces = 0, butterflies = 0;
    for (BoxSprite* p : board().candies) {
        ++pieces;
        butterflies += candy::isButterfly(p->type) ? 1 : 0;
    }
    EXPECT_EQ(butterflies, 0);
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(specials.calls, std::vector<std::string>{});
}

TEST_F(BoardSwapTest, SwapAcrossAStickBumpsAndSpendsNoMove) {
    start(levelSource(grid({"_SO", "_G", "_G"}, true), header(), kinds));
    drag(0, 1, 0, 2);
    EXPECT_EQ(at(0, 1)->state, PIECE_MOVING);  // the bump
    settle();
    EXPECT_EQ(level->movesLeft, 20);
    EXPECT_EQ(rowText(board(), 0), "_RO___PPB");
}

}  // namespace
}  // namespace boardtest
