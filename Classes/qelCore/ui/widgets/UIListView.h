#pragma once
// fw::UIListView (type 8): the scrolling list of the forms. It wraps an engine list (fw::CustomListView)
// and adds: adoption of the elements the layout puts inside it (in z order), item wrappers that keep
// each element's anchor placement, pause / resume by manager events, the tutorial lock, deferred item
// builds, and a pool mode that shows a long list with a few recycled item nodes (rows run from the top
// of a vertical container and from the right end of a horizontal one).
// fw::UIScrollView: a code-built scroll container that lays its children out in lines.
#include <deque>
#include <memory>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIData.h"
#include "qelCore/ui/UIManager.h"

namespace fw {

class CustomListView : public engine::ui::ListView {
public:
    static CustomListView* create();
    // Custom snapping replaces the engine's item search after a release and for the inertia.
    void setCustomSnapping(bool on) { customSnapping_ = on; }
    bool isCustomSnapping() const { return customSnapping_; }
    // The nodes snapping picks from (the pool's wrappers); empty: the list's items.
    std::function<std::vector<engine::Node*>()> snapCandidates;
    // Of the nodes, the one whose anchor point (left + width x anchor.x, bottom + height x anchor.y, in
    // container coordinates) is nearest to target; the first one on ties; null for none.
    static engine::Node* getClosestItemToPositionByTraverse(const std::vector<engine::Node*>& nodes,
                                                            const engine::Vec2& target, const engine::Vec2& anchor);
    engine::Node* getClosestItemToPositionByTraverse(const engine::Vec2& target, const engine::Vec2& anchor) const;
    void startAutoScrollToDestination(const engine::Vec2& destination, float seconds, bool attenuated);
    // Where a container at `position` would snap to (the magnetic point on the nearest item, bounded).
    bool snapDestination(const engine::Vec2& position, engine::Vec2& out) const;

protected:
    void handleReleaseLogic(engine::Touch* touch) override;
    void startAttenuatingAutoScroll(const engine::Vec2& deltaMove, const engine::Vec2& initialVelocity) override;

private:
    std::vector<engine::Node*> candidates() const;
    bool customSnapping_ = false;
};

class UIListView : public CreateSimpleT<UIListView, UIBase> {
public:
    using CreateItem = std::function<engine::Node*()>;
    using FillItem = std::function<void(engine::Node*, int)>;
    static constexpr const char* kPauseEvent = "_UIListViewPauseScrollEvent_";
    static constexpr const char* kResumeEvent = "_UIListViewResumeScrollEvent_";

    UIListView() = default;
    UIListView(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;

    void pushBackCustomItem(UIBase* item);
    void insertCustomItem(UIBase* item, int index);
    void pushBackCustomItem(engine::Node* item);
    void insertCustomItem(engine::Node* item, int index);
    void forceDoLayout();
    engine::ui::Layout* getInnerContainer() const;
    void jumpToItem(int index, const engine::Vec2& positionInView, const engine::Vec2& itemAnchor);
    void jumpToPercent(float percent);
    void scrollToPercent(float percent, float seconds, bool attenuated);
    void scrollToItem(int index, float seconds, const engine::Vec2& positionInView, const engine::Vec2& itemAnchor);
    // 0 at the start, 100 at the end; 0 when the content fits the view.
    float getCurrentScrollPercent() const;
    float getLengthOfListview() const;
    float getItemContainerPosXorYByIndex(int row) const;
    int getItemIndexByContainerPos(const engine::Vec2& p) const;
    int getItemTypeByPosIndex(int row) const;
    std::pair<int, int> getCurMinAndMaxIndex() const;

    void setUseItemPoolMode(bool usePool, bool grow, int prototypes, int rowCount, CreateItem create, FillItem fill,
                            int preAdd);
    void setItemPoolAllShowCount(int rows);
    void itemPoolModeCreatePrototypeItem(int type);
    void preAddLayoutItemsCount(int count);
    void clearDataInPoolMode();
    void forceRefreshInPoolMode();
    engine::Node* getItemByIndexInPoolMode(int row) const;
    // Rows of an item type (pool mode): their creator, and the rows that use it.
    void setPoolItemType(int type, CreateItem create, std::vector<int> rows);
    int getPoolItemNodeCount() const { return int(wrappers_.size()); }
    int getPoolInUseCount() const { return int(inUse_.size()); }

    void addDeferredItem(std::function<void()> task);
    void setDeferredPerFrame(int n) { deferredPerFrame_ = n; }
    void setLoadingCompleteCallback(std::function<void()> fn) { loadingCompleteCallback_ = std::move(fn); }
    bool isLoadingAllItemComplete() const { return !deferredActive_; }
    void addEventListener(engine::ui::ScrollView::EventCallback callback);
    void doSetAllChildDetectVisble();

    CustomListView* getListView() const { return listView_; }
    const std::vector<engine::ui::Layout*>& getItemLayouts() const { return itemLayouts_; }

    void update(float dt) override;
    void onFormReadyLogic() override;
    void onChildCreateComplete() override;
    void setAnchorType(UIAnchorType type) override;
    void alignWith(bool vertical, UIBase* first, UIBase* second) override;
    void onExit() override;

private:
    struct PoolWrapper {
        engine::Node* node = nullptr;  // a plain node in the list's container (not a laid-out item)
        engine::Node* item = nullptr;
        int type = -1;
        int row = -1;
    };
    bool vertical() const;
    engine::Vec2 innerOrigin(UIAnchorType type) const;
    bool horizontal() const;
    float viewLength() const;
    float containerOffset() const;
    void setContainerOffset(float o);
    float rowSize(int row) const;
    void rebuildRows();
    // The offset of row i from the container's far end (top / right), without the row itself.
    float rowStart(int row) const;
    void addWrapper(engine::ui::Layout* wrapper, int index);
    void placeInWrapper(engine::Node* wrapper, engine::Node* item, int anchorType);
    PoolWrapper* takeFreeWrapper(int type);
    void releaseWrapper(PoolWrapper* w);
    void sizePoolContainer(bool keepPosition);
    void poolUpdate();

    CustomListView* listView_ = nullptr;
    std::vector<engine::ui::Layout*> itemLayouts_;
    std::deque<std::function<void()>> deferredItems_;
    int deferredPerFrame_ = 1;
    bool deferredActive_ = false;
    std::function<void()> loadingCompleteCallback_;
    engine::Node* timer_ = nullptr;

    bool poolMode_ = false;
    bool poolGrows_ = false;
    int defaultPrototypeCount_ = 0;
    int poolItemCount_ = 0;
    engine::Size defaultItemSize_;
    CreateItem createItem_;
    FillItem fillItem_;
    std::map<int, std::vector<int>> typeRows_;
    std::map<int, CreateItem> typeCreators_;
    std::map<int, engine::Size> typeSizes_;
    std::vector<int> rowType_;         // by row: -1 default
    std::vector<float> rowPrefix_;     // sizes of rows 0..i-1
    std::vector<std::unique_ptr<PoolWrapper>> wrappers_;
    std::unordered_map<int, PoolWrapper*> inUse_;  // row -> wrapper
    std::map<int, std::vector<PoolWrapper*>> free_;
    bool poolRefresh_ = false;
    float margin_ = 0;
    UISourceControlData data_;
};

class UIScrollView : public CreateSimpleT<UIScrollView, UIBase> {
public:
    enum Direction : int32_t { None = 0, Vertical = 1, Horizontal = 2, Both = 3 };
    UIScrollView() = default;
    UIScrollView(const engine::Size& viewSize, Direction direction);
    bool init() override;

    void setDirection(Direction d);
    void setInertiaScrollEnabled(bool on);
    void setBounceEnabled(bool on);
    void setScrollBarEnabled(bool on);
    void setInnerContainerSize(const engine::Size& s);
    void setInnerContainerPosition(const engine::Vec2& p);
    engine::Vec2 getInnerContainerPosition() const;
    engine::Size getInnerContainerSize() const;
    void doLayout();
    void addChild(engine::Node* child) override;
    void addChild(engine::Node* child, int z) override;
    void addChild(engine::Node* child, int z, int tag) override;
    void addChild(engine::Node* child, int z, const std::string& name) override;
    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setContentSize(const engine::Size& s) override;
    void setSwallowTouches(bool on) override;
    bool isSwallowTouches() const override;

    bool autoLayout = true;
    float itemMargin = 0;
    int32_t itemsPerLine = 1;
    int32_t lineAlignment = 1;
    engine::ui::ScrollView* getScrollView() const { return scroll_; }
    const std::vector<engine::Node*>& getItems() const { return items_; }

private:
    engine::Size viewSize_;
    Direction direction_ = Vertical;
    engine::ui::ScrollView* scroll_ = nullptr;
    std::vector<engine::Node*> items_;
};

}  // namespace fw
