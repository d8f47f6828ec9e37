// The progress bar with its catch-up track, the chained bar and the progress actions.
#include <gtest/gtest.h>

#include "engine/actions/ActionCompose.h"
#include "qelCore/ui/widgets/UIProgressBar.h"
#include "widget_fixture.h"

namespace {

using namespace wtest;

// Fixture for both kinds of bar. Its helper builds the form bar from a record, while the
// chained-bar tests add theirs to the inherited scene by hand.
class BarTest : public WidgetTest {
public:
    // The record has 17 fields, or 18 when insets is given; an empty insets leaves the field out
    // instead of passing an empty text. The result comes straight from find, so callers assert
    // that it is not null before use.
    fw::UIProgressBar* bar(int percent, int track, int steps, const std::string& insets = "", int timer = 0) {
        std::vector<tools::UIFieldValue> f = {I(0), I(-1), I(-1), S("bar.png"), I(percent), U(0xFFFFFFFFu), I(0),
                                              I(0), I(0), I(track), S("track.png"), U(0xFF808080u), I(steps), I(0),
                                              I(timer), F(0), F(0)};
        if (!insets.empty()) f.push_back(S(insets));
        EXPECT_TRUE(loadForms({{"f", {root("f"), El("p", "f", 4, rect(100, 100, 400, 40), f)}}}));
        return find<fw::UIProgressBar>(run("f"), "f", "p");
    }
};

TEST_F(BarTest, TrackCatchesUpAndLandsExactlyOnItsFrame) {
    fw::UIProgressBar* p = bar(20, 1, 30);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->getTrackBar(), nullptr);
    EXPECT_FLOAT_EQ(p->getBaseBar()->getPercent(), 20);
    EXPECT_FLOAT_EQ(p->getTrackBar()->getPercent(), 20);
    p->setPercent(80, false);
    EXPECT_FLOAT_EQ(p->getBaseBar()->getPercent(), 80);
    std::vector<float> track;
    for (int i = 0; i < 30; ++i) {
        tick();
        track.push_back(p->getTrackBar()->getPercent());
    }
    // The 60 points from 20 to 80 over 30 steps make 2 a tick: 22 after the first, 20 + 15 * 2 =
    // 50 after the fifteenth, 78 after the twenty-ninth, and exactly 80 after the last.
    EXPECT_FLOAT_EQ(track[0], 22);
    EXPECT_FLOAT_EQ(track[14], 50);
    EXPECT_LT(track[28], 80);
    EXPECT_FLOAT_EQ(track[29], 80);
    // The same value again does not restart the catch-up.
    p->setPercent(80, false);
    tick();
    EXPECT_FLOAT_EQ(p->getTrackBar()->getPercent(), 80);
}

TEST_F(BarTest, ClampIsShownButTheGivenValueRemembered) {
    fw::UIProgressBar* p = bar(0, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getBaseBar()->getPercent(), 0);  // an initial 0 shows an empty bar
    p->setPercent(120, true);
    EXPECT_FLOAT_EQ(p->getBaseBar()->getPercent(), 100);
    EXPECT_FLOAT_EQ(p->getTargetPercent(), 120);
    // The bar already shows 100 here, but the remembered value is 120, so the new value must still
    // be taken over.
    p->setPercent(100, true);
    EXPECT_FLOAT_EQ(p->getTargetPercent(), 100);
    // The form with two numbers takes a value and its maximum: 3 of 6 gives 50 percent, both shown
    // and remembered.
    p->setPercent(3, 6, true);
    EXPECT_FLOAT_EQ(p->getBaseBar()->getPercent(), 50);
    EXPECT_FLOAT_EQ(p->getTargetPercent(), 50);
}

TEST_F(BarTest, CapInsetsTable) {
    struct Case {
        std::string text;
        bool nineSlice;
    };
    // Two conditions must hold: exactly four numbers and at least 8 characters. "1|2|3|40" has
    // just 8 and passes; "10|10|100|1|2" is long enough but has five numbers.
    for (const Case& c : {Case{"4|4|10|10", true}, Case{"4|4|10", false}, Case{"1|2|3", false}, Case{"10|10|100|1|2", false},
                          Case{"1|2|3|4", false} /* four numbers in 7 characters: too short */, Case{"1|2|3|40", true}}) {
        SCOPED_TRACE(c.text);
        engine::Rect r;
        EXPECT_EQ(fw::UIProgressBar::parseCapInsets(c.text, r), c.nineSlice);
        fw::UIProgressBar* p = bar(10, 0, 0, c.text);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->isNineSlice(), c.nineSlice);
        // Each case loads and runs a form named "f" again, so the UI state is reset and set up
        // anew between them.
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
}

TEST_F(BarTest, ChainedBarFillsItsPartsInOrder) {
    auto* m = fw::MultiProgressTimer::create({{"a.png", 50}, {"b.png", 30}, {"c.png", 20}},
                                             fw::MultiProgressTimer::HorizontalInOrder, nullptr);
    ASSERT_NE(m, nullptr);
    scene->addChild(m);
    m->setPercentage(65);
    // The parts use up the percentage from the left: 65 fills the 50 of the first, the remaining
    // 15 is half of the second's 30, and nothing is left for the third.
    EXPECT_FLOAT_EQ(m->getTimers()[0]->getPercentage(), 100);
    EXPECT_FLOAT_EQ(m->getTimers()[1]->getPercentage(), 50);
    EXPECT_FLOAT_EQ(m->getTimers()[2]->getPercentage(), 0);
    m->runAction(fw::MultiProgressFromTo::create(0.5f, 0, 100));
    // 40 ticks are about 0.67 s, enough for the 0.5 s action to reach its end value.
    tick(40);
    EXPECT_FLOAT_EQ(m->getTimers()[2]->getPercentage(), 100);
}

// A percentage exactly on the end of a part fills that part and leaves the marker at its end; 100 fills
// the last part and puts the marker at the bar's end.
TEST_F(BarTest, ChainedBarOnAPartBoundary) {
    engine::RefPtr<engine::Node> marker(engine::Node::create());
    auto* m = fw::MultiProgressTimer::create({{"a.png", 50}, {"b.png", 30}, {"c.png", 20}},
                                             fw::MultiProgressTimer::HorizontalInOrder, marker.get());
    ASSERT_NE(m, nullptr);
    scene->addChild(m);
    const auto& t = m->getTimers();
    const float end0 = t[0]->getPositionX() + t[0]->getContentSize().width;
    const float end2 = t[2]->getPositionX() + t[2]->getContentSize().width;
    // With a zero width, a marker that had not moved from 0 would pass the position check below.
    ASSERT_GT(end0, 0.f);
    m->setPercentage(50);
    EXPECT_FLOAT_EQ(t[0]->getPercentage(), 100);
    EXPECT_FLOAT_EQ(t[1]->getPercentage(), 0);
    EXPECT_FLOAT_EQ(marker->getPositionX(), end0);
    m->setPercentage(100);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(t[size_t(i)]->getPercentage(), 100) << i;
    EXPECT_FLOAT_EQ(marker->getPositionX(), end2);
    EXPECT_FLOAT_EQ(marker->getPositionY(), t[2]->getContentSize().height / 2);
}

}  // namespace
