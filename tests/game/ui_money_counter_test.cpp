// The coin counter on the demo layout "map_b": its first numbers, the thousands format of the second
// currency, the shop button, the refresh events and the hold-back list.
#include "game/shared_forms_fixture.h"

namespace gdtest {
namespace {

class MoneyCounterTest : public SharedFormsTest {
protected:
    MoneyShowNode* make(int goldOffset, int secondOffset, bool withButton) {
        MoneyShowNode* n = MoneyShowNode::create(goldOffset, secondOffset, withButton);
        if (n) scene->addChild(n);
        frame();  // the refresh functions are registered on the next tick
        return n;
    }
    // Fires the two refresh events as the player data does and lets the 30-step roll end.
    void refreshAndRoll() {
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName("updateCoinUI", true);
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName("UpdateSecondaryGoldUI", true);
        frames(40);
    }
};

TEST_F(MoneyCounterTest, SecondCurrencyFromAMillionShowsThousands) {
    struct Case {
        int value;
        const char* shown;
    };
    for (const Case& c : {Case{999999, "999999"}, Case{1000000, "1000K"}, Case{1234567, "1234K"}}) {
        SCOPED_TRACE(c.value);
        balances(10, c.value);
        MoneyShowNode* n = make(0, 0, true);
        ASSERT_NE(n, nullptr);
        ASSERT_NE(n->getControl(), nullptr);
        EXPECT_EQ(text(n->getControl(), "tb10"), c.shown);
        // And so after a refresh (the roll lands on the number, the text for a million and up).
        setSecond(c.value);
        refreshAndRoll();
        EXPECT_EQ(text(n->getControl(), "tb10"), c.shown);
        n->removeFromParent();
    }
}

TEST_F(MoneyCounterTest, OffsetsShowTheBalanceBeforeTheGrantThenRollUp) {
    balances(1200, 300);
    MoneyShowNode* n = make(200, 50, false);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(text(n->getControl(), "tb2"), "1000");
    EXPECT_EQ(text(n->getControl(), "tb10"), "250");
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("updateCoinUI", true);
    frames(5);
    const int midway = std::stoi(text(n->getControl(), "tb2"));
    EXPECT_GT(midway, 1000);  // it rolls, it does not jump
    EXPECT_LT(midway, 1200);
    frames(40);
    EXPECT_EQ(text(n->getControl(), "tb2"), "1200");
    refreshAndRoll();
    EXPECT_EQ(text(n->getControl(), "tb10"), "300");
}

TEST_F(MoneyCounterTest, ShopButtonOnlyWithButton) {
    for (bool withButton : {true, false}) {
        SCOPED_TRACE(withButton);
        MoneyShowNode* n = make(0, 0, withButton);
        ASSERT_NE(n, nullptr);
        fw::UIBase* b = child(n->getControl(), "bt1");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isVisible(), withButton);
        EXPECT_EQ(b->getEnableUserTouch(), withButton);
        EXPECT_EQ(visible(n->getControl(), "or112"), !withButton);
        EXPECT_EQ(n->getFlyTargetUINode(true), child(n->getControl(), "or104"));
        EXPECT_EQ(n->getFlyTargetUINode(false), child(n->getControl(), "or105"));
        EXPECT_NE(n->getFlyTargetUINode(true), nullptr);
        n->removeFromParent();
    }
}

TEST_F(MoneyCounterTest, HeldCounterKeepsItsNumberUntilReleased) {
    MoneyShowNode::addControlRollTag(MoneyShowNode::kMainMenuTag);
    MoneyShowNode::addControlRollTag(MoneyShowNode::kMainMenuTag);
    MoneyShowNode::removeControlRollTag(MoneyShowNode::kMainMenuTag);
    EXPECT_FALSE(MoneyShowNode::isNotRefreshUIAtOnce(MoneyShowNode::kMainMenuTag));  // no duplicates
    MoneyShowNode::removeControlRollTag("absent");
    MoneyShowNode::addControlRollTag("");
    EXPECT_TRUE(MoneyShowNode::_notRefreshAtOnceNodeTagVec.empty());

    balances(100, 7);
    MoneyShowNode* held = make(0, 0, true);
    MoneyShowNode* free = make(0, 0, false);
    held->setControlTag(MoneyShowNode::kMainMenuTag);
    held->setControlTag("");  // an empty tag changes nothing
    EXPECT_EQ(held->getControlTag(), MoneyShowNode::kMainMenuTag);
    MoneyShowNode::addControlRollTag(MoneyShowNode::kMainMenuTag);
    gd().gold = 500;
    setSecond(9);
    refreshAndRoll();
    refreshAndRoll();
    EXPECT_EQ(text(held->getControl(), "tb2"), "100");
    EXPECT_EQ(text(held->getControl(), "tb10"), "7");
    EXPECT_EQ(text(free->getControl(), "tb2"), "500");
    MoneyShowNode::removeControlRollTag(MoneyShowNode::kMainMenuTag);
    refreshAndRoll();
    EXPECT_EQ(text(held->getControl(), "tb2"), "500");
    EXPECT_EQ(text(held->getControl(), "tb10"), "9");
}

}  // namespace
}  // namespace gdtest
