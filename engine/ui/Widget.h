#pragma once
// Widget: the base of the engine's UI elements (layouts, scroll and list views, bars, sliders, edit
// boxes, video players).
//
// Size: a widget has a custom size (what setContentSize sets) and a switch to ignore it, in which case
// its content size follows its renderer's natural size (getVirtualRendererSize). Subclasses keep their
// renderers in step in adaptRenderers() / onSizeChanged().
//
// Protected children: a widget's own parts (its renderers, an inner container, a scroll bar) are drawn
// and take part in the node's life like children but are not in getChildren(), so callers that walk the
// children see only what they added. Draw order: parts with negative z, children with negative z, the
// widget itself, the other parts, the other children (parts lie under children of the same side of 0).
//
// Touch: with touch enabled a widget has a one-by-one listener (swallowing by default) that claims a
// touch landing inside its content rectangle while the widget and its widget ancestors are visible and
// enabled and no clipping ancestor cuts the point away. The touch event callback gets BEGAN, MOVED,
// ENDED (released while still highlighted, i.e. a click) or CANCELED. Touches a widget claims are also
// offered to its widget ancestors (interceptTouchEvent) unless propagation is switched off, which lets a
// scroll view scroll when a drag starts on one of its items.
//
// Cloning: clone() makes a new widget of the same class (createCloneInstance), copies the base
// properties, then the class's own (copySpecialProperties), then clones widget children
// (copyClonedWidgetChildren); every class that adds state overrides the first two.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class Touch;

namespace ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    // Where a texture name is looked up: a picture file or a frame of the sprite-frame cache.
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle { NONE, NORMAL, HIGHLIGHT };
    using TouchEventCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    Widget();
    ~Widget() override;
    bool init() override;

    // ---- Size ----
    void setContentSize(const Size& size) override;
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    const Size& getCustomSize() const { return customSize_; }
    // The natural size of what the widget shows (its own content size for a plain widget).
    virtual Size getVirtualRendererSize() const { return contentSize_; }
    // The node that shows the widget (itself for a plain widget).
    virtual Node* getVirtualRenderer() { return this; }

    // ---- State and touch ----
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setBrightStyle(BrightStyle style);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    void setPropagateTouchEvents(bool propagate) { propagate_ = propagate; }
    bool isPropagateTouchEvents() const { return propagate_; }
    // One callback each; a second call replaces the first.
    void addTouchEventListener(TouchEventCallback callback) { touchCallback_ = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }
    // Whether the world point lies inside the content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // False when a clipping widget ancestor cuts the world point away.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Clipping widgets answer true (layouts with clipping on).
    virtual bool clipsChildren() const { return false; }
    const Vec2& getTouchBeganPosition() const { return touchBegan_; }
    const Vec2& getTouchMovePosition() const { return touchMoved_; }
    const Vec2& getTouchEndPosition() const { return touchEnded_; }
    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;
    EventListenerTouchOneByOne* getTouchListener() const { return listener_.get(); }

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // ---- Protected children ----
    virtual void addProtectedChild(Node* child, int localZOrder = 0, int tag = kInvalidTag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    void removeProtectedChildByTag(int tag, bool cleanup = true);
    void removeAllProtectedChildren(bool cleanup = true);
    Node* getProtectedChildByTag(int tag) const;
    const std::vector<Node*>* getProtectedChildren() const override { return &parts_; }

    // ---- Cloning ----
    // A copy of the widget and its widget children (plain node children are not copied).
    Widget* clone();

    // ---- Node ----
    void removeChild(Node* child, bool cleanup = true) override;
    void reorderChild(Node* child, int localZOrder) override;
    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCascadeOpacityEnabled(bool on) override;
    void setCascadeColorEnabled(bool on) override;

protected:
    // Cloning hooks.
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model) {}
    virtual void copyClonedWidgetChildren(Widget* model);
    void copyProperties(Widget* model);
    // Brings the renderers in step with the content size.
    virtual void adaptRenderers() {}
    // The content size changed (after the custom size was taken).
    virtual void onSizeChanged();
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // A descendant widget claimed a touch: ancestors see its phases here (the base passes them on).
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // Fire the touch callback (and the click callback for ENDED).
    void pushDownEvent();
    void moveEvent();
    void releaseUpEvent();
    void cancelUpEvent();
    // Visits the children (not the parts) of one side of z 0; subclasses that draw only some override.
    virtual void visitChildren(Renderer& renderer, uint32_t flags, bool negativeZ);
    // The widget's body between the parts and children (the base: parts and children in draw order).
    void visitContent(Renderer& renderer, uint32_t flags);
    void sortProtectedChildren();
    bool isAncestorsEnabled() const;
    bool isAncestorsVisible() const;

    Size customSize_;
    bool ignoreSize_ = false;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallow_ = true;
    bool propagate_ = true;
    bool hit_ = false;
    BrightStyle brightStyle_ = BrightStyle::NONE;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    TouchEventCallback touchCallback_;
    ClickCallback clickCallback_;
    RefPtr<EventListenerTouchOneByOne> listener_;
    std::vector<Node*> parts_;  // retained, sorted by z when visited
    bool partsDirty_ = false;

private:
    void registerListener();
};

}  // namespace ui
}  // namespace engine
