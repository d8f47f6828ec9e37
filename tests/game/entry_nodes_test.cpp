// The pieces other screens embed: the energy widget's visibility rules on the demo "or98", and the
// pre-level booster slots with their queue and its settlement at level start.
#include "game/entry_fixture.h"
#include "level_screens/battle/BattleServices.h"

namespace gdtest {
namespace {

// Adds nothing to the base fixture. No colour source is set here, so a test that depends on a
// colour count sets its own, and the base tear-down resets it.
class EntryNodesTest : public EntryTest {};

TEST_F(EntryNodesTest, EnergyWidgetShowsTheStateOfTheClock) {
    struct Case {
        int energy;
        bool unlimited;
        bool hint;
        // The columns form three pairs of opposites. "or99" replaces "tb7" while energy is
        // unlimited. "tb9" replaces "tb8" at 5 or more without unlimited energy. "bt8" replaces
        // "or100" below 5 without unlimited energy, and only when the hint was asked for.
        bool tb7, or99, tb9, bt8, or100, tb8;
    };
    const Case cases[] = {
        {0, false, true, true, false, false, true, false, true},
        {0, false, false, true, false, false, false, true, true},
        {4, false, true, true, false, false, true, false, true},
        {4, false, false, true, false, false, false, true, true},
        {5, false, true, true, false, true, false, true, false},
        {5, false, false, true, false, true, false, true, false},
        {7, false, true, true, false, true, false, true, false},
        {7, false, false, true, false, true, false, true, false},
        {0, true, true, false, true, false, false, true, true},
        {4, true, false, false, true, false, false, true, true},
        {5, true, true, false, true, false, false, true, true},
        {7, true, false, false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "energy " << c.energy << " unlimited " << c.unlimited << " hint " << c.hint);
        gd().towerPower = c.energy;
        gd().isBoundlessPower = c.unlimited;
        EnergyTimerNode* node = EnergyTimerNode::create(c.hint);
        ASSERT_NE(node, nullptr);
        scene->addChild(node);
        fw::UIBase* w = node->getControl();
        ASSERT_NE(w, nullptr);
        frames(2);  // the registrations and the deferred "UpdateEnergyUI"
        EXPECT_EQ(visible(w, "tb7"), c.tb7);
        EXPECT_EQ(visible(w, "or99"), c.or99);
        EXPECT_EQ(visible(w, "tb9"), c.tb9);
        EXPECT_EQ(visible(w, "bt8"), c.bt8);
        EXPECT_EQ(child(w, "bt8")->getEnableUserTouch(), c.bt8);
        EXPECT_EQ(visible(w, "or100"), c.or100);
        EXPECT_EQ(visible(w, "tb8"), c.tb8);
        // With unlimited energy "tb7" is hidden, so its number is not compared.
        if (!c.unlimited) {
            EXPECT_EQ(text(w, "tb7"), std::to_string(c.energy));
        }
        // Removed before the next row, so that its widget is the only one on the scene.
        node->removeFromParent();
    }
}

TEST_F(EntryNodesTest, EnergyWidgetFollowsTheRefreshEvents) {
    gd().towerPower = 5;
    EnergyTimerNode* node = EnergyTimerNode::create(false);
    scene->addChild(node);
    frames(2);
    fw::UIBase* w = node->getControl();
    EXPECT_FALSE(visible(w, "tb8"));
    gd().setTowerPower(3);  // fires "UpdateEnergyUI"
    // Written straight into the manager, so the expected text does not depend on the clock. The
    // event that follows makes the widget read it.
    EnergyTimerManager::getInstance().countdownText = "12:34";
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RefreshEnergyTTF", false);
    frames(2);
    EXPECT_EQ(text(w, "tb7"), "3");
    EXPECT_TRUE(visible(w, "tb8"));
    EXPECT_EQ(text(w, "tb8"), "12:34");
    // Gone with its control: the events no longer reach it.
    node->removeFromParent();
    frames(1);
    EXPECT_FALSE(fw::UIManager::getInstance().hasUIRefreshFunctionWithName("UpdateEnergyUI", w));
}

// A widget made and dropped before it reached the scene leaves no registration behind.
TEST_F(EntryNodesTest, EnergyWidgetThatNeverShowsLeavesNothingRegistered) {
    { engine::RefPtr<EnergyTimerNode> node(EnergyTimerNode::create(true)); }
    // The widget registers with a delay, so these frames give a late registration its chance to
    // happen before the event is fired.
    frames(3);
    gd().setTowerPower(2);
    frames(2);  // no call into a freed widget (the sanitizer would stop here)
}

// A slot on the scene, each kind at its own place (so taps find their own button).
EnterItemNode* slotOnScene(engine::Scene* scene, GamePropsType kind, float factor = 1.f) {
    EnterItemNode* s = EnterItemNode::create(kind, factor);
    if (!s) return nullptr;
    // The kinds stand 200 apart, with the line piece at x = 0. Slots at one place would overlap,
    // and a tap meant for one could reach another.
    s->setPosition(engine::Vec2(200.f * (kind - GAME_PROPS_PRE_LINE), 0));
    scene->addChild(s);
    return s;
}

TEST_F(EntryNodesTest, PickingPreviewsAndCancelGivesBack) {
    setSecond(5000);
    gd().setProp(GAME_PROPS_PRE_LINE, 0);
    gd().setProp(GAME_PROPS_PRE_BOMB, 0);
    EnterItemNode* line = slotOnScene(scene, GAME_PROPS_PRE_LINE);
    EnterItemNode* bomb = slotOnScene(scene, GAME_PROPS_PRE_BOMB);
    ASSERT_EQ(line->getPrice(), 1000);
    ASSERT_EQ(bomb->getPrice(), 1500);
    EXPECT_TRUE(visible(line->getControl(), "or38"));
    uiTap(child(line->getControl(), "bt3"));
    uiTap(child(bomb->getControl(), "bt3"));
    EXPECT_TRUE(line->isPicked());
    EXPECT_TRUE(bomb->isPicked());
    // 5000 - 1000 - 1500 leaves 2500 on show. Cancelling the bomb adds its 1500 back to the shown
    // value, while the stored balance stays at 5000 throughout.
    EXPECT_EQ(shownSecond(), 2500);
    EXPECT_EQ(second(), 5000);  // a preview only
    EXPECT_TRUE(visible(line->getControl(), "or37"));
    EXPECT_FALSE(visible(line->getControl(), "or38"));
    uiTap(child(bomb->getControl(), "bt3"));
    EXPECT_FALSE(bomb->isPicked());
    EXPECT_EQ(shownSecond(), 4000);
    EXPECT_EQ(second(), 5000);
}

TEST_F(EntryNodesTest, ShortOfCurrencyOpensTheTipAndStaysUnpicked) {
    // 100 short of the line piece's price of 1000.
    setSecond(900);
    gd().setProp(GAME_PROPS_PRE_LINE, 0);
    EnterItemNode* line = slotOnScene(scene, GAME_PROPS_PRE_LINE);
    uiTap(child(line->getControl(), "bt3"));
    frames(2);
    EXPECT_FALSE(line->isPicked());
    ASSERT_TRUE(popUpOpen("tips_4"));
    auto* tip = fw::UIManager::getInstance().getPopUpForm<fw::UIBase>("tips_4");
    EXPECT_TRUE(tip->findChildByName("tips_4", "tb5")->isVisible());
    EXPECT_EQ(shownSecond(), 900);
    // -1 means that no preview is running, and the shown balance is then the stored one. A refused
    // pick must not start a preview.
    EXPECT_EQ(gd().newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD], -1);
}

TEST_F(EntryNodesTest, BagPieceIsFreeAndTakenAtStart) {
    setSecond(300);
    gd().setProp(GAME_PROPS_PRE_COLORBOMB, 1);
    EnterItemNode::setColourSource([](int) { return 5; });
    EnterItemNode* slot = slotOnScene(scene, GAME_PROPS_PRE_COLORBOMB);
    EXPECT_TRUE(visible(slot->getControl(), "or36"));
    uiTap(child(slot->getControl(), "bt3"));
    EXPECT_TRUE(slot->isPicked());
    // A piece from the bag costs nothing, so the pick leaves the shown balance alone. The piece
    // itself leaves the bag at the settlement, not at the pick.
    EXPECT_EQ(shownSecond(), 300);
    slot->addEnterItemType();
    ASSERT_EQ(levels().flyPropIds, std::vector<CandyAndTargetID>{80});
    EnterItemNode::balanceEnterItem();
    EXPECT_EQ(gd().getProp(GAME_PROPS_PRE_COLORBOMB), 0);
    EXPECT_EQ(second(), 300);
    EXPECT_TRUE(levels().flyPropIds.empty());
    EXPECT_FALSE(levels().boostersQueued);
}

TEST_F(EntryNodesTest, VideoPiecesAreFreeAndOnlyBoughtOnesArePaidAndReported) {
    setSecond(5000);
    gd().setProp(GAME_PROPS_PRE_LINE, 0);
    gd().setProp(GAME_PROPS_PRE_BOMB, 0);
    EnterItemNode::setColourSource([](int) { return 4; });
    // Piece 72 is a bomb given for a video. The bag holds no bomb, so treating it as bought would
    // cost another 1500 and leave 2500 instead of 4000.
    EnterItemNode::addEnterItemTypeByAD(72);
    EnterItemNode* line = slotOnScene(scene, GAME_PROPS_PRE_LINE);
    uiTap(child(line->getControl(), "bt3"));
    line->addEnterItemType();
    ASSERT_EQ(levels().flyPropIds.size(), 2u);
    const int usedBefore = behaviour().trait(qel::RDGameTrait::BoostersUsed);
    tavo::takeCalls();
    EnterItemNode::balanceEnterItem();
    EXPECT_EQ(second(), 4000);  // the line piece only
    EXPECT_EQ(gd().newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD], -1);  // the preview ended
    // Two pieces were queued, but the count of boosters used rises by one: the video piece is left
    // out of it as well as out of the payment.
    EXPECT_EQ(behaviour().trait(qel::RDGameTrait::BoostersUsed), usedBefore + 1);
    EXPECT_TRUE(levels().flyPropIds.empty());
    EXPECT_TRUE(levels().flyPropFromVideo.empty());
}

TEST_F(EntryNodesTest, QueuedColoursStayInsideTheLevelsColours) {
    EnterItemNode* line = slotOnScene(scene, GAME_PROPS_PRE_LINE);
    EnterItemNode* bomb = slotOnScene(scene, GAME_PROPS_PRE_BOMB);
    // Plenty in the bag, so both picks succeed whatever the balance is.
    gd().setProp(GAME_PROPS_PRE_LINE, 99);
    gd().setProp(GAME_PROPS_PRE_BOMB, 99);
    uiTap(child(line->getControl(), "bt3"));
    uiTap(child(bomb->getControl(), "bt3"));
    // A piece's id is the base of its kind plus a colour index from 0. With 4 colours a line is 50
    // to 53 or 60 to 63 and a bomb 70 to 73, while 80 has no colour. The 200 rounds give an index
    // that is out of range a good chance to turn up.
    EnterItemNode::setColourSource([](int) { return 4; });
    for (int i = 0; i < 200; ++i) {
        line->addEnterItemType();
        bomb->addEnterItemType();
        const CandyAndTargetID r = EnterItemNode::randEnterItem();
        EXPECT_TRUE((r >= 50 && r <= 53) || (r >= 60 && r <= 63) || (r >= 70 && r <= 73) || r == 80) << r;
    }
    for (CandyAndTargetID p : levels().flyPropIds)
        EXPECT_TRUE((p >= 50 && p <= 53) || (p >= 60 && p <= 63) || (p >= 70 && p <= 73)) << p;
    // No colours (a level without its file): nothing queued, nothing drawn, no division by zero.
    levels().flyPropIds.clear();
    levels().flyPropFromVideo.clear();
    EnterItemNode::setColourSource([](int) { return 0; });
    line->addEnterItemType();
    bomb->addEnterItemType();
    EXPECT_TRUE(levels().flyPropIds.empty());
    EXPECT_EQ(EnterItemNode::randEnterItem(), EnterItemNode::kNoPiece);
    // The "no piece" value is ignored here, so the result of a draw can be passed on without a
    // check.
    EnterItemNode::addEnterItemTypeByAD(EnterItemNode::kNoPiece);
    EXPECT_TRUE(levels().flyPropIds.empty());
}

TEST_F(EntryNodesTest, ColoursComeFromTheDemoLevelFile) {
    levels().playingLevel = 1;
    EXPECT_GE(EnterItemNode::playingLevelColours(), 1);
    // A level without a file counts 0 colours, the value for which nothing is queued or drawn.
    levels().playingLevel = 999;  // no such file
    EXPECT_EQ(EnterItemNode::playingLevelColours(), 0);
}

// The game's battle services (installed at start-up) settle the queue with the slots' own settlement.
TEST_F(EntryNodesTest, TheBattleLayersSettlementIsTheSlots) {
    setSecond(3000);
    gd().setProp(GAME_PROPS_PRE_BOMB, 0);
    // The false marks the piece as not coming from a video. With no bomb in the bag the settlement
    // has to charge 1500, leaving 1500 of 3000.
    levels().addToFlyPropVec(71, false);
    levels().boostersQueued = true;
    battleServices().balanceEnterItem();
    EXPECT_EQ(second(), 1500);
    EXPECT_TRUE(levels().flyPropIds.empty());
}

TEST_F(EntryNodesTest, EmptyQueueWithPendingFlagKeepsThePreview) {
    setSecond(3000);
    // A preview of 2000 against a stored 3000, with nothing queued to explain the difference. With
    // an empty queue the settlement clears the pending flag and leaves the balance, the preview
    // and the discount as they are. With queued pieces it ends the preview.
    gd().newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD] = 2000;
    gd().exItemDiscount = true;
    levels().boostersQueued = true;
    EnterItemNode::balanceEnterItem();
    EXPECT_EQ(second(), 3000);
    EXPECT_EQ(shownSecond(), 2000);
    EXPECT_TRUE(gd().exItemDiscount);
    EXPECT_FALSE(levels().boostersQueued);
}

TEST_F(EntryNodesTest, StartPaymentHalvesAndClampsAtZero) {
    gd().setProp(GAME_PROPS_PRE_BOMB, 0);
    setSecond(5000);
    gd().exItemDiscount = true;
    // The discount halves the bomb's 1500 to 750, so 4250 are left. It is switched off by hand
    // before the second payment, where 100 against the full 1500 must end at 0 and not at -1400.
    EnterItemNode::reduceItemOrSecondaryCoin(GAME_PROPS_PRE_BOMB);
    EXPECT_EQ(second(), 5000 - 750);
    gd().exItemDiscount = false;
    setSecond(100);  // the balance is not checked again at the start: it stops at 0
    EnterItemNode::reduceItemOrSecondaryCoin(GAME_PROPS_PRE_BOMB);
    EXPECT_EQ(second(), 0);
}

}  // namespace
}  // namespace gdtest
