// List views on the fixed clock: item layout, insert/remove, snapping, item scrolling, culling, events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "ui_fixture.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;

namespace {

Widget* item(float w, float h) {
    Widget* i = Widget::create();
    i->setContentSize(Size(w, h));
    return i;
}

class ListTest : public uitest::UiTest {
protected:
    ListView* makeList(ScrollView::Direction dir, Size view) {
        ListView* l = ListView::create();
        l->setDirection(dir);
        l->setContentSize(view);
        l->setPosition(0, 0);
        scene->addChild(l);
        return l;
    }
    // Ten 100 x 50 items in a 100 x 200 vertical list: the container is 500 high, top shown at y -300.
    ListView* makeTen() {
        ListView* l = makeList(ScrollView::Direction::VERTICAL, Size(100, 200));
        for (int i = 0; i < 10; ++i) l->pushBackCustomItem(item(100, 50));
        l->forceDoLayout();
        return l;
    }
    // A drag, then ten seconds for the list to come to rest.
    void dragAndSettle(Vec2 p, Vec2 step, int moves, int hold) {
        drag(p, step, moves, hold);
        tick(600);
    }
};

TEST_F(ListTest, LayoutPositionsForBothDirectionsGravitiesAndMargins) {
    // Items of 50x20, 80x30 and 30x40 (anchor in the middle) in a 100 x 200 view.
    struct Case {
        ScrollView::Direction dir;
        ListView::Gravity gravity;
        float margin;
        Vec2 expected[3];
    } cases[] = {
        {ScrollView::Direction::VERTICAL, ListView::Gravity::LEFT, 0, {{25, 190}, {40, 165}, {15, 130}}},
        {ScrollView::Direction::VERTICAL, ListView::Gravity::RIGHT, 0, {{75, 190}, {60, 165}, {85, 130}}},
        {ScrollView::Direction::VERTICAL, ListView::Gravity::CENTER_HORIZONTAL, 5, {{50, 190}, {50, 160}, {50, 120}}},
        {ScrollView::Direction::HORIZONTAL, ListView::Gravity::TOP, 0, {{25, 190}, {90, 185}, {145, 180}}},
        {ScrollView::Direction::HORIZONTAL, ListView::Gravity::BOTTOM, 10, {{25, 10}, {100, 15}, {165, 20}}},
        {ScrollView::Direction::HORIZONTAL, ListView::Gravity::CENTER_VERTICAL, 0, {{25, 100}, {90, 100}, {145, 100}}},
    };
    for (const Case& c : cases) {
        ListView* l = makeList(c.dir, Size(100, 200));
        l->setGravity(c.gravity);
        l->setItemsMargin(c.margin);
        l->pushBackCustomItem(item(50, 20));
        l->pushBackCustomItem(item(80, 30));
        l->pushBackCustomItem(item(30, 40));
        l->forceDoLayout();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(l->getItem(i)->getPosition(), c.expected[i]) << int(c.gravity) << " " << i;
        l->removeFromParent();
    }
    // The container grows with the items along the list (never below the view).
    ListView* l = makeList(ScrollView::Direction::HORIZONTAL, Size(100, 200));
    l->setItemsMargin(10);
    for (int i = 0; i < 3; ++i) l->pushBackCustomItem(item(50, 20));
    l->forceDoLayout();
    EXPECT_EQ(l->getInnerContainerSize(), Size(170, 200));
}

TEST_F(ListTest, InsertAndRemoveLayTheOthersOutAgain) {
    ListView* l = makeList(ScrollView::Direction::VERTICAL, Size(100, 200));
    Widget* a = item(100, 20);
    Widget* b = item(100, 30);
    Widget* c = item(100, 40);
    l->pushBackCustomItem(a);
    l->pushBackCustomItem(c);
    l->insertCustomItem(b, 1);
    tick();  // laid out when drawn
    EXPECT_EQ(l->getIndex(b), 1);
    EXPECT_FLOAT_EQ(a->getPositionY(), 190);
    EXPECT_FLOAT_EQ(b->getPositionY(), 165);
    EXPECT_FLOAT_EQ(c->getPositionY(), 130);
    l->removeItem(0);
    tick();
    EXPECT_EQ(l->getItems().size(), 2u);
    EXPECT_FLOAT_EQ(b->getPositionY(), 185);
    EXPECT_FLOAT_EQ(c->getPositionY(), 150);
    // An item removed from its parent another way leaves the list too.
    b->removeFromParent();
    EXPECT_EQ(l->getItems().size(), 1u);
    l->forceDoLayout();
    EXPECT_FLOAT_EQ(c->getPositionY(), 180);
    l->insertCustomItem(item(100, 10), -5);  // before the first
    l->insertCustomItem(item(100, 10), 99);  // after the last
    EXPECT_EQ(l->getIndex(c), 1);
    l->removeAllItems();
    EXPECT_TRUE(l->getItems().empty());
    EXPECT_EQ(l->getInnerContainer()->getChildrenCount(), 0u);
    l->removeItem(3);  // nothing there: nothing happens
}

TEST_F(ListTest, MagneticSnappingLandsEachModeOnTheExpectedItem) {
    // A slow drag (held before the release: no inertia) takes the container from -300 to -130.
    struct Case {
        ListView::MagneticType type;
        float dragStep;  // 17 moves of this
        float expected;  // container y after the snap
    } cases[] = {
        {ListView::MagneticType::CENTER, 10, -125},   // item 5's centre (225) on the view's centre (100)
        {ListView::MagneticType::TOP, 10, -150},      // item 3's top (350) on the top (200)
        {ListView::MagneticType::BOTTOM, 10, -150},   // item 6's bottom (150) on the bottom (0)
        {ListView::MagneticType::BOTH_END, 10, -150}, // dragged up: the bottom end
        {ListView::MagneticType::NONE, 10, -130},
    };
    for (const Case& c : cases) {
        ListView* l = makeTen();
        l->setMagneticType(c.type);
        ASSERT_FLOAT_EQ(l->getInnerContainerPosition().y, -300);
        dragAndSettle(Vec2(50, 50), Vec2(0, c.dragStep), 17, 10);
        EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, c.expected) << int(c.type);
        l->removeFromParent();
    }
    // Both ends with 60-high items (the two ends then differ): dragged up, the bottom end; down, the top.
    for (float step : {10.f, -10.f}) {
        ListView* l = makeList(ScrollView::Direction::VERTICAL, Size(100, 200));
        for (int i = 0; i < 10; ++i) l->pushBackCustomItem(item(100, 60));
        l->forceDoLayout();  // top shown at -400
        l->setMagneticType(ListView::MagneticType::BOTH_END);
        if (step < 0) l->jumpToPercentVertical(50);  // -200
        dragAndSettle(Vec2(50, 100), Vec2(0, step), step > 0 ? 8 : 7, 10);  // to -320 / -270
        // Up: item 4's bottom (300) on the view's bottom; down: item 2's top (480) on its top (200).
        EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, step > 0 ? -300.f : -280.f);
        l->removeFromParent();
    }
}

TEST_F(ListTest, SnappingOutOfTheBoundaryOnlyWhenAllowed) {
    // Pulled past the top (bounce on), item 1's centre is nearest to the view's centre: putting it there
    // leaves the container out of its bounds.
    for (bool allowed : {false, true}) {
        ListView* l = makeTen();
        l->setBounceEnabled(true);
        l->setMagneticType(ListView::MagneticType::CENTER);
        l->setMagneticAllowedOutOfBoundary(allowed);
        dragAndSettle(Vec2(50, 150), Vec2(0, -20), 2, 10);  // -300 - 20 - 10
        EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, allowed ? -325.f : -300.f) << allowed;
        l->removeFromParent();
    }
}

TEST_F(ListTest, InertiaWithSnappingEndsOnAnItem) {
    ListView* l = makeList(ScrollView::Direction::VERTICAL, Size(100, 200));
    for (int i = 0; i < 100; ++i) l->pushBackCustomItem(item(100, 50));
    l->forceDoLayout();
    l->setMagneticType(ListView::MagneticType::CENTER);
    dragAndSettle(Vec2(50, 20), Vec2(0, 15), 6, 0);  // released at 900 points/s
    const float y = l->getInnerContainerPosition().y;
    // Plain inertia would have gone 90 + 135 = 225 from -4800; the view's centre now meets an item's centre.
    const float centre = 100 - y;  // in the container
    const float offset = std::fmod(5000 - centre, 50.f);
    EXPECT_NEAR(offset, 25, 1e-3) << y;
    EXPECT_NEAR(y, -4800 + 225, 25.01f);
}

TEST_F(ListTest, JumpAndScrollToItemsAndPercents) {
    ListView* l = makeTen();
    l->jumpToItem(4, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));  // item 4's centre (275) on 100
    EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, -175);
    l->jumpToItem(0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));  // would be -375: bounded
    EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, -300);
    l->scrollToItem(9, Vec2(0.5f, 0), Vec2(0.5f, 0), 0.5f);
    tick(40);
    EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, 0);
    EXPECT_FLOAT_EQ(l->getScrolledPercentVertical(), 100);
    l->jumpToPercentVertical(0);
    EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, -300);
    EXPECT_EQ(l->getTopmostItemInCurrentView(), l->getItem(0));
    EXPECT_EQ(l->getBottommostItemInCurrentView(), l->getItem(3));
    l->jumpToItem(42, Vec2(), Vec2());  // no such item: nothing moves
    EXPECT_FLOAT_EQ(l->getInnerContainerPosition().y, -300);
}

TEST_F(ListTest, DrawsOnlyTheItemsInsideTheView) {
    ListView* l = makeList(ScrollView::Direction::VERTICAL, Size(100, 200));
    l->setScrollBarEnabled(false);
    for (int i = 0; i < 1000; ++i) {
        Layout* row = Layout::create();
        row->setContentSize(Size(100, 50));
        row->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        l->pushBackCustomItem(row);
    }
    tick();
    ssize_t first = -1, last = -1;
    ASSERT_TRUE(l->getVisibleItemRange(first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(l->getLastVisitedItemCount(), 4u);
    size_t quads = 0;
    for (const RenderCommand& c : renderer().lastFrame().commands) quads += c.kind == RenderCommandKind::Quads;
    EXPECT_EQ(quads, 4u);
    // Half an item down: five overlap the view.
    l->setInnerContainerPosition(Vec2(0, -49800 + 25 + 24000));
    tick();
    ASSERT_TRUE(l->getVisibleItemRange(first, last));
    EXPECT_EQ(last - first + 1, 5);
    EXPECT_EQ(l->getLastVisitedItemCount(), 5u);
    // Each drawn item is where its place says (its transform follows the container it missed while off screen).
    Widget* w = l->getItem(first);
    EXPECT_NEAR(w->convertToWorldSpace(Vec2()).y, 200 - 25 - 0, 50);
    l->jumpToBottom();
    tick();
    ASSERT_TRUE(l->getVisibleItemRange(first, last));
    EXPECT_EQ(first, 996);
    EXPECT_EQ(last, 999);
    EXPECT_FLOAT_EQ(l->getItem(999)->convertToWorldSpace(Vec2()).y, 0);
}

TEST_F(ListTest, SelectionEventsOfATapOnAnItem) {
    ListView* l = makeTen();
    for (Widget* w : l->getItems()) w->setTouchEnabled(true);
    std::vector<std::string> events;
    l->addEventListener([&](Ref*, ListView::EventType t) {
        events.push_back((t == ListView::EventType::ON_SELECTED_ITEM_START ? "start " : "end ") +
                         std::to_string(l->getCurSelectedIndex()));
    });
    input().touchBegan(1, Vec2(50, 120));  // item 1 (container 400..450 shown at 100..150)
    tick();
    input().touchEnded(1, Vec2(50, 120));
    EXPECT_EQ(coretest::join(events), "start 1, end 1");
    // A drag selects at the start but ends no selection.
    events.clear();
    dragAndSettle(Vec2(50, 20), Vec2(0, 10), 5, 10);
    EXPECT_EQ(coretest::join(events), "start 3");
}

TEST_F(ListTest, ClonesCopyTheListAndItsItems) {
    ListView* l = makeTen();
    l->setItemsMargin(4);
    l->setGravity(ListView::Gravity::RIGHT);
    l->setMagneticType(ListView::MagneticType::TOP);
    Widget* model = item(40, 25);
    model->setName("row");
    l->setItemModel(model);
    l->pushBackDefaultItem();
    l->insertDefaultItem(0);
    EXPECT_EQ(l->getItems().size(), 12u);
    EXPECT_EQ(l->getItem(0)->getName(), "row");
    EXPECT_NE(l->getItem(0), model);
    EXPECT_EQ(l->getItem(0)->getContentSize(), Size(40, 25));

    auto* copy = dynamic_cast<ListView*>(l->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItems().size(), 12u);
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 4);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::RIGHT);
    EXPECT_EQ(copy->getMagneticType(), ListView::MagneticType::TOP);
    EXPECT_EQ(copy->getContentSize(), Size(100, 200));
    copy->forceDoLayout();
    l->forceDoLayout();
    EXPECT_EQ(copy->getItem(5)->getPosition(), l->getItem(5)->getPosition());
}

}  // namespace
