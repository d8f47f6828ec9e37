// Actions: timing of composites across frame boundaries, eases, tags, instants, paths.
#include <cmath>

#include "core_fixture.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"

namespace {
using namespace coretest;
using namespace engine;

class Actions : public CoreTest {
protected:
    // Makes the node on the first call and returns the same one afterwards, so a test that never
    // asks for it has no extra node in the scene.
    Node* node() {
        if (!n_) {
            n_ = Node::create();
            scene->addChild(n_);
        }
        return n_;
    }
    // Not an owning pointer: being a child of the scene is what keeps the node alive between
    // ticks.
    Node* n_ = nullptr;
};

TEST_F(Actions, IntervalStartsAtTimeZeroAndEndsOnItsLastFrame) {
    auto* a = MoveBy::create(1.f, Vec2(60, 0));
    node()->runAction(a);
    tick();  // first step: t = 0
    EXPECT_FLOAT_EQ(node()->getPositionX(), 0.f);
    tick(30);
    EXPECT_NEAR(node()->getPositionX(), 30.f, 1e-3);
    // This makes 59 steps after the starting one, so t = 59/60 and the action must still be
    // registered.
    tick(29);
    EXPECT_EQ(node()->getNumberOfRunningActions(), 1u);
    tick();  // 61st step: t = 1
    EXPECT_FLOAT_EQ(node()->getPositionX(), 60.f);
    EXPECT_EQ(node()->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, LongActionsEndOnTheirFrameToo) {
    // firedAt stays 0 if the call never fires. The run goes on to 3700 steps, so a late call shows
    // up as a wrong number rather than as a missing one.
    int step = 0, firedAt = 0;
    node()->schedule([&](float) { ++step; }, "count");
    node()->runAction(Sequence::create({DelayTime::create(60.f), CallFunc::create([&] { firedAt = step; })}));
    tick(3700);
    // Started before the first step; step 1 is time 0; the 3601st step reaches 60 s. The action pass
    // runs before the timers, so the counter then reads 3600.
    EXPECT_EQ(firedAt, 3600);
}

TEST_F(Actions, SequenceCarriesTimeAcrossActionBoundaries) {
    std::vector<std::string> calls;
    // 0.1 s move, an instant call, 0.1 s move, a call at the end. One step of 0.15 s crosses the first
    // boundary: the first move finishes, the call fires, the second move is half way.
    auto* seq = Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { calls.push_back("mid"); }),
                                  MoveBy::create(0.1f, Vec2(0, 10)), CallFunc::create([&] { calls.push_back("end"); })});
    node()->runAction(seq);
    // A zero-length step uses up the step at time 0, so the whole of the next step counts as
    // elapsed time.
    director().tick(0.f);   // first step
    director().tick(0.15f);
    // Of the 0.15 s, the first move takes 0.1 s. The remaining 0.05 s is half of the second move,
    // hence y = 5 while x is already at its end.
    EXPECT_NEAR(node()->getPositionX(), 10.f, 1e-4);
    EXPECT_NEAR(node()->getPositionY(), 5.f, 1e-4);
    EXPECT_EQ(join(calls), "mid");
    // Overshooting must neither carry the move past its end nor drop the last call, which fires in
    // this same step.
    director().tick(0.5f);  // far beyond the end
    EXPECT_NEAR(node()->getPositionY(), 10.f, 1e-4);
    EXPECT_EQ(join(calls), "mid, end");
    EXPECT_EQ(node()->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, InstantsAtTheStartOfASequenceFireOnTheFirstStepOnce) {
    int a = 0, b = 0;
    node()->runAction(Sequence::create({CallFunc::create([&] { ++a; }), CallFunc::create([&] { ++b; }),
                                        DelayTime::create(0.1f)}));
    tick();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // Ten steps run past the 0.1 s delay, so the sequence also finishes here, and finishing must
    // not fire the two calls again.
    tick(10);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(Actions, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    auto* sp = Spawn::create({MoveBy::create(0.5f, Vec2(50, 0)), FadeTo::create(1.f, 0)});
    // A spawn's duration is the longest of its members: max(0.5, 1) = 1.
    EXPECT_FLOAT_EQ(sp->getDuration(), 1.f);
    node()->runAction(sp);
    tick();
    tick(30);  // 0.5 s: the move is over, the fade half way
    EXPECT_NEAR(node()->getPositionX(), 50.f, 1e-3);
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(node()->getOpacity(), 127, 1);
    tick(30);
    EXPECT_EQ(node()->getOpacity(), 0);
    // The shorter move must hold its final value while the fade uses up the remaining half second.
    EXPECT_NEAR(node()->getPositionX(), 50.f, 1e-3);
    EXPECT_EQ(node()->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, RepeatRunsExactlyNTimesAlsoWhenOneStepSpansSeveralRuns) {
    int calls = 0;
    auto* once = Sequence::create({MoveBy::create(0.1f, Vec2(1, 0)), CallFunc::create([&] { ++calls; })});
    node()->runAction(Repeat::create(once, 5));
    director().tick(0.f);
    // 0.25 s over runs of 0.1 s gives two complete runs, so two calls, plus half a run. MoveBy is
    // relative, so each run adds to the last: x = 1 + 1 + 0.5.
    director().tick(0.25f);  // two and a half runs
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(node()->getPositionX(), 2.5f, 1e-4);
    // Far more time than the remaining two and a half runs need: the count must stop at 5 and x at
    // 5.
    director().tick(10.f);
    EXPECT_EQ(calls, 5);
    EXPECT_NEAR(node()->getPositionX(), 5.f, 1e-4);
    // Instant actions repeat too, all on the first step; 0 times does nothing.
    int instant = 0;
    node()->runAction(Repeat::create(CallFunc::create([&] { ++instant; }), 3));
    // Adds 100 if it ever fires, so a wrong run would show clearly in the total of 3.
    node()->runAction(Repeat::create(CallFunc::create([&] { instant += 100; }), 0));
    tick();
    EXPECT_EQ(instant, 3);
}

TEST_F(Actions, RepeatForeverCarriesLeftoverTimeIntoTheNextRun) {
    auto* rf = RepeatForever::create(MoveBy::create(0.1f, Vec2(10, 0)));
    node()->runAction(rf);
    director().tick(0.f);
    // Two and a half runs of 10 units each give 25. Dropping the leftover at a run's end would
    // lose the last 5.
    director().tick(0.25f);
    EXPECT_NEAR(node()->getPositionX(), 25.f, 1e-3);
    tick(600);
    EXPECT_EQ(node()->getNumberOfRunningActions(), 1u);
    // The wider tolerance leaves room for rounding that builds up over 600 steps.
    EXPECT_NEAR(node()->getPositionX(), 1025.f, 0.05);  // 100 more runs in 10 s
}

TEST_F(Actions, SpeedTagsAndStopByTag) {
    auto* fast = Speed::create(MoveBy::create(1.f, Vec2(100, 0)), 2.f);
    fast->setTag(7);
    node()->runAction(fast);
    auto* other = RotateBy::create(1.f, 90.f);
    other->setTag(7);
    node()->runAction(other);
    auto* third = ScaleTo::create(1.f, 2.f);
    third->setTag(8);
    node()->runAction(third);
    tick();
    tick(15);  // 0.25 s at double speed = half way
    EXPECT_NEAR(node()->getPositionX(), 50.f, 1e-2);
    // Two actions share tag 7; the lookup returns the one that was added first.
    EXPECT_EQ(node()->getActionByTag(7), fast);
    node()->stopActionByTag(7);  // the first with the tag
    EXPECT_EQ(node()->getActionByTag(7), other);
    node()->stopAllActionsByTag(7);
    EXPECT_EQ(node()->getActionByTag(7), nullptr);
    // Only the ScaleTo with tag 8 is left, as stopping by tag must not touch other tags.
    EXPECT_EQ(node()->getNumberOfRunningActions(), 1u);
    // Had the move still been running, five steps at double speed would have added about 16.7 to
    // x.
    tick(5);
    EXPECT_NEAR(node()->getPositionX(), 50.f, 1e-2);  // stopped where it was
}

TEST_F(Actions, ActionOnANodeThatIsNotRunningDoesNotAdvance) {
    // Nothing else owns this node until it joins the scene, so the RefPtr must keep it alive
    // through the 40 ticks.
    RefPtr<Node> off(Node::create());
    off->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    // Longer than the 30 steps the move needs, so an action that advanced off the scene would
    // already have moved the node.
    tick(40);
    EXPECT_FLOAT_EQ(off->getPositionX(), 0.f);
    scene->addChild(off.get());
    // Entering the scene starts the action from its beginning: one step at time 0, then 30 steps
    // for the 0.5 s.
    tick(31);
    EXPECT_NEAR(off->getPositionX(), 30.f, 1e-3);
}

TEST_F(Actions, CloneIsFreshAndInstantsActOnTheNode) {
    auto* seq = Sequence::create({Hide::create(), DelayTime::create(0.05f), Show::create(), Place::create(Vec2(3, 4)),
                                  CallFuncN::create([](Node* n) { n->setTag(99); })});
    // Only the clone runs, so it must carry copies of all five members, in order.
    node()->runAction(seq->clone());
    tick();
    EXPECT_FALSE(node()->isVisible());
    // Three steps make up the 0.05 s delay. The three instants behind it then all run in that same
    // step.
    tick(3);
    EXPECT_TRUE(node()->isVisible());
    EXPECT_EQ(node()->getPosition(), Vec2(3, 4));
    EXPECT_EQ(node()->getTag(), 99);
}

TEST_F(Actions, TargetedActionMovesTheOtherNode) {
    auto* other = Node::create();
    scene->addChild(other);
    // The action is registered on node() but works on the other node, so node() itself must stay
    // at the origin.
    node()->runAction(TargetedAction::create(other, MoveTo::create(0.1f, Vec2(7, 8))));
    tick(8);
    EXPECT_EQ(other->getPosition(), Vec2(7, 8));
    EXPECT_EQ(node()->getPosition(), Vec2(0, 0));
}

// One row of the effects table. Every action in it lasts 1 s, because the test samples at exactly
// 0.5 s and 1 s.
struct ChangeCase {
    const char* name;
    // A factory rather than an action, so that the object is created inside the running test and
    // not when the table is built.
    std::function<FiniteTimeAction*()> make;
    // Sets start values where the result depends on them. It may be null, and the node then keeps
    // its defaults.
    std::function<void(Node*)> prepare;
    std::function<void(Node*)> checkHalf;
    std::function<void(Node*)> checkEnd;
};

// Adds the row parameter to the existing fixture, so these cases share its scene and node().
class ActionEffects : public Actions, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ActionEffects, HalfWayAndAtTheEnd) {
    const auto& c = GetParam();
    Node* n = node();
    if (c.prepare) c.prepare(n);
    n->runAction(c.make());
    director().tick(0.f);
    director().tick(0.5f);
    c.checkHalf(n);
    director().tick(0.5f);
    c.checkEnd(n);
}

// Expected values follow from start and change. ScaleBy starts at 2 with factors 3 and 2, so it
// ends at 6 and 4 and passes 4 and 3 half way. RotateTo 350 from 0 goes -10 degrees, not +350. The
// Bezier at 0.5 weights its points 1, 3, 3, 1 over 8: x = (300 + 100) / 8 = 50, y = (300 + 300) /
// 8 = 75. Three evenly timed spline points put the middle one at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Actions, ActionEffects,
    ::testing::Values(
        ChangeCase{"MoveTo", [] { return MoveTo::create(1, Vec2(100, 50)); }, nullptr,
                   [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(50, 25)); },
                   [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 50)); }},
        ChangeCase{"ScaleBy", [] { return ScaleBy::create(1, 3, 2); }, [](Node* n) { n->setScale(2); },
                   [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 4); EXPECT_FLOAT_EQ(n->getScaleY(), 3); },
                   [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 6); EXPECT_FLOAT_EQ(n->getScaleY(), 4); }},
        ChangeCase{"RotateTo takes the short way", [] { return RotateTo::create(1, 350.f); }, nullptr,
                   [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -5); },
                   [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -10); }},
        ChangeCase{"RotateBy 3-D", [] { return RotateBy::create(1, Vec3(20, 40, 60)); }, nullptr,
                   [](Node* n) { EXPECT_EQ(n->getRotation3D(), Vec3(10, 20, 30)); },
                   [](Node* n) { EXPECT_EQ(n->getRotation3D(), Vec3(20, 40, 60)); }},
        ChangeCase{"SkewBy", [] { return SkewBy::create(1, 10, -20); }, nullptr,
                   [](Node* n) { EXPECT_FLOAT_EQ(n->getSkewX(), 5); EXPECT_FLOAT_EQ(n->getSkewY(), -10); },
                   [](Node* n) { EXPECT_FLOAT_EQ(n->getSkewX(), 10); EXPECT_FLOAT_EQ(n->getSkewY(), -20); }},
        ChangeCase{"JumpBy one hop", [] { return JumpBy::create(1, Vec2(100, 0), 40, 1); }, nullptr,
                   [](Node* n) { EXPECT_NEAR(n->getPositionY(), 40, 1e-3); EXPECT_NEAR(n->getPositionX(), 50, 1e-3); },
                   [](Node* n) { EXPECT_NEAR(n->getPositionY(), 0, 1e-3); EXPECT_NEAR(n->getPositionX(), 100, 1e-3); }},
        ChangeCase{"BezierBy", [] { return BezierBy::create(1, BezierConfig{Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)}); },
                   nullptr, [](Node* n) { EXPECT_NEAR(n->getPositionX(), 50, 1e-3); EXPECT_NEAR(n->getPositionY(), 75, 1e-3); },
                   [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 0)); }},
        ChangeCase{"FadeOut", [] { return FadeOut::create(1); }, nullptr,
                   [](Node* n) { EXPECT_NEAR(n->getOpacity(), 127, 1); },
                   [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        ChangeCase{"TintBy", [] { return TintBy::create(1, -100, 0, 50); },
                   [](Node* n) { n->setColor(Color3B(200, 10, 100)); },
                   [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(150, 10, 125)); },
                   [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(100, 10, 150)); }},
        ChangeCase{"Blink restores visibility", [] { return Blink::create(1, 4); }, nullptr,
                   [](Node* n) { EXPECT_FALSE(n->isVisible()); },
                   [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        ChangeCase{"CatmullRomTo passes its points", [] { return CatmullRomTo::create(1, {Vec2(0, 0), Vec2(10, 20), Vec2(30, 0)}); },
                   nullptr, [](Node* n) { EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(10, 20), 1e-3f)); },
                   [](Node* n) { EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(30, 0), 1e-3f)); }},
        ChangeCase{"CardinalSplineBy is relative", [] { return CardinalSplineBy::create(1, {Vec2(0, 0), Vec2(5, 5), Vec2(10, 0)}, 0.2f); },
                   [](Node* n) { n->setPosition(100, 100); },
                   [](Node* n) { EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(105, 105), 1e-3f)); },
                   [](Node* n) { EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(110, 100), 1e-3f)); }},
        ChangeCase{"OrbitCamera turns about the vertical axis", [] { return OrbitCamera::create(1, 1, 0, 0, 180, 0, 0); }, nullptr,
                   [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation3D().y, 90); },
                   [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation3D().y, 180); }}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names and needs them
        // unique, so rows must still differ after the replacement: "RotateBy 3-D" becomes
        // "RotateBy_3_D".
        std::string s = info.param.name;
        // Edits the copy in place. The cast matters because isalnum is undefined for negative char
        // values.
        for (auto& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// ---- Eases ----

struct EaseCase {
    const char* name;
    ActionEase::Curve curve;
    // The rate for In, Out and InOut and the period for the elastic curves; the other rows pass 0.
    float param;
    // Every row expects 0 at the start and 1 at the end, so that easing changes the path of an
    // action but not where it begins or finishes.
    float at0, atHalf, at1;
};

constexpr float kPiF = 3.14159265f;

// Needs no scene or director, since the curves are evaluated through a static function.
class Eases : public ::testing::TestWithParam<EaseCase> {};

TEST_P(Eases, CurveAtZeroHalfAndOne) {
    const auto& c = GetParam();
    // The tight tolerance matters at the ends: a bare 2^(10(t - 1)) gives about 0.001 at t = 0,
    // which would fail here.
    EXPECT_NEAR(ActionEase::apply(c.curve, 0.f, c.param), c.at0, 1e-5) << c.name;
    EXPECT_NEAR(ActionEase::apply(c.curve, 0.5f, c.param), c.atHalf, 1e-5) << c.name;
    EXPECT_NEAR(ActionEase::apply(c.curve, 1.f, c.param), c.at1, 1e-5) << c.name;
}

using C = ActionEase::Curve;
// Used to work out the back rows. Back in at 0.5 is 0.25 * (2.70158 * 0.5 - 1.70158), about
// -0.088: the curve first dips below its start, and back out mirrors this to about 1.088.
const float kBack = 1.70158f, kBackIO = 1.70158f * 1.525f;

// The half-way values are written as formulas, independent of the code under test. In with rate 3
// is 0.5^3 = 0.125; out with rate 2 is 0.5^(1/2). Bounce out gives 0.015625 + 0.75 = 0.765625, and
// bounce in is 1 minus that. In the elastic rows 0.075 is a quarter of the period 0.3, and the
// sine comes to 0.5, giving about -0.0156 for in and 1.0156 for out.
INSTANTIATE_TEST_SUITE_P(
    Tween, Eases,
    ::testing::Values(
        EaseCase{"in rate 3", C::In, 3, 0, 0.125f, 1}, EaseCase{"out rate 2", C::Out, 2, 0, std::sqrt(0.5f), 1},
        EaseCase{"in-out rate 2", C::InOut, 2, 0, 0.5f, 1},
        EaseCase{"sine in", C::SineIn, 0, 0, 1 - std::cos(kPiF / 4), 1},
        EaseCase{"sine out", C::SineOut, 0, 0, std::sin(kPiF / 4), 1},
        EaseCase{"sine in-out", C::SineInOut, 0, 0, 0.5f, 1},
        EaseCase{"expo in", C::ExpoIn, 0, 0, std::pow(2.f, -5.f), 1},
        EaseCase{"expo out", C::ExpoOut, 0, 0, 1 - std::pow(2.f, -5.f), 1},
        EaseCase{"expo in-out", C::ExpoInOut, 0, 0, 0.5f, 1},
        EaseCase{"back in", C::BackIn, 0, 0, 0.25f * ((kBack + 1) * 0.5f - kBack), 1},
        EaseCase{"back out", C::BackOut, 0, 0, 0.25f * ((kBack + 1) * -0.5f + kBack) + 1, 1},
        EaseCase{"back in-out", C::BackInOut, 0, 0, 0.5f * ((kBackIO + 1) - kBackIO), 1},
        EaseCase{"bounce out", C::BounceOut, 0, 0, 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f, 1},
        EaseCase{"bounce in", C::BounceIn, 0, 0, 1 - (7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f), 1},
        EaseCase{"bounce in-out", C::BounceInOut, 0, 0, 0.5f, 1},
        EaseCase{"elastic in 0.3", C::ElasticIn, 0.3f, 0,
                 -std::pow(2.f, -5.f) * std::sin((-0.5f - 0.075f) * 2 * kPiF / 0.3f), 1},
        EaseCase{"elastic out 0.3", C::ElasticOut, 0.3f, 0,
                 std::pow(2.f, -5.f) * std::sin((0.5f - 0.075f) * 2 * kPiF / 0.3f) + 1, 1},
        EaseCase{"elastic in-out 0.3", C::ElasticInOut, 0.3f, 0, 0.5f, 1},
        EaseCase{"circle in", C::CircleIn, 0, 0, 1 - std::sqrt(0.75f), 1},
        EaseCase{"circle out", C::CircleOut, 0, 0, std::sqrt(0.75f), 1},
        EaseCase{"circle in-out", C::CircleInOut, 0, 0, 0.5f, 1},
        EaseCase{"cubic in", C::CubicIn, 0, 0, 0.125f, 1}, EaseCase{"cubic out", C::CubicOut, 0, 0, 0.875f, 1},
        EaseCase{"cubic in-out", C::CubicInOut, 0, 0, 0.5f, 1},
        EaseCase{"quad in", C::QuadIn, 0, 0, 0.25f, 1}, EaseCase{"quad out", C::QuadOut, 0, 0, 0.75f, 1},
        EaseCase{"quad in-out", C::QuadInOut, 0, 0, 0.5f, 1},
        EaseCase{"quart in", C::QuartIn, 0, 0, 0.0625f, 1}, EaseCase{"quart out", C::QuartOut, 0, 0, 0.9375f, 1},
        EaseCase{"quart in-out", C::QuartInOut, 0, 0, 0.5f, 1},
        EaseCase{"quint in", C::QuintIn, 0, 0, 0.03125f, 1}, EaseCase{"quint out", C::QuintOut, 0, 0, 0.96875f, 1},
        EaseCase{"quint in-out", C::QuintInOut, 0, 0, 0.5f, 1}),
    [](const auto& info) {
        std::string s = info.param.name;
        for (auto& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// The table expects 0.5 half way from each in-out curve, which cannot tell one from another. This
// point can: cubic in-out at 0.25 must be 0.5 * 0.125 = 0.0625.
TEST(EaseShape, InOutCurvesFollowTheInCurveOnTheFirstQuarter) {
    // At t = 0.25 an in-out curve is half the in curve at 0.5.
    struct P {
        C inOut, in;
        float param;
    } pairs[] = {{C::CubicInOut, C::CubicIn, 0}, {C::QuadInOut, C::QuadIn, 0},   {C::SineInOut, C::SineIn, 0},
                 {C::CircleInOut, C::CircleIn, 0}, {C::BounceInOut, C::BounceIn, 0}, {C::InOut, C::In, 3}};
    for (auto& p : pairs)
        EXPECT_NEAR(ActionEase::apply(p.inOut, 0.25f, p.param), 0.5f * ActionEase::apply(p.in, 0.5f, p.param), 1e-3);
}

TEST_F(Actions, EasedActionReachesItsEndAndNamedEasesWrap) {
    auto* e = EaseBackOut::create(MoveBy::create(1.f, Vec2(100, 0)));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getCurve(), C::BackOut);
    // The period was left out, so this checks its default.
    EXPECT_EQ(EaseElasticOut::create(DelayTime::create(1))->getParam(), 0.3f);
    // Wrapping a null action yields null, not an ease with nothing inside.
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    node()->runAction(e);
    director().tick(0.f);
    // Back out at 0.8 is about 1.046, so x is near 104.6 before it settles on 100.
    director().tick(0.8f);
    EXPECT_GT(node()->getPositionX(), 100.f);  // back out overshoots
    director().tick(0.2f);
    EXPECT_NEAR(node()->getPositionX(), 100.f, 1e-3);
}

TEST_F(Actions, EaseOverASequenceFiresEveryInstantOnce) {
    int calls = 0;
    auto* seq = Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { ++calls; }),
                                  MoveBy::create(0.5f, Vec2(10, 0))});
    // Elastic progress swings back and forth and leaves the range 0 to 1, so the sequence is
    // handed times that run backwards. The call in its middle must still fire just once.
    node()->runAction(EaseElasticInOut::create(seq, 0.3f));
    tick(61);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(node()->getPositionX(), 20.f, 1e-3);
}

// ---- Frame animation ----

class FrameSprite : public Node, public FrameDisplay {
public:
    // Returns an autoreleased object: the caller must add it to a parent or retain it before the
    // pool is drained.
    static FrameSprite* create() {
        auto* s = new FrameSprite();
        s->autorelease();
        return s;
    }
    // Keeps the current frame and also logs the call, so a test can see repeated or surplus
    // changes and not only the final state.
    void setDisplayFrame(Ref* f) override {
        frame = f;
        shown.push_back(f);
    }
    Ref* getDisplayFrame() const override { return frame.get(); }
    RefPtr<Ref> frame;
    // Raw pointers, compared by address only; they do not keep the frames alive.
    std::vector<Ref*> shown;
};

// An empty object is enough, because the display interface handles frames only as Ref.
class Frame : public Ref {
public:
    static Frame* create() {
        auto* f = new Frame();
        f->autorelease();
        return f;
    }
};

TEST_F(Actions, AnimateShowsEachFrameInTurnAndRestoresTheOriginal) {
    auto* s = FrameSprite::create();
    scene->addChild(s);
    Frame* original = Frame::create();
    s->setDisplayFrame(original);
    // Drops the entry made by setting the original, leaving only what the animation itself shows.
    s->shown.clear();
    Frame* f[3] = {Frame::create(), Frame::create(), Frame::create()};
    // Three frames of 0.1 s played twice last 0.6 s, which is 36 steps after the starting one.
    auto* anim = Animation::create({f[0], f[1], f[2]}, 0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    s->runAction(Animate::create(anim));
    tick();
    ASSERT_EQ(s->shown.size(), 1u);
    EXPECT_EQ(s->shown[0], f[0]);
    tick(36);  // 0.6 s: two loops
    // Each frame is held for about six steps but must be set only once per turn. The seventh entry
    // is the restore at the end.
    std::vector<Ref*> expected = {f[0], f[1], f[2], f[0], f[1], f[2], original};
    EXPECT_EQ(s->shown, expected);
    EXPECT_EQ(s->getDisplayFrame(), original);
}

TEST_F(Actions, AnimateAndFlipsWorkOnSprites) {
    auto* tex = Texture2D::createWhite(32, 32);
    // A fatal check, since everything below needs the texture.
    ASSERT_NE(tex, nullptr);
    auto* sprite = Sprite::createWithTexture(tex, Rect(0, 0, 8, 8));
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    // The frames use different regions of one texture, so the texture rectangle alone tells which
    // is showing: x = 0 for the original, 8 for a and 16 for b.
    auto* a = SpriteFrame::createWithTexture(tex, Rect(8, 0, 8, 8));
    auto* b = SpriteFrame::createWithTexture(tex, Rect(16, 0, 8, 8));
    auto* anim = Animation::create({a, b}, 0.1f);
    anim->setRestoreOriginalFrame(true);
    sprite->runAction(Sequence::create({Animate::create(anim), FlipX::create(true), FlipY::create(true)}));
    tick();
    EXPECT_EQ(sprite->getTextureRect(), Rect(8, 0, 8, 8));
    tick(6);
    EXPECT_EQ(sprite->getTextureRect(), Rect(16, 0, 8, 8));
    // Completes the 0.2 s animation. The restore and both flips, which take no time, happen by
    // this step.
    tick(6);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 8, 8));  // restored
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
}

}  // namespace
