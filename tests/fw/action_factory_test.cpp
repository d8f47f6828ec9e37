// The 64 action types: each built from a compiled fixture, checked for the engine action it made and run on
// the fixed clock where its outcome shows on the node, the UI double, the sound manager or a hook.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "action_fixture.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"
#include "qelCore/action/ShaderUniformActions.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"

namespace {

using namespace actiontest;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

// One row of the action table: type is the number the action type is expected to have, node is the
// JSON of the tree that becomes action 0, and check receives the action built from it. The checks
// that need Factory's helpers cast the ActionTest reference down to Factory, which is valid only
// because the table test is itself a Factory test and passes itself in.
struct Case {
    int type;
    std::string node;  // the control action's tree
    std::function<void(ActionTest&, FiniteTimeAction*)> check;
};

// Adds one helper to the shared fixture for cases that only need the node's end state. Cases that
// look at the node halfway, prepare it first or run the action on a form do those steps by hand.
class Factory : public ActionTest {
public:
    // Runs the action on a fresh node at `at` for `seconds` and returns the node.
    Node* runOn(FiniteTimeAction* a, float seconds, const Vec2& at = Vec2()) {
        Node* n = addNode(at);
        // The action starts before the clock moves, so the seconds count from its start. Instant
        // actions are run with 0 seconds and their effect is still expected on return.
        n->runAction(a);
        runFor(seconds);
        return n;
    }
};

// Casts the built action to the engine class a case expects. It uses EXPECT because ASSERT needs a
// function that returns void; on a mismatch, or when the action is null, it records a failure and
// returns null, so a caller has to stop before it uses the result.
template <class T>
T* as(FiniteTimeAction* a) {
    T* t = dynamic_cast<T*>(a);
    EXPECT_NE(t, nullptr) << "the action is not of the expected kind";
    return t;
}

// Compares positions with a tolerance of 0.01, because they are reached by adding up float steps.
void near(const Vec2& got, const Vec2& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
}
void near3(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.z, want.z, 0.01f);
}

// Wraps a one-second move of 100 along x in the named ease. With that child the node's x is 100
// times the eased progress, so a curve value of 0.5 reads as x = 50.
std::string ease(const std::string& name) {
    return "{\"type\": \"" + name + "\", \"children\": [{\"type\": \"MoveBy\", \"slots\": [1, [100, 0]]}]}";
}
// Builds the table row for one ease type. The position halfway is compared with the engine's own
// curve function, so the row proves that the type number leads to the right curve and parameter,
// not that the curve formula itself is right.
Case easeCase(int type, const std::string& name, engine::ActionEase::Curve curve) {
    // The lambda runs long after easeCase has returned, so it holds curve and type by value;
    // references to the parameters would dangle.
    return {type, ease(name), [curve, type](ActionTest& t, FiniteTimeAction* a) {
                auto* e = as<engine::ActionEase>(a);
                if (!e) return;
                EXPECT_EQ(e->getCurve(), curve);
                // Types 34 to 36 are the three elastic rows of the table. They are expected to
                // carry 0.3 as parameter, and the other ease types 0.
                const float param = type >= 34 && type <= 36 ? 0.3f : 0.f;
                EXPECT_FLOAT_EQ(e->getParam(), param);
                EXPECT_FLOAT_EQ(e->getDuration(), 1.f);
                auto& f = static_cast<Factory&>(t);
                Node* n = f.addNode();
                n->runAction(a);
                f.runFor(0.5f);
                // The tolerance is 0.5 of a 100 wide move, wider than at the end, because curves
                // can be steep here and a small timing difference moves the node visibly.
                EXPECT_NEAR(n->getPosition().x, 100.f * engine::ActionEase::apply(curve, 0.5f, param), 0.5f);
                f.runFor(0.5f);
                // Whatever the curve did on the way, the move has to end exactly on its target.
                EXPECT_NEAR(n->getPosition().x, 100.f, 0.01f);
            }};
}

// Pads a list of spline points with empty slots. The spline trees here have ten point slots, so
// three real points take 7 empties and four take 6. The text has no outer brackets, since the
// caller puts it inside the slots array after the duration.
std::string points(const std::string& real, int empties) {
    std::string s = real;
    for (int i = 0; i < empties; ++i) s += ", [-1, -1]";
    return s;
}

// Makes a program state with the two uniforms that the shader cases write. Both feed the fragment
// colour, since a GLSL linker may drop a uniform that has no effect on the output. The raw pointer
// is given to a sprite or held in a RefPtr by the caller.
engine::GLProgramState* newProgramState() {
    engine::GLProgram* p = engine::GLProgram::createWithByteArrays(
        engine::GLProgram::builtinVertexShader(),
        "uniform float u_mix; uniform vec4 u_tint; varying vec4 v_color; void main() { gl_FragColor = v_color * u_tint * u_mix; }");
    return engine::GLProgramState::create(p);
}

using Curve = engine::ActionEase::Curve;

// Builds the rows in the order of their type numbers, which the table test checks against the
// index, so a new type goes at the end with the next number. A check that installs a handler or
// creator has to remove it again, because the rows run one after another in the same test.
std::vector<Case> cases() {
    return {
        {0, R"({"type": "Sequence", "children": [{"type": "MoveBy", "slots": [0.5, [10, 0]]}, {"type": "MoveBy", "slots": [0.5, [0, 20]]}]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* s = as<engine::Sequence>(a);
             ASSERT_TRUE(s);
             EXPECT_EQ(s->getActions().size(), 2u);
             // A sequence lasts as long as its children together: 0.5 + 0.5 = 1.
             EXPECT_FLOAT_EQ(a->getDuration(), 1.f);
             auto& f = static_cast<Factory&>(t);
             Node* n = f.addNode();
             n->runAction(a);
             f.runFor(0.5f);
             // Exactly the first child has run by now. The second then adds its (0, 20) to where
             // the first one stopped, which gives (10, 20).
             near(n->getPosition(), Vec2(10, 0));
             f.runFor(0.5f);
             near(n->getPosition(), Vec2(10, 20));
         }},
        {1, R"({"type": "Spawn", "children": [{"type": "MoveBy", "slots": [0.5, [10, 0]]}, {"type": "FadeTo", "slots": [1, 0]}]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::Spawn>(a));
             // A spawn runs its children side by side and lasts as long as the longest: the larger
             // of 0.5 and 1. The move ends halfway and its result has to stay while the fade goes
             // on.
             EXPECT_FLOAT_EQ(a->getDuration(), 1.f);
             Node* n = static_cast<Factory&>(t).runOn(a, 1.f);
             near(n->getPosition(), Vec2(10, 0));
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {2, R"({"type": "RepeatForever", "children": [{"type": "RotateBy", "slots": [1, [0, 0, 90]]}]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* r = as<engine::RepeatForever>(a);
             ASSERT_TRUE(r);
             EXPECT_TRUE(dynamic_cast<engine::RotateBy*>(r->getInnerAction()));
             Node* n = static_cast<Factory&>(t).runOn(a, 2.5f);
             // 90 degrees a second for 2.5 seconds is 225, so the turn has started over twice
             // without losing the angle reached before.
             EXPECT_NEAR(n->getRotation3D().z, 225.f, 0.5f);
             // The action never finishes by itself, so it still counts as running after the check.
             EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
         }},
        {3, R"({"type": "Repeat", "slots": [3], "children": [{"type": "MoveBy", "slots": [0.2, [10, 0]]}]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* r = as<engine::Repeat>(a);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->getTimes(), 3u);
             // The float 0.2 is not exact, so three times 0.2 is compared with a tolerance instead
             // of for equality.
             EXPECT_NEAR(a->getDuration(), 0.6f, 1e-5f);
             // Runs slightly past the 0.6 seconds, so rounding in the clock cannot leave the third
             // round unfinished; the position still has to be 3 * 10 and no more.
             Node* n = static_cast<Factory&>(t).runOn(a, 0.7f);
             near(n->getPosition(), Vec2(30, 0));
         }},
        {4, R"({"type": "MoveTo", "slots": [0.5, [100, 50.5]]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::MoveTo>(a));
             EXPECT_FLOAT_EQ(a->getDuration(), 0.5f);
             // Starting from (7, 7) shows that the target is absolute: a relative move would end
             // at (107, 57.5).
             near(static_cast<Factory&>(t).runOn(a, 0.5f, Vec2(7, 7))->getPosition(), Vec2(100, 50.5f));
         }},
        {5, R"({"type": "MoveBy", "slots": [0.5, [30, -20]]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::MoveBy>(a));
             // The offset is added to the start: (10, 10) + (30, -20) = (40, -10).
             near(static_cast<Factory&>(t).runOn(a, 0.5f, Vec2(10, 10))->getPosition(), Vec2(40, -10));
         }},
        {6, R"({"type": "ScaleTo", "slots": [0.5, 1.5, 0.25]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::ScaleTo>(a));
             Node* n = static_cast<Factory&>(t).runOn(a, 0.5f);
             EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 0.25f);
         }},
        {7, R"({"type": "ScaleBy", "slots": [0.5, 2, 3]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::ScaleBy>(a));
             Node* n = static_cast<Factory&>(t).runOn(a, 0.5f);
             EXPECT_FLOAT_EQ(n->getScaleX(), 2.f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 3.f);
         }},
        {8, R"({"type": "RotateTo", "slots": [0.5, [10, 20, 45]]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::RotateTo>(a));
             near3(static_cast<Factory&>(t).runOn(a, 0.5f)->getRotation3D(), Vec3(10, 20, 45));
         }},
        {9, R"({"type": "RotateBy", "slots": [0.5, [0, 90, 30]]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::RotateBy>(a));
             // The clock runs for twice the duration of 0.5 seconds, so this also shows that the
             // turn stops at its full angle and does not carry on.
             near3(static_cast<Factory&>(t).runOn(a, 1.f)->getRotation3D(), Vec3(0, 90, 30));
         }},
        {10, R"({"type": "SkewTo", "slots": [0.5, 20, 10]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::SkewTo>(a));
             Node* n = static_cast<Factory&>(t).runOn(a, 0.5f);
             EXPECT_FLOAT_EQ(n->getSkewX(), 20.f);
             EXPECT_FLOAT_EQ(n->getSkewY(), 10.f);
         }},
        {11, R"({"type": "SkewBy", "slots": [0.5, 5, -5]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::SkewBy>(a));
             Node* n = static_cast<Factory&>(t).runOn(a, 0.5f);
             EXPECT_FLOAT_EQ(n->getSkewX(), 5.f);
             EXPECT_FLOAT_EQ(n->getSkewY(), -5.f);
         }},
        {12, R"({"type": "JumpTo", "slots": [1, [100, 0], 30, 2]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::JumpTo>(a));
             auto& f = static_cast<Factory&>(t);
             Node* n = f.addNode();
             n->runAction(a);
             f.runFor(0.25f);  // the top of the first of two hops
             // The start and the target both have y = 0, so the height seen here is that of the
             // hop alone. Two hops in one second take 0.5 seconds each, which puts the first top
             // at 0.25.
             EXPECT_NEAR(n->getPosition().y, 30.f, 0.5f);
             f.runFor(0.75f);
             near(n->getPosition(), Vec2(100, 0));
         }},
        {13, R"({"type": "JumpBy", "slots": [1, [50, 10], 20, 1]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::JumpBy>(a));
             // The jump height of 20 is gone again at landing, which leaves (5, 5) + (50, 10).
             near(static_cast<Factory&>(t).runOn(a, 1.f, Vec2(5, 5))->getPosition(), Vec2(55, 15));
         }},
        {14, R"({"type": "BezierTo", "slots": [1, [0, 100], [100, 100], [100, 0]]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::BezierTo>(a));
             auto& f = static_cast<Factory&>(t);
             Node* n = f.addNode();
             n->runAction(a);
             f.runFor(0.5f);
             // At the middle a cubic weighs its four points 1, 3, 3, 1 over 8: x = (0 + 0 + 300 +
             // 100) / 8 = 50 and y = (0 + 300 + 300 + 0) / 8 = 75.
             near(n->getPosition(), Vec2(50, 75));  // the cubic's midpoint
             f.runFor(0.5f);
             near(n->getPosition(), Vec2(100, 0));
         }},
        {15, R"({"type": "BezierBy", "slots": [1, [0, 100], [100, 100], [100, 0]]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::BezierBy>(a));
             // The points are relative to the start, so only the last one decides the end: (10,
             // 10) + (100, 0).
             near(static_cast<Factory&>(t).runOn(a, 1.f, Vec2(10, 10))->getPosition(), Vec2(110, 10));
         }},
        {16, R"({"type": "FadeIn", "slots": [0.5]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::FadeIn>(a));
             auto& f = static_cast<Factory&>(t);
             Node* n = f.addNode();
             // The node has to start transparent, or the final 255 would prove nothing.
             n->setOpacity(0);
             n->runAction(a);
             f.runFor(0.5f);
             EXPECT_EQ(n->getOpacity(), 255);
         }},
        {17, R"({"type": "FadeOut", "slots": [0.5]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::FadeOut>(a));
             EXPECT_EQ(static_cast<Factory&>(t).runOn(a, 0.5f)->getOpacity(), 0);
         }},
        {18, R"({"type": "FadeTo", "slots": [0.5, 300]})",  // opacity keeps its low 8 bits: 44
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::FadeTo>(a));
             EXPECT_EQ(static_cast<Factory&>(t).runOn(a, 0.5f)->getOpacity(), 44);
         }},
        {19, R"({"type": "TintTo", "slots": [0.5, 266, 20, 30]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::TintTo>(a));
             // The red value wraps like the opacity of type 18: 266 - 256 = 10.
             EXPECT_EQ(static_cast<Factory&>(t).runOn(a, 0.5f)->getColor(), engine::Color3B(10, 20, 30));
         }},
        {20, R"({"type": "TintBy", "slots": [0.5, -50, 0, -255]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::TintBy>(a));
             // The changes are added to the white of a fresh node: 255 - 50 = 205, 255 + 0 = 255
             // and 255 - 255 = 0.
             EXPECT_EQ(static_cast<Factory&>(t).runOn(a, 0.5f)->getColor(), engine::Color3B(205, 255, 0));
         }},
        {21, R"({"type": "Blink", "slots": [1, 5]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::Blink>(a));
             auto& f = static_cast<Factory&>(t);
             Node* n = f.addNode();
             n->runAction(a);
             // A blink ends in the visible state it began in, so the end alone cannot show that it
             // happened. The loop therefore samples the visibility after each frame and counts the
             // hidden ones.
             int hidden = 0;
             for (int i = 0; i < 61; ++i) {
                 f.tick();
                 hidden += n->isVisible() ? 0 : 1;
             }
             EXPECT_GT(hidden, 10);
             // The action must be over by now and must not leave the node in a hidden phase.
             EXPECT_TRUE(n->isVisible());
         }},
        {22, R"({"type": "DelayTime", "slots": [0.75]})",
         [](ActionTest&, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::DelayTime>(a));
             // A delay changes nothing on a node, so its duration is the only thing to check.
             EXPECT_FLOAT_EQ(a->getDuration(), 0.75f);
         }},
        {23, R"({"type": "OrbitCamera", "slots": [1, 2, 0, 0, 90, 0, 0]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* o = as<engine::OrbitCamera>(a);
             ASSERT_TRUE(o);
             EXPECT_FLOAT_EQ(o->getRadius(), 2.f);
             // The sweep of 90 degrees from the fifth slot shows up as the node's rotation about
             // y.
             EXPECT_NEAR(static_cast<Factory&>(t).runOn(a, 1.f)->getRotation3D().y, 90.f, 0.5f);
         }},
        {24, R"({"type": "CardinalSplineTo", "slots": [1, 0.25, [-1, 5], [3, -1], [0, 0], [10, 0], [20, 0], [30, 0], [40, 0], [50, 0], [60, 0], [70, 80]]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* s = as<engine::CardinalSplineTo>(a);
             ASSERT_TRUE(s);
             EXPECT_EQ(s->getPoints().size(), 8u);  // (-1, 5) and (3, -1) mark empty slots
             EXPECT_FLOAT_EQ(s->getTension(), 0.25f);
             // The curve ends on the last point that was kept, (70, 80). Two of the ten slots were
             // dropped because one coordinate was -1, which is enough to mark a slot as empty.
             near(static_cast<Factory&>(t).runOn(a, 1.f, Vec2(0, 0))->getPosition(), Vec2(70, 80));
         }},
        {25, "{\"type\": \"CardinalSplineBy\", \"slots\": [1, 0.5, " + points("[0, 0], [10, 10], [20, 0]", 7) + "]}",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* s = as<engine::CardinalSplineBy>(a);
             ASSERT_TRUE(s);
             EXPECT_EQ(s->getPoints().size(), 3u);
             // The last real point is added to the start: (100, 100) + (20, 0). An empty slot kept
             // by mistake would have become the end of the path instead.
             near(static_cast<Factory&>(t).runOn(a, 1.f, Vec2(100, 100))->getPosition(), Vec2(120, 100));
         }},
        {26, "{\"type\": \"CatmullRomTo\", \"slots\": [1, " + points("[0, 0], [50, 50], [100, 0]", 7) + "]}",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* s = as<engine::CatmullRomTo>(a);
             ASSERT_TRUE(s);
             EXPECT_EQ(s->getPoints().size(), 3u);
             // A Catmull-Rom spline is a cardinal spline with tension 0.5, so its tree has no slot
             // for the tension.
             EXPECT_FLOAT_EQ(s->getTension(), 0.5f);
             near(static_cast<Factory&>(t).runOn(a, 1.f)->getPosition(), Vec2(100, 0));
         }},
        {27, "{\"type\": \"CatmullRomBy\", \"slots\": [1, " + points("[0, 0], [5, 5], [10, 0], [20, 20]", 6) + "]}",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* s = as<engine::CatmullRomBy>(a);
             ASSERT_TRUE(s);
             EXPECT_EQ(s->getPoints().size(), 4u);
             // The last of the four points is an offset from the start: (1, 2) + (20, 20).
             near(static_cast<Factory&>(t).runOn(a, 1.f, Vec2(1, 2))->getPosition(), Vec2(21, 22));
         }},
        easeCase(28, "EaseBounceIn", Curve::BounceIn),
        easeCase(29, "EaseBounceOut", Curve::BounceOut),
        easeCase(30, "EaseBounceInOut", Curve::BounceInOut),
        easeCase(31, "EaseBackIn", Curve::BackIn),
        easeCase(32, "EaseBackOut", Curve::BackOut),
        easeCase(33, "EaseBackInOut", Curve::BackInOut),
        easeCase(34, "EaseElasticIn", Curve::ElasticIn),
        easeCase(35, "EaseElasticOut", Curve::ElasticOut),
        easeCase(36, "EaseElasticInOut", Curve::ElasticInOut),
        easeCase(37, "EaseExponentialIn", Curve::ExpoIn),
        easeCase(38, "EaseExponentialOut", Curve::ExpoOut),
        easeCase(39, "EaseExponentialInOut", Curve::ExpoInOut),
        easeCase(40, "EaseSineIn", Curve::SineIn),
        easeCase(41, "EaseSineOut", Curve::SineOut),
        easeCase(42, "EaseSineInOut", Curve::SineInOut),
        {43, R"({"type": "CallFunc", "slots": [7]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::CallFunc>(a));
             std::vector<int> got;
             fw::TavoActionCreater::getInstance().callFuncHandler = [&](int v) { got.push_back(v); };
             Node* n = static_cast<Factory&>(t).runOn(a, 0.f);
             (void)n;
             EXPECT_EQ(got, std::vector<int>{7});
             // The handler belongs to a singleton and refers to the local vector got, so it has to
             // go before this check returns; a later call would write to a dead vector.
             fw::TavoActionCreater::getInstance().callFuncHandler = nullptr;
             // Calling an empty std::function throws, so this run only passes if the action looks
             // at the handler before it calls it.
             static_cast<Factory&>(t).runOn(t.again(), 0.f);  // an empty handler: nothing
         }},
        {44, R"({"type": "RunAction", "slots": [1]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             // The built action is just a call that receives the node and starts action 1 on it.
             // The move started that way takes 0.5 seconds of its own, which is why the clock runs
             // for 0.6.
             ASSERT_TRUE(as<engine::CallFuncN>(a));
             // Action 1 (loaded with this case) moves by (10, 0) after a start offset of (5, 0).
             Node* n = static_cast<Factory&>(t).runOn(a, 0.6f);
             near(n->getPosition(), Vec2(15, 0));
         }},
        {45, R"({"type": "CloseMainForm", "slots": ["map_b"]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             f.ui->runWithFormByName("map_b", 0);
             // Holds the form, so that its parent can still be asked for after the action has
             // taken it out of the scene.
             engine::RefPtr<Node> form(f.ui->currentMain);
             ASSERT_TRUE(form->getParent());
             // Opening the main form left an entry in the call list; it is dropped so that the
             // list starts empty for the action.
             f.ui->calls.clear();
             f.runOn(a, 0.f);
             EXPECT_EQ(form->getParent(), nullptr);
             EXPECT_EQ(f.ui->mainForms.count("map_b"), 0u);
             EXPECT_EQ(f.ui->currentMain, nullptr);
             // the next switch does not run the out action of the closed form
             f.ui->calls.clear();
             f.ui->runWithFormByName("cover", 0);
             EXPECT_EQ(join(f.ui->calls), "run cover 0");
         }},
        {46, R"({"type": "RunMainForm", "slots": ["map_b"]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             f.runOn(a, 0.f);
             // The form is opened with 0 as second argument, which the double writes after the
             // name.
             EXPECT_EQ(join(f.ui->calls), "run map_b 0");
             ASSERT_TRUE(f.ui->currentMain);
             EXPECT_EQ(f.ui->currentMain->getName(), "map_b");
         }},
        {47, R"({"type": "ClosePopUp"})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             Node* win = f.ui->openPopUp("win_b");
             Node* button = f.ui->makeElement(win, "bt1");
             f.ui->openPopUp("shop");
             // The action runs on a child of the older pop-up while a newer one is open, so the
             // two possible answers, its own pop-up and the top one, differ.
             button->runAction(a);  // the button's own pop-up closes, not the top one
             f.tick();
             EXPECT_EQ(join(f.ui->calls), "remove win_b");
             ASSERT_EQ(f.ui->popUps.size(), 1u);
             f.runOn(f.again(), 0.f);  // not a widget: the top pop-up
             // The list was not cleared in between, so it shows both closings in order; the second
             // went through the call for the top pop-up and not through a name.
             EXPECT_EQ(join(f.ui->calls), "remove win_b, remove top");
             EXPECT_TRUE(f.ui->popUps.empty());
         }},
        {48, R"({"type": "PopUpOutAction"})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             Node* win = f.ui->openPopUp("win_b");
             Node* button = f.ui->makeElement(win, "bt1");
             f.ui->openPopUp("shop");
             button->runAction(a);
             f.tick();
             // Started from a plain node, the action has no pop-up of its own and falls back to
             // the top one, shop.
             f.runOn(f.again(), 0.f);
             EXPECT_EQ(join(f.ui->calls), "out win_b, out shop");
             // The out calls only left entries in the list and both pop-ups are still open in the
             // double, so they are taken away by hand to reach the state with none open.
             f.ui->popUps.clear();
             f.ui->calls.clear();
             f.runOn(f.again(), 0.f);  // no pop-up open: nothing
             EXPECT_TRUE(f.ui->calls.empty());
         }},
        {49, R"({"type": "PopUpForm", "slots": ["option_1"]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             f.runOn(a, 0.f);
             EXPECT_EQ(join(f.ui->calls), "popup option_1");
         }},
        {50, R"({"type": "Hide"})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::CallFuncN>(a));
             EXPECT_FALSE(static_cast<Factory&>(t).runOn(a, 0.f)->isVisible());
         }},
        {51, R"({"type": "Show"})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             Node* n = f.addNode();
             n->setVisible(false);
             n->runAction(a);
             f.tick();
             EXPECT_TRUE(n->isVisible());
         }},
        {52, R"({"type": "PlaySound", "slots": ["sounds/click.wav", 0.5]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             Node* n = f.addNode();
             n->setVisible(false);
             n->runAction(a);
             f.tick();
             // The action looks at visibility when it runs. Showing the node afterwards does not
             // bring the skipped sound back, so a second action is started below, and exactly one
             // sound is expected.
             EXPECT_TRUE(f.sounds.empty());  // hidden: no sound
             n->setVisible(true);
             n->runAction(f.again());
             f.tick(2);
             ASSERT_EQ(f.sounds.size(), 1u);
             EXPECT_EQ(f.sounds[0].path, "sounds/click.wav");
         }},
        {53, R"({"type": "RemoveSelf"})",
         [](ActionTest& t, FiniteTimeAction* a) {
             ASSERT_TRUE(as<engine::RemoveSelf>(a));
             auto& f = static_cast<Factory&>(t);
             // Leaving the parent may drop the last reference to the node, so the case keeps one
             // of its own to ask about the parent afterwards.
             engine::RefPtr<Node> n(f.addNode());
             n->runAction(a);
             f.tick();
             EXPECT_EQ(n->getParent(), nullptr);
         }},
        {54, R"({"type": "ClosePopUpByName", "slots": ["shop"]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             f.ui->openPopUp("shop");
             // Opened second, so that shop is not on top and closing by name gives a different
             // result from closing the top one.
             f.ui->openPopUp("win_b");
             f.runOn(a, 0.f);
             EXPECT_EQ(join(f.ui->calls), "remove shop");
             ASSERT_EQ(f.ui->popUps.size(), 1u);
             EXPECT_EQ(f.ui->popUps[0]->getName(), "win_b");
         }},
        {55, R"({"type": "PopUpOutActionByName", "slots": ["shop"]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             Node* older = f.ui->openPopUp("shop");
             Node* newer = f.ui->openPopUp("shop");
             f.ui->openPopUp("win_b");
             // Both pop-ups were opened as shop and get different names only now, so the call list
             // can tell them apart. The action still has to find them under shop, so the search
             // goes by the name used for opening and not by the node's current name.
             older->setName("older");
             newer->setName("newer");
             f.runOn(a, 0.f);
             // With two matches the newest one is taken, even though another pop-up lies above it.
             EXPECT_EQ(join(f.ui->calls), "out newer");
         }},
        {56, R"({"type": "PlayMusic", "slots": ["music/map.ogg"]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             f.runOn(a, 0.f);
             ASSERT_EQ(f.sounds.size(), 1u);
             EXPECT_EQ(f.sounds[0].what + " " + f.sounds[0].path, "play music/map.ogg");
             EXPECT_EQ(fw::SoundManager::getInstance().getCurrentMusicPath(), "music/map.ogg");
         }},
        {57, R"({"type": "UserTouch", "slots": [0]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             Node* form = f.ui->openPopUp("shop");
             form->runAction(a);
             f.tick();
             f.runOn(f.again(), 0.f);  // a plain node: nothing
             // One entry for two runs: the widget had its touch switched off and the plain node
             // caused no call.
             EXPECT_EQ(join(f.ui->calls), "touch off shop");
         }},
        {58, R"({"type": "RunElementAction", "slots": [1, "win_b", "bt1", 1]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             Node* older = f.ui->makeElement(f.ui->openPopUp("win_b"), "bt1");
             Node* newer = f.ui->makeElement(f.ui->openPopUp("win_b"), "bt1");
             // The slots read as follows: 1 selects the pop-ups, then come the form, the element
             // in it and the number of the action to run there. Action 1 needs 0.5 seconds, so 0.6
             // is enough.
             f.runOn(a, 0.6f);
             near(newer->getPosition(), Vec2(15, 0));  // action 1 ran on the newer pop-up's element
             near(older->getPosition(), Vec2(0, 0));
         }},
        {59, R"({"type": "ZOrder", "slots": [7]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             EXPECT_EQ(static_cast<Factory&>(t).runOn(a, 0.f)->getLocalZOrder(), 7);
         }},
        {60, R"({"type": "PlayAnimation", "slots": ["shouzhiyidong", 2]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             std::string asked;
             std::function<void(Node*)> over;
             engine::RefPtr<Node> player;
             f.creater().setAniPlayerCreator([&](const std::string& name, int action, std::function<void(Node*)> done) {
                 asked = name + " " + std::to_string(action);
                 over = done;
                 player = Node::create();
                 return player.get();
             });
             Node* n = f.runOn(a, 0.f);
             EXPECT_EQ(asked, "shouzhiyidong 2");
             ASSERT_TRUE(player);
             EXPECT_EQ(player->getParent(), n);
             // Plays the part of the animation reaching its end. Removing the player at this point
             // could destroy it while its own callback is still running, which is why the removal
             // has to wait a frame.
             over(player.get());
             EXPECT_EQ(player->getParent(), n);  // removed on the next frame, not inside the callback
             f.tick();
             EXPECT_EQ(player->getParent(), nullptr);
             // The creator refers to locals of this check, so it must not stay installed after the
             // check returns.
             f.creater().setAniPlayerCreator(nullptr);
         }},
        {61, R"({"type": "ParticleGroup", "slots": ["stars"]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto& f = static_cast<Factory&>(t);
             engine::RefPtr<Node> group;
             f.creater().setParticleGroupCreator([&](const std::string& name) {
                 // The cast gives both return statements the type Node*; a bare nullptr would stop
                 // the compiler from deducing one return type for the lambda.
                 if (name != "stars") return static_cast<Node*>(nullptr);
                 group = Node::create();
                 // A position other than the origin, so that the check below can see the action
                 // put the group at (0, 0) of its new parent.
                 group->setPosition(Vec2(40, 40));
                 return group.get();
             });
             Node* n = f.runOn(a, 0.f);
             ASSERT_TRUE(group);
             EXPECT_EQ(group->getParent(), n);
             near(group->getPosition(), Vec2(0, 0));
             f.creater().setParticleGroupCreator(nullptr);
         }},
        {62, R"({"type": "ShaderFloatTo", "slots": [2, 0, 1, "u_mix"]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* s = as<ShaderUniformFloatChangeTo>(a);
             ASSERT_TRUE(s);
             EXPECT_EQ(s->getUniformName(), "u_mix");
             auto& f = static_cast<Factory&>(t);
             engine::Sprite* sprite = engine::Sprite::create();
             engine::GLProgramState* state = newProgramState();
             sprite->setGLProgramState(state);
             f.scene->addChild(sprite);
             sprite->runAction(a);
             f.runFor(1.f);
             // One of two seconds has passed on the way from 0 to 1, so the uniform stands at 0.5.
             EXPECT_NEAR(state->getUniformValue("u_mix").at(0), 0.5f, 1e-4f);
             f.runFor(1.f);
             EXPECT_FLOAT_EQ(state->getUniformValue("u_mix").at(0), 1.f);
         }},
        {63, R"({"type": "ShaderVec4", "slots": ["u_tint", "1|0.5|0|1"]})",
         [](ActionTest& t, FiniteTimeAction* a) {
             auto* s = as<ShaderUniformVec4Change>(a);
             ASSERT_TRUE(s);
             // The text is split at the bars into four numbers. They are exact as floats, so plain
             // equality works here and for the uniform below.
             EXPECT_EQ(s->getValue(), engine::Vec4(1, 0.5f, 0, 1));
             auto& f = static_cast<Factory&>(t);
             engine::Sprite* sprite = engine::Sprite::create();
             engine::GLProgramState* state = newProgramState();
             sprite->setGLProgramState(state);
             f.scene->addChild(sprite);
             sprite->runAction(a);
             f.tick();
             EXPECT_EQ(state->getUniformValue("u_tint"), (std::vector<float>{1, 0.5f, 0, 1}));
         }},
    };
}

TEST_F(Factory, EveryTypeBuildsItsEngineActionAndRunsOnTheFixedClock) {
    const std::vector<Case> table = cases();
    // Together with the index check in the loop this proves that the numbers 0 to 63 each appear
    // once, so a missing or doubled row fails at once.
    ASSERT_EQ(table.size(), 64u);
    for (size_t i = 0; i < table.size(); ++i) {
        const Case& c = table[i];
        // A row in the wrong place ends the whole test, as the rows after it would be out of step
        // as well.
        ASSERT_EQ(c.type, static_cast<int>(i));
        SCOPED_TRACE("action type " + std::to_string(c.type));
        // Action 1 serves type 44 and 58: a start offset of (5, 0) and a move by (10, 0).
        ASSERT_TRUE(load("{\"number\": 0, \"action\": " + c.node +
                             "}, {\"number\": 1, \"start\": {\"position\": [5, 0]}, \"action\": {\"type\": \"MoveBy\", "
                             "\"slots\": [0.5, [10, 0]]}}",
                         2));
        // The reset comes after loading and before the action is fetched, so messages logged while
        // the action is built still count in the log check below.
        resetCase();
        FiniteTimeAction* a = manager().getGameActionBy(0);
        ASSERT_NE(a, nullptr);
        // An ASSERT that fails inside a check only leaves that lambda; the loop goes on with the
        // cleanup and the next type, and the trace names the type that failed.
        c.check(*this, a);
        // GoogleTest evaluates the streamed part only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(logs.empty()) << logs.front();
        // Actions such as the endless repeat are still running on their nodes. Taking the nodes
        // out and letting a frame pass keeps them from acting during the next row.
        scene->removeAllChildren();
        tick();
    }
}

// Edge cases of the builders, one table: the tree and what it must give.
TEST_F(Factory, BuilderEdgeCases) {
    // Like a row of the type table, but check may be handed a null action, since several trees are
    // meant to build nothing. The text in what names the failing case in the output.
    struct Edge {
        std::string what, node;
        std::function<void(Factory&, FiniteTimeAction*)> check;
    };
    const std::vector<Edge> edges = {
        {"a sequence skips a child of a type without a builder",
         R"({"type": "Sequence", "children": [{"type": "FadeOut", "slots": [0.5]}, {"type": 64}, {"type": "DelayTime", "slots": [0.25]}]})",
         [](Factory&, FiniteTimeAction* a) {
             auto* s = dynamic_cast<engine::Sequence*>(a);
             ASSERT_TRUE(s);
             // Type 64 is the first number after the table's last, 63. Its child is left out and
             // the others stay: 0.5 + 0.25 = 0.75 seconds.
             EXPECT_EQ(s->getActions().size(), 2u);
             EXPECT_FLOAT_EQ(a->getDuration(), 0.75f);
         }},
        {"a repeat of count 0 repeats 0 times",
         R"({"type": "Repeat", "slots": [0], "children": [{"type": "FadeOut", "slots": [0.5]}]})",
         [](Factory&, FiniteTimeAction* a) {
             auto* r = dynamic_cast<engine::Repeat*>(a);
             ASSERT_TRUE(r);
             // The count is kept as 0 and not raised to one run.
             EXPECT_EQ(r->getTimes(), 0u);
         }},
        {"a repeat of an instant child with a huge count is cut (all its runs happen in one frame)",
         R"({"type": "Sequence", "children": [{"type": "Repeat", "slots": [-1], "children": [{"type": "Hide"}]},
             {"type": "Repeat", "slots": [200], "children": [{"type": "Repeat", "slots": [200], "children": [{"type": "Show"}]}]},
             {"type": "Repeat", "slots": [3], "children": [{"type": "Hide"}]},
             {"type": "Repeat", "slots": [100000], "children": [{"type": "DelayTime", "slots": [0.01]}]}]})",
         [](Factory& f, FiniteTimeAction* a) {
             auto* s = dynamic_cast<engine::Sequence*>(a);
             ASSERT_TRUE(s);
             ASSERT_EQ(s->getActions().size(), 4u);
             // The count -1 is read as an unsigned number, 4294967295, and then cut to the limit
             // of 10000 runs.
             EXPECT_EQ(static_cast<engine::Repeat*>(s->getActions()[0])->getTimes(), 10000u);
             // The limit counts the runs of nested repeats together: the inner repeat already
             // makes 200, so the outer one is left with 10000 / 200 = 50.
             EXPECT_EQ(static_cast<engine::Repeat*>(s->getActions()[1])->getTimes(), 50u);
             // Below the limit the count stays as written, even though the child is instant.
             EXPECT_EQ(static_cast<engine::Repeat*>(s->getActions()[2])->getTimes(), 3u);
             EXPECT_EQ(static_cast<engine::Repeat*>(s->getActions()[3])->getTimes(), 100000u);  // takes time: kept
             EXPECT_TRUE(f.logged("a repeat of 4294967295 runs of an action that takes no time is cut to 10000"));
             EXPECT_TRUE(f.logged("a repeat of 200 runs of an action that takes no time is cut to 50"));
             Node* n = f.runOn(a, 0.f);
             // The three instant repeats run in order within the same frame as hide, show, hide,
             // which leaves the node hidden while the last child begins its long wait.
             EXPECT_FALSE(n->isVisible());
         }},
        {"splines with every point slot empty build nothing", "{\"type\": \"CatmullRomTo\", \"slots\": [1, " + points("[-1, 3]", 9) + "]}",
         [](Factory&, FiniteTimeAction* a) { EXPECT_EQ(a, nullptr); }},
        {"an ease of an instant child builds nothing", R"({"type": "EaseSineIn", "children": [{"type": "Hide"}]})",
         [](Factory& f, FiniteTimeAction* a) {
             EXPECT_EQ(a, nullptr);
             // An ease needs a duration to bend and Hide has none. The builder has to say so in
             // the log besides returning null.
             EXPECT_TRUE(f.logged("needs a timed first child"));
         }},
        {"a repeat-forever without a child builds nothing", R"({"type": "RepeatForever"})",
         [](Factory&, FiniteTimeAction* a) { EXPECT_EQ(a, nullptr); }},
        {"an empty sequence builds nothing", R"({"type": "Sequence"})",
         [](Factory&, FiniteTimeAction* a) { EXPECT_EQ(a, nullptr); }},
        {"a vector with three numbers is the zero vector", R"({"type": "ShaderVec4", "slots": ["u", "1|0.5|0"]})",
         [](Factory&, FiniteTimeAction* a) {
             ASSERT_TRUE(a);
             // A value with the wrong count of numbers does not stop the build; the action exists
             // and carries the zero vector, not the three numbers that were read.
             EXPECT_EQ(static_cast<ShaderUniformVec4Change*>(a)->getValue(), engine::Vec4());
         }},
        {"a bar after the fourth number makes five pieces: the zero vector",
         R"({"type": "ShaderVec4", "slots": ["u", "1|0.5|0|1|"]})",
         [](Factory&, FiniteTimeAction* a) {
             ASSERT_TRUE(a);
             // Splitting keeps the empty piece after the last bar, so four good numbers are still
             // refused when a fifth piece follows them.
             EXPECT_EQ(static_cast<ShaderUniformVec4Change*>(a)->getValue(), engine::Vec4());
         }},
        {"touch value 2 leaves the widget alone", R"({"type": "UserTouch", "slots": [2]})",
         [](Factory& f, FiniteTimeAction* a) {
             Node* form = f.ui->openPopUp("shop");
             form->runAction(a);
             f.tick();
             // Opening a pop-up leaves no entry in the call list, unlike running a main form, so
             // an empty list really means that the action did nothing.
             EXPECT_TRUE(f.ui->calls.empty());
         }},
        {"touch value 1 enables it", R"({"type": "UserTouch", "slots": [1]})",
         [](Factory& f, FiniteTimeAction* a) {
             Node* form = f.ui->openPopUp("shop");
             form->runAction(a);
             f.tick();
             EXPECT_TRUE(f.ui->touch[form]);
         }},
        {"music with an empty name stops the music", R"({"type": "PlayMusic", "slots": [""]})",
         [](Factory& f, FiniteTimeAction* a) {
             fw::SoundManager::getInstance().playMusic("music/map.ogg");
             // Starting the music was recorded too; that entry is removed so that the one left
             // afterwards comes from the action.
             f.sounds.clear();
             f.runOn(a, 0.f);
             ASSERT_EQ(f.sounds.size(), 1u);
             EXPECT_EQ(f.sounds[0].what, "stop");
         }},
        {"music on a hidden node does nothing", R"({"type": "PlayMusic", "slots": ["music/map.ogg"]})",
         [](Factory& f, FiniteTimeAction* a) {
             Node* n = f.addNode();
             n->setVisible(false);
             n->runAction(a);
             f.tick();
             EXPECT_TRUE(f.sounds.empty());
         }},
        {"an element action with where 0 takes the main form", R"({"type": "RunElementAction", "slots": [0, "map_b", "bt1", 1]})",
         [](Factory& f, FiniteTimeAction* a) {
             f.ui->runWithFormByName("map_b", 0);
             Node* bt = f.ui->makeElement(f.ui->currentMain, "bt1");
             f.ui->calls.clear();
             f.runOn(a, 0.6f);
             // The order of the calls matters: the main form is fetched by its name first, then
             // the element is searched for inside it.
             EXPECT_EQ(join(f.ui->calls), "get map_b 0, find map_b/bt1");
             // Action 1 sets the start offset of (5, 0) and then moves by (10, 0).
             near(bt->getPosition(), Vec2(15, 0));
         }},
        {"an element action with where 2 does nothing", R"({"type": "RunElementAction", "slots": [2, "map_b", "bt1", 1]})",
         [](Factory& f, FiniteTimeAction* a) {
             f.runOn(a, 0.f);
             // Neither kind of form is even looked up for this value: the list would show the get
             // and find calls.
             EXPECT_TRUE(f.ui->calls.empty());
         }},
        {"an animation that cannot be built adds nothing", R"({"type": "PlayAnimation", "slots": ["none", 0]})",
         [](Factory& f, FiniteTimeAction* a) {
             // The creator returns null, so the action has to test the result before it adds it as
             // a child.
             f.creater().setAniPlayerCreator([](const std::string&, int, std::function<void(Node*)>) { return nullptr; });
             EXPECT_TRUE(f.runOn(a, 0.f)->getChildren().empty());
             f.creater().setAniPlayerCreator(nullptr);
         }},
        {"a particle group of an unknown name adds nothing", R"({"type": "ParticleGroup", "slots": ["nothing"]})",
         [](Factory& f, FiniteTimeAction* a) {
             f.creater().setParticleGroupCreator([](const std::string&) { return nullptr; });
             EXPECT_TRUE(f.runOn(a, 0.f)->getChildren().empty());
             f.creater().setParticleGroupCreator(nullptr);
         }},
        {"form actions without a UI manager log and do nothing", R"({"type": "PopUpForm", "slots": ["shop"]})",
         [](Factory& f, FiniteTimeAction* a) {
             // Takes the double away from the factory while the fixture keeps it, so its call list
             // can still show that nothing reached it.
             f.creater().setUIHost(nullptr);
             f.runOn(a, 0.f);
             EXPECT_TRUE(f.ui->calls.empty());
             EXPECT_TRUE(f.logged("needs the UI manager"));
             // Later rows use the same factory and need the double back.
             f.creater().setUIHost(f.ui.get());
         }},
        {"a shader change on a widget uses the widget's program state", R"({"type": "ShaderVec4", "slots": ["u_tint", "0|0|1|1"]})",
         [](Factory& f, FiniteTimeAction* a) {
             Node* form = f.ui->openPopUp("shop");
             // The RefPtr keeps the program state alive for the check, independent of who else
             // holds it.
             engine::RefPtr<engine::GLProgramState> state(newProgramState());
             f.ui->programStates[form] = state.get();
             form->runAction(a);
             f.tick();
             EXPECT_EQ(state->getUniformValue("u_tint"), (std::vector<float>{0, 0, 1, 1}));
         }},
        {"a shader change on a plain widget changes nothing", R"({"type": "ShaderFloatTo", "slots": [0, 0, 1, "u_mix"]})",
         [](Factory& f, FiniteTimeAction* a) {
             Node* form = f.ui->openPopUp("shop");
             form->runAction(a);
             f.tick(2);
             // The form has no program state to write to. The action, which has a duration of 0,
             // still has to finish and must not stay behind on the form.
             EXPECT_EQ(form->getNumberOfRunningActions(), 0u);
         }},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.what);
        ASSERT_TRUE(load("{\"number\": 0, \"action\": " + e.node +
                             "}, {\"number\": 1, \"start\": {\"position\": [5, 0]}, \"action\": {\"type\": \"MoveBy\", "
                             "\"slots\": [0.5, [10, 0]]}}",
                         2));
        resetCase();
        // The action goes to the check even when it is null, and the log is not required to be
        // empty, because some rows expect a message.
        e.check(*this, manager().getGameActionBy(0));
        scene->removeAllChildren();
        tick();
    }
}

// Type 60 with the real animation players: a demo clip plays once on the target, then leaves it.
TEST_F(Factory, AnAnimationPlaysOnceThroughTheAnimationPlayerAndLeaves) {
    // The file utilities are shared by the whole process, so the search path starts from a clean
    // state here and is reset again at the end of the test.
    auto& fu = engine::FileUtils::getInstance();
    fu.reset();
    fu.addSearchPath(std::string(GD_ASSETS_DIR) + "/");
    // Set before the scene data is loaded and restored at the end along with the other settings.
    fw::GlobleConfig::getInstance().usePackedImages = true;
    ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
    ASSERT_TRUE(load(R"({"number": 0, "action": {"type": "PlayAnimation", "slots": ["items", 0]}})"));
    Node* n = runOn(manager().getGameActionBy(0), 0.f);
    ASSERT_EQ(n->getChildren().size(), 1u);
    auto* player = dynamic_cast<fw::AniPlayer*>(n->getChildren().front());
    ASSERT_NE(player, nullptr);
    int frames = 0;
    // The frame limit turns an animation that never ends into a failed check instead of a test
    // that hangs.
    while (!n->getChildren().empty() && frames < 1200) {
        tick();
        ++frames;
    }
    EXPECT_TRUE(n->getChildren().empty()) << "the player is still there after " << frames << " frames";
    // The player must last longer than a single frame; one that vanished at once would also leave
    // the node without children.
    EXPECT_GT(frames, 1);
    // A name without an animation adds nothing.
    ASSERT_TRUE(load(R"({"number": 0, "action": {"type": "PlayAnimation", "slots": ["no_such_clip", 0]}})"));
    EXPECT_TRUE(runOn(manager().getGameActionBy(0), 0.f)->getChildren().empty());
    fw::GlobleConfig::getInstance().resetToDefaults();
    fu.reset();
}

// The demo's pop-up out action (a fade-out, then the close call) removes the pop-up it runs on.
TEST_F(Factory, FadeOutThenCloseRemovesTheForm) {
    // The lambda is called on the spot so that bytes can be const. It checks with EXPECT because
    // it returns a value, which ASSERT does not allow.
    const std::vector<uint8_t> bytes = [] {
        std::string json = readText(demoSourcePath()), error;
        std::vector<uint8_t> b;
        EXPECT_TRUE(tools::compileActionSource(json, "demo", b, error)) << error;
        return b;
    }();
    ASSERT_TRUE(manager().initWithData(bytes.data(), bytes.size()));
    engine::RefPtr<Node> win(ui->openPopUp("win_b"));
    // Tells the double which action number to run as this form's out action.
    ui->outActions[win.get()] = 2;  // "popup_out"
    ui->runOutAction(win.get());
    runFor(0.1f);
    // Halfway through, the form has begun to fade but is still in the scene, so the close call
    // waits for the fade to end and does not run beside it.
    EXPECT_EQ(win->getParent(), scene);
    EXPECT_LT(win->getOpacity(), 255);
    runFor(0.1f);
    EXPECT_EQ(win->getParent(), nullptr);
    EXPECT_TRUE(ui->popUps.empty());
    // The removal follows the out call without the test asking for it, so it came from the close
    // step at the end of the action.
    EXPECT_EQ(join(ui->calls), "out win_b, remove win_b");
}

}  // namespace
