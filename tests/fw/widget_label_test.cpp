// The labels: translated text, the font decision and the number roll on the fixed clock.
#include <gtest/gtest.h>

#include <fstream>

#include "qelCore/ui/widgets/UILabel.h"
#include "widget_fixture.h"

namespace {

using namespace wtest;

// Builds labels from one-element forms and checks their text, colour, font kind and number roll. A
// test fills a positional field list, passes it to loadForms, runs the form and looks the widget
// up by name, so nothing here constructs a label directly. The font test also writes two static
// flags of UILabelTTF, which outlive a form and so are put back at its end. The roll tests move
// time only through tick(), which lets them name the number shown after a given tick. Loops that
// build a form per case empty the UI and initialise it on the scene again before the next round.
const std::string kFnt = std::string(GD_SOURCE_DIR) + "/content/raw/demo/digits.fnt";

class LabelTest : public WidgetTest {
public:
    // A bitmap-font label with a roll of `steps` ticks, the sound file, sound every `every` ticks.
    fw::UILabelFNT* fnt(int steps, const std::string& sound, int every) {
        std::vector<tools::UIFieldValue> f = {I(0), I(-1), I(-1), S("100"), S(kFnt), I(20), U(0xFFFFFFFFu)};
        for (int k = 7; k <= 15; ++k) f.push_back(k == 9 ? U(0) : I(0));
        f.insert(f.end(), {F(0), F(0), I(steps), S(sound), I(every), F(0), F(0)});
        EXPECT_TRUE(loadForms({{"f", {root("f"), El("n", "f", 3, rect(100, 100, 200, 60), f)}}}));
        return find<fw::UILabelFNT>(run("f"), "f", "n");
    }
    // The base record has 25 fields, with systemFont last in slot 24. The two trailing strings are
    // added together or not at all, so setting only one still gives a record of 27 fields.
    static std::vector<tools::UIFieldValue> ttfFields(int systemFont, const std::string& keepTtf = "",
                                                      const std::string& sizes = "") {
        std::vector<tools::UIFieldValue> f = {I(0), I(-1), I(-1), S("hello"), S("DejaVuSans.ttf"), I(24),
                                              U(0xFF00FF00u)};
        for (int k = 7; k <= 21; ++k) f.push_back((k == 10 || k == 12 || k == 15) ? U(0) : I(0));
        f.insert(f.end(), {F(0), F(0), I(systemFont)});
        if (!keepTtf.empty() || !sizes.empty()) f.insert(f.end(), {S(keepTtf), S(sizes)});
        return f;
    }
};

TEST_F(LabelTest, TrueTypeLabelTranslatesNumbersAndColours) {
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("t", "f", 2, rect(100, 100, 300, 60), ttfFields(0))}}}));
    auto* t = find<fw::UILabelTTF>(run("f"), "f", "t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getString(), "hello");
    t->setString(12);
    EXPECT_EQ(t->getString(), "12");
    EXPECT_EQ(t->getBaseLabel()->getTextColor().g, 255);
    EXPECT_EQ(t->getBaseLabel()->getTextColor().r, 0);
    EXPECT_EQ(t->getBaseLabel()->getLabelType(), engine::Label::Type::TTF);
}

// A system font needs the label's own field to be 1. The global flag can veto that, but only while
// enable is true: (false, false, 1) gives the system font, (true, false, 1) does not, and no flag
// turns a field of 0 into a system font.
TEST_F(LabelTest, FontDecisionTable) {
    struct Case {
        bool enable, global;
        int systemFont;
        bool system;
    };
    const Case cases[] = {
        {false, false, 0, false}, {false, false, 1, true}, {false, true, 1, true},
        {true, false, 1, false},  {true, true, 1, true},   {true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << c.global << c.systemFont);
        // Both flags are set before the form is built, because the label is checked as it comes
        // out of the build.
        fw::UILabelTTF::_isGlobalUseSystemFontEnable = c.enable;
        fw::UILabelTTF::globalUseSystemFont = c.global;
        ASSERT_TRUE(loadForms({{"f", {root("f"), El("t", "f", 2, rect(100, 100, 300, 60), ttfFields(c.systemFont))}}}));
        auto* t = find<fw::UILabelTTF>(run("f"), "f", "t");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getBaseLabel()->getLabelType() == engine::Label::Type::SYSTEM, c.system);
        EXPECT_EQ(t->isUseSystemFont(), c.system);
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
    fw::UILabelTTF::_isGlobalUseSystemFontEnable = false;
    fw::UILabelTTF::globalUseSystemFont = false;
}

TEST_F(LabelTest, RollCountsUpAndLandsOnTheTarget) {
    const std::string sound = tmp.file("tick.wav");
    // The stream is a temporary, so the file is written and closed before the first label is given
    // its path.
    std::ofstream(sound) << "RIFF";
    struct Case {
        int every;
        int sounds;
    };
    // The roll lasts 30 ticks, so -1 sounds on each tick (30), 5 on every fifth (30 / 5 = 6) and 0
    // stays silent.
    for (const Case& c : {Case{-1, 30}, Case{5, 6}, Case{0, 0}}) {
        SCOPED_TRACE(c.every);
        fw::UILabelFNT* n = fnt(30, sound, c.every);
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->rollEnabled);
        n->setString(130);
        std::vector<int> shown;
        for (int i = 0; i < 30; ++i) {
            tick();
            shown.push_back(std::stoi(n->getString()));
        }
        EXPECT_EQ(shown.front(), 101);
        EXPECT_EQ(shown[9], 110);
        EXPECT_EQ(shown[28], 129);
        EXPECT_EQ(shown.back(), 130);
        // Ticks past the end must neither overshoot 130 nor add sounds, so the count is read after
        // them.
        tick(5);
        EXPECT_EQ(n->getString(), "130");
        EXPECT_EQ(n->getRollSoundCount(), c.sounds);
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
}

TEST_F(LabelTest, RollRestartsFromTheValueOnScreenAndZeroStepsDoNotDivide) {
    fw::UILabelFNT* n = fnt(30, "", -1);
    ASSERT_NE(n, nullptr);
    n->formatter = nullptr;
    n->setString(100, 130, [](int v) { return "x" + std::to_string(v); });
    tick(10);
    EXPECT_EQ(n->getString(), "x110");
    // A new target mid-roll starts from 110 (the number shown), not from the formatted text.
    n->setString(50);
    tick();
    // From 110 to 50 in 30 steps is 2 a tick, so about 108 is due; a restart from the old start
    // value 100 would already be below 100. std::stoi also throws on an "x" prefix, so the earlier
    // formatter must be gone.
    EXPECT_LT(std::stoi(n->getString()), 110);
    EXPECT_GT(std::stoi(n->getString()), 100);
    tick(40);
    EXPECT_EQ(n->getString(), "50");
    // A target equal to the shown value: no sound, the target at the last tick.
    int finished = 0;
    n->finishCallback = [&] { ++finished; };
    n->setString(50);
    tick(40);
    EXPECT_EQ(n->getString(), "50");
    EXPECT_EQ(finished, 1);
    // No steps at all: the target at the next tick, no division by zero.
    n->rollSteps = 0;
    n->setString(77);
    tick();
    EXPECT_EQ(n->getString(), "77");
    // reset() leaves no roll behind: the number is still 5 after three more ticks.
    n->reset(5);
    tick(3);
    EXPECT_EQ(n->getString(), "5");
}

}  // namespace
