// The touch modes and the board side of the five boosters: which pieces each accepts, when its effect
// comes, and how a use is counted and paid for.
#include "board_fixture.h"

#include "board/play/InteractionController.h"
#include "board/play/SpecialItemLogic.h"
#include "qelCore/config/GlobleConfig.h"

namespace boardtest {
namespace {

// The battle layer's side of a booster use, recorded.
class RecordingBoosters : public BoosterServices {
public:
    bool isBoosterTeach(GamePropsType type) override { return type == teach; }
    void boosterUseEnded() override { ++useEnded; }
    void closeUsePropRect() override { ++closed; }
    GamePropsType teach = GAME_PROPS_NONE;
    int useEnded = 0;
    int closed = 0;
};

// Effects whose animations cannot be built.
class NoAnimationFx : public BoardFx {};

class BoardBoosterTest : public BoardTest {
protected:
    // The marks and use animations read their pictures as the game does, from the packed images.
    void SetUp() override {
        BoardTest::SetUp();
        fw::GlobleConfig::getInstance().usePackedImages = true;
    }
    void TearDown() override {
        BoardTest::TearDown();
        fw::GlobleConfig::getInstance().usePackedImages = false;
    }

    const std::map<char, std::string> kinds{{'T', "30"},     {'C', "80"},     {'Q', "1/t430"}, {'K', "1/t110"},
                                            {'S', "1/t202"}, {'V', "51"},     {'X', "72"}};

    // The level run held (no cascade, no refill), as a booster finds the board when its aim starts.
    LevelController& buildBoard(const std::vector<std::string>& bottomUp, bool decoy = true) {
        level.reset();
        LevelController& lc = build(levelSource(grid(bottomUp, decoy), header(), kinds));
        lc.context().setBoosters(&services);
        lc.context().setSpecials(&specials);
        return lc;
    }
    // The HUD's booster click as far as the board sees it: the booster kind and its touch mode.
    BaseInteraction& aim(GamePropsType type) {
        level->currentPropType = type;
        level->interactionController->setInteraction(type);
        return *level->interactionController->getCurrentInteraction();
    }
    void touch(GamePropsType type, int row, int col) {
        engine::Vec2 p = cellCenter(row, col);
        aim(type).handleTouchBegin(p);
    }
    static int stock(GamePropsType type) { return GameData::getInstance()->getProp(type); }
    static void setStock(GamePropsType type, int n) { GameData::getInstance()->setProp(type, n); }
    bool gone(int row, int col, BoxSprite* was) {
        BoxSprite* p = at(row, col);
        return p != was || !p || p->state == PIECE_REMOVED || p->destroyed;
    }
    int marks() { return static_cast<int>(board().aimLayer->getChildrenCount()); }

    RecordingBoosters services;
    RecordingSpecials specials;
};

TEST_F(BoardBoosterTest, HammerAndCrossRefuseTreasureColourBombAndChargeBoxAndPayNothing) {
    const struct {
        const char* name;
        char letter;
    } cases[] = {{"treasure", 'T'}, {"colour bomb", 'C'}, {"piece under a charge box", 'Q'}};
    for (const auto& c : cases) {
        for (GamePropsType type : {GAME_PROPS_HAMMER, GAME_PROPS_CROSS}) {
            SCOPED_TRACE(std::string(c.name) + (type == GAME_PROPS_HAMMER ? " hammer" : " cross"));
            buildBoard({std::string("RO") + c.letter + "GB"});
            setStock(type, 3);
            BoxSprite* piece = at(0, 2);
            ASSERT_TRUE(piece);
            EXPECT_FALSE(type == GAME_PROPS_HAMMER ? board().canUseHammer(piece) : board().canUseCross(piece));
            touch(type, 0, 2);
            EXPECT_EQ(marks(), 0);
            level->interactionController->getCurrentInteraction()->useProp();
            tick(90);
            EXPECT_EQ(at(0, 2), piece);
            EXPECT_EQ(piece->state, PIECE_IDLE);
            EXPECT_EQ(stock(type), 3);
            EXPECT_TRUE(specials.calls.empty());
            level.reset();
        }
    }
}

TEST_F(BoardBoosterTest, HammerRemovesThePiece066SecondsAfterItsAnimationStartsAndSpendsOne) {
    buildBoard({"ROYGB"});
    setStock(GAME_PROPS_HAMMER, 3);
    BoxSprite* piece = at(0, 2);
    touch(GAME_PROPS_HAMMER, 0, 2);
    EXPECT_EQ(marks(), 2);  // the cell mark and the hammer's
    level->interactionController->getCurrentInteraction()->useProp();
    EXPECT_TRUE(board().isTriggering());
    tick(38);  // 0.63 s
    EXPECT_FALSE(gone(0, 2, piece));
    EXPECT_EQ(stock(GAME_PROPS_HAMMER), 3);
    tick(3);  // 0.68 s
    EXPECT_TRUE(gone(0, 2, piece));
    EXPECT_EQ(stock(GAME_PROPS_HAMMER), 2);
    EXPECT_EQ(services.useEnded, 1);
    tick(60);  // the removal holds the board while it plays
    EXPECT_FALSE(board().isTriggering());
}

TEST_F(BoardBoosterTest, CrossHitsTheRowAndColumnAtTheEndOfItsAnimation) {
    buildBoard({"RGRGRGRGR", "GRGRGRGRG", "RGRGRGRGR", "GRGRGRGRG", "RGRGRGRGR"}, false);
    setStock(GAME_PROPS_CROSS, 1);
    touch(GAME_PROPS_CROSS, 4, 4);
    // The row and the column marked once each, the aimed cell twice (its cell mark and the cross's).
    EXPECT_EQ(marks(), 9 + 8 + 1);
    level->interactionController->getCurrentInteraction()->useProp();
    engine::Node* animation = nullptr;
    for (engine::Node* n : board().getChildren())
        if (n->getLocalZOrder() == Board::kUseAnimationZ) animation = n;
    ASSERT_TRUE(animation) << "the cross's use animation plays on the board";
    int frames = 0;
    while (specials.calls.empty() && frames < 300) {
        EXPECT_TRUE(animation->isVisible());
        tick();
        ++frames;
    }
    ASSERT_EQ(specials.calls.size(), 1u);
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(animation->isVisible());
    int h = 0, v = 0;
    ASSERT_EQ(std::sscanf(specials.calls[0].c_str(), "line+line 4,4 %d %d", &h, &v), 2) << specials.calls[0];
    EXPECT_TRUE(candy::isHorizontalLine(h)) << h;
    EXPECT_TRUE(candy::isVerticalLine(v)) << v;
    EXPECT_EQ(stock(GAME_PROPS_CROSS), 0);
}

TEST_F(BoardBoosterTest, ColourRefusesAPieceUnderACover) {
    buildBoard({"RKRGB"});
    BoxSprite* covered = at(0, 1);
    ASSERT_TRUE(covered);
    EXPECT_FALSE(board().canUseColor(covered));
    touch(GAME_PROPS_COLOR, 0, 1);
    EXPECT_EQ(marks(), 0);
    // A coloured special is accepted, and the marks show its colour's pieces that are not covered.
    buildBoard({"RKRGV", "O"});
    touch(GAME_PROPS_COLOR, 0, 4);
    EXPECT_EQ(marks(), 2 + 1);  // (1,0) and (0,4) of colour 2, and the colour mark
}

TEST_F(BoardBoosterTest, RefreshMovesOnlyUncoveredPlainPieces) {
    // One plain uncovered piece: nothing moves.
    buildBoard({"RKVXT"}, false);
    setStock(GAME_PROPS_REFRESH, 1);
    const std::string before = boardText(board());
    aim(GAME_PROPS_REFRESH).useProp();
    tick(70);
    EXPECT_EQ(boardText(board()), before);
    EXPECT_EQ(stock(GAME_PROPS_REFRESH), 0);
    EXPECT_FALSE(board().isTriggering());

    // Many: the same pieces on the same cells as a set, the covered and special ones in place.
    buildBoard({"RRRRKVOOO", "YYYYGGGGB"}, false);
    const std::string start = boardText(board());
    aim(GAME_PROPS_REFRESH).useProp();
    EXPECT_TRUE(board().isTriggering());
    tick(61);
    EXPECT_FALSE(board().isTriggering());
    const std::string after = boardText(board());
    EXPECT_NE(after, start);
    std::string a = after, b = start;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(at(0, 4)->type, 1);  // the covered piece
    EXPECT_EQ(at(0, 5)->type, 51);
    for (int c = 0; c < 9; ++c)
        if (BoxSprite* p = at(1, c)) {
            EXPECT_EQ(p->getPosition(), cellCenter(1, c));
        }
}

TEST_F(BoardBoosterTest, ExchangeSwapsNeighboursWithoutALineAndClosesTheAim) {
    buildBoard({"ROYGB"});
    setStock(GAME_PROPS_EXCHANGE, 2);
    BoxSprite* a = at(0, 1);
    BoxSprite* b = at(0, 2);
    BaseInteraction& mode = aim(GAME_PROPS_EXCHANGE);
    engine::Vec2 p = cellCenter(0, 1);
    mode.handleTouchBegin(p);
    EXPECT_EQ(marks(), 2 + 1);  // the two neighbours and the arrow
    engine::Vec2 q = cellCenter(0, 2);
    mode.handleTouchMove(q);
    tick(20);
    EXPECT_EQ(at(0, 2), a);
    EXPECT_EQ(at(0, 1), b);
    EXPECT_EQ(stock(GAME_PROPS_EXCHANGE), 1);
    EXPECT_EQ(services.closed, 1);
    EXPECT_EQ(a->state, PIECE_IDLE);
    EXPECT_TRUE(specials.calls.empty());
}

TEST_F(BoardBoosterTest, InItsOwnTutorialABoosterIsUsedButNotPaid) {
    for (GamePropsType type : {GAME_PROPS_HAMMER, GAME_PROPS_REFRESH, GAME_PROPS_EXCHANGE}) {
        SCOPED_TRACE(type);
        buildBoard({"ROYGB", "GB"});
        services.teach = type;
        setStock(type, 2);
        BoxSprite* piece = at(0, 2);
        if (type == GAME_PROPS_HAMMER) {
            touch(type, 0, 2);
            level->interactionController->getCurrentInteraction()->useProp();
        } else if (type == GAME_PROPS_REFRESH) {
            aim(type).useProp();
        } else {
            board().useExchangeHammer(at(0, 1), piece);
        }
        tick(70);
        if (type == GAME_PROPS_HAMMER) {
            EXPECT_TRUE(gone(0, 2, piece));
        }
        if (type == GAME_PROPS_EXCHANGE) {
            EXPECT_EQ(at(0, 1), piece);
        }
        EXPECT_EQ(stock(type), 2);
        EXPECT_EQ(services.useEnded, 1);
        services = RecordingBoosters();
        level.reset();
    }
}

TEST_F(BoardBoosterTest, ATimeLimitedEntryIsSpentBeforeTheStock) {
    buildBoard({"ROYGB"});
    setStock(GAME_PROPS_REFRESH, 2);
    GameData::getInstance()->setTimeLimitPropByType(GAME_PROPS_REFRESH, 1000);
    aim(GAME_PROPS_REFRESH).useProp();
    EXPECT_TRUE(GameData::getInstance()->getTimeLimitPropByType(GAME_PROPS_REFRESH).empty());
    EXPECT_EQ(stock(GAME_PROPS_REFRESH), 2);
}

// A second use in one aim (the use button pressed twice before the form went) spends nothing more,
// and an empty stock stays at 0.
TEST_F(BoardBoosterTest, OneAimPaysOnceAndTheStockNeverGoesBelowZero) {
    buildBoard({"ROYGBROYG", "GBYRO"});
    setStock(GAME_PROPS_HAMMER, 2);
    BoxSprite* second = at(0, 4);
    BaseInteraction& mode = aim(GAME_PROPS_HAMMER);
    engine::Vec2 p = cellCenter(0, 2), q = cellCenter(0, 4);
    mode.handleTouchBegin(p);
    mode.useProp();
    mode.handleTouchBegin(q);
    mode.useProp();
    tick(70);
    EXPECT_TRUE(gone(0, 4, second));
    EXPECT_EQ(stock(GAME_PROPS_HAMMER), 1);

    setStock(GAME_PROPS_CROSS, 0);
    touch(GAME_PROPS_CROSS, 1, 1);
    board().useCrossHammer(at(1, 1));
    EXPECT_EQ(stock(GAME_PROPS_CROSS), 0);
}

TEST_F(BoardBoosterTest, WithoutItsUseAnimationABoosterStillActsAndEndsTheAim) {
    NoAnimationFx fx;
    buildBoard({"ROYGB", "GBYRO"});
    level->context().setFx(&fx);
    setStock(GAME_PROPS_HAMMER, 1);
    BoxSprite* piece = at(0, 2);
    touch(GAME_PROPS_HAMMER, 0, 2);
    level->interactionController->getCurrentInteraction()->useProp();
    tick(38);
    EXPECT_FALSE(gone(0, 2, piece));
    tick(3);
    EXPECT_TRUE(gone(0, 2, piece));
    EXPECT_EQ(services.useEnded, 1);
    EXPECT_EQ(stock(GAME_PROPS_HAMMER), 0);
    tick(60);  // the removed piece leaves the board
    EXPECT_FALSE(board().isTriggering());

    // The cross and the colour act at once.
    touch(GAME_PROPS_CROSS, 1, 1);
    level->interactionController->getCurrentInteraction()->useProp();
    ASSERT_EQ(specials.calls.size(), 1u);
    EXPECT_EQ(specials.calls[0].rfind("line+line 1,1", 0), 0u);
    touch(GAME_PROPS_COLOR, 1, 3);
    level->interactionController->getCurrentInteraction()->useProp();
    ASSERT_EQ(specials.calls.size(), 2u);
    EXPECT_EQ(specials.calls[1], "five 1,3 " + std::to_string(at(1, 3)->type));
    EXPECT_EQ(services.useEnded, 3);
    tick(60);
    EXPECT_FALSE(board().isTriggering());
}

// ---- Touch modes ----

TEST_F(BoardBoosterTest, NoTouchIsTakenWhileAPieceIsBusyInSuperTimeOrInADelay) {
    enum Hold { Busy, SuperTime, Waiting };
    for (Hold hold : {Busy, SuperTime, Waiting}) {
        SCOPED_TRACE(int(hold));
        buildBoard({"ROYGB", "_____Y"});
        BoxSprite* a = at(0, 1);
        BoxSprite* b = at(0, 2);
        if (hold == Busy) at(1, 5)->state = PIECE_MOVING;
        if (hold == SuperTime) level->isSuperTime = true;
        if (hold == Waiting) level->isWaiting = true;
        engine::Vec2 p = cellCenter(0, 1), q = cellCenter(0, 2);
        auto& normal = static_cast<NormalSwapInteraction&>(aim(GAME_PROPS_NONE));
        normal.handleTouchBegin(p);
        EXPECT_FALSE(normal.hasStart);
        for (GamePropsType type : {GAME_PROPS_EXCHANGE, GAME_PROPS_HAMMER}) {
            BaseInteraction& mode = aim(type);
            mode.handleTouchBegin(p);
            mode.handleTouchMove(q);
        }
        tick(20);
        EXPECT_EQ(at(0, 1), a);
        EXPECT_EQ(at(0, 2), b);
        EXPECT_EQ(marks(), 0);
    }
}

TEST_F(BoardBoosterTest, AMoveInsideOneCellDoesNothingAndAMoveAcrossAStickBumps) {
    // The level runs: a swap is taken only then.
    start(levelSource(grid({"RSOGB", "YBPRY"}, true), header(), kinds));
    BoxSprite* a = at(0, 1);
    BoxSprite* b = at(0, 2);
    BaseInteraction& mode = aim(GAME_PROPS_NONE);
    engine::Vec2 p = cellCenter(0, 1), inside = cellCenter(0, 1) + engine::Vec2(20, 20);
    mode.handleTouchBegin(p);
    mode.handleTouchMove(inside);
    tick(3);
    EXPECT_EQ(a->getPosition(), cellCenter(0, 1));

    // The stick on (0,1)'s right edge: the touch completes and the swap bumps.
    engine::Vec2 q = cellCenter(0, 2);
    mode.handleTouchMove(q);
    tick(3);
    EXPECT_NE(a->getPosition(), cellCenter(0, 1)) << "the piece bumps against the stick";
    tick(40);
    EXPECT_EQ(at(0, 1), a);
    EXPECT_EQ(at(0, 2), b);
    EXPECT_EQ(a->getPosition(), cellCenter(0, 1));
    EXPECT_EQ(level->interactionController->getCurrentInteraction(),
              level->interactionController->normalSwapInteraction.get());
}

}  // namespace
}  // namespace boardtest
