// The layout panels: flow rows and alignment, the fold-out group's unlocks, the relative box.
#include <gtest/gtest.h>

#include "qelCore/ui/widgets/UICheckBox.h"
#include "qelCore/ui/widgets/UIPanels.h"
#include "widget_fixture.h"

namespace {

using namespace wtest;
using engine::Size;
using engine::Vec2;

// Checks where three kinds of panel put their elements and when those places change. flow() builds
// a form around one flow panel with fixed spacings and returns the panel, whose elements are then
// compared with positions worked out by hand. The removal test separates what happens at once, the
// new layout, from what waits for the next tick, the detaching. The fold-out group is tested
// through a level callback that it reads while ticking, and the relative box through world
// positions. Node coordinates grow upwards here, so the first row of a flow panel has the largest
// y.
class PanelTest : public WidgetTest {
public:
    // The spacings are slots 2 and 3, then come the row, item and block alignment in slots 4 to 6.
    static El panel(int w, int h, float hs, float vs, int rowAlign, int itemAlign, int block) {
        return El("fp", "f", 15, rect(100, 100, w, h), {I(-1), I(-1), F(hs), F(vs), I(rowAlign), I(itemAlign), I(block)});
    }
    // The rectangle gives only a size, since the panel sets the position; z decides the place in
    // the flow.
    static El item(const std::string& name, const std::string& parent, int w, int h, int z) {
        return El(name, parent, 0, rect(0, 0, w, h, z), {I(0), I(-1), I(-1), U(0), I(0), I(-1), I(0)});
    }
    fw::UIFlowLayoutPanel* flow(std::vector<El> items, int w = 300, int h = 200, int rowAlign = 0, int itemAlign = 0,
                                int block = 0) {
        std::vector<El> els = {root("f"), panel(w, h, 10, 5, rowAlign, itemAlign, block)};
        els.insert(els.end(), items.begin(), items.end());
        EXPECT_TRUE(loadForms({{"f", els}}));
        form = run("f");
        return find<fw::UIFlowLayoutPanel>(form, "f", "fp");
    }
    // Set by flow(). Tests that load their own form use a local of the same name instead.
    fw::UIBase* form = nullptr;
};

TEST_F(PanelTest, FlowRowsAndAlignment) {
    // Panel 300 x 200 (centre at 150, 100 in its node space); items 100 wide, spacing 10.
    fw::UIFlowLayoutPanel* p = flow({item("a", "fp", 100, 40, 1), item("b", "fp", 100, 40, 2), item("c", "fp", 100, 40, 3),
                                     item("wide", "fp", 400, 30, 4)});
    ASSERT_NE(p, nullptr);
    const auto& e = p->getFlowElements();
    ASSERT_EQ(e.size(), 4u);
    // Row 1: a, b (a third would need 320); row 2: c; row 3: the wide one alone.
    EXPECT_EQ(e[0]->getPosition(), Vec2(50, 180));
    // b follows a after the gap of 10, so its centre is 100 + 10 + 50 = 160. Each later row starts
    // 5 below the last: row 2 has its top at 200 - 40 - 5 = 155 and its centre at 135, and row 3
    // has its top at 110 and its centre at 95.
    EXPECT_EQ(e[1]->getPosition(), Vec2(160, 180));
    EXPECT_EQ(e[2]->getPosition(), Vec2(50, 135));
    // An item wider than the panel gets its own row at full width: 400 wide from the left edge
    // puts its centre at 200.
    EXPECT_EQ(e[3]->getPosition(), Vec2(200, 95));
    ui().resetSceneState();
    ui().initUISystem(scene);
    // The row is 100 + 10 + 100 = 210 wide. Row alignment 1 centres it and 2 pushes it right,
    // where a spans 90 to 190 and b ends at 300. Block 0 keeps the rows at the top, 1 centres them
    // and 2 puts them at the bottom.
    struct Case {
        int rowAlign, itemAlign, block;
        Vec2 first;
    };
    // One row of a (100 x 40) and b (100 x 20) in a panel 300 x 100.
    const Case cases[] = {
        {1, 0, 1, Vec2(150 - 105 + 50, 50 + 20 - 20)},  // centred row; block centred: top 20 above the centre
        {2, 0, 0, Vec2(150 + (300 - 210) / 2.f - 105 + 50, 100 - 20)},
        {0, 2, 2, Vec2(50, 50 - 50 + 20)},
    };
    for (const Case& c : cases) {
        // The three settings become digits of the trace, so 101 is row alignment 1 with block 1.
        SCOPED_TRACE(c.rowAlign * 100 + c.itemAlign * 10 + c.block);
        fw::UIFlowLayoutPanel* q = flow({item("a", "fp", 100, 40, 1), item("b", "fp", 100, 20, 2)}, 300, 100, c.rowAlign,
                                        c.itemAlign, c.block);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->getFlowElements()[0]->getPosition(), c.first);
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
}

TEST_F(PanelTest, RemovalReflowsAtOnceAndTheElementGoesNextTurn) {
    fw::UIFlowLayoutPanel* p = flow({item("a", "fp", 100, 40, 1), item("b", "fp", 100, 40, 2)});
    ASSERT_NE(p, nullptr);
    fw::UIBase* a = p->getFlowElements()[0];
    fw::UIBase* b = p->getFlowElements()[1];
    // The extra reference keeps the element alive once the panel lets go of it, so its parent can
    // still be read after the tick.
    engine::RefPtr<fw::UIBase> keepA(a);
    p->remove(a);
    EXPECT_EQ(b->getPosition(), Vec2(50, 180));
    EXPECT_EQ(a->getParent(), p);
    tick();
    EXPECT_EQ(a->getParent(), nullptr);
    // A removal by index posted while the panel goes away does not touch the element, which by then
    // may live elsewhere.
    engine::RefPtr<fw::UIBase> keepB(b);
    p->remove(0);
    // No reference to the panel is kept, so p must not be used from here on. Only the posted
    // removal is still pending, and the tick below runs it after b has found a new parent.
    p->removeFromParent();  // the panel is gone
    ASSERT_EQ(b->getParent(), nullptr);
    scene->addChild(b);
    tick();
    EXPECT_EQ(b->getParent(), scene);
}

TEST_F(PanelTest, ShrinkGroupUnlocksByLevel) {
    // The list is read in threes: element name, level that unlocks it, and place counted from 1.
    // So c3 appears at level 3 and takes slots[1].
    std::vector<tools::UIFieldValue> f = {I(-1), I(-1), S("sw"), S("c1|1|1|c3|3|2|c5|5|3"), I(-1), F(0.2f), S("spot")};
    auto child = [](const std::string& n, int x) {
        return El(n, "sg", 0, rect(x, 100, 50, 50, 1), {I(0), I(-1), I(-1), U(0), I(0), I(-1), I(0)});
    };
    auto sw = rect(0, 100, 80, 80);
    sw.insert(sw.end(), {{0, 3}});
    ASSERT_TRUE(loadForms({{"f",
                            {root("f"), El("sw", "f", 5, sw, {I(0), I(-1), I(-1), I(1), I(-1), I(-1), I(1), I(0)}),
                             El("spot", "f", 0, rect(600, 600, 20, 20), {I(0), I(-1), I(-1)}),
                             El("sg", "f", 16, rect(0, 0, 720, 400), f), child("c5", 300), child("c1", 100), child("c3", 200)}}}));
    fw::UIBase* form = run("f");
    auto* g = find<fw::UIShrinkGroup>(form, "f", "sg");
    ASSERT_NE(g, nullptr);
    tick();
    ASSERT_TRUE(g->isReady());
    // No level source: nothing shows by itself.
    tick(5);
    EXPECT_FALSE(find<fw::UIBase>(form, "f", "c1")->isVisible());
    int level = 3;
    // The callback reads the local by reference, so raising level later is enough: the group asks
    // again on its ticks and needs no call.
    g->setLevelSource([&] { return level; });
    tick(30);
    fw::UIBase* c1 = find<fw::UIBase>(form, "f", "c1");
    fw::UIBase* c3 = find<fw::UIBase>(form, "f", "c3");
    fw::UIBase* c5 = find<fw::UIBase>(form, "f", "c5");
    const auto& slots = g->getSlots();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_TRUE(c1->isVisible());
    EXPECT_TRUE(c3->isVisible());
    EXPECT_FALSE(c5->isVisible());
    EXPECT_EQ(c1->getPosition(), slots[0]);
    EXPECT_EQ(c3->getPosition(), slots[1]);
    level = 5;
    tick();
    EXPECT_TRUE(c5->isVisible());
    // One tick after the unlock the element is visible but still close to where it appears. It
    // reaches its slot exactly by the end of the 30 ticks that follow.
    EXPECT_NEAR(c5->getPosition().x, g->getAppearPoint().x, 40);
    tick(30);
    EXPECT_EQ(c5->getPosition(), slots[2]);
}

// Without the switch named in its fields the group does not become ready, so a level of 9 changes
// nothing and the child keeps the visibility it was built with.
TEST_F(PanelTest, ShrinkGroupWithoutItsSwitchStaysAsBuilt) {
    ASSERT_TRUE(loadForms({{"f",
                            {root("f"),
                             El("sg", "f", 16, rect(0, 0, 720, 400), {I(-1), I(-1), S("nosuch"), S("c1|1|1"), I(-1), F(0.2f), S("")}),
                             El("c1", "sg", 0, rect(10, 10, 50, 50), {I(0), I(-1), I(-1)})}}}));
    fw::UIBase* form = run("f");
    auto* g = find<fw::UIShrinkGroup>(form, "f", "sg");
    ASSERT_NE(g, nullptr);
    g->setLevelSource([] { return 9; });
    tick(10);
    EXPECT_FALSE(g->isReady());
    EXPECT_TRUE(find<fw::UIBase>(form, "f", "c1")->isVisible());
}

TEST_F(PanelTest, RelativeBoxKeepsToItsCorner) {
    ASSERT_TRUE(loadForms({{"f",
                            {root("f"), El("holder", "f", 0, rect(0, 0, 720, 1280), {I(0), I(-1), I(-1)}),
                             El("rb", "holder", 21, rect(300, 300, 100, 60), {I(-1), I(-1), I(4)}),
                             El("rf", "f", 21, rect(300, 300, 100, 60), {I(-1), I(-1), I(1)})}}}));
    fw::UIBase* form = run("f");
    auto* rb = find<fw::UIRelativeBox>(form, "f", "rb");
    auto* rf = find<fw::UIRelativeBox>(form, "f", "rf");
    ASSERT_TRUE(rb && rf);
    const Vec2 w = rb->getParent()->convertToWorldSpace(rb->getPosition());
    // Setting 4 is the lower right corner: a box of 100 x 60 then has its centre at (720 - 50,
    // 30), whatever the 300, 300 in its rectangle says. The comparison is in world space because
    // the box lives inside another element.
    EXPECT_NEAR(w.x, 720 - 50, 0.5);
    EXPECT_NEAR(w.y, 30, 0.5);
    const Vec2 wf = rf->getParent()->convertToWorldSpace(rf->getPosition());
    EXPECT_LE(wf.x, 720.f);
    EXPECT_GE(wf.x, 0.f);
}

}  // namespace
