// The list view: adoption of layout children, scrolling, the pool mode and custom snapping.
#include <gtest/gtest.h>

#include <cmath>

#include "qelCore/ui/widgets/UIListView.h"
#include "qelCore/ui/widgets/UIProgressBar.h"
#include "widget_fixture.h"

namespace {

using namespace wtest;
using engine::Size;
using engine::Vec2;

// Drives the list view in its two modes, first with children taken from the layout and then as a
// pool that shows many rows with few nodes. build() puts the root and the list in front of the
// extra elements, loads them as one form and returns the running list. Pool tests start from an
// empty list and hand over factories that make plain nodes, so row positions follow from the item
// size alone. Scroll changes are followed by a tick before the pool is read. The last tests cover
// nearest-item search, deferred builds and the scroll view, which lays its children out by itself.
class ListTest : public WidgetTest {
public:
    // A list at editor (100, 100, 400, 500).
    static El list(int direction, float margin = 0, int magnetic = 0) {
        // Slot 3 is the direction: the tests use 1 for vertical, 2 for horizontal and 0 for a list
        // that jumps do not move. Slot 6 is the margin and slot 8 the magnetic setting.
        return El("ls", "f", 8, rect(100, 100, 400, 500),
                  {I(0), I(-1), I(-1), I(direction), I(0), I(2), F(margin), I(1), I(magnetic), I(0), I(0), I(0)});
    }
    static El item(const std::string& name, int z, int h = 100) {
        return El(name, "ls", 0, rect(100, 100, 300, h, z), {I(0), I(-1), I(-1), U(0), I(0), I(-1), I(0)});
    }
    fw::UIListView* build(std::vector<El> extra, int direction = 1) {
        std::vector<El> els = {root("f"), list(direction)};
        els.insert(els.end(), extra.begin(), extra.end());
        EXPECT_TRUE(loadForms({{"f", els}}));
        return find<fw::UIListView>(run("f"), "f", "ls");
    }
    static engine::Node* plainItem(float w, float h) {
        engine::Node* n = engine::Node::create();
        n->setContentSize(Size(w, h));
        return n;
    }
};

TEST_F(ListTest, AdoptsLayoutChildrenInZOrderAndKeepsTheirSchedules) {
    std::vector<tools::UIFieldValue> bar = {I(0), I(-1), I(-1), S("bar.png"), I(0), U(0xFFFFFFFFu), I(0), I(0), I(0),
                                            I(1), S("t.png"), U(0xFFFFFFFFu), I(10), I(0), I(0), F(0), F(0)};
    // The z values disagree with both the load order and the alphabet, so zz, mm, aa, bar can only
    // come from sorting by z.
    fw::UIListView* l = build({item("zz", 1), item("aa", 3), item("mm", 2),
                               El("bar", "ls", 4, rect(100, 100, 300, 40, 4), bar)});
    ASSERT_NE(l, nullptr);
    const auto& w = l->getItemLayouts();
    ASSERT_EQ(w.size(), 4u);
    // The list stores wrappers, and the element is the wrapper's first child. The cast is
    // unchecked, so it holds only for wrappers around layout elements.
    auto nameOf = [](engine::Node* wrapper) {
        return static_cast<fw::UIBase*>(wrapper->getChildren().front())->getElementName();
    };
    EXPECT_EQ(nameOf(w[0]), "zz");
    EXPECT_EQ(nameOf(w[1]), "mm");
    EXPECT_EQ(nameOf(w[2]), "aa");
    EXPECT_EQ(nameOf(w[3]), "bar");
    // The bar's per-frame catch-up survived the move into its wrapper.
    auto* p = dynamic_cast<fw::UIProgressBar*>(w[3]->getChildren().front());
    ASSERT_NE(p, nullptr);
    p->setPercent(100, false);
    tick(10);
    EXPECT_FLOAT_EQ(p->getTrackBar()->getPercent(), 100);
    // The element keeps its anchor placement inside the wrapper (centre of 300 x 100).
    EXPECT_EQ(w[0]->getChildren().front()->getPosition(), Vec2(150, 50));
}

TEST_F(ListTest, ScrollPercentAndJumps) {
    std::vector<El> items;
    for (int i = 0; i < 10; ++i) items.push_back(item("it" + std::to_string(i), i));
    fw::UIListView* l = build(items);
    ASSERT_NE(l, nullptr);
    // Ten items of 100 make 1000 in a view of 500, which leaves 500 to scroll; the list starts at
    // its top, which is 0 percent.
    EXPECT_FLOAT_EQ(l->getCurrentScrollPercent(), 0);
    l->jumpToPercent(100);
    EXPECT_FLOAT_EQ(l->getCurrentScrollPercent(), 100);
    l->jumpToPercent(50);
    EXPECT_NEAR(l->getCurrentScrollPercent(), 50, 0.01);
    ui().resetSceneState();
    ui().initUISystem(scene);
    // Content that fits the view: 0, not NaN.
    fw::UIListView* small = build({item("a", 1)});
    ASSERT_NE(small, nullptr);
    // One item of 100 in a view of 500 leaves no scroll range, so a plain division would have
    // nothing to divide by.
    EXPECT_EQ(small->getCurrentScrollPercent(), 0.f);
    ui().resetSceneState();
    ui().initUISystem(scene);
    // Direction 0: jumps do nothing.
    fw::UIListView* none = build(items, 0);
    ASSERT_NE(none, nullptr);
    const Vec2 before = none->getListView()->getInnerContainerPosition();
    none->jumpToPercent(100);
    EXPECT_EQ(none->getListView()->getInnerContainerPosition(), before);
}

TEST_F(ListTest, PoolShowsAThousandRowsWithVisiblePlusOneItems) {
    fw::UIListView* l = build({});
    ASSERT_NE(l, nullptr);
    int created = 0;
    std::vector<int> filledRows;
    // The two callbacks hold locals by reference and run during later ticks, so the list must not
    // be ticked after this test's locals are gone.
    l->setUseItemPoolMode(
        true, true, 1, 1000, [&] { ++created; return plainItem(400, 50); },
        [&](engine::Node*, int row) { filledRows.push_back(row); }, 0);
    EXPECT_FLOAT_EQ(l->getLengthOfListview(), 50000);
    // The sweep starts at the top, 500 - 50000 = -49500, and ends at -165. Each step of 165 is 3.3
    // rows, so rows enter and leave on each frame and often straddle an edge.
    for (int f = 0; f < 300; ++f) {
        l->getListView()->setInnerContainerPosition(Vec2(0, -49500 + f * 165.f));
        tick();
        EXPECT_LE(l->getPoolInUseCount(), 11);
    }
    // 500 / 50 = 10 visible rows, one more while a row straddles the edge.
    EXPECT_LE(created, 11);
    l->jumpToPercent(100);
    tick();
    EXPECT_NE(l->getItemByIndexInPoolMode(999), nullptr);
    EXPECT_EQ(l->getItemByIndexInPoolMode(0), nullptr);
    // At the very end no row straddles the edge, so exactly ten rows are in range: 990 to 999.
    auto [first, last] = l->getCurMinAndMaxIndex();
    EXPECT_EQ(first, 990);
    EXPECT_EQ(last, 999);
    // Rows run from the top.
    EXPECT_FLOAT_EQ(l->getItemContainerPosXorYByIndex(0), 50000 - 50);
    // Row i has its lower edge at 50000 - 50 * (i + 1), which is 49850 for row 2. A point on that
    // edge belongs to the row above it.
    EXPECT_EQ(l->getItemIndexByContainerPos(Vec2(0, 50000 - 150)), 2);
}

TEST_F(ListTest, HorizontalPoolPutsRowZeroAtTheRightEnd) {
    fw::UIListView* l = build({}, 2);
    ASSERT_NE(l, nullptr);
    l->setUseItemPoolMode(true, true, 1, 20, [] { return plainItem(100, 500); }, nullptr, 0);
    const float L = l->getListView()->getInnerContainerSize().width;
    EXPECT_FLOAT_EQ(L, 2000);
    // The position is 2000 - 100 * (i + 1): 1900 for row 0 and 0 for row 19. The view is 400 wide
    // and starts at the right end, so row 0 is among the first rows filled.
    EXPECT_FLOAT_EQ(l->getItemContainerPosXorYByIndex(0), 1900);
    EXPECT_FLOAT_EQ(l->getItemContainerPosXorYByIndex(19), 0);
    tick();
    ASSERT_NE(l->getItemByIndexInPoolMode(0), nullptr);
    // The item sits in a container, and it is the container that carries the row's position.
    EXPECT_FLOAT_EQ(l->getItemByIndexInPoolMode(0)->getParent()->getPositionX(), 1900);
}

TEST_F(ListTest, RowCountChangesKeepTheScrolledShareAndStartFromAnEmptyList) {
    fw::UIListView* l = build({});
    ASSERT_NE(l, nullptr);
    l->setUseItemPoolMode(true, true, 1, 0, [] { return plainItem(400, 50); }, nullptr, 0);
    // The old list had no length: the new one starts at its top instead of dividing by zero.
    l->setItemPoolAllShowCount(100);
    const Vec2 p = l->getListView()->getInnerContainerPosition();
    EXPECT_FALSE(std::isnan(p.y));
    EXPECT_FLOAT_EQ(p.y, 500 - 5000);
    l->jumpToPercent(50);
    // Doubling the rows changes the scroll range from 4500 to 9500, so keeping the share means
    // moving from -2250 to -4750. Keeping the raw offset would show about 76 percent.
    l->setItemPoolAllShowCount(200);
    EXPECT_NEAR(l->getCurrentScrollPercent(), 50, 0.5);
}

TEST_F(ListTest, ClosestItemTakesTheFirstOnTies) {
    std::vector<engine::Node*> nodes;
    for (float y : {0.f, 100.f, 200.f}) {
        engine::Node* n = plainItem(100, 100);
        // With the anchor at the lower left, a node's centre lies 50 above its position. All
        // centres have x = 50, the same as the target, so only y decides.
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(Vec2(0, y));
        nodes.push_back(n);
    }
    struct Case {
        float targetY;
        int index;
    };
    // Centres at 50, 150, 250: 100 is as near to the first as to the second.
    for (const Case& c : {Case{100, 0}, Case{101, 1}, Case{200, 1}, Case{260, 2}, Case{-500, 0}}) {
        SCOPED_TRACE(c.targetY);
        EXPECT_EQ(fw::CustomListView::getClosestItemToPositionByTraverse(nodes, Vec2(50, c.targetY), Vec2(0.5f, 0.5f)),
                  nodes[size_t(c.index)]);
    }
    EXPECT_EQ(fw::CustomListView::getClosestItemToPositionByTraverse({}, Vec2(), Vec2()), nullptr);
}

TEST_F(ListTest, DeferredBuildsRunSomePerFrame) {
    fw::UIListView* l = build({});
    ASSERT_NE(l, nullptr);
    int ran = 0, done = 0;
    l->setDeferredPerFrame(2);
    l->setLoadingCompleteCallback([&] { ++done; });
    for (int i = 0; i < 5; ++i) l->addDeferredItem([&] { ++ran; });
    EXPECT_FALSE(l->isLoadingAllItemComplete());
    tick();
    EXPECT_EQ(ran, 2);
    // Five builds at two a frame run as 2, 4, 5. The completion callback comes once, in the frame
    // that empties the queue.
    tick(2);
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(l->isLoadingAllItemComplete());
}

TEST_F(ListTest, ScrollViewLaysItsChildrenOutAndRelaysAfterARemoval) {
    auto* sv = fw::UIScrollView::create();
    ASSERT_NE(sv, nullptr);
    sv->setContentSize(Size(300, 200));
    sv->itemMargin = 10;
    scene->addChild(sv);
    std::vector<engine::Node*> kids;
    for (int i = 0; i < 3; ++i) {
        kids.push_back(plainItem(100, 100));
        sv->addChild(kids.back());
    }
    // Three items and two gaps give 3 * 100 + 2 * 10 = 320. The removal below leaves 2 * 100 + 10
    // = 210 without a tick in between.
    EXPECT_FLOAT_EQ(sv->getInnerContainerSize().height, 320);
    sv->removeChild(kids[1]);
    EXPECT_EQ(sv->getItems().size(), 2u);
    EXPECT_FLOAT_EQ(sv->getInnerContainerSize().height, 210);
}

}  // namespace
