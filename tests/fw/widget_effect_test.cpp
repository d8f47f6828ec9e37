// The effect and picture boxes: the modal nine-slice box, the video box's completion and cache, the clip
// box's children, the background sprite's wrap modes.
#include <gtest/gtest.h>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/nodes/Scale9Sprite.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/file/EncryptManager.h"
#include "engine/ui/VideoPlayer.h"
#include "qelCore/ui/widgets/UIEffectBoxes.h"
#include "qelCore/ui/widgets/UIProgressBar.h"
#include "particle_fixture.h"
#include "qelCore/particle/ParticleNodes.h"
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

// A nine-slice picture that lies on the demo's clip sheet draws from its frame there, with the picture's
// size and insets; a dissolving box keeps the picture's own texture, since the dissolve map is sampled
// at the sprite's texture coordinates (on the sheet they would cut the map elsewhere).
TEST_F(EffectTest, NineSliceDrawsFromItsSheetFrameUnlessItDissolves) {
    engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
    fw::GlobleConfig& config = fw::GlobleConfig::getInstance();
    config.usePackedImages = true;
    auto box = [](const char* name, bool dissolves) {
        auto layout = rect(200, 200, 200, 100);
        if (dissolves) layout.push_back({fw::kLayoutNineSlice, 1});
        return El(name, "f", 18, layout,
                  {I(-1), I(-1), S("demo/panel.png"), F(12), F(12), F(12), F(12), U(0), I(0), I(-1)});
    };
    ASSERT_TRUE(loadForms({{"f", {root("f"), box("plain", false), box("dissolving", true)}}}));
    fw::UIBase* form = run("f");
    auto* plain = find<fw::UIScale9SpriteBox>(form, "f", "plain");
    auto* dissolving = find<fw::UIScale9SpriteBox>(form, "f", "dissolving");
    ASSERT_TRUE(plain && plain->getSprite() && dissolving && dissolving->getSprite());
    Texture2D* sheet = fw::EncryptManager::getInstance().addEncryptImage(config.getAnimationImagePath("clip_ui.png"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(plain->getSprite()->getTexture(), sheet);
    EXPECT_EQ(plain->getSprite()->getOriginalSize(), engine::Size(48, 48));
    EXPECT_FLOAT_EQ(plain->getSprite()->getInsetLeft(), 12.f);
    EXPECT_EQ(dissolving->getSprite()->getTexture(), engine::TextureCache::getInstance().getTextureForKey("demo/panel.png"));
    EXPECT_NE(dissolving->getSprite()->getTexture(), nullptr);
    config.usePackedImages = false;
}

TEST_F(EffectTest, ParticleBoxWithAnUnknownEffectIsEmpty) {
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("pb", "f", 17, rect(0, 0, 10, 10), {I(-1), I(-1), F(0), S("no_such_effect"), I(0), I(0)})}}}));
    auto* p = find<fw::UIParticleBox>(run("f"), "f", "pb");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getParticleSystem(), nullptr);
    EXPECT_EQ(p->getParticleGroup(), nullptr);
}

// Both effects remove themselves from the box when they finish: a box shown again after that, or whose
// start delay outlasts the effect, must neither touch the effect that went nor lose the effect.
TEST_F(EffectTest, ParticleBoxOutlivesItsEffect) {
    // A group "fx" of one emitter that plays 0.25 s, removed when it ends or kept.
    auto groupFile = [](bool autoRemove) {
        fw::ParticleFileContent c;
        c.groups.push_back(ptest::group("fx", {"e"}));
        auto d = ptest::description("fx\\l\\e", 4);
        d.loopForever = false;
        d.duration = 0.25f;
        d.autoRemoveOnFinish = autoRemove;
        d.timeLines[ptest::TL::Life] = ptest::constant(0.25f);
        c.descriptions.push_back(d);
        return ptest::bytesOf(c);
    };
    // An engine particle file: 0.2 s of emission, particles living 0.2 s.
    ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key><integer>10</integer>"
        "<key>particleLifespan</key><real>0.2</real><key>duration</key><real>0.2</real>"
        "<key>emitterType</key><integer>0</integer><key>startParticleSize</key><real>8</real>"
        "<key>startColorAlpha</key><real>1</real><key>finishColorAlpha</key><real>1</real></dict></plist>",
        tmp.file("burst.plist")));
    engine::FileUtils::getInstance().addSearchPath(tmp.path());
    struct Case {
        const char* effect;
        float delay;
        bool autoRemove;
    };
    const Case cases[] = {
        {"fx", 0, true}, {"fx", 0, false}, {"fx", 1, true}, {"fx", 1, false},
        {"burst.plist", 0, true}, {"burst.plist", 0, false}, {"burst.plist", 1, true}, {"burst.plist", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " delay " + std::to_string(c.delay) + " auto-remove " +
                     std::to_string(c.autoRemove));
        const bool group = std::string(c.effect) == "fx";
        auto bytes = groupFile(c.autoRemove);
        fw::ExtendParticleDataManager::getInstance().reset();
        ASSERT_TRUE(fw::ExtendParticleDataManager::getInstance().initWithData(bytes.data(), bytes.size(), "particle.bin"));
        ASSERT_TRUE(loadForms({{"f", {root("f"), El("pb", "f", 17, rect(100, 100, 50, 50),
                                                   {I(-1), I(-1), F(c.delay), S(c.effect), I(c.autoRemove), I(0)})}}}));
        auto* box = find<fw::UIParticleBox>(run("f"), "f", "pb");
        ASSERT_NE(box, nullptr);
        engine::RefPtr<fw::UIParticleBox> keep(box);
        if (c.delay > 0) {
            tick(30);  // half the delay: nothing shows, nothing has finished
            if (group) {
                ASSERT_NE(box->getParticleGroup(), nullptr);
                EXPECT_FALSE(box->getParticleGroup()->isVisible());
            } else {
                ASSERT_NE(box->getParticleSystem(), nullptr);
                EXPECT_EQ(box->getParticleSystem()->getParticleCount(), 0);
            }
            tick(31);  // the delay has run out: the effect starts from its beginning
            if (group) {
                ASSERT_NE(box->getParticleGroup(), nullptr);
                EXPECT_TRUE(box->getParticleGroup()->isVisible());
                EXPECT_TRUE(box->getParticleGroup()->isRunning());
            } else {
                ASSERT_NE(box->getParticleSystem(), nullptr);
                EXPECT_TRUE(box->getParticleSystem()->isActive());
            }
        }
        tick(90);  // the effect is over (and has gone, where it goes by itself)
        // Position (0, 0) of the box.
        if (group && box->getParticleGroup()) {
            EXPECT_EQ(box->getParticleGroup()->getPosition(), Vec2::ZERO);
        }
        if (!group && box->getParticleSystem()) {
            EXPECT_EQ(box->getParticleSystem()->getPosition(), Vec2::ZERO);
        }
        box->setVisible(false);
        box->setVisible(true);
        box->reset();
        tick();
        if (group) {
            // Shown again: the effect plays again.
            ASSERT_NE(box->getParticleGroup(), nullptr);
            EXPECT_TRUE(box->getParticleGroup()->isVisible());
            EXPECT_TRUE(box->getParticleGroup()->isRunning());
        } else if (!c.autoRemove) {
            ASSERT_NE(box->getParticleSystem(), nullptr);
            EXPECT_TRUE(box->getParticleSystem()->isActive());  // reset restarts a kept system
        } else {
            EXPECT_EQ(box->getParticleSystem(), nullptr);  // gone by itself; reset leaves it
        }
        tick(90);
        ui().resetSceneState();
        ui().initUISystem(scene);
    }
    fw::ExtendParticleDataManager::getInstance().reset();
}

TEST_F(EffectTest, VideoCompletionActionOnceAndTheCache) {
    ASSERT_TRUE(loadForms({{"f", {root("f"), El("vb", "f", 19, rect(0, 0, 320, 180), {I(0), S("demo/clip.mp4"), I(1), I(-1), I(-1), I(0)})}}}));
    auto* v = find<fw::UIVideoPlayBox>(run("f"), "f", "vb");
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->getPlayer(), nullptr);
    EXPECT_EQ(v->getPlayer()->getPosition(), Vec2::ZERO);  // at (0, 0) of the box, centred on it
    EXPECT_EQ(v->getPlayer()->getAnchorPoint(), Vec2(0.5f, 0.5f));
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
