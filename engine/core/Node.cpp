/*
 * Keeps the parent and child links of the scene graph, turns a node's geometry into matrices, and
 * passes its actions, timers and listeners on to managers it shares with other nodes. Adding goes
 * through insertChild(); a removal leaves a null slot in children_ that is closed later, so code
 * here either skips nulls or compacts the list first. Geometry setters store a value and raise
 * dirty flags; the matrix is built when someone asks for it, and visit() combines it with the
 * parent's on the way down. The enter, exit and clean-up walks run over a retained snapshot of the
 * children, because hooks may change the tree under them. After an add, compaction or sort, a
 * child's indexInParent_ must match its slot, since removal finds the child through it.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Component.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"

namespace engine {
namespace {
// One counter for all nodes, so a number handed out later is larger whichever parent the node goes
// to. Construction, insertChild() and reorderChild() take from it.
uint64_t g_arrival = 0;
// How many children ahead a visit asks for a child's memory.
constexpr size_t kVisitAhead = 4;

// Sort order within one parent: z first, then arrival. With z/arrival pairs 0/9, 0/7 and -1/12 the
// result is -1/12, 0/7, 0/9. Both pointers are dereferenced, so null slots must be gone before a
// sort.
bool childLess(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}
}  // namespace

Node* Node::create() { return createNode<Node>(); }

// The three managers are kept as plain pointers without a reference, and the methods below test
// them for null before use. The arrival number given here is replaced when the node is added to a
// parent.
Node::Node() {
    Director& d = Director::getInstance();
    scheduler_ = d.getScheduler();
    actionManager_ = d.getActionManager();
    eventDispatcher_ = d.getEventDispatcher();
    orderOfArrival_ = ++g_arrival;
}

Node::~Node() {
    // Runs first, while the managers and the child list are still in place for the components'
    // exit and removal hooks.
    removeAllComponents();
    // Whatever still points at this node forgets it now.
    if (actionManager_) actionManager_->removeAllActionsFromTarget(this);
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
    if (eventDispatcher_) eventDispatcher_->removeEventListenersForTarget(this, false);
    for (size_t i = 0, n = children_.size(); i < n; ++i) {
        if (i + 4 < n && children_[i + 4]) children_[i + 4]->prefetchForLife();
        Node* c = children_[i];
        if (!c) continue;
        // A child that someone else still retains outlives this node, so its link must be cleared
        // before the reference is dropped or it would point at freed memory.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
}

// ---- Tree ----

void Node::addChild(Node* child) {
    // The null test has to come before the child's own z is read for the full overload.
    if (!child) return;
    addChild(child, child->localZ_);
}

// The other overloads end here. The checks all come before the first change, so a refused child
// leaves both nodes' links as they were.
void Node::addChild(Node* child, int z) {
    if (!child) {
        logError("Node::addChild: null child");
        return;
    }
    if (child->parent_) {
        logError("Node::addChild: the child already has a parent");
        return;
    }
    if (child == this) {
        logError("Node::addChild: a node cannot be its own child");
        return;
    }
    // The root of this very tree has no parent and so passes the parent check above. Taking it as
    // a child would close a loop, and walks up parent_, such as getScene(), would not end.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child) {
            logError("Node::addChild: the child is an ancestor of this node");
            return;
        }
    }
    insertChild(child, z);
    if (running_) {
        child->onEnter();
        // onEnter() runs user code that may have removed the child or taken this node out of the
        // scene, so both are tested again before the second hook.
        if (child->parent_ == this && running_) child->onEnterTransitionDidFinish();
    }
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    // Set before the add, so the enter hooks can already find the child by its tag.
    child->tag_ = tag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, z);
}

// The bare link step, without checks or hooks, shared by addChild() and moveToParent(). The caller
// makes sure that the child is not null, has no parent and is not an ancestor. The reference taken
// here is the one the list owns.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    child->orderOfArrival_ = ++g_arrival;
    child->markTransformDirty();
    child->transformUpdated_ = true;
    // Close the slots of removed children once they are half the list (amortised O(1) per removal).
    if (childHoles_ * 2 > children_.size()) closeChildHoles();
    // Comparing with the last child is enough: the new arrival number is the highest, so the order
    // breaks only when the new z is lower. After a last z of 5, adding z 5 keeps the list sorted
    // and adding z 3 marks it for sorting.
    if (!children_.empty() && children_.back() && childLess(child, children_.back())) reorderDirty_ = true;
    if (!children_.empty() && !children_.back()) reorderDirty_ = true;  // ordered again when the holes close
    child->indexInParent_ = children_.size();
    children_.push_back(child);
    if (eventDispatcher_) eventDispatcher_->markSceneGraphDirty();
}

// Finds the slot in constant time from the index stored in the child, then confirms it by
// comparing the pointer, so an outdated index reads as "not here" and not as another child's slot.
size_t Node::slotOf(const Node* child) const {
    if (!child || child->parent_ != this) return static_cast<size_t>(-1);
    const size_t i = child->indexInParent_;
    if (i < children_.size() && children_[i] == child) return i;
    // Parts that a subclass links to itself (setParentLink) have a parent but no slot.
    return static_cast<size_t>(-1);
}

// Compacts in place and keeps the order: k never passes i, so no unread slot is overwritten. [A,
// null, B, null, C] becomes [A, B, C] with indices 0, 1, 2. Slot numbers read before this call are
// no longer valid after it.
void Node::closeChildHoles() const {
    size_t k = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* c = children_[i];
        if (!c) continue;
        c->indexInParent_ = k;
        children_[k++] = c;
    }
    children_.resize(k);
    childHoles_ = 0;
}

void Node::removeChild(Node* child, bool cleanup) {
    // Null, a node of another parent and a part without a slot are all ignored here, before hooks
    // or clean-up can touch them.
    if (slotOf(child) == static_cast<size_t>(-1)) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    RefPtr<Node> keep(child);  // exit hooks may drop other references
    // A hook that removes the child again (its exit callback calling removeFromParent) detaches it
    // without running the hooks a second time.
    if (running_ && child->running_ && !child->exiting_) {
        // Set around both hooks, so a nested removal skips them and goes straight on to unlinking.
        // The outer call then finds no slot and returns below.
        child->exiting_ = true;
        child->onExitTransitionDidStart();
        child->onExit();
        child->exiting_ = false;
    }
    if (cleanup) child->cleanup();
    // The hooks may have removed the child already (its slot then holds something else or nothing).
    const size_t index = slotOf(child);
    if (index == static_cast<size_t>(-1)) return;
    // The slot is emptied and not erased, so the later siblings keep their indices and a visit()
    // that is walking this list by position does not skip one.
    children_[index] = nullptr;
    ++childHoles_;
    child->parent_ = nullptr;
    child->markTransformDirty();
    if (eventDispatcher_) eventDispatcher_->markSceneGraphDirty();
    // Gives back the list's reference. The local one still holds the child until this function
    // returns.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    // Takes out the first match in list order; further children with the same tag stay.
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Closes the holes before the swap, so the list taken away has no nulls and the hole count is
    // zero for the empty list left behind.
    compactChildren();
    std::vector<Node*> kids;
    // With the list moved aside, a hook that removes one of these children finds no slot and does
    // nothing, so no reference is dropped twice. A child that a hook adds goes into the new list
    // and stays.
    kids.swap(children_);
    for (Node* c : kids) {
        if (running_ && c->running_) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->markTransformDirty();
    }
    if (eventDispatcher_) eventDispatcher_->markSceneGraphDirty();
    // References are dropped once the whole list is unlinked, so a destructor that runs here does
    // not meet siblings still tied to this parent.
    for (Node* c : kids) c->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

bool Node::moveToParent(Node* newParent, int z) {
    if (!newParent) return false;
    // Starting at the new parent covers the node itself as well as its descendants; either would
    // make a loop.
    for (const Node* p = newParent; p; p = p->parent_)
        if (p == this) return false;
    // The old parent's reference may be the last one, and it is dropped before the new parent
    // takes its own.
    RefPtr<Node> keep(this);
    const bool wasRunning = running_;
    // Both parents are running or both are not, so the node is unlinked by hand: removeChild()
    // would run the exit hooks when they are running.
    if (parent_ && parent_->running_ == newParent->running_) {
        Node* old = parent_;
        const size_t slot = old->slotOf(this);
        if (slot != static_cast<size_t>(-1)) {
            old->children_[slot] = nullptr;
            ++old->childHoles_;
            parent_ = nullptr;
            if (old->eventDispatcher_) old->eventDispatcher_->markSceneGraphDirty();
            release();
        }
    } else if (parent_) {
        parent_->removeChild(this, false);
    }
    // Still linked: either the node is a part without a slot in the old parent, or a hook gave it
    // a parent again during the removal.
    if (parent_) return false;
    if (wasRunning && newParent->running_) {
        // insertChild() runs no hooks and does not cascade, so the colour and opacity that
        // addChild() would hand down are passed on here.
        newParent->insertChild(this, z);
        if (newParent->cascadeColor_) updateDisplayedColor(newParent->displayedColor_);
        if (newParent->cascadeOpacity_) updateDisplayedOpacity(newParent->displayedOpacity_);
    } else {
        newParent->addChild(this, z);
    }
    // An enter hook may have moved the node once more, so the answer comes from the link as it is
    // now.
    return parent_ == newParent;
}

// Looks at direct children and returns the first match. Holes are skipped, so the list need not be
// compacted.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c && c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c && c->name_ == name) return c;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // The root is tested by its real type, so a tree that does not hang under a Scene gives null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->localZ_ = z;
    // A fresh number puts the child last among its equals, even when z is unchanged. Of three
    // children at z 0 with arrivals 3, 4 and 5, reordering the first gives it 6. The list itself
    // is rearranged at the next sort.
    child->orderOfArrival_ = ++g_arrival;
    reorderDirty_ = true;
    if (eventDispatcher_) eventDispatcher_->markSceneGraphDirty();
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // An unchanged z is left alone, so the node keeps its place among siblings of the same z.
        // A real change goes through the parent because the parent's list has to be sorted again.
        if (z != localZ_) parent_->reorderChild(this, z);
    } else {
        localZ_ = z;
    }
}

void Node::sortAllChildren() {
    // Needed even when the order is unchanged: the comparison cannot take nulls, and visit()
    // relies on this call to close the holes.
    compactChildren();
    if (!reorderDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), childLess);
    // Sorting moves the children, so their stored slots are renumbered. With an old index slotOf()
    // would not recognise the child, and removeChild() would silently do nothing.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->indexInParent_ = i;
    reorderDirty_ = false;
}

// ---- Geometry ----

void Node::setPosition(const Vec2& p) {
    if (p == position_) return;
    position_ = p;
    markTransformDirty();
    // Two flags, because they are cleared at different times: reading the transform clears
    // transformDirty_, while transformUpdated_ stays until processParentFlags() sees it. Without
    // the second, a position set and then read before the frame would not reach the model-view.
    transformUpdated_ = true;
}

// Computed once from the parent's present size; a later resize of the parent does not move the
// node. In a 200 x 100 parent, (0.5, 0.25) gives (100, 25). Without a parent the values are used
// as a plain position.
void Node::setNormalizedPosition(const Vec2& p) {
    if (!parent_) {
        setPosition(p);
        return;
    }
    const Size& s = parent_->getContentSize();
    setPosition(Vec2(p.x * s.width, p.y * s.height));
}

void Node::setPositionZ(float z) {
    positionZ_ = z;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setAnchorPoint(const Vec2& p) {
    if (p == anchor_) return;
    anchor_ = p;
    // Cached in points so that the transform need not multiply; setContentSize() keeps it current
    // too. An 80 x 40 node with anchor (0.5, 0.5) gets (40, 20).
    anchorInPoints_ = Vec2(contentSize_.width * p.x, contentSize_.height * p.y);
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setContentSize(const Size& s) {
    if (s == contentSize_) return;
    contentSize_ = s;
    anchorInPoints_ = Vec2(s.width * anchor_.x, s.height * anchor_.y);
    markTransformDirty();
    transformUpdated_ = true;
    contentSizeDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchor_) return;
    ignoreAnchor_ = ignore;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setScale(float s) {
    setScale(s, s);
    // Needs no marking of its own, since the call above has just raised the flags. The
    // two-argument overload leaves the z scale alone.
    scaleZ_ = s;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setScaleZ(float s) {
    scaleZ_ = s;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setRotation(float d) {
    // Replaces the z angle and leaves an x or y tilt in place.
    rotation_.z = d;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setRotation3D(const Vec3& d) {
    rotation_ = d;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setSkewX(float d) {
    skewX_ = d;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setSkewY(float d) {
    skewY_ = d;
    markTransformDirty();
    transformUpdated_ = true;
}

void Node::setAdditionalTransform(const Mat4* m) {
    useAdditional_ = m != nullptr;
    // The matrix is copied, so the caller's need not outlive this call.
    if (m) additional_ = *m;
    markTransformDirty();
    transformUpdated_ = true;
}

// Builds the matrix on the first read after a change and returns the stored one until the next.
// The result refers to the node's own field, so a later rebuild changes what the caller sees.
const Mat4& Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    transformDirty_ = false;
    if (useAdditional_) {
        // The override replaces the whole result: position, anchor, scale, rotation and skew have
        // no part in it until it is cleared.
        transform_ = additional_;
        return transform_;
    }
    Vec2 pos = position_;
    // Cancels the anchor shift of an unscaled, unrotated node, so position means its lower-left
    // corner. With position (10, 10) and an anchor at (50, 25) points, pos is (60, 35) and the
    // content starts at (10, 10) again.
    if (ignoreAnchor_) pos += anchorInPoints_;
    const bool simple = rotation_.x == 0.f && rotation_.y == 0.f && skewX_ == 0.f && skewY_ == 0.f;
    if (simple) {
        // T(pos) * Rz(clockwise) * S * T(-anchor), written out.
        const float r = -degToRad(rotation_.z);
        // An unrotated node skips the trigonometry and gets exact values. For 90 degrees r is
        // -pi/2, c is about 0 and s about -1, so at scale 1 the x axis maps to (0, -1): a
        // clockwise turn with y pointing up.
        const float c = rotation_.z == 0.f ? 1.f : std::cos(r);
        const float s = rotation_.z == 0.f ? 0.f : std::sin(r);
        float* m = transform_.m;
        m[0] = c * scaleX_;
        m[1] = s * scaleX_;
        m[2] = 0.f;
        m[3] = 0.f;
        m[4] = -s * scaleY_;
        m[5] = c * scaleY_;
        m[6] = 0.f;
        m[7] = 0.f;
        m[8] = 0.f;
        m[9] = 0.f;
        m[10] = scaleZ_;
        m[11] = 0.f;
        const float ax = anchorInPoints_.x, ay = anchorInPoints_.y;
        // Chosen so that the anchor lands exactly on pos. With scale 2, no rotation, anchor (50,
        // 25) and pos (100, 100), the translation is 100 - 100 = 0 in x and 100 - 50 = 50 in y.
        m[12] = pos.x - (m[0] * ax + m[4] * ay);
        m[13] = pos.y - (m[1] * ax + m[5] * ay);
        m[14] = positionZ_;
        m[15] = 1.f;
        return transform_;
    }
    // The general case. Factors are multiplied on the right, so a point meets them from the last
    // to the first: anchor shift, scale, skew, the rotations, then position. Changing the order
    // changes the result.
    Mat4 t = Mat4::translation(pos.x, pos.y, positionZ_);
    t *= Mat4::rotationZ(-degToRad(rotation_.z));
    t *= Mat4::rotationY(-degToRad(rotation_.y));
    t *= Mat4::rotationX(-degToRad(rotation_.x));
    if (skewX_ != 0.f || skewY_ != 0.f) {
        Mat4 sk;
        // Shifts x in proportion to y: at 45 degrees the tangent is 1, so a point 10 up moves 10
        // to the side.
        sk.m[4] = std::tan(degToRad(skewX_));
        sk.m[1] = std::tan(degToRad(skewY_));
        t *= sk;
    }
    t *= Mat4::scaling(scaleX_, scaleY_, scaleZ_);
    t *= Mat4::translation(-anchorInPoints_.x, -anchorInPoints_.y, 0.f);
    transform_ = t;
    return transform_;
}

Mat4 Node::getParentToNodeTransform() const { return getNodeToParentTransform().getInversed(); }

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Ancestors multiply on the left, nearest first. The chain is worked out from the local
    // transforms and not from modelView_, so it is right even before the first visit.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

Vec2 Node::convertToNodeSpace(const Vec2& w) const { return getWorldToNodeTransform().transformPoint(w); }
Vec2 Node::convertToWorldSpace(const Vec2& p) const { return getNodeToWorldTransform().transformPoint(p); }
// The anchor is taken off after the conversion, in node space, and the opposite call adds it
// before converting. A world point on the anchor therefore gives (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& w) const { return convertToNodeSpace(w) - anchorInPoints_; }
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const { return convertToWorldSpace(p + anchorInPoints_); }

Vec2 Node::convertTouchToNodeSpace(const Touch* t) const {
    return t ? convertToNodeSpace(t->getLocation()) : Vec2();
}
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* t) const {
    return t ? convertToNodeSpaceAR(t->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    return transformRect(Rect(0, 0, contentSize_.width, contentSize_.height), getNodeToParentTransform());
}

// ---- Opacity and colour ----

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    // 255 stands for a parent without influence: o * 255 / 255 is o again.
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is an int of at most 65025, so it cannot overflow, and the division rounds down:
    // 128 under a parent of 200 gives 25600 / 255 = 100.
    displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    updateColor();
    if (cascadeOpacity_)
        for (Node* c : children_)
            if (c) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& p) {
    // Components multiply separately, so a white node under pure red shows red and a green one (0,
    // 255, 0) shows black.
    displayedColor_.r = static_cast<uint8_t>(color_.r * p.r / 255);
    displayedColor_.g = static_cast<uint8_t>(color_.g * p.g / 255);
    displayedColor_.b = static_cast<uint8_t>(color_.b * p.b / 255);
    updateColor();
    if (cascadeColor_)
        for (Node* c : children_)
            if (c) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (cascadeOpacity_ == on) return;
    cascadeOpacity_ = on;
    // Turning cascading off passes 255, which brings the children back to their own opacity.
    // Deeper levels follow as far as the children themselves cascade.
    for (Node* c : children_)
        if (c) c->updateDisplayedOpacity(on ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool on) {
    if (cascadeColor_ == on) return;
    cascadeColor_ = on;
    for (Node* c : children_)
        if (c) c->updateDisplayedColor(on ? displayedColor_ : Color3B::WHITE);
}

// ---- Life ----

namespace {
// The children as they were when a walk of the tree began, each held by a reference for the walk (hooks
// may remove or add children). The snapshots of nested walks lie one above the other on one stack per
// thread, so walking a whole tree reuses one buffer instead of making a list for every node (a scene of
// 100k children then costs no 800 KB list, and no heap churn, per walk).
class ChildSnapshot {
public:
    // stack_ must be declared before base_: members are initialised in declaration order, and
    // base_ reads the stack's size. That size marks where this snapshot starts.
    explicit ChildSnapshot(const std::vector<Node*>& children) : stack_(scratch()), base_(stack_.size()) {
        for (size_t i = 0, n = children.size(); i < n; ++i) {
            if (i + kAhead * 2 < n && children[i + kAhead * 2]) __builtin_prefetch(children[i + kAhead * 2], 1);
            Node* c = children[i];
            if (!c) continue;
            c->retain();
            stack_.push_back(c);
        }
        // Fixed here, because nested snapshots push their nodes above this point while the walk is
        // under way.
        end_ = stack_.size();
    }
    ~ChildSnapshot() {
        // Walks nest, so the stack ends at this snapshot again; a release may run hooks that take
        // snapshots of their own above it, which they give back before returning.
        for (size_t i = base_; i < end_; ++i) {
            if (i + kAhead * 2 < end_) __builtin_prefetch(stack_[i + kAhead * 2], 1);
            stack_[i]->release();
        }
        // Shrinking keeps the vector's capacity, so the next walk reuses the memory.
        stack_.resize(base_);
    }
    // A copy would release the same references a second time.
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;

    // Walks by position: nested snapshots may move the buffer.
    class iterator {
    public:
        iterator(const std::vector<Node*>& s, size_t i, size_t end) : s_(&s), i_(i), end_(end) { ahead(); }
        Node* operator*() const { return (*s_)[i_]; }
        iterator& operator++() {
            ++i_;
            ahead();
            return *this;
        }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }

    private:
        void ahead() const {
            // Reads the node ahead from this snapshot's own range, where the held reference keeps
            // it alive even if a hook has just removed it from the tree.
            if (i_ + kAhead < end_) (*s_)[i_ + kAhead]->prefetchForLife();
        }
        const std::vector<Node*>* s_;
        size_t i_;
        size_t end_;
    };
    iterator begin() const { return iterator(stack_, base_, end_); }
    iterator end() const { return iterator(stack_, end_, end_); }

private:
    // How many nodes ahead a walk asks for memory.
    static constexpr size_t kAhead = 4;
    static std::vector<Node*>& scratch() {
        thread_local std::vector<Node*> s;
        return s;
    }
    std::vector<Node*>& stack_;
    size_t base_;
    size_t end_;
};
}  // namespace

void Node::onEnter() {
    RefPtr<Node> keep(this);
    // Set before resume() and the callback, so that actions and timers started by the hooks are
    // not registered as paused.
    running_ = true;
    resume();
    if (onEnterCallback_) {
        // Called through a copy, because the callback may set a new one and so destroy the
        // function that is running.
        auto fn = onEnterCallback_;
        fn();
    }
    // Iterates over a retained copy, since a component's hook may add or remove components. The
    // owner test passes over one that was taken off meanwhile.
    for (const RefPtr<Component>& c : std::vector<RefPtr<Component>>(components_.begin(), components_.end()))
        if (c->getOwner() == this && running_) c->onEnter();
    compactChildren();
    const ChildSnapshot kids(children_);
    // A child added by the callback or a component has already entered through addChild(), which
    // the running test detects. The parent test skips one that was removed meanwhile.
    for (Node* c : kids)
        if (c->parent_ == this && running_ && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    compactChildren();
    const ChildSnapshot kids(children_);
    for (Node* c : kids)
        if (c->parent_ == this && c->running_) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    compactChildren();
    const ChildSnapshot kids(children_);
    for (Node* c : kids)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    RefPtr<Node> keep(this);
    // The callback and the components come before pause() and before running_ is cleared, so they
    // still see a running node.
    if (onExitCallback_) {
        auto fn = onExitCallback_;
        fn();
    }
    for (const RefPtr<Component>& c : std::vector<RefPtr<Component>>(components_.begin(), components_.end()))
        if (c->getOwner() == this) c->onExit();
    pause();
    running_ = false;
    compactChildren();
    const ChildSnapshot kids(children_);
    for (Node* c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    // A separate call, because the one above stops the keyed timers alone.
    unscheduleUpdate();
    if (eventDispatcher_) eventDispatcher_->removeEventListenersForTarget(this, false);
    compactChildren();
    const ChildSnapshot kids(children_);
    for (Node* c : kids) c->cleanup();
}

// Acts on this node alone; a subtree pauses because the exit walk calls it node by node. running_
// is not changed, so a node paused by hand still counts as running.
void Node::pause() {
    if (scheduler_) scheduler_->pauseTarget(this);
    if (actionManager_) actionManager_->pauseTarget(this);
    if (eventDispatcher_) eventDispatcher_->pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    if (scheduler_) scheduler_->resumeTarget(this);
    if (actionManager_) actionManager_->resumeTarget(this);
    if (eventDispatcher_) eventDispatcher_->resumeEventListenersForTarget(this, false);
}

// ---- Components ----

bool Node::addComponent(Component* component) {
    if (!component) return false;
    // Both refusals come before the component is retained or listed, so a failed add leaves
    // nothing to undo.
    if (component->getOwner()) {
        return GD_FAIL("Node::addComponent: the component \"%s\" belongs to a node already",
                       component->getName().c_str());
    }
    if (getComponent(component->getName())) {
        return GD_FAIL("Node::addComponent: a component named \"%s\" is there already",
                       component->getName().c_str());
    }
    component->retain();
    components_.push_back(component);
    // Set before onAdd(), so that the component can reach its node from there.
    component->setOwner(this);
    component->onAdd();
    // onAdd() may take the component off again, which changes its owner; it must not enter then.
    if (running_ && component->getOwner() == this) component->onEnter();
    return true;
}

Component* Node::getComponent(const std::string& name) const {
    for (Component* c : components_)
        if (c->getName() == name) return c;
    return nullptr;
}

bool Node::removeComponent(const std::string& name) { return removeComponent(getComponent(name)); }

bool Node::removeComponent(Component* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (!component || it == components_.end()) return false;
    // Off the list before the hooks run, so a hook that removes the same component again gets
    // false and no second release.
    components_.erase(it);
    if (running_) component->onExit();
    component->onRemove();
    // Cleared after both hooks, which may still need the node. The release comes last, as it may
    // delete the component.
    component->setOwner(nullptr);
    component->release();
    return true;
}

// Tests the list afresh each round, because a removal hook may change it. A component that a hook
// adds is removed as well.
void Node::removeAllComponents() {
    while (!components_.empty()) removeComponent(components_.back());
}

// ---- Drawing ----

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    uint32_t flags = parentFlags;
    // The parent's flags are merged in, because a moved parent changes this node's model-view even
    // when its own transform is unchanged. The merged result goes on to the children for the same
    // reason.
    if (transformUpdated_ || transformDirty_) flags |= kFlagTransformDirty;
    if (contentSizeDirty_) flags |= kFlagContentSizeDirty;
    if (flags & kFlagTransformDirty) {
        const Mat4& local = getNodeToParentTransform();
        if (parentTransform.isIdentity())
            modelView_ = local;
        else
            modelView_ = parentTransform * local;
    }
    transformUpdated_ = false;
    contentSizeDirty_ = false;
    return flags;
}

void Node::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Must come before the loops: the first one stops at the first child with z of 0 or more and
    // relies on lower ones standing in front.
    sortAllChildren();
    size_t i = 0;
    // A child's visit may remove a sibling (its slot turns null until the next compaction). Big child
    // lists do not fit the caches: each child is asked for a few children ahead.
    auto ahead = [this](size_t k) {
        if (k + kVisitAhead < children_.size())
            if (const Node* c = children_[k + kVisitAhead]) c->prefetchForVisit();
    };
    // With z values -2, -1, 0 and 3, two children are drawn, then the node, then the other two, so
    // z 0 lies above its parent. i carries on into the second loop. A hole does not end the first
    // loop.
    for (; i < children_.size() && (!children_[i] || children_[i]->localZ_ < 0); ++i) {
        ahead(i);
        if (Node* c = children_[i]) c->visit(renderer, modelView_, flags);
    }
    draw(renderer, modelView_, flags);
    for (; i < children_.size(); ++i) {
        ahead(i);
        if (Node* c = children_[i]) c->visit(renderer, modelView_, flags);
    }
}

// ---- Actions ----

Action* Node::runAction(Action* action) {
    if (!action || !actionManager_) return action;
    // On a node that is not running the action starts paused, and resume() in onEnter() sets it
    // going. The argument is handed back so that the caller can keep it.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (actionManager_) actionManager_->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* a) {
    // The node is not passed along, unlike in the calls by tag; the action alone says what to
    // stop.
    if (actionManager_) actionManager_->removeAction(a);
}
void Node::stopActionByTag(int tag) {
    if (actionManager_) actionManager_->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    if (actionManager_) actionManager_->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actionManager_ ? actionManager_->getActionByTag(tag, this) : nullptr;
}
size_t Node::getNumberOfRunningActions() const {
    return actionManager_ ? actionManager_->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::setActionManager(ActionManager* am) {
    if (am == actionManager_) return;
    // Must run while the old manager is still set. Afterwards neither this node's calls nor its
    // destructor would reach the actions left there.
    stopAllActions();
    actionManager_ = am;
}

// ---- Schedules ----

void Node::scheduleUpdateWithPriority(int priority) {
    if (!scheduler_) return;
    // The lambda holds the bare pointer, so the entry must be gone before the node is. The
    // destructor sees to that through unscheduleAllForTarget().
    scheduler_->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); }, this);
}

void Node::unscheduleUpdate() {
    if (scheduler_) scheduler_->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> fn, const std::string& key) { schedule(std::move(fn), 0.f, key); }

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // The other timer overloads end here. On a node that is not running the timer starts paused,
    // like an action.
    if (scheduler_) scheduler_->schedule(std::move(fn), this, interval, repeat, delay, !running_, key, this);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    // A repeat count of 0 gives the single run, and the wait comes from delay, not from the
    // interval.
    schedule(std::move(fn), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (scheduler_) scheduler_->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    // The keyed timers; the per-frame update stays (unscheduleUpdate() drops that).
    if (scheduler_) scheduler_->unscheduleTimersForTarget(this);
}

bool Node::isScheduled(const std::string& key) const { return scheduler_ && scheduler_->isScheduled(key, this); }

void Node::setScheduler(Scheduler* s) {
    if (s == scheduler_) return;
    // Drops the keyed timers and the per-frame update from the old scheduler; nothing is carried
    // over. With null as the new one, later schedule calls do nothing.
    if (scheduler_) scheduler_->unscheduleAllForTarget(this);
    scheduler_ = s;
}

}  // namespace engine
