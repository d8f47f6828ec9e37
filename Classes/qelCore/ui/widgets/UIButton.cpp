/*
 * Turns touches on an animated box into press, release, click, double-tap and hold callbacks. An
 * initWith sets the touch mode, then registerListener connects either the one-by-one handlers,
 * which take touch id 0 only, or the all-at-once handlers, which follow one finger by its id. Both
 * share pressed_, the feedback methods and doubleTapRule. update supplies the clock for double
 * taps and holds, and is scheduled by the callback setters that need it.
 */
#include "qelCore/ui/widgets/UIButton.h"

#include <cmath>

#include "engine/actions/ActionTransform.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/controls/ControlManager.h"
#include "qelCore/ui/widgets/WidgetSupport.h"

namespace fw {

using engine::Vec2;
using namespace widget;

UIButton::UIButton(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element, data) {}

bool UIButton::init() {
    // UIBase::init is called directly because UIAniBox::init would read the same record as a box,
    // taking field 3 for a background colour.
    if (!UIBase::init()) return false;
    if (fromData_) return initWith(getFormName(), getElementName(), data_, true);
    return true;
}

bool UIButton::initWith(const std::string& form, const std::string& element, const UISourceControlData& data,
                        bool full) {
    if (full && data.fieldCount() > 10) checkLanguage_ = fieldInt(data, 10) == 1;
    // checkLanguage_ is set before this call because the player is made inside it.
    UIAniBox::initWith(form, element, data, false);
    touchMode_ = fieldInt(data, 5) == 1 ? kMultiTouch : kSingleTouch;
    pressActionId_ = fieldInt(data, 3, -1);
    releaseActionId_ = fieldInt(data, 4, -1);
    clickActionId_ = fieldInt(data, 7, -1);
    if (full && data.fieldCount() >= 10) {
        pressStyle_ = fieldInt(data, 9);
        if (pressStyle_ != 0) {
            normalAnimation_ = animationOf(layoutValue(this, 2), layoutValue(this, 3));
            pressedAnimation_ = animationOf(layoutValue(this, 19), layoutValue(this, 20), 0,
                                            pressStyle_ == 1 ? ANI_PLAY_ONCE : ANI_PLAY_LOOP);
        }
    }
    setCascadeColorAndOpacityEnabled(true);
    registerListener();
    if (touchMode_ == kSingleTouch) setSwallowTouches(fieldInt(data, 8) == 1);
    setEnterActionId(fieldInt(data, 1, -1));
    setOutActionId(fieldInt(data, 2, -1));
    const int index = fieldInt(data, 6, -1);
    // An index of 0 or more ties the button to a control: Held is set on each tick while pressed
    // and dropped on release or cancel. reportControl_ is read at each event, so a change to it
    // takes effect at once.
    if (index >= 0) {
        auto report = [this, index](ControlManager::ControlState s, bool on) {
            if (reportControl_) ControlManager::getInstance().setButtonState(index, s, on);
        };
        setTouchEnterCallback([report](UIBase*) { report(ControlManager::Moved, true); });
        setTouchingCallback([report](UIBase*) { report(ControlManager::Held, true); });
        setTouchEndCallback([report](UIBase*) { report(ControlManager::Held, false); });
        setTouchCancelCallback([report](UIBase*) { report(ControlManager::Held, false); });
        setTouchDoubleCallback([report](UIBase*) { report(ControlManager::Began, true); });
    }
    return true;
}

bool UIButton::initWith(const std::string& aniName, int action, AniPlayState state, int touchMode) {
    if (!aniPlayer_) {
        aniPlayer_ = AniPlayer::create(aniName, action, 0, true, state, ANI_PLAY_FORWARD);
        if (aniPlayer_) addChild(aniPlayer_);
    }
    setCascadeColorAndOpacityEnabled(true);
    // The mode has to be settled before registerListener, which picks the handlers by it.
    touchMode_ = touchMode == kMultiTouch ? kMultiTouch : kSingleTouch;
    registerListener();
    if (touchMode_ == kSingleTouch) setSwallowTouches(true);
    return true;
}

bool UIButton::initWith(int formIndex, int elementIndex, int touchMode) {
    UIAniBox::initWith(formIndex, elementIndex);
    setCascadeColorAndOpacityEnabled(true);
    touchMode_ = touchMode == kMultiTouch ? kMultiTouch : kSingleTouch;
    registerListener();
    if (touchMode_ == kSingleTouch) setSwallowTouches(true);
    return true;
}

// Only the one-by-one listener is handed to setTouchListener. In multi-touch mode setTouchEnable
// works through multiTouchEnabled_ instead, which the handlers check themselves.
void UIButton::registerListener() {
    if (touchMode_ == kMultiTouch) {
        auto* l = addAllAtOnce(this);
        l->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
        listen(this, l);
        return;
    }
    auto* l = addOneByOne(this, false);
    l->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancel(t, e); };
    listen(this, l);
    setTouchListener(l);
}

bool UIButton::insideWorld(const Vec2& p) const { return getTouchRectInWorldTransform().containsPoint(p); }

// The first choice that applies wins: the press action, then the pressed animation for styles 1
// and 2, then shrinking to 0.7. Running actions are stopped first so that a quick release and
// press do not pull the scale both ways; this also ends actions started elsewhere on this node.
void UIButton::pressFeedback() {
    stopAllActions();
    if (pressActionId_ >= 0) {
        TavoActionDataManager::getInstance().runActionByNode(this, pressActionId_);
    } else if (pressStyle_ == 1 || pressStyle_ == 2) {
        if (aniPlayer_) aniPlayer_->resetAnimation(pressedAnimation_);
    } else {
        runAction(engine::ScaleTo::create(0.05f, 0.7f));
    }
}

// Mirrors the choices of pressFeedback. The fallback returns to a scale of 1.0, not to the scale
// before the press.
void UIButton::releaseFeedback() {
    stopAllActions();
    if (releaseActionId_ >= 0) {
        TavoActionDataManager::getInstance().runActionByNode(this, releaseActionId_);
    } else if (pressStyle_ == 1 || pressStyle_ == 2) {
        if (aniPlayer_) aniPlayer_->resetAnimation(normalAnimation_);
    } else {
        runAction(engine::ScaleTo::create(0.05f, 1.0f));
    }
}

// Runs when a press begins, not on release. doubleTapArmed_ set means that the next press is a
// first tap. With a window of 10, a press at tick 100 is noted, one at 108 fires, and one at 110
// counts as a new first tap, so three quick taps fire once. A second press that comes too late
// becomes the first tap itself. A gap of exactly 10 passes for single touch but not for
// multi-touch, which sets strictlyBelow.
void UIButton::doubleTapRule(int windowTicks, bool strictlyBelow) {
    if (!touchDouble_) return;
    if (doubleTapArmed_) {
        lastTapTick_ = tickCount_;
        doubleTapArmed_ = false;
        return;
    }
    const int passed = tickCount_ - lastTapTick_;
    const bool tooLate = strictlyBelow ? passed >= windowTicks : passed > windowTicks;
    if (tooLate) {
        lastTapTick_ = tickCount_;
        return;
    }
    doubleTapArmed_ = true;
    touchDouble_(this);
}

// Returning false gives up the touch, so its later moves and its end do not reach this button.
bool UIButton::onTouchBegan(engine::Touch* touch, engine::Event*) {
    UIManager& m = ui();
    if (!visibleInTree(this) || !getEnableUserTouch() || !touchMaskAllowed(this)) return false;
    if (touch->getId() != 0 || m.getSingleTouchGuard() > 0) return false;
    // While an enter or out action runs the press is refused; accepting it would let pressFeedback
    // stop that action halfway.
    if (getActionByTag(kEnterActionTag) || getActionByTag(kOutActionTag)) return false;
    if (!insideWorld(touch->getLocation())) return false;
    pressed_ = true;
    // The anchor point is where the node sits, and scaling does not move it, so shrinking on press
    // is not taken for scrolling when onTouchEnded compares positions.
    touchStartWorldPos_ = convertToWorldSpace(Vec2(getAnchorPoint().x * getContentSize().width,
                                                   getAnchorPoint().y * getContentSize().height));
    if (touchEnter_) touchEnter_(this);
    pressFeedback();
    doubleTapRule(kSingleDoubleTapTicks, false);
    return true;
}

// Leaving the button ends the press for good: sliding back in does not restore pressed_, so
// lifting the finger there gives no click. touchCancel_ runs for each move outside, not just for
// the first.
void UIButton::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (insideWorld(touch->getLocation())) return;
    if (pressed_) releaseFeedback();
    pressed_ = false;
    if (touchCancel_) touchCancel_(this);
}

void UIButton::onTouchCancel(engine::Touch*, engine::Event*) {
    if (pressed_) releaseFeedback();
    pressed_ = false;
    if (touchCancel_) touchCancel_(this);
}

// A click needs an unbroken press, a finger inside and, unless the manager ignores scrolling, a
// button that has hardly moved since the press. If a list carried it kScrollCancelPoints or more
// on either axis, the touch counts as a cancel. A positive single-touch guard holds back the click
// without reporting a cancel.
void UIButton::onTouchEnded(engine::Touch* touch, engine::Event*) {
    UIManager& m = ui();
    const bool wasPressed = pressed_;
    // Done before the callback and the click action, since its stopAllActions would otherwise end
    // what they start.
    if (pressed_) releaseFeedback();
    const bool inside = insideWorld(touch->getLocation());
    if (!m.isIgnoreScrollCheck()) {
        const Vec2 now = convertToWorldSpace(Vec2(getAnchorPoint().x * getContentSize().width,
                                                  getAnchorPoint().y * getContentSize().height));
        const bool still = std::fabs(now.x - touchStartWorldPos_.x) < kScrollCancelPoints &&
                           std::fabs(now.y - touchStartWorldPos_.y) < kScrollCancelPoints;
        if (still && inside) {
            if (m.getSingleTouchGuard() <= 0) {
                if (wasPressed && touchEnd_) touchEnd_(this);
                if (wasPressed && clickActionId_ != -1)
                    TavoActionDataManager::getInstance().runActionByNode(this, clickActionId_);
            }
        } else if (touchCancel_) {
            touchCancel_(this);
        }
    } else if (inside) {
        if (m.getSingleTouchGuard() <= 0) {
            if (wasPressed && touchEnd_) touchEnd_(this);
            if (wasPressed && clickActionId_ != -1)
                TavoActionDataManager::getInstance().runActionByNode(this, clickActionId_);
        }
        m.setSingleTouchGuard(0);
    } else if (touchCancel_) {
        touchCancel_(this);
    }
    pressed_ = false;
}

// A trackedTouchId_ of -1 means that no finger is held. The first touch inside claims the button,
// and others are ignored until that finger leaves or lifts.
void UIButton::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!visibleInTree(this) || !multiTouchEnabled_ || !getEnableUserTouch() || trackedTouchId_ != -1) return;
    for (engine::Touch* t : touches) {
        if (!insideWorld(t->getLocation())) continue;
        pressed_ = true;
        trackedTouchId_ = t->getId();
        pressFeedback();
        if (touchEnter_) touchEnter_(this);
        doubleTapRule(kMultiDoubleTapTicks, true);
        return;
    }
}

void UIButton::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!visibleInTree(this) || !multiTouchEnabled_ || !getEnableUserTouch()) return;
    for (engine::Touch* t : touches) {
        if (t->getId() != trackedTouchId_ || insideWorld(t->getLocation())) continue;
        if (pressed_) releaseFeedback();
        pressed_ = false;
        trackedTouchId_ = -1;
        if (touchCancel_) touchCancel_(this);
        return;
    }
}

void UIButton::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!visibleInTree(this) || !multiTouchEnabled_ || !getEnableUserTouch()) return;
    for (engine::Touch* t : touches) {
        if (t->getId() != trackedTouchId_ || !pressed_) continue;
        if (insideWorld(t->getLocation())) {
            if (touchEnd_) touchEnd_(this);
        } else if (touchCancel_) {
            touchCancel_(this);
        }
        releaseFeedback();
        pressed_ = false;
        trackedTouchId_ = -1;
        return;
    }
}

// Ticks are counted whether or not the button is pressed, as doubleTapRule measures the gaps
// between presses. Hold time adds up only while pressed_ is set and a hold callback exists.
// holdFired_ limits that callback to once a press, and a tick without a press resets both.
void UIButton::update(float dt) {
    ++tickCount_;
    if (pressed_) {
        if (touching_) touching_(this);
        if (touchHold_) {
            holdElapsed_ += dt;
            if (holdElapsed_ >= holdTime_ && !holdFired_) {
                holdFired_ = true;
                touchHold_(this);
            }
        }
    } else {
        holdElapsed_ = 0;
        holdFired_ = false;
    }
}

// The flag lets the three setters below call this in any order and still end up with one schedule.
void UIButton::scheduleTicks() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    schedule([this](float dt) { update(dt); }, kTickSeconds, "UIButton::update");
}

void UIButton::setTouchingCallback(TouchCallback fn) {
    UIBase::setTouchingCallback(std::move(fn));
    scheduleTicks();
}

void UIButton::setTouchDoubleCallback(TouchCallback fn) {
    UIBase::setTouchDoubleCallback(std::move(fn));
    scheduleTicks();
}

void UIButton::setTouchAndHoldCallback(TouchCallback fn, float seconds) {
    UIBase::setTouchAndHoldCallback(std::move(fn), seconds);
    scheduleTicks();
}

void UIButton::setTouchEnable(bool on) {
    if (touchMode_ == kMultiTouch) {
        multiTouchEnabled_ = on;
        return;
    }
    UIBase::setTouchEnable(on);
}

}  // namespace fw
