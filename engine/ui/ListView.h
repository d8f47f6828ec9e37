#pragma once
// ListView: a scroll view that lays its items out in one line, vertically (from the top down) or
// horizontally (from the left), separated by the items margin and aligned across the line by the
// gravity. Items are widgets; their place follows their anchor point and scaled content size.
//
// Layout happens when the list is next drawn (or at once with forceDoLayout / doLayout, and before
// every jump or scroll to an item); it costs time in proportion to the item count, so a list does it
// only when items or sizes changed. Drawing visits only the items that overlap the view (found by a
// binary search over the laid-out places), so a list of any length costs about the same per frame.
//
// Magnetic snapping: after a drag (and at the end of the inertia it would run) the item nearest to a
// point of the view comes to rest on that point: CENTER the view's centre, LEFT / RIGHT / TOP / BOTTOM
// the middle of that edge, BOTH_END the edge the drag went towards (a drag up or left shows the next
// items: the bottom or right edge). Unless out-of-boundary positions are allowed, a snap that would
// leave the container outside its bounds stops at the bound.
//
// Subclasses can replace what a release does (handleReleaseLogic) and where the inertia goes
// (startAttenuatingAutoScroll), and use startAutoScrollToDestination to get there.
#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {
namespace ui {

class ListView : public ScrollView {
public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
    enum class MagneticType { NONE, CENTER, BOTH_END, LEFT, RIGHT, TOP, BOTTOM };
    using ListViewCallback = std::function<void(Ref* sender, EventType type)>;

    static constexpr float kMagneticSeconds = 0.3f;  // a snap without inertia

    static ListView* create();
    ListView();
    ~ListView() override;
    bool init() override;

    // Only VERTICAL and HORIZONTAL lay items out; the others are refused.
    void setDirection(Direction direction) override;

    // ---- Items ----
    // The model that pushBackDefaultItem / insertDefaultItem clone.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return model_.get(); }
    void pushBackDefaultItem();
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    // An index past the end appends; a negative one inserts first.
    void insertCustomItem(Widget* item, ssize_t index);
    void removeLastItem();
    void removeItem(ssize_t index);
    void removeAllItems();
    Widget* getItem(ssize_t index) const;
    const std::vector<Widget*>& getItems() const { return items_; }
    // -1 when the widget is not an item.
    ssize_t getIndex(Widget* item) const;

    void setGravity(Gravity gravity);
    Gravity getGravity() const { return gravity_; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setPadding(float left, float top, float right, float bottom);
    float getLeftPadding() const { return padLeft_; }
    float getTopPadding() const { return padTop_; }
    float getRightPadding() const { return padRight_; }
    float getBottomPadding() const { return padBottom_; }

    // Lays the items out if anything changed; forceDoLayout always does.
    void doLayout();
    void forceDoLayout();
    void requestDoLayout() { layoutDirty_ = true; }

    // ---- Moving to items ----
    // Puts the item's point itemAnchorPoint (0..1 of its size) on the view's point positionRatioInView,
    // as near as the bounds allow.
    void jumpToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec = 1.0f);
    // The item whose anchor point is nearest to target (a point of the inner container); null for none.
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const;
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) const;
    Widget* getCenterItemInCurrentView() const;
    Widget* getTopmostItemInCurrentView() const;
    Widget* getBottommostItemInCurrentView() const;
    Widget* getLeftmostItemInCurrentView() const;
    Widget* getRightmostItemInCurrentView() const;
    // The items that overlap the view now: [first, last]; false when none.
    bool getVisibleItemRange(ssize_t& first, ssize_t& last) const;

    ssize_t getCurSelectedIndex() const { return selected_; }
    void setCurSelectedIndex(ssize_t index);

    void setMagneticType(MagneticType type) { magnetic_ = type; }
    MagneticType getMagneticType() const { return magnetic_; }
    void setMagneticAllowedOutOfBoundary(bool allowed) { magneticOut_ = allowed; }
    bool getMagneticAllowedOutOfBoundary() const { return magneticOut_; }

    using ScrollView::addEventListener;
    void addEventListener(ListViewCallback callback) { listCallback_ = std::move(callback); }

    // Widgets added as children become items; other nodes are drawn in the container as they are.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // Draws the items inside the view (and the container's other nodes); called by the inner container.
    void visitItems(Renderer& renderer, const Mat4& containerTransform, uint32_t flags);
    // How many items the last frame drew.
    size_t getLastVisitedItemCount() const { return lastVisited_; }

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void handleReleaseLogic(Touch* touch) override;
    void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;
    bool isAutoScrollOutOfBoundaryAllowed() const override;
    void adaptRenderers() override;
    void onSizeChanged() override;

    // The point of the view (0..1 of its size) the magnetic type snaps to.
    Vec2 getAnchorPointByMagneticType(MagneticType type) const;
    // The container position that puts the item's anchor point on the view's ratio point (other axis kept).
    Vec2 calculateItemDestination(const Vec2& positionRatioInView, Widget* item, const Vec2& itemAnchorPoint) const;
    // Where a container at containerPosition would snap to, bounded unless allowed out.
    Vec2 magneticDestinationFor(const Vec2& containerPosition) const;
    void startMagneticScroll();
    Vec2 clampToBounds(const Vec2& containerPosition) const;
    void dispatchListEvent(EventType type);

    std::vector<Widget*> items_;        // retained (also children of the inner container)
    std::vector<Node*> plainChildren_;  // non-item nodes of the container
    RefPtr<Widget> model_;
    Gravity gravity_ = Gravity::CENTER_HORIZONTAL;
    float margin_ = 0;
    float padLeft_ = 0, padTop_ = 0, padRight_ = 0, padBottom_ = 0;
    MagneticType magnetic_ = MagneticType::NONE;
    bool magneticOut_ = false;
    bool layoutDirty_ = true;
    ssize_t selected_ = -1;
    ListViewCallback listCallback_;
    // Laid-out places along the list's axis, per item: [low, high] in container coordinates.
    std::vector<float> low_, high_;
    size_t lastVisited_ = 0;

    Layout* createInnerContainer() override;

private:
    void detachItem(size_t index, bool cleanup);
};

}  // namespace ui
}  // namespace engine
