// The animation box, the button and the check boxes: touches injected through the director on the
// fixed clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "qelCore/controls/ControlManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "widget_fixture.h"

namespace {

using namespace wtest;
using engine::InputEvent;
using engine::Vec2;

// A button at editor (100, 100, 100, 100): its centre is the engine point (150, 1130).
std::vector<tools::UIFieldValue> buttonFields(int count = 11) {
    // Fields the tests change: 5 switches multi-touch on, 6 is the control button, 9 the press
    // style. A smaller count cuts fields off the end, which gives a shorter record, not one with
    // zeros.
    std::vector<tools::UIFieldValue> f = {I(0), I(-1), I(-1), I(-1), I(-1), I(0), I(-1), I(-1), I(1), I(0), I(0)};
    f.resize(size_t(count));
    return f;
}

class ButtonTest : public WidgetTest {
public:
    // Loads and runs a form "f" with one button, and keeps the form in the member so that a test
    // can move it. The extra pairs follow the rectangle's values. A test that calls this in a loop
    // resets the UI state between rounds.
    fw::UIButton* build(std::vector<tools::UIFieldValue> fields, std::vector<std::pair<int, int>> extra = {}) {
        auto values = rect(100, 100, 100, 100);
        values.insert(values.end(), extra.begin(), extra.end());
        EXPECT_TRUE(loadForms({{"f", {root("f"), El("bt", "f", 1, values, std::move(fields))}}}));
        form = run("f");
        return find<fw::UIButton>(form, "f", "bt");
    }
    fw::UIBase* form = nullptr;
    const Vec2 centre{150, 1130};
};

TEST_F(ButtonTest, ScrollingByTwentyPointsCancelsTheTap) {
    struct Case {
        float moved;
        int ends, cancels;
    };
    // The limit is inclusive and works in both directions: 19 points are still a tap, while 20 up
    // or 25 down cancel it.
    for (const Case& c : {Case{0, 1, 0}, Case{19, 1, 0}, Case{20, 0, 1}, Case{-25, 0, 1}}) {
        SCOPED_TRACE(c.moved);
        fw::UIButton* b = build(buttonFields());
        ASSERT_NE(b, nullptr);
        int ends = 0, cancels = 0;
        b->setTouchEndCallback([&](fw::UIBase*) { ++ends; });
        b->setTouchCancelCallback([&](fw::UIBase*) { ++cancels; });
        touch(InputEvent::Kind::TouchBegan, 0, centre);
        // A list scrolls the form under the finger.
        form->setPosition(form->getPosition() + Vec2(0, c.moved));
        // The finger is lifted where it went down. Even after 25 points the button, which reaches
        // 50 points from its centre, is still under it, so the cancel comes from the scrolling and
        // not from leaving the button.
        touch(InputEvent::Kind::TouchEnded, 0, centre);
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_FALSE(b->isPressed());
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
}

// With the scroll check off (a tutorial) a click resets the single-touch guard, even one that its own
// end callback raised: the next tap is a click again.
TEST_F(ButtonTest, WithoutTheScrollCheckAClickResetsTheSingleTouchGuard) {
    fw::UIButton* b = build(buttonFields());
    ASSERT_NE(b, nullptr);
    // This switch belongs to the UI manager and not to the button, so it is turned off again at
    // the end of the test.
    ui().setIgnoreScrollCheck(true);
    int ends = 0;
    b->setTouchEndCallback([&](fw::UIBase*) {
        ++ends;
        ui().setSingleTouchGuard(10);  // e.g. the click opened a form that guards its buttons
    });
    touch(InputEvent::Kind::TouchBegan, 0, centre);
    touch(InputEvent::Kind::TouchEnded, 0, centre);
    EXPECT_EQ(ends, 1);
    // The callback raised the guard to 10 during the click, so 0 here shows that the reset comes
    // after the end callback. A reset before it would leave the 10 standing and could block the
    // second tap.
    EXPECT_EQ(ui().getSingleTouchGuard(), 0);
    touch(InputEvent::Kind::TouchBegan, 0, centre);
    touch(InputEvent::Kind::TouchEnded, 0, centre);
    EXPECT_EQ(ends, 2);
    ui().setIgnoreScrollCheck(false);
}

TEST_F(ButtonTest, DoubleTapWithinFourTicks) {
    struct Case {
        int ticksBetween;
        int doubles;
    };
    // Both sides of the limit are covered: a gap of 4 ticks still counts as a double tap, 5 does
    // not.
    for (const Case& c : {Case{1, 1}, Case{4, 1}, Case{5, 0}, Case{8, 0}}) {
        SCOPED_TRACE(c.ticksBetween);
        fw::UIButton* b = build(buttonFields());
        int doubles = 0;
        // This callback also makes the button receive ticks; without a touching, double or hold
        // callback it is not scheduled, and the loop that waits on its tick count would not end.
        b->setTouchDoubleCallback([&](fw::UIBase*) { ++doubles; });
        tap(centre);
        // Read after the first tap is complete, so the gap is counted on the button's own counter
        // from there.
        const int start = b->getTickCount();
        while (b->getTickCount() < start + c.ticksBetween) tick();
        tap(centre);
        EXPECT_EQ(doubles, c.doubles);
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
}

TEST_F(ButtonTest, HoldFiresOnceAfterHalfASecondAndTouchingTicks) {
    fw::UIButton* b = build(buttonFields());
    int holds = 0, touching = 0;
    // The checks lie 0.1 s before and after this delay, at 24 and 36 ticks, so the test does not
    // depend on the exact tick at which the hold fires.
    b->setTouchAndHoldCallback([&](fw::UIBase*) { ++holds; }, 0.5f);
    b->setTouchingCallback([&](fw::UIBase*) { ++touching; });
    touch(InputEvent::Kind::TouchBegan, 0, centre);
    tick(24);  // 0.4 s
    EXPECT_EQ(holds, 0);
    tick(12);  // 0.6 s
    EXPECT_EQ(holds, 1);
    // One more second with the finger down: the hold must not repeat within the same press.
    tick(60);
    EXPECT_EQ(holds, 1);
    // A lower bound only, since the test does not fix how often the callback runs; the finger has
    // been down for 96 ticks by now.
    EXPECT_GE(touching, 30);
    touch(InputEvent::Kind::TouchEnded, 0, centre);
    const int before = touching;
    tick(30);
    EXPECT_EQ(touching, before);
    // A new press holds again.
    touch(InputEvent::Kind::TouchBegan, 0, centre);
    tick(40);
    EXPECT_EQ(holds, 2);
}

TEST_F(ButtonTest, OnlyTheFirstFingerPressesASingleTouchButton) {
    fw::UIButton* b = build(buttonFields());
    int enters = 0;
    b->setTouchEnterCallback([&](fw::UIBase*) { ++enters; });
    // Finger 1 is refused although no other finger is down: what counts is the finger's number,
    // not the order of arrival.
    touch(InputEvent::Kind::TouchBegan, 1, centre);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(enters, 0);
    touch(InputEvent::Kind::TouchEnded, 1, centre);
    touch(InputEvent::Kind::TouchBegan, 0, centre);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(enters, 1);
    EXPECT_FALSE(b->isUpdateScheduled());  // no touching, double or hold callback: no ticks
}

// A widget takes a touch only when the manager's mask has every bit of the widget's own mask (copied
// when it was built); one with a bit the manager lacks is refused, also when they share another bit.
TEST_F(ButtonTest, TheTouchGroupMaskRefusesWidgetsWithABitTheManagerLacks) {
    struct Case {
        int built, now;
        bool takes;
    };
    // The rule is (now & built) == built. For 3 under 1 the result is 1, not 3, so the touch is
    // refused despite the shared bit; 1 under 3 gives 1 and is taken.
    for (const Case& c : {Case{1, 1, true}, Case{1, 3, true}, Case{3, 1, false}, Case{2, 1, false}, Case{3, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.built) + " under " + std::to_string(c.now));
        // Must come before build, because the button copies the mask at that moment. The second
        // call below then changes the manager's mask alone.
        ui().setTouchGroupMask(c.built);
        fw::UIButton* b = build(buttonFields());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getTouchGroupMask(), c.built);
        ui().setTouchGroupMask(c.now);
        touch(InputEvent::Kind::TouchBegan, 0, centre);
        EXPECT_EQ(b->isPressed(), c.takes);
        touch(InputEvent::Kind::TouchEnded, 0, centre);
        // The mask sits in the manager, so it is put back to 1 lest the 3 of the last case stay in
        // force.
        ui().setTouchGroupMask(1);
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
}

TEST_F(ButtonTest, PressFeedbackByRecordLength) {
    fakePlayers({"ani_a", "ani_b"});
    const std::vector<std::pair<int, int>> anims = {{2, 0}, {3, 0}, {19, 1}, {20, 0}};
    struct Case {
        int fields;
        int pressStyle;
        bool scales;
    };
    // The press style is field 9, which a record of 9 fields does not reach. So the first case
    // scales although it asks for style 1, just like a full record with style 0.
    for (const Case& c : {Case{9, 1, true}, Case{11, 1, false}, Case{11, 0, true}}) {
        SCOPED_TRACE(c.fields);
        auto f = buttonFields(11);
        f[9] = I(c.pressStyle);
        // Cut after the style is written, so the short record really loses it.
        f.resize(size_t(c.fields));
        fw::UIButton* b = build(f, anims);
        ASSERT_NE(b, nullptr);
        touch(InputEvent::Kind::TouchBegan, 0, centre);
        // Six ticks, 0.1 s, give the scaling time to pass the 0.75 limit, and later to return to
        // exactly 1.
        tick(6);
        EXPECT_EQ(b->getScale() < 0.75f, c.scales) << b->getScale();
        touch(InputEvent::Kind::TouchEnded, 0, centre);
        tick(6);
        EXPECT_FLOAT_EQ(b->getScale(), 1.f);
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
}

TEST_F(ButtonTest, ControlReportsAndMultiTouchTracksOneFinger) {
    fw::ControlManager& cm = fw::ControlManager::getInstance();
    // The control manager is a singleton, so it is set up before the button exists and reset at
    // the end of the test.
    cm.initButtonControlCount(2);
    cm.setActivate(true);
    auto f = buttonFields();
    f[5] = I(1);  // multi-touch
    f[6] = I(1);  // control button 1
    fw::UIButton* b = build(f);
    ASSERT_NE(b, nullptr);
    touch(InputEvent::Kind::TouchBegan, 3, Vec2(10, 10));  // outside
    // Neither the first finger down nor finger 0, yet it presses the button, because multi-touch
    // is on. From here the button follows finger 2, and the release of finger 3 must leave it
    // pressed.
    touch(InputEvent::Kind::TouchBegan, 2, centre);
    EXPECT_TRUE(b->isPressed());
    tick(2);
    EXPECT_TRUE(cm.testButtonState(1, fw::ControlManager::Held));
    int ends = 0;
    b->setTouchEndCallback([&](fw::UIBase*) { ++ends; });
    touch(InputEvent::Kind::TouchEnded, 3, Vec2(10, 10));  // another finger: nothing
    EXPECT_TRUE(b->isPressed());
    touch(InputEvent::Kind::TouchEnded, 2, centre);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(ends, 1);
    cm.reset();
}

TEST_F(ButtonTest, AnimationBoxBackgroundCoversTheScreenWithSevenFields) {
    struct Case {
        std::vector<tools::UIFieldValue> fields;
        float scaleX;
    };
    // The background gets the scale of 10000 when the eighth field is absent or 1; an eighth field
    // of 0 gives 25 instead. A missing field therefore does not act like a zero.
    const std::vector<Case> cases = {
        {{I(0), I(-1), I(-1), U(0x80FF0000u), I(0), I(-1), I(0)}, 10000.f},
        {{I(0), I(-1), I(-1), U(0x80FF0000u), I(0), I(-1), I(0), I(0)}, 25.f},
        {{I(0), I(-1), I(-1), U(0x80FF0000u), I(0), I(-1), I(0), I(1)}, 10000.f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(loadForms({{"f", {root("f"), El("box", "f", 0, rect(100, 100, 100, 40), c.fields)}}}));
        fw::UIBase* f = run("f");
        auto* box = find<fw::UIAniBox>(f, "f", "box");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->getBackgroundSprite(), nullptr);
        EXPECT_FLOAT_EQ(box->getBackgroundSprite()->getScaleX(), c.scaleX);
        // The colour 0x80FF0000 has its alpha in the top byte: 0x80 becomes the opacity and the
        // next byte, FF, the red part.
        EXPECT_EQ(box->getBackgroundSprite()->getColor().r, 255);
        EXPECT_EQ(box->getBackgroundSprite()->getOpacity(), 0x80);
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
}

// A UI animation whose file is missing (the cover's "ANIMATION/title.actor") or empty is one error line
// naming the file, not a picture left out without a word.
TEST_F(ButtonTest, AnAnimationBoxWithoutItsFileNamesTheFile) {
    // Only ani_b gets a file, with no content; ani_a has none. The two ids thus cover the empty
    // and the missing file.
    std::filesystem::create_directories(tmp.path() + "ANIMATION");
    std::ofstream(tmp.file("ANIMATION/ani_b.actor")).flush();  // empty
    engine::FileUtils::getInstance().addSearchPath(tmp.path());
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        auto values = rect(100, 100, 100, 40);
        // The value of pair 2 picks the animation: 0 is ani_a, 1 is ani_b.
        values.insert(values.end(), {{2, id}, {3, 0}, {4, 0}});
        ASSERT_TRUE(loadForms({{"f", {root("f"), El("box", "f", 0, values, {I(0), I(-1), I(-1)})}}}));
        // Cleared after loading, so that the count covers just what running the form logs.
        logs.clear();
        run("f");
        const std::string file = id == 0 ? "ANIMATION/ani_a.actor" : "ANIMATION/ani_b.actor";
        size_t lines = 0;
        for (const std::string& l : logs) lines += l.find("LoadFile :" + file + " Failed!") != std::string::npos;
        // Exactly one: zero would mean a silent failure, and two a repeated message.
        EXPECT_EQ(lines, 1u) << file;
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
}

// ---------------------------------------------------------------- check boxes

class CheckBoxTest : public WidgetTest {
public:
    // The box is 80 by 80 with its top at 100, so a tap at (x + 40, 140) hits its centre. The
    // checked argument goes to field 3, toggle to the last field.
    static El box(const std::string& name, const std::string& parent, int x, int checked, int toggle = 0) {
        auto v = rect(x, 100, 80, 80);
        v.push_back({0, 3});  // the kind that carries the third animation
        v.insert(v.end(), {{2, 0}, {3, 0}, {19, 1}, {20, 0}, {22, 0}, {23, 1}});
        return El(name, parent, 5, v, {I(0), I(-1), I(-1), I(checked), I(-1), I(-1), I(1), I(toggle)});
    }
};

TEST_F(CheckBoxTest, SetCheckedDelegateAndForce) {
    fakePlayers({"ani_a", "ani_b"});
    ASSERT_TRUE(loadForms({{"f", {root("f"), box("c", "f", 100, 0)}}}));
    auto* c = find<fw::UICheckBox>(run("f"), "f", "c");
    ASSERT_NE(c, nullptr);
    int fired = 0;
    c->onCheckedChanged += [&](fw::UIBase*) { ++fired; };
    c->setChecked(true);
    // Setting the state it already has fires nothing; the forced call below fires even so, and the
    // one without the change call changes the state silently.
    c->setChecked(true);
    EXPECT_EQ(fired, 1);
    c->setCheckedForce(true);
    EXPECT_EQ(fired, 2);
    c->setCheckedWithoutChangeCallFunc(false);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(c->isChecked());
    // The box was left unchecked, so this tap checks it and reports through the same delegate as
    // the calls in code.
    tap(at(140, 140));
    EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(fired, 3);
}

TEST_F(CheckBoxTest, UnlockingRestoresTheStateAndHidesTheLockedPicture) {
    fakePlayers({"ani_a", "ani_b"});
    ASSERT_TRUE(loadForms({{"f", {root("f"), box("c", "f", 100, 1)}}}));
    auto* c = find<fw::UICheckBox>(run("f"), "f", "c");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getLockedPlayer(), nullptr);
    // Locking swaps the picture but keeps the checked state, which is how unlocking can show the
    // checked picture again without being told the state.
    c->setSelect(false);
    EXPECT_TRUE(c->getLockedPlayer()->isVisible());
    EXPECT_FALSE(c->getCheckedPlayer()->isVisible());
    tap(at(140, 140));  // locked: ignores taps
    EXPECT_TRUE(c->isChecked());
    c->setSelect(true);
    EXPECT_FALSE(c->getLockedPlayer()->isVisible());
    EXPECT_TRUE(c->getCheckedPlayer()->isVisible());
    EXPECT_FALSE(c->getUncheckedPlayer()->isVisible());
}

TEST_F(CheckBoxTest, RadioGroupKeepsOneChecked) {
    ASSERT_TRUE(loadForms({{"f",
                            {root("f"),
                             El("g", "f", 6, rect(0, 0, 720, 400), {I(0), I(-1), I(-1), S("a|b|c")}),
                             box("a", "g", 100, 1), box("b", "g", 300, 0), box("c", "g", 500, 0)}}}));
    fw::UIBase* f = run("f");
    tick();
    auto* a = find<fw::UICheckBox>(f, "f", "a");
    auto* b = find<fw::UICheckBox>(f, "f", "b");
    auto* c = find<fw::UICheckBox>(f, "f", "c");
    ASSERT_TRUE(a && b && c);
    int fired = 0;
    // One counter for all three boxes, attached after the form runs, so it counts the taps and not
    // the initial states.
    for (auto* x : {a, b, c}) x->onCheckedChanged += [&](fw::UIBase*) { ++fired; };
    tap(at(140, 140));  // the checked member: stays checked, nothing fires
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(fired, 0);
    tap(at(340, 140));
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(c->isChecked());
    // Two boxes changed, a to unchecked and b to checked, but just one report comes.
    EXPECT_EQ(fired, 1);
}

// The two name lists pair up by position: box a opens layer1, b opens layer2, and c names a form
// that does not exist. The group's own z-order is 5 and its last field, 2, is the offset added to
// each layer.
TEST_F(CheckBoxTest, TabLayersAndTheirZOrder) {
    ASSERT_TRUE(loadForms({{"f",
                            {root("f"),
                             El("g", "f", 7, rect(0, 0, 720, 400, 5),
                                {I(0), I(-1), I(-1), S("a|b|c"), S("layer1|layer2|nosuchform"), I(1), I(2)}),
                             box("a", "g", 100, 0), box("b", "g", 300, 0), box("c", "g", 500, 0)}},
                           {"layer1", {root("layer1")}},
                           {"layer2", {root("layer2")}}}));
    fw::UIBase* f = run("f");
    auto* g = find<fw::UIMultiLayerCheckBoxGroup>(f, "f", "g");
    ASSERT_NE(g, nullptr);
    tap(at(140, 140));
    EXPECT_EQ(g->getCurrentIndex(), 0);
    ASSERT_NE(g->getLayer(0), nullptr);
    EXPECT_EQ(g->getLayer(0)->getLocalZOrder(), 5 + 2);
    tap(at(340, 140));
    EXPECT_EQ(g->getCurrentIndex(), 1);
    // The left layer goes one below the group plus the offset; the shown one to group + offset.
    EXPECT_EQ(g->getLayer(0)->getLocalZOrder(), 5 - 1 + 2);
    EXPECT_EQ(g->getLayer(1)->getLocalZOrder(), 5 + 2);
    EXPECT_TRUE(ui().isElementSkipEnterAction("layer1", "layer1"));
    EXPECT_TRUE(find<fw::UICheckBox>(f, "f", "b")->isChecked());
    EXPECT_FALSE(find<fw::UICheckBox>(f, "f", "a")->isChecked());
    // An unknown layer form: the slot stays empty.
    tap(at(540, 140));
    EXPECT_EQ(g->getLayer(2), nullptr);
}

TEST_F(CheckBoxTest, DynamicBarNeedsTwoItemsAndCentresItsItems) {
    auto bar = [](int count, const std::string& disabled) {
        std::vector<tools::UIFieldValue> f = {I(0), I(-1), I(count), S(""), S(""), I(1), I(40), S("")};
        // Fills fields 8 to 13, floats but for the integer in 13, so the list appended further
        // down starts at field 14. The order matters, as fields are found by position.
        for (int k = 8; k <= 13; ++k) f.push_back(k == 13 ? I(0) : F(0));
        // Captions from the label record "f|cap", shown only on the selected item, 10 above its centre.
        f[8] = F(0);
        f[9] = F(10);
        f.insert(f.end(), {S("f|cap"), S("A|B|C|D"), F(0), F(0), I(2), F(0.1f), I(0), S("empty"), I(0), I(0), I(0), I(0),
                           I(-1), S(""), S(disabled), F(0), F(0), S("empty"), I(0)});
        return El("bar", "f", 23, rect(0, 100, 600, 100), f);
    };
    ASSERT_TRUE(loadForms({{"f", {root("f"), bar(1, "empty")}}}));
    // A bar with one item is not built at all: find returns null and the log gives the reason.
    EXPECT_EQ(find<fw::UIDynamicCheckBoxGroup>(run("f"), "f", "bar"), nullptr);
    EXPECT_TRUE(logged("at least 2"));
    ui().resetSceneState();
    ui().initUISystem(scene);
    std::vector<tools::UIFieldValue> cap = {I(0), I(-1), I(-1), S(""), S("DejaVuSans.ttf"), I(20), U(0xFFFFFFFFu)};
    ASSERT_TRUE(loadForms({{"f", {root("f"), bar(4, "3"), El("cap", "f", 2, rect(0, 0, 100, 30), cap)}}}));
    auto* g = find<fw::UIDynamicCheckBoxGroup>(run("f"), "f", "bar");
    ASSERT_NE(g, nullptr);
    // 600 wide, the selected item 40 % = 240, the others (600 - 240) / 3 = 120; item 1 selected.
    struct Case {
        int item;
        float centre;
    };
    // The item edges are 0, 120, 360, 480 and 600, so the centres are 60, 240, 420 and 540.
    for (const Case& c : {Case{0, 60}, Case{1, 240}, Case{2, 420}, Case{3, 540}}) EXPECT_FLOAT_EQ(g->getItemCentreX(c.item), c.centre);
    ASSERT_NE(g->getItems()[1].label, nullptr);
    EXPECT_EQ(g->getItems()[1].label->getString(), "B");
    EXPECT_TRUE(g->getItems()[1].label->isVisible());
    EXPECT_FALSE(g->getItems()[0].label->isVisible());
    // The bar is 100 high, so its middle is 50, and field 9 lifts the caption by 10 to 60.
    EXPECT_EQ(g->getItems()[1].label->getPosition(), Vec2(240, 60));
    EXPECT_FALSE(g->selectItem(3));  // disabled
    EXPECT_FALSE(g->selectItem(1));  // already selected
    tap(at(50, 150));                // item 0
    EXPECT_EQ(g->getSelectedIndex(), 0);
    // The layout changes at once: item 0 is now the 240 wide one, from 0 to 240. The picture and
    // its caption are compared after 12 more ticks and with a tolerance, since they have to move
    // there.
    EXPECT_FLOAT_EQ(g->getItemCentreX(0), 120);
    tick(12);
    EXPECT_NEAR(g->getItems()[0].item->getPositionX(), 120, 0.01);
    EXPECT_TRUE(g->getItems()[0].label->isVisible());
    EXPECT_FALSE(g->getItems()[1].label->isVisible());
    EXPECT_NEAR(g->getItems()[0].label->getPositionX(), 120, 0.01);
}

}  // namespace
