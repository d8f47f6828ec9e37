#pragma once
// fw::UIBase: the base of every widget and every form. An engine node that knows the layout element it
// was built from (form name, element name), lists the child elements added with addElement, holds the
// touch callbacks and the four delegates, places itself from the layout values, runs the editor-made
// enter (tag 100) and out (tag 101) actions of its element, and carries a life token that steps posted
// to the engine thread check before they touch the element.
//
// Alignment (onChildCreateComplete) uses the element's layout value 5: x by flag 1 (from the left),
// 2 (from the centre), 4 (from the right); y by flag 8 (from the top, 70 lower on a screen with a
// notch), 64 (from the top), 16 (from the centre), 32 (from the bottom); no flag of an axis puts it at 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/Node.h"
#include "qelCore/ui/Delegate.h"

namespace engine {
class EventListenerTouchOneByOne;
class FiniteTimeAction;
class ActionInterval;
class LayerColor;
class GLProgramState;
}  // namespace engine

namespace fw {

class UIBase : public engine::Node {
public:
    enum UIAnchorType : int32_t {
        Center = 0,
        TopLeft = 1,
        BottomLeft = 2,
        TopRight = 3,
        BottomRight = 4,
        TopMiddle = 5,
        BottomMiddle = 6,
        LeftMiddle = 7,
        RightMiddle = 8,
    };
    enum UIEaseType : int32_t {
        BackIn = 0, BackOut, BackInOut, BounceIn, BounceOut, BounceInOut, CircleIn, CircleOut, CircleInOut,
        CubicIn, CubicOut, CubicInOut, ElasticIn, ElasticOut, ElasticInOut, ExponentialIn, ExponentialOut,
        ExponentialInOut, QuadraticIn, QuadraticOut, QuadraticInOut, QuarticIn, QuarticOut, QuarticInOut,
        QuinticIn, QuinticOut, QuinticInOut, SineIn, SineOut, SineInOut,
    };
    static constexpr int kEnterActionTag = 100;
    static constexpr int kOutActionTag = 101;
    static constexpr int kTouchHideLayerZ = 100000;
    // How much lower a top-aligned (flag 8) element sits on a screen with a notch.
    static constexpr float kNotchOffset = 70.f;

    using TouchCallback = std::function<void(UIBase*)>;
    using ActionWrap = std::function<engine::FiniteTimeAction*(engine::FiniteTimeAction*)>;

    // A plain element (constructed, init, autoreleased); null when init fails.
    static UIBase* create();
    UIBase();
    // An element of a form, named as setUIElementName names it.
    UIBase(const std::string& form, const std::string& element);
    ~UIBase() override;

    // The plain element's set-up; an element made by the form constructor above then builds itself from
    // the form's data (initFromForm), unless its form name is empty.
    bool init() override;
    void setCascadeColorAndOpacityEnabled(bool on);

    // ---- naming and lookup ----
    void setUIElementName(const std::string& form, const std::string& element);
    const std::string& getFormName() const { return formName_; }
    const std::string& getElementName() const { return elementName_; }
    // True for a form object: an empty element name or one equal to the form name.
    bool isForm() const { return elementName_.empty() || elementName_ == formName_; }
    int getFormIndex() const { return formIndex_; }
    int getElementIndex() const { return elementIndex_; }
    UIBase* findChildByName(const std::string& form, const std::string& element);
    UIBase* findChildByIndex(int formIndex, int elementIndex);
    template <class T>
    T* findChildByName(const std::string& form, const std::string& element) {
        return dynamic_cast<T*>(findChildByName(form, element));
    }

    // ---- children ----
    virtual void addElement(UIBase* child);
    const std::vector<UIBase*>& getElements() const { return elements_; }
    using engine::Node::addChild;
    void addChild(engine::Node* child, int z, bool fitToSelf);
    void removeFromParentAndCleanup(bool cleanup) override;
    // Moves the element under another node (taken out of its old parent's element list) without
    // clean-up or exit/enter side effects: schedules, actions and refresh registrations stay. The new
    // parent records it as an element when it is a UIBase and recordAsElement is set.
    bool moveToParent(engine::Node* newParent, int z, bool recordAsElement);
    engine::Vec2 getWorldPosition() const;

    // ---- geometry ----
    void setContentSize(const engine::Size& size) override;
    virtual void setAnchorType(UIAnchorType type) { anchorType_ = type; }
    UIAnchorType getAnchorType() const { return anchorType_; }
    // The touch rectangle's origin relative to the node origin for the anchor type and size.
    static engine::Vec2 anchorOffset(UIAnchorType type, const engine::Size& size);
    const engine::Rect& getTouchRect() const { return touchRect_; }
    engine::Rect getTouchRectInWorldTransform() const;
    virtual bool isInScreen() const;
    virtual void alignWith(bool vertical, UIBase* first, UIBase* second);
    // The standard placement from the layout values 1 and 9-12 (widget constructors call it).
    void placeFromLayout();
    const engine::Rect& getLayoutRect() const { return layoutRect_; }
    void setLayoutRect(const engine::Rect& r) { layoutRect_ = r; }
    int getAlignFlags() const { return alignFlags_; }
    void setAlignFlags(int flags) { alignFlags_ = flags; }
    int getUIZOrder() const { return zOrder_; }
    void setUIZOrder(int z) { zOrder_ = z; }
    const engine::Vec2& getHomePosition() const { return homePosition_; }
    void setHomePosition(const engine::Vec2& p) { homePosition_ = p; }

    // ---- touch settings ----
    virtual void setSwallowTouches(bool on);
    virtual bool isSwallowTouches() const;
    virtual void setTouchEnterCallback(TouchCallback fn) { touchEnter_ = std::move(fn); }
    virtual void setTouchingCallback(TouchCallback fn) { touching_ = std::move(fn); }
    virtual void setTouchEndCallback(TouchCallback fn) { touchEnd_ = std::move(fn); }
    virtual void setTouchDoubleCallback(TouchCallback fn) { touchDouble_ = std::move(fn); }
    virtual void setTouchCancelCallback(TouchCallback fn) { touchCancel_ = std::move(fn); }
    virtual void setTouchAndHoldCallback(TouchCallback fn, float holdSeconds) {
        holdTime_ = holdSeconds;
        touchHold_ = std::move(fn);
    }
    virtual engine::GLProgramState* getBaseGLProgramState() const { return nullptr; }
    virtual bool isTouchEnable() const { return touchHideLayer_ == nullptr; }
    virtual void setTouchEnable(bool on);
    void releaseTouchHideLayer();
    engine::LayerColor* getTouchHideLayer() const { return touchHideLayer_; }
    virtual void setEnableUserTouch(bool on) { userTouch_ = on; }
    virtual bool getEnableUserTouch() const { return userTouch_; }
    void setTouchListener(engine::EventListenerTouchOneByOne* l) { touchListener_ = l; }
    engine::EventListenerTouchOneByOne* getTouchListener() const { return touchListener_; }
    int getTouchGroupMask() const { return touchGroupMask_; }
    bool isActionBusy() const { return actionBusy_; }
    void setActionBusy(bool busy) { actionBusy_ = busy; }

    // ---- actions ----
    void setEnterActionId(int id) { enterActionId_ = id; }
    void setOutActionId(int id) { outActionId_ = id; }
    int getEnterActionId() const { return enterActionId_; }
    int getOutActionId() const { return outActionId_; }
    virtual void runEnterActionBy(const ActionWrap& wrap);
    virtual void runEnterAction() { runEnterActionBy(ActionWrap()); }
    virtual void runOutActionBy(const ActionWrap& wrap);
    virtual void runOutAction() { runOutActionBy(ActionWrap()); }
    virtual void beforeRunEnterAction();
    static engine::ActionInterval* createUIEaseAction(int type, engine::ActionInterval* action);

    // ---- life ----
    void onEnter() override;
    void onExit() override;
    void onFormReady();
    virtual void onFormReadyLogic();
    virtual void onChildCreateComplete();
    std::weak_ptr<NullClass> lifeToken() const { return life_; }

    Delegate<void, UIBase*> onEnterDelegate;
    Delegate<void, UIBase*> onExitDelegate;
    Delegate<void, UIBase*> enterActionDelegate;
    Delegate<void, UIBase*> outActionDelegate;

protected:
    // What a widget of a form builds from its data, once the plain element is set up (a widget made in
    // code does not come here).
    virtual bool initFromForm() { return true; }
    // Takes the element out of its UIBase parent's element list.
    void leaveParentElements();
    // Stops the enter and out actions, then runs editor action id with the tag (wrapped when a wrap is
    // set), or, without an id, wrap(null) when a wrap is set.
    void runEditorAction(int id, int tag, const ActionWrap& wrap);

    engine::LayerColor* touchHideLayer_ = nullptr;
    UIAnchorType anchorType_ = Center;
    engine::EventListenerTouchOneByOne* touchListener_ = nullptr;
    TouchCallback touchEnter_, touching_, touchEnd_, touchDouble_, touchCancel_;
    float holdTime_ = 0.5f;
    TouchCallback touchHold_;
    engine::Rect touchRect_;
    engine::Rect layoutRect_;
    int32_t alignFlags_ = -1;
    int32_t zOrder_ = -1;
    int32_t enterActionId_ = -1;
    int32_t outActionId_ = -1;
    bool actionBusy_ = false;
    std::vector<UIBase*> elements_;
    std::string formName_;
    std::string elementName_;
    bool madeByForm_ = false;  // by UIBase(form, element)
    int32_t formIndex_ = -1;
    int32_t elementIndex_ = -1;
    engine::Vec2 homePosition_;
    bool userTouch_ = true;
    std::shared_ptr<NullClass> life_;
    int32_t touchGroupMask_ = 1;
};

}  // namespace fw
