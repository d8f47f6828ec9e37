// Drop and refill: the feeder search (straight, upstream scan, diagonals), spawn cells, portals between
// boards, the passage rule with sticks, and the initial fill without ready-made lines.
#include "board_fixture.h"

namespace boardtest {
namespace {

class BoardFillTest : public BoardTest {
protected:
    // Board 0's bottom cell (0,4), a red, is a portal entrance into board 1's top cell (8,4), which has
    // no spawn; the rest of board 1's column 4 is open, its other cells holes.
    static std::string portalSource() {
        std::ostringstream src;
        src << header(20, "target red 99") << "board 0\n";
        for (int r = 8; r >= 0; --r) src << (r == 0 ? "_ _ _ _ 1 _ _ _ _\n" : "_ _ _ _ _ _ _ _ _\n");
        src << "board 1\n";
        for (int r = 8; r >= 0; --r) src << (r == 8 ? "_ _ _ _ _ _ _ _ _\n" : "# # # # _ # # # #\n");
        src << "portal 0 4,0 1 4,8\n";
        return src.str();
    }
    const std::map<char, std::string> kinds{{'K', "10"}, {'U', "_/t201"}, {'D', "_/t203"}, {'S', "_/t200"},
                                            {'A', "_/t202"}, {'N', "4/p0"}};
};

struct FeederCase {
    const char* name;
    std::vector<std::string> rows;  // bottom row first; the empty target cell is (0,1)
    int fromRow, fromCol;           // -1: no feeder now
};

TEST_F(BoardFillTest, FeederSearch) {
    const FeederCase cases[] = {
        {"straight from above", {"G_G", "GRG"}, 1, 1},
        {"a block above: the diagonal left, its side cell full", {"G_G", "RKB"}, 1, 0},
        {"a block above, left side empty: the diagonal right", {"__G", "RKB"}, 1, 2},
        {"both sides empty: nothing yet (they fall straight first)", {"___", "RKB"}, -1, -1},
        // A hole beside the target closes that side as a piece does.
        {"a block above, left side a hole: the diagonal left", {"#__", "RKB"}, 1, 0},
        {"a gap above with a piece further up: it will come straight", {"G_G", "__G", "_RG"}, -1, -1},
        {"a block further up stops the supply: diagonal", {"G_G", "B_G", "_KG"}, 1, 0},
        {"the cell above has no fall code: no supply from there", {"G_G", "RNB"}, -1, -1},
    };
    for (const FeederCase& c : cases) {
        SCOPED_TRACE(c.name);
        build(levelSource(grid(c.rows), header(), kinds));
        BoxSprite* expect = c.fromRow < 0 ? nullptr : at(c.fromRow, c.fromCol);
        ASSERT_EQ(at(0, 1), nullptr);
        EXPECT_EQ(level->getCanFillCandy(0, 0, 1), expect);
        level.reset();
    }
}

TEST_F(BoardFillTest, ACellFedByASpawnCellUpstreamWaitsForIt) {
    // Column 1 is empty up to its spawn cell at the top: the diagonal pieces stay where they are.
    build(levelSource(grid({"G_G", "R_B"}), header(), kinds, "spawn 1,8\n"));
    EXPECT_EQ(level->getCanFillCandy(0, 0, 1), nullptr);
    // The spawn cell makes its piece above the field and hands it over.
    BoxSprite* made = level->getCanFillCandy(0, 8, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->row, 9);
    EXPECT_EQ(made->col, 1);
}

TEST_F(BoardFillTest, PassageRuleWithSticks) {
    // U: stick on the up edge, D: down edge, S: left edge, A: right edge (the cells hold no piece).
    build(levelSource(grid({"_U_", "__", "_D_A_S"}), header(), kinds));
    LevelController& l = *level;
    Board& b = board();
    auto pass = [&](int r1, int c1, int r2, int c2) { return l.c1CanToC2(&b.cell(r1, c1), &b.cell(r2, c2)); };
    EXPECT_FALSE(pass(1, 1, 0, 1));  // down into a cell whose up edge has a stick
    EXPECT_TRUE(pass(0, 1, 0, 0));
    EXPECT_FALSE(pass(2, 1, 1, 1));  // down out of a cell whose down edge has a stick
    EXPECT_TRUE(pass(3, 1, 2, 1));
    EXPECT_FALSE(pass(2, 3, 2, 4));  // right out of a cell with a right stick
    EXPECT_FALSE(pass(2, 4, 2, 5));  // right into a cell with a left stick
    EXPECT_TRUE(pass(2, 5, 2, 6));
    // Diagonal (3,4) -> (2,5): through (2,4) crosses the closed edge into (2,5); through (3,5) is open.
    EXPECT_TRUE(pass(3, 4, 2, 5));
    // Diagonal (3,3) -> (2,4): through (2,3) crosses (2,3)'s right stick; through (3,4) down into (2,4): open.
    EXPECT_TRUE(pass(3, 3, 2, 4));
    // Diagonal (1,0) -> (0,1): through (0,0) then right into (0,1) is open; through (1,1) down into the
    // up-stick of (0,1) is closed: open overall.
    EXPECT_TRUE(pass(1, 0, 0, 1));
}

TEST_F(BoardFillTest, ColumnUnderABlockerIsRefilledByDiagonalSlides) {
    // A hole in the middle of column 4 and a spawn row on top: everything below fills and rests.
    std::vector<std::string> rows(9, "*********");
    rows[5][4] = '#';
    for (int r = 0; r < 5; ++r) rows[static_cast<size_t>(r)][4] = '_';
    start(levelSource(grid(rows), header(), kinds, "spawn top\n"));
    settle();
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (r != 5 || c != 4) {
                EXPECT_NE(at(r, c), nullptr) << r << "," << c << "\n" << boardText(board());
            }
    EXPECT_EQ(at(5, 4), nullptr);
}

TEST_F(BoardFillTest, InitialFillLeavesNoReadyMadeLine) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        std::vector<std::string> rows(9, "*********");
        build(levelSource(grid(rows), header(), kinds, "spawn top\n"), seed);
        EXPECT_FALSE(board().hasMatch());
        level.reset();
    }
}

TEST_F(BoardFillTest, RefillThroughAPortalFromAnotherBoard) {
    build(readLevel(portalSource()));
    Board* b0 = level->boardInSlot(0);
    Board* b1 = level->boardInSlot(1);
    ASSERT_TRUE(b0 && b1);
    BoxSprite* red = b0->getCandy(0, 4);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(b1->cell(8, 4).portalFrom, &b0->cell(0, 4));
    // The view tours both boards, then the pull moves the red through the portal down board 1's column.
    level->startUpdate();
    for (int i = 0; i < 600 && !level->isUpdateRunning(); ++i) tick();
    ASSERT_TRUE(level->isUpdateRunning());
    tick(200);
    EXPECT_EQ(b0->getCandy(0, 4), nullptr);
    EXPECT_TRUE(b1->candies.contains(red));
    EXPECT_FALSE(b0->candies.contains(red));
    EXPECT_EQ(red->getParent(), b1->candyLayer);
    EXPECT_EQ(red->getBoard(), b1);
    EXPECT_EQ(b1->getCandy(0, 4), red);
    EXPECT_EQ(red->getPosition(), cellCenter(0, 4));
}

// A piece pulled through a portal comes out on the exit's board one cell upstream of the exit cell
// (above board 1's top row here), not at the entrance's place on its own board.
TEST_F(BoardFillTest, APiecePulledThroughAPortalEntersUpstreamOfTheExit) {
    build(readLevel(portalSource()));
    Board* b0 = level->boardInSlot(0);
    BoxSprite* red = b0->getCandy(0, 4);
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(level->getCanFillCandy(1, 8, 4), red);
    ASSERT_EQ(red->pathQueue.size(), 1u);
    const PathPos& step = red->pathQueue.back();
    EXPECT_TRUE(step.portal);
    EXPECT_EQ(step.entryRow, 9);
    EXPECT_EQ(step.entryCol, 4);
    EXPECT_EQ(step.ownerSlot, 1);
    EXPECT_EQ(step.slot, 0);
}

// A treasure target drops a new treasure only after more than four moves without one, while at most
// two are on the board and fewer than still needed; with none on the board it drops at once.
TEST_F(BoardFillTest, ANewTreasureDropsAfterFiveMovesWithoutOne) {
    struct Case {
        const char* what;
        int onBoard, moves;
        bool drops;
    };
    const Case cases[] = {
        {"one on the board, four moves", 1, 4, false},
        {"one on the board, five moves", 1, 5, true},
        {"two on the board, five moves", 2, 5, true},
        {"three on the board (all that is needed)", 3, 9, false},
        {"none on the board", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bottom = "RORO";
        for (int i = 0; i < c.onBoard; ++i) bottom[static_cast<size_t>(i)] = 'T';
        build(levelSource(grid({bottom, "GBGB"}, true), header(20, "target treasure 3\ntarget red 9"),
                          {{'T', std::to_string(candy::kTreasure)}}, "exit 5,0\n"));
        ASSERT_EQ(level->getTreasureCountInScreen(), c.onBoard);
        level->movesSinceTreasure = c.moves;
        EXPECT_EQ(level->checkDropTreasure(), c.drops);
        level.reset();
    }
}

}  // namespace
}  // namespace boardtest
