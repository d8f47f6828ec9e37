#pragma once
// fw::UIButton (type 1): press / release feedback (editor actions, an animation swap or a scale to 0.7),
// tap with a filter against scrolling lists (the button must move less than 20 points), double tap,
// hold, touching ticks every 0.05 s, a multi-touch mode that tracks one finger, and reports to the
// virtual control manager.
#include "qelCore/ui/widgets/UIAniBox.h"

namespace engine {
class Touch;
class Event;
}  // namespace engine

namespace fw {

class UIButton : public CreateSimpleT<UIButton, UIAniBox> {
public:
    enum : int { kSingleTouch = 0, kMultiTouch = 1 };
    static constexpr float kTickSeconds = 0.05f;
    static constexpr float kScrollCancelPoints = 20.f;
    static constexpr int kSingleDoubleTapTicks = 4;   // a second tap within 4 ticks is a double tap
    static constexpr int kMultiDoubleTapTicks = 5;    // multi-touch: fewer than 5 ticks

    UIButton() = default;
    UIButton(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool init() override;

    bool initWith(const std::string& form, const std::string& element, const UISourceControlData& data, bool full);
    bool initWith(const std::string& aniName, int action, AniPlayState state, int touchMode);
    bool initWith(int formIndex, int elementIndex, int touchMode);

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancel(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);

    void update(float dt) override;
    void setTouchingCallback(TouchCallback fn) override;
    void setTouchDoubleCallback(TouchCallback fn) override;
    void setTouchAndHoldCallback(TouchCallback fn, float seconds) override;
    void setTouchEnable(bool on) override;

    bool isPressed() const { return pressed_; }
    int getTickCount() const { return tickCount_; }
    int getPressStyle() const { return pressStyle_; }
    bool isUpdateScheduled() const { return updateScheduled_; }
    void setReportControl(bool on) { reportControl_ = on; }

protected:
    void pressFeedback();
    void releaseFeedback();
    void doubleTapRule(int windowTicks, bool strictlyBelow);
    void scheduleTicks();
    void registerListener();
    bool insideWorld(const engine::Vec2& p) const;

    int32_t touchMode_ = kSingleTouch;
    bool reportControl_ = true;
    engine::Vec2 touchStartWorldPos_;
    bool pressed_ = false;
    int32_t trackedTouchId_ = -1;
    int32_t tickCount_ = 0;
    int32_t lastTapTick_ = 0;
    bool doubleTapArmed_ = true;
    bool updateScheduled_ = false;
    bool multiTouchEnabled_ = true;
    int32_t pressActionId_ = -1, releaseActionId_ = -1, clickActionId_ = -1;
    int32_t pressStyle_ = 0;
    AnimationID normalAnimation_, pressedAnimation_;
    float holdElapsed_ = 0;
    bool holdFired_ = false;
};

}  // namespace fw
