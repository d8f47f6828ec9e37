/*
 * Places, animates and blocks touches for a tree of interface elements whose rectangles come from
 * layout blocks held by UIManager. Form and element names are first resolved to indices, which the
 * later block lookups depend on. Elements are kept in elements_ besides the engine's child list,
 * and searches, enter and out actions and form-ready calls travel along elements_. The methods
 * that place an element also record homePosition_, where an enter action starts. Layout data
 * measures y downwards from the top, the engine upwards, so placing code flips it.
 */
#include "qelCore/ui/UIBase.h"

#include <cmath>

#include "engine/actions/ActionEase.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"

namespace fw {

using engine::Rect;
using engine::Size;
using engine::Vec2;

UIBase* UIBase::create() {
    return engine::createInit(new UIBase(), [](UIBase& b) { return b.init(); });
}

// The token in life_ lets posted work find out through a weak pointer whether this element still
// exists.
UIBase::UIBase() : life_(std::make_shared<NullClass>()) {}

UIBase::UIBase(const std::string& form, const std::string& element) : UIBase() {
    madeByForm_ = true;
    setUIElementName(form, element);
}

UIBase::~UIBase() = default;

bool UIBase::init() {
    setCascadeColorAndOpacityEnabled(true);
    touchGroupMask_ = UIManager::getInstance().getTouchGroupMask();
    // An element not made by a form, or with an empty form name, succeeds without initFromForm;
    // otherwise the result of initFromForm decides.
    return !madeByForm_ || getFormName().empty() || initFromForm();
}

void UIBase::setCascadeColorAndOpacityEnabled(bool on) {
    setCascadeColorEnabled(on);
    setCascadeOpacityEnabled(on);
}

void UIBase::setUIElementName(const std::string& form, const std::string& element) {
    formName_ = form;
    elementName_ = element;
    UIManager& m = UIManager::getInstance();
    const UIDataIndex& i = m.getUIDataIndexByName(form, element);
    formIndex_ = i.formIndex;
    elementIndex_ = i.elementIndex;
    // An empty element name leaves alignFlags_ as it was, while a name that is not found sets it
    // to 0.
    if (!element.empty()) alignFlags_ = i.valid() ? m.getBlockDataByType(i.formIndex, i.elementIndex, kLayoutAlign) : 0;
}

UIBase* UIBase::findChildByName(const std::string& form, const std::string& element) {
    const UIDataIndex& i = UIManager::getInstance().getUIDataIndexByName(form, element);
    return findChildByIndex(i.formIndex, i.elementIndex);
}

// Searches depth first, starting with this element, and follows elements_, so nodes attached
// through addChild alone are not found. A negative index gives null before it could match an
// element whose own indices are unset.
UIBase* UIBase::findChildByIndex(int formIndex, int elementIndex) {
    if (formIndex < 0 || elementIndex < 0) return nullptr;
    if (formIndex_ == formIndex && elementIndex_ == elementIndex) return this;
    for (UIBase* child : elements_)
        if (UIBase* hit = child->findChildByIndex(formIndex, elementIndex)) return hit;
    return nullptr;
}

// The child's position is taken as a world point and turned into this element's space. With this
// element's origin at world (100, 50) and no scale or rotation, a child at (130, 90) ends at (30,
// 40). A child that already has a parent is ignored.
void UIBase::addElement(UIBase* child) {
    if (!child || child->getParent()) return;
    elements_.push_back(child);
    const Vec2 world = child->getPosition();
    addChild(child, child->zOrder_);
    const Vec2 local = convertToNodeSpace(world);
    child->setPosition(local);
    child->homePosition_ = local;
}

// With fitToSelf the child is scaled to this element's size, each axis separately: 200 wide here
// and 50 there gives a scale of 4. An axis with no extent is left alone, which avoids dividing by
// zero. The child is not entered in elements_.
void UIBase::addChild(engine::Node* child, int z, bool fitToSelf) {
    if (!child) return;
    if (fitToSelf) {
        const Size own = getContentSize(), theirs = child->getContentSize();
        if (theirs.width > 0) child->setScaleX(own.width / theirs.width);
        if (theirs.height > 0) child->setScaleY(own.height / theirs.height);
    }
    engine::Node::addChild(child, z);
}

// Finds the list through getParent(), so it has to run while the old parent is still set; the
// callers detach afterwards.
void UIBase::leaveParentElements() {
    if (auto* p = dynamic_cast<UIBase*>(getParent())) {
        auto& list = p->elements_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == this) {
                list.erase(it);
                break;
            }
    }
}

void UIBase::removeFromParentAndCleanup(bool cleanup) {
    leaveParentElements();
    engine::Node::removeFromParentAndCleanup(cleanup);
}

bool UIBase::moveToParent(engine::Node* newParent, int z, bool recordAsElement) {
    if (!newParent) return false;
    // Holds a reference for the length of the move, so that leaving the old parent cannot destroy
    // this element halfway.
    engine::RefPtr<UIBase> keep(this);
    leaveParentElements();
    if (!engine::Node::moveToParent(newParent, z)) return false;
    if (recordAsElement)
        if (auto* np = dynamic_cast<UIBase*>(newParent)) np->elements_.push_back(this);
    return true;
}

// Adds up positions along the chain of UIBase parents and stops at the first parent of another
// kind. Scale, rotation and anchors do not enter: (10, 20) inside an element at (100, 50) gives
// (110, 70).
Vec2 UIBase::getWorldPosition() const {
    Vec2 p = getPosition();
    if (auto* parent = dynamic_cast<const UIBase*>(getParent())) p = p + parent->getWorldPosition();
    return p;
}

// The step from the anchor point to the lower-left corner of a box of size s. For 100 by 40,
// TopRight gives (-100, -40) and Center (-50, -20); an unknown type counts as Center.
Vec2 UIBase::anchorOffset(UIAnchorType type, const Size& s) {
    const float w = s.width, h = s.height;
    switch (type) {
        case TopLeft: return Vec2(0, -h);
        case BottomLeft: return Vec2(0, 0);
        case TopRight: return Vec2(-w, -h);
        case BottomRight: return Vec2(-w, 0);
        case TopMiddle: return Vec2(-w / 2, -h);
        case BottomMiddle: return Vec2(-w / 2, 0);
        case LeftMiddle: return Vec2(0, -h / 2);
        case RightMiddle: return Vec2(-w, -h / 2);
        case Center:
        default: return Vec2(-w / 2, -h / 2);
    }
}

// The touch rectangle is rebuilt from the new size, so a touch area that should differ from the
// content must be set after this call.
void UIBase::setContentSize(const Size& size) {
    engine::Node::setContentSize(size);
    const Vec2 o = anchorOffset(anchorType_, size);
    touchRect_ = Rect(o.x, o.y, size.width, size.height);
}

Rect UIBase::getTouchRectInWorldTransform() const {
    // The node origin is the anchor point; its world position, moved by the anchor offset.
    const Size& cs = getContentSize();
    const Vec2 originLocal(getAnchorPoint().x * cs.width, getAnchorPoint().y * cs.height);
    const Vec2 world = convertToWorldSpace(originLocal);
    // Just the size of touchRect_ is used, its origin being worked out anew, so an enlarged touch
    // area grows around the anchor point. The size is taken unscaled.
    const Vec2 o = anchorOffset(anchorType_, touchRect_.size);
    return Rect(world.x + o.x, world.y + o.y, touchRect_.size.width, touchRect_.size.height);
}

// Compares the unscaled content box at the element's world origin with the design area; a partial
// overlap is enough.
bool UIBase::isInScreen() const {
    const Vec2 origin = convertToWorldSpace(Vec2());
    const Size& cs = getContentSize();
    const Size& ds = GlobleConfig::getInstance().designSize;
    return Rect(origin.x, origin.y, cs.width, cs.height).intersectsRect(Rect(0, 0, ds.width, ds.height));
}

// Stretches this element relative to two others, taking their positions as centres. Horizontally
// it runs from the left edge of first to the right edge of second; vertically it fills the gap
// between the lower edge of first and the upper edge of second. The other axis keeps its position
// and size.
void UIBase::alignWith(bool vertical, UIBase* first, UIBase* second) {
    if (!first || !second) return;
    const Vec2 a = first->getWorldPosition(), b = second->getWorldPosition(), own = getWorldPosition();
    const Size sa = first->getContentSize(), sb = second->getContentSize(), so = getContentSize();
    Vec2 world;
    Size size;
    if (!vertical) {
        const float left = a.x - sa.width / 2;
        // With a.x 100, width 40, and b.x 300, width 60, left is 80, width 250 and the centre 205.
        const float width = b.x + sb.width / 2 - left;
        world = Vec2(left + width / 2, own.y);
        size = Size(width, so.height);
    } else {
        const float upper = a.y - sa.height / 2;
        // With a.y 500, height 40, and b.y 200, height 60, upper is 480, height 250 and the centre
        // 355.
        const float height = upper - (b.y + sb.height / 2);
        world = Vec2(own.x, upper - height / 2);
        size = Size(so.width, height);
    }
    const Vec2 local = getParent() ? getParent()->convertToNodeSpace(world) : world;
    setPosition(local);
    homePosition_ = local;
    setContentSize(size);
}

// Sets a position in design-area coordinates, which addElement later converts to the parent's
// space; it should therefore run before the element is added.
void UIBase::placeFromLayout() {
    UIManager& m = UIManager::getInstance();
    const int x = m.getBlockDataByType(formIndex_, elementIndex_, kLayoutX);
    const int y = m.getBlockDataByType(formIndex_, elementIndex_, kLayoutY);
    const int w = m.getBlockDataByType(formIndex_, elementIndex_, kLayoutWidth);
    const int h = m.getBlockDataByType(formIndex_, elementIndex_, kLayoutHeight);
    zOrder_ = m.getBlockDataByType(formIndex_, elementIndex_, kLayoutZOrder);
    // The anchor type must be set before setContentSize below, which derives the touch rectangle
    // from it.
    anchorType_ = Center;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setLocalZOrder(zOrder_);
    layoutRect_ = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    const float dh = GlobleConfig::getInstance().designSize.height;
    // The layout gives the upper-left corner and the engine wants the centre: x 100, y 50, w 200,
    // h 80 in a design height of 640 gives (200, 550). Dividing by 2.f keeps the half of odd
    // sizes.
    const Vec2 p(x + w / 2.f, dh - (y + h / 2.f));
    setPosition(p);
    homePosition_ = p;
    setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));
}

// Has no effect without a touch listener, and the getter then reports false.
void UIBase::setSwallowTouches(bool on) {
    if (touchListener_) touchListener_->setSwallowTouches(on);
}

bool UIBase::isSwallowTouches() const { return touchListener_ ? touchListener_->isSwallowTouches() : false; }

// Switching touches off covers the element with a transparent layer that takes them; switching on
// removes it. Repeated calls with the same value change nothing. The layer keeps the size the
// element had when it was made.
void UIBase::setTouchEnable(bool on) {
    if (on) {
        if (touchHideLayer_) releaseTouchHideLayer();
        return;
    }
    if (touchHideLayer_) return;
    const Size& cs = getContentSize();
    engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), cs.width, cs.height);
    if (!layer) return;
    engine::Node::addChild(layer, kTouchHideLayerZ);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event* event) {
        if (event) event->stopPropagation();
        return true;
    };
    if (engine::EventDispatcher* d = engine::Director::getInstance().getEventDispatcher())
        d->addEventListenerWithSceneGraphPriority(listener, layer);
    touchHideLayer_ = layer;
}

void UIBase::releaseTouchHideLayer() {
    engine::RefPtr<engine::LayerColor> layer(touchHideLayer_);
    // Cleared at once although the layer goes later, so touches can be switched off again in the
    // meantime and get a fresh layer.
    touchHideLayer_ = nullptr;
    if (!layer) return;
    std::weak_ptr<NullClass> alive = life_;
    // The captured reference keeps the layer alive until the posted call runs. If the element has
    // been destroyed by then, there is nothing left to detach from.
    Tools::pushFunctionToTavoThread([alive, layer] {
        if (alive.expired()) return;
        layer->removeFromParent();
    });
}

// A skipped element returns before its children, so its whole subtree stays still and its delegate
// is silent. The delegate is called once the actions are started, without waiting for them to
// finish.
void UIBase::runEnterActionBy(const ActionWrap& wrap) {
    if (UIManager::getInstance().isElementSkipEnterAction(formName_, elementName_)) return;
    // Returns to the recorded place first, so an earlier move that was cut short does not shift
    // the start of this one.
    setPosition(homePosition_);
    runEditorAction(enterActionId_, kEnterActionTag, wrap);
    // Iterates over a copy because code run by a child may add or remove elements and invalidate
    // the iterators.
    const std::vector<UIBase*> children = elements_;
    for (UIBase* c : children) c->runEnterAction();
    if (!enterActionDelegate.empty()) enterActionDelegate(this);
}

// Mirrors the enter side, but starts from wherever the element is now and does not go back to
// homePosition_.
void UIBase::runOutActionBy(const ActionWrap& wrap) {
    if (UIManager::getInstance().isElementSkipOutAction(formName_, elementName_)) return;
    runEditorAction(outActionId_, kOutActionTag, wrap);
    const std::vector<UIBase*> children = elements_;
    for (UIBase* c : children) c->runOutAction();
    if (!outActionDelegate.empty()) outActionDelegate(this);
}

// Both tags are stopped first, so an enter and an out action started here do not pull at the
// element together. An id of -1 means no editor action; wrap is then called with null and may
// supply a complete action itself.
void UIBase::runEditorAction(int id, int tag, const ActionWrap& wrap) {
    stopActionByTag(kEnterActionTag);
    stopActionByTag(kOutActionTag);
    if (id != -1) {
        TavoActionDataManager::getInstance().runActionByNodeBy(this, id, wrap, tag);
        return;
    }
    if (!wrap) return;
    if (engine::FiniteTimeAction* a = wrap(nullptr)) {
        a->setTag(tag);
        runAction(a);
    }
}

void UIBase::beforeRunEnterAction() {
    const std::vector<UIBase*> children = elements_;
    for (UIBase* c : children) c->beforeRunEnterAction();
}

// An unknown type returns the action itself, so a caller can run the result without telling the
// cases apart; a null action gives null.
engine::ActionInterval* UIBase::createUIEaseAction(int type, engine::ActionInterval* a) {
    using namespace engine;
    if (!a) return nullptr;
    switch (type) {
        case BackIn: return EaseBackIn::create(a);
        case BackOut: return EaseBackOut::create(a);
        case BackInOut: return EaseBackInOut::create(a);
        case BounceIn: return EaseBounceIn::create(a);
        case BounceOut: return EaseBounceOut::create(a);
        case BounceInOut: return EaseBounceInOut::create(a);
        case CircleIn: return EaseCircleIn::create(a);
        case CircleOut: return EaseCircleOut::create(a);
        case CircleInOut: return EaseCircleInOut::create(a);
        case CubicIn: return EaseCubicIn::create(a);
        case CubicOut: return EaseCubicOut::create(a);
        case CubicInOut: return EaseCubicInOut::create(a);
        case ElasticIn: return EaseElasticIn::create(a, 0.3f);
        case ElasticOut: return EaseElasticOut::create(a, 0.3f);
        case ElasticInOut: return EaseElasticInOut::create(a, 0.3f);
        case ExponentialIn: return EaseExponentialIn::create(a);
        case ExponentialOut: return EaseExponentialOut::create(a);
        case ExponentialInOut: return EaseExponentialInOut::create(a);
        case QuadraticIn: return EaseQuadraticIn::create(a);
        case QuadraticOut: return EaseQuadraticOut::create(a);
        case QuadraticInOut: return EaseQuadraticInOut::create(a);
        case QuarticIn: return EaseQuarticIn::create(a);
        case QuarticOut: return EaseQuarticOut::create(a);
        case QuarticInOut: return EaseQuarticInOut::create(a);
        case QuinticIn: return EaseQuinticIn::create(a);
        case QuinticOut: return EaseQuinticOut::create(a);
        case QuinticInOut: return EaseQuinticInOut::create(a);
        case SineIn: return EaseSineIn::create(a);
        case SineOut: return EaseSineOut::create(a);
        case SineInOut: return EaseSineInOut::create(a);
        default: return a;
    }
}

// The base class goes first here and last in onExit, so both delegates see the node while it is
// entered.
void UIBase::onEnter() {
    engine::Node::onEnter();
    if (!onEnterDelegate.empty()) onEnterDelegate(this);
}

void UIBase::onExit() {
    if (!onExitDelegate.empty()) onExitDelegate(this);
    engine::Node::onExit();
    UIManager& m = UIManager::getInstance();
    // Refresh functions are dropped on every exit, so an element that enters again has to register
    // them anew.
    m.removeUIRefreshFunction(this);
    m.removeUIRefreshByNameFunction(this);
}

void UIBase::onFormReady() {
    // The element lays itself out before its children, because each child's new centre is
    // converted through its parent's final position.
    onFormReadyLogic();
    const std::vector<UIBase*> children = elements_;
    for (UIBase* c : children) c->onFormReady();
}

void UIBase::onFormReadyLogic() {
    UIManager& m = UIManager::getInstance();
    // Relayout is opt-in per element: unless its block value is 1, the earlier placement stands.
    if (m.getBlockDataByType(formIndex_, elementIndex_, kLayoutRelayout) != 1) return;
    const float sx = m.getLayoutScaleX(), sy = m.getLayoutScaleY();
    const int x = m.getBlockDataByType(formIndex_, elementIndex_, kLayoutX);
    const int y = m.getBlockDataByType(formIndex_, elementIndex_, kLayoutY);
    const int w = m.getBlockDataByType(formIndex_, elementIndex_, kLayoutWidth);
    const int h = m.getBlockDataByType(formIndex_, elementIndex_, kLayoutHeight);
    // Scaled values are cut to whole units towards zero: a scale of 1.5 and x 33 give 49.5, stored
    // as 49.
    const float x2 = std::trunc(sx * x), y2 = std::trunc(sy * y), w2 = std::trunc(sx * w), h2 = std::trunc(sy * h);
    layoutRect_ = Rect(x2, y2, w2, h2);
    const float dh = GlobleConfig::getInstance().designSize.height;
    Vec2 centre(w2 / 2 + x2, dh - (h2 / 2 + y2));
    if (getParent()) centre = getParent()->convertToNodeSpace(centre);
    setPosition(centre);
    homePosition_ = centre;
    setContentSize(Size(w2, h2));
}

// Moves the element so that it keeps its distance to the chosen edge or middle of its parent's
// box. It relies on layoutRect_ of this element and of the parent, so both must have been laid
// out. Flags of -1, or a parent that is not a UIBase, leave the position alone.
void UIBase::onChildCreateComplete() {
    if (alignFlags_ == -1 || !getParent()) return;
    auto* p = dynamic_cast<UIBase*>(getParent());
    if (!p) return;
    const Size& ds = GlobleConfig::getInstance().designSize;
    const float dw = ds.width, dh = ds.height;
    const float mx = layoutRect_.origin.x + layoutRect_.size.width / 2;
    const float my = layoutRect_.origin.y + layoutRect_.size.height / 2;
    float bw, bh, ox, oy;
    // A parent with no element name, or one named like its form, stands for the whole form, so the
    // window is the box; otherwise the parent's own layout rectangle is.
    if (p->getElementName().empty() || p->getElementName() == p->getFormName()) {
        engine::Director& d = engine::Director::getInstance();
        const Size win = d.getWinSize();
        bw = win.width;
        bh = win.height;
        const engine::GLView* view = d.getOpenGLView();
        const Rect vp = view ? view->getViewPortRect() : Rect();
        ox = vp.origin.x;
        oy = vp.origin.y;
    } else {
        bw = p->layoutRect_.size.width;
        bh = p->layoutRect_.size.height;
        ox = p->layoutRect_.origin.x;
        oy = p->layoutRect_.origin.y;
    }
    const int f = alignFlags_;
    float x = 0, y = 0;
    // The first flag that matches wins on each axis. For design width 960, box width 1136 and mx
    // 900, flag 1 gives 900, flag 2 gives 568 + 420 = 988 and flag 4 gives 1076, still 60 from the
    // right edge.
    if (f & 1) x = mx;
    else if (f & 2) x = bw / 2 - (dw / 2 - mx);
    else if (f & 4) x = bw - (dw - mx);
    // Flag 8 alone takes the notch into account; flag 64 gives the same place without it.
    if (f & 8) y = my + (UIManager::getInstance().hasNotch() ? kNotchOffset : 0.f);
    else if (f & 64) y = my;
    else if (f & 16) y = bh / 2 - (dh / 2 - my);
    else if (f & 32) y = bh - (dh - my);
    // Until here y counts downwards; subtracting from bh turns it upwards: y 100 and oy 0 in a
    // height of 640 give 540.
    const Vec2 local = p->convertToNodeSpace(Vec2(x + ox, bh - (y + oy)));
    setPosition(local);
    homePosition_ = local;
}

}  // namespace fw
