// The factories and the class table of the piece kinds: which layer makes which kind, with what answers
// to the board's rule questions, and the kinds no factory makes.
#include <typeinfo>

#include "board/pieces/PieceKinds.h"
#include "board_fixture.h"

namespace boardtest {
namespace {

class BoardPiecesTest : public BoardTest {};

// Rows are filled by position, so the field order here is the column order of the table.
// Reordering the four flags would still compile and silently swap their meanings.
struct KindCase {
    int kind;
    int layer;  // 0 piece, 1 floor, 2 cover
    // A reference is enough because type_info objects live until the program ends, and they can't
    // be copied.
    const std::type_info& cls;
    // For example, the row of kind 30 reads true, false, true, true: movable, not breakable,
    // dropable and destroyable.
    bool movable, breakable, dropable, destroyable;
};

// All rows run on one board and their pieces stay registered, so the totals after the loop depend
// on which kinds the table lists. A new row may need a new total.
TEST_F(BoardPiecesTest, FactoriesMakeTheClassOfEachKindWithItsAnswers) {
    const KindCase cases[] = {
        {3, 0, typeid(ColorBoxSprite), true, true, true, true},
        {12, 0, typeid(BlockBoxSprite), false, true, true, true},
        {30, 0, typeid(TreasureBoxSprite), true, false, true, true},
        {53, 0, typeid(VerticalBoxSprite), true, true, true, true},
        {64, 0, typeid(HorizontalBoxSprite), true, true, true, true},
        {72, 0, typeid(BombBoxSprite), true, true, true, true},
        {80, 0, typeid(FiveBoxSprite), true, true, true, true},
        {90, 0, typeid(RockBoxSprite), false, true, true, true},
        {92, 0, typeid(AddMovesSprite), false, true, true, true},
        {100, 0, typeid(CrownBoxSprite), false, true, true, true},
        {150, 0, typeid(HoneyPotSprite), true, true, true, true},
        {193, 0, typeid(ChanegColorBallSprite), true, true, true, true},
        {280, 0, typeid(InfectionBlockBoxSprite), false, false, false, false},
        {302, 0, typeid(ElfBoxSprite), true, true, true, true},
        {410, 0, typeid(ShellObstacleSprite), true, true, true, true},
        {424, 0, typeid(ButterflyBoxSprite), true, true, true, true},
        {21, 1, typeid(BoardBoxSprite), false, false, true, true},
        {40, 1, typeid(IceBoxSprite), false, false, true, true},
        {130, 1, typeid(GoldenFloorBoxSprite), false, false, true, true},
        {151, 1, typeid(HoneyFloorSprite), false, false, true, true},
        {162, 1, typeid(DyeingFloorSprite), false, false, true, false},
        {171, 1, typeid(CollectFloorSprite), false, false, true, false},
        {293, 1, typeid(ConvoyerBoxSpriteD), false, false, true, false},
        {2902, 1, typeid(ConvoyerBoxSpriteAgainstU), false, false, true, false},
        {111, 2, typeid(TBoxBoxSprite), false, false, true, true},
        {120, 2, typeid(MaskBoxSprite), false, false, true, true},
        {209, 2, typeid(NoExchangeStickSprite), false, false, true, true},
        {430, 2, typeid(ChargeBoxSprite), false, false, true, true},
    };
    build(levelSource(grid({}), header()));
    Board& b = board();
    for (const KindCase& c : cases) {
        // Names the kind in every failure message of this pass, as the checks themselves are the
        // same for each row.
        SCOPED_TRACE(c.kind);
        // Any layer other than 0 or 1 goes to the cover factory.
        BoxSprite* p = c.layer == 0 ? b.createBoxSprite(c.kind) : c.layer == 1 ? b.createBottomSprite(c.kind)
                                                                               : b.createTopSprite(c.kind);
        // A fatal check, since the lines after it dereference the piece.
        ASSERT_NE(p, nullptr);
        // typeid of the dereferenced pointer gives the class of the object itself, so a factory
        // that returns a base or sibling class fails here.
        EXPECT_EQ(typeid(*p), c.cls);
        EXPECT_EQ(p->type, c.kind);
        EXPECT_EQ(p->getBoard(), &b);
        EXPECT_EQ(p->isMovable(), c.movable);
        EXPECT_EQ(p->isBreakable(), c.breakable);
        EXPECT_EQ(p->isDropable(), c.dropable);
        EXPECT_EQ(p->isDestroyable(), c.destroyable);
        const auto& array = c.layer == 0 ? b.candies : c.layer == 1 ? b.bottoms : b.tops;
        // The test adds nothing itself: the factory must have put the piece into the array of its
        // own layer.
        EXPECT_TRUE(array.contains(p));
    }
    // The two are the rows 293 and 2902, which have different classes but share this list.
    EXPECT_EQ(b.conveyors.size(), 2u);
    EXPECT_EQ(b.dyeingFloors.size(), 1u);
    EXPECT_EQ(b.collectFloors.size(), 1u);
    EXPECT_EQ(b.infectionBlocks.size(), 1u);
    EXPECT_TRUE(b.changeColorBallFlag);
    EXPECT_TRUE(b.isDesignButterflyLevel);
    // The gold floor counted for a gold target when it was laid (there is none here).
    // Kinds outside a layer make nothing.
    EXPECT_EQ(b.createBoxSprite(131), nullptr);
    EXPECT_EQ(b.createBottomSprite(131), nullptr);
    // Kind 92 is valid as a piece in the table, yet the cover factory refuses it: no factory falls
    // back to another layer.
    EXPECT_EQ(b.createTopSprite(92), nullptr);
    EXPECT_EQ(b.createBoxSprite(20), nullptr);
    // A kind the piece factory makes may still have no copy: 280 is in the table but gives null
    // here.
    EXPECT_EQ(b.createAllTargetCopySprite(280), nullptr);
    BoxSprite* copy = b.createAllTargetCopySprite(51);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(VerticalBoxSprite));
    // A copy stays out of the board's piece array, unlike a piece from createBoxSprite.
    EXPECT_FALSE(b.candies.contains(copy));
    // The copy's class can differ from the piece's: createBoxSprite makes a ChanegColorBallSprite
    // for 193. A null result would make typeid throw std::bad_typeid.
    EXPECT_EQ(typeid(*b.createAllTargetCopySprite(193)), typeid(ColorBoxSprite));
}

TEST_F(BoardPiecesTest, PathStepsQueueOnceAndTheFirstRunPauses) {
    build(levelSource(grid({"R"}), header()));
    BoxSprite* p = at(0, 0);
    PathPos step;
    step.row = 1;
    step.col = 0;
    EXPECT_TRUE(p->addNextPt(step));
    // The same step again is refused, so the path holds one step and fallRuns ends at 1.
    EXPECT_FALSE(p->addNextPt(step));
    EXPECT_EQ(p->row, 1);  // the logical cell changes at once
    // Queueing only changed the logical cell; this call starts the run along the queued path.
    p->goNextPt();
    EXPECT_EQ(p->state, PIECE_FALLING);
    EXPECT_TRUE(p->hasFallen);
    tick(3);  // the 0.05 s pause of a first run
    EXPECT_EQ(p->getPosition(), cellCenter(0, 0));
    tick(10);
    // The drawn position catches up with the logical row only now, 13 ticks after the start.
    EXPECT_EQ(p->getPosition(), cellCenter(1, 0));
    EXPECT_EQ(p->state, PIECE_IDLE);
    EXPECT_EQ(p->fallRuns, 1);
}

}  // namespace
}  // namespace boardtest
