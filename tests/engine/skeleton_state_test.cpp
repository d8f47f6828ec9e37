// The animation state: crossfade weights, notification order, time scales and the windows handed to
// custom timelines. Steps are 1/8 s so that key times are hit exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/skeleton/AnimationState.h"
#include "skeleton_fixture.h"

using namespace engine;
using namespace skeltest;

namespace {

constexpr float kStep = 0.125f;

tools::SkelEventKey eventKey(float time, const char* name) {
    tools::SkelEventKey k;
    k.time = time;
    k.name = name;
    return k;
}

class SkeletonState : public ::testing::Test {
protected:
    void SetUp() override {
        tools::SkeletonSpec s;
        s.name = "state";
        s.bones = {bone("root"), bone("both", "root"), bone("onlyA", "root"), bone("onlyB", "root")};
        s.events.resize(2);
        s.events[0].name = "ping";
        s.events[1].name = "tick";
        s.events[1].intValue = 7;
        auto a = animation("A", {timeline("both", "rotate", {key(0, 40)}), timeline("onlyA", "rotate", {key(0, 60)})}, 1);
        a.events = {eventKey(0, "tick"), eventKey(0.5f, "ping")};
        auto b = animation("B", {timeline("both", "rotate", {key(0, 100)}), timeline("onlyB", "rotate", {key(0, 80)})}, 1);
        auto c = animation("C", {timeline("both", "rotate", {key(0, 0), key(1, 90)})}, 1);
        c.events = {eventKey(0.5f, "ping")};
        s.animations = {a, b, c};
        data = load(s);
        ASSERT_TRUE(data);
        skeleton = std::make_unique<Skeleton>(*data);
        stateData = std::make_unique<AnimationStateData>(*data);
        state = std::make_unique<AnimationState>(*stateData);
        auto note = [this](const char* what) {
            return [this, what](TrackEntry* e) { log.push_back(e->getAnimation()->getName() + " " + what); };
        };
        state->setStartListener(note("start"));
        state->setInterruptListener(note("interrupt"));
        state->setEndListener(note("end"));
        state->setDisposeListener(note("dispose"));
        state->setCompleteListener(note("complete"));
        state->setEventListener([this](TrackEntry* e, const SkeletonEvent& ev) {
            log.push_back(e->getAnimation()->getName() + " event " + ev.data->name + "@" + std::to_string(ev.time).substr(0, 5));
        });
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) state->update(kStep);
    }
    float rot(const char* b) {
        state->apply(*skeleton);
        return skeleton->findBone(b)->rotation;
    }
    std::string taken() {
        std::string s;
        for (auto& l : log) s += (s.empty() ? "" : ", ") + l;
        log.clear();
        return s;
    }

    std::shared_ptr<SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
    std::vector<std::string> log;
};

TEST_F(SkeletonState, CrossfadeMixesSharedPropertiesAndFadesTheOthers) {
    ASSERT_TRUE(stateData->setMix("A", "B", 0.5f));
    EXPECT_FALSE(stateData->setMix("A", "nope", 1));
    state->setAnimation(0, "A", true);
    step();
    EXPECT_FLOAT_EQ(rot("both"), 40);
    EXPECT_FLOAT_EQ(rot("onlyA"), 60);
    state->setAnimation(0, "B", true);
    EXPECT_EQ(state->getCurrent(0)->getMixDuration(), 0.5f);
    step();  // mix 0.125 / 0.5 = 0.25
    EXPECT_FLOAT_EQ(rot("both"), 40 + 60 * 0.25f);
    EXPECT_FLOAT_EQ(rot("onlyA"), 60 * 0.75f);
    EXPECT_FLOAT_EQ(rot("onlyB"), 80 * 0.25f);
    step(2);  // 0.75
    EXPECT_FLOAT_EQ(rot("both"), 40 + 60 * 0.75f);
    EXPECT_FLOAT_EQ(rot("onlyA"), 60 * 0.25f);
    step();  // done: the old entry goes
    EXPECT_EQ(state->getCurrent(0)->getMixingFrom(), nullptr);
    EXPECT_FLOAT_EQ(rot("both"), 100);
    EXPECT_FLOAT_EQ(rot("onlyA"), 0);
    EXPECT_FLOAT_EQ(rot("onlyB"), 80);

    // A higher track lays its pose over with its alpha.
    TrackEntry* over = state->setAnimation(1, "C", false);
    over->setAlpha(0.5f);
    step(4);  // C at 0.5: 45 degrees
    EXPECT_FLOAT_EQ(rot("both"), 100 + (45 - 100) * 0.5f);
}

TEST_F(SkeletonState, NotificationsComeInOrderForReplaceLoopEndAndEvents) {
    state->setAnimation(0, "A", true);
    step();
    EXPECT_EQ(taken(), "A start, A event tick@0.000");
    step(3);  // to 0.5: the event on 0.5 fires on the step that reaches it
    EXPECT_EQ(taken(), "A event ping@0.500");
    step();  // 0.625: not again
    EXPECT_EQ(taken(), "");
    step(3);  // to 1.0: the pass completes and the next one starts with its time 0
    EXPECT_EQ(taken(), "A complete, A event tick@0.000");
    step(8);  // to 2.0
    EXPECT_EQ(taken(), "A event ping@0.500, A complete, A event tick@0.000");

    state->setAnimation(0, "C", false);  // no mix: the old entry goes at once
    EXPECT_EQ(taken(), "A interrupt, A end, A dispose, C start");
    step(8);
    EXPECT_EQ(taken(), "C event ping@0.500, C complete");
    step(8);  // a finished entry holds its last pose and completes once only
    EXPECT_EQ(taken(), "");
    EXPECT_FLOAT_EQ(rot("both"), 90);

    // A queued entry takes over when the current one's pass ends.
    state->setAnimation(0, "C", false);
    state->addAnimation(0, "A", false, 0);
    taken();
    step(8);
    EXPECT_EQ(taken(), "C event ping@0.500, C complete, C end, C dispose, A start, A event tick@0.000");
    state->clearTrack(0);
    EXPECT_EQ(taken(), "A end, A dispose");
    EXPECT_EQ(state->getCurrent(0), nullptr);

    // With a mix the replaced entry is disposed when the mix is over; its own listeners hear it too.
    stateData->setDefaultMix(0.25f);
    TrackEntry* a = state->setAnimation(0, "A", true);
    std::vector<std::string> own;
    a->setEndListener([&own](TrackEntry*) { own.push_back("end"); });
    a->setDisposeListener([&own](TrackEntry*) { own.push_back("dispose"); });
    step();
    taken();
    state->setAnimation(0, "B", true);
    EXPECT_EQ(taken(), "A interrupt, A end, B start");
    step(2);
    EXPECT_EQ(taken(), "A dispose");
    EXPECT_EQ(own, (std::vector<std::string>{"end", "dispose"}));
}

TEST_F(SkeletonState, ListenersMayChangeTheStateWhileItReports) {
    // A completion that replaces the animation: the new one starts after the report.
    state->setCompleteListener([this](TrackEntry* e) {
        log.push_back(e->getAnimation()->getName() + " complete");
        if (e->getAnimation()->getName() == "C") state->setAnimation(0, "B", true);
    });
    state->setAnimation(0, "C", false);
    step(8);
    EXPECT_EQ(taken(), "C start, C event ping@0.500, C complete, C interrupt, C end, C dispose, B start");
    EXPECT_EQ(state->getCurrent(0)->getAnimation()->getName(), "B");
    // A start that clears its own track.
    state->setStartListener([this](TrackEntry*) { state->clearTrack(0); });
    state->setAnimation(0, "A", true);
    EXPECT_EQ(state->getCurrent(0), nullptr);
}

TEST_F(SkeletonState, TimeScalesSpeedUpSlowDownAndReverse) {
    TrackEntry* e = state->setAnimation(0, "C", false);
    e->setTimeScale(2);
    step();
    EXPECT_FLOAT_EQ(e->getTrackTime(), 0.25f);
    state->setTimeScale(0.5f);
    step();
    EXPECT_FLOAT_EQ(e->getTrackTime(), 0.375f);
    state->setTimeScale(1);
    taken();

    // Backwards from the end: the pose runs back, the event fires once on the way, and reaching the
    // start completes the entry.
    e->setTimeScale(-1);
    e->setTrackTime(1);
    step();
    EXPECT_FLOAT_EQ(e->getAnimationTime(), 0.875f);
    EXPECT_FLOAT_EQ(rot("both"), 90 * 0.875f);
    step(3);  // 0.5
    EXPECT_EQ(taken(), "C event ping@0.500");
    step(4);  // 0
    EXPECT_EQ(taken(), "C complete");
    step(2);  // holds at the start
    EXPECT_EQ(taken(), "");
    EXPECT_FLOAT_EQ(rot("both"), 0);

    // A looping entry played backwards completes at each pass start.
    TrackEntry* l = state->setAnimation(0, "C", true);
    l->setTimeScale(-1);
    taken();
    step(4);  // 0 -> -0.5: from the start it wraps to the end and runs down to 0.5
    EXPECT_EQ(taken(), "C event ping@0.500");
    EXPECT_FLOAT_EQ(l->getAnimationTime(), 0.5f);
    step(4);  // one whole pass back
    EXPECT_EQ(taken(), "C complete");
    step(4);
    EXPECT_EQ(taken(), "C event ping@0.500");
}

// A custom timeline that records the windows it is handed.
class Recorder : public CustomTimeline {
public:
    explicit Recorder(std::vector<std::pair<float, float>>* out) : out_(out) {}
    void apply(float previousTime, float currentTime) override { out_->push_back({previousTime, currentTime}); }
    int getPropertyId() const override { return 0x4000000; }

private:
    std::vector<std::pair<float, float>>* out_;
};

TEST_F(SkeletonState, CustomTimelinesGetEveryWindowExactly) {
    std::vector<std::pair<float, float>> windows;
    data->findAnimation("A")->addTimeline(std::make_unique<Recorder>(&windows));
    EXPECT_FALSE(data->findAnimation("A")->hasProperty(0x4000000));  // not mixed as a pose
    state->setAnimation(0, "A", true);
    state->update(0);  // the first window starts before time 0
    step(9);
    using W = std::pair<float, float>;
    const std::vector<W> want = {{-1, 0},        {0, 0.125f},   {0.125f, 0.25f}, {0.25f, 0.375f}, {0.375f, 0.5f},
                                 {0.5f, 0.625f}, {0.625f, 0.75f}, {0.75f, 0.875f}, {0.875f, 0},     {0, 0.125f}};
    EXPECT_EQ(windows, want);
    // Not handed while mixing out.
    stateData->setDefaultMix(1);
    state->setAnimation(0, "B", true);
    windows.clear();
    step(2);
    EXPECT_TRUE(windows.empty());
}


// A custom timeline that records the whole windows: the passes crossed and the direction tell a wrap
// from a backward step and a long step from a short one.
class WindowRecorder : public CustomTimeline {
public:
    explicit WindowRecorder(std::vector<TimeWindow>* out) : out_(out) {}
    void applyWindow(const TimeWindow& w) override { out_->push_back(w); }
    int getPropertyId() const override { return 0x4000000; }

private:
    std::vector<TimeWindow>* out_;
};

TEST_F(SkeletonState, CustomTimelinesAreToldThePassesCrossedAndTheDirection) {
    std::vector<TimeWindow> w;
    data->findAnimation("A")->addTimeline(std::make_unique<WindowRecorder>(&w));
    TrackEntry* e = state->setAnimation(0, "A", true);
    state->update(0);
    struct Want {
        float dt, previous, current;
        int wraps;
        bool backward;
    };
    const Want table[] = {
        {0.25f, 0, 0.25f, 0, false},     // a plain step
        {0.75f, 0.25f, 0, 1, false},     // onto the end of the pass: one wrap
        {2.5f, 0, 0.5f, 2, false},       // 1.0 -> 3.5: two boundaries, whole passes in between
        {1.0f, 0.5f, 0.5f, 1, false},    // exactly one pass: the same time, one wrap
        {-0.25f, 0.5f, 0.25f, 0, true},  // backwards inside the pass
        {-0.5f, 0.25f, 0.75f, 1, true},  // backwards over the start
    };
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].previousTime, -1.f);  // the first window includes the start
    EXPECT_EQ(w[0].end, 1.f);
    for (const Want& t : table) {
        w.clear();
        if (t.dt < 0) {
            e->setTimeScale(-1);
            state->update(-t.dt);
        } else {
            e->setTimeScale(1);
            state->update(t.dt);
        }
        ASSERT_EQ(w.size(), 1u) << t.dt;
        EXPECT_FLOAT_EQ(w[0].previousTime, t.previous) << t.dt;
        EXPECT_FLOAT_EQ(w[0].currentTime, t.current) << t.dt;
        EXPECT_EQ(w[0].wraps, t.wraps) << t.dt;
        EXPECT_EQ(w[0].backward, t.backward) << t.dt;
    }
    // A non-looping entry never wraps: its time stops at the end.
    TrackEntry* once = state->setAnimation(0, "A", false);
    ASSERT_NE(once, nullptr);
    w.clear();
    state->update(3.f);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back().wraps, 0);
    EXPECT_FLOAT_EQ(w.back().currentTime, 1.f);
}

// A second skeleton: bone "b" with a full setup pose, slot "s" showing "a1" in setup.
class SkeletonStateReset : public ::testing::Test {
protected:
    void SetUp() override {
        tools::SkeletonSpec s;
        s.name = "reset";
        tools::SkelBone b = bone("b", "root", 5, 6);
        b.scaleX = 2;
        b.scaleY = 3;
        b.shearX = 4;
        b.shearY = 7;
        s.bones = {bone("root"), b};
        s.slots = {slot("s", "b", "a1")};
        tools::SkelSkin def;
        def.name = "default";
        def.attachments = {region("s", "a1", 10, 10), region("s", "a2", 20, 20)};
        s.skins = {def};
        s.animations = {
            animation("move", {timeline("b", "translate", {key(0, 10, 20)}), timeline("b", "scale", {key(0, 0.5f, 0.25f)}),
                               timeline("b", "shear", {key(0, 30, 40)})}, 1),
            animation("swap", {timeline("s", "attachment", {textKey(0, "a2")})}, 1),
            animation("turn", {timeline("b", "rotate", {key(0, 90)})}, 1)};
        data = load(s);
        ASSERT_TRUE(data);
        skeleton = std::make_unique<Skeleton>(*data);
        stateData = std::make_unique<AnimationStateData>(*data);
        state = std::make_unique<AnimationState>(*stateData);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) state->update(kStep);
        state->apply(*skeleton);
    }
    std::string pose() {
        const Bone* b = skeleton->findBone("b");
        char text[160];
        std::snprintf(text, sizeof text, "x %g y %g scale %g %g shear %g %g", b->x, b->y, b->scaleX, b->scaleY,
                      b->shearX, b->shearY);
        return text;
    }
    std::string shown() {
        Attachment* a = skeleton->getSlots()[0].getAttachment();
        return a ? a->getName() : "-";
    }
    std::shared_ptr<SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
};

// Translate, scale and shear keyed by one animation go back to the setup pose, both values of each,
// once an animation that does not key them replaces it.
TEST_F(SkeletonStateReset, TranslateScaleAndShearGoBackToTheSetupPose) {
    EXPECT_EQ(pose(), "x 5 y 6 scale 2 3 shear 4 7");
    state->setAnimation(0, "move", true);
    step();
    EXPECT_NE(pose(), "x 5 y 6 scale 2 3 shear 4 7");
    state->setAnimation(0, "turn", true);
    step();
    EXPECT_EQ(pose(), "x 5 y 6 scale 2 3 shear 4 7");
    EXPECT_FLOAT_EQ(skeleton->findBone("b")->rotation, 90);
}

// In a crossfade the old animation's attachment holds for the first half of the mix, its midpoint
// included, and gives way to the setup pose after it.
TEST_F(SkeletonStateReset, ADiscreteTimelineHoldsUpToTheMixMidpoint) {
    ASSERT_TRUE(stateData->setMix("swap", "turn", 0.5f));
    state->setAnimation(0, "swap", true);
    step();
    EXPECT_EQ(shown(), "a2");
    state->setAnimation(0, "turn", true);
    step();  // mix 0.25
    EXPECT_EQ(shown(), "a2");
    step();  // mix 0.5: the midpoint
    EXPECT_EQ(shown(), "a2");
    step();  // mix 0.75
    EXPECT_EQ(shown(), "a1");
}

}  // namespace
