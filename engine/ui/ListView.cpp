/*
 * Keeps an ordered row or column of widgets in a scrolling container and draws only the items in
 * view. Changes to items, margins, gravity or size just set layoutDirty_; doLayout(), run before
 * drawing and before moving to an item, then places the items and records their extents in low_
 * and high_, which the visible-range search reads. Items leave through the container's removal
 * hook, which gives up the list's own reference. With snapping on, the end of a drag or of its
 * inertia is steered to the nearest item.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {
namespace ui {

namespace {

// The list's inner container: it draws only the items inside the view and tells the list when an item
// leaves it by other ways than the list's own.
class ListContainer : public Layout {
public:
    // Not owned. The list's destructor sets it to null, after which the container draws nothing.
    ListView* list = nullptr;
    std::function<void(Node*)> onChildRemoved;

    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        if (!visible_) return;
        const uint32_t flags = processParentFlags(parentTransform, parentFlags);
        if (list) list->visitItems(renderer, modelView_, flags);
    }
    void removeChild(Node* child, bool cleanup) override {
        // Keeps the child alive through the removal, so the hook below still gets a valid pointer.
        RefPtr<Node> keep(child);
        // Read before the removal, which changes the parent; a node from elsewhere must not
        // trigger the hook.
        const bool mine = child && child->getParent() == this;
        Layout::removeChild(child, cleanup);
        if (mine && onChildRemoved) onChildRemoved(child);
    }
};

bool isVertical(ScrollView::Direction d) { return d == ScrollView::Direction::VERTICAL; }

// Size as seen in the container. The absolute value keeps mirrored items positive: 100x40 at scale
// (-1, 0.5) counts as 100x20.
Size scaledSize(const Node* n) {
    const Size s = n->getContentSize();
    return Size(s.width * std::fabs(n->getScaleX()), s.height * std::fabs(n->getScaleY()));
}

// The item's lower-left corner in the container (its position less its scaled anchor offset).
Vec2 lowerLeftOf(const Node* n) {
    const Size s = scaledSize(n);
    const Vec2 a = n->isIgnoreAnchorPointForPosition() ? Vec2() : n->getAnchorPoint();
    // A 100x40 item at (60, 30) with anchor (0.5, 0.5) has its corner at (10, 10).
    return n->getPosition() - Vec2(s.width * a.x, s.height * a.y);
}

}  // namespace

ListView* ListView::create() { return createNode<ListView>(); }

ListView::ListView() = default;

ListView::~ListView() {
    // The container may outlive this object's members, so both links back to the list are cut
    // before items_ goes away.
    if (auto* c = dynamic_cast<ListContainer*>(inner_)) {
        c->list = nullptr;
        c->onChildRemoved = nullptr;
    }
    // Gives back the reference that insertCustomItem() took for each item.
    for (Widget* w : items_) w->release();
    items_.clear();
}

Layout* ListView::createInnerContainer() {
    auto* c = createNode<ListContainer>();
    if (!c) return nullptr;
    c->list = this;
    // Runs for every child leaving through removeChild(), whether the list or outside code asked
    // for it, so items_ and plainChildren_ stay in step with the container.
    c->onChildRemoved = [this](Node* n) {
        auto it = std::find(items_.begin(), items_.end(), n);
        if (it != items_.end()) {
            (*it)->release();
            items_.erase(it);
            layoutDirty_ = true;
        }
        // The list holds no reference of its own on plain nodes, so the pointer has to go as soon
        // as the node leaves.
        plainChildren_.erase(std::remove(plainChildren_.begin(), plainChildren_.end(), n), plainChildren_.end());
    };
    return c;
}

bool ListView::init() {
    if (!ScrollView::init()) return false;
    setDirection(Direction::VERTICAL);
    return true;
}

void ListView::setDirection(Direction direction) {
    if (direction != Direction::VERTICAL && direction != Direction::HORIZONTAL) {
        logError("ListView: only vertical and horizontal lists lay items out");
        return;
    }
    ScrollView::setDirection(direction);
    // Gravity works across the scroll direction, so a value meant for the other axis falls back to
    // the centre: TOP in a vertical list becomes CENTER_HORIZONTAL.
    if (direction == Direction::VERTICAL &&
        (gravity_ == Gravity::TOP || gravity_ == Gravity::BOTTOM || gravity_ == Gravity::CENTER_VERTICAL))
        gravity_ = Gravity::CENTER_HORIZONTAL;
    if (direction == Direction::HORIZONTAL &&
        (gravity_ == Gravity::LEFT || gravity_ == Gravity::RIGHT || gravity_ == Gravity::CENTER_HORIZONTAL))
        gravity_ = Gravity::CENTER_VERTICAL;
    layoutDirty_ = true;
}

// ---- Items ----

void ListView::setItemModel(Widget* model) { model_ = model; }

void ListView::pushBackDefaultItem() {
    if (!model_) {
        logError("ListView: no item model to copy");
        return;
    }
    // Each item is its own copy and the model stays outside the list; a null clone is ignored by
    // insertCustomItem().
    pushBackCustomItem(model_->clone());
}

void ListView::insertDefaultItem(ssize_t index) {
    if (!model_) {
        logError("ListView: no item model to copy");
        return;
    }
    insertCustomItem(model_->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item) { insertCustomItem(item, ssize_t(items_.size())); }

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    if (!item) return;
    if (item->getParent()) {
        logError("ListView: the item already has a parent");
        return;
    }
    // Out-of-range indices are clamped: with 3 items, -5 inserts at the front and 99 at the back.
    size_t at = index < 0 ? 0 : std::min(size_t(index), items_.size());
    // The list's own reference, besides the container's; the removal hook or the destructor
    // releases it.
    item->retain();
    items_.insert(items_.begin() + ssize_t(at), item);
    inner_->addChild(item);
    // Keeps the same item selected: with 2 selected, inserting at 1 makes it 3. With nothing
    // selected, -1 is below every position and stays.
    if (selected_ >= ssize_t(at)) ++selected_;
    layoutDirty_ = true;
}

void ListView::detachItem(size_t index, bool cleanup) {
    if (index >= items_.size()) return;
    Widget* item = items_[index];
    // Removing the selected item clears the selection; removing an earlier one shifts it, so 4
    // becomes 3 when item 1 goes.
    if (selected_ == ssize_t(index)) selected_ = -1;
    else if (selected_ > ssize_t(index)) --selected_;
    // The container's removal hook drops it from items_.
    inner_->removeChild(item, cleanup);
    layoutDirty_ = true;
}

void ListView::removeLastItem() {
    if (!items_.empty()) detachItem(items_.size() - 1, true);
}

void ListView::removeItem(ssize_t index) {
    if (index >= 0) detachItem(size_t(index), true);
}

// The loop ends because the removal hook shortens items_ each round. Taking the last item first
// means no others have to move up.
void ListView::removeAllItems() {
    while (!items_.empty()) detachItem(items_.size() - 1, true);
    selected_ = -1;
}

Widget* ListView::getItem(ssize_t index) const {
    return index >= 0 && size_t(index) < items_.size() ? items_[size_t(index)] : nullptr;
}

// Linear search; returns -1 for a widget that is not an item, including null, since null is
// refused on insertion.
ssize_t ListView::getIndex(Widget* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : ssize_t(it - items_.begin());
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    layoutDirty_ = true;
}

void ListView::setItemsMargin(float m) {
    margin_ = m;
    layoutDirty_ = true;
}

void ListView::setPadding(float l, float t, float r, float b) {
    padLeft_ = l;
    padTop_ = t;
    padRight_ = r;
    padBottom_ = b;
    layoutDirty_ = true;
}

void ListView::setCurSelectedIndex(ssize_t index) {
    // An index outside the list clears the selection instead of being clamped.
    selected_ = index >= 0 && size_t(index) < items_.size() ? index : -1;
}

void ListView::addChild(Node* child) { addChild(child, child ? child->getLocalZOrder() : 0); }

// Widgets become items at the end of the list. Other nodes are kept apart in plainChildren_: they
// are not laid out or counted as items.
void ListView::addChild(Node* child, int z) {
    if (!child) return;
    if (auto* w = dynamic_cast<Widget*>(child)) {
        // insertCustomItem() adds the item without a z value, so the order is stored on the widget
        // first.
        w->setLocalZOrder(z);
        pushBackCustomItem(w);
        return;
    }
    if (child->getParent()) {
        logError("ListView: the node already has a parent");
        return;
    }
    inner_->addChild(child, z);
    plainChildren_.push_back(child);
}

void ListView::addChild(Node* child, int z, int tag) {
    if (!child) return;
    child->setTag(tag);
    addChild(child, z);
}

void ListView::addChild(Node* child, int z, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, z);
}

void ListView::removeChild(Node* child, bool cleanup) { ScrollView::removeChild(child, cleanup); }

// Both loops rely on the removal hook to shorten their list. Unlike removeAllItems(), this removes
// the plain nodes as well.
void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    while (!items_.empty()) detachItem(items_.size() - 1, cleanup);
    while (!plainChildren_.empty()) inner_->removeChild(plainChildren_.back(), cleanup);
    selected_ = -1;
}

// ---- Layout ----

void ListView::doLayout() {
    // Many changes between two frames therefore cost one pass, at the next draw or jump.
    if (!layoutDirty_) return;
    forceDoLayout();
}

// Two passes: the first sums the sizes to set the container's length, the second places the items.
// In a vertical list with heights 40 and 60, margin 10 and top and bottom padding 5, the total is
// 120. If the container takes that height, the cursor starts at 115: item 0 spans 75 to 115, item
// 1 spans 5 to 65, leaving the bottom padding of 5.
void ListView::forceDoLayout() {
    // Cleared first, so anything below that marks the list dirty again leads to another pass.
    layoutDirty_ = false;
    const bool vert = isVertical(direction_);
    const size_t n = items_.size();
    low_.assign(n, 0);
    high_.assign(n, 0);
    float total = vert ? padTop_ + padBottom_ : padLeft_ + padRight_;
    for (size_t i = 0; i < n; ++i) {
        Size s = scaledSize(items_[i]);
        total += vert ? s.height : s.width;
        // Margins lie only between items, so n items add n - 1 of them.
        if (i) total += margin_;
    }
    if (vert) setInnerContainerSize(Size(contentSize_.width, total));
    else setInnerContainerSize(Size(total, contentSize_.height));
    // Read back rather than assumed, so the items are placed by the size the container really
    // took.
    const Size inner = getInnerContainerSize();
    // Vertical lists start at the top and count down because y grows upwards; horizontal ones
    // start at the left.
    float cursor = vert ? inner.height - padTop_ : padLeft_;
    for (size_t i = 0; i < n; ++i) {
        Widget* w = items_[i];
        const Size s = scaledSize(w);
        const Vec2 a = w->isIgnoreAnchorPointForPosition() ? Vec2() : w->getAnchorPoint();
        Vec2 ll;
        if (vert) {
            ll.y = cursor - s.height;
            switch (gravity_) {
                case Gravity::LEFT: ll.x = padLeft_; break;
                case Gravity::RIGHT: ll.x = inner.width - padRight_ - s.width; break;
                // Centres within the space the padding leaves: width 200, padding 10 and 30 and an
                // item 100 wide give 10 + 60 / 2 = 40.
                default: ll.x = padLeft_ + (inner.width - padLeft_ - padRight_ - s.width) / 2; break;
            }
            low_[i] = ll.y;
            high_[i] = cursor;
            cursor = ll.y - margin_;
        } else {
            ll.x = cursor;
            switch (gravity_) {
                case Gravity::TOP: ll.y = inner.height - padTop_ - s.height; break;
                case Gravity::BOTTOM: ll.y = padBottom_; break;
                default: ll.y = padBottom_ + (inner.height - padTop_ - padBottom_ - s.height) / 2; break;
            }
            low_[i] = cursor;
            high_[i] = cursor + s.width;
            cursor += s.width + margin_;
        }
        // Turns the corner back into a position by adding the scaled anchor offset, the reverse of
        // lowerLeftOf().
        w->setPosition(ll + Vec2(s.width * a.x, s.height * a.y));
    }
}

void ListView::adaptRenderers() {
    ScrollView::adaptRenderers();
    layoutDirty_ = true;
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    // Gravity and the container's cross size depend on the view's size, so the items must be
    // placed again.
    layoutDirty_ = true;
}

bool ListView::getVisibleItemRange(ssize_t& first, ssize_t& last) const {
    // Items added since the last layout have no recorded place yet; the smaller count keeps the
    // searches inside both arrays.
    const size_t n = std::min(low_.size(), items_.size());
    if (n == 0 || !inner_) return false;
    const Vec2 pos = getInnerContainerPosition();
    size_t a = 0, b = 0;
    if (isVertical(direction_)) {
        // Places run downwards: high_ and low_ fall with the index.
        const float visLow = -pos.y, visHigh = -pos.y + contentSize_.height;
        // First item whose lower edge is below the view's top. The binary search needs steadily
        // falling places, which holds unless a negative margin outweighs an item's size.
        a = size_t(std::partition_point(low_.begin(), low_.begin() + ssize_t(n),
                                        [&](float lo) { return lo >= visHigh; }) -
                   low_.begin());
        // One past the last item whose upper edge is above the view's bottom. With spans 75 to 115
        // and 5 to 65 and a view from 30 to 90, a is 0 and b is 2, so both items are drawn.
        b = size_t(std::partition_point(high_.begin(), high_.begin() + ssize_t(n),
                                        [&](float hi) { return hi > visLow; }) -
                   high_.begin());
    } else {
        const float visLow = -pos.x, visHigh = -pos.x + contentSize_.width;
        // Here places rise with the index, so the tests are mirrored. An item that merely touches
        // the view's edge is left out, as in the vertical case.
        a = size_t(std::partition_point(high_.begin(), high_.begin() + ssize_t(n),
                                        [&](float hi) { return hi <= visLow; }) -
                   high_.begin());
        b = size_t(std::partition_point(low_.begin(), low_.begin() + ssize_t(n),
                                        [&](float lo) { return lo < visHigh; }) -
                   low_.begin());
    }
    if (a >= b) return false;
    first = ssize_t(a);
    last = ssize_t(b) - 1;
    return true;
}

void ListView::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    // Must precede the base visit, which reaches visitItems() and its search through the recorded
    // places.
    doLayout();
    ScrollView::visit(renderer, parentTransform, parentFlags);
}

void ListView::visitItems(Renderer& renderer, const Mat4& containerTransform, uint32_t flags) {
    // Plain nodes are drawn first, behind the items, and without a visibility test.
    for (Node* c : plainChildren_) c->visit(renderer, containerTransform, flags);
    // Reset before the early return, so a frame with no visible item reports zero.
    lastVisited_ = 0;
    ssize_t first = 0, last = -1;
    if (!getVisibleItemRange(first, last)) return;
    // Items that were off screen kept old transforms: they are computed again.
    for (ssize_t i = first; i <= last; ++i)
        items_[size_t(i)]->visit(renderer, containerTransform, flags | kFlagTransformDirty);
    lastVisited_ = size_t(last - first + 1);
}

// ---- Moving to items ----

Vec2 ListView::clampToBounds(const Vec2& p) const {
    const Size inner = getInnerContainerSize();
    // A 300 wide container in a 100 wide view may sit between -200 and 0. One smaller than the
    // view gets the limit 0 and stays pinned there.
    const float minX = std::min(0.f, contentSize_.width - inner.width);
    const float minY = std::min(0.f, contentSize_.height - inner.height);
    return Vec2(std::max(minX, std::min(0.f, p.x)), std::max(minY, std::min(0.f, p.y)));
}

// Finds the container position that brings a point of the item onto a point of the view. With view
// height 200 and ratio 0.5 the view point is 100; an item 40 high starting at 300 has its middle
// at 320, so y becomes -220. The result is not clamped; callers do that.
Vec2 ListView::calculateItemDestination(const Vec2& ratio, Widget* item, const Vec2& itemAnchor) const {
    const Size s = scaledSize(item);
    const Vec2 itemPoint = lowerLeftOf(item) + Vec2(s.width * itemAnchor.x, s.height * itemAnchor.y);
    const Vec2 viewPoint(contentSize_.width * ratio.x, contentSize_.height * ratio.y);
    Vec2 dest = viewPoint - itemPoint;
    const Vec2 cur = getInnerContainerPosition();
    if (isVertical(direction_)) dest.x = cur.x;
    else dest.y = cur.y;
    return dest;
}

void ListView::jumpToItem(ssize_t index, const Vec2& ratio, const Vec2& anchor) {
    // Brings pending changes in first, or the item's position could be out of date.
    doLayout();
    Widget* item = getItem(index);
    if (!item) return;
    // A running scroll would otherwise move the container away again.
    stopAutoScroll();
    setInnerContainerPosition(clampToBounds(calculateItemDestination(ratio, item, anchor)));
}

void ListView::scrollToItem(ssize_t index, const Vec2& ratio, const Vec2& anchor, float timeInSec) {
    doLayout();
    Widget* item = getItem(index);
    if (!item) return;
    startAutoScrollToDestination(clampToBounds(calculateItemDestination(ratio, item, anchor)), timeInSec, true);
}

// Target is in container units, and the anchor picks which point of each item is measured. Works
// on the last layout and returns null before the first one.
Widget* ListView::getClosestItemToPosition(const Vec2& target, const Vec2& anchor) const {
    const size_t n = std::min(low_.size(), items_.size());
    if (n == 0) return nullptr;
    const bool vert = isVertical(direction_);
    auto pointOf = [&](size_t i) {
        const Size s = scaledSize(items_[i]);
        return lowerLeftOf(items_[i]) + Vec2(s.width * anchor.x, s.height * anchor.y);
    };
    // The points run monotonically along the axis: the nearest is at the crossing or just before it.
    size_t lo = 0, hi = n;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        Vec2 p = pointOf(mid);
        // In a vertical list earlier items lie higher, so a larger y means the item comes before
        // the target.
        bool before = vert ? p.y > target.y : p.x < target.x;
        if (before) lo = mid + 1;
        else hi = mid;
    }
    // When every point lies before the target, lo equals n and the last item is the candidate.
    size_t best = lo < n ? lo : n - 1;
    if (lo > 0) {
        const size_t prev = lo - 1;
        // Item points at y 95 and 35 with the target at 60 give lo = 1; the distances are 35 and
        // 25, so item 1 wins. On a tie the earlier item is taken.
        if ((pointOf(prev) - target).lengthSquared() <= (pointOf(best) - target).lengthSquared()) best = prev;
    }
    return items_[best];
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& ratio, const Vec2& anchor) const {
    const Vec2 target =
        Vec2(contentSize_.width * ratio.x, contentSize_.height * ratio.y) - getInnerContainerPosition();
    return getClosestItemToPosition(target, anchor);
}

Widget* ListView::getCenterItemInCurrentView() const {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}
// Like the three below, compares the view's edge with the items' middles, not with their edges.
Widget* ListView::getTopmostItemInCurrentView() const {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 1), Vec2(0.5f, 0.5f));
}
Widget* ListView::getBottommostItemInCurrentView() const {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0), Vec2(0.5f, 0.5f));
}
Widget* ListView::getLeftmostItemInCurrentView() const {
    return getClosestItemToPositionInCurrentView(Vec2(0, 0.5f), Vec2(0.5f, 0.5f));
}
Widget* ListView::getRightmostItemInCurrentView() const {
    return getClosestItemToPositionInCurrentView(Vec2(1, 0.5f), Vec2(0.5f, 0.5f));
}

// ---- Snapping ----

Vec2 ListView::getAnchorPointByMagneticType(MagneticType type) const {
    // The result serves twice: as the point in the view and as the point on the item that should
    // meet there.
    switch (type) {
        case MagneticType::NONE: return Vec2();
        case MagneticType::CENTER: return Vec2(0.5f, 0.5f);
        case MagneticType::LEFT: return Vec2(0, 0.5f);
        case MagneticType::RIGHT: return Vec2(1, 0.5f);
        case MagneticType::TOP: return Vec2(0.5f, 1);
        case MagneticType::BOTTOM: return Vec2(0.5f, 0);
        case MagneticType::BOTH_END:
            // Content last dragged upwards snaps at the bottom edge, otherwise at the top.
            // Horizontally, a drag to the left snaps at the right edge. With no movement the top
            // or left edge is used.
            if (isVertical(direction_)) return getLastDragDelta().y > 0 ? Vec2(0.5f, 0) : Vec2(0.5f, 1);
            return getLastDragDelta().x < 0 ? Vec2(1, 0.5f) : Vec2(0, 0.5f);
    }
    return Vec2();
}

// Takes the position as an argument, so it can answer for where inertia will land as well as for
// the current place.
Vec2 ListView::magneticDestinationFor(const Vec2& containerPosition) const {
    const Vec2 anchor = getAnchorPointByMagneticType(magnetic_);
    const Vec2 viewPoint(contentSize_.width * anchor.x, contentSize_.height * anchor.y);
    Widget* item = getClosestItemToPosition(viewPoint - containerPosition, anchor);
    if (!item) return containerPosition;
    const Size s = scaledSize(item);
    const Vec2 itemPoint = lowerLeftOf(item) + Vec2(s.width * anchor.x, s.height * anchor.y);
    Vec2 dest = viewPoint - itemPoint;
    if (isVertical(direction_)) dest.x = containerPosition.x;
    else dest.y = containerPosition.y;
    // With clamping, items near the ends may stop short of the snapping point, because the
    // container may not leave its bounds.
    return magneticOut_ ? dest : clampToBounds(dest);
}

bool ListView::isAutoScrollOutOfBoundaryAllowed() const {
    return magnetic_ != MagneticType::NONE && magneticOut_;
}

void ListView::startMagneticScroll() {
    if (items_.empty() || magnetic_ == MagneticType::NONE) return;
    const Vec2 cur = getInnerContainerPosition();
    const Vec2 dest = magneticDestinationFor(cur);
    // Within a thousandth of a unit the list counts as snapped, so no further scroll starts.
    if ((dest - cur).lengthSquared() < 1e-6f) return;
    // Carried across the call, so the snap counts as part of a drag just when the scroll before it
    // did.
    const bool afterDrag = autoScrollAfterDrag_;
    startAutoScrollToDestination(dest, kMagneticSeconds, true);
    autoScrollAfterDrag_ = afterDrag;
}

void ListView::handleReleaseLogic(Touch* touch) {
    // Read before the base class handles the release, which may end the drag.
    const bool dragged = scrollingByDrag_;
    ScrollView::handleReleaseLogic(touch);
    // A release with no inertia and no bounce still snaps.
    if (dragged && !autoScrolling_ && magnetic_ != MagneticType::NONE) {
        // Set before the call because startMagneticScroll() preserves it; taken back if the list
        // was already in place and no scroll began.
        autoScrollAfterDrag_ = true;
        startMagneticScroll();
        if (!autoScrolling_) autoScrollAfterDrag_ = false;
    }
}

void ListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    if (magnetic_ == MagneticType::NONE || items_.empty()) {
        ScrollView::startAttenuatingAutoScroll(deltaMove, initialVelocity);
        return;
    }
    // The inertia ends on the item nearest to the snapping point at its destination.
    const Vec2 cur = getInnerContainerPosition();
    // With the container at -100 and inertia of -130 the landing is -230. If the nearest item
    // needs -220, the scroll is shortened to -120 and ends exactly on it.
    Vec2 landing = cur + flattenVectorByDirection(deltaMove);
    if (!magneticOut_) landing = clampToBounds(landing);
    const Vec2 dest = magneticDestinationFor(landing);
    // Lasts at least kMagneticSeconds, so a weak flick does not jerk to its item.
    startAutoScroll(dest - cur, std::max(kMagneticSeconds, inertiaSeconds(initialVelocity)), true);
}

// ---- Touch ----

void ListView::dispatchListEvent(EventType type) {
    if (!listCallback_) return;
    // The callback may drop the last outside reference to the list, or replace the callback; this
    // reference and the copy below keep both valid until it returns.
    RefPtr<ListView> keep(this);
    auto cb = listCallback_;
    cb(this, type);
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Saved before the base call, which may change the drag state, so that a release after
    // scrolling is not reported as a selection.
    const bool dragged = scrollingByDrag_;
    ScrollView::interceptTouchEvent(type, sender, touch);
    if (!touchEnabled_ || type == TouchEventType::MOVED) return;
    // The item that holds the touched widget.
    Node* n = sender;
    while (n && n->getParent() != inner_) n = n->getParent();
    // The touched widget may sit deep inside an item, so the loop climbs to the node directly
    // under the container. It gives null when the widget is not in the list.
    auto* item = dynamic_cast<Widget*>(n);
    if (!item) return;
    if (type == TouchEventType::BEGAN) {
        selected_ = getIndex(item);
        dispatchListEvent(EventType::ON_SELECTED_ITEM_START);
    } else if (!dragged) {
        selected_ = getIndex(item);
        dispatchListEvent(EventType::ON_SELECTED_ITEM_END);
    }
}

// ---- Cloning ----

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<ListView*>(model);
    if (!m) return;
    setDirection(m->direction_);
    ScrollView::copySpecialProperties(model);
    // The copy shares the item model instead of cloning it.
    setItemModel(m->model_.get());
    setGravity(m->gravity_);
    setItemsMargin(m->margin_);
    setPadding(m->padLeft_, m->padTop_, m->padRight_, m->padBottom_);
    setMagneticType(m->magnetic_);
    setMagneticAllowedOutOfBoundary(m->magneticOut_);
    listCallback_ = m->listCallback_;
}

// Clones the items in order through the normal insertion path, so the copy holds its own
// references and gets its own layout. Plain nodes and the selection are not carried over here.
void ListView::copyClonedWidgetChildren(Widget* model) {
    auto* m = dynamic_cast<ListView*>(model);
    if (!m) return;
    for (Widget* w : m->items_)
        if (Widget* copy = w->clone()) pushBackCustomItem(copy);
}

}  // namespace ui
}  // namespace engine
