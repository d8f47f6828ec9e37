// The kinds that move on their own on small fixture boards on the fixed clock: conveyor belts (the
// step, the swap turn, the edge, loops and belts that cannot carry), elves (the climb, waiting, the
// fail hand-off, the walk past a hole), the charge box (release, too few candidates, one energy per
// match), the add-moves piece and the butterfly (no target, the level end, the carried bomb, the
// curve shapes, two at once).
#include <algorithm>
#include <set>

#include "board/pieces/PieceKinds.h"
#include "board_fixture.h"
#include "engine/core/Node.h"
#include "level/LevelLint.h"

namespace boardtest {
namespace {

// Particle groups as named nodes (the board's default makes none), so bubbles and flights show.
class NodeFx : public BoardFx {
public:
    engine::Node* createParticle(const std::string& name) override {
        made.push_back(name);
        engine::Node* n = engine::Node::create();
        if (n) n->setName("particle:" + name);
        return n;
    }
    std::vector<std::string> made;
};

class BoardMovingTest : public BoardTest {
protected:
    static void run(float seconds) { tick(int(seconds * 60.f) + 1); }
    int countKind(int kind) {
        int n = 0;
        for (BoxSprite* p : board().candies) n += p->type == kind ? 1 : 0;
        return n;
    }
    // At most one piece per cell.
    std::string doubleCell() {
        std::set<int> seen;
        for (BoxSprite* p : board().candies)
            if (!seen.insert(p->row * 9 + p->col).second)
                return std::to_string(p->row) + "," + std::to_string(p->col);
        return "";
    }
};

// ---- Conveyors ----

// A loop of four belts carries every piece and cover one cell on after the 0.35 s pause, in 0.6 s; the
// board is held busy during the pause and the pieces are moving during the carry.
TEST_F(BoardMovingTest, BeltLoopCarriesPiecesAndCoversOneCell) {
    // (0,0) right, (0,1) up, (1,1) left, (1,0) down.
    build(levelSource(grid({"ab", "dc"}, true), header(),
                      {{'a', "1/b291"}, {'b', "2/b297"}, {'c', "3/b295/t110"}, {'d', "4/b293"}}));
    Board& b = board();
    const int held = b.triggeringCount();  // the camera tour's hold
    b.convoyersRun();
    EXPECT_EQ(b.triggeringCount(), held + 4);  // each belt holds the board
    run(0.3f);
    EXPECT_EQ(b.triggeringCount(), held + 4);
    EXPECT_EQ(at(0, 0)->type, 1);
    run(0.1f);
    EXPECT_EQ(b.triggeringCount(), held);
    EXPECT_EQ(at(0, 0)->state, PIECE_MOVING);
    run(0.65f);
    EXPECT_EQ(at(0, 1)->type, 1);
    EXPECT_EQ(at(1, 1)->type, 2);
    EXPECT_EQ(at(1, 0)->type, 3);
    EXPECT_EQ(at(0, 0)->type, 4);
    EXPECT_EQ(at(1, 0)->getPosition(), cellCenter(1, 0));
    EXPECT_EQ(at(1, 0)->state, PIECE_IDLE);
    // The cover went along with its piece, and so did its kind.
    ASSERT_NE(b.getTop(1, 0), nullptr);
    EXPECT_EQ(b.cell(1, 0).topType, 110);
    EXPECT_EQ(b.cell(1, 1).topType, 0);
    EXPECT_EQ(doubleCell(), "");
}

// The belts' table: an empty belt clears the destination's top kind; in a swap turn nothing moves but
// the board is released after the pause; a belt on the edge pointing off the board, or onto a piece
// that stays, leaves its piece where it is.
TEST_F(BoardMovingTest, BeltCasesOnTheirFixedTimes) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::map<char, std::string> extra;
        bool swapTurn;
        int row, col;          // the belt's piece cell
        int expectRow, expectCol;  // where its piece is after the step (-1: no piece)
    };
    const Case cases[] = {
        {"empty belt", {"a_"}, {{'a', "_/b291"}}, false, 0, 0, -1, -1},
        {"swap turn", {"a_R"}, {{'a', "1/b291"}}, true, 0, 0, 0, 0},
        {"edge pointing out", {"", "", "", "", "", "", "", "", "GRYGBRYOa"}, {{'a', "1/b291"}}, false, 8, 8, 8, 8},
        {"onto a piece that stays", {"aG"}, {{'a', "1/b291"}}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(levelSource(grid(c.rows, true), header(), c.extra));
        Board& b = board();
        b.isSwapTurn = c.swapTurn;
        // A stale cover kind on the destination is cleared by an empty belt.
        if (c.expectRow == -1) b.cell(0, 1).topType = 110;
        BoxSprite* piece = at(c.row, c.col);
        const int held = b.triggeringCount();
        b.convoyersRun();
        run(0.34f);
        EXPECT_EQ(b.triggeringCount(), held + 1);
        run(0.05f);
        EXPECT_EQ(b.triggeringCount(), held);
        run(0.7f);
        if (c.expectRow == -1) {
            EXPECT_EQ(b.cell(0, 1).topType, 0);
        } else {
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(at(c.expectRow, c.expectCol), piece);
            EXPECT_EQ(piece->getPosition(), cellCenter(c.expectRow, c.expectCol));
            EXPECT_EQ(piece->state, PIECE_IDLE);
        }
        EXPECT_EQ(doubleCell(), "");
        level.reset();
    }
}

// The reader keeps a level whose edge belt points off the board and notes it.
TEST_F(BoardMovingTest, EdgeBeltPointingOutIsNotedAndTheLevelLoads) {
    std::unique_ptr<Level> lv = readLevel(levelSource(grid({"RGB", "", "", "", "", "", "", "", "GRYGBRYOa"}, true), header(),
                                                      {{'a', "1/b291"}}));
    ASSERT_TRUE(lv->boards[0]);
    const std::vector<std::string> notes = lintBoardNotes(*lv->boards[0]);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("cell 8,8: belt 291 points off the board"), std::string::npos) << notes[0];
    EXPECT_EQ(lv->notes.size(), 1u);
}

// ---- Elves ----

// An elf climbs against the fall direction into the next cell and the piece there comes down; facing
// a block it waits; facing an elf that climbs too, both climb and the piece goes to the lower one's
// cell; facing an elf that waits, it waits (nothing is walked over).
TEST_F(BoardMovingTest, ElvesClimbWaitAndNeverPushEachOther) {
    struct Case {
        const char* name;
        const char* column;  // column 0, bottom row first
        const char* after;   // column 0 afterwards
    };
    const Case cases[] = {
        {"plain piece", "EG", "GE"},
        {"block", "EX", "EX"},
        {"elf climbing", "EFG", "GEF"},
        {"elf waiting", "EFX", "EFX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows;
        for (const char* p = c.column; *p; ++p) rows.push_back(std::string(1, *p));
        build(levelSource(grid(rows, true), header(), {{'E', "300"}, {'F', "301"}, {'X', "10"}}));
        board().ElfRun();
        run(0.4f);
        std::string after;
        for (size_t r = 0; r < rows.size(); ++r) {
            BoxSprite* p = at(int(r), 0);
            after += !p ? '_' : p->type == 300 ? 'E' : p->type == 301 ? 'F' : p->type == 10 ? 'X' : p->type == 4 ? 'G' : '?';
            if (p) {
                EXPECT_EQ(p->getPosition(), cellCenter(int(r), 0));
            }
        }
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(doubleCell(), "");
        EXPECT_EQ(level->result(), LevelController::Result::Playing);
        level.reset();
    }
}

// An elf on the top row has no cell to climb to: it slides 38 units further up and the level is lost
// through the level run's fail hand-off, once for two such elves (each one used to open the failed
// form itself while play went on).
TEST_F(BoardMovingTest, StuckElvesEndTheLevelOnce) {
    build(levelSource(grid({"", "", "", "", "", "", "", "", "E_F"}, true), header(), {{'E', "300"}, {'F', "301"}}));
    BoxSprite* elf = at(8, 0);
    const engine::Vec2 from = elf->getPosition();
    board().ElfRun();
    run(0.4f);
    EXPECT_EQ(elf->getPosition(), from + engine::Vec2(0, 38));
    EXPECT_EQ(level->result(), LevelController::Result::FailedByElf);
    EXPECT_TRUE(level->isLevelEnding);
    EXPECT_EQ(presenter.only("failed-by-elf").size(), 1u);
    board().ElfRun();
    run(0.4f);
    EXPECT_EQ(presenter.only("failed-by-elf").size(), 1u);
}

// Past a hole, a walk that reaches the board's edge without meeting a piece, floor or cover is an exit
// (the level is lost), in each of the four fall directions; a piece beyond the hole keeps the elf.
TEST_F(BoardMovingTest, WalkPastAHoleToTheEdgeIsAnExitInAllFourDirections) {
    struct Dir {
        int code, dr, dc;  // fall direction: the elf climbs against it
    } dirs[] = {{kPathDown, -1, 0}, {kPathUp, 1, 0}, {kPathLeft, 0, -1}, {kPathRight, 0, 1}};
    for (const Dir& d : dirs) {
        for (bool blocker : {false, true}) {
            SCOPED_TRACE(std::to_string(d.code) + (blocker ? " with a piece beyond" : " open"));
            build(levelSource(grid({"", "", "", "", "____E"}, true), header(), {{'E', "300"}}));
            Board& b = board();
            for (CellInfo& c : b.cells) {
                c.pathCode = d.code;
                c.pathPrev = nullptr;
            }
            for (CellInfo& c : b.cells)
                if (Board::inBoard(c.row + d.dr, c.col + d.dc)) b.cell(c.row + d.dr, c.col + d.dc).pathPrev = &c;
            // The hole is the cell the elf climbs to; the walk goes on beyond it to the edge.
            b.cell(4 - d.dr, 4 - d.dc).isHole = true;
            if (blocker) {
                if (BoxSprite* p = b.createBoxSprite(4)) p->setPos(4 - 3 * d.dr, 4 - 3 * d.dc);
            }
            auto* elf = dynamic_cast<ElfBoxSprite*>(at(4, 4));
            ASSERT_NE(elf, nullptr);
            EXPECT_EQ(elf->isBoundaryByEmptyCell(&b.cell(4 - d.dr, 4 - d.dc)), !blocker);
            elf->run();
            run(0.4f);
            EXPECT_EQ(level->result(), blocker ? LevelController::Result::Playing : LevelController::Result::FailedByElf);
            level.reset();
        }
    }
}

// ---- Charge box ----

class ChargeBoxTest : public BoardMovingTest {
protected:
    ChargeBoxSprite* box(int r, int c) { return dynamic_cast<ChargeBoxSprite*>(board().getTop(r, c)); }
    NodeFx fx;
};

// Charged with too few plain pieces to convert, the box falls back to energy 2 and its two-bubble
// state; with enough, the release's first release-count shuffled candidates turn into the copied kind
// after their flights (1 s) and the box is empty again.
TEST_F(ChargeBoxTest, ReleaseConvertsTheChosenPiecesOrFallsBackToTwo) {
    build(levelSource(grid({"CGO"}), header(), {{'C', "1/t430"}}));
    level->context().setFx(&fx);
    ChargeBoxSprite* b = box(0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->releaseCount, 3);
    b->energy = 3;
    EXPECT_TRUE(b->hasEnergesis());
    EXPECT_FALSE(b->energesis());
    EXPECT_EQ(b->energy, 2);
    EXPECT_NE(b->getChildByName("daPaoPao"), nullptr);
    EXPECT_EQ(countKind(1), 1);
    level.reset();

    build(levelSource(grid({"CGOY", "GOYB"}), header(), {{'C', "1/t430"}}));
    level->context().setFx(&fx);
    b = box(0, 0);
    b->energy = 3;
    EXPECT_TRUE(b->energesis());
    EXPECT_EQ(b->energy, 0);
    ASSERT_EQ(b->releaseTargets.size(), 3u);
    EXPECT_EQ(board().getBoardState(), PIECE_TRANSFORMED);
    run(1.05f);
    for (const auto& cell : b->releaseTargets) EXPECT_EQ(at(cell.first, cell.second)->type, 1);
    EXPECT_EQ(countKind(1), 4);
    EXPECT_EQ(board().getBoardState(), 0);
    EXPECT_EQ(doubleCell(), "");
}

// One match beside the box gives one energy, however its pieces are split over frames (the bomb in
// it goes 0.3 s later); distinct matches within 0.1 s still give one between them.
TEST_F(ChargeBoxTest, OneMatchGivesOneEnergy) {
    // An L of five reds: row 1 columns 0..2 and column 2 rows 1..3, a red bomb at (2,2); the box at (2,1)
    // touches (1,1) and the bomb.
    build(levelSource(grid({"", "RRR", "_CK", "__R"}), header(), {{'C', "3/t430"}, {'K', "70"}}));
    // The fired specials do nothing here: only the match's own hits reach the box.
    RecordingSpecials specials;
    level->context().setSpecials(&specials);
    ChargeBoxSprite* b = box(2, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(board().processBoard());
    run(0.6f);
    EXPECT_EQ(b->energy, 1);

    // Two pieces of one match beside the box that go 0.3 s apart (frames split a match that way when
    // its pieces fly to the special first): still one energy.
    level.reset();
    build(levelSource(grid({"RCR"}, true), header(), {{'C', "3/t430"}}));
    level->context().setSpecials(&specials);
    b = box(0, 1);
    for (int c : {0, 2}) {
        at(0, c)->removedByMatch = true;
        at(0, c)->matchId = 77;
    }
    board().deleteBoxSprite(at(0, 0), 0, true, -1, true, true, false);
    run(0.3f);
    board().deleteBoxSprite(at(0, 2), 0, true, -1, true, true, false);
    run(0.2f);
    EXPECT_EQ(b->energy, 1);

    b->hitByMatch(1000);
    b->hitByMatch(1001);
    EXPECT_EQ(b->energy, 2);
    run(0.2f);
    b->hitByMatch(1001);
    EXPECT_EQ(b->energy, 2);
    b->hitByMatch(1002);
    EXPECT_EQ(b->energy, 3);
}

// ---- Add-moves piece ----

// The add-moves piece gives three moves when it goes, none while the level is ending.
TEST_F(BoardMovingTest, AddMovesGivesThreeMovesUnlessTheLevelEnds) {
    for (bool ending : {false, true}) {
        build(levelSource(grid({"RMG"}, true), header(10), {{'M', "92"}}));
        level->isLevelEnding = ending;
        board().deleteBoxSprite(at(0, 1), -1, true, -1, true, true, false);
        EXPECT_EQ(level->movesLeft, ending ? 10 : 13) << ending;
        EXPECT_EQ(at(0, 1), nullptr);
        level.reset();
    }
}

// ---- Butterflies ----

class ButterflyTest : public BoardMovingTest {
protected:
    ButterflyBoxSprite* butterfly(int r, int c) { return dynamic_cast<ButterflyBoxSprite*>(at(r, c)); }
    void hit(BoxSprite* p) { board().deleteBoxSprite(p, -1, true, -1, true, true, false); }
    RecordingSpecials specials;
};

// Without a target, or while the level is ending, a removed butterfly goes in place like a plain piece.
TEST_F(ButterflyTest, NoTargetOrLevelEndingRemovesInPlace) {
    for (bool ending : {false, true}) {
        SCOPED_TRACE(ending ? "ending" : "no target");
        build(levelSource(grid(ending ? std::vector<std::string>{"BGR"} : std::vector<std::string>{"B"}), header(),
                          {{'B', "420"}}));
        level->isLevelEnding = ending;
        ButterflyBoxSprite* bf = butterfly(0, 0);
        ASSERT_NE(bf, nullptr);
        hit(bf);
        EXPECT_EQ(at(0, 0), nullptr);
        EXPECT_FALSE(bf->isHaveTarget());
        EXPECT_TRUE(board().butterflyLockCells.empty());
        level.reset();
    }
}

// A butterfly that carries a bomb lands on its target, removes the piece there and fires a bomb of its
// own colour at the landing cell; the level run waits for the flight.
TEST_F(ButterflyTest, CarriedBombFiresAtTheLandingCell) {
    build(levelSource(grid({"B", "", "", "", "", "", "G"}), header(), {{'B', "422"}}));
    level->context().setSpecials(&specials);
    ButterflyBoxSprite* bf = butterfly(0, 0);
    bf->specialType = 3;
    hit(bf);
    ASSERT_TRUE(bf->isHaveTarget());
    EXPECT_EQ(bf->targetRow, 6);
    EXPECT_EQ(bf->targetCol, 0);
    EXPECT_EQ(at(6, 0)->state, PIECE_REMOVED);
    EXPECT_GT(bf->flightSeconds, 0.f);
    run(bf->flightSeconds - 0.05f);
    EXPECT_NE(at(6, 0), nullptr);
    EXPECT_TRUE(specials.calls.empty());
    run(0.1f);
    EXPECT_EQ(at(6, 0), nullptr);
    EXPECT_EQ(at(0, 0), nullptr);
    EXPECT_EQ(specials.calls, (std::vector<std::string>{"bomb1 6,0 72"}));
    EXPECT_TRUE(board().butterflyLockCells.empty());
}

// The curve shapes: column 0 and 8 with the target straight below fly shapes 2 and 5, straight above
// 0; the middle columns by angle and the one-in-three draw.
TEST_F(ButterflyTest, CurveShapesByColumnAndAngle) {
    struct Case {
        int col;
        float angle;
        bool above, r;
        int shape;
    } cases[] = {
        {0, 0.f, false, false, 2}, {8, 0.f, false, false, 5}, {0, 0.f, true, false, 0}, {8, 0.f, true, true, 0},
        {0, 30.f, true, false, 0}, {0, 90.f, false, false, 1}, {0, 170.f, false, false, 2},
        {8, -30.f, true, false, 0}, {8, -90.f, false, false, 4}, {8, -170.f, false, false, 5},
        {4, 0.f, false, true, 2}, {4, 30.f, true, true, 6}, {4, 30.f, true, false, 0}, {4, 90.f, false, true, 1},
        {4, 90.f, false, false, 6}, {4, 170.f, false, true, 2}, {4, -30.f, true, true, 3}, {4, -30.f, true, false, 0},
        {4, -90.f, false, true, 4}, {4, -90.f, false, false, 3}, {4, -170.f, false, true, 5}, {4, -170.f, false, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButterflyBoxSprite::trackTypeFor(c.col, c.angle, c.above, c.r), c.shape)
            << "col " << c.col << " angle " << c.angle << " above " << c.above << " r " << c.r;

    // On a board: the only target straight below.
    for (int col : {0, 8}) {
        std::vector<std::string> rows{"", "", "", "", "", "", "", "", ""};
        rows[0] = std::string(size_t(col), '_') + "G";
        rows[4] = std::string(size_t(col), '_') + "B";
        build(levelSource(grid(rows), header(), {{'B', "421"}}));
        ButterflyBoxSprite* bf = butterfly(4, col);
        ASSERT_NE(bf, nullptr);
        hit(bf);
        EXPECT_EQ(bf->targetRow, 0);
        EXPECT_EQ(bf->trackType, col == 0 ? 2 : 5);
        run(3.f);
        EXPECT_EQ(at(0, col), nullptr);
        level.reset();
    }
}

// Two butterflies taking off in the same frame pick different cells, and no two pieces ever share a
// cell while they fly and after they land.
TEST_F(ButterflyTest, TwoButterfliesTakingOffTogetherPickDifferentCells) {
    build(levelSource(grid({"BRGY", "OPGB", "RYGO"}), header(), {{'B', "420"}}));
    ButterflyBoxSprite* a = butterfly(0, 0);
    ButterflyBoxSprite* b = butterfly(1, 3);
    ASSERT_TRUE(a && b);
    hit(a);
    hit(b);
    ASSERT_TRUE(a->isHaveTarget() && b->isHaveTarget());
    EXPECT_FALSE(a->targetRow == b->targetRow && a->targetCol == b->targetCol);
    for (int i = 0; i < 240; ++i) {
        tick();
        ASSERT_EQ(doubleCell(), "") << "frame " << i;
    }
    EXPECT_EQ(countKind(420), 0);
    EXPECT_TRUE(board().butterflyLockCells.empty());
}

}  // namespace
}  // namespace boardtest
