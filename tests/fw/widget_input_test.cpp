// The joysticks, the skill button and the edit box.
#include <gtest/gtest.h>

#include <cmath>

#include "qelCore/controls/ControlManager.h"
#include "qelCore/ui/widgets/UIInputWidgets.h"
#include "widget_fixture.h"

namespace {

using namespace wtest;
using engine::InputEvent;
using engine::Vec2;

// Adds nothing to WidgetTest; the separate name groups the input widgets' tests and gives each one
// a fresh scene and UI system through the shared SetUp.
class InputTest : public WidgetTest {};

TEST_F(InputTest, JoystickDegreeAndStrength) {
    // The control registry is a singleton that outlives the test. It gets one joystick slot and is
    // switched on before the form runs, so that the stick's reports in the second half have
    // somewhere to land.
    fw::ControlManager& cm = fw::ControlManager::getInstance();
    cm.initJoyControlCount(1);
    cm.setActivate(true);
    // Stick at editor (100, 100, 200, 200): centre (200, 1080), radius 100.
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("js", "f", 10, rect(100, 100, 200, 200), {I(0), I(-1), I(-1), I(0)})}}}));
    auto* j = find<fw::UIJoyStick>(run("f"), "f", "js");
    ASSERT_NE(j, nullptr);
    EXPECT_FLOAT_EQ(j->getRadius(), 100);
    const Vec2 c = j->getCentre();
    struct Case {
        Vec2 offset;
        float degree;
        int strength;
    };
    // Degrees run clockwise from straight up. Strength is the square of the thumb's share of the
    // radius, in percent: 50 of 100 gives 0.5 * 0.5 * 100 = 25, not 50. The fifth case sits a hair
    // left of straight up, so its angle comes out just under 360 instead of slightly negative.
    const Case cases[] = {
        {{0, 50}, 0, 25},   {{100, 0}, 90, 100}, {{0, -100}, 180, 100}, {{-50, 0}, 270, 25},
        {{-1e-3f, 100}, 360 - 5.7e-4f, 100}, {{70.7107f, 70.7107f}, 45, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.offset.x << "," << k.offset.y);
        j->setThumbPoint(c + k.offset);
        EXPECT_NEAR(j->getDegree(), k.degree, 1e-3);
        // The tolerance above would accept exactly 360 for the near-vertical case, since it is
        // only 5.7e-4 away. This check keeps the range half open.
        EXPECT_LT(j->getDegree(), 360.f);
        EXPECT_EQ(j->getStrength(), k.strength);
    }
    // Touches: the thumb follows, clamped to the radius; the reports go to the control registry.
    j->setThumbPoint(c);
    touch(InputEvent::Kind::TouchBegan, 0, c + Vec2(0, 50));
    EXPECT_TRUE(j->isTouching());
    // The registry is read after a frame has run, while the stick's own state is checked right
    // after the touch.
    tick();
    EXPECT_TRUE(cm.testJoyState(0, fw::ControlManager::Held));
    EXPECT_EQ(cm.getJoyState(0, fw::ControlManager::Held).strength, 25);
    // 300 to the right is three times the radius: the thumb stops at 100 but keeps the direction,
    // hence 90 degrees.
    touch(InputEvent::Kind::TouchMoved, 0, c + Vec2(300, 0));
    EXPECT_NEAR(j->getThumbPoint().x, c.x + 100, 1e-3);
    EXPECT_NEAR(j->getDegree(), 90, 1e-3);
    // Lifting the finger recentres the thumb and clears the held state at once; no frame runs
    // before the checks.
    touch(InputEvent::Kind::TouchEnded, 0, c + Vec2(300, 0));
    EXPECT_FALSE(j->isTouching());
    EXPECT_EQ(j->getThumbPoint(), c);
    EXPECT_FALSE(cm.testJoyState(0, fw::ControlManager::Held));
    // Clears the singleton so that later tests don't inherit this slot.
    cm.reset();
}

TEST_F(InputTest, FourPadSectorsAndThresholds) {
    // After four integers come a centre and a half-width in degrees for each pad, then the four
    // strength thresholds. Pad 0 covers 0 plus or minus 45, pad 1 covers 45 to 135, and pad 2
    // needs a strength of 50 where the others need 10.
    std::vector<tools::UIFieldValue> f = {I(0), I(-1), I(-1), I(-1), F(0), F(45), F(90), F(45), F(180), F(45), F(270), F(45),
                                          F(10), F(10), F(50), F(10)};
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("j4", "f", 14, rect(100, 100, 200, 200), f)}}}));
    auto* j = find<fw::UIJoyStickWithFourButton>(run("f"), "f", "j4");
    ASSERT_NE(j, nullptr);
    struct Case {
        float d;
        int s;
        bool a, b, c, dd;
    };
    // 350 lights pad 0 because its sector wraps through zero, from 315 to 45. 44 and 46 straddle
    // the border between pads 0 and 1; the border itself is not tested. In the last case the
    // direction fits pad 0 but strength 5 is under its threshold of 10.
    const Case cases[] = {
        {0, 20, true, false, false, false},   {350, 20, true, false, false, false}, {44, 20, true, false, false, false},
        {46, 20, false, true, false, false},  {180, 20, false, false, false, false},  // below pad C's threshold
        {180, 60, false, false, true, false}, {300, 20, false, false, false, true},   {0, 5, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d << "/" << c.s);
        EXPECT_EQ(j->padLit(0, c.d, c.s), c.a);
        EXPECT_EQ(j->padLit(1, c.d, c.s), c.b);
        EXPECT_EQ(j->padLit(2, c.d, c.s), c.c);
        EXPECT_EQ(j->padLit(3, c.d, c.s), c.dd);
    }
}

TEST_F(InputTest, SkillButtonShowsItsState) {
    fakePlayers({"ani_a", "ani_b"});
    // The last field, 7, is the id the button hands to its state source.
    std::vector<tools::UIFieldValue> f = {I(0), I(-1), I(-1), I(-1), I(-1), I(0), I(-1), I(-1), I(1),
                                          S(std::string(GD_SOURCE_DIR) + "/content/raw/demo/digits.fnt"), I(0),
                                          U(0xFFFFFFFFu), I(7)};
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("sk", "f", 9, {{1, 1}, {9, 100}, {10, 100}, {11, 100}, {12, 100}, {19, 1}, {20, 0}}, f)}}}));
    auto* s = find<fw::UISkillButton>(run("f"), "f", "sk");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getOverlay(), nullptr);
    ASSERT_NE(s->getCountdownLabel(), nullptr);
    int seenId = -1;
    bool ready = false;
    int countdown = 3;
    // The answers are captured by reference, so changing the locals below changes what the button
    // is told at the next frame.
    s->setStateSource([&](fw::UISkillButton::State& st, int id) {
        seenId = id;
        st.ready = ready;
        st.countdown = countdown;
    });
    tick();
    EXPECT_EQ(seenId, 7);
    EXPECT_TRUE(s->getOverlay()->isVisible());
    EXPECT_TRUE(s->getCountdownLabel()->isVisible());
    EXPECT_EQ(s->getCountdownLabel()->getString(), "3");
    // Both values change together, so this shows the ready state as a whole, not which value hides
    // which node.
    ready = true;
    countdown = 0;
    tick();
    EXPECT_FALSE(s->getOverlay()->isVisible());
    EXPECT_FALSE(s->getCountdownLabel()->isVisible());
}

TEST_F(InputTest, EditBoxMaxLength) {
    // Input flag 3 capitalises the first letter of a sentence.
    struct Case {
        int maxLength;
        std::string typed, shown;
    };
    // A limit of 5 cuts the typed text to five characters; 0 means no limit, so all eight remain.
    for (const Case& c : {Case{5, "abcdefgh", "Abcde"}, Case{0, "abcdefgh", "Abcdefgh"}}) {
        SCOPED_TRACE(c.maxLength);
        std::vector<tools::UIFieldValue> f = {I(0), I(-1), I(-1), S("box.png"), S(""), S("name"), U(0xFF000000u),
                                              U(0xFF808080u), I(20), I(20), I(c.maxLength), I(0), I(3), I(0)};
        ASSERT_TRUE(loadForms({{"f", {root("f"), El("eb", "f", 13, rect(100, 100, 300, 60), f)}}}));
        auto* e = find<fw::UIEditBox>(run("f"), "f", "eb");
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->getEditBox(), nullptr);
        e->getEditBox()->openKeyboard();
        e->getEditBox()->insertText(c.typed);
        EXPECT_EQ(e->getEditBox()->getText(), c.shown);
        // Each round loads another form under the same name, so the running one is dropped and the
        // UI system started again first.
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
    // No background picture: no edit field.
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("eb", "f", 13, rect(100, 100, 300, 60), {I(0), I(-1), I(-1), S("")})}}}));
    auto* none = find<fw::UIEditBox>(run("f"), "f", "eb");
    // The widget itself is still built; only its inner field is null, so callers have to check
    // getEditBox() before using it.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getEditBox(), nullptr);
}

}  // namespace
