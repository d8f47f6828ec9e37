#pragma once
// Node: the element of the scene graph.
//
// A node owns its children (one reference each). Children are kept sorted by local z order, and by the
// order they were added (or last reordered) within one z; visit() draws the children with negative z
// first, then the node itself (draw()), then the other children.
//
// Geometry: position is where the anchor point sits in the parent's space. The anchor point is relative
// to the content size (0..1); rotation, skew and scale happen about it. Scenes and layers ignore the
// anchor for positioning (their position is their lower-left corner). Rotation angles are degrees,
// clockwise positive seen from the viewer for the z angle (the 2-D rotation); x and y angles turn the node
// in 3-D. The node-to-parent transform is
//     T(position) * Rz * Ry * Rx * Skew * S(scale) * T(-anchorInPoints)
// (with T(position + anchorInPoints) when the anchor is ignored for positioning).
//
// Life: when a node joins a running scene, onEnter() runs on it and then on its children (parents first);
// onEnterTransitionDidFinish() follows the same way. Leaving, onExitTransitionDidStart() and onExit() run
// (the node first, then its children); onExit() calls the exit callback first. A node that is not running
// has its actions, schedules and event listeners paused. Removing with clean-up stops the node's and its
// descendants' actions and schedules and removes their listeners; removing without clean-up keeps them
// paused, and they resume when the node enters a running scene again.
//
// Opacity and colour: each node has its own values and "displayed" values; with cascading enabled on a
// node, its children's displayed values are multiplied by its displayed ones (opacity / 255, colour
// per component / 255). updateColor() tells subclasses to refresh their vertex colours.
//
// Safe removal: a node may remove itself (or be removed) from inside its own action, schedule, event or
// enter/exit callbacks; the engine holds a reference on the node while such callbacks run.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class ActionManager;
class Component;
class EventDispatcher;
class EventListener;
class Renderer;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    // Flags handed down visit() and draw().
    enum : uint32_t { kFlagTransformDirty = 1u << 0, kFlagContentSizeDirty = 1u << 1 };

    static Node* create();
    virtual bool init() { return true; }

    // ---- Tree ----
    // The parent retains a child it takes (and releases it when it lets it go). Adding to a running
    // node runs the child's enter hooks; removing runs its exit hooks and exit callback, and with
    // cleanup also stops its actions and schedules (without cleanup they pause and resume when it is
    // added again). A child that already has a parent is refused with a logged error.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    // Moves the node under another parent at z, without clean-up. When the move does not change whether
    // the node is running (both parents in the scene, or both out of it) no exit or enter hooks run, so
    // its schedules, actions and listeners carry on as they were; otherwise the hooks of the change run.
    // False (nothing moved) for a null parent, the node itself or one of its descendants.
    bool moveToParent(Node* newParent, int z);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in their current order (sorted by z at the latest when visited, or by sortAllChildren()).
    const std::vector<Node*>& getChildren() const {
        compactChildren();
        return children_;
    }
    size_t getChildrenCount() const { return children_.size() - childHoles_; }
    Node* getParent() const { return parent_; }
    // The scene this node is in, or null.
    Scene* getScene() const;
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    // Kept for renderers that sort; the visit itself draws in tree order.
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(void* p) { userData_ = p; }
    void* getUserData() const { return userData_; }
    void setUserObject(Ref* obj) { userObject_ = obj; }
    Ref* getUserObject() const { return userObject_.get(); }

    // ---- Geometry ----
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void getPosition(float* x, float* y) const { *x = position_.x; *y = position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Position relative to the parent's content size (0..1).
    void setNormalizedPosition(const Vec2& p);
    void setPositionZ(float z);
    float getPositionZ() const { return positionZ_; }

    virtual void setAnchorPoint(const Vec2& p);
    const Vec2& getAnchorPoint() const { return anchor_; }
    const Vec2& getAnchorPointInPoints() const { return anchorInPoints_; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    void setScaleZ(float s);
    // The x scale (the common scale of both axes when they are equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    float getScaleZ() const { return scaleZ_; }
    // 2-D rotation (the z angle), degrees clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_.z; }
    // 3-D angles in degrees: x and y tilt the node, z is the 2-D rotation.
    virtual void setRotation3D(const Vec3& degrees);
    const Vec3& getRotation3D() const { return rotation_; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Transforms. Node space: the node's own (lower-left of the content at 0,0). World: the scene's.
    virtual const Mat4& getNodeToParentTransform() const;
    Mat4 getParentToNodeTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    // Overrides the computed node-to-parent transform (until cleared with setAdditionalTransform(nullptr)).
    void setAdditionalTransform(const Mat4* m);
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space (axis-aligned around the transformed content).
    virtual Rect getBoundingBox() const;

    // ---- Opacity and colour ----
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // ---- Life ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of the node and its descendants and removes their listeners.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    void setOnEnterCallback(std::function<void()> fn) { onEnterCallback_ = std::move(fn); }
    void setOnExitCallback(std::function<void()> fn) { onExitCallback_ = std::move(fn); }

    // ---- Drawing ----
    // Visits the subtree: skips invisible nodes, computes the model-view, draws in z order.
    virtual void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Adds this node's own commands (nothing for a plain node).
    virtual void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) {}
    // The model-view of the last visit.
    const Mat4& getModelViewTransform() const { return modelView_; }

    // ---- Actions ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    void setActionManager(ActionManager* am);
    ActionManager* getActionManager() const { return actionManager_; }

    // ---- Schedules (the node is the target) ----
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // The per-frame update called when scheduleUpdate() was called.
    virtual void update(float dt) {}
    // Keyed timers (see Scheduler for the meaning of interval, repeat and delay).
    void schedule(std::function<void(float)> fn, const std::string& key);  // every frame
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    void setScheduler(Scheduler* s);
    Scheduler* getScheduler() const { return scheduler_; }
    // Pauses / resumes the node's actions, schedules and listeners.
    virtual void pause();
    virtual void resume();

    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

    // ---- Components ----
    // A component shares the node's life: onAdd when added, onEnter / onExit with the node's (after the
    // node's own enter, before its exit), onRemove when removed or when the node goes. The node retains
    // it; names are unique per node (a second component of one name is refused).
    bool addComponent(Component* component);
    Component* getComponent(const std::string& name) const;
    bool removeComponent(const std::string& name);
    bool removeComponent(Component* component);
    void removeAllComponents();

    // Nodes drawn by this one that are not in its child list (a widget's own parts), sorted by z; the
    // event dispatcher orders their listeners as they are drawn. A plain node has none.
    virtual const std::vector<Node*>* getProtectedChildren() const { return nullptr; }

    // Order of arrival, used to keep children with one z in the order they were added.
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // Walks over many nodes (a scene of thousands of children does not fit the caches) ask for a node's
    // memory a few nodes ahead: what the enter, exit and clean-up walks and the destructor read, and what
    // a visit reads and writes.
    void prefetchForLife() const {
        __builtin_prefetch(this, 1);
        __builtin_prefetch(&running_, 1);
        __builtin_prefetch(&onExitCallback_);
        __builtin_prefetch(&scheduler_);
        __builtin_prefetch(&components_);
        __builtin_prefetch(&listeners_);
    }
    void prefetchForVisit() const {
        // Everything from the start up to the model-view (see the order of the fields).
        const char* p = reinterpret_cast<const char*>(this);
        const char* end = reinterpret_cast<const char*>(&modelView_ + 1);
        for (; p < end; p += 64) __builtin_prefetch(p, 1);
        __builtin_prefetch(end - 1, 1);
    }

    Node();
    ~Node() override;

protected:
    // Called when the displayed colour or opacity changed (refresh vertex colours).
    virtual void updateColor() {}
    void markTransformDirty() { transformDirty_ = true; inverseDirty_ = true; }
    // Computes the node's model-view from the parent's and returns the flags for its children.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    // Removal leaves a null slot in children_ (so removing n children costs O(n), not O(n^2)); every
    // reader of the list closes the slots first. Subclasses that walk children_ call this (or
    // sortAllChildren(), which does) before they read it.
    void compactChildren() const {
        if (childHoles_) closeChildHoles();
    }
    // For nodes that keep parts outside the child list: links (or unlinks, with null) a part to its owner
    // so that transforms, the scene and removal find the owner.
    static void setParentLink(Node* part, Node* owner) { part->parent_ = owner; }

    // The fields are in the order a tick reads them (a big scene does not fit the caches, so every cache
    // line a node spreads over costs a memory read per pass). First, on the node's first cache line with
    // the object's header: what an action's step and the per-frame update read and write (position,
    // opacity, colour, the dirty flags, the tree's links). Then the rest of the geometry and the two
    // matrices a visit writes; what the tick does not read follows.
    int localZ_ = 0;
    Node* parent_ = nullptr;
    Vec2 position_;
    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    Color3B color_, displayedColor_;
    bool visible_ = true;
    bool running_ = false;
    mutable bool transformDirty_ = true;
    mutable bool inverseDirty_ = true;
    bool transformUpdated_ = true;
    bool contentSizeDirty_ = true;
    bool ignoreAnchor_ = false;
    bool exiting_ = false;  // its exit hooks run for a removal
    bool reorderDirty_ = false;
    bool useAdditional_ = false;
    // Retained; null slots are removed children not yet closed (see compactChildren()).
    mutable std::vector<Node*> children_;
    mutable size_t childHoles_ = 0;
    float globalZ_ = 0.f;
    float positionZ_ = 0.f;
    Vec2 anchor_;
    Vec2 anchorInPoints_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f, scaleZ_ = 1.f;
    Vec3 rotation_;
    float skewX_ = 0.f, skewY_ = 0.f;
    mutable Mat4 transform_;
    Mat4 modelView_;

    mutable size_t indexInParent_ = 0;  // its slot in parent_->children_
    int tag_ = kInvalidTag;
    std::string name_;
    uint64_t orderOfArrival_ = 0;
    Mat4 additional_;

    void* userData_ = nullptr;
    RefPtr<Ref> userObject_;
    std::function<void()> onEnterCallback_, onExitCallback_;

    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    std::vector<Component*> components_;  // retained
    // The event dispatcher's book of the listeners bound to this node: the first of a list threaded
    // through them (the node finds its listeners without a look-up, and holds no list of its own).
    EventListener* listeners_ = nullptr;

    friend class EventDispatcher;

private:
    void closeChildHoles() const;
    // The slot of a child in children_, or npos when it is not a child of this node.
    size_t slotOf(const Node* child) const;
};

// Creates a T with its init(), autoreleased; null (and the object deleted) when init() fails.
template <class T, class... Args>
T* createNode(Args&&... args) {
    return createInit(new T(), [&](T& n) { return n.init(std::forward<Args>(args)...); });
}

}  // namespace engine
