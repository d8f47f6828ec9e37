/*
 * Declares widgets that are created in two steps: the constructor stores the form row in data_,
 * and initFromForm() builds the child nodes, so node getters can return null before it has run.
 * The sticks share one piece of state, thumb_ measured against centre_, which touch handlers write
 * and the getters and update() read. The four-pad stick inherits all of this and adds pad
 * lighting. The skill button passes its touch setters on to an inner button.
 */
#pragma once
// Input widgets: fw::UIEditBox (type 13) around the engine's text-entry field; fw::UIJoyStick (type 10), a
// virtual analogue stick, and fw::UIJoyStickWithFourButton (type 14) with four direction pads that light
// up; fw::UISkillButton (type 9), a button with a cool-down overlay and a countdown. The sticks report to
// the virtual-controller registry (fw::ControlManager) so game code can poll them like a game pad.
#include <functional>
#include <string>

#include "engine/ui/EditBox.h"
#include "qelCore/component/editorData/AnimationID.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIData.h"
#include "qelCore/ui/UIManager.h"

namespace engine {
class Label;
class Touch;
class Event;
class EventListener;
}  // namespace engine

namespace fw {

class AniPlayer;
class UIButton;

class UIEditBox : public CreateSimpleT<UIEditBox, UIBase> {
public:
    UIEditBox() = default;
    UIEditBox(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    void setAnchorType(UIAnchorType type) override;
    engine::ui::EditBox* getEditBox() const { return edit_; }

private:
    // Stays null when the form row names no background.
    engine::ui::EditBox* edit_ = nullptr;
    UISourceControlData data_;
};

class UIJoyStick : public CreateSimpleT<UIJoyStick, UIBase> {
public:
    static constexpr int kNoTouch = -1;
    // Both windows count update() calls, not seconds: at 60 calls a second, 19 frames are about
    // 0.32 s and 15 are 0.25 s.
    static constexpr int kOneByOneDoubleTapFrames = 19;
    static constexpr int kAllAtOnceDoubleTapFrames = 15;

    UIJoyStick() = default;
    UIJoyStick(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    bool initWith(engine::Node* background, engine::Node* thumb, const engine::Vec2& centre, const engine::Size& size,
                  int controlIndex);

    void Active();
    // Removes the touch listener and also stops update(), so the thumb picture no longer moves.
    void InActive();
    bool isActive() const { return active_; }
    // 0 up, 90 right, clockwise, in [0, 360).
    float getDegree() const;
    engine::Vec2 getDirection() const;
    // 100 x squared deflection / squared radius: half the radius gives 25.
    int getStrength() const;
    void update(float dt) override;
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);

    // For tools and tests: the stick's state in touch coordinates.
    void setThumbPoint(const engine::Vec2& p) { thumb_ = p; }
    const engine::Vec2& getThumbPoint() const { return thumb_; }
    const engine::Vec2& getCentre() const { return centre_; }
    float getRadius() const { return radius_; }
    bool isTouching() const { return held_; }
    // Read when Active() registers the listener, so set it before the initialiser runs.
    void setTouchModeOfStick(int mode) { touchMode_ = mode; }
    engine::Node* getThumbNode() const { return thumbNode_; }

protected:
    void buildCommon(const UISourceControlData& d);
    void installReports();
    void doubleTapRule(int window);
    engine::Vec2 clampToRadius(const engine::Vec2& p) const;
    void removeListeners();

    // Id of the finger being followed in the all-at-once mode.
    int32_t trackedTouch_ = kNoTouch;
    bool active_ = false;
    bool held_ = false;
    // The finger's place in touch coordinates; the drawn thumb catches up with it in update().
    engine::Vec2 thumb_;
    engine::Vec2 centre_;
    float radius_ = 0;
    engine::Node* backgroundNode_ = nullptr;
    engine::Node* thumbNode_ = nullptr;
    int32_t frame_ = 0;
    // Far enough back that the first tap cannot complete a pair: at frame 0 the gap is 1000, above
    // either window.
    int32_t lastTapFrame_ = -1000;
    // True from the tap that completes a pair until the next tap, so one tap cannot belong to two
    // pairs.
    bool doubleTapped_ = false;
    // 1 listens for whole touch batches; other values listen for single touches.
    int32_t touchMode_ = 1;
    // A negative index means that the stick does not report to ControlManager.
    int32_t controlIndex_ = -1;
    // Null while no listener is registered, which lets removeListeners() return early.
    engine::EventListener* listener_ = nullptr;
    UISourceControlData data_;
};

class UIJoyStickWithFourButton : public CreateSimpleT<UIJoyStickWithFourButton, UIJoyStick> {
public:
    struct Pad {
        AniPlayer* player = nullptr;
        int normalAction = 0, highlightedAction = 1;
        // Angles are in the degrees of getDegree(). The strength is the least getStrength() that
        // lights the pad, so 25 asks for half the radius.
        float angle = 0, halfWidth = 45, strength = 0;
        // The lighting last applied, kept so that update() can act on changes alone.
        bool highlighted = false;
    };
    UIJoyStickWithFourButton() = default;
    UIJoyStickWithFourButton(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    void update(float dt) override;
    const Pad& getPad(int i) const { return pads_[i]; }
    // Whether pad i lights up for degree d and strength s.
    bool padLit(int i, float d, int s) const;

private:
    Pad pads_[4];
};

class UISkillButton : public CreateSimpleT<UISkillButton, UIBase> {
public:
    // The same object is handed to the source on each update, so a field the source leaves alone
    // keeps its previous value.
    struct State {
        AnimationID animation;
        bool ready = true;
        int32_t countdown = 0;
    };
    using StateSource = std::function<void(State&, int skillId)>;

    UISkillButton() = default;
    UISkillButton(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    void update(float dt) override;

    void setTouchEnterCallback(TouchCallback fn) override;
    void setTouchingCallback(TouchCallback fn) override;
    void setTouchEndCallback(TouchCallback fn) override;
    void setTouchDoubleCallback(TouchCallback fn) override;
    void setTouchCancelCallback(TouchCallback fn) override;
    void setTouchEnable(bool on) override;
    void setEnableUserTouch(bool on) override;
    void setContentSize(const engine::Size& s) override;
    void setVisible(bool v) override;

    // With no source set, the default state stays in force: ready, with no countdown.
    void setStateSource(StateSource fn) { stateSource_ = std::move(fn); }
    UIButton* getInnerButton() const { return button_; }
    AniPlayer* getOverlay() const { return overlay_; }
    engine::Label* getCountdownLabel() const { return countdown_; }
    int getSkillId() const { return skillId_; }

private:
    UIButton* button_ = nullptr;
    AniPlayer* icon_ = nullptr;
    AniPlayer* overlay_ = nullptr;
    engine::Label* countdown_ = nullptr;
    int32_t skillId_ = 0;
    // state_ is the source's latest answer and shown_ is what has been applied; update() compares
    // the two.
    State state_, shown_;
    // False until the first update() ends, so that pass applies ready and countdown even where
    // they equal the defaults.
    bool shownAny_ = false;
    // Records that creating the icon was attempted, whether or not it succeeded.
    bool iconMade_ = false;
    StateSource stateSource_;
    UISourceControlData data_;
};

}  // namespace fw
