/*
 * Moves an inner container behind a clipped view, by finger, by jump or by a timed scroll. Touches
 * arrive directly or through interceptTouchEvent when a child holds them, and both ways meet in
 * the press, move and release handlers. A release hands over to a bounce back or to inertia, which
 * update then advances frame by frame. Drags and timed steps go through moveInnerContainer, which
 * applies the bounds and sends the events, while jumps set the position themselves. The
 * container's position is its lower left corner, so it runs from a negative minimum (right end,
 * top) up to 0 (left end, bottom).
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/events/Touch.h"
#include "engine/nodes/Sprite.h"

namespace engine {
namespace ui {

namespace {
// Positions closer than this count as equal, so rounding does not make a resting container look
// out of bounds.
constexpr float kEpsilon = 1e-4f;
constexpr size_t kMaxSamples = 5;
constexpr float kSampleWindow = 0.1f;  // seconds: moves older than this at the release give no speed
constexpr int kInnerZ = 0;
// Far above the container's order, so the bars are drawn over the content.
constexpr int kBarZ = 100000;

bool fuzzyZero(float v) { return std::fabs(v) < kEpsilon; }
// NaN becomes 0, the top or left end.
float clampPercent(float p) { return std::isnan(p) ? 0.f : std::min(100.f, std::max(0.f, p)); }
}  // namespace

ScrollView* ScrollView::create() { return createNode<ScrollView>(); }

ScrollView::ScrollView() = default;
ScrollView::~ScrollView() = default;

bool ScrollView::init() {
    if (!Layout::init()) return false;
    // Asked for here and not in the constructor, so that a subclass's override is the one called.
    inner_ = createInnerContainer();
    if (!inner_) return false;
    // The bounds arithmetic takes the position as the lower left corner, which holds only with
    // this anchor.
    inner_->setAnchorPoint(Vec2(0, 0));
    addProtectedChild(inner_, kInnerZ);
    setClippingEnabled(true);
    setClippingType(ClippingType::SCISSOR);
    setTouchEnabled(true);
    makeScrollBars();
    scheduleUpdate();
    return true;
}

// ---- Sizes and positions ----

void ScrollView::setDirection(Direction direction) {
    direction_ = direction;
    // The direction decides which bars exist, so they are added or dropped at once.
    makeScrollBars();
}

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    if (!inner_) return;
    // The container is at least as large as the view; its top stays where it was.
    setInnerContainerSize(inner_->getContentSize());
}

// Resizes the container while holding its top edge still, since content is read from the top. With
// a view 100 high, a container of height 300 at y -200 has its top at 100; grown to 400 it moves
// to -300 and the top is still at 100. The position is set on the node directly, so a resize sends
// no CONTAINER_MOVED.
void ScrollView::setInnerContainerSize(const Size& size) {
    if (!inner_) return;
    Size s(std::max(size.width, contentSize_.width), std::max(size.height, contentSize_.height));
    const Size old = inner_->getContentSize();
    Vec2 pos = inner_->getPosition();
    if (old.width <= 0 && old.height <= 0) pos = Vec2(0, contentSize_.height - s.height);  // a new container
    else pos.y += old.height - s.height;
    inner_->setContentSize(s);
    inner_->setPosition(pos);
    // Back inside the bounds when the new size leaves it outside.
    Vec2 out = getHowMuchOutOfBoundary();
    if (!fuzzyZero(out.x) || !fuzzyZero(out.y)) inner_->setPosition(pos + out);
    // The flags are refreshed silently: reaching an end through a resize is not reported as a
    // scroll to it.
    updateBoundaryFlags(false);
    updateScrollBars();
    onInnerContainerMoved();
}

const Size& ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    if (!inner_ || position == inner_->getPosition()) return;
    inner_->setPosition(position);
    // Restarts the idle time, which makes automatically hidden bars show again.
    barIdle_ = 0;
    updateScrollBars();
    onInnerContainerMoved();
    // Sent last, so that a listener finds the bars and the subclass's state already up to date.
    // The boundary flags are not touched here; callers update them.
    dispatchEvent(EventType::CONTAINER_MOVED);
}

const Vec2& ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

// Returns the correction that brings the container back, or zero when it is inside; addition lets
// a move be tested before it is made. With a view 100 high and a container 300 high, y 20 leaves a
// gap at the bottom and gives -20, while y -230 puts the top edge at 70 and gives +30. The sign
// therefore tells which end is exposed.
Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) const {
    const Vec2 p = inner_->getPosition() + addition;
    const Size s = inner_->getContentSize();
    Vec2 out;
    if (direction_ != Direction::HORIZONTAL) {
        if (p.y > 0) out.y = -p.y;
        else if (p.y + s.height < contentSize_.height) out.y = contentSize_.height - (p.y + s.height);
    }
    if (direction_ != Direction::VERTICAL) {
        if (p.x > 0) out.x = -p.x;
        else if (p.x + s.width < contentSize_.width) out.x = contentSize_.width - (p.x + s.width);
    }
    if (fuzzyZero(out.x)) out.x = 0;
    if (fuzzyZero(out.y)) out.y = 0;
    return out;
}

bool ScrollView::isOutOfBoundary() const {
    Vec2 o = getHowMuchOutOfBoundary();
    return o.x != 0 || o.y != 0;
}

Vec2 ScrollView::flattenVectorByDirection(const Vec2& v) const {
    switch (direction_) {
        case Direction::VERTICAL: return Vec2(0, v.y);
        case Direction::HORIZONTAL: return Vec2(v.x, 0);
        case Direction::BOTH: return v;
        case Direction::NONE: break;
    }
    return Vec2();
}

// Reports an end only on arrival, by comparing with the flags of the previous call, so resting at
// an end does not repeat the event. A container no larger than the view is at both ends of that
// axis.
void ScrollView::updateBoundaryFlags(bool fire) {
    const Vec2 p = inner_->getPosition();
    const Size s = inner_->getContentSize();
    const bool vert = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    const bool horiz = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    const bool top = p.y + s.height <= contentSize_.height + kEpsilon;
    const bool bottom = p.y >= -kEpsilon;
    const bool left = p.x >= -kEpsilon;
    const bool right = p.x + s.width <= contentSize_.width + kEpsilon;
    if (fire && vert && top && !atTop_) dispatchEvent(EventType::SCROLL_TO_TOP);
    if (fire && vert && bottom && !atBottom_) dispatchEvent(EventType::SCROLL_TO_BOTTOM);
    if (fire && horiz && left && !atLeft_) dispatchEvent(EventType::SCROLL_TO_LEFT);
    if (fire && horiz && right && !atRight_) dispatchEvent(EventType::SCROLL_TO_RIGHT);
    atTop_ = top;
    atBottom_ = bottom;
    atLeft_ = left;
    atRight_ = right;
}

void ScrollView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) {
    Vec2 d = deltaMove;
    // Without bounce the move is shortened to stop exactly on the bound: from y -10 a move of 30
    // would reach 20, the correction is -20, and 10 remains. With bounce the move passes
    // unchanged, and the callers limit or undo the excess.
    if (!bounce_ && !isAutoScrollOutOfBoundaryAllowed()) d = d + getHowMuchOutOfBoundary(d);
    // A move that comes to nothing sends no events.
    if (d.x == 0 && d.y == 0) return;
    setInnerContainerPosition(inner_->getPosition() + d);
    dispatchEvent(EventType::SCROLLING);
    updateBoundaryFlags(true);
    if (canStartBounceBack) startBounceBackIfNeeded();
}

void ScrollView::dispatchEvent(EventType type) {
    if (!eventCallback_) return;
    // The listener may drop the last reference to this view or replace the listener itself, so
    // both the view and the callback are held for the length of the call.
    RefPtr<ScrollView> keep(this);
    auto cb = eventCallback_;
    cb(this, type);
}

// ---- Jumps and scrolls ----

namespace {
struct Ends {
    float minX, minY;  // the positions that show the right end and the top
};
}  // namespace

static Ends endsOf(const Size& view, const Size& inner) {
    // Capped at 0 so that content smaller than the view has a single position instead of a
    // positive minimum.
    return Ends{std::min(0.f, view.width - inner.width), std::min(0.f, view.height - inner.height)};
}

void ScrollView::jumpToTop() {
    // A running scroll works out its place from its own start, so if it were left on, the next
    // update would pull the container back onto its path.
    stopAutoScroll();
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    setInnerContainerPosition(Vec2(getInnerContainerPosition().x, e.minY));
    // Setting the position does not check the ends, so the arrival event has to be raised here.
    updateBoundaryFlags(true);
}
void ScrollView::jumpToBottom() {
    stopAutoScroll();
    setInnerContainerPosition(Vec2(getInnerContainerPosition().x, 0));
    updateBoundaryFlags(true);
}
void ScrollView::jumpToLeft() {
    stopAutoScroll();
    setInnerContainerPosition(Vec2(0, getInnerContainerPosition().y));
    updateBoundaryFlags(true);
}
void ScrollView::jumpToRight() {
    stopAutoScroll();
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    setInnerContainerPosition(Vec2(e.minX, getInnerContainerPosition().y));
    updateBoundaryFlags(true);
}
// The corners go through the percentages, where vertical 0 is the top and 100 the bottom; like
// them, they do nothing unless the direction is BOTH.
void ScrollView::jumpToTopLeft() { jumpToPercentBothDirection(Vec2(0, 0)); }
void ScrollView::jumpToTopRight() { jumpToPercentBothDirection(Vec2(100, 0)); }
void ScrollView::jumpToBottomLeft() { jumpToPercentBothDirection(Vec2(0, 100)); }
void ScrollView::jumpToBottomRight() { jumpToPercentBothDirection(Vec2(100, 100)); }

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    // The vertical percentage counts down from the top while y grows upwards, hence the inversion:
    // with a minimum of -200, 25 percent gives -150.
    setInnerContainerPosition(Vec2(getInnerContainerPosition().x, e.minY * (1.f - clampPercent(percent) / 100.f)));
    updateBoundaryFlags(true);
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    // No inversion here, since x 0 is already the left end: with a minimum of -300, 25 percent
    // gives -75.
    setInnerContainerPosition(Vec2(e.minX * clampPercent(percent) / 100.f, getInnerContainerPosition().y));
    updateBoundaryFlags(true);
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    // Returns before stopping anything, so in a view of one direction a running scroll goes on.
    if (direction_ != Direction::BOTH) return;
    stopAutoScroll();
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    setInnerContainerPosition(
        Vec2(e.minX * clampPercent(percent.x) / 100.f, e.minY * (1.f - clampPercent(percent.y) / 100.f)));
    updateBoundaryFlags(true);
}

void ScrollView::scrollToTop(float t, bool att) {
    // The timed versions need no stop first: starting a scroll overwrites the running one and sets
    // out from the present position.
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    startAutoScrollToDestination(Vec2(getInnerContainerPosition().x, e.minY), t, att);
}
void ScrollView::scrollToBottom(float t, bool att) {
    startAutoScrollToDestination(Vec2(getInnerContainerPosition().x, 0), t, att);
}
void ScrollView::scrollToLeft(float t, bool att) {
    startAutoScrollToDestination(Vec2(0, getInnerContainerPosition().y), t, att);
}
void ScrollView::scrollToRight(float t, bool att) {
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    startAutoScrollToDestination(Vec2(e.minX, getInnerContainerPosition().y), t, att);
}
void ScrollView::scrollToPercentVertical(float percent, float t, bool att) {
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    startAutoScrollToDestination(
        Vec2(getInnerContainerPosition().x, e.minY * (1.f - clampPercent(percent) / 100.f)), t, att);
}
void ScrollView::scrollToPercentHorizontal(float percent, float t, bool att) {
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    startAutoScrollToDestination(Vec2(e.minX * clampPercent(percent) / 100.f, getInnerContainerPosition().y), t,
                                 att);
}
void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float t, bool att) {
    if (direction_ != Direction::BOTH) return;
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    startAutoScrollToDestination(
        Vec2(e.minX * clampPercent(percent.x) / 100.f, e.minY * (1.f - clampPercent(percent.y) / 100.f)), t, att);
}

// The inverse of jumpToPercentVertical: y -150 with a minimum of -200 gives 25. A container pulled
// past an end still reports 0 or 100.
float ScrollView::getScrolledPercentVertical() const {
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    // This also keeps a zero minimum out of the division below.
    if (e.minY > -kEpsilon) return 0.f;  // the content fits: nothing to scroll
    return clampPercent((1.f - getInnerContainerPosition().y / e.minY) * 100.f);
}

float ScrollView::getScrolledPercentHorizontal() const {
    Ends e = endsOf(contentSize_, getInnerContainerSize());
    if (e.minX > -kEpsilon) return 0.f;
    return clampPercent(getInnerContainerPosition().x / e.minX * 100.f);
}

Vec2 ScrollView::getScrolledPercentBothDirection() const {
    return Vec2(getScrolledPercentHorizontal(), getScrolledPercentVertical());
}

// ---- Auto-scrolling ----

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated) {
    startAutoScroll(destination - getInnerContainerPosition(), timeInSec, attenuated);
}

void ScrollView::startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated) {
    // Movement across the scroll direction is dropped, so a scroll to a corner in a vertical view
    // only moves vertically.
    const Vec2 d = flattenVectorByDirection(deltaMove);
    // Cleared for every new scroll; startBounceBackIfNeeded sets it again after this call returns.
    autoScrollBounce_ = false;
    // Written as a negation so that NaN also takes the immediate path, along with zero and
    // negative times.
    if (!(timeInSec > 0)) {
        // At once.
        autoScrolling_ = false;
        moveInnerContainer(d, false);
        dispatchEvent(EventType::AUTOSCROLL_ENDED);
        return;
    }
    autoScrolling_ = true;
    autoScrollAttenuated_ = attenuated;
    autoScrollStart_ = getInnerContainerPosition();
    autoScrollDelta_ = d;
    autoScrollTotal_ = timeInSec;
    autoScrollElapsed_ = 0;
}

// Sends no events: a scroll stopped this way does not report AUTOSCROLL_ENDED.
void ScrollView::stopAutoScroll() {
    autoScrolling_ = false;
    autoScrollBounce_ = false;
    autoScrollAfterDrag_ = false;
}

// The time needed to brake from this speed to rest at a constant deceleration. It belongs with the
// distance worked out in handleReleaseLogic; change one and the other must follow.
float ScrollView::inertiaSeconds(const Vec2& v) {
    float speed = std::min(kMaxInertiaSpeed, v.length());
    return speed / kInertiaDeceleration;
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    // The duration depends on the speed alone, so a caller that passes another distance changes
    // how fast the scroll starts, not how long it lasts.
    startAutoScroll(deltaMove, inertiaSeconds(initialVelocity), true);
}

bool ScrollView::startBounceBackIfNeeded() {
    if (!bounce_ || isAutoScrollOutOfBoundaryAllowed()) return false;
    const Vec2 out = getHowMuchOutOfBoundary();
    if (out.x == 0 && out.y == 0) return false;
    // A positive y correction means the top edge hangs below the view's top, and a negative x
    // correction means a gap at the left.
    if (out.y > 0) dispatchEvent(EventType::BOUNCE_TOP);
    if (out.y < 0) dispatchEvent(EventType::BOUNCE_BOTTOM);
    if (out.x < 0) dispatchEvent(EventType::BOUNCE_LEFT);
    if (out.x > 0) dispatchEvent(EventType::BOUNCE_RIGHT);
    // Remembered so that a drag that ends in a bounce reports SCROLLING_ENDED only when the bounce
    // is over.
    const bool afterDrag = autoScrollAfterDrag_ || scrollingByDrag_;
    startAutoScroll(out, kBounceBackSeconds, true);
    // Must come after startAutoScroll, which clears the flag.
    autoScrollBounce_ = true;
    autoScrollAfterDrag_ = afterDrag;
    return true;
}

void ScrollView::endAutoScroll() {
    // Read before the flags are cleared, since it decides below whether a drag still has to be
    // reported as ended.
    const bool afterDrag = autoScrollAfterDrag_;
    autoScrolling_ = false;
    autoScrollBounce_ = false;
    autoScrollAfterDrag_ = false;
    dispatchEvent(EventType::AUTOSCROLL_ENDED);
    // Ended outside the bounds (a scroll-to past an end): back in.
    if (isOutOfBoundary() && startBounceBackIfNeeded()) {
        autoScrollAfterDrag_ = afterDrag;
        return;
    }
    if (afterDrag) {
        scrolling_ = false;
        dispatchEvent(EventType::SCROLLING_ENDED);
    }
}

void ScrollView::processAutoScrolling(float dt) {
    // Each step is worked out from the start point and the elapsed time, not added to the last
    // step, so uneven frames do not build up an error.
    autoScrollElapsed_ += dt;
    float pct = autoScrollTotal_ > 0 ? std::min(1.f, autoScrollElapsed_ / autoScrollTotal_) : 1.f;
    // Starts fast and slows to rest: at half the time three quarters of the way is done. The curve
    // starts at twice the average speed, which for inertia equals the finger's speed at the
    // release, so there is no jerk when the finger lets go.
    if (autoScrollAttenuated_) pct = 1.f - (1.f - pct) * (1.f - pct);
    Vec2 target = autoScrollStart_ + autoScrollDelta_ * pct;
    // Lands exactly on the destination, free of rounding in the product above.
    if (pct >= 1.f) target = autoScrollStart_ + autoScrollDelta_;
    Vec2 delta = target - getInnerContainerPosition();
    const bool done = pct >= 1.f;
    // A bounce back is exempt because it begins outside the bounds; checked here, its first step
    // would count as hitting the bound and start another bounce.
    if (!autoScrollBounce_ && !isAutoScrollOutOfBoundaryAllowed()) {
        const Vec2 out = getHowMuchOutOfBoundary(delta);
        if (out.x != 0 || out.y != 0) {
            // The container hits a bound: it stops there, or with bounce overshoots a little and comes back.
            if (bounce_) {
                // The overshoot is limited to an eighth of the view. In a view 800 high, a step
                // that would reach y 250 has a correction of -250 and an overshoot cut from 250 to
                // 100, so the container stops at 100; a step to y 30 stays at 30.
                const float limitY = contentSize_.height / 8, limitX = contentSize_.width / 8;
                Vec2 over(-out.x, -out.y);
                over.x = std::max(-limitX, std::min(limitX, over.x));
                over.y = std::max(-limitY, std::min(limitY, over.y));
                moveInnerContainer(delta + out + over, false);
            } else {
                moveInnerContainer(delta + out, false);
            }
            const bool afterDrag = autoScrollAfterDrag_;
            autoScrolling_ = false;
            autoScrollAfterDrag_ = afterDrag;
            // With bounce the auto-scroll goes on as the bounce back (one AUTOSCROLL_ENDED at its end).
            if (startBounceBackIfNeeded()) return;
            dispatchEvent(EventType::AUTOSCROLL_ENDED);
            autoScrollAfterDrag_ = false;
            // Only a scroll that grew out of a drag closes it with SCROLLING_ENDED; one started by
            // a call has ended with the event above.
            if (afterDrag) {
                scrolling_ = false;
                dispatchEvent(EventType::SCROLLING_ENDED);
            }
            return;
        }
    }
    moveInnerContainer(delta, false);
    if (done) endAutoScroll();
}

void ScrollView::update(float dt) {
    // This is the clock the touch handlers read, so moves that arrive between two updates carry
    // the same time.
    time_ += dt;
    if (autoScrolling_) processAutoScrolling(dt);
    if (barEnabled_ && barAutoHide_ && (barV_ || barH_)) {
        barIdle_ += dt;
        // The bars stay up while a finger is down or a scroll runs, and then until the container
        // has been still for the hide time.
        const bool show = pressed_ || autoScrolling_ || barIdle_ < barAutoHideTime_;
        for (Sprite* b : {barV_, barH_})
            if (b) {
                b->setOpacity(show ? barOpacity_ : 0);
                b->setVisible(show);
            }
    }
}

// ---- Touch ----

void ScrollView::handlePressLogic(Touch*) {
    // Touching the view catches a moving container where it is, even in the middle of a bounce.
    stopAutoScroll();
    pressed_ = true;
    scrollingByDrag_ = false;
    samples_.clear();
    lastMoveTime_ = time_;
    lastDragDelta_ = Vec2();
    barIdle_ = 0;
}

void ScrollView::handleMoveLogic(Touch* touch) {
    if (!pressed_) return;
    // Both points are converted before subtracting, so in a scaled or rotated view the container
    // still keeps up with the finger.
    Vec2 now = convertToNodeSpace(touch->getLocation());
    Vec2 before = convertToNodeSpace(touch->getPreviousLocation());
    Vec2 delta = flattenVectorByDirection(now - before);
    if (delta.x == 0 && delta.y == 0) return;
    lastDragDelta_ = delta;
    const float dt = time_ - lastMoveTime_;
    lastMoveTime_ = time_;
    // Moves within one frame have no time between them, so they are added to the last sample
    // instead of taking up places in the short history.
    if (!samples_.empty() && dt <= 0) {
        samples_.back().delta = samples_.back().delta + delta;
    } else {
        // The sample holds the finger's full movement, before the halving below, so speed is
        // measured from the finger and not from the slowed container.
        samples_.push_back({delta, dt});
        if (samples_.size() > kMaxSamples) samples_.erase(samples_.begin());
    }
    // Past a bound the container follows the finger at half its pace.
    if (bounce_) {
        const Vec2 out = getHowMuchOutOfBoundary();
        // Only movement further outwards is halved: at y 20 the correction is negative, so 10 up
        // moves the container 5, while 10 down moves it the full 10.
        if ((out.y < 0 && delta.y > 0) || (out.y > 0 && delta.y < 0)) delta.y *= 0.5f;
        if ((out.x < 0 && delta.x > 0) || (out.x > 0 && delta.x < 0)) delta.x *= 0.5f;
    }
    // Sent once per drag, and before the first movement, so listeners get SCROLLING_BEGAN ahead of
    // SCROLLING.
    if (!scrollingByDrag_) {
        scrollingByDrag_ = true;
        scrolling_ = true;
        dispatchEvent(EventType::SCROLLING_BEGAN);
    }
    // No bounce back while the finger is down; the release takes care of it.
    moveInnerContainer(delta, false);
}

Vec2 ScrollView::calculateTouchMoveVelocity() const {
    // A finger that rested before lifting gives no speed, however fast it moved earlier.
    if (samples_.empty() || time_ - lastMoveTime_ > kSampleWindow) return Vec2();
    Vec2 total;
    float seconds = 0;
    for (const Sample& s : samples_) {
        total = total + s.delta;
        seconds += s.dt;
    }
    // All the movement may fall within one frame, which leaves no time to divide by.
    if (seconds <= 0) return Vec2();
    Vec2 v = total * (1.f / seconds);
    const float speed = v.length();
    // Scaling the whole vector limits the speed but keeps the direction.
    if (speed > kMaxInertiaSpeed) v = v * (kMaxInertiaSpeed / speed);
    return v;
}

void ScrollView::handleReleaseLogic(Touch* touch) {
    if (!pressed_) return;
    // The last stretch of the finger, from its last move to where it left the screen.
    if (touch && (touch->getLocation().x != touch->getPreviousLocation().x ||
                  touch->getLocation().y != touch->getPreviousLocation().y))
        handleMoveLogic(touch);
    // Cleared only after the last move, because handleMoveLogic ignores moves while nothing is
    // pressed.
    pressed_ = false;
    const bool dragged = scrollingByDrag_;
    autoScrollAfterDrag_ = dragged;
    // A container outside its bounds goes back first, and inertia is skipped however fast the
    // finger was.
    if (startBounceBackIfNeeded()) return;
    if (inertia_) {
        Vec2 v = calculateTouchMoveVelocity();
        if (v.length() >= kMinInertiaSpeed) {
            const float speed = v.length();
            // The braking distance, speed squared over twice the deceleration, along the direction
            // of the movement.
            Vec2 delta = v * (speed / (2.f * kInertiaDeceleration));
            startAttenuatingAutoScroll(delta, v);
            // Checked because the scroll may already be over or may never have started: subclasses
            // can replace the call above. The drag is then ended below.
            if (autoScrolling_) {
                autoScrollAfterDrag_ = dragged;
                return;
            }
        }
    }
    autoScrollAfterDrag_ = false;
    if (dragged && !autoScrolling_) {
        scrolling_ = false;
        dispatchEvent(EventType::SCROLLING_ENDED);
    }
    scrollingByDrag_ = false;
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // A touch a child claimed and handed on is handled through interceptTouchEvent already.
    if (intercepting_) return false;
    // A touch the base class does not accept leaves a running scroll alone.
    if (!Layout::onTouchBegan(touch, event)) return false;
    if (direction_ != Direction::NONE) handlePressLogic(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    if (direction_ != Direction::NONE) handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (direction_ != Direction::NONE) handleReleaseLogic(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    // A cancelled touch ends like a release, so the container is not left outside its bounds and
    // may still run on.
    if (direction_ != Direction::NONE) handleReleaseLogic(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // A view that does not scroll passes the child's touch up, so that an outer scroll view can
    // use it.
    if (!touchEnabled_ || !enabled_ || direction_ == Direction::NONE) {
        Layout::interceptTouchEvent(type, sender, touch);
        return;
    }
    switch (type) {
        case TouchEventType::BEGAN:
            intercepting_ = true;
            touchBegan_ = touch->getLocation();
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED: {
            touchMoved_ = touch->getLocation();
            const Vec2 d = sender->getTouchBeganPosition() - touch->getLocation();
            // Small movements stay with the child, so a slightly shaky tap still counts as one.
            // Once a drag has begun, it goes on even if the finger returns to where it started.
            if (scrollingByDrag_ || d.length() > kChildFocusCancelOffset) {
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            touchEnded_ = touch->getLocation();
            // Only a drag that moved past the child's focus moves the container at the release.
            if (!scrollingByDrag_) {
                pressed_ = false;
                intercepting_ = false;
                // The press may have caught the container in the middle of a bounce; without this,
                // a simple tap on a child would leave it outside its bounds.
                startBounceBackIfNeeded();
                break;
            }
            handleReleaseLogic(touch);
            intercepting_ = false;
            break;
    }
}

// ---- Children ----

void ScrollView::addChild(Node* child) { inner_->addChild(child); }
void ScrollView::addChild(Node* child, int z) { inner_->addChild(child, z); }
void ScrollView::addChild(Node* child, int z, int tag) { inner_->addChild(child, z, tag); }
void ScrollView::addChild(Node* child, int z, const std::string& name) { inner_->addChild(child, z, name); }

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Content lives in the inner container; anything else is left to the base class, since the
    // container and bars are the view's own parts.
    if (child && child->getParent() == inner_) {
        inner_->removeChild(child, cleanup);
        return;
    }
    Layout::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { inner_->removeAllChildrenWithCleanup(cleanup); }
const std::vector<Node*>& ScrollView::getChildren() const { return inner_->getChildren(); }
size_t ScrollView::getChildrenCount() const { return inner_->getChildrenCount(); }
Node* ScrollView::getChildByTag(int tag) const { return inner_->getChildByTag(tag); }
Node* ScrollView::getChildByName(const std::string& name) const { return inner_->getChildByName(name); }

// ---- Scroll bars ----

void ScrollView::makeScrollBars() {
    const bool wantV = barEnabled_ && (direction_ == Direction::VERTICAL || direction_ == Direction::BOTH);
    const bool wantH = barEnabled_ && (direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH);
    // Adds or removes a bar only when its presence has to change, so repeated calls keep the
    // existing node.
    auto make = [this](Sprite*& bar, bool want) {
        if (!want && bar) {
            removeProtectedChild(bar);
            bar = nullptr;
        } else if (want && !bar) {
            bar = Sprite::create();
            bar->setAnchorPoint(Vec2(0.5f, 0.5f));
            bar->setColor(barColor_);
            // An automatically hidden bar starts invisible; update shows it when it is due.
            bar->setOpacity(barAutoHide_ ? 0 : barOpacity_);
            addProtectedChild(bar, kBarZ);
        }
    };
    make(barV_, wantV);
    make(barH_, wantH);
    updateScrollBars();
}

void ScrollView::setScrollBarEnabled(bool enabled) {
    barEnabled_ = enabled;
    makeScrollBars();
}
// For the vertical bar, x is the distance from the right edge and y the gap at both ends; for the
// horizontal one, x is the gap at both ends and y the height above the bottom edge.
void ScrollView::setScrollBarPositionFromCorner(const Vec2& p) {
    barCornerV_ = barCornerH_ = p;
    updateScrollBars();
}
void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& p) {
    barCornerV_ = p;
    updateScrollBars();
}
void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& p) {
    barCornerH_ = p;
    updateScrollBars();
}
void ScrollView::setScrollBarWidth(float w) {
    barWidth_ = std::max(1.f, w);
    updateScrollBars();
}
void ScrollView::setScrollBarColor(const Color3B& c) {
    barColor_ = c;
    for (Sprite* b : {barV_, barH_})
        if (b) b->setColor(c);
}
void ScrollView::setScrollBarOpacity(uint8_t o) {
    barOpacity_ = o;
    // A bar hidden at the moment stays hidden and gets the new opacity when update next shows it.
    for (Sprite* b : {barV_, barH_})
        if (b && (!barAutoHide_ || barIdle_ < barAutoHideTime_)) b->setOpacity(o);
}
void ScrollView::setScrollBarAutoHideEnabled(bool on) {
    barAutoHide_ = on;
    for (Sprite* b : {barV_, barH_})
        if (b) b->setOpacity(on && barIdle_ >= barAutoHideTime_ ? 0 : barOpacity_);
}

void ScrollView::updateScrollBars() {
    if (!inner_) return;
    const Size inner = inner_->getContentSize();
    const Vec2 out = getHowMuchOutOfBoundary();
    if (barV_) {
        // The bar shows the visible part of the content; it shortens while the container is out of bounds.
        const float track = std::max(0.f, contentSize_.height - 2 * barCornerV_.y);
        // The bar takes the same share of its track as the view does of the content: a view 100
        // high over content 400 high, with no corner gap, gives 25. Its centre then runs from 87.5
        // at the top to 12.5 at the bottom.
        float len = inner.height > 0 ? track * contentSize_.height / inner.height : track;
        len = std::max(barWidth_ * 2, len - std::fabs(out.y));
        // Applied last, so in a very small view the track wins over the minimum length.
        len = std::min(len, track);
        const float pct = getScrolledPercentVertical() / 100.f;
        const float top = contentSize_.height - barCornerV_.y;
        barV_->setContentSize(Size(barWidth_, len));
        barV_->setTextureRect(Rect(0, 0, barWidth_, len));
        barV_->setPosition(contentSize_.width - barCornerV_.x, top - len / 2 - (track - len) * pct);
    }
    if (barH_) {
        const float track = std::max(0.f, contentSize_.width - 2 * barCornerH_.x);
        float len = inner.width > 0 ? track * contentSize_.width / inner.width : track;
        // Works like the vertical bar, but runs from the left, so the percentage adds to the
        // position instead of lowering it.
        len = std::max(barWidth_ * 2, len - std::fabs(out.x));
        len = std::min(len, track);
        const float pct = getScrolledPercentHorizontal() / 100.f;
        barH_->setTextureRect(Rect(0, 0, len, barWidth_));
        barH_->setPosition(barCornerH_.x + len / 2 + (track - len) * pct, barCornerH_.y);
    }
}

void ScrollView::adaptRenderers() {
    Layout::adaptRenderers();
    updateScrollBars();
}

// ---- Cloning ----

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

Layout* ScrollView::createInnerContainer() { return Layout::create(); }

void ScrollView::copySpecialProperties(Widget* model) {
    Layout::copySpecialProperties(model);
    auto* m = dynamic_cast<ScrollView*>(model);
    if (!m) return;
    setDirection(m->direction_);
    setBounceEnabled(m->bounce_);
    setInertiaScrollEnabled(m->inertia_);
    // The bar settings are copied as plain fields first, and setScrollBarEnabled then places the
    // bars with all of them in force.
    barCornerV_ = m->barCornerV_;
    barCornerH_ = m->barCornerH_;
    barWidth_ = m->barWidth_;
    barColor_ = m->barColor_;
    barOpacity_ = m->barOpacity_;
    barAutoHide_ = m->barAutoHide_;
    barAutoHideTime_ = m->barAutoHideTime_;
    setScrollBarEnabled(m->barEnabled_);
    eventCallback_ = m->eventCallback_;
    // The base version is called so that the container is resized once, by the next line. The
    // position comes last because resizing moves the container to hold its top.
    Layout::setContentSize(m->getContentSize());
    setInnerContainerSize(m->getInnerContainerSize());
    setInnerContainerPosition(m->getInnerContainerPosition());
}

void ScrollView::copyClonedWidgetChildren(Widget* model) {
    auto* m = dynamic_cast<ScrollView*>(model);
    if (!m) return;
    // Only widgets can be cloned, so other nodes in the container are left out of the copy. The
    // copies go through the virtual addChild, which lets a subclass register them in its own way.
    for (Node* c : m->getChildren())
        if (auto* w = dynamic_cast<Widget*>(c))
            if (Widget* copy = w->clone()) addChild(copy);
}

}  // namespace ui
}  // namespace engine
