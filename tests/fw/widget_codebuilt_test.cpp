// The widgets built in code rather than from a form's controls: the dynamic tab bar over its fixed
// rectangle, the progress bar, the joystick and the skill button placed from an element found by index.
#include <gtest/gtest.h>

#include "engine/image/Image.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "qelCore/ui/widgets/UIInputWidgets.h"
#include "qelCore/ui/widgets/UIProgressBar.h"
#include "widget_fixture.h"

namespace {

using namespace wtest;
using engine::InputEvent;
using engine::Size;
using engine::Vec2;

class CodeBuiltTest : public WidgetTest {
public:
    // A plain picture of w x h in the temporary folder, reachable by its name.
    std::string picture(const std::string& name, int w, int h) {
        std::vector<uint8_t> px(size_t(w * h * 4), 220);
        engine::Image img;
        EXPECT_TRUE(img.initWithRawData(px.data(), w, h, false));
        EXPECT_TRUE(img.saveToPNG(tmp.file(name), true));
        engine::FileUtils::getInstance().addSearchPath(tmp.path());
        return name;
    }
    // The form and element indices of form "f"'s element `name` (a form with a root and that element).
    fw::UIDataIndex indexOf(const std::string& name) const { return ui().getUIDataIndexByName("f", name); }
};

TEST_F(CodeBuiltTest, TheDynamicBarSpreadsItsItemsOverItsFixedRectangle) {
    const std::string normal = picture("tab_normal.png", 40, 40), selected = picture("tab_selected.png", 40, 40);
    engine::RefPtr<fw::UIDynamicCheckBoxGroup> bar(engine::createInit(
        new fw::UIDynamicCheckBoxGroup(2), [&](fw::UIDynamicCheckBoxGroup& b) { return b.init() && b.initWith(normal, selected, 4); }));
    ASSERT_TRUE(bar);
    scene->addChild(bar.get());
    EXPECT_EQ(bar->getContentSize(), Size(1300, 128));
    EXPECT_EQ(bar->getLayoutRect(), engine::Rect(22, 622, 1300, 128));
    EXPECT_EQ(bar->getPosition(), Vec2(22 + 650, 1280 - (622 + 64)));
    ASSERT_EQ(bar->getItems().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const auto& n = bar->getItems()[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(bar->getItemCentreX(i), 325.f * float(i) + 162.5f);
        ASSERT_NE(n.normalSlice, nullptr);
        ASSERT_NE(n.selectedSlice, nullptr);
        EXPECT_EQ(n.normalSlice->getContentSize(), Size(325, 128));
        EXPECT_EQ(n.selectedSlice->isVisible(), i == 0);
        EXPECT_EQ(n.normalSlice->isVisible(), i != 0);
        ASSERT_NE(n.label, nullptr);
        EXPECT_EQ(n.label->getString(), std::to_string(i + 1));
    }
    // A tap on the third item selects it; the looks follow at the next frame.
    int picked = -1;
    bar->setSelectCallback([&](int i) { picked = i; });
    tap(bar->convertToWorldSpace(Vec2(bar->getItemCentreX(2), 64)));
    tick(30);
    EXPECT_EQ(bar->getSelectedIndex(), 2);
    EXPECT_EQ(picked, 2);
    EXPECT_TRUE(bar->getItems()[2].selectedSlice->isVisible());
    EXPECT_FALSE(bar->getItems()[0].selectedSlice->isVisible());
    EXPECT_TRUE(bar->getEnableUserTouch());
    // Relayout mode 2 at form ready sizes the bar and its items from the rectangle again.
    bar->setContentSize(Size(100, 10));
    bar->onFormReadyLogic();
    EXPECT_EQ(bar->getContentSize(), Size(1300, 128));
    EXPECT_EQ(bar->getItems()[1].normalSlice->getContentSize(), Size(325, 128));

    // Fewer than two items, or a missing picture: refused.
    auto one = engine::RefPtr<fw::UIDynamicCheckBoxGroup>::adopt(new fw::UIDynamicCheckBoxGroup(0));
    EXPECT_FALSE(one->initWith(normal, selected, 1));
    auto missing = engine::RefPtr<fw::UIDynamicCheckBoxGroup>::adopt(new fw::UIDynamicCheckBoxGroup(0));
    EXPECT_FALSE(missing->initWith("no_such.png", selected, 3));
}

TEST_F(CodeBuiltTest, TheProgressBarTakesItsPlaceFromAnElementFoundByIndex) {
    const std::string fill = picture("fill.png", 64, 16);
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("slot", "f", 0, rect(100, 200, 300, 40), {I(0), I(-1), I(-1)})}}}));
    run("f");
    const fw::UIDataIndex at = indexOf("slot");
    ASSERT_TRUE(at.valid());
    auto make = [&](int form, int element) {
        return engine::createInit(
            new fw::UIProgressBar(fill, 40, engine::Color4B(255, 0, 0, 200), fw::LoadingBarExtend::Direction(0)),
            [&](fw::UIProgressBar& p) { return p.init() && p.initWith(form, element); });
    };
    engine::RefPtr<fw::UIProgressBar> bar(make(at.formIndex, at.elementIndex));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getContentSize(), Size(300, 40));
    EXPECT_EQ(bar->getPosition(), Vec2(250, 1280 - 220));
    ASSERT_NE(bar->getBaseBar(), nullptr);
    EXPECT_FLOAT_EQ(bar->getBaseBar()->getPercent(), 40.f);
    EXPECT_EQ(bar->getBaseBar()->getOpacity(), 200);
    EXPECT_EQ(bar->getBaseBar()->getColor(), engine::Color3B(255, 0, 0));
    bar->setPercent(75, true);
    EXPECT_FLOAT_EQ(bar->getBaseBar()->getPercent(), 75.f);
    EXPECT_FALSE(make(at.formIndex, 99));
    EXPECT_FALSE(make(-1, 0));
}

TEST_F(CodeBuiltTest, TheJoystickAndTheSkillButtonFromAnElementFoundByIndex) {
    fakePlayers({"ani_a", "ani_b"});
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("slot", "f", 0, {{1, 1}, {9, 100}, {10, 100}, {11, 200}, {12, 200}, {19, 1}, {20, 0}},
                                              {I(0), I(-1), I(-1)})}}}));
    run("f");
    const fw::UIDataIndex at = indexOf("slot");
    ASSERT_TRUE(at.valid());

    // The stick: centre (200, 1080), radius 100, one finger at a time.
    engine::RefPtr<fw::UIJoyStick> stick(fw::UIJoyStick::create());
    ASSERT_TRUE(stick->initWith(at.formIndex, at.elementIndex, fw::UIJoyStick::TouchMode::OneByOne));
    scene->addChild(stick.get());
    EXPECT_EQ(stick->getCentre(), Vec2(200, 1080));
    EXPECT_FLOAT_EQ(stick->getRadius(), 100);
    touch(InputEvent::Kind::TouchBegan, 0, Vec2(200, 1130));
    EXPECT_TRUE(stick->isTouching());
    touch(InputEvent::Kind::TouchMoved, 0, Vec2(500, 1080));
    EXPECT_NEAR(stick->getDegree(), 90, 1e-3);
    EXPECT_EQ(stick->getStrength(), 100);
    touch(InputEvent::Kind::TouchEnded, 0, Vec2(500, 1080));
    EXPECT_FALSE(stick->isTouching());
    engine::RefPtr<fw::UIJoyStick> none(fw::UIJoyStick::create());
    EXPECT_FALSE(none->initWith(at.formIndex, 42, fw::UIJoyStick::TouchMode::AllAtOnce));

    // The skill button by index: the overlay from layout values 19-21, the state source asked for its id.
    engine::RefPtr<fw::UISkillButton> skill(fw::UISkillButton::create());
    ASSERT_TRUE(skill->initWith(at.formIndex, at.elementIndex, std::string(GD_SOURCE_DIR) + "/content/raw/demo/digits.fnt", 5));
    scene->addChild(skill.get());
    ASSERT_NE(skill->getInnerButton(), nullptr);
    EXPECT_EQ(skill->getContentSize(), Size(200, 200));
    ASSERT_NE(skill->getOverlay(), nullptr);
    ASSERT_NE(skill->getCountdownLabel(), nullptr);
    int asked = -1;
    skill->setStateSource([&](fw::UISkillButton::State& s, int id) {
        asked = id;
        s.ready = false;
        s.countdown = 2;
    });
    tick();
    EXPECT_EQ(asked, 5);
    EXPECT_TRUE(skill->getOverlay()->isVisible());
    EXPECT_EQ(skill->getCountdownLabel()->getString(), "2");

    // And from an animation name: the given size, no countdown without a font.
    engine::RefPtr<fw::UISkillButton> named(fw::UISkillButton::create());
    ASSERT_TRUE(named->initWith("ani_a", 0, fw::AnimationID(), Size(120, 90), "", 3));
    scene->addChild(named.get());
    EXPECT_EQ(named->getContentSize(), Size(120, 90));
    EXPECT_EQ(named->getInnerButton()->getPosition(), Vec2(60, 45));
    EXPECT_EQ(named->getOverlay(), nullptr);
    EXPECT_EQ(named->getCountdownLabel(), nullptr);
    int namedId = -1;
    named->setStateSource([&](fw::UISkillButton::State&, int id) { namedId = id; });
    tick();
    EXPECT_EQ(namedId, 3);
    EXPECT_FALSE(named->initWith("ani_a", 0, fw::AnimationID(), Size(1, 1), "", 3));  // built once
}

}  // namespace
