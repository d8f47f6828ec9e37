/*
 * Puts a scrolling list element and a simpler scroll container on top of the engine's scroll
 * views. The list is configured from a form record and works in one of two ways: each item gets
 * its own wrapper, or, in pool mode, a small set of wrappers is moved among the visible rows. Pool
 * mode keeps a table of row sizes, derives positions from it and the inner container's length, and
 * reassigns wrappers from a per-frame update. Snapping goes through a list view subclass whose
 * candidate nodes can be replaced. The scroll container arranges its children in lines or columns.
 */
#include "qelCore/ui/widgets/UIListView.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Director.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/WidgetSupport.h"

namespace fw {

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::ui::Layout;
using engine::ui::ListView;
using namespace widget;

// ---------------------------------------------------------------- CustomListView

CustomListView* CustomListView::create() {
    return engine::createInit(new CustomListView(), [](CustomListView& l) { return l.init(); });
}

// The hook, when set, replaces the list's own items. Pool mode needs this because its rows are
// reused wrappers and not entries made by pushBackCustomItem().
std::vector<Node*> CustomListView::candidates() const {
    if (snapCandidates) return snapCandidates();
    return std::vector<Node*>(items_.begin(), items_.end());
}

// Compares squared distances between the target and the point at the anchor's fraction of each
// node's bounding box. Null nodes are skipped, a tie keeps the earlier node, and an empty vector
// gives null.
Node* CustomListView::getClosestItemToPositionByTraverse(const std::vector<Node*>& nodes, const Vec2& target,
                                                         const Vec2& anchor) {
    Node* best = nullptr;
    float bestD = 0;
    for (Node* n : nodes) {
        if (!n) continue;
        const Rect b = n->getBoundingBox();
        const Vec2 p(b.origin.x + b.size.width * anchor.x, b.origin.y + b.size.height * anchor.y);
        const float d = (p.x - target.x) * (p.x - target.x) + (p.y - target.y) * (p.y - target.y);
        if (!best || d < bestD) {
            best = n;
            bestD = d;
        }
    }
    return best;
}

Node* CustomListView::getClosestItemToPositionByTraverse(const Vec2& target, const Vec2& anchor) const {
    return getClosestItemToPositionByTraverse(candidates(), target, anchor);
}

void CustomListView::startAutoScrollToDestination(const Vec2& destination, float seconds, bool attenuated) {
    engine::ui::ScrollView::startAutoScrollToDestination(destination, seconds, attenuated);
}

// Finds the container position that brings the nearest candidate's anchor point onto the same
// anchor point of the view, starting from a supposed container position. Returns false and leaves
// out untouched when snapping is off or there is no candidate.
bool CustomListView::snapDestination(const Vec2& position, Vec2& out) const {
    if (magnetic_ == MagneticType::NONE) return false;
    std::vector<Node*> nodes = candidates();
    if (nodes.empty()) return false;
    Vec2 anchor = getAnchorPointByMagneticType(magnetic_);
    // With BOTH_END the last drag picks the edge to align: a vertical list dragged upwards snaps
    // to the bottom edge, otherwise to the top; a horizontal one dragged left snaps to the right
    // edge, otherwise to the left.
    if (magnetic_ == MagneticType::BOTH_END) {
        const Vec2& drag = getLastDragDelta();
        if ((direction_ == Direction::VERTICAL)) anchor = drag.y > 0 ? Vec2(0.5f, 0) : Vec2(0.5f, 1);
        else anchor = drag.x < 0 ? Vec2(1, 0.5f) : Vec2(0, 0.5f);
    }
    const Vec2 viewPoint(contentSize_.width * anchor.x, contentSize_.height * anchor.y);
    // Turns the view point into container coordinates, where the bounding boxes live. With a view
    // height of 200, a centre anchor and position -300, the target is 100 + 300 = 400; an item
    // whose centre is at 410 then gives the destination 100 - 410 = -310.
    const Vec2 target = viewPoint - position;
    Node* n = getClosestItemToPositionByTraverse(nodes, target, anchor);
    if (!n) return false;
    const Rect b = n->getBoundingBox();
    const Vec2 itemPoint(b.origin.x + b.size.width * anchor.x, b.origin.y + b.size.height * anchor.y);
    Vec2 dest = viewPoint - itemPoint;
    // The axis that does not scroll keeps its position, so a snap cannot shift the list sideways.
    if ((direction_ == Direction::VERTICAL)) dest.x = position.x;
    else dest.y = position.y;
    out = magneticOut_ ? dest : clampToBounds(dest);
    return true;
}

// With custom snapping on, ListView's own handling is skipped and the plain ScrollView release
// runs first, since it may start an inertia scroll.
void CustomListView::handleReleaseLogic(engine::Touch* touch) {
    if (!customSnapping_) {
        ListView::handleReleaseLogic(touch);
        return;
    }
    engine::ui::ScrollView::handleReleaseLogic(touch);
    // An automatic scroll that is already running must finish undisturbed; a second one towards a
    // snap point would replace its destination.
    if (isAutoScrolling()) return;
    Vec2 dest;
    if (snapDestination(getInnerContainerPosition(), dest)) startAutoScrollToDestination(dest, kMagneticSeconds, true);
}

// A fling snaps at the place where it would have come to rest, the current position plus
// deltaMove, so inertia and snap become one movement. Without a snap destination the ordinary
// inertia scroll runs.
void CustomListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    if (!customSnapping_) {
        ListView::startAttenuatingAutoScroll(deltaMove, initialVelocity);
        return;
    }
    Vec2 dest;
    if (snapDestination(getInnerContainerPosition() + deltaMove, dest)) {
        startAutoScrollToDestination(dest, inertiaSeconds(initialVelocity), true);
        return;
    }
    engine::ui::ScrollView::startAttenuatingAutoScroll(deltaMove, initialVelocity);
}

// ---------------------------------------------------------------- UIListView

UIListView::UIListView(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// Reads the element's record by field index: 0 anchor, 1 and 2 enter and out actions, 3 direction,
// 4 bounce, 5 gravity, 6 margin, 7 inertia, 8 snapping, 9 to 11 scroll bar. Placement comes first
// because the inner list copies this element's content size.
bool UIListView::initFromForm() {
    const UISourceControlData& d = data_;
    placeFromLayout();
    setEnterActionId(fieldInt(d, 1, -1));
    setOutActionId(fieldInt(d, 2, -1));
    listView_ = CustomListView::create();
    // A failed creation still counts as success; the element then stays without a list, which is
    // why the other methods test listView_ before using it.
    if (!listView_) return true;
    listView_->setClippingEnabled(true);
    listView_->setClippingType(Layout::ClippingType::SCISSOR);
    listView_->setCascadeColorEnabled(true);
    listView_->setCascadeOpacityEnabled(true);
    listView_->setMagneticAllowedOutOfBoundary(false);
    const int dir = fieldInt(d, 3, 1);
    listView_->setDirection(dir == 2 ? engine::ui::ScrollView::Direction::HORIZONTAL
                                     : engine::ui::ScrollView::Direction::VERTICAL);
    if (dir != 1 && dir != 2) engine::logWarning("UIListView \"%s\": direction %d, scrolling is off", getElementName().c_str(), dir);
    listView_->setBounceEnabled(fieldInt(d, 4) == 1);
    // Gravity is clamped to 0..5 and the snap type below to 0..6 before the cast, so an
    // out-of-range record value ends at the nearest limit: a gravity of 9 becomes 5.
    listView_->setGravity(static_cast<ListView::Gravity>(std::max(0, std::min(5, fieldInt(d, 5, 2)))));
    margin_ = fieldFloat(d, 6);
    listView_->setItemsMargin(margin_);
    listView_->setInertiaScrollEnabled(fieldInt(d, 7, 1) == 1);
    listView_->setMagneticType(static_cast<ListView::MagneticType>(std::max(0, std::min(6, fieldInt(d, 8)))));
    const bool bar = fieldInt(d, 9) == 1;
    listView_->setScrollBarEnabled(bar);
    listView_->setTouchEnabled(true);
    listView_->setContentSize(getContentSize());
    if (bar) listView_->setScrollBarPositionFromCorner(Vec2(float(fieldInt(d, 10)), float(fieldInt(d, 11))));
    listView_->setAnchorPoint(Vec2(0, 0));
    listView_->setPosition(Vec2(0, 0));
    // The qualified call adds the list directly to this node and bypasses any addChild override.
    engine::Node::addChild(listView_);
    // The per-frame update hangs on a helper child node. Being a plain Node, it is passed over
    // when onChildCreateComplete() collects the elements that become items.
    timer_ = Node::create();
    engine::Node::addChild(timer_, 10);
    timer_->schedule([this](float dt) { update(dt); }, "UIListView::update");
    // The callbacks are held by the UI manager, so they test this token before touching the
    // members, in case they are called after the element is gone.
    std::weak_ptr<NullClass> alive = lifeToken();
    UIManager& m = ui();
    m.registerUIRefreshFunctionWithName(kPauseEvent, this, [this, alive] {
        if (!alive.expired() && listView_) listView_->setEnabled(false);
    });
    m.registerUIRefreshFunctionWithName(kResumeEvent, this, [this, alive] {
        if (!alive.expired() && listView_) listView_->setEnabled(true);
    });
    // A list built while a tutorial is running starts disabled; the resume event registered above
    // enables it.
    if (TeachManager::getInstance().isTeachRunning()) listView_->setEnabled(false);
    // Must follow the creation of listView_, because setAnchorType() also positions the inner
    // list.
    setAnchorType(static_cast<UIAnchorType>(fieldInt(d, 0)));
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

// Needs both the engine direction and field 3. A record direction other than 1 or 2 still creates
// a vertical engine list, yet this answers false, and poolUpdate() and the percent methods then do
// nothing.
bool UIListView::vertical() const {
    return listView_ && listView_->getDirection() == engine::ui::ScrollView::Direction::VERTICAL && fieldInt(data_, 3, 1) == 1;
}
bool UIListView::horizontal() const {
    return listView_ && listView_->getDirection() == engine::ui::ScrollView::Direction::HORIZONTAL;
}

// The inner list has its own origin inside this node, so it is repositioned whenever the anchor
// type changes.
void UIListView::setAnchorType(UIAnchorType type) {
    UIBase::setAnchorType(type);
    UIBase::setContentSize(getContentSize());
    if (listView_) listView_->setPosition(innerOrigin(type));
}

Vec2 UIListView::innerOrigin(UIAnchorType type) const {
    const Size& s = getContentSize();
    return Vec2(s.width, s.height) + anchorOffset(type, s) - Vec2(s.width / 2, s.height / 2);
}

// Puts the item at the anchor point of the wrapper, which must already have its final content
// size. An item that still has a parent is moved, not added a second time.
void UIListView::placeInWrapper(Node* wrapper, Node* item, int anchorType) {
    const Vec2 p = anchorPoint(anchorType, wrapper->getContentSize());
    auto* e = dynamic_cast<UIBase*>(item);
    if (item->getParent()) {
        if (e) e->moveToParent(wrapper, item->getLocalZOrder(), false);
        else {
            // Removal drops the parent's reference; this one keeps the item alive until the
            // wrapper takes it.
            engine::RefPtr<Node> keep(item);
            item->removeFromParentAndCleanup(false);
            wrapper->addChild(item);
        }
    } else {
        wrapper->addChild(item);
    }
    item->setPosition(p);
    // The home position has to match the new place in the wrapper, or it would still refer to the
    // former parent.
    if (e) e->setHomePosition(p);
}

// Wraps the element in a layout of the same size and records it. Null items are ignored, and an
// index outside the list appends.
void UIListView::insertCustomItem(UIBase* item, int index) {
    if (!listView_ || !item) return;
    Layout* wrapper = Layout::create();
    wrapper->setContentSize(item->getContentSize());
    wrapper->setCascadeColorEnabled(true);
    wrapper->setCascadeOpacityEnabled(true);
    wrapper->setTouchEnabled(true);
    // The wrapper takes part in touch handling but does not swallow touches, so they can still
    // reach other listeners.
    wrapper->setSwallowTouches(false);
    placeInWrapper(wrapper, item, item->getAnchorType());
    // An element inserted a second time is not recorded twice in elements_.
    if (std::find(elements_.begin(), elements_.end(), item) == elements_.end()) elements_.push_back(item);
    addWrapper(wrapper, index);
}

// Keeps itemLayouts_ in the same order as the engine's item list. With three wrappers, index 1
// inserts before the second, while -1 and 3 both append.
void UIListView::addWrapper(Layout* wrapper, int index) {
    if (index < 0 || index >= int(itemLayouts_.size())) {
        listView_->pushBackCustomItem(wrapper);
        itemLayouts_.push_back(wrapper);
    } else {
        listView_->insertCustomItem(wrapper, index);
        itemLayouts_.insert(itemLayouts_.begin() + index, wrapper);
    }
}

void UIListView::pushBackCustomItem(UIBase* item) { insertCustomItem(item, -1); }

void UIListView::insertCustomItem(Node* item, int index) {
    if (!listView_ || !item) return;
    // Elements passed as plain nodes are sent to the element overload, so they get the same
    // placement and registration. Other nodes below keep their own position in the wrapper.
    if (auto* e = dynamic_cast<UIBase*>(item)) {
        insertCustomItem(e, index);
        return;
    }
    Layout* wrapper = Layout::create();
    wrapper->setContentSize(item->getContentSize());
    wrapper->setCascadeColorEnabled(true);
    wrapper->setCascadeOpacityEnabled(true);
    wrapper->addChild(item);
    addWrapper(wrapper, index);
}

void UIListView::pushBackCustomItem(Node* item) { insertCustomItem(item, -1); }

// Turns the children created from the form into list items. They are collected in a separate
// vector first, because wrapping an element moves it to another parent and changes the child list
// being walked.
void UIListView::onChildCreateComplete() {
    std::vector<UIBase*> kids;
    for (Node* c : getChildren())
        if (auto* e = dynamic_cast<UIBase*>(c)) kids.push_back(e);
    // The drawing order of the form gives the item order; the stable sort lets children with equal
    // z keep their creation order.
    std::stable_sort(kids.begin(), kids.end(),
                     [](UIBase* a, UIBase* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    for (UIBase* e : kids) {
        // Moved without clean-up: schedules, actions and refresh registrations of the element stay.
        engine::RefPtr<UIBase> keep(e);
        pushBackCustomItem(e);
    }
    if (listView_) listView_->forceDoLayout();
    UIBase::onChildCreateComplete();
}

void UIListView::forceDoLayout() {
    if (!listView_) return;
    listView_->forceDoLayout();
    // In pool mode the container length comes from the row table, so it is applied again after the
    // engine's layout.
    if (poolMode_) sizePoolContainer(true);
}

Layout* UIListView::getInnerContainer() const { return listView_ ? listView_->getInnerContainer() : nullptr; }

void UIListView::jumpToItem(int index, const Vec2& positionInView, const Vec2& itemAnchor) {
    if (listView_) listView_->jumpToItem(index, positionInView, itemAnchor);
}

void UIListView::jumpToPercent(float percent) {
    if (!listView_) return;
    const int dir = fieldInt(data_, 3, 1);
    if (dir == 1) listView_->jumpToPercentVertical(percent);
    else if (dir == 2) listView_->jumpToPercentHorizontal(percent);
}

void UIListView::scrollToPercent(float percent, float seconds, bool attenuated) {
    if (!listView_) return;
    const int dir = fieldInt(data_, 3, 1);
    if (dir == 1) listView_->scrollToPercentVertical(percent, seconds, attenuated);
    else if (dir == 2) listView_->scrollToPercentHorizontal(percent, seconds, attenuated);
}

// In pool mode the requested row may have no node at the moment, so the destination is computed
// from the row table instead of asking the engine.
void UIListView::scrollToItem(int index, float seconds, const Vec2& positionInView, const Vec2& itemAnchor) {
    if (!listView_) return;
    if (!poolMode_) {
        listView_->scrollToItem(index, positionInView, itemAnchor, seconds);
        return;
    }
    const float pos = getItemContainerPosXorYByIndex(index);
    const float V = viewLength();
    Vec2 dest = listView_->getInnerContainerPosition();
    // Places the chosen point of the row on the chosen point of the view. For a row at 300 with
    // size 50, a view of 200 and both fractions 0.5, the offset is -325 + 100 = -225.
    const float target = -(pos + rowSize(index) * itemAnchor.y) + V * positionInView.y;
    if (vertical()) dest.y = target;
    else dest.x = -(pos + rowSize(index) * itemAnchor.x) + V * positionInView.x;
    listView_->startAutoScrollToDestination(dest, seconds, true);
}

float UIListView::viewLength() const {
    if (!listView_) return 0;
    return horizontal() ? listView_->getContentSize().width : listView_->getContentSize().height;
}

float UIListView::containerOffset() const {
    if (!listView_) return 0;
    const Vec2& p = listView_->getInnerContainerPosition();
    return horizontal() ? p.x : p.y;
}

// Changes the scrolling axis alone; the other coordinate is read back and kept.
void UIListView::setContainerOffset(float o) {
    if (!listView_) return;
    Vec2 p = listView_->getInnerContainerPosition();
    if (horizontal()) p.x = o;
    else p.y = o;
    listView_->setInnerContainerPosition(p);
}

float UIListView::getCurrentScrollPercent() const {
    if (!listView_) return 0;
    const Size inner = listView_->getInnerContainerSize();
    const float L = horizontal() ? inner.width : inner.height;
    const float V = viewLength();
    // Content that fits the view has nothing to scroll: 0, never 0 / 0.
    if (L - V <= 0) return 0;
    // The offset runs from V - L at the start to 0 at the end. With L = 500, V = 200 and offset
    // -225 this is 75 * 100 / 300 = 25. The clamp covers positions beyond the ends, as during a
    // bounce.
    const float p = (L - V + containerOffset()) * 100.f / (L - V);
    return std::max(0.f, std::min(100.f, p));
}

// ---------------------------------------------------------------- pool mode

float UIListView::rowSize(int row) const {
    if (row < 0 || row >= int(rowType_.size())) return 0;
    const int t = rowType_[size_t(row)];
    // Rows without a type use the default size, and so do rows whose type has no prototype yet,
    // since a type's size becomes known when its first prototype is created.
    const Size s = t < 0 ? defaultItemSize_ : (typeSizes_.count(t) ? typeSizes_.at(t) : defaultItemSize_);
    return horizontal() ? s.width : s.height;
}

// Recomputes the row table after a change of row count, types or prototype sizes. Rows default to
// type -1, and row numbers outside the current count are ignored.
void UIListView::rebuildRows() {
    rowType_.assign(size_t(std::max(0, poolItemCount_)), -1);
    for (auto& [type, rows] : typeRows_)
        for (int r : rows)
            if (r >= 0 && r < poolItemCount_) rowType_[size_t(r)] = type;
    // Holds the summed sizes before each row, without margins, plus one final entry for the total.
    // Sizes 50, 80, 50 give 0, 50, 130, 180; with a margin of 10, rowStart(2) is 130 + 20 = 150.
    rowPrefix_.assign(rowType_.size() + 1, 0);
    for (size_t i = 0; i < rowType_.size(); ++i) rowPrefix_[i + 1] = rowPrefix_[i] + rowSize(int(i));
}

float UIListView::rowStart(int row) const {
    if (row < 0 || row >= int(rowType_.size())) return 0;
    return rowPrefix_[size_t(row)] + margin_ * float(row);
}

// One margin fewer than there are rows: for sizes 50, 80, 50 and margin 10 the length is 180 + 20
// = 200.
float UIListView::getLengthOfListview() const {
    if (rowType_.empty()) return 0;
    return rowPrefix_.back() + margin_ * float(rowType_.size() - 1);
}

// Gives the lower or left edge of a row in the container. Row 0 lies at the top or right end, so
// the position counts back from the length: with L = 200, start 0 and size 50 it is 150. The
// result changes whenever the container is resized.
float UIListView::getItemContainerPosXorYByIndex(int row) const {
    if (!listView_) return 0;
    const Size inner = listView_->getInnerContainerSize();
    const float L = horizontal() ? inner.width : inner.height;
    return L - rowStart(row) - rowSize(row);
}

// The reverse of getItemContainerPosXorYByIndex(), by linear search with a tolerance of 0.1. A
// position that matches no row also yields 0, the same as the first row.
int UIListView::getItemIndexByContainerPos(const Vec2& p) const {
    const float v = horizontal() ? p.x : p.y;
    for (int i = 0; i < int(rowType_.size()); ++i)
        if (std::fabs(getItemContainerPosXorYByIndex(i) - v) <= 0.1f) return i;
    return 0;
}

int UIListView::getItemTypeByPosIndex(int row) const {
    for (const auto& [type, rows] : typeRows_)
        if (std::find(rows.begin(), rows.end(), row) != rows.end()) return type;
    return -1;
}

// Finds the visible row range with two binary searches, which rely on row starts and ends growing
// with the index. With ten rows of 50, no margin, V = 200 and offset -225, the edges are 75 and
// 275, giving rows 1 to 5. Without rows the result is {0, -1}, so loops from first to last do not
// run.
std::pair<int, int> UIListView::getCurMinAndMaxIndex() const {
    const int n = int(rowType_.size());
    if (!listView_ || n == 0) return {0, -1};
    const Size inner = listView_->getInnerContainerSize();
    const float L = horizontal() ? inner.width : inner.height;
    const float V = viewLength();
    // The view in offsets from the container's far end: [L + o - V, L + o].
    const float nearEdge = L + containerOffset() - V, farEdge = L + containerOffset();
    // First row whose end passes the near edge; last row whose start is before the far edge.
    int lo = 0, hi = n - 1, first = n - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (rowStart(mid) + rowSize(mid) > nearEdge) {
            first = mid;
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    lo = 0;
    hi = n - 1;
    int last = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (rowStart(mid) < farEdge) {
            last = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return {std::min(first, n - 1), std::min(last, n - 1)};
}

// Sets the container to the length of all rows, but at least to the view length, so that a short
// list still begins at the top or right end.
void UIListView::sizePoolContainer(bool keepPosition) {
    if (!listView_) return;
    const float L = std::max(getLengthOfListview(), viewLength());
    const Size view = listView_->getContentSize();
    const Size inner = listView_->getInnerContainerSize();
    const float oldL = horizontal() ? inner.width : inner.height;
    // poolUpdate() calls this on every frame; without the early return each frame would request a
    // full refill.
    if (oldL == L && keepPosition) return;
    const float o = containerOffset();
    if (horizontal()) listView_->setInnerContainerSize(Size(L, view.height));
    else listView_->setInnerContainerSize(Size(view.width, L));
    if (keepPosition) {
        // The same distance from the start (the top, or the right end) stays scrolled.
        setContainerOffset(horizontal() ? o - (L - oldL) : o - (L - oldL));
    } else {
        // Scrolls to the start: the container's far end meets the far end of the view.
        setContainerOffset(viewLength() - L);
    }
    // Wrapper positions are counted back from the container length, so a new length makes those
    // already placed wrong.
    poolRefresh_ = true;
}

// Registers the creator and the rows of one type without creating anything; the prototypes are
// made by itemPoolModeCreatePrototypeItem(type). Call it after setUseItemPoolMode(), which empties
// the type tables.
void UIListView::setPoolItemType(int type, CreateItem create, std::vector<int> rows) {
    typeCreators_[type] = std::move(create);
    typeRows_[type] = std::move(rows);
    rebuildRows();
}

// inUse_ and free_ hold plain pointers to objects owned by wrappers_, so all three are emptied
// together. The nodes leave the list view first, while the wrappers that name them still exist.
void UIListView::clearDataInPoolMode() {
    for (auto& w : wrappers_)
        if (w->node && listView_) listView_->removeChild(w->node, true);
    wrappers_.clear();
    inUse_.clear();
    free_.clear();
    defaultPrototypeCount_ = 0;
    typeRows_.clear();
    typeCreators_.clear();
    typeSizes_.clear();
    rowType_.clear();
    rowPrefix_.assign(1, 0);
    poolRefresh_ = false;
}

// Switches the mode and starts from an empty list either way: items, pending deferred tasks and
// former pool data are dropped. For a pool it creates the default prototypes, prepares empty
// wrappers and shows the start of the list.
void UIListView::setUseItemPoolMode(bool usePool, bool grow, int prototypes, int rowCount, CreateItem create,
                                    FillItem fill, int preAdd) {
    if (!listView_) return;
    listView_->removeAllItems();
    itemLayouts_.clear();
    deferredItems_.clear();
    deferredActive_ = false;
    clearDataInPoolMode();
    poolMode_ = usePool;
    poolGrows_ = grow;
    poolItemCount_ = std::max(0, rowCount);
    createItem_ = std::move(create);
    fillItem_ = std::move(fill);
    listView_->setCustomSnapping(usePool);
    listView_->snapCandidates = nullptr;
    if (usePool)
        listView_->snapCandidates = [this] {
            std::vector<Node*> out;
            for (auto& [row, w] : inUse_) out.push_back(w->node);
            // Ordered from the start of the list to its end, so that when two rows are equally
            // near, the snap takes the one closer to the start.
            std::sort(out.begin(), out.end(), [this](Node* a, Node* b) {
                const Vec2 pa = a->getPosition(), pb = b->getPosition();
                return horizontal() ? pa.x > pb.x : pa.y > pb.y;
            });
            return out;
        };
    if (!usePool) return;
    for (int i = 0; i < prototypes; ++i) itemPoolModeCreatePrototypeItem(-1);
    // Comes after the prototypes, which would otherwise use up these empty wrappers; they are
    // meant for prototypes created later.
    preAddLayoutItemsCount(preAdd);
    rebuildRows();
    listView_->forceDoLayout();
    // Needs the finished row table, and follows the engine's layout so that the pool's length is
    // the one that remains.
    sizePoolContainer(false);
}

void UIListView::preAddLayoutItemsCount(int count) {
    for (int i = 0; i < count; ++i) {
        auto w = std::make_unique<PoolWrapper>();
        w->node = Node::create();
        w->node->setVisible(false);
        w->node->setAnchorPoint(Vec2(0, 0));
        listView_->addChild(w->node);
        // The plain pointer must be taken before the next line moves the ownership into wrappers_.
        free_[-2].push_back(w.get());  // empty wrappers, taken by the next prototype
        wrappers_.push_back(std::move(w));
    }
}

// Creates one reusable item with its wrapper and puts it in the free list of its type. A negative
// type means the default creator. A creator that returns null adds nothing.
void UIListView::itemPoolModeCreatePrototypeItem(int type) {
    if (!listView_) return;
    CreateItem& fn = type < 0 ? createItem_ : typeCreators_[type];
    // A missing creator raises an exception here; that includes a type never registered through
    // setPoolItemType().
    if (!fn) throw std::bad_function_call();
    Node* item = fn();
    if (!item) return;
    const Size size = item->getContentSize();
    // The newest prototype sets the size assumed for every row of its kind, so items of one type
    // should be equally large.
    if (type < 0) defaultItemSize_ = size;
    else typeSizes_[type] = size;
    PoolWrapper* w = nullptr;
    auto empty = free_.find(-2);
    if (empty != free_.end() && !empty->second.empty()) {
        w = empty->second.back();
        empty->second.pop_back();
    } else {
        auto fresh = std::make_unique<PoolWrapper>();
        fresh->node = Node::create();
        fresh->node->setAnchorPoint(Vec2(0, 0));
        listView_->addChild(fresh->node);
        w = fresh.get();
        wrappers_.push_back(std::move(fresh));
    }
    // The size has to be set before placeInWrapper(), which computes the item's position from it.
    w->node->setContentSize(size);
    w->type = type;
    w->item = item;
    auto* e = dynamic_cast<UIBase*>(item);
    placeInWrapper(w->node, item, e ? e->getAnchorType() : 0);
    w->node->setVisible(false);
    free_[type].push_back(w);
    if (type < 0) ++defaultPrototypeCount_;
    // The new prototype may have changed the default or type size, and with it the start of later
    // rows.
    rebuildRows();
}

// Hides the wrapper and returns it to its type's free list. The caller must remove the entry from
// inUse_ itself, or the row would still point to a wrapper that can be given away.
void UIListView::releaseWrapper(PoolWrapper* w) {
    w->node->setVisible(false);
    w->row = -1;
    free_[w->type].push_back(w);
}

// Hands out the most recently freed wrapper of the type, or null when none is free; it never
// creates one.
UIListView::PoolWrapper* UIListView::takeFreeWrapper(int type) {
    auto it = free_.find(type);
    if (it == free_.end() || it->second.empty()) return nullptr;
    PoolWrapper* w = it->second.back();
    it->second.pop_back();
    return w;
}

// Takes the wrappers away from all rows. The next pass of poolUpdate() finds them missing and
// fills the visible rows again through fillItem_.
void UIListView::forceRefreshInPoolMode() {
    for (auto& [row, w] : inUse_) releaseWrapper(w);
    inUse_.clear();
    poolRefresh_ = false;
}

// Null for a row that is not shown. The item returned belongs to the row only while it stays
// visible; later it may display another one.
engine::Node* UIListView::getItemByIndexInPoolMode(int row) const {
    auto it = inUse_.find(row);
    return it == inUse_.end() ? nullptr : it->second->item;
}

// Changes the row count and keeps the scrolled share, whereas sizePoolContainer(true) keeps the
// distance from the start.
void UIListView::setItemPoolAllShowCount(int rows) {
    if (!listView_) return;
    const float V = viewLength();
    const Size inner = listView_->getInnerContainerSize();
    const float oldL = horizontal() ? inner.width : inner.height;
    // The scrolled share of the old length: 0 when it had nothing to scroll (never 0 / 0).
    const float oldRange = oldL - V;
    const float scrolled = oldRange > 0 ? (containerOffset() - (V - oldL)) / oldRange : 0.f;
    poolItemCount_ = std::max(0, rows);
    rebuildRows();
    const float L = std::max(getLengthOfListview(), V);
    if (horizontal()) listView_->setInnerContainerSize(Size(L, listView_->getContentSize().height));
    else listView_->setInnerContainerSize(Size(listView_->getContentSize().width, L));
    const float range = L - V;
    // With V = 200, an old length of 500 and offset -225, the share is 75 / 300 = 0.25; a new
    // length of 800 then gives -600 + 0.25 * 600 = -450, again a quarter of the way.
    setContainerOffset((V - L) + std::max(0.f, std::min(1.f, scrolled)) * range);
    poolRefresh_ = true;
}

// One frame of pool work: add a prototype if needed, fit the container, release rows that left the
// view, then fill those that entered it. The order matters, since positions depend on the length
// and entering rows reuse the wrappers just released.
void UIListView::poolUpdate() {
    if (!poolMode_ || !createItem_ || (defaultPrototypeCount_ == 0 && !poolGrows_)) return;
    if (!vertical() && !horizontal()) return;
    auto [first, last] = getCurMinAndMaxIndex();
    int untyped = 0;
    for (int r = first; r <= last; ++r)
        if (rowType_[size_t(r)] < 0) ++untyped;
    // Adds at most one default prototype per frame, which spreads the cost. Six visible untyped
    // rows with four prototypes need two frames. Typed rows are not counted and get no prototypes
    // here.
    if (untyped > defaultPrototypeCount_) {
        const float o = containerOffset();
        itemPoolModeCreatePrototypeItem(-1);
        // Puts the scroll position back to what it was before the new wrapper was added to the
        // list view.
        setContainerOffset(o);
        poolRefresh_ = true;
    }
    sizePoolContainer(true);
    if (poolRefresh_) forceRefreshInPoolMode();
    // A new prototype size or container length can change which rows are visible, so the range is
    // read again.
    std::tie(first, last) = getCurMinAndMaxIndex();
    // Frees the rows outside the range. erase() returns the next iterator, which keeps the loop
    // valid while entries are removed.
    for (auto it = inUse_.begin(); it != inUse_.end();) {
        if (it->first < first || it->first > last || it->second->row != it->first) {
            releaseWrapper(it->second);
            it = inUse_.erase(it);
        } else {
            ++it;
        }
    }
    const float cross = horizontal() ? listView_->getContentSize().height : listView_->getContentSize().width;
    for (int r = first; r <= last; ++r) {
        if (inUse_.count(r)) continue;
        PoolWrapper* w = takeFreeWrapper(rowType_[size_t(r)]);
        // No free wrapper of this type: the row stays empty for now and is tried again in the next
        // frame.
        if (!w) continue;
        const float pos = getItemContainerPosXorYByIndex(r);
        const Size s = w->node->getContentSize();
        // Wrappers have their anchor at (0, 0), so pos is used directly; across the scrolling
        // direction they are centred in the view.
        if (horizontal()) w->node->setPosition(Vec2(pos, (cross - s.height) / 2));
        else w->node->setPosition(Vec2((cross - s.width) / 2, pos));
        w->node->setVisible(true);
        w->row = r;
        // Registered before the fill callback runs, so getItemByIndexInPoolMode(r) already finds
        // the item inside it. The callback runs when a row receives a wrapper, not on every frame.
        inUse_[r] = w;
        if (fillItem_) fillItem_(w->item, r);
    }
}

// ---------------------------------------------------------------- frames and events

void UIListView::addDeferredItem(std::function<void()> task) {
    // Empty functions are dropped here, so update() can call each queued task without testing it.
    if (!task) return;
    deferredItems_.push_back(std::move(task));
    deferredActive_ = true;
}

// Pool mode does its row work and returns, so deferred tasks run only in the ordinary mode.
void UIListView::update(float) {
    if (poolMode_) {
        poolUpdate();
        return;
    }
    if (!deferredActive_) return;
    // Runs at least one task per frame even when deferredPerFrame_ is zero or negative, so the
    // queue cannot stall.
    for (int i = 0; i < std::max(1, deferredPerFrame_) && !deferredItems_.empty(); ++i) {
        // The task leaves the queue before it runs, so it may itself add further deferred items.
        std::function<void()> task = std::move(deferredItems_.front());
        deferredItems_.pop_front();
        task();
    }
    if (deferredItems_.empty()) {
        // Cleared before the callback, which may therefore queue a new batch; the callback runs
        // again when that batch is done.
        deferredActive_ = false;
        if (loadingCompleteCallback_) loadingCompleteCallback_();
    }
}

void UIListView::addEventListener(engine::ui::ScrollView::EventCallback callback) {
    if (listView_) listView_->addEventListener(std::move(callback));
}

// Gives each wrapper present at the time of the call a scheduled check that hides it outside the
// view. Wrappers inserted later have none until this is called again.
void UIListView::doSetAllChildDetectVisble() {
    if (!listView_) return;
    for (Layout* w : itemLayouts_) {
        engine::RefPtr<Layout> keep(w);
        w->schedule(
            [this, w](float) {
                const Vec2 o = listView_->getInnerContainerPosition();
                const Rect b = w->getBoundingBox();
                const Size view = listView_->getContentSize();
                // The wrapper's box is in container coordinates; adding the container position
                // brings it into those of the view.
                const Rect inView(b.origin.x + o.x, b.origin.y + o.y, b.size.width, b.size.height);
                w->setVisible(inView.intersectsRect(Rect(0, 0, view.width, view.height)));
            },
            "__check__");
    }
}

// Applies the element's current size to the inner list, then the position that depends on it. In
// pool mode the list returns to its start, because the view length may have changed.
void UIListView::onFormReadyLogic() {
    UIBase::onFormReadyLogic();
    if (!listView_) return;
    listView_->setContentSize(getContentSize());
    setAnchorType(anchorType_);
    listView_->forceDoLayout();
    if (poolMode_) sizePoolContainer(false);
}

void UIListView::alignWith(bool verticalAlign, UIBase* first, UIBase* second) {
    UIBase::alignWith(verticalAlign, first, second);
    if (listView_) listView_->setContentSize(getContentSize());
    setAnchorType(anchorType_);
}

void UIListView::onExit() {
    ui().removeUIRefreshByNameFunction(this);
    UIBase::onExit();
}

// ---------------------------------------------------------------- UIScrollView

UIScrollView::UIScrollView(const Size& viewSize, Direction direction) : viewSize_(viewSize), direction_(direction) {}

// The inner scroll view has to exist before setDirection() and the settings after it, which would
// otherwise have no effect. The qualified addChild() keeps it out of the list of laid-out items.
bool UIScrollView::init() {
    if (!UIBase::init()) return false;
    scroll_ = engine::ui::ScrollView::create();
    if (!scroll_) return false;
    scroll_->setContentSize(viewSize_);
    engine::Node::addChild(scroll_);
    UIBase::setContentSize(viewSize_);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setDirection(direction_);
    scroll_->setInertiaScrollEnabled(true);
    scroll_->setBounceEnabled(true);
    scroll_->setSwallowTouches(false);
    return true;
}

void UIScrollView::setDirection(Direction d) {
    direction_ = d;
    using SD = engine::ui::ScrollView::Direction;
    if (scroll_) scroll_->setDirection(d == Vertical ? SD::VERTICAL : d == Horizontal ? SD::HORIZONTAL : d == Both ? SD::BOTH : SD::NONE);
}
void UIScrollView::setInertiaScrollEnabled(bool on) {
    if (scroll_) scroll_->setInertiaScrollEnabled(on);
}
void UIScrollView::setBounceEnabled(bool on) {
    if (scroll_) scroll_->setBounceEnabled(on);
}
void UIScrollView::setScrollBarEnabled(bool on) {
    if (scroll_) scroll_->setScrollBarEnabled(on);
}
void UIScrollView::setInnerContainerSize(const Size& s) {
    if (scroll_) scroll_->setInnerContainerSize(s);
}
void UIScrollView::setInnerContainerPosition(const Vec2& p) {
    if (scroll_) scroll_->setInnerContainerPosition(p);
}
Vec2 UIScrollView::getInnerContainerPosition() const { return scroll_ ? scroll_->getInnerContainerPosition() : Vec2(); }
Size UIScrollView::getInnerContainerSize() const { return scroll_ ? scroll_->getInnerContainerSize() : Size(); }

// This and the next two overloads end in addChild(child, z), the one that decides where the child
// goes.
void UIScrollView::addChild(Node* child) { addChild(child, child ? child->getLocalZOrder() : 0); }
void UIScrollView::addChild(Node* child, int z, int tag) {
    if (child) child->setTag(tag);
    addChild(child, z);
}
void UIScrollView::addChild(Node* child, int z, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, z);
}
void UIScrollView::addChild(Node* child, int z) {
    if (!child) return;
    // Without an inner view, or for the inner view itself, the child goes directly on this node
    // and takes no part in the layout.
    if (!scroll_ || child == scroll_) {
        engine::Node::addChild(child, z);
        return;
    }
    scroll_->addChild(child, z);
    // The order of adding is the order in which doLayout() places the items.
    items_.push_back(child);
    if (autoLayout) doLayout();
}

// A node that is not in items_ is treated as a direct child of this one. Removing an item closes
// the gap at once, whatever autoLayout says.
void UIScrollView::removeChild(Node* child, bool cleanup) {
    auto it = std::find(items_.begin(), items_.end(), child);
    if (it == items_.end()) {
        engine::Node::removeChild(child, cleanup);
        return;
    }
    items_.erase(it);
    scroll_->removeChild(child, cleanup);
    doLayout();
}

// Empties the inner view and not this node, so scroll_ itself stays usable.
void UIScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (scroll_) scroll_->removeAllChildrenWithCleanup(cleanup);
    items_.clear();
}

void UIScrollView::setContentSize(const Size& s) {
    UIBase::setContentSize(s);
    // doLayout() reads viewSize_, but is not called here; existing items keep their places until
    // the next layout.
    viewSize_ = s;
    if (scroll_) scroll_->setContentSize(s);
}

void UIScrollView::setSwallowTouches(bool on) {
    if (scroll_) scroll_->setSwallowTouches(on);
}
bool UIScrollView::isSwallowTouches() const { return scroll_ && scroll_->isSwallowTouches(); }

// Splits the items into lines of itemsPerLine, measures the lines, sizes the container and then
// positions the items. Five items with two per line give lines of 2, 2 and 1.
void UIScrollView::doLayout() {
    if (!scroll_) return;
    const int per = std::max(1, itemsPerLine);
    // Vertical and None stack horizontal lines from the top down; Horizontal and Both place
    // columns from left to right.
    const bool rows = direction_ == Vertical || direction_ == None;
    std::vector<std::vector<Node*>> lines;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i % size_t(per) == 0) lines.emplace_back();
        lines.back().push_back(items_[i]);
    }
    const Size view = viewSize_;
    float total = 0;
    std::vector<float> lineLen, lineThick;
    for (auto& line : lines) {
        float along = 0, thick = 0;
        for (Node* n : line) {
            const Size s = n->getContentSize();
            along += (rows ? s.width : s.height);
            thick = std::max(thick, rows ? s.height : s.width);
        }
        along += itemMargin * float(line.size() > 0 ? line.size() - 1 : 0);
        lineLen.push_back(along);
        lineThick.push_back(thick);
        total += thick;
    }
    if (!lines.empty()) total += itemMargin * float(lines.size() - 1);
    // The container is never smaller than the view, so a few items still start at the top or left
    // edge.
    if (rows) scroll_->setInnerContainerSize(Size(view.width, std::max(total, view.height)));
    else scroll_->setInnerContainerSize(Size(std::max(total, view.width), view.height));
    const Size inner = scroll_->getInnerContainerSize();
    float cursor = rows ? inner.height : 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const float across = rows ? inner.width : inner.height;
        // Alignment 1 centres and 2 moves to the far end; other values start at zero. For a line
        // of 100 in a width of 300 the starts are 100, 200 and 0.
        float start = lineAlignment == 1 ? (across - lineLen[l]) / 2 : lineAlignment == 2 ? across - lineLen[l] : 0;
        // In columns start is measured from the top, so the ends swap: 2 begins at the top, and
        // values other than 1 and 2 end at the bottom.
        if (!rows && lineAlignment != 1) start = lineAlignment == 2 ? 0 : across - lineLen[l];
        for (Node* n : lines[l]) {
            const Size s = n->getContentSize();
            const Vec2 a = n->getAnchorPoint();
            if (rows) {
                // Centres the item in the line's thickness, then adds the anchor's share. With
                // cursor 300, thickness 60, height 40 and anchor 0.5, y is 300 - 30 - 20 + 20 =
                // 270, the middle of the line.
                n->setPosition(Vec2(start + s.width * a.x, cursor - lineThick[l] / 2 - s.height / 2 + s.height * a.y));
                start += s.width + itemMargin;
            } else {
                n->setPosition(Vec2(cursor + lineThick[l] / 2 - s.width / 2 + s.width * a.x,
                                    inner.height - start - s.height + s.height * a.y));
                start += s.height + itemMargin;
            }
        }
        // Lines move downwards and columns to the right, by their own thickness plus the margin.
        cursor += rows ? -(lineThick[l] + itemMargin) : (lineThick[l] + itemMargin);
    }
}

}  // namespace fw
