/*
 * Builds a text field, two kinds of virtual stick and a cool-down button from form rows. On the
 * sticks, touch handlers write held_ and thumb_, getDegree() and getStrength() derive their values
 * from thumb_ when asked, and update() moves the picture and repeats the touching callback. With a
 * control index of 0 or more, installReports() turns those callbacks into ControlManager states.
 * The skill button polls instead: update() asks a state source and changes its nodes where the
 * answer differs from what is shown.
 */
#include "qelCore/ui/widgets/UIInputWidgets.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/controls/ControlManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UIAniBox.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/WidgetSupport.h"

namespace fw {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using namespace widget;

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

// ---------------------------------------------------------------- edit box

UIEditBox::UIEditBox(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// A row without a background name makes no text field, yet the widget is still placed and the call
// succeeds, so getEditBox() can return null afterwards. The !edit_ test keeps a second call from
// adding a second field.
bool UIEditBox::initFromForm() {
    const UISourceControlData& d = data_;
    const std::string background = fieldString(d, 3);
    if (!background.empty() && !edit_) {
        const Size size(float(layoutValue(this, kLayoutWidth)), float(layoutValue(this, kLayoutHeight)));
        edit_ = engine::ui::EditBox::create(size, background, "", "", engine::ui::Widget::TextureResType::LOCAL);
        if (edit_) {
            edit_->setText(fieldString(d, 4));
            edit_->setPlaceHolder(fieldString(d, 5));
            edit_->setFontColor(rgbaOf(fieldUInt(d, 6, 0xFF000000u)));
            edit_->setPlaceholderFontColor(rgbaOf(fieldUInt(d, 7, 0xFF808080u)));
            edit_->setFontSize(fieldInt(d, 8, 20));
            edit_->setPlaceholderFontSize(fieldInt(d, 9, 20));
            const int maxLength = fieldInt(d, 10);
            if (maxLength >= 1) edit_->setMaxLength(maxLength);
            // The number is clamped before the cast, so a bad form value is pulled into 0..6: 9
            // becomes 6 and -2 becomes 0. The input flag and return type are held to 0..5 in the
            // same way.
            edit_->setInputMode(static_cast<engine::ui::EditBox::InputMode>(std::max(0, std::min(6, fieldInt(d, 11)))));
            edit_->setInputFlag(static_cast<engine::ui::EditBox::InputFlag>(std::max(0, std::min(5, fieldInt(d, 12, 3)))));
            edit_->setReturnType(
                static_cast<engine::ui::EditBox::KeyboardReturnType>(std::max(0, std::min(5, fieldInt(d, 13)))));
            addChild(edit_);
        }
    }
    placeFromLayout();
    // Comes after the field is created, because setAnchorType() also positions edit_ and skips it
    // while it is null.
    setAnchorType(static_cast<UIAnchorType>(fieldInt(d, 0)));
    setEnterActionId(fieldInt(d, 1, -1));
    setOutActionId(fieldInt(d, 2, -1));
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

void UIEditBox::setAnchorType(UIAnchorType type) {
    UIBase::setAnchorType(type);
    UIBase::setContentSize(getContentSize());
    // The field stays where the layout put it: the rectangle centre seen from the anchor point.
    if (edit_) edit_->setPosition(UIAniBox::innerPosition(type, getContentSize()));
}

// ---------------------------------------------------------------- joystick

UIJoyStick::UIJoyStick(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// Must run before the parts are placed and the reports installed, since it fills centre_ and
// controlIndex_. It creates no nodes itself.
void UIJoyStick::buildCommon(const UISourceControlData& d) {
    setCascadeColorAndOpacityEnabled(true);
    const int x = layoutValue(this, kLayoutX), y = layoutValue(this, kLayoutY);
    const int w = layoutValue(this, kLayoutWidth), h = layoutValue(this, kLayoutHeight);
    const float dh = GlobleConfig::getInstance().designSize.height;
    radius_ = w / 2.f;
    // The layout counts y down from the top while touches count it upwards, hence the flip. With a
    // design height of 640 and a rectangle at x 20, y 400, sized 200 by 200, the centre is (120,
    // 140) and the radius 100.
    centre_ = Vec2(x + w / 2.f, dh - (y + h / 2.f));
    thumb_ = centre_;
    setUIZOrder(layoutValue(this, kLayoutZOrder));
    setLocalZOrder(getUIZOrder());
    layoutRect_ = Rect(float(x), float(y), float(w), float(h));
    // The stick lives in screen coordinates: the node stays at the origin, its parts at the centre.
    setContentSize(Size(2 * radius_, 2 * radius_));
    setEnterActionId(fieldInt(d, 1, -1));
    setOutActionId(fieldInt(d, 2, -1));
    controlIndex_ = fieldInt(d, 3, -1);
}

bool UIJoyStick::initFromForm() {
    buildCommon(data_);
    backgroundNode_ = playerOf(layoutValue(this, 2), layoutValue(this, 3), layoutValue(this, 4), false);
    thumbNode_ = playerOf(layoutValue(this, 19), layoutValue(this, 20), layoutValue(this, 21), false);
    if (backgroundNode_) addChild(backgroundNode_);
    if (thumbNode_) addChild(thumbNode_, 1);
    if (backgroundNode_) backgroundNode_->setPosition(centre_);
    if (thumbNode_) thumbNode_->setPosition(centre_);
    Active();
    scheduleUpdate();
    installReports();
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

// Builds the stick from ready-made nodes, either of which may be null, instead of a form row. The
// centre is in touch coordinates and half of size.width becomes the radius; size.height is not
// read.
bool UIJoyStick::initWith(engine::Node* background, engine::Node* thumb, const Vec2& centre, const Size& size,
                          int controlIndex) {
    setCascadeColorAndOpacityEnabled(true);
    radius_ = size.width / 2;
    centre_ = centre;
    thumb_ = centre;
    controlIndex_ = controlIndex;
    backgroundNode_ = background;
    thumbNode_ = thumb;
    if (background) {
        addChild(background);
        background->setPosition(centre);
    }
    if (thumb) {
        addChild(thumb, 1);
        thumb->setPosition(centre);
    }
    setContentSize(Size(2 * radius_, 2 * radius_));
    Active();
    scheduleUpdate();
    installReports();
    return true;
}

// Press reports Moved and Held, each held frame repeats Held, a double tap reports Began, and
// release turns Held off with zero values before raising Ended. Angle and strength are read when a
// callback fires, so the handlers must store thumb_ before calling touchEnter_.
void UIJoyStick::installReports() {
    if (controlIndex_ < 0) return;
    const int index = controlIndex_;
    auto report = [this, index](ControlManager::ControlState s, bool on, bool zero) {
        ControlManager::getInstance().setJoyState(index, s, on, zero ? 0 : int(getDegree()), zero ? 0 : getStrength());
    };
    setTouchDoubleCallback([report](UIBase*) { report(ControlManager::Began, true, false); });
    setTouchEnterCallback([report](UIBase*) {
        report(ControlManager::Moved, true, false);
        report(ControlManager::Held, true, false);
    });
    setTouchingCallback([report](UIBase*) { report(ControlManager::Held, true, false); });
    setTouchEndCallback([report](UIBase*) {
        report(ControlManager::Held, false, true);
        report(ControlManager::Ended, true, false);
    });
}

// Registers a listener for the current touchMode_: 1 follows one finger out of whole touch
// batches, other values take touches one by one. A call while active does nothing, so a changed
// mode needs InActive() first. Scheduling update() is left to the initialisers.
void UIJoyStick::Active() {
    if (active_) return;
    active_ = true;
    trackedTouch_ = kNoTouch;
    frame_ = 0;
    if (touchMode_ == 1) {
        auto* l = addAllAtOnce(this);
        l->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
        widget::listen(this, l);
        listener_ = l;
    } else {
        auto* l = addOneByOne(this, true);
        l->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
        widget::listen(this, l);
        listener_ = l;
    }
}

void UIJoyStick::removeListeners() {
    if (!listener_) return;
    if (engine::EventDispatcher* d = engine::Director::getInstance().getEventDispatcher()) d->removeEventListener(listener_);
    listener_ = nullptr;
}

void UIJoyStick::InActive() {
    active_ = false;
    unscheduleUpdate();
    removeListeners();
}

// atan2 gets x first, which puts zero at the top and makes angles grow clockwise. A thumb straight
// down gives 180, and one straight left gives -90, which becomes 270. A thumb at rest gives 0.
float UIJoyStick::getDegree() const {
    // 0 points up, 90 right; in degrees with pi (not 3.14, which drifts by 0.05 % and lets 360 appear).
    float d = std::atan2(thumb_.x - centre_.x, thumb_.y - centre_.y) * 180.f / kPi;
    if (d < 0) d += 360.f;
    // A tiny negative angle plus 360 can round to exactly 360 in a float, so it is folded back to
    // 0.
    if (d >= 360.f) d -= 360.f;
    return d;
}

// A resting thumb has no direction; returning a default Vec2 avoids a division by zero.
Vec2 UIJoyStick::getDirection() const {
    const Vec2 v = thumb_ - centre_;
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0 ? Vec2(v.x / len, v.y / len) : Vec2();
}

// The scale is quadratic because no square root is taken: with radius 100, a deflection of 70
// gives 49. The fraction is dropped, and a stick without a radius gives 0.
int UIJoyStick::getStrength() const {
    if (radius_ <= 0) return 0;
    const Vec2 v = thumb_ - centre_;
    return int(100.f * (v.x * v.x + v.y * v.y) / (radius_ * radius_));
}

// Points outside are pulled back along the line to the centre, so their angle is kept. With centre
// (100, 100) and radius 50, the point (180, 160) is 100 away and becomes (140, 130).
Vec2 UIJoyStick::clampToRadius(const Vec2& p) const {
    const Vec2 v = p - centre_;
    const float d2 = v.x * v.x + v.y * v.y;
    if (d2 <= radius_ * radius_) return p;
    const float len = std::sqrt(d2);
    return centre_ + Vec2(v.x / len * radius_, v.y / len * radius_);
}

// Time is counted in update() frames. The tap that follows a double tap clears the flag and starts
// a new pair. With a window of 19, taps at frames 100, 110, 115 and 125 fire the callback at 110
// and 125.
void UIJoyStick::doubleTapRule(int window) {
    if (doubleTapped_) {
        doubleTapped_ = false;
        lastTapFrame_ = frame_;
    } else if (frame_ - lastTapFrame_ <= window) {
        if (touchDouble_) touchDouble_(this);
        doubleTapped_ = true;
    } else {
        lastTapFrame_ = frame_;
    }
}

// The circle's edge counts as inside, and a refused touch changes nothing. touchEnter_ runs before
// the double-tap test, so the second tap of a pair reports its press first.
bool UIJoyStick::onTouchBegan(engine::Touch* t, engine::Event*) {
    if (!active_) return false;
    const Vec2 p = t->getLocation(), v = p - centre_;
    if (v.x * v.x + v.y * v.y > radius_ * radius_) return false;
    held_ = true;
    thumb_ = p;
    if (touchEnter_) touchEnter_(this);
    doubleTapRule(kOneByOneDoubleTapFrames);
    return true;
}

void UIJoyStick::onTouchMoved(engine::Touch* t, engine::Event*) { thumb_ = clampToRadius(t->getLocation()); }

// The thumb is recentred before touchEnd_ runs, so a callback that reads the stick here gets
// degree 0 and strength 0.
void UIJoyStick::onTouchEnded(engine::Touch*, engine::Event*) {
    thumb_ = centre_;
    held_ = false;
    if (touchEnd_) touchEnd_(this);
}

// Follows one finger: while trackedTouch_ is set, new touches are ignored. The hit area is the
// square around the circle, and the first touch of the batch inside it wins.
void UIJoyStick::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!active_ || trackedTouch_ != kNoTouch) return;
    for (engine::Touch* t : touches) {
        const Vec2 p = t->getLocation(), v = p - centre_;
        if (std::fabs(v.x) > radius_ || std::fabs(v.y) > radius_) continue;
        trackedTouch_ = t->getId();
        held_ = true;
        setVisible(true);
        thumb_ = p;
        if (touchEnter_) touchEnter_(this);
        doubleTapRule(kAllAtOnceDoubleTapFrames);
        return;
    }
}

void UIJoyStick::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    for (engine::Touch* t : touches)
        if (t->getId() == trackedTouch_) thumb_ = clampToRadius(t->getLocation());
}

// touchEnd_ runs before the reset, so the callback can still read the last deflection. Lifting
// another finger leaves the stick held.
void UIJoyStick::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    for (engine::Touch* t : touches) {
        if (t->getId() != trackedTouch_) continue;
        if (touchEnd_) touchEnd_(this);
        trackedTouch_ = kNoTouch;
        thumb_ = centre_;
        held_ = false;
        return;
    }
}

// Double taps are measured with this frame count, so they depend on update() being scheduled. The
// picture covers half the remaining distance per frame: from 0 towards 40 it goes 20, 30, 35.
// Reports use thumb_ itself and do not lag.
void UIJoyStick::update(float) {
    ++frame_;
    if (thumbNode_) {
        const Vec2 old = thumbNode_->getPosition();
        thumbNode_->setPosition(old + Vec2((thumb_.x - old.x) * 0.5f, (thumb_.y - old.y) * 0.5f));
    }
    if (held_ && UIBase::touching_) UIBase::touching_(this);
}

// ---------------------------------------------------------------- four-pad joystick

UIJoyStickWithFourButton::UIJoyStickWithFourButton(const std::string& form, const std::string& element,
                                                   const UISourceControlData& data)
    : CreateSimpleT(form, element, data) {}

// Angles and half-widths alternate from field 4 and strengths start at field 12. Actions come in
// pairs: with a base of 10, pad 2 shows action 14 at rest and 15 when lit. A pad without a player
// still keeps its settings for padLit().
bool UIJoyStickWithFourButton::initFromForm() {
    const UISourceControlData& d = data_;
    buildCommon(d);
    const int ani = layoutValue(this, 2), base = std::max(0, layoutValue(this, 3));
    for (int i = 0; i < 4; ++i) {
        Pad& p = pads_[i];
        p.normalAction = base + 2 * i;
        p.highlightedAction = base + 2 * i + 1;
        p.angle = fieldFloat(d, size_t(4 + 2 * i));
        p.halfWidth = fieldFloat(d, size_t(5 + 2 * i), 45);
        p.strength = fieldFloat(d, size_t(12 + i));
        p.player = playerOf(ani, p.normalAction, layoutValue(this, 4), false);
        if (p.player) {
            p.player->setPosition(centre_);
            addChild(p.player);
        }
    }
    thumbNode_ = playerOf(layoutValue(this, 19), layoutValue(this, 20), layoutValue(this, 21), false);
    if (thumbNode_) {
        thumbNode_->setPosition(centre_);
        addChild(thumbNode_, 1);
    }
    Active();
    scheduleUpdate();
    installReports();
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

// Sector edges are exclusive. Pad 0 lies across the 0/360 seam and so needs two tests joined by
// "or": with angle 0 and half-width 45 it takes degrees above 315 or below 45. A pad at 90 with
// the same width starts above 45, so exactly 45 lights neither.
bool UIJoyStickWithFourButton::padLit(int i, float d, int s) const {
    const Pad& p = pads_[i];
    const float a = p.angle, w = p.halfWidth;
    const bool inSector = i == 0 ? (d > 360.f - a - w || d < a + w) : (a - w < d && d < a + w);
    return inSector && float(s) >= p.strength;
}

// No pad is lit while the stick is not held. An action is set when a pad changes and not on each
// frame, and the base update still has to run to move the thumb and fire the touching callback.
void UIJoyStickWithFourButton::update(float dt) {
    const float d = getDegree();
    const int s = getStrength();
    for (int i = 0; i < 4; ++i) {
        Pad& p = pads_[i];
        const bool lit = held_ && padLit(i, d, s);
        if (lit != p.highlighted) {
            p.highlighted = lit;
            if (p.player && p.player->getPlayer()) p.player->getPlayer()->setActionID(lit ? p.highlightedAction : p.normalAction, true, 0);
        }
    }
    UIJoyStick::update(dt);
}

// ---------------------------------------------------------------- skill button

UISkillButton::UISkillButton(const std::string& form, const std::string& element,
                             const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// A missing overlay or countdown label is accepted and later skipped by update(); a missing button
// makes the call fail. Both extras start hidden until update() has a state to show.
bool UISkillButton::initFromForm() {
    const UISourceControlData& d = data_;
    setCascadeColorAndOpacityEnabled(true);
    button_ = UIButton::create();
    if (!button_) return false;
    button_->initWith(getFormName(), getElementName(), d, false);
    button_->setPosition(Vec2());
    overlay_ = playerOf(layoutValue(this, 19), layoutValue(this, 20), layoutValue(this, 21), false);
    if (overlay_) {
        overlay_->setVisible(false);
        button_->addChild(overlay_, 1);
    }
    countdown_ = engine::Label::createWithBMFont(fieldString(d, 9), "");
    if (countdown_) {
        const uint32_t c = fieldUInt(d, 11, 0xFFFFFFFFu);
        countdown_->setColor(rgbOf(c));
        countdown_->setOpacity(alphaOf(c));
        countdown_->setVisible(false);
        button_->addChild(countdown_, 1);
    }
    skillId_ = fieldInt(d, 12);
    placeFromLayout();
    engine::Node::addChild(button_);
    // Centres the button in the widget, whose size is read here because placeFromLayout() has run
    // by now.
    button_->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    scheduleUpdate();
    setAnchorType(static_cast<UIAnchorType>(fieldInt(d, 0)));
    setEnterActionId(fieldInt(d, 1, -1));
    setOutActionId(fieldInt(d, 2, -1));
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

void UISkillButton::update(float) {
    if (stateSource_) stateSource_(state_, skillId_);
    if (state_.animation.isValid() && (!shownAny_ || state_.animation != shown_.animation)) {
        shown_.animation = state_.animation;
        if (!iconMade_) {
            // Set before the attempt, so a failed create() is not repeated on later frames.
            iconMade_ = true;
            icon_ = AniPlayer::create(state_.animation);
            if (icon_) {
                // The icon is attached later by a queued function. The RefPtr keeps it alive until
                // then, and the life token is tested first because this widget may be gone when
                // the function runs.
                engine::RefPtr<AniPlayer> icon(icon_);
                std::weak_ptr<NullClass> alive = lifeToken();
                Tools::pushFunctionToTavoThread([this, alive, icon] {
                    if (!alive.expired() && button_) button_->addChild(icon.get());
                });
            }
        }
    }
    if (!shownAny_ || state_.ready != shown_.ready) {
        shown_.ready = state_.ready;
        if (overlay_) overlay_->setVisible(!state_.ready);
    }
    if (!shownAny_ || state_.countdown != shown_.countdown) {
        shown_.countdown = state_.countdown;
        if (countdown_) {
            countdown_->setString(std::to_string(state_.countdown));
            // Hidden at zero, so a finished cool-down does not leave a 0 on the button.
            countdown_->setVisible(state_.countdown > 0);
        }
    }
    shownAny_ = true;
}

// Touch callbacks go to the inner button instead of this widget. Before initFromForm() has created
// button_ they are dropped, so set them afterwards; the other touch setters below follow the same
// rule.
void UISkillButton::setTouchEnterCallback(TouchCallback fn) {
    if (button_) button_->setTouchEnterCallback(std::move(fn));
}
void UISkillButton::setTouchingCallback(TouchCallback fn) {
    if (button_) button_->setTouchingCallback(std::move(fn));
}
void UISkillButton::setTouchEndCallback(TouchCallback fn) {
    if (button_) button_->setTouchEndCallback(std::move(fn));
}
void UISkillButton::setTouchDoubleCallback(TouchCallback fn) {
    if (button_) button_->setTouchDoubleCallback(std::move(fn));
}
void UISkillButton::setTouchCancelCallback(TouchCallback fn) {
    if (button_) button_->setTouchCancelCallback(std::move(fn));
}
void UISkillButton::setTouchEnable(bool on) {
    if (button_) button_->setTouchEnable(on);
}
// Both the widget and the button are told, unlike setTouchEnable(), which reaches the button
// alone.
void UISkillButton::setEnableUserTouch(bool on) {
    UIBase::setEnableUserTouch(on);
    if (button_) button_->setEnableUserTouch(on);
}
// Keeps the inner button as large as the widget.
void UISkillButton::setContentSize(const Size& s) {
    UIBase::setContentSize(s);
    if (button_) button_->setContentSize(s);
}
void UISkillButton::setVisible(bool v) {
    UIBase::setVisible(v);
    if (button_) button_->setVisible(v);
}

}  // namespace fw
