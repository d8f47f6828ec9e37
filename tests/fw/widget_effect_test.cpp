// The effect and picture boxes: the modal nine-slice box, the video box's completion and cache, the clip
// box's children, the background sprite's wrap modes.
#include <gtest/gtest.h>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/render/Texture2D.h"
#include "qelCore/ui/widgets/UIEffectBoxes.h"
#include "qelCore/ui/widgets/UIProgressBar.h"
#include "widget_fixture.h"

namespace {

using namespace wtest;
using engine::Texture2D;
using engine::Vec2;

class EffectTest : public WidgetTest {
public:
    static El nine(int touchMode, uint32_t backdrop = 0) {
        return El("nb", "f", 18, rect(200, 200, 200, 100),
                  {I(-1), I(-1), S(""), F(4), F(4), F(4), F(4), U(backdrop), I(touchMode), I(-1)});
    }
    // A listener under every widget: counts the touches that reach it.
    int* below() {
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](engine::Touch*, engine::Event*) { return ++reached, true; };
        engine::Director::getInstance().getEventDispatcher()->addEventListenerWithFixedPriority(l, 10);
        return &reached;
    }
    int reached = 0;
};

TEST_F(EffectTest, NineSliceTouchModes) {
    struct Case {
        int mode;
        bool transparent;
        Vec2 at;
        int ends, reachedBelow;
    };
    const Case cases[] = {
        {2, false, at(10, 10), 1, 0},    // modal: a tap outside is taken too
        {2, false, at(300, 250), 1, 0},
        {1, false, at(300, 250), 1, 0},  // inside only
        {1, false, at(10, 10), 0, 1},
        {1, true, at(300, 250), 0, 1},   // opacity 0: no touches
        {0, false, at(300, 250), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.transparent);
        reached = 0;
        ASSERT_TRUE(loadForms({{"f", {root("f"), nine(c.mode, 0x80000000u)}}}));
        auto* b = find<fw::UIScale9SpriteBox>(run("f"), "f", "nb");
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->getBackdrop(), nullptr);
        if (c.transparent) b->setOpacity(0);
        below();
        int ends = 0;
        b->setTouchEndCallback([&](fw::UIBase*) { ++ends; });
        tap(c.at);
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(reached, c.reachedBelow);
        ui().resetSceneState();
        ui().initUISystem(scene);
        engine::Director::getInstance().getEventDispatcher()->removeAllEventListeners();
    }
}

TEST_F(EffectTest, ParticleBoxWithAnUnknownEffectIsEmpty) {
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("pb", "f", 17, rect(0, 0, 10, 10), {I(-1), I(-1), F(0), S("no_such_effect"), I(0), I(0)})}}}));
    auto* p = find<fw::UIParticleBox>(run("f"), "f", "pb");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getParticleSystem(), nullptr);
    EXPECT_EQ(p->getParticleGroup(), nullptr);
}

TEST_F(EffectTest, VideoCompletionActionOnceAndTheCache) {
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("vb", "f", 19, rect(0, 0, 320, 180), {I(0), S("demo/clip.mp4"), I(1), I(-1), I(-1), I(0)})}}}));
    auto* v = find<fw::UIVideoPlayBox>(run("f"), "f", "vb");
    ASSERT_NE(v, nullptr);
    auto& cache = fw::UIVideoPlayBoxCache::getInstance();
    EXPECT_EQ(cache.markOf(v), 0);
    int completions = 0;
    v->playVideo(fw::UIVideoPlayBox::FileName, "demo/clip.mp4", [&] { ++completions; });
    v->onCompleted();
    EXPECT_TRUE(v->isCompleteActionRun());
    v->onCompleted();
    EXPECT_EQ(completions, 2);
    cache.pauseAllVideoBoxPlayingStatus();
    EXPECT_EQ(cache.markOf(v), 1);
    cache.resumeAllVideoBoxStatus();
    EXPECT_EQ(cache.markOf(v), 0);
    // A scene start empties the cache; a destroyed box leaves it.
    ui().initUISystem(scene);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(EffectTest, ClipBoxTakesItsChildrenIntoTheClippingNodeWithTheirSchedules) {
    std::vector<tools::UIFieldValue> bar = {I(0), I(-1), I(-1), S("bar.png"), I(0), U(0xFFFFFFFFu), I(0), I(0), I(0),
                                            I(1), S("t.png"), U(0xFFFFFFFFu), I(10), I(0), I(0), F(0), F(0)};
    ASSERT_TRUE(loadForms({{"f",
                            {root("f"), El("cb", "f", 20, rect(0, 0, 400, 400), {F(0.5f), U(0), I(-1), I(-1), S(""), I(0)}),
                             El("bar", "cb", 4, rect(10, 10, 100, 20), bar)}}}));
    fw::UIBase* f = run("f");
    auto* c = find<fw::UIClipBox>(f, "f", "cb");
    ASSERT_NE(c, nullptr);
    tick();
    auto* p = find<fw::UIProgressBar>(f, "f", "bar");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getParent(), c->getClippingNode());
    p->setPercent(100, false);
    tick(10);
    EXPECT_FLOAT_EQ(p->getTrackBar()->getPercent(), 100);
}

TEST_F(EffectTest, BackgroundWrapModesForGlEs2) {
    struct Case {
        int mode, side, result;
    };
    const Case cases[] = {
        {Texture2D::kRepeat, 64, Texture2D::kRepeat},
        {Texture2D::kRepeat, 100, Texture2D::kClampToEdge},
        {Texture2D::kMirroredRepeat, 128, Texture2D::kMirroredRepeat},
        {Texture2D::kMirroredRepeat, 0, Texture2D::kClampToEdge},
        {Texture2D::kClampToBorder, 64, Texture2D::kClampToEdge},
        {Texture2D::kClampToEdge, 64, Texture2D::kClampToEdge},
        {12345, 64, Texture2D::kClampToEdge},
    };
    for (const Case& c : cases) EXPECT_EQ(fw::UIBGSprite::validWrapMode(c.mode, c.side), c.result) << c.mode << " " << c.side;
    // The out action comes from its own field, not from the wrap mode.
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("bg", "f", 22, rect(0, 0, 100, 100), {I(-1), I(7), S("  x.png "), I(Texture2D::kRepeat), I(Texture2D::kRepeat), U(0)})}}}));
    auto* bg = find<fw::UIBGSprite>(run("f"), "f", "bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getOutActionId(), 7);
}

}  // namespace
