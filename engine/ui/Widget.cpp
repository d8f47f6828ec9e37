/*
 * Gives UI elements their size handling, touch and press states, a private list of parts, and
 * cloning. A touch goes from the listener to the onTouch methods, which test the hit, set the
 * highlight, pass the event up through parent widgets and then run the callbacks. Highlight and
 * brightness changes end in the onPressStateChanged hooks, size changes in adaptRenderers(), where
 * subclasses adjust their looks. Parts live in parts_, apart from children_, so the overrides here
 * must carry entering, leaving, cleanup, colour, opacity and drawing to them.
 */
#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

namespace engine {
namespace ui {

namespace {
// Lower z comes first, and parts of equal z follow their order of arrival.
bool partLess(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}
}  // namespace

Widget* Widget::create() { return createNode<Widget>(); }

Widget::Widget() { anchor_ = Vec2(0.5f, 0.5f); }

Widget::~Widget() {
    for (Node* p : parts_) {
        // A part may outlive the widget when someone else holds a reference, so its parent link is
        // cleared before the reference taken in addProtectedChild() is given up.
        setParentLink(p, nullptr);
        p->release();
    }
    parts_.clear();
}

bool Widget::init() {
    cascadeColor_ = cascadeOpacity_ = true;
    return true;
}

// ---- Size ----

void Widget::setContentSize(const Size& size) {
    // The requested size is remembered even while it is not in force. Asking for 200x50 while the
    // renderer's own 64x64 rules leaves the content at 64x64, and
    // ignoreContentAdaptWithSize(false) later brings back 200x50.
    customSize_ = size;
    Node::setContentSize(ignoreSize_ ? getVirtualRendererSize() : size);
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (ignoreSize_ == ignore) return;
    ignoreSize_ = ignore;
    Node::setContentSize(ignore ? getVirtualRendererSize() : customSize_);
    onSizeChanged();
}

void Widget::onSizeChanged() { adaptRenderers(); }

// ---- State and touch ----

void Widget::registerListener() {
    // Called both on enabling touch and on entering the scene, so either may come first. A
    // listener that is still registered is kept, as a second one would deliver each touch twice.
    if (!touchEnabled_ || !eventDispatcher_) return;
    if (listener_ && listener_->isRegistered()) return;
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow_);
    // The lambdas call the virtual handlers, so a subclass that overrides them, as Slider does,
    // receives the touches without registering anything itself.
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    listener_ = l;
    eventDispatcher_->addEventListenerWithSceneGraphPriority(l, this);
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
    } else if (listener_) {
        if (eventDispatcher_ && listener_->isRegistered()) eventDispatcher_->removeEventListener(listener_.get());
        listener_.reset();
    }
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    setBright(enabled);
    // With the highlight cleared, a release that comes straight after disabling takes the cancel
    // path in onTouchEnded() and is no click.
    if (!enabled) highlighted_ = false;
    if (!enabled) onPressStateChangedToDisabled();
    else onPressStateChangedToNormal();
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    if (bright) {
        // Darkening leaves brightStyle_ as it was, often NORMAL. Without this reset
        // setBrightStyle(NORMAL) would return early and the disabled look would stay.
        brightStyle_ = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (brightStyle_ == style) return;
    brightStyle_ = style;
    if (style == BrightStyle::HIGHLIGHT) onPressStateChangedToPressed();
    else onPressStateChangedToNormal();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    // A widget that is not bright keeps its disabled look, but highlighted_ is still updated,
    // since onTouchEnded() reads it to tell a click from a cancel.
    if (!bright_) {
        onPressStateChangedToDisabled();
        return;
    }
    setBrightStyle(highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
}

Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(parent_); }

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in the widget's own space takes its position, scale and rotation into account. The
    // edges count as inside: for a 100x40 widget, (100, 40) hits and (100.5, 40) misses.
    Vec2 p = convertToNodeSpace(worldPoint);
    return p.x >= 0 && p.y >= 0 && p.x <= contentSize_.width && p.y <= contentSize_.height;
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    // Every clipping ancestor has to contain the point, not just the nearest, so the cut-off area
    // of a widget inside a clipping parent does not react. Ancestors that are not widgets are
    // passed over.
    for (Node* n = parent_; n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->clipsChildren() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::isAncestorsEnabled() const {
    for (Node* n = parent_; n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n); w && !w->isEnabled()) return false;
    return true;
}

bool Widget::isAncestorsVisible() const {
    for (Node* n = parent_; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    hit_ = false;
    // The widget's own flags are not enough, since a hidden or disabled ancestor also blocks the
    // touch. The walks up the tree come after the cheap checks.
    if (visible_ && enabled_ && isAncestorsVisible() && isAncestorsEnabled()) {
        const Vec2 p = touch->getLocation();
        hit_ = hitTest(p) && isClippingParentContainsPoint(p);
    }
    if (!hit_) return false;
    touchBegan_ = touch->getLocation();
    setHighlighted(true);
    // Parents and callbacks may remove the widget from the scene, so a reference keeps it alive to
    // the end of the handler. The other touch handlers do the same.
    RefPtr<Widget> keep(this);
    if (propagate_) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    touchMoved_ = touch->getLocation();
    // The highlight follows the finger: sliding off drops it and sliding back restores it, so the
    // last position before the release decides whether it is a click.
    setHighlighted(hitTest(touchMoved_));
    RefPtr<Widget> keep(this);
    if (propagate_) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    touchEnded_ = touch->getLocation();
    RefPtr<Widget> keep(this);
    if (propagate_) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after the parents have seen the event, so a parent that clears the highlight in
    // interceptTouchEvent() turns the click into a cancel, and before the next line clears it.
    const bool click = highlighted_;
    setHighlighted(false);
    if (click) releaseUpEvent();
    else cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<Widget> keep(this);
    if (propagate_) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // By default a parent just relays the event. It climbs until a widget with propagation off, or
    // one whose direct parent is not a widget; a plain node in between ends the chain.
    if (propagate_) propagateTouchEvent(type, sender, touch);
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (Widget* p = getWidgetParent()) p->interceptTouchEvent(type, sender, touch);
}

void Widget::pushDownEvent() {
    if (touchCallback_) {
        // Called through a copy, because the handler may replace or clear touchCallback_ while it
        // runs. The other event methods do likewise.
        auto cb = touchCallback_;
        cb(this, TouchEventType::BEGAN);
    }
}

void Widget::moveEvent() {
    if (touchCallback_) {
        auto cb = touchCallback_;
        cb(this, TouchEventType::MOVED);
    }
}

void Widget::releaseUpEvent() {
    if (touchCallback_) {
        auto cb = touchCallback_;
        cb(this, TouchEventType::ENDED);
    }
    // The click follows the touch callback and is looked up only now, so a change the touch
    // handler makes to clickCallback_ already counts for this release.
    if (clickCallback_) {
        auto cb = clickCallback_;
        cb(this);
    }
}

void Widget::cancelUpEvent() {
    if (touchCallback_) {
        auto cb = touchCallback_;
        cb(this, TouchEventType::CANCELED);
    }
}

// ---- Protected children ----

void Widget::addProtectedChild(Node* child, int z, int tag) {
    if (!child) return;
    if (child->getParent()) {
        logError("Widget::addProtectedChild: the part already has a parent");
        return;
    }
    if (child == this) return;
    child->setLocalZOrder(z);
    if (tag != kInvalidTag) child->setTag(tag);
    // parts_ owns one reference to each part, given back in removeProtectedChild() or in the
    // destructor.
    child->retain();
    setParentLink(child, this);
    parts_.push_back(child);
    partsDirty_ = true;
    // A fresh arrival stamp keeps parts of one z in the order they were added.
    Node::reorderChild(child, z);
    if (eventDispatcher_) eventDispatcher_->markSceneGraphDirty();
    if (running_) {
        child->onEnter();
        if (child->getParent() == this && running_) child->onEnterTransitionDidFinish();
    }
    // Later tint and opacity changes arrive through the updateDisplayed overrides; a part that
    // joins now needs the current values handed to it.
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Widget::removeProtectedChild(Node* child, bool cleanup) {
    auto it = std::find(parts_.begin(), parts_.end(), child);
    if (!child || it == parts_.end()) return;
    // Keeps the part alive through the exit hooks and past the release() below, which may drop the
    // last other reference.
    RefPtr<Node> keep(child);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    it = std::find(parts_.begin(), parts_.end(), child);  // the exit hooks may have changed the list
    if (it == parts_.end()) return;
    parts_.erase(it);
    if (cleanup) child->cleanup();
    setParentLink(child, nullptr);
    child->release();
    if (eventDispatcher_) eventDispatcher_->markSceneGraphDirty();
}

void Widget::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* n = getProtectedChildByTag(tag)) removeProtectedChild(n, cleanup);
}

void Widget::removeAllProtectedChildren(bool cleanup) {
    while (!parts_.empty()) removeProtectedChild(parts_.back(), cleanup);
}

Node* Widget::getProtectedChildByTag(int tag) const {
    // When several parts share a tag, the first in list order is returned, and sorting can change
    // which one that is.
    for (Node* n : parts_)
        if (n->getTag() == tag) return n;
    return nullptr;
}

void Widget::sortProtectedChildren() {
    if (!partsDirty_) return;
    std::stable_sort(parts_.begin(), parts_.end(), partLess);
    partsDirty_ = false;
}

void Widget::removeChild(Node* child, bool cleanup) {
    // A part is not in children_, so a caller that uses the general removeChild() on it has to be
    // sent to the parts' own removal.
    if (std::find(parts_.begin(), parts_.end(), child) != parts_.end()) {
        removeProtectedChild(child, cleanup);
        return;
    }
    Node::removeChild(child, cleanup);
}

void Widget::reorderChild(Node* child, int z) {
    Node::reorderChild(child, z);
    if (std::find(parts_.begin(), parts_.end(), child) != parts_.end()) partsDirty_ = true;
}

// ---- Drawing and life ----

void Widget::visitChildren(Renderer& renderer, uint32_t flags, bool negativeZ) {
    sortAllChildren();
    // Walks by index and reads the size again each time, because a child's visit may change the
    // list and would invalidate iterators. Each pass draws only one side of z 0, so visitContent()
    // calls it twice.
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* c = children_[i];  // null: removed by a sibling's visit
        if (!c || (c->getLocalZOrder() < 0) != negativeZ) continue;
        c->visit(renderer, modelView_, flags);
    }
}

void Widget::visitContent(Renderer& renderer, uint32_t flags) {
    sortProtectedChildren();
    size_t j = 0;
    // j carries on into the second loop, so each part is drawn once. With parts at z -2 and 0 and
    // children at -1 and 0, the order is part -2, child -1, the widget's own drawing, part 0,
    // child 0: at the same side of zero, children cover parts.
    for (; j < parts_.size() && parts_[j]->getLocalZOrder() < 0; ++j) parts_[j]->visit(renderer, modelView_, flags);
    visitChildren(renderer, flags, true);
    draw(renderer, modelView_, flags);
    for (; j < parts_.size(); ++j) parts_[j]->visit(renderer, modelView_, flags);
    visitChildren(renderer, flags, false);
}

void Widget::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    visitContent(renderer, flags);
}

void Widget::onEnter() {
    RefPtr<Widget> keep(this);
    Node::onEnter();
    registerListener();
    // Works on a referenced copy, since entering a part may add or remove others. The test skips
    // parts that were removed meanwhile and those already entered by addProtectedChild(), and
    // stops entering more once the widget itself has left.
    std::vector<RefPtr<Node>> parts(parts_.begin(), parts_.end());
    for (auto& p : parts)
        if (p->getParent() == this && running_ && !p->isRunning()) p->onEnter();
}

void Widget::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    std::vector<RefPtr<Node>> parts(parts_.begin(), parts_.end());
    for (auto& p : parts)
        if (p->getParent() == this && p->isRunning()) p->onEnterTransitionDidFinish();
}

void Widget::onExitTransitionDidStart() {
    // Parts hear of the coming exit before the node does, whereas in onExit() the node goes first.
    std::vector<RefPtr<Node>> parts(parts_.begin(), parts_.end());
    for (auto& p : parts)
        if (p->getParent() == this) p->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void Widget::onExit() {
    RefPtr<Widget> keep(this);
    Node::onExit();
    std::vector<RefPtr<Node>> parts(parts_.begin(), parts_.end());
    for (auto& p : parts)
        if (p->getParent() == this && p->isRunning()) p->onExit();
}

void Widget::cleanup() {
    Node::cleanup();
    std::vector<RefPtr<Node>> parts(parts_.begin(), parts_.end());
    for (auto& p : parts) p->cleanup();
}

void Widget::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The base call works out displayedOpacity_, which the parts then receive as their parent's
    // value, so it has to come first. Colour works the same way.
    Node::updateDisplayedOpacity(parentOpacity);
    if (cascadeOpacity_)
        for (Node* p : parts_) p->updateDisplayedOpacity(displayedOpacity_);
}

void Widget::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (cascadeColor_)
        for (Node* p : parts_) p->updateDisplayedColor(displayedColor_);
}

void Widget::setCascadeOpacityEnabled(bool on) {
    Node::setCascadeOpacityEnabled(on);
    // With the cascade off, parts are given a full 255 as parent opacity, so the widget's own
    // fading no longer affects them. White plays that role for colour.
    for (Node* p : parts_) p->updateDisplayedOpacity(on ? displayedOpacity_ : 255);
}

void Widget::setCascadeColorEnabled(bool on) {
    Node::setCascadeColorEnabled(on);
    for (Node* p : parts_) p->updateDisplayedColor(on ? displayedColor_ : Color3B::WHITE);
}

// ---- Cloning ----

Widget* Widget::createCloneInstance() { return Widget::create(); }

void Widget::copyProperties(Widget* model) {
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    // Has to follow setEnabled(), which overwrites the brightness: a model that is enabled but not
    // bright would otherwise give a bright copy.
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setSwallowTouches(model->isSwallowTouches());
    setPropagateTouchEvents(model->isPropagateTouchEvents());
    setTag(model->getTag());
    setName(model->getName());
    setLocalZOrder(model->getLocalZOrder());
    setAnchorPoint(model->getAnchorPoint());
    setIgnoreAnchorPointForPosition(model->isIgnoreAnchorPointForPosition());
    setPosition(model->getPosition());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation3D(model->getRotation3D());
    setSkewX(model->getSkewX());
    setSkewY(model->getSkewY());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    // Set directly rather than through the setters, which would lay out the clone before
    // copySpecialProperties() has given it its contents. That step already sees the model's size
    // rules.
    ignoreSize_ = model->ignoreSize_;
    customSize_ = model->customSize_;
    touchCallback_ = model->touchCallback_;
    clickCallback_ = model->clickCallback_;
    copySpecialProperties(model);
    // The size last, once the renderers of the class are there.
    customSize_ = model->customSize_;
    // The model's size is taken as it stands. Widget::setContentSize() would overwrite customSize_
    // and, with ignoreSize_ on, measure the renderer again.
    Node::setContentSize(model->getContentSize());
    onSizeChanged();
}

void Widget::copyClonedWidgetChildren(Widget* model) {
    // Copies only children that are widgets, each with its own subtree through clone(). Plain
    // nodes are left out, and parts are not in this list: the class's own creation and
    // copySpecialProperties() have to supply them.
    for (Node* c : model->getChildren())
        if (auto* w = dynamic_cast<Widget*>(c))
            if (Widget* copy = w->clone()) addChild(copy);
}

Widget* Widget::clone() {
    // A subclass must return its own type here, because copySpecialProperties() runs on this
    // instance; a null result ends the cloning, and the parent's copy then goes without this
    // child.
    Widget* w = createCloneInstance();
    if (!w) return nullptr;
    w->copyProperties(this);
    w->copyClonedWidgetChildren(this);
    return w;
}

}  // namespace ui
}  // namespace engine
