// The tutorial runner and its layer: one teach at a time on a full-screen layer, the step types' callbacks
// fed with the layer's enter, frames and touches, the end posted to the next tick with its callback run
// once, and the faulty inputs that end or refuse a teach cleanly.
#include "engine/nodes/ClippingNode.h"
#include "qelCore/ui/UIManager.h"
#include "teach_fixture.h"

namespace {

using namespace teachtest;
using Kind = engine::InputEvent::Kind;

TEST_F(TeachTest, ATeachRunsFromItsStartUntilItsEndAndTheEndCallbackRunsOnceAtTheNextTick) {
    loadTeaches({{actionStep(3, {0}), actionStep(3, {0})}, {actionStep(3, {0})}});
    EXPECT_EQ(runner().getCurrentTeach(), -1);
    start(0);
    // No mask yet: each type-3 step goes on inside its enter, so the teach ends inside the start call.
    EXPECT_EQ(runner().getCurrentTeach(), -1);
    EXPECT_EQ(runner().getCurrentStep(), 2);
    EXPECT_EQ(teachLayersOnScene(), 1u) << "the layer stays until the next tick";
    EXPECT_EQ(endCalls, 0);
    tick();
    EXPECT_EQ(teachLayersOnScene(), 0u);
    EXPECT_EQ(endCalls, 1);
    tick(3);
    EXPECT_EQ(endCalls, 1);

    // A later teach that sets no end callback of its own does not run the earlier one again.
    runner().runTeachByIndex(1);
    tick(2);
    EXPECT_EQ(endCalls, 1);
}

TEST_F(TeachTest, AStepTypeSeesItsTeachAndStepAndCountsFramesFromZero) {
    loadTeaches({{actionStep(5, {}), actionStep(5, {})}});
    std::vector<std::string> seen;
    fw::TeachSourceTypeCallBackData probe;
    probe.onEnter_ = [&](fw::UITeachLayerBase* l, int t, int s) {
        seen.push_back("enter " + std::to_string(t) + "/" + std::to_string(s) + " frames " +
                       std::to_string(l->getStepFrames()));
    };
    probe.onUpdateCallBack_ = [&](fw::UITeachLayerBase* l, int, int s, float) {
        seen.push_back("update " + std::to_string(s) + " frames " + std::to_string(l->getStepFrames()));
        if (s == 0 && l->getStepFrames() == 1) runner().runNextTeachData();
    };
    runner().registerTeachSourceTypeCallBack(5, std::move(probe));
    start(0);
    tick(4);
    EXPECT_EQ(
        actiontest::join(seen),
        "enter 0/0 frames 0, update 0 frames 0, update 0 frames 1, enter 0/1 frames 0, update 1 frames 0, "
        "update 1 frames 1");
    // A touch the type leaves to the default is claimed and kept from the button below.
    tap(10, 10);
    EXPECT_TRUE(buttonTouches.empty());
}

TEST_F(TeachTest, FaultyTeachesEndAtOnceOrAreRefusedAndNeverHoldTheRunningState) {
    loadTeaches({{}, {actionStep(5, {})}, {tapStep(0, 0, false)}});
    struct Case {
        const char* what;
        int teach;
        bool starts;  // a layer comes and goes; the continuation runs
    };
    const Case cases[] = {
        {"a teach without steps", 0, true},
        {"a step of a type nothing registered", 1, true},
        {"a negative index", -1, false},
        {"the index past the last teach", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logs.clear();
        endCalls = 0;
        start(c.teach);
        EXPECT_EQ(runner().getCurrentTeach(), -1);
        EXPECT_EQ(teachLayersOnScene(), c.starts ? 1u : 0u);
        tick();
        EXPECT_EQ(teachLayersOnScene(), 0u);
        EXPECT_EQ(endCalls, c.starts ? 1 : 0);
        if (c.teach != 3) {
            EXPECT_FALSE(logs.empty()) << "the fault is logged";
        }
        runner().teachEndCallBack_ = nullptr;
    }

    // Starting a teach while one runs is refused; the running one goes on.
    start(2);
    ASSERT_EQ(runner().getCurrentTeach(), 2);
    logs.clear();
    runner().runTeachByIndex(0);
    EXPECT_EQ(runner().getCurrentTeach(), 2);
    EXPECT_EQ(teachLayersOnScene(), 1u);
    EXPECT_FALSE(logs.empty());
}

TEST_F(TeachTest, EndingATeachRemovesItsLayerAtTheNextTickAndALayerGoneFirstDropsTheCallback) {
    loadTeaches({{tapStep(0, 0, false)}});
    start(0);
    tick();  // the layer now belongs to the scene alone
    fw::UITeachLayerBase* l = layer();
    ASSERT_NE(l, nullptr);
    runner().setTeachEnd();
    EXPECT_EQ(runner().getCurrentTeach(), -1);
    // Until the layer goes its entries still reach the runner, which finds no type: a touch passes.
    tap(150, 150);
    EXPECT_EQ(buttonTouches.size(), 2u);
    l->removeFromParent();  // destroyed before the posted end runs
    tick(2);
    EXPECT_EQ(endCalls, 0);
    EXPECT_FALSE(static_cast<bool>(runner().teachEndCallBack_)) << "the stale continuation is dropped";

    // A scene change while a teach runs ends the teach.
    start(0);
    ASSERT_EQ(runner().getCurrentTeach(), 0);
    engine::Director::getInstance().replaceScene(engine::Scene::create());
    tick(2);
    EXPECT_EQ(runner().getCurrentTeach(), -1);
    EXPECT_EQ(runner().getCurrentLayer(), nullptr);
}

// An ended teach's callback runs when its layer is removed, also when the next teach started first; the
// next teach's callback waits for that teach's own end.
TEST_F(TeachTest, TheEndCallbackBelongsToTheTeachThatEnded) {
    loadTeaches({{tapStep(0, 0, false)}, {tapStep(0, 0, false)}});
    std::vector<std::string> ran;
    runner().teachEndCallBack_ = [&] { ran.push_back("first"); };
    runner().runTeachByIndex(0);
    tick();
    runner().setTeachEnd();
    runner().runTeachByIndex(1);  // before the first layer has gone
    ASSERT_EQ(runner().getCurrentTeach(), 1);
    runner().teachEndCallBack_ = [&] { ran.push_back("second"); };
    tick();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_EQ(teachLayersOnScene(), 1u);
    runner().setTeachEnd();
    tick();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(teachLayersOnScene(), 0u);
}

// A "next step" posted by a step that has since been left (the step changed before the post ran) is
// dropped: it never skips the step that came after.
TEST_F(TeachTest, AStaleNextStepPostedBeforeTheStepChangedIsDropped) {
    loadTeaches({{actionStep(5, {}), actionStep(5, {}), actionStep(5, {})}});
    runner().registerTeachSourceTypeCallBack(5, fw::TeachSourceTypeCallBackData());
    start(0);
    runner().postNextTeachData();
    runner().runNextTeachData();  // the step goes on by another way first
    ASSERT_EQ(runner().getCurrentStep(), 1);
    tick(2);
    EXPECT_EQ(runner().getCurrentStep(), 1);
    EXPECT_EQ(runner().getCurrentTeach(), 0);
    // A post of the current step still goes on.
    runner().postNextTeachData();
    tick();
    EXPECT_EQ(runner().getCurrentStep(), 2);
}

// A teach started before the previous teach's posted end has run keeps its own end callback: the old
// end removes the old layer and runs the old teach's callback only.
TEST_F(TeachTest, ANewTeachStartedBeforeTheOldEndRanKeepsItsEndCallback) {
    loadTeaches({{tapStep(0, 0, false)}, {tapStep(0, 0, false)}});
    start(0);
    tick();
    fw::UITeachLayerBase* old = layer();
    runner().setTeachEnd();
    int newEnds = 0;
    runner().teachEndCallBack_ = [&newEnds] { ++newEnds; };
    runner().runTeachByIndex(1);
    ASSERT_EQ(runner().getCurrentTeach(), 1);
    ASSERT_NE(layer(), old);
    tick();
    EXPECT_EQ(newEnds, 0);
    EXPECT_EQ(endCalls, 1);  // the first teach's own callback, taken with its end
    EXPECT_EQ(runner().getCurrentTeach(), 1);
    EXPECT_EQ(teachLayersOnScene(), 1u);
    EXPECT_TRUE(static_cast<bool>(runner().teachEndCallBack_));
    runner().setTeachEnd();
    tick();
    EXPECT_EQ(newEnds, 1);
}

TEST_F(TeachTest, TheLayerHasAnInvertedClippingNodeAndScratchValues) {
    loadTeaches({{tapStep(0, 0, false)}});
    start(0);
    fw::UITeachLayerBase* l = layer();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getElementName(), "_teach");
    EXPECT_TRUE(l->getClippingNode()->isInverted());
    EXPECT_EQ(l->getClippingNode()->getStencil(), l->getStencil());
    EXPECT_EQ(l->getDataValueByName("x"), 0.f);
    l->changeDataValueByName("x", 2.f);
    EXPECT_EQ(l->getDataValueByName("x"), 0.f);
    l->setDataValueByName("x", 1.5f);
    l->changeDataValueByName("x", 2.f);
    EXPECT_EQ(l->getDataValueByName("x"), 3.5f);
}

TEST_F(TeachTest, TheLayerSitsOnTheUITutorialLayerAboveThePopUps) {
    fw::UIManager& ui = fw::UIManager::getInstance();
    ui.initUISystem(scene);
    loadTeaches({{tapStep(0, 0, false)}});
    logs.clear();
    start(0);
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->getParent(), ui.getTutorialLayer());
    EXPECT_GT(ui.getTutorialLayer()->getLocalZOrder(), ui.getPopUpLayer()->getLocalZOrder());
    EXPECT_EQ(actiontest::join(logs).find("tutorial layer"), std::string::npos) << actiontest::join(logs);
    runner().setTeachEnd();
    tick();

    // A new scene without UI layers: the layer goes on the scene itself, never on the old scene's layer.
    engine::Scene* next = engine::Scene::create();
    engine::Director::getInstance().replaceScene(next);
    tick();
    start(0);
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->getParent(), next);
    ui.resetSceneState();
}

// ---- the framework's step types ----

TEST_F(TeachTest, HighlightAndTapIgnoresEarlyTapsAndGoesOnAfterATapInside) {
    loadTeaches({{tapStep(0, 0, false), actionStep(5, {})}});
    runner().registerTeachSourceTypeCallBack(5, fw::TeachSourceTypeCallBackData());
    start(0);
    fw::UITeachLayerBase* l = layer();
    ASSERT_NE(l, nullptr);
    engine::Node* mask = fw::teach::findMask(l);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getOpacity(), 200);
    EXPECT_NE(l->getStencil()->getChildByTag(fw::teach::kHoleATag), nullptr);
    EXPECT_FLOAT_EQ(l->getClippingNode()->getAlphaThreshold(), 0.5f);

    tick(30);
    tap(150, 150);  // frame 30: stopped for everyone
    EXPECT_TRUE(buttonTouches.empty());
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 0);

    tick(31);                         // past frame 60
    touch(Kind::TouchBegan, 20, 20);  // begins outside, ends inside: nothing
    touch(Kind::TouchEnded, 150, 150);
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 0);
    EXPECT_TRUE(buttonTouches.empty()) << "a claimed touch outside is swallowed";

    tap(150, 150);
    EXPECT_EQ(runner().getCurrentStep(), 0) << "the next step comes at the following tick";
    EXPECT_EQ(l->getStencil()->getChildByTag(fw::teach::kHoleATag), nullptr) << "the hole leaves at once";
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 1);
    EXPECT_EQ(fw::teach::findMask(l), mask) << "the mask stays for the next step";
    EXPECT_TRUE(buttonTouches.empty());
}

TEST_F(TeachTest, HighlightAndTapPassesTheTapThroughAndRespectsTheMinimumFrames) {
    loadTeaches({{tapStep(100, 0, true), actionStep(5, {})}});
    runner().registerTeachSourceTypeCallBack(5, fw::TeachSourceTypeCallBackData());
    start(0);
    tick(70);
    tap(150, 150);  // inside, after frame 60 but before the minimum of 100 frames
    EXPECT_EQ(actiontest::join(buttonTouches), "began 150,1130, ended 150,1130");
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 0);
    tick(40);
    tap(150, 150);
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 1);
}

// The tap step ignores taps up to and including its 60th frame, and a minimum of 100 frames is met at
// frame 100 itself.
TEST_F(TeachTest, HighlightAndTapFrameBoundaries) {
    loadTeaches({{tapStep(0, 0, false), actionStep(5, {})}, {tapStep(100, 0, false), actionStep(5, {})}});
    runner().registerTeachSourceTypeCallBack(5, fw::TeachSourceTypeCallBackData());
    start(0);
    tick(60);
    ASSERT_EQ(layer()->getStepFrames(), 60);
    tap(150, 150);
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 0) << "a tap at frame 60 is still too early";
    ASSERT_EQ(layer()->getStepFrames(), 61);
    tap(150, 150);
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 1);
    runner().setTeachEnd();
    tick(1);

    start(1);
    tick(100);
    ASSERT_EQ(layer()->getStepFrames(), 100);
    tap(150, 150);
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 1) << "the minimum of 100 frames is reached at frame 100";
}

TEST_F(TeachTest, HighlightAndTapActsByItselfAtItsFrame) {
    // Without pass-through the step completes in its 121st update.
    loadTeaches({{tapStep(0, 120, false), actionStep(5, {})}, {tapStep(0, 120, true), actionStep(5, {})}});
    runner().registerTeachSourceTypeCallBack(5, fw::TeachSourceTypeCallBackData());
    start(0);
    tick(121);
    EXPECT_EQ(runner().getCurrentStep(), 0);
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 1);
    runner().setTeachEnd();
    tick(1);

    // With pass-through it taps the centre of its rectangle through the touch entry: the button below
    // gets the tap there, and the tap completes the step.
    buttonTouches.clear();
    start(1);
    tick(121);
    EXPECT_EQ(actiontest::join(buttonTouches), "began 200,1130");
    tick(1);
    EXPECT_EQ(actiontest::join(buttonTouches), "began 200,1130, ended 200,1130");
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 1);
}

TEST_F(TeachTest, DragFromAToBCompletesOnEnteringBOrOnLiftingInB) {
    loadTeaches({{dragStep(false, false), actionStep(5, {})}, {dragStep(true, true), actionStep(5, {})}});
    runner().registerTeachSourceTypeCallBack(5, fw::TeachSourceTypeCallBackData());
    start(0);
    fw::UITeachLayerBase* l = layer();
    ASSERT_NE(l->getStencil()->getChildByTag(fw::teach::kHoleBTag), nullptr);
    tick(12);
    touch(Kind::TouchBegan, 150, 150);
    EXPECT_EQ(actiontest::join(buttonTouches), "began 150,1130") << "a touch in A reaches the screen below";
    touch(Kind::TouchMoved, 300, 150);
    touch(Kind::TouchMoved, 450, 150);  // into B while the finger is down
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 1);
    touch(Kind::TouchEnded, 450, 150);
    runner().setTeachEnd();
    tick(1);

    start(1);
    tick(12);
    // Wandering outside both rectangles locks the drag until a new touch begins in A.
    touch(Kind::TouchBegan, 150, 150);
    touch(Kind::TouchMoved, 300, 600);
    touch(Kind::TouchMoved, 450, 150);
    touch(Kind::TouchEnded, 450, 150);
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 0);
    touch(Kind::TouchBegan, 150, 150);
    touch(Kind::TouchMoved, 450, 150);
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 0) << "completes only when lifted";
    touch(Kind::TouchEnded, 450, 150);
    tick(1);
    EXPECT_EQ(runner().getCurrentStep(), 1);
}

// The drag finger moves from A to B in its time, jumps back to A and starts over: half way through its
// second loop it is half way from A to B again.
TEST_F(TeachTest, TheDragFingerLoopsFromAToB) {
    TeachStep step = dragStep(false, false);
    step.fields[13] = TeachField::pair(0, 0);  // a finger (without a playable animation)
    step.fields[14] = n(1);                    // moving from A to B, 0.5 s a loop
    loadTeaches({{step}});
    start(0);
    engine::Node* finger = layer()->getChildByTag(fw::teach::kFingerTag);
    ASSERT_NE(finger, nullptr);
    EXPECT_NEAR(finger->getPosition().x, 150.f, 0.5f);
    tick(16);  // 0.25 s
    EXPECT_NEAR(finger->getPosition().x, 300.f, 15.f);
    tick(15);  // 0.5 s: at B
    EXPECT_NEAR(finger->getPosition().x, 450.f, 15.f);
    tick(16);  // 0.75 s: the second loop, a quarter second in
    EXPECT_NEAR(finger->getPosition().x, 300.f, 15.f);
    EXPECT_NEAR(finger->getPosition().y, 1130.f, 0.5f);
}

TEST_F(TeachTest, MaskActionStepsGoOnWhenTheirActionEndsOrAtOnceWhenItCannotRun) {
    struct Case {
        const char* what;
        std::vector<TeachStep> steps;
        int ticksToEnd;  // -1: the teach has ended inside the start call
    };
    const Case cases[] = {
        {"timed mask ending in its first update", {actionStep(4, {1}), actionStep(2, {0, -1, -1})}, 1},
        {"timed mask ending with a fade", {tapStep(0, 0, false), actionStep(2, {0, -1, 0})}, 13},
        {"timed mask with a negative end frame", {tapStep(0, 0, false), actionStep(2, {-5, -1, 0})}, -1},
        {"timed mask ending with an unknown action", {tapStep(0, 0, false), actionStep(2, {0, -1, 1})}, 1},
        {"mask action without a mask", {actionStep(3, {0})}, -1},
        {"mask action with a fade", {actionStep(4, {1}), tapStep(0, 0, false), actionStep(3, {0})}, 13},
        {"black mask with a fade", {actionStep(4, {0})}, 13},
        {"black mask with an unknown action", {actionStep(4, {1})}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TeachStep> steps = c.steps;
        loadTeaches({steps});
        start(0);
        if (runner().getCurrentTeach() >= 0 && runner().getCurrentStep() < int(steps.size()) - 1) {
            // Skip the set-up steps to the step under test.
            while (runner().getCurrentStep() < int(steps.size()) - 1) runner().runNextTeachData();
        }
        if (c.ticksToEnd < 0) {
            EXPECT_EQ(runner().getCurrentTeach(), -1);
        } else {
            int ticks = 0;
            while (runner().getCurrentTeach() >= 0 && ticks < 60) {
                tick();
                ++ticks;
            }
            EXPECT_EQ(runner().getCurrentTeach(), -1);
            EXPECT_LE(ticks, c.ticksToEnd + 1);
            EXPECT_GE(ticks, c.ticksToEnd - 1);
        }
        runner().setTeachEnd();
        tick(2);
        EXPECT_EQ(teachLayersOnScene(), 0u);
    }
}

TEST_F(TeachTest, TheBlackMaskIsMadeAtFullOpacityAndClaimsEveryTouch) {
    loadTeaches({{actionStep(4, {0})}});
    start(0);
    engine::Node* mask = fw::teach::findMask(layer());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getOpacity(), 255);
    tap(10, 10);
    EXPECT_TRUE(buttonTouches.empty());
}

}  // namespace
