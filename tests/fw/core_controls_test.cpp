// Virtual controls: pulses last one queue pass, levels are set at once, indices are checked.
#include <gtest/gtest.h>

#include "qelCore/controls/ControlManager.h"
#include "engine/base/MainThreadQueue.h"

namespace {

using CM = fw::ControlManager;

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        q().clear();
        cm().setActivate(true);
        cm().initJoyControlCount(2);
        cm().initButtonControlCount(2);
    }
    void TearDown() override {
        q().clear();
        cm().initJoyControlCount(0);
        cm().initButtonControlCount(0);
        cm().setActivate(true);
    }
    static CM& cm() { return CM::getInstance(); }
    static engine::MainThreadQueue& q() { return engine::MainThreadQueue::getInstance(); }
    // The button's five flags, Began..Idle.
    static std::string button(int i) {
        std::string s;
        for (int st = CM::Began; st <= CM::Idle; ++st)
            s += cm().testButtonState(i, static_cast<CM::ControlState>(st)) ? '1' : '0';
        return s;
    }
};

TEST_F(Controls, WithoutInitEveryReportIsIgnored) {
    cm().initJoyControlCount(0);
    cm().initButtonControlCount(-3);
    cm().setJoyState(0, CM::Held, true, 10, 20);
    cm().setButtonState(0, CM::Began, true);
    EXPECT_EQ(q().pending(), 0u);
    EXPECT_FALSE(cm().testJoyState(0, CM::Held));
    EXPECT_TRUE(cm().testButtonState(0, CM::Idle));  // an unknown control reads as resting
    EXPECT_FALSE(cm().testButtonState(-1, CM::Began));
    EXPECT_FALSE(cm().testJoyState(99, CM::Began));
}

TEST_F(Controls, JoystickPulsesAndLevels) {
    cm().setJoyState(1, CM::Began, true, 45, 80);
    EXPECT_FALSE(cm().testJoyState(1, CM::Began));  // not before the next pass
    q().drain();
    auto s = cm().getJoyState(1, CM::Began);
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.angle, 45);
    EXPECT_EQ(s.strength, 80);
    q().drain();
    s = cm().getJoyState(1, CM::Began);
    EXPECT_FALSE(s.on);
    EXPECT_EQ(s.angle, 0);

    cm().setJoyState(1, CM::Began, false, 7, 8);
    q().drain();
    s = cm().getJoyState(1, CM::Began);
    EXPECT_FALSE(s.on);
    EXPECT_EQ(s.angle, 7);
    EXPECT_EQ(q().pending(), 0u);  // no clearing step

    cm().setJoyState(0, CM::Held, true, 90, 50);
    EXPECT_TRUE(cm().testJoyState(0, CM::Held));  // at once
    cm().setJoyState(0, CM::Idle, false, 1, 1);
    EXPECT_TRUE(cm().testJoyState(0, CM::Idle));
    cm().setJoyState(2, CM::Held, true, 1, 1);  // outside the list
    EXPECT_FALSE(cm().testJoyState(2, CM::Held));
}

TEST_F(Controls, ButtonTapSequence) {
    EXPECT_EQ(button(0), "00001");
    cm().setButtonState(0, CM::Began, true);
    cm().setButtonState(0, CM::Held, true);
    EXPECT_EQ(button(0), "00010");  // Held on, Idle off at once
    q().drain();
    EXPECT_EQ(button(0), "10010");  // Began for one pass
    q().drain();
    EXPECT_EQ(button(0), "00010");
    cm().setButtonState(0, CM::Held, false);
    EXPECT_EQ(button(0), "00000");  // only Held changes
    cm().setButtonState(0, CM::Ended, true);
    q().drain();
    EXPECT_EQ(button(0), "00100");
    q().drain();
    EXPECT_EQ(button(0), "00001");  // Idle again
    EXPECT_EQ(button(1), "00001");  // the other button never moved
    cm().setButtonState(0, CM::Idle, false);
    EXPECT_EQ(button(0), "00001");
}

TEST_F(Controls, DeactivationAndShrinkingLists) {
    cm().setButtonState(1, CM::Held, true);
    cm().setJoyState(1, CM::Held, true, 3, 4);
    cm().setActivate(false);
    EXPECT_EQ(button(1), "00001");
    EXPECT_FALSE(cm().testJoyState(1, CM::Held));
    EXPECT_EQ(cm().getJoyState(1, CM::Held).angle, 3);  // values stay, flags reset
    cm().setButtonState(1, CM::Held, true);
    EXPECT_EQ(button(1), "00001");  // ignored while inactive
    cm().setActivate(true);
    EXPECT_EQ(button(1), "00001");

    // A step posted for a control that is gone by the time it runs does nothing.
    cm().setButtonState(1, CM::Ended, true);
    cm().setJoyState(1, CM::Began, true, 1, 1);
    cm().initButtonControlCount(1);
    cm().initJoyControlCount(1);
    q().drain();
    q().drain();
    EXPECT_EQ(cm().getButtonControlCount(), 1);
    EXPECT_EQ(button(0), "00001");
}

}  // namespace
