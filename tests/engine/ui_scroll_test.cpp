// Scroll views on the fixed 1/60 s clock: drags, inertia, bounce, percentages and the scroll events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "ui_fixture.h"
#include "engine/ui/ScrollView.h"

using namespace engine;
using namespace engine::ui;

namespace {

class ScrollTest : public uitest::UiTest {
protected:
    // A vertical view of 200 x 300 at (100, 100) over a container of the given height (top shown).
    ScrollView* makeView(float innerHeight, ScrollView::Direction dir = ScrollView::Direction::VERTICAL) {
        ScrollView* sv = ScrollView::create();
        sv->setDirection(dir);
        sv->setContentSize(Size(200, 300));
        sv->setInnerContainerSize(dir == ScrollView::Direction::HORIZONTAL ? Size(innerHeight, 300)
                                                                            : Size(200, innerHeight));
        sv->setPosition(100, 100);
        scene->addChild(sv);
        return sv;
    }
    void settle(ScrollView* sv, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && sv->isAutoScrolling(); ++i) tick();
        tick();
    }
};

TEST_F(ScrollTest, ReleaseSpeedGivesTheInertiaDistanceAndSettles) {
    // v = step x 60 points/s; the inertia travels v^2 / (2 x 3000).
    struct Case {
        float step;
        float inertia;
    } cases[] = {{1, 0.6f}, {5, 15}, {10, 60}, {20, 240}, {40, 960}};
    for (const Case& c : cases) {
        ScrollView* sv = makeView(8000);
        sv->jumpToPercentVertical(50);
        const float start = sv->getInnerContainerPosition().y;
        drag(Vec2(200, 200), Vec2(0, c.step), 10);
        const float released = sv->getInnerContainerPosition().y;
        EXPECT_FLOAT_EQ(released - start, c.step * 10);
        settle(sv);
        EXPECT_FALSE(sv->isAutoScrolling()) << c.step;
        if (c.step * 60 < ScrollView::kMinInertiaSpeed) {
            EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, released) << "too slow for inertia";
        } else {
            EXPECT_NEAR(sv->getInnerContainerPosition().y - released, c.inertia, 0.01f) << c.step;
        }
        sv->removeFromParent();
    }
}

TEST_F(ScrollTest, AFingerHeldStillBeforeTheReleaseGivesNoInertia) {
    ScrollView* sv = makeView(4000);
    sv->jumpToPercentVertical(50);
    drag(Vec2(200, 200), Vec2(0, 30), 5, /*holdFrames=*/10);
    const float released = sv->getInnerContainerPosition().y;
    tick(30);
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, released);
}

TEST_F(ScrollTest, BounceReturnsInsideTheBoundsAndWithoutBounceTheBoundHolds) {
    for (bool bounce : {true, false}) {
        ScrollView* sv = makeView(1200);  // top shown: y = 300 - 1200 = -900
        sv->setBounceEnabled(bounce);
        // Pull the content down past its top (the finger moves down).
        drag(Vec2(200, 300), Vec2(0, -40), 6);
        const float y = sv->getInnerContainerPosition().y;
        if (bounce) {
            EXPECT_FLOAT_EQ(y, -900 - 40 - 5 * 20) << "past the bound it follows at half the pace";
        } else {
            EXPECT_FLOAT_EQ(y, -900);
        }
        settle(sv);
        EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, -900) << bounce;
        // A fling towards the other end stops at it (or bounces back to it).
        drag(Vec2(200, 150), Vec2(0, 60), 8);
        settle(sv);
        EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, 0) << bounce;
        EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 100);
        sv->removeFromParent();
    }
}

TEST_F(ScrollTest, PercentAtTheEndsAndNoNaNWhenTheContentFits) {
    ScrollView* sv = makeView(900);
    sv->jumpToTop();
    EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 0);
    sv->jumpToBottom();
    EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 100);
    sv->jumpToPercentVertical(25);
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, -450);
    EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 25);
    sv->jumpToPercentVertical(250);  // clamped
    EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 100);

    // A container no larger than the view: it takes the view's size and every percent is 0.
    sv->setInnerContainerSize(Size(100, 100));
    EXPECT_EQ(sv->getInnerContainerSize(), Size(200, 300));
    for (float p : {0.f, 50.f, 100.f}) {
        sv->jumpToPercentVertical(p);
        EXPECT_FALSE(std::isnan(sv->getInnerContainerPosition().y));
        EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 0);
        EXPECT_FLOAT_EQ(sv->getScrolledPercentHorizontal(), 0);
    }

    ScrollView* h = makeView(1000, ScrollView::Direction::HORIZONTAL);
    EXPECT_FLOAT_EQ(h->getScrolledPercentHorizontal(), 0);
    h->jumpToRight();
    EXPECT_FLOAT_EQ(h->getInnerContainerPosition().x, -800);
    EXPECT_FLOAT_EQ(h->getScrolledPercentHorizontal(), 100);
    h->scrollToPercentHorizontal(50, 0.5f, true);
    settle(h);
    EXPECT_FLOAT_EQ(h->getInnerContainerPosition().x, -400);
}

TEST_F(ScrollTest, ScrollToTakesTheGivenTimeOnTheClock) {
    ScrollView* sv = makeView(1200);
    sv->scrollToBottom(1.0f, false);
    tick(30);
    EXPECT_NEAR(sv->getInnerContainerPosition().y, -450, 16) << "an even pace: half way after half the time";
    EXPECT_TRUE(sv->isAutoScrolling());
    tick(31);
    EXPECT_FALSE(sv->isAutoScrolling());
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, 0);
}

std::vector<std::string> collapse(const std::vector<std::string>& events) {
    // Each move is CONTAINER_MOVED then SCROLLING: a run of moves counts as one MOVE.
    std::vector<std::string> out;
    for (size_t i = 0; i < events.size(); ++i) {
        std::string e = events[i];
        if (e == "CONTAINER_MOVED" && i + 1 < events.size() && events[i + 1] == "SCROLLING") {
            e = "MOVE";
            ++i;
        }
        if (e == "MOVE" && !out.empty() && out.back() == "MOVE") continue;
        out.push_back(e);
    }
    return out;
}

TEST_F(ScrollTest, TheEventSequenceOfAScroll) {
    static const char* const kNames[] = {"SCROLL_TO_TOP", "SCROLL_TO_BOTTOM", "SCROLL_TO_LEFT", "SCROLL_TO_RIGHT",
                                         "SCROLLING", "BOUNCE_TOP", "BOUNCE_BOTTOM", "BOUNCE_LEFT", "BOUNCE_RIGHT",
                                         "CONTAINER_MOVED", "SCROLLING_BEGAN", "SCROLLING_ENDED",
                                         "AUTOSCROLL_ENDED"};
    struct Case {
        bool bounce;
        float step;
        std::vector<std::string> expected;
    } cases[] = {
        // A short fling that stays inside.
        {false, 20, {"SCROLLING_BEGAN", "MOVE", "AUTOSCROLL_ENDED", "SCROLLING_ENDED"}},
        // A fling to the bottom end without bounce: it stops there.
        {false, 60,
         {"SCROLLING_BEGAN", "MOVE", "SCROLL_TO_BOTTOM", "AUTOSCROLL_ENDED", "SCROLLING_ENDED"}},
        // ... with bounce: it overshoots and comes back.
        {true, 60,
         {"SCROLLING_BEGAN", "MOVE", "SCROLL_TO_BOTTOM", "BOUNCE_BOTTOM", "MOVE", "AUTOSCROLL_ENDED",
          "SCROLLING_ENDED"}},
    };
    for (const Case& c : cases) {
        ScrollView* sv = makeView(1200);
        sv->setBounceEnabled(c.bounce);
        std::vector<std::string> events;
        sv->addEventListener([&](Ref*, ScrollView::EventType t) { events.push_back(kNames[int(t)]); });
        drag(Vec2(200, 150), Vec2(0, c.step), 5);
        settle(sv);
        EXPECT_EQ(coretest::join(collapse(events)), coretest::join(c.expected)) << c.bounce << " " << c.step;
        sv->removeFromParent();
    }
}

TEST_F(ScrollTest, ADragThatStartsOnAChildWidgetScrollsAndCancelsTheChildsClick) {
    ScrollView* sv = makeView(1200);
    Widget* child = Widget::create();
    child->setContentSize(Size(200, 100));
    child->setAnchorPoint(Vec2(0, 0));
    child->setPosition(0, 1100);  // shown at the view's top: world y 300..400
    child->setTouchEnabled(true);
    std::vector<Widget::TouchEventType> childEvents;
    child->addTouchEventListener([&](Ref*, Widget::TouchEventType t) { childEvents.push_back(t); });
    sv->addChild(child);
    EXPECT_EQ(sv->getChildrenCount(), 1u);
    EXPECT_EQ(sv->getInnerContainer()->getChildrenCount(), 1u);

    // A tap is the child's click and moves nothing.
    input().touchBegan(1, Vec2(150, 350));
    tick();
    input().touchEnded(1, Vec2(150, 350));
    tick();
    ASSERT_EQ(childEvents.size(), 2u);
    EXPECT_EQ(childEvents[1], Widget::TouchEventType::ENDED);
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, -900);

    // A drag from the child scrolls the view; the child's touch ends cancelled.
    childEvents.clear();
    drag(Vec2(150, 350), Vec2(0, 10), 4, 10);
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, -900 + 40);
    ASSERT_FALSE(childEvents.empty());
    EXPECT_EQ(childEvents.back(), Widget::TouchEventType::CANCELED);

    // A touch outside the view does not reach the child, even where the child lies (clipped away).
    sv->jumpToTop();
    child->setPosition(0, 1200);  // world y 400..500: above the view's top at 400
    childEvents.clear();
    input().touchBegan(2, Vec2(150, 450));
    input().touchEnded(2, Vec2(150, 450));
    EXPECT_TRUE(childEvents.empty());
}

}  // namespace
