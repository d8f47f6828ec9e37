// The single removal entry: which layer takes the hit, score, the delayed trigger, the flight to a cell;
// goals counted in the logic when a piece goes; the piece nodes' own removal rules.
#include "board/pieces/PieceKinds.h"
#include "board_fixture.h"
#include "engine/nodes/Label.h"

namespace boardtest {
namespace {

class BoardRemovalTest : public BoardTest {
protected:
    const std::map<char, std::string> kinds{{'K', "1/t110"}, {'M', "1/t120"}, {'I', "1/b40"}, {'C', "80"},
                                            {'T', "30"},     {'X', "92"},     {'F', "1/b21"}};
};

TEST_F(BoardRemovalTest, WhichLayerTakesTheHit) {
    build(levelSource(grid({"KMIRF"}, true), header(), kinds));
    Board& b = board();
    // A cover over the piece takes the hit; the piece stays idle.
    BoxSprite* covered = at(0, 0);
    const size_t tops = b.tops.size();
    b.deleteBoxSprite(covered, -1, true, -1, true, true, false);
    EXPECT_EQ(covered->state, PIECE_IDLE);
    EXPECT_EQ(at(0, 0), covered);
    EXPECT_EQ(b.tops.size(), tops - 1);
    // A mask takes the hit and goes; the piece under it stays, free (the next hit removes it).
    BoxSprite* masked = at(0, 1);
    b.deleteBoxSprite(masked, -1, true, -1, true, true, false);
    EXPECT_EQ(at(0, 1), masked);
    EXPECT_EQ(masked->state, PIECE_IDLE);
    EXPECT_EQ(b.getTop(0, 1), nullptr);
    EXPECT_EQ(b.cell(0, 1).topType, 0);
    // Without destroying the piece only the floor under it breaks: ice here, nothing on a bare cell.
    BoxSprite* onIce = at(0, 2);
    const size_t bottoms = b.bottoms.size();
    b.deleteBoxSprite(onIce, -1, true, -1, true, false, false);
    EXPECT_EQ(at(0, 2), onIce);
    EXPECT_EQ(b.bottoms.size(), bottoms - 1);
    b.deleteBoxSprite(at(0, 3), -1, true, -1, true, false, false);
    EXPECT_EQ(at(0, 3)->state, PIECE_IDLE);
    // A piece claimed by an effect ignores every removal.
    at(0, 3)->state = PIECE_CLAIMED;
    b.deleteBoxSprite(at(0, 3), -1, true, -1, true, true, false);
    EXPECT_NE(at(0, 3), nullptr);
}

TEST_F(BoardRemovalTest, ScoreTriggerAndFlight) {
    RecordingSpecials specials;
    build(levelSource(grid({"RRC", "O"}, true), header(), kinds));
    level->context().setSpecials(&specials);
    Board& b = board();
    level->cascadeScore = 10;
    b.deleteBoxSprite(at(0, 0), -1, false, -1, true, true, false);
    EXPECT_EQ(level->score, 10);
    b.deleteBoxSprite(at(0, 1), 0, false, -1, true, true, false);
    EXPECT_EQ(level->score, 10);
    // A colour bomb removed with its trigger fires 0.02 s later on its cell, also when it is gone by then.
    const int held = b.triggeringCount();  // the camera tour holds the board too
    b.deleteBoxSprite(at(0, 2), 7, true, -1, true, true, false);
    EXPECT_EQ(b.triggeringCount(), held + 1);
    EXPECT_TRUE(specials.calls.empty());
    tick(3);
    EXPECT_EQ(specials.calls, std::vector<std::string>{"five 0,2 0"});
    EXPECT_EQ(b.triggeringCount(), held);
    // A second removal of a piece whose removal started does nothing (a special fires once).
    // Flying: to the centre of cell 40 in 0.2 s, then destroyed.
    BoxSprite* orange = at(1, 0);
    engine::RefPtr<BoxSprite> hold(orange);
    b.deleteBoxSprite(orange, -1, false, 40, true, true, false);
    tick(6);
    EXPECT_NE(orange->getPosition(), engine::Vec2(342, 342));
    tick(10);
    EXPECT_EQ(orange->getPosition(), engine::Vec2(342, 342));
    EXPECT_TRUE(orange->destroyed);
}

TEST_F(BoardRemovalTest, GoalsCountInTheLogicWithoutAnyHud) {
    // No presenter draws goal icons here; the red target still counts each red as it goes.
    build(levelSource(grid({"RRRO"}, true), header(20, "target red 2")));
    level->context().setPresenter(nullptr);
    board().deleteBoxSprite(at(0, 0), -1, false, -1, true, true, false);
    EXPECT_EQ(level->targets[0].collected, 1);
    board().deleteBoxSprite(at(0, 1), -1, false, -1, true, true, false);
    EXPECT_EQ(level->targets[0].collected, 2);
    EXPECT_TRUE(level->isGoalAttainment());
    // Complete: a further red neither counts nor flies; the score still adds up.
    const int before = level->score;
    board().deleteBoxSprite(at(0, 2), -1, false, -1, true, true, false);
    EXPECT_EQ(level->targets[0].collected, 2);
    EXPECT_EQ(level->score, before + 10);
}

TEST_F(BoardRemovalTest, FlightIsShownOnlyWhileTheTargetNeedsPieces) {
    build(levelSource(grid({"RRRO"}, true), header(20, "target red 1")));
    board().deleteBoxSprite(at(0, 0), -1, false, -1, true, true, false);
    EXPECT_EQ(presenter.flights, 1);
    board().deleteBoxSprite(at(0, 1), -1, false, -1, true, true, false);
    EXPECT_EQ(presenter.flights, 1);
    EXPECT_EQ(presenter.popups, 2);
}

TEST_F(BoardRemovalTest, ConvertedPieceStopsCountingBeforeItGoes) {
    build(levelSource(grid({"RRO"}, true), header(20, "target red 5")));
    auto* red = dynamic_cast<ColorBoxSprite*>(at(0, 0));
    ASSERT_NE(red, nullptr);
    BoxSprite* made = red->changeBoxSprite(50, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, 50);
    EXPECT_EQ(at(0, 0), made);
    EXPECT_EQ(level->targets[0].collected, 0);
    EXPECT_EQ(level->score, 50);
}

TEST_F(BoardRemovalTest, ScorePopupIsCappedAndZeroShowsNone) {
    build(levelSource(grid({"RRO"}, true), header()));
    board().deleteBoxSprite(at(0, 2), 1500, false, -1, true, true, false);
    EXPECT_EQ(level->score, 900);
    EXPECT_EQ(presenter.popups, 1);
    board().deleteBoxSprite(at(0, 1), 0, false, -1, true, true, false);
    EXPECT_EQ(presenter.popups, 1);
}

TEST_F(BoardRemovalTest, ExtraMovesAreGivenInTheLogic) {
    build(levelSource(grid({"XRO"}, true), header(20), kinds));
    board().deleteBoxSprite(at(0, 0), -1, true, -1, true, true, false);
    EXPECT_EQ(level->movesLeft, 23);
}

TEST_F(BoardRemovalTest, TreasureOnItsExitIsCollectedByItsOwnRemoval) {
    // A treasure standing on an exit while a stale match list holds other pieces: no group is formed
    // from that list; the treasure itself goes and counts.
    build(levelSource(grid({"TRO", "GBY"}, true), header(20, "target treasure 1\ntarget red 9"), kinds,
                      "exit 0,0\n"));
    BoxSprite* red = at(0, 1);
    board().matchList.clear();
    board().matchList.pushBack(red);
    board().matchList.pushBack(at(0, 2));
    board().matchList.pushBack(at(1, 0));
    EXPECT_FALSE(board().processBoard());
    EXPECT_EQ(at(0, 0), nullptr);
    EXPECT_EQ(level->targets[0].collected, 1);
    EXPECT_EQ(at(0, 1), red);
    EXPECT_EQ(red->state, PIECE_IDLE);
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

// A presenter with a level screen's form and a goal icon on it, as the battle layer gives them.
class FormPresenter : public RecordingPresenter {
public:
    engine::Node* levelForm() const override { return form; }
    engine::Node* getTargetItemImage(int i) const override { return i == 0 ? icon : nullptr; }
    void updateTargetInfo(LevelController& l) override {
        ++targetUpdates;
        RecordingPresenter::updateTargetInfo(l);
    }
    engine::Node* form = nullptr;
    engine::Node* icon = nullptr;
    int targetUpdates = 0;
};

class BoardFlightTest : public BoardTest {
protected:
    void makeForm() {
        fp.form = engine::Node::create();
        scene->addChild(fp.form, 50);
        fp.icon = engine::Node::create();
        fp.icon->setContentSize(engine::Size(40, 40));
        fp.icon->setPosition(300, 900);
        fp.form->addChild(fp.icon);
        level->context().setPresenter(&fp);
    }
    std::vector<engine::Node*> childrenOf(const char* what) const {
        std::vector<engine::Node*> out;
        for (engine::Node* n : fp.form->getChildren()) {
            const bool piece = dynamic_cast<BoxSprite*>(n) != nullptr, label = dynamic_cast<engine::Label*>(n) != nullptr;
            if ((std::string(what) == "piece" && piece) || (std::string(what) == "label" && label)) out.push_back(n);
        }
        return out;
    }
    FormPresenter fp;
};

// A removed piece whose goal still needs pieces sends a copy from its place to the goal icon; the
// icon bounces and the goal display refreshes when the copy arrives, and the copy goes.
TEST_F(BoardFlightTest, CopyFliesToTheGoalIconAndTheIconBounces) {
    build(levelSource(grid({"RRO"}, true), header(20, "target red 5")));
    makeForm();
    BoxSprite* red = at(0, 0);
    const engine::Vec2 start = fp.form->convertToNodeSpace(red->getParent()->convertToWorldSpace(red->getPosition()));
    board().deleteBoxSprite(red, 0, false, -1, true, true, false);
    EXPECT_EQ(level->targets[0].collected, 1);
    auto copies = childrenOf("piece");
    ASSERT_EQ(copies.size(), 1u);
    auto* copy = dynamic_cast<BoxSprite*>(copies[0]);
    EXPECT_EQ(copy->type, 1);
    EXPECT_FLOAT_EQ(copy->getScale(), 0.64f);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_EQ(copy->getPosition(), start);
    EXPECT_EQ(fp.targetUpdates, 1);
    // The flight takes 1.2 to 1.5 s and ends on the icon's centre.
    tick(60);
    EXPECT_NE(copy->getPosition(), start);
    EXPECT_EQ(childrenOf("piece").size(), 1u);
    tick(40);
    EXPECT_TRUE(childrenOf("piece").empty());
    EXPECT_NE(fp.icon->getScale(), 1.f);
    EXPECT_EQ(fp.targetUpdates, 1);
    tick(15);
    EXPECT_FLOAT_EQ(fp.icon->getScale(), 1.f);
    EXPECT_EQ(fp.targetUpdates, 2);
}

// The popup: the capped score in the piece's colour with a white outline on the form at z 10000; it
// grows, rises, fades and goes. A score of 0 shows none.
TEST_F(BoardFlightTest, ScorePopupOnTheLevelForm) {
    build(levelSource(grid({"RRO"}, true), header()));
    makeForm();
    board().deleteBoxSprite(at(0, 2), 1500, false, -1, true, true, false);
    auto labels = childrenOf("label");
    ASSERT_EQ(labels.size(), 1u);
    auto* label = dynamic_cast<engine::Label*>(labels[0]);
    EXPECT_EQ(label->getString(), "900");
    EXPECT_EQ(label->getLocalZOrder(), ColorBoxSprite::kScorePopupZ);
    EXPECT_EQ(label->getTextColor(), ColorBoxSprite::getColortype(2));
    EXPECT_FLOAT_EQ(label->getScale(), 0.f);
    tick(13);
    EXPECT_FLOAT_EQ(label->getScale(), 1.f);
    tick(50);
    EXPECT_TRUE(childrenOf("label").empty());
    board().deleteBoxSprite(at(0, 1), 0, false, -1, true, true, false);
    EXPECT_TRUE(childrenOf("label").empty());
}

}  // namespace
}  // namespace boardtest
