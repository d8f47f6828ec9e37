#pragma once
// ScrollView: a clipping layout that shows part of a larger inner container and lets the player drag it
// vertically, horizontally or both.
//
// Geometry: the inner container's lower-left corner sits at getInnerContainerPosition() in the view's
// space; it is at least as large as the view. Vertically the content's top is shown when that position
// is (x, viewHeight - innerHeight) and its bottom at (x, 0); horizontally the left end at (0, y) and the
// right end at (viewWidth - innerWidth, y). Percentages: vertical 0 = top, 100 = bottom; horizontal 0 =
// left, 100 = right (both 0 when the content fits the view).
//
// Motion (all timed by update(dt), so a fixed-step run moves the same way every time):
//  - Dragging moves the container with the finger; with bounce on it may leave its bounds (at half the
//    finger's pace), without bounce it stops at them.
//  - Releasing with inertia on starts an attenuated auto-scroll that keeps the release velocity v (taken
//    over the last moves) and slows at a constant kInertiaDeceleration: it travels v^2 / (2a) in v / a s.
//    Hitting a bound during it ends it there (bounce off) or turns into a bounce back (bounce on).
//  - A container out of its bounds after a release or an auto-scroll goes back in kBounceBackSeconds.
// Events: CONTAINER_MOVED for every change of the position; SCROLLING for every move by touch or
// auto-scroll; SCROLLING_BEGAN when a drag starts moving the container; SCROLL_TO_TOP / BOTTOM / LEFT /
// RIGHT when the container comes to that end; BOUNCE_* when a bounce back from that end starts;
// AUTOSCROLL_ENDED when an auto-scroll (scroll-to, inertia, bounce) ends; SCROLLING_ENDED when the view
// comes to rest after the player's drag.
#include <functional>
#include <vector>

#include "engine/ui/Layout.h"

namespace engine {

class Sprite;

namespace ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        CONTAINER_MOVED,
        SCROLLING_BEGAN,
        SCROLLING_ENDED,
        AUTOSCROLL_ENDED,
    };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static constexpr float kInertiaDeceleration = 3000.f;  // points / s^2
    static constexpr float kMaxInertiaSpeed = 6000.f;      // points / s
    static constexpr float kMinInertiaSpeed = 30.f;        // slower releases just stop
    static constexpr float kBounceBackSeconds = 0.3f;
    static constexpr float kChildFocusCancelOffset = 5.f;  // a drag this long on a child scrolls instead

    static ScrollView* create();
    ScrollView();
    ~ScrollView() override;
    bool init() override;

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    Layout* getInnerContainer() const { return inner_; }
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // ---- Moving there ----
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const Vec2& percent);
    // Over timeInSec; attenuated: fast first, slowing to the end; otherwise at an even pace.
    void scrollToTop(float timeInSec, bool attenuated);
    void scrollToBottom(float timeInSec, bool attenuated);
    void scrollToLeft(float timeInSec, bool attenuated);
    void scrollToRight(float timeInSec, bool attenuated);
    void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    Vec2 getScrolledPercentBothDirection() const;
    void stopAutoScroll();
    bool isAutoScrolling() const { return autoScrolling_; }
    bool isScrolling() const { return scrolling_; }

    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertia_; }

    // ---- Scroll bars ----
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return barEnabled_; }
    // Distance of the bars from the bottom-right corner: x for the vertical bar (from the right edge),
    // y for the horizontal one (from the bottom edge).
    void setScrollBarPositionFromCorner(const Vec2& position);
    void setScrollBarPositionFromCornerForVertical(const Vec2& position);
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& position);
    Vec2 getScrollBarPositionFromCornerForVertical() const { return barCornerV_; }
    Vec2 getScrollBarPositionFromCornerForHorizontal() const { return barCornerH_; }
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const { return barWidth_; }
    void setScrollBarColor(const Color3B& color);
    void setScrollBarOpacity(uint8_t opacity);
    uint8_t getScrollBarOpacity() const { return barOpacity_; }
    void setScrollBarAutoHideEnabled(bool enabled);
    bool isScrollBarAutoHideEnabled() const { return barAutoHide_; }
    void setScrollBarAutoHideTime(float seconds) { barAutoHideTime_ = seconds; }
    float getScrollBarAutoHideTime() const { return barAutoHideTime_; }
    // The bars (null while off): for tests and styling.
    Sprite* getVerticalScrollBar() const { return barV_; }
    Sprite* getHorizontalScrollBar() const { return barH_; }

    // One listener; a second call replaces it.
    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    // ---- Children go into the inner container ----
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // The inner container's children (through a ScrollView pointer).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    void setContentSize(const Size& size) override;
    void update(float dt) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    // Makes the inner container (at init); subclasses may hand out their own kind.
    virtual Layout* createInnerContainer();
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    // The player's drag.
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);
    // The inertia after a release: deltaMove is where plain inertia would take the container,
    // initialVelocity the release velocity (points / s). Subclasses may pick another destination.
    virtual void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    // The time plain inertia runs for a release velocity.
    static float inertiaSeconds(const Vec2& initialVelocity);
    void startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated);
    void startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated);
    // Whether an auto-scroll may end outside the bounds (no wall, no bounce back); the base: never.
    virtual bool isAutoScrollOutOfBoundaryAllowed() const { return false; }
    bool startBounceBackIfNeeded();
    // The correction that would bring the container (moved by addition) back inside its bounds.
    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2()) const;
    bool isOutOfBoundary() const;
    // Moves by deltaMove (clamped to the bounds without bounce) and fires the events of the move.
    virtual void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack);
    Vec2 flattenVectorByDirection(const Vec2& v) const;
    Vec2 calculateTouchMoveVelocity() const;
    // Called after the container moved (the list view culls its items here).
    virtual void onInnerContainerMoved() {}
    void dispatchEvent(EventType type);
    void updateScrollBars();
    void adaptRenderers() override;
    // The direction of the last drag (the finger's, flattened), for subclasses that snap by it.
    const Vec2& getLastDragDelta() const { return lastDragDelta_; }

    Direction direction_ = Direction::VERTICAL;
    Layout* inner_ = nullptr;  // a part
    bool bounce_ = false;
    bool inertia_ = true;
    bool pressed_ = false;
    bool scrolling_ = false;
    bool intercepting_ = false;
    bool scrollingByDrag_ = false;
    float time_ = 0;
    // Drag samples: (delta, seconds since the previous sample), the last few.
    struct Sample {
        Vec2 delta;
        float dt;
    };
    std::vector<Sample> samples_;
    float lastMoveTime_ = 0;
    Vec2 lastDragDelta_;

    bool autoScrolling_ = false;
    bool autoScrollAttenuated_ = false;
    bool autoScrollBounce_ = false;  // the running auto-scroll is a bounce back
    bool autoScrollAfterDrag_ = false;
    Vec2 autoScrollStart_, autoScrollDelta_;
    float autoScrollTotal_ = 0, autoScrollElapsed_ = 0;

    EventCallback eventCallback_;

    bool barEnabled_ = true;
    Sprite* barV_ = nullptr;  // parts
    Sprite* barH_ = nullptr;
    Vec2 barCornerV_ = Vec2(20, 20), barCornerH_ = Vec2(20, 20);
    float barWidth_ = 4;
    Color3B barColor_ = Color3B(52, 65, 87);
    uint8_t barOpacity_ = 100;
    bool barAutoHide_ = true;
    float barAutoHideTime_ = 0.2f;
    float barIdle_ = 0;

private:
    void processAutoScrolling(float dt);
    void endAutoScroll();
    void updateBoundaryFlags(bool fire);
    void makeScrollBars();
    bool atTop_ = true, atBottom_ = true, atLeft_ = true, atRight_ = true;
};

}  // namespace ui
}  // namespace engine
