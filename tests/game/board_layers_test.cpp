// The layers over and under a piece, and the pointers and moves the board keeps on its pieces:
// a charge box absorbs hits (and never hands one back to itself), a removed cover, mask or ice leaves
// its cell free so the piece there plays on, the pieces of the last swap are forgotten when they go,
// and a landing bounce and a ripple on one piece never leave it off its cell.
#include "board/pieces/BoxSpritesFluctuationManager.h"
#include "board/pieces/PieceKinds.h"
#include "board_fixture.h"

namespace boardtest {
namespace {

class BoardLayersTest : public BoardTest {};

// A hit next to a charge box, a hit on the piece under it and a hit on the box itself: each adds at
// most one energy per 0.1 s and ends; the box and the piece under it stay (a hit on the box used to
// hand the hit on to the box on its own cell without end).
TEST_F(BoardLayersTest, ChargeBoxAbsorbsEveryHitWithoutRecursion) {
    build(levelSource(grid({"RQOR", "GBYG"}, true), header(), {{'Q', "2/t430"}}));
    Board& b = board();
    auto* box = dynamic_cast<ChargeBoxSprite*>(b.getTop(0, 1));
    ASSERT_NE(box, nullptr);
    BoxSprite* under = at(0, 1);
    ASSERT_NE(under, nullptr);

    // A matched neighbour hits the box.
    BoxSprite* red = at(0, 0);
    red->removedByMatch = true;
    b.deleteBoxSprite(red, -1, false, -1, true, true, false);
    EXPECT_EQ(box->energy, 1);
    // Within 0.1 s a further hit adds nothing.
    b.deleteBoxSprite(under, -1, false, -1, true, true, false);
    EXPECT_EQ(box->energy, 1);
    tick(8);
    // The piece under the box takes no removal: the box takes the hit.
    b.deleteBoxSprite(under, -1, false, -1, true, true, false);
    EXPECT_EQ(box->energy, 2);
    EXPECT_EQ(at(0, 1), under);
    EXPECT_EQ(under->state, PIECE_IDLE);
    tick(8);
    // The box itself hit, directly and through the removal entry.
    box->destroy();
    EXPECT_EQ(box->energy, 3);
    tick(8);
    b.deleteBoxSprite(box, -1, false, -1, true, true, false);
    EXPECT_EQ(box->energy, 4);
    EXPECT_EQ(box->state, PIECE_IDLE);
    EXPECT_TRUE(b.tops.contains(box));
    EXPECT_EQ(b.cell(0, 1).topType, candy::kChargeBox);
    // A neighbour removed by a line effect (not a match) leaves the box alone.
    tick(8);
    b.deleteBoxSprite(at(0, 2), -1, false, -1, true, true, false);
    EXPECT_EQ(box->energy, 4);
}

struct FreedCase {
    const char* name;
    const char* cell;  // the red piece on (0, 0) with its layer
    bool hitFloor;     // the layer is a floor: broken by a removal that keeps the piece
    bool top;          // the layer's kind is the cell's cover kind (else its floor kind)
    int hits = 1;      // hits until the layer is gone (a layered cover loses one layer per hit)
};

class BoardFreedPieceTest : public BoardTest, public ::testing::WithParamInterface<FreedCase> {};

// Once its layer is gone the cell's kind of that layer is clear, and the piece swaps and matches.
TEST_P(BoardFreedPieceTest, PieceUnderARemovedLayerSwapsAndMatches) {
    const FreedCase& fc = GetParam();
    // Row 0: the layered red on (0, 0); row 1: orange on (1, 0) and two reds beside it, so swapping
    // (0, 0) up makes a red line on row 1.
    start(levelSource(grid({"KGB", "ORR"}, true), header(20, "target red 99"), {{'K', fc.cell}}));
    Board& b = board();
    engine::RefPtr<BoxSprite> red(at(0, 0));
    ASSERT_TRUE(red);
    for (int i = 0; i < fc.hits; ++i) b.deleteBoxSprite(red.get(), -1, false, -1, true, !fc.hitFloor, false);
    const CellInfo& c = b.cell(0, 0);
    EXPECT_EQ(fc.top ? c.topType : c.bottomType, 0) << fc.name;
    EXPECT_EQ(fc.top ? b.getTop(0, 0) : b.getBottom(0, 0), nullptr) << fc.name;
    EXPECT_EQ(at(0, 0), red.get()) << fc.name;
    EXPECT_EQ(red->state, PIECE_IDLE) << fc.name;
    EXPECT_TRUE(c.isMovable() && c.isMatching()) << fc.name;

    settle();
    const int before = level->targets[0].collected;
    drag(0, 0, 1, 0);
    settle();
    EXPECT_EQ(level->movesMade, 1) << fc.name;
    EXPECT_GE(level->targets[0].collected, before + 3) << fc.name;
    EXPECT_TRUE(red->destroyed) << fc.name;
}

INSTANTIATE_TEST_SUITE_P(Layers, BoardFreedPieceTest,
                         ::testing::Values(FreedCase{"cover", "1/t110", false, true},
                                           FreedCase{"layered cover", "1/t112", false, true, 3},
                                           FreedCase{"mask", "1/t120", false, true},
                                           FreedCase{"ice", "1/b40", true, false}),
                         [](const ::testing::TestParamInfo<FreedCase>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

// A removed mask frees the piece at once: the next hit removes the piece itself.
TEST_F(BoardLayersTest, SecondHitAfterTheMaskRemovesThePiece) {
    build(levelSource(grid({"MRO"}, true), header(), {{'M', "1/t120"}}));
    Board& b = board();
    BoxSprite* masked = at(0, 0);
    engine::RefPtr<BoxSprite> hold(masked);
    b.deleteBoxSprite(masked, -1, false, -1, true, true, false);
    EXPECT_EQ(b.cell(0, 0).topType, 0);
    EXPECT_FALSE(masked->destroyed);
    b.deleteBoxSprite(masked, -1, false, -1, true, true, false);
    EXPECT_TRUE(masked->destroyed);
    EXPECT_EQ(at(0, 0), nullptr);
}

// With the last ice broken, an ice goal has nothing left on the board.
TEST_F(BoardLayersTest, BrokenIceLeavesNoIceTarget) {
    build(levelSource(grid({"IRO"}, true), header(20, "target ice 1"), {{'I', "1/b40"}}));
    Board& b = board();
    EXPECT_FALSE(b.isNoTarget());
    b.deleteBoxSprite(at(0, 0), -1, false, -1, true, false, false);
    EXPECT_TRUE(b.isIceDestroyed);
    EXPECT_EQ(b.cell(0, 0).bottomType, 0);
    EXPECT_TRUE(b.isNoTarget());
}

// The pieces of the last swap are forgotten the moment they are removed, and a kept reference reads
// null once its piece is deleted: no later piece (made at the same address in a build without
// sanitizers) is taken for a swapped one.
TEST_F(BoardLayersTest, SwapPointersAreClearedWhenTheirPiecesGo) {
    RecordingSpecials specials;
    // A colour bomb on (0, 0) swapped with the red on (0, 1); reds stand ready for a cascade.
    start(levelSource(grid({"CRGRR", "OYBGB"}, true), header(20, "target red 99"), {{'C', "80"}}));
    level->context().setSpecials(&specials);
    Board& b = board();
    engine::RefPtr<BoxSprite> bomb(at(0, 0)), red(at(0, 1));
    settle();
    drag(0, 0, 0, 1);
    tick(20);
    ASSERT_EQ(specials.calls.size(), 1u);
    EXPECT_EQ(specials.calls[0].rfind("five ", 0), 0u) << specials.calls[0];
    EXPECT_TRUE(bomb->destroyed);
    EXPECT_EQ(b.swapFirst.get(), nullptr);
    EXPECT_NE(b.swapSecond.get(), bomb.get());
    // The red the bomb was swapped with goes too (as the effect would take it): forgotten as well.
    b.deleteBoxSprite(red.get(), -1, false, -1, true, true, false);
    EXPECT_EQ(b.swapFirst.get(), nullptr);
    EXPECT_EQ(b.swapSecond.get(), nullptr);
    settle();
    EXPECT_EQ(b.swapFirst.get(), nullptr);

    // A reference outlives its piece only as null.
    PieceRef ref;
    {
        engine::RefPtr<BoxSprite> made = engine::RefPtr<BoxSprite>::adopt(new ColorBoxSprite());
        ref = made.get();
        EXPECT_EQ(ref.get(), made.get());
    }
    EXPECT_EQ(ref.get(), nullptr);
}

// A ripple that reaches a landing piece and a landing bounce that starts during a ripple: one of the
// two moves the piece, and it ends on its cell centre.
TEST_F(BoardLayersTest, RippleAndBounceOnOnePieceEndOnTheCellCentre) {
    build(levelSource(grid({"RGBRG", "OYPOY", "GBRGB"}), header()));
    Board& b = board();
    BoxSprite* p = at(1, 2);
    ASSERT_NE(p, nullptr);
    const engine::Vec2 centre = cellCenter(1, 2);
    auto& ripple = BoxSpritesFluctuationManager::getInstance();

    // Bounce first, the ripple of a bomb two cells away during it.
    p->upspring();
    tick(2);
    ripple.bombFluctuating(1, 0, 1.f);
    tick(90);
    EXPECT_EQ(p->getPosition(), centre);

    // Ripple first, the bounce during its push.
    ripple.bombFluctuating(1, 0, 1.f);
    tick(12);
    EXPECT_NE(p->getPosition(), centre);
    p->upspring();
    tick(90);
    EXPECT_EQ(p->getPosition(), centre);
    (void)b;
}

}  // namespace
}  // namespace boardtest
