// The battle layer's item flights (the pre-level and revive items flying onto the board) and the booster
// click, on fixture boards under a battle layer with no HUD form.
#include "board_fixture.h"

#include <set>

#include "board/play/InteractionController.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/hud/UIFormPropButtonGroup.h"
#include "qelCore/config/GlobleConfig.h"
#include "ui/CommonTools.h"

namespace boardtest {
namespace {

class BattlePropsTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        fw::GlobleConfig::getInstance().usePackedImages = true;
        qel::UIFormPropButtonGroup::_isPopupForm = false;
        qel::UIFormPropButtonGroup::_isPopItemUse = false;
    }
    void TearDown() override {
        if (layer) layer->removeFromParent();
        layer = nullptr;
        tick();
        fw::GlobleConfig::getInstance().usePackedImages = false;
        qel::CommonTools::get().backKeyBlocked = false;
        BoardTest::TearDown();
    }
    // A battle layer on a fixture board, ticked until play runs.
    GamePlayLayer& play(const std::vector<std::string>& bottomUp) {
        layer = GamePlayLayer::createWithLevel(readLevel(levelSource(grid(bottomUp, true), header(), kinds)));
        EXPECT_TRUE(layer);
        scene->addChild(layer);
        for (int i = 0; i < 2000 && !layer->levelController->isUpdateRunning(); ++i) tick();
        EXPECT_TRUE(layer->levelController->isUpdateRunning());
        return *layer;
    }
    Board& board() { return *layer->levelController->currentBoard(); }
    // The flying item sprites on the running scene.
    std::vector<engine::Node*> flying() {
        std::vector<engine::Node*> out;
        for (engine::Node* n : scene->getChildren())
            if (dynamic_cast<BoxSprite*>(n) && n->getLocalZOrder() == 1000) out.push_back(n);
        return out;
    }
    // Ticks until the flights' finish step ran (or `frames` pass).
    void untilFinished(int frames = 400) {
        for (int i = 0; i < frames && layer->propFinishRuns == 0; ++i) tick();
    }

    const std::map<char, std::string> kinds{{'T', "30"}, {'X', "72"}, {'V', "51"}};
    GamePlayLayer* layer = nullptr;
};

TEST_F(BattlePropsTest, ThreeItemsStartSideBySideAboveTheCentreAndTurnTheirPiecesIntoSpecials) {
    GamePlayLayer& l = play({"RRORRGRR", "GRRBRRYR"});
    l.useProps({51, 72, 80}, 5, 0);
    const std::vector<engine::Node*> items = flying();
    ASSERT_EQ(items.size(), 3u);
    const engine::Size win = engine::Director::getInstance().getWinSize();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(items[i]->getPositionX(), win.width / 2 - 100.f + 100.f * float(i));
        EXPECT_FLOAT_EQ(items[i]->getPositionY(), win.height / 2 + 50.f);
    }
    // Play waits for the flights.
    EXPECT_FALSE(l.levelController->isUpdateRunning());
    EXPECT_TRUE(qel::UIFormPropButtonGroup::_isPopupForm);
    EXPECT_TRUE(qel::CommonTools::get().backKeyBlocked);
    EXPECT_FALSE(board().isTouchEnabled());
    untilFinished();
    EXPECT_EQ(l.propFinishRuns, 1);
    EXPECT_TRUE(flying().empty());
    // The line of colour 2 found the only orange piece; the board holds the three specials.
    int lines = 0, bombs = 0, colourBombs = 0;
    for (BoxSprite* p : board().candies) {
        lines += p->type == 51;
        bombs += p->type == 72;
        colourBombs += p->type == candy::kColorBomb;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(bombs, 1);
    EXPECT_EQ(colourBombs, 1);
    EXPECT_EQ(board().getCandy(0, 2)->type, 51);
    // Touch and play are back; the gift boxes are gone.
    EXPECT_TRUE(l.levelController->isUpdateRunning());
    EXPECT_TRUE(board().isTouchEnabled());
    EXPECT_FALSE(qel::UIFormPropButtonGroup::_isPopupForm);
    EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
    EXPECT_EQ(scene->getChildByTag(GamePlayLayer::kGiftBoxTag), nullptr);
    tick(120);
    EXPECT_EQ(l.propFinishRuns, 1);
}

TEST_F(BattlePropsTest, TargetsPreferTheItemsColourAndAColourBombTakesAny) {
    GamePlayLayer& l = play({"RRORRT", "RRGR"});
    // Candidates: the plain pieces (the treasure and the bomb are none).
    std::vector<engine::Node*> t = l.getCandyConvertToSpecial({51});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], board().getCandy(0, 2)) << "the line of colour 2 prefers the orange piece";
    // No piece of colour 3: any other; a colour bomb: any.
    for (CandyAndTargetID id : {52, 80}) {
        SCOPED_TRACE(id);
        t = l.getCandyConvertToSpecial({id});
        ASSERT_EQ(t.size(), 1u);
        auto* p = dynamic_cast<BoxSprite*>(t[0]);
        ASSERT_TRUE(p);
        EXPECT_TRUE(candy::isNormalColor(p->type));
    }
    // One target per item while candidates last (each piece is taken once), then none.
    std::vector<CandyAndTargetID> many(16, 80);
    t = l.getCandyConvertToSpecial(many);
    ASSERT_EQ(t.size(), 16u);
    std::set<engine::Node*> distinct(t.begin(), t.begin() + 13);
    EXPECT_EQ(distinct.size(), 13u);  // the 13 plain pieces of the fixture with its decoy
    EXPECT_EQ(distinct.count(nullptr), 0u);
    for (size_t i = 13; i < 16; ++i) EXPECT_EQ(t[i], nullptr);
}

// The finish step runs once: also when the last item finds no target while an earlier one still flies
// (it used to run at once and again when the flight ended, starting play twice).
TEST_F(BattlePropsTest, AnItemWithoutATargetDoesNotFlyAndTheFinishStepRunsOnce) {
    // Only the decoy's four plain pieces: four candidates for five items.
    GamePlayLayer& l = play({"TX", "X"});
    l.useProps({51, 52, 53, 54, 55}, 5, 0);
    EXPECT_EQ(l.itemsFlown, 4);
    EXPECT_EQ(l.propFinishRuns, 0) << "four items still fly";
    untilFinished();
    EXPECT_EQ(l.propFinishRuns, 1);
    tick(120);
    EXPECT_EQ(l.propFinishRuns, 1);
    EXPECT_TRUE(l.levelController->isUpdateRunning());
    EXPECT_FALSE(l.levelController->isUpdatePaused());

    // Nothing can fly at all: the finish step runs at once, once.
    l.propFinishRuns = 0;
    l.useProps({140}, 5, 0);  // no HUD form: the moves counter is no target
    EXPECT_EQ(l.propFinishRuns, 1);
    EXPECT_TRUE(l.levelController->isUpdateRunning());
    EXPECT_TRUE(board().isTouchEnabled());
}

TEST_F(BattlePropsTest, ExtraMovesAreAddedWhenTheFlightsStart) {
    GamePlayLayer& l = play({"RRORR"});
    const int moves = l.levelController->movesLeft;
    l.useProps({140}, 5, 0);
    EXPECT_EQ(l.levelController->movesLeft, moves + 5);
}

TEST_F(BattlePropsTest, ColourTypesOfTheItems) {
    const std::pair<int, int> cases[] = {{1, 1}, {6, 6}, {80, 80}, {140, 140}, {50, 1}, {55, 6}, {60, 1},
                                         {65, 6}, {70, 1}, {75, 6}, {190, 1}, {195, 6}, {30, 1}, {0, 1}};
    for (const auto& c : cases) EXPECT_EQ(GamePlayLayer::getColorType(c.first), c.second) << c.first;
}

// ---- The booster click ----

TEST_F(BattlePropsTest, ABoosterClickWithoutStockReportsNothingOpenedWhenTheShopCannotBeMade) {
    GamePlayLayer& l = play({"RRORR"});
    GameData::getInstance()->setProp(GAME_PROPS_HAMMER, 0);
    EXPECT_FALSE(l.onClickPropsBtn(GAME_PROPS_HAMMER));
    EXPECT_EQ(l.levelController->currentPropType, GAME_PROPS_NONE);
    EXPECT_FALSE(qel::UIFormPropButtonGroup::_isPopItemUse);
}

TEST_F(BattlePropsTest, AnAimIsMarkedOnARandomPieceAndClosedBackToTheNormalSwap) {
    GamePlayLayer& l = play({"RRORR", "GBYRO"});
    LevelController& lc = *l.levelController;
    lc.currentPropType = GAME_PROPS_CROSS;
    lc.interactionController->setInteraction(GAME_PROPS_CROSS);
    l.displayUsePropRect();
    BoxSprite* aimed = lc.interactionController->crossInteraction->target;
    ASSERT_TRUE(aimed);
    EXPECT_GT(board().aimLayer->getChildrenCount(), 9u);
    l.closeUsePropRect();
    EXPECT_EQ(board().aimLayer->getChildrenCount(), 0u);
    EXPECT_EQ(lc.currentPropType, GAME_PROPS_NONE);
    EXPECT_EQ(lc.interactionController->getCurrentInteraction(), lc.interactionController->normalSwapInteraction.get());
    EXPECT_TRUE(GamePlayLayer::hasProp(GAME_PROPS_CROSS) == (GameData::getInstance()->getProp(GAME_PROPS_CROSS) > 0));
}

}  // namespace
}  // namespace boardtest
