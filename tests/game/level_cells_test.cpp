/*
 * Checks the level model's basic rules on hand-set values, with no level file read: which kind
 * numbers have a colour or belong to a layer, what a cell answers from its top type, bottom type
 * and hole flag, and which kinds a target counts. The tests share nothing with each other. Within
 * a test one object is often reused, so an assertion depends on the fields set above it and their
 * order matters.
 */
#include <gtest/gtest.h>

#include "level/CandyAndTargetID.h"
#include "level/CellInfo.h"
#include "level/LevelRuntime.h"
#include "game/level_runtime_double.h"
#include "level/LevelTarget.h"

namespace {

TEST(CandyAndTargetID, ColoursOfColouredKinds) {
    // Each pair is a kind and its expected colour. Colour 0 means none, and it covers both 0,
    // which is a piece kind, and 7, which is not.
    const std::vector<std::pair<int, int>> colour = {{1, 1}, {6, 6}, {50, 1}, {55, 6}, {60, 1}, {75, 6}, {190, 1},
                                                     {195, 6}, {300, 1}, {425, 6}, {80, 0}, {0, 0}, {10, 0}, {7, 0}};
    for (const auto& [kind, c] : colour) EXPECT_EQ(candy::colorOf(kind), c) << kind;
    EXPECT_FALSE(candy::isColoredKind(80));
    EXPECT_TRUE(candy::isPieceKind(0));
    EXPECT_FALSE(candy::isPieceKind(7));
    EXPECT_TRUE(candy::isBottomKind(131));
    EXPECT_TRUE(candy::isTopKind(214));
    EXPECT_FALSE(candy::isTopKind(215));
}

TEST(CellInfo, SticksBlockTheirEdges) {
    CellInfo c;
    c.topType = 214;
    for (int l = 0; l < 8; ++l) EXPECT_TRUE(c.isHaveStick(l)) << l;
    EXPECT_FALSE(c.isHaveStick(8));
    EXPECT_FALSE(c.isHaveStick(-1));
    c.topType = 212;
    for (int l = 0; l < 8; ++l) EXPECT_EQ(c.isHaveStick(l), l == LOCATION_LEFT || l == LOCATION_RIGHT) << l;
    c.topType = 204;
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(c.isHaveStick(l), l == LOCATION_DOWN || l == LOCATION_LEFT || l == LOCATION_DOWN_LEFT) << l;
    c.topType = 110;
    EXPECT_FALSE(c.isHaveStick(LOCATION_UP));
}

TEST(CellInfo, TestsOnTheRecord) {
    CellInfo c;
    EXPECT_EQ(c.boardSlot, 1);
    c.initCellInfo(2, 3, 4, false, 20, 120, 5, 201);
    EXPECT_FALSE(c.isMovable());  // a mask: not movable, still matches
    EXPECT_TRUE(c.isMatching());
    EXPECT_TRUE(c.canPenetrate());
    c.topType = 430;
    EXPECT_FALSE(c.isMatching());
    EXPECT_FALSE(c.canPenetrate());
    c.topType = 92;
    EXPECT_FALSE(c.isMatching());
    c.isHole = true;
    c.topType = 0;
    EXPECT_FALSE(c.isMovable());
    EXPECT_TRUE(c.canPenetrate());

    // Only bottoms 20 and 0 turn into the golden floor; the other five must keep their own type.
    for (const auto& [bottom, after] : std::vector<std::pair<int, int>>{
             {20, 131}, {0, 131}, {165, 165}, {297, 297}, {2901, 2901}, {130, 130}, {171, 171}}) {
        CellInfo g;
        g.bottomType = bottom;
        g.setBottomTypeAsGoldenFloor(131);
        EXPECT_EQ(g.bottomType, after) << bottom;
    }
    c.bottomType = 2903;
    EXPECT_TRUE(c.hasConveyor());
    c.bottomType = 131;
    EXPECT_TRUE(c.hasGoldenFloor());
}

TEST(LevelTarget, CountingTable) {
    LevelTarget two(Target{2, 10});
    // The first seven kinds count towards type 2; 80, 1 and 52 do not.
    for (int k : {2, 51, 61, 71, 191, 301, 421, 80, 1, 52}) two.accept(k);
    EXPECT_EQ(two.collected, 7);
    LevelTarget floor(Target{20, 3});
    for (int k : {20, 21, 22, 20}) floor.accept(k);
    EXPECT_EQ(floor.collected, 2);
    LevelTarget elves(Target{306, 3});
    for (int k : {300, 305, 306, 420}) elves.accept(k);
    EXPECT_EQ(elves.collected, 2);
    EXPECT_TRUE(LevelTarget::counts(132, 55));
    EXPECT_FALSE(LevelTarget::counts(133, 55));
    EXPECT_TRUE(LevelTarget::counts(134, 70));
    EXPECT_FALSE(LevelTarget::counts(999, 999));
    LevelTarget score(Target{131, 5000});
    {
        TestLevelRuntime rt;
        // A type 131 target takes the runtime's score as its total, so one accept gives 4200, not
        // 1.
        rt.score = [] { return 4200; };
        score.accept(3);
        EXPECT_EQ(score.collected, 4200);
    }
}

}  // namespace
