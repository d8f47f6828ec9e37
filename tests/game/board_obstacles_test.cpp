// The obstacles' hit rules and growth, the floor tiles, and the board's obstacle turn on small fixture
// boards: layers lost per hit, covers that take what is under them, treasure on exits, rock, ice and
// infection growth with its target counts, dyeing and collect floors, the order of the turn's
// branches, the end checks (no target left, leftovers) and the colour of a new elf.
#include <algorithm>

#include "LevelWriter.h"
#include "board/pieces/PieceKinds.h"
#include "data/rundata/RDElementData.h"
#include "engine/audio/AudioClip.h"
#include "board_fixture.h"
#include "level/LevelLint.h"

namespace boardtest {
namespace {

class BoardObstaclesTest : public BoardTest {
protected:
    BoxSprite* floorAt(int r, int c) { return board().getBottom(r, c); }
    BoxSprite* coverAt(int r, int c) { return board().getTop(r, c); }
    void hit(BoxSprite* p) { board().deleteBoxSprite(p, -1, true, -1, true, true, false); }
    int countKind(int kind) {
        int n = 0;
        for (BoxSprite* p : board().candies) n += p->type == kind ? 1 : 0;
        return n;
    }
    // Ticks for a number of seconds of game time.
    static void run(float seconds) { tick(int(seconds * 60.f) + 1); }
};

// A block of four layers loses one per hit and stays the same node on its cell; the fourth hit
// removes it.
TEST_F(BoardObstaclesTest, BlockOfFourLayersNeedsFourHits) {
    build(levelSource(grid({"RGXBY"}, true), header(), {{'X', "13"}}));
    BoxSprite* block = at(0, 2);
    ASSERT_NE(block, nullptr);
    const engine::Vec2 where = block->getPosition();
    for (int expected : {12, 11, 10}) {
        hit(block);
        ASSERT_EQ(at(0, 2), block);
        EXPECT_EQ(block->type, expected);
        EXPECT_EQ(block->state, PIECE_IDLE);
        EXPECT_EQ(block->getPosition(), where);
        EXPECT_FALSE(block->destroyed);
    }
    hit(block);
    EXPECT_EQ(at(0, 2), nullptr);
}

// The hits of the layered kinds: a cover over a crown takes the crown along; a cover of two layers and
// a board floor of three lose one layer per hit and keep the cell's kind in step.
TEST_F(BoardObstaclesTest, CoversAndLayeredFloorsLoseOneLayerPerHit) {
    build(levelSource(grid({"RCTFB"}, true), header(), {{'C', "100/t110"}, {'T', "4/t111"}, {'F', "3/b22"}}));
    Board& b = board();
    // The crown under the last cover layer goes with it.
    hit(at(0, 1));
    EXPECT_EQ(coverAt(0, 1), nullptr);
    EXPECT_EQ(at(0, 1), nullptr);
    EXPECT_EQ(b.cell(0, 1).topType, 0);

    // A cover of two layers: 111 -> 110 -> gone; the piece under it stays until then.
    BoxSprite* cover = coverAt(0, 2);
    hit(at(0, 2));
    EXPECT_EQ(coverAt(0, 2), cover);
    EXPECT_EQ(cover->type, 110);
    EXPECT_EQ(b.cell(0, 2).topType, 110);
    EXPECT_NE(at(0, 2), nullptr);
    hit(at(0, 2));
    EXPECT_EQ(coverAt(0, 2), nullptr);
    EXPECT_EQ(b.cell(0, 2).topType, 0);

    // A board floor of three strengths: 22, 21, 20, then none.
    BoxSprite* floor = floorAt(0, 3);
    ASSERT_NE(floor, nullptr);
    std::vector<int> kinds;
    for (int i = 0; i < 3; ++i) {
        floor->destroy();
        kinds.push_back(b.cell(0, 3).bottomType);
    }
    EXPECT_EQ(kinds, (std::vector<int>{21, 20, 0}));
    EXPECT_EQ(floorAt(0, 3), nullptr);
}

// A honey pot lays honey on its cell when it goes; under a charge box the box takes the hit and the pot
// stays, shown and idle.
TEST_F(BoardObstaclesTest, HoneyPotLaysHoneyUnlessAChargeBoxTakesTheHit) {
    build(levelSource(grid({"RHCBY"}, true), header(), {{'H', "150"}, {'C', "150/t430"}}));
    hit(at(0, 1));
    EXPECT_EQ(at(0, 1), nullptr);
    ASSERT_NE(floorAt(0, 1), nullptr);
    EXPECT_EQ(floorAt(0, 1)->type, candy::kHoneyFloor);
    EXPECT_EQ(board().cell(0, 1).bottomType, candy::kHoneyFloor);
    BoxSprite* boxed = at(0, 2);
    hit(boxed);
    // Hit directly too (as an effect may): the box still takes it.
    boxed->destroy();
    EXPECT_EQ(at(0, 2), boxed);
    EXPECT_TRUE(boxed->isVisible());
    EXPECT_EQ(boxed->state, PIECE_IDLE);
    EXPECT_EQ(floorAt(0, 2), nullptr);
}

// A treasure that falls onto an exit cell is collected at the end of its fall; one that lands on an
// ordinary cell stays.
TEST_F(BoardObstaclesTest, TreasureIsCollectedOnlyOnAnExit) {
    const std::string rows = levelSource(grid({"_GR_BY", "TOGTRG"}, true), header(20, "target treasure 2"),
                                         {{'T', "30"}}, "exit 0,0\n");
    start(rows);
    settle();
    EXPECT_EQ(at(0, 0), nullptr) << boardText(board());
    ASSERT_NE(at(0, 3), nullptr);
    EXPECT_EQ(at(0, 3)->type, candy::kTreasure);
    EXPECT_EQ(level->targets[0].collected, 1);
}

// Rock never grows onto a piece under a cover, but grows under a stick; the turn of a move in which a
// rock was destroyed grows none.
TEST_F(BoardObstaclesTest, RockGrowsOnlyOntoUncoveredColouredPieces) {
    struct Case {
        const char* above;  // the cell above the rock
        bool grows;
    } cases[] = {{"1/t110", false}, {"1/t120", false}, {"1/t430", false}, {"1/t212", true}, {"1", true}, {"10", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.above);
        build(levelSource(grid({"PPBGY", "KXKRG", "RAGBY"}, false), header(20, "target rock 5"),
                          {{'X', "90"}, {'K', "10"}, {'A', k.above}}));
        // The rock at (1,1): above it the case, blocks beside it, and the cell below emptied.
        board().takeOutPiece(at(0, 1));
        board().makeNewRock();
        ASSERT_NE(at(2, 1), nullptr);
        EXPECT_EQ(at(2, 1)->type == candy::kRock, k.grows);
        // Growth is one more rock to clear.
        EXPECT_EQ(level->targets[0].collected, 0);
    }
}

// Ice spreads onto the first free neighbour; a complete ice target opens again (required - 1) and a
// count with nothing collected stays at 0; once the level is won nothing grows.
TEST_F(BoardObstaclesTest, IceGrowthReopensItsTargetButNeverBelowNothing) {
    const std::string src = levelSource(grid({"RGBYO", "OI_GB", "BYRGY"}, true), header(20, "target ice 3\ntarget red 99"),
                                        {{'I', "6/b40"}});
    build(src);
    level->targets[0].collected = 3;
    board().makeIceNeighbour();
    // Up from (1,1) is (2,1).
    ASSERT_NE(floorAt(2, 1), nullptr);
    EXPECT_EQ(floorAt(2, 1)->type, candy::kIce);
    EXPECT_EQ(board().cell(2, 1).bottomType, candy::kIce);
    EXPECT_EQ(level->targets[0].collected, 2);
    EXPECT_EQ(presenter.only("targets").empty(), false);

    level->targets[0].collected = 0;
    board().makeIceNeighbour();
    EXPECT_EQ(level->targets[0].collected, 0);

    // A decided level keeps its targets: no more growth.
    build(src);
    level->targets[0].collected = 3;
    level->targets[1].collected = 99;
    ASSERT_TRUE(level->isGoalAttainment());
    board().isMoveMade = true;
    board().doSpecilBoxSpriteLogic();
    EXPECT_EQ(floorAt(2, 1), nullptr);
    EXPECT_EQ(level->targets[0].collected, 3);
}

// Infection takes precedence over rock growth; a turn in which a rock was destroyed grows none, and
// infection never takes a piece that is not coloured.
TEST_F(BoardObstaclesTest, InfectionBeforeRockAndNoRockAfterARockWasDestroyed) {
    const std::string src = levelSource(grid({"KKKRGB", "KNKGBR", "KKKBRX", "RGBYRG"}, false), header(),
                                        {{'N', "280"}, {'K', "10"}, {'X', "90"}});
    // Only blocks around the infection: it takes nothing, and the rock grows.
    build(src);
    EXPECT_TRUE(dynamic_cast<InfectionBlockBoxSprite*>(at(1, 1))->getCanInfectBoxSprite().empty());
    board().isMoveMade = true;
    board().doSpecilBoxSpriteLogic();
    EXPECT_EQ(countKind(candy::kRock), 2);

    // A coloured piece next to the infection: infection takes it, the rock waits.
    build(src);
    board().takeOutPiece(at(0, 0));
    if (BoxSprite* p = board().createBoxSprite(3)) p->setPos(0, 0);
    board().isMoveMade = true;
    board().doSpecilBoxSpriteLogic();
    EXPECT_EQ(at(0, 0)->type, candy::kRock);
    EXPECT_EQ(countKind(candy::kRock), 2);
    EXPECT_EQ(at(3, 5)->type, 4);

    // A rock destroyed in this move's turn: no rock grows.
    build(src);
    hit(at(2, 5));
    EXPECT_TRUE(board().isRockDestroyed);
    board().isMoveMade = true;
    board().doSpecilBoxSpriteLogic();
    EXPECT_EQ(countKind(candy::kRock), 0);
    EXPECT_FALSE(board().isRockDestroyed);
}

// A dyeing floor turns the piece above into its colour by family and the new piece is idle again on
// its own clock (no animation in this run): 50 under colour 3 becomes 52, 72 stays 72, a plain piece
// takes the colour, a block is left alone, and a covered floor dyes nothing.
TEST_F(BoardObstaclesTest, DyeingFloorDyesByFamily) {
    build(levelSource(grid({"VWRKCB"}, true), header(),
                      {{'V', "50/b162"}, {'W', "72/b162"}, {'R', "1/b162"}, {'K', "10/b162"}, {'C', "60/b162/t110"}}));
    board().isMoveMade = true;
    board().doSpecilBoxSpriteLogic();
    EXPECT_TRUE(board().isCollectFloorRunning);
    EXPECT_FALSE(board().isDyeFloorRunning);
    EXPECT_EQ(at(0, 0)->state, PIECE_TRANSFORMED);
    run(DyeingFloorSprite::kShrinkSeconds + DyeingFloorSprite::kGrowSeconds + DyeingFloorSprite::kRestSeconds + 0.1f);
    EXPECT_EQ(at(0, 0)->type, 52);
    EXPECT_EQ(at(0, 1)->type, 72);
    EXPECT_EQ(at(0, 2)->type, 3);
    EXPECT_EQ(at(0, 3)->type, 10);
    EXPECT_EQ(at(0, 4)->type, 60);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(at(0, c)->state, PIECE_IDLE) << c;
    // Dyed pieces count for nothing.
    EXPECT_EQ(level->targets[0].collected, 0);
}

// A collect floor of colour 2 collects a plain piece 2 and fires a line piece 51, but leaves a plain
// piece 1 and a colour bomb; under a cover, a mask or a charge box it does nothing.
TEST_F(BoardObstaclesTest, CollectFloorCollectsItsColourAndFiresItsLines) {
    RecordingSpecials specials;
    struct Case {
        const char* cell;
        bool acts;
    } cases[] = {{"2/b171", true},        {"51/b171", true},       {"1/b171", false},      {"80/b171", false},
                 {"2/b171/t110", false},  {"2/b171/t120", false},  {"2/b171/t430", false}, {"10/b171", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell);
        build(levelSource(grid({"RGXYB"}, true), header(20, "target orange 5"), {{'X', k.cell}}));
        level->context().setSpecials(&specials);
        specials.calls.clear();
        auto* floor = dynamic_cast<CollectFloorSprite*>(floorAt(0, 2));
        ASSERT_NE(floor, nullptr);
        const int kind = at(0, 2)->type;
        EXPECT_EQ(floor->run(), k.acts);
        tick(3);
        const bool gone = at(0, 2) == nullptr;
        EXPECT_EQ(gone, k.acts);
        // Both the plain piece and the line piece are orange.
        EXPECT_EQ(level->targets[0].collected, k.acts ? 1 : 0);
        EXPECT_EQ(!specials.calls.empty(), kind == 51 && k.acts);
    }
}

// Once the target of a colour is complete its collect floors go, and the floors' run ends.
TEST_F(BoardObstaclesTest, CollectFloorsOfACompleteColourGo) {
    build(levelSource(grid({"RGXYB", "GRYOB"}, true), header(20, "target orange 1"), {{'X', "3/b171"}}));
    EXPECT_EQ(board().collectFloors.size(), 1u);
    EXPECT_FALSE(board().collectFloorRun());
    EXPECT_EQ(board().collectFloors.size(), 1u);
    level->targets[0].collected = 1;
    EXPECT_FALSE(board().collectFloorRun());
    EXPECT_TRUE(board().collectFloors.empty());
    run(0.5f);
    EXPECT_EQ(floorAt(0, 2), nullptr);
}

// Doubles that note their turn.
std::vector<std::string>* g_turns = nullptr;
class NotingConveyor : public IConvoyer {
public:
    void run() override { g_turns->push_back("conveyor"); }
};
class NotingChargeBox : public ChargeBoxSprite {
public:
    bool energesis() override {
        g_turns->push_back("charge");
        return false;
    }
};

// The turn machine: the move's step runs once; later passes finish, one branch per pass, the collect
// floors, then the conveyors, then the charge boxes.
TEST_F(BoardObstaclesTest, OneBranchPerPassInOrder) {
    std::vector<std::string> turns;
    g_turns = &turns;
    build(levelSource(grid({"RGXYB", "KRYOB"}, true), header(20, "target red 9"), {{'X', "2/b171"}, {'K', "90"}}));
    Board& b = board();
    // Past the camera tour, which holds the board (the level's own pass stays stopped).
    tick(40);
    ASSERT_FALSE(b.isTriggering());
    engine::RefPtr<NotingConveyor> belt(createPiece<NotingConveyor>());
    engine::RefPtr<NotingChargeBox> box(createPiece<NotingChargeBox>());
    b.conveyors.push_back(belt.get());
    b.chargeBoxes.push_back(box.get());

    b.isMoveMade = true;
    auto pass = [&] {
        b.doSpecilBoxSpriteLogic();
        std::string s = std::string(b.isCollectFloorRunning ? "C" : "-") + (b.isConveyorPending ? "P" : "-") +
                        (b.isMoveMade ? "M" : "-");
        turns.push_back(s);
    };
    const int rocksBefore = countKind(candy::kRock);
    pass();  // the move: the floor collects, the conveyors wait
    EXPECT_EQ(countKind(candy::kRock), rocksBefore + 1);
    pass();  // the floors again: nothing left to collect
    pass();  // the conveyors
    pass();  // the floors (the conveyors' run sets the flag)
    pass();  // the charge boxes
    pass();
    EXPECT_EQ(countKind(candy::kRock), rocksBefore + 1) << "the move's step ran again";
    EXPECT_EQ(turns, (std::vector<std::string>{"CP-", "-P-", "conveyor", "C--", "---", "charge", "---", "charge", "---"}));
    g_turns = nullptr;
}

// No target left: a score-only board at once, a gold floor on every existing cell of a board with
// holes, and not while a colour piece of a colour target stands.
TEST_F(BoardObstaclesTest, NoTargetLeft) {
    build(levelSource(grid({"RGBYO", "OGRBY"}, true), header(20, "target score 500")));
    EXPECT_TRUE(board().isNoTarget());
    build(levelSource(grid({"RGBYO", "OGRBY"}, true), header(20, "target red 5")));
    EXPECT_FALSE(board().isNoTarget());
    // Gold on every cell that exists, holes around them: the gold target is done with this board.
    std::vector<std::string> rows(9, "#########");
    rows[8] = "GGG######";
    rows[7] = "GGG######";
    build(levelSource(rows, header(20, "target gold 6"), {{'G', "1/b130"}}));
    EXPECT_TRUE(board().isNoTarget());
}

// Leftovers clear one per pass: covers first in cell order, then blocks; sticks and charge boxes stay
// (a charge box takes every hit, so clearing it never ended).
TEST_F(BoardObstaclesTest, LeftoversClearOnePerPass) {
    build(levelSource(grid({"QCSKY"}, true), header(), {{'Q', "1/t430"}, {'C', "4/t110"}, {'S', "5/t212"}, {'K', "10"}}));
    Board& b = board();
    EXPECT_TRUE(b.processNoTarget());
    EXPECT_EQ(b.getTop(0, 1), nullptr);
    EXPECT_NE(b.getTop(0, 2), nullptr);
    EXPECT_NE(at(0, 3), nullptr);
    EXPECT_TRUE(b.processNoTarget());
    EXPECT_EQ(at(0, 3), nullptr);
    EXPECT_FALSE(b.processNoTarget());
    EXPECT_NE(b.getTop(0, 2), nullptr);
    EXPECT_NE(b.getTop(0, 0), nullptr);
}

// A new elf never shares a colour with the three neighbours its cell's fall direction picks; with as
// many colours as neighbours the draw allows a repeat and still ends.
TEST_F(BoardObstaclesTest, NewElfColourAvoidsItsNeighboursAndAlwaysEnds) {
    for (int colours : {3, 4}) {
        SCOPED_TRACE(colours);
        const std::string head = header() + "creature_colors " + std::to_string(colours) + "\n";
        // (1,1) falls down (204): its neighbours are (2,1), (1,0) and (1,2): red, orange, yellow.
        build(levelSource(grid({"BGBGB", "OPYGB", "PRPBG"}, true), head));
        for (int i = 0; i < 40; ++i) {
            const int kind = board().getDiffAroundTypeByPos(1, 1);
            ASSERT_TRUE(candy::isElf(kind));
            const int colour = kind - 299;
            ASSERT_LE(colour, colours);
            if (colours == 4) {
                EXPECT_EQ(colour, 4);
            }
        }
    }
}

// A level without creature colours is refused when it is read.
TEST_F(BoardObstaclesTest, ZeroCreatureColoursAreRefusedAtLoad) {
    tools::LevelDesc d;
    d.creatureColors = 0;
    d.moves = 10;
    d.stars = {10, 20, 30};
    d.targets = {{1, 5}};
    d.weights = {{1, 20}, {2, 20}};
    d.plainBoard(0, 0);
    const std::vector<uint8_t> bytes = tools::levelBytes(d);
    fw::InputStream in(bytes.data(), bytes.size());
    Level lv;
    EXPECT_FALSE(lv.initWithLevelNumber(1, in));
    EXPECT_NE(lv.error.find("creature colour"), std::string::npos) << lv.error;
}

// The lint refuses kinds in the wrong layer and colourless placed lines, and passes every kind the
// game plays in its own layer.
TEST(LevelLint, RefusesWrongLayersAndPassesPlayableKinds) {
    auto cellOf = [](int candy, int bottom, int top) {
        CellInfo c;
        c.initCellInfo(0, 0, 0, false, bottom, top, candy, 204);
        return c;
    };
    for (int k : {-1, 0, 1, 6, 10, 13, 30, 50, 55, 60, 65, 70, 75, 80, 90, 92, 100, 150, 190, 195, 280, 300, 305, 410, 420, 425})
        EXPECT_EQ(lintCellKinds(cellOf(k, 0, 0)), "") << "piece " << k;
    for (int k : {20, 22, 40, 130, 131, 151, 160, 165, 170, 175, 290, 297, 2900, 2903})
        EXPECT_EQ(lintCellKinds(cellOf(1, k, 0)), "") << "floor " << k;
    for (int k : {110, 113, 120, 200, 214, 430}) EXPECT_EQ(lintCellKinds(cellOf(1, 0, k)), "") << "cover " << k;

    struct Bad {
        int candy, bottom, top;
        const char* says;
    } bad[] = {{40, 0, 0, "floor kind"}, {110, 0, 0, "cover kind"}, {1, 90, 0, "piece kind"}, {1, 120, 0, "cover kind"},
               {1, 0, 40, "floor kind"}, {1, 0, 100, "piece kind"}, {56, 0, 0, "placed line"}, {69, 0, 0, "placed line"}};
    for (const Bad& b : bad) {
        const std::string why = lintCellKinds(cellOf(b.candy, b.bottom, b.top));
        EXPECT_NE(why.find(b.says), std::string::npos) << b.candy << "/" << b.bottom << "/" << b.top << ": " << why;
    }
    // A hole holds nothing the lint reads.
    CellInfo hole;
    hole.initCellInfo(0, 0, 0, true, 0, 0, 40, 0);
    EXPECT_EQ(lintCellKinds(hole), "");
}

// A drag that began before the level ended makes no move once the board stops taking touches.
TEST_F(BoardObstaclesTest, NoMoveFromADragAfterTheLevelEnded) {
    start(levelSource(grid({"RRORG", "GBRBY", "BYGYB"}, true), header(5)));
    settle();
    engine::EventDispatcher* d = engine::Director::getInstance().getEventDispatcher();
    const engine::Vec2 a = board().convertToWorldSpace(cellCenter(0, 2));
    const engine::Vec2 b = board().convertToWorldSpace(cellCenter(1, 2));
    d->touchBegan(0, a);
    tick();
    level->setBoardTouchEnable(false);
    d->touchMoved(0, b);
    tick();
    d->touchEnded(0, b);
    settle();
    EXPECT_EQ(level->movesMade, 0);
    EXPECT_EQ(level->movesLeft, 5);
}

// The butterfly target search: the open target's pieces first, then the rest; a cell claimed by a
// flying butterfly is never picked again until it is released, and with nothing left the search
// answers (-1, -1), also after earlier searches succeeded.
TEST_F(BoardObstaclesTest, ButterflyTargetsFollowTheGoalAndTheClaims) {
    std::vector<std::string> rows(9, "#########");
    rows[8] = "RRG######";
    build(levelSource(rows, header(20, "target red 5")));
    Board& b = board();
    std::vector<std::pair<int, int>> picked;
    for (int i = 0; i < 3; ++i) {
        const CurButterflyTargetData t = b.findTarget(false);
        picked.emplace_back(t.row, t.col);
    }
    // Both red cells before the green one, each once.
    EXPECT_TRUE((picked[0] == std::pair<int, int>{0, 0} && picked[1] == std::pair<int, int>{0, 1}) ||
                (picked[0] == std::pair<int, int>{0, 1} && picked[1] == std::pair<int, int>{0, 0}));
    EXPECT_EQ(picked[2], (std::pair<int, int>{0, 2}));
    EXPECT_EQ(b.butterflyLockCells.size(), 3u);
    const CurButterflyTargetData none = b.findTarget(false);
    EXPECT_EQ(none.row, -1);
    EXPECT_EQ(none.col, -1);
    // A released cell can be picked again.
    b.deleteButterflyTargetLockVec(CurButterflyTargetData{0, 2});
    const CurButterflyTargetData again = b.findTarget(false);
    EXPECT_EQ(again.row, 0);
    EXPECT_EQ(again.col, 2);
}

// Every sound the obstacles and floors play, and every dead sound of their element rows, is in the
// demo content and decodes.
TEST_F(BoardObstaclesTest, ObstacleSoundsAreInTheDemoContent) {
    std::vector<std::string> paths = {"sounds/battle_wood_break.mp3",    "sounds/battle_treasure_land.mp3",
                                      "sounds/battle_treasure_get_box.mp3", "sounds/battle_ice_generate.mp3",
                                      "sounds/battle_crzk_generate.mp3",  "sounds/battle_gold_generate.mp3",
                                      "sounds/battle_ranse.mp3",          "sounds/battle_collected.mp3"};
    for (int kind : {10, 11, 12, 13, 20, 21, 22, 30, 40, 90, 100, 110, 113, 120, 130, 150, 151, 170, 175, 280, 410}) {
        auto* elements = qel::RunDataManager::getInstance().getTable<qel::RDElementData>(qel::RunDataManager::ELEMENT);
        ASSERT_NE(elements, nullptr);
        const qel::Element* e = elements->getElementByType(kind);
        ASSERT_NE(e, nullptr) << kind;
        if (!e->deadSound.empty()) paths.push_back(e->deadSound);
    }
    for (const std::string& p : paths) {
        engine::Bytes data;
        ASSERT_TRUE(engine::FileUtils::getInstance().getDataFromFile(engine::FileUtils::getInstance().fullPathForFilename(p), data)) << p;
        engine::AudioClip clip;
        EXPECT_TRUE(engine::decodeAudio(data.data(), data.size(), p, true, clip)) << p;
    }
}

}  // namespace
}  // namespace boardtest
