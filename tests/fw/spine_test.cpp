// The skeletal animations of the framework: the ".sp" table and its sound timeline, the skeletal node
// fw::Spine with its deferred listeners, and the skeletal player behind fw::AniPlayer. The skeleton is
// written by the tools' skeleton writer, the ".sp" table by the ".sp" writer, and both reach the game
// through the skeletal readers of the editor data.
#include <gtest/gtest.h>

#include <cmath>

#include "SkeletonJsonWriter.h"
#include "SpWriter.h"
#include "anim_fixture.h"
#include "engine/skeleton/SkeletonJson.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/animation/Spine.h"
#include "qelCore/animation/SpineAniPlayer.h"
#include "qelCore/component/editorData/DefaultAnimationLoader.h"
#include "qelCore/component/editorData/SpineAnimationData.h"

namespace {

using fw::SpFile;
using fw::SpineAnimationData;

tools::SkelAttachment box(const std::string& slot, const std::string& name, std::vector<float> vertices) {
    tools::SkelAttachment a;
    a.slot = slot;
    a.name = name;
    a.type = "boundingbox";
    a.vertices = std::move(vertices);
    return a;
}

// "hero": a root bone with a hit box; skins "default" and "red"; "idle" (1 s, an event at 0.5) and
// "jump" (0.5 s).
tools::SkeletonSpec heroSpec() {
    tools::SkeletonSpec s;
    s.name = "hero";
    tools::SkelBone root;
    root.name = "root";
    s.bones.push_back(root);
    tools::SkelSlot body;
    body.name = "body";
    body.bone = "root";
    body.attachment = "hit";
    s.slots.push_back(body);
    s.skins.push_back({"default", {box("body", "hit", {10, -10, 30, -10, 30, 20, 10, 20})}});
    s.skins.push_back({"red", {box("body", "hit", {0, 0, 5, 0, 5, 5})}});
    s.events.push_back({"step", 7, 0.f, "left"});
    tools::SkelAnimation idle;
    idle.name = "idle";
    idle.duration = 1.f;
    tools::SkelEventKey ev;
    ev.time = 0.5f;
    ev.name = "step";
    idle.events.push_back(ev);
    s.animations.push_back(idle);
    tools::SkelAnimation jump;
    jump.name = "jump";
    jump.duration = 0.5f;
    s.animations.push_back(jump);
    return s;
}

std::shared_ptr<engine::SkeletonData> heroSkeleton() {
    const std::string json = tools::writeSkeletonJson(heroSpec());
    std::string why;
    auto d = engine::readSkeletonJson(json.data(), json.size(), nullptr, &why);
    EXPECT_TRUE(d) << why;
    return d;
}

// Sounds on "idle" at 0 (s0), 0.5 (s1) and 1 (s2); action 0 idle, action 1 jump.
SpFile heroSp() {
    SpFile f;
    f.sounds.push_back(tools::spSounds("idle", {{"0", 0}, {"0.5", 1}, {"1", 2}}));
    f.actions.push_back(tools::spAction("idle", -5, -6, 5, 6, -10, -10, 30, 20));
    f.actions.push_back(tools::spAction("jump"));
    return f;
}

class Skeletal : public animtest::AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        save("ANIMATION/hero.sp", tools::spBytes(heroSp()));
        fw::DefaultAnimationLoader::setSkeletalReaders(
            [this](const std::string& name) -> std::shared_ptr<SpineAnimationData> {
                ++loads;
                if (name != "hero") return nullptr;
                auto data = SpineAnimationData::createWithSkeleton(heroSkeleton());
                data->addSoundTimeLineData(fw::GlobleConfig::getInstance().getSpineAnimationDataPath(name));
                return data;
            },
            [](const SpineAnimationData& d, int action) { return d.getActionDuration(action); });
    }
    void TearDown() override {
        fw::DefaultAnimationLoader::setSkeletalReaders(nullptr, nullptr);
        AnimTest::TearDown();
    }
    // Sounds played since the last call, by table entry ("s0.wav" -> 0).
    std::vector<int> takeSounds() {
        std::vector<int> ids;
        for (const std::string& p : played) {
            const size_t s = p.rfind('s');
            ids.push_back(std::atoi(p.c_str() + s + 1));
        }
        played.clear();
        return ids;
    }
    // "hero" through the facade, in the scene, with its skeletal player.
    fw::SpineAniPlayer* heroPlayer(int action) {
        fw::AniPlayer* a = fw::AniPlayer::create("hero", action, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
        if (!a) return nullptr;
        scene->addChild(a);
        EXPECT_EQ(a->getPlayerType(), 2);
        return dynamic_cast<fw::SpineAniPlayer*>(a->getPlayer());
    }
    int loads = 0;
};

// ---- the ".sp" table ------------------------------------------------------------------------------------

TEST_F(Skeletal, ActionTableAndBoxes) {
    auto data = fw::EditorDataManager::getInstance().getSpineAnimationDataBy("hero");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->getActionCount(), 2);
    EXPECT_EQ(data->getActionNameByIndex(0), "idle");
    EXPECT_EQ(data->getActionNameByIndex(1), "jump");
    for (int unknown : {-1, 2, 32767}) {
        EXPECT_EQ(data->getActionNameByIndex(unknown), "") << unknown;
        EXPECT_EQ(data->getActionDuration(unknown), -1.f) << unknown;
        EXPECT_EQ(data->getCollisionBox(unknown).size.width, 0.f) << unknown;
    }
    EXPECT_EQ(data->getActionIndexByName("jump"), 1);
    EXPECT_EQ(data->getActionIndexByName("nope"), -1);
    EXPECT_FLOAT_EQ(data->getActionDuration(0), 1.f);
    EXPECT_FLOAT_EQ(data->getActionDuration(1), 0.5f);
    const engine::Rect c = data->getCollisionBox(0), a = data->getAttackBox(0);
    EXPECT_EQ(c.origin.x, -10.f);
    EXPECT_EQ(c.origin.y, -10.f);
    EXPECT_EQ(c.size.width, 40.f);
    EXPECT_EQ(c.size.height, 30.f);
    EXPECT_EQ(a.size.width, 10.f);
    EXPECT_EQ(a.size.height, 12.f);
    // the sound timeline (type 101) hangs on "idle" only
    const engine::SkeletalAnimation* idle = data->skeletonData->findAnimation("idle");
    int sound = 0;
    for (const auto& t : idle->getTimelines())
        if (auto* s = dynamic_cast<const fw::SoundTimeline*>(t.get())) {
            ++sound;
            EXPECT_EQ(s->getType(), 101);
            EXPECT_EQ(s->getFrames().size(), 3u);
        }
    EXPECT_EQ(sound, 1);
    // the cache shares one description
    EXPECT_EQ(fw::EditorDataManager::getInstance().getSpineAnimationDataBy("hero"), data);
    EXPECT_EQ(loads, 1);
}

TEST_F(Skeletal, TruncatedOrCorruptFilesAreRefusedWhole) {
    const std::vector<uint8_t> good = tools::spBytes(heroSp());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {0}});
    for (size_t cut : {size_t(3), size_t(9), good.size() / 2, good.size() - 1})
        cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + long(cut))});
    cases.push_back({"sound count past the end", {0x7f, 0xff, 0, 0}});
    cases.push_back({"action count past the end", {0, 0, 0x7f, 0xff, 0, 0}});
    cases.push_back({"name longer than the file", {0, 1, 0xff, 0xff, 'a'}});
    for (const Case& c : cases) {
        auto data = SpineAnimationData::createWithSkeleton(heroSkeleton());
        logged.clear();
        EXPECT_FALSE(data->addSpData(c.bytes.data(), c.bytes.size(), "hero.sp")) << c.what;
        EXPECT_EQ(data->getActionCount(), 0) << c.what;
        ASSERT_FALSE(logged.empty()) << c.what;
        EXPECT_NE(logged.back().find("LoadFile :hero.sp Failed!"), std::string::npos) << logged.back();
        for (const auto& t : data->skeletonData->findAnimation("idle")->getTimelines())
            EXPECT_EQ(dynamic_cast<const fw::SoundTimeline*>(t.get()), nullptr) << c.what;
    }
    // negative counts read as none; a sound animation the skeleton lacks is dropped with a warning
    auto data = SpineAnimationData::createWithSkeleton(heroSkeleton());
    const std::vector<uint8_t> negative = {0xff, 0xff, 0xff, 0xfe};
    EXPECT_TRUE(data->addSpData(negative.data(), negative.size(), "neg.sp"));
    EXPECT_EQ(data->getActionCount(), 0);
    SpFile f;
    f.sounds.push_back(tools::spSounds("fly", {{"0", 0}}));
    const std::vector<uint8_t> bytes = tools::spBytes(f);
    logged.clear();
    EXPECT_TRUE(data->addSpData(bytes.data(), bytes.size(), "fly.sp"));
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("\"fly\""), std::string::npos);
    // a corrupt file on disk: the skeleton still plays, without actions
    std::vector<uint8_t> cut(good.begin(), good.begin() + 5);
    save("ANIMATION/hero.sp", cut);
    fw::EditorDataManager::getInstance().clearAnimationCaches();
    auto broken = fw::EditorDataManager::getInstance().getSpineAnimationDataBy("hero");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->getActionCount(), 0);
}

// ---- the sound timeline ---------------------------------------------------------------------------------

TEST_F(Skeletal, SoundTimelinePlaysEveryFrameOncePerPass) {
    struct Step {
        float dt;
        std::vector<int> sounds;
    };
    struct Case {
        const char* what;
        float rate;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"rate 1",
         1.f,
         {{0.25f, {}},           // the frame at 0.0 played as the animation started
          {0.25f, {1}},          // exactly on the current time
          {0.25f, {}},           // exactly on the previous time: already played
          {0.5f, {2, 0}},        // a wrap: (0.75, 1] and [0, 0.25]
          {2.5f, {0, 1, 2}},     // a long frame over several loops: each once
          {0.f, {}}}},
        {"rate 2", 2.f, {{0.375f, {1}}, {0.25f, {2, 0}}}},
        {"rate 0.5", 0.5f, {{0.5f, {}}, {0.5f, {1}}, {1.f, {2, 0}}}},
    };
    auto data = fw::EditorDataManager::getInstance().getSpineAnimationDataBy("hero");
    ASSERT_TRUE(data);
    for (const Case& c : cases) {
        engine::RefPtr<fw::SkeletonAnimation> node(fw::SkeletonAnimation::createWithSpineData(data));
        ASSERT_TRUE(node);
        node->setTimeScale(c.rate);
        takeSounds();
        node->setAnimation(0, "idle", true);  // the start is in the first window: the frame at 0.0
        EXPECT_EQ(takeSounds(), std::vector<int>({0})) << c.what;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            node->update(c.steps[i].dt);
            EXPECT_EQ(takeSounds(), c.steps[i].sounds) << c.what << " step " << i;
        }
    }
}

// ---- fw::Spine ------------------------------------------------------------------------------------------

TEST_F(Skeletal, ListenersArriveNextTickWithCopies) {
    fw::Spine* spine = fw::Spine::create("hero");
    ASSERT_TRUE(spine);
    EXPECT_EQ(fw::Spine::create("nobody"), nullptr);
    scene->addChild(spine);
    std::vector<std::string> calls;
    spine->setCompleteListener([&](const fw::SpineTrackInfo& t) { calls.push_back("complete " + t.animationName); },
                               [&](engine::TrackEntry* e) { calls.push_back("now " + e->getAnimation()->getName()); });
    spine->setEndListener([&](const fw::SpineTrackInfo& t) { calls.push_back("end " + t.animationName); });
    spine->setEventListener([&](const fw::SpineTrackInfo& t, const fw::SpineEventInfo& e) {
        calls.push_back("event " + e.name + " " + std::to_string(e.intValue) + " " + e.stringValue + " on " +
                        t.animationName + " track " + std::to_string(t.trackIndex));
    });
    tick();
    ASSERT_TRUE(spine->setAnimation(0, "idle", false));
    EXPECT_EQ(spine->setAnimation(1, "nope", false), nullptr);
    spine->getSkeletonAnimation()->update(0.6f);
    EXPECT_TRUE(calls.empty());  // the event is queued, not called inside the update
    tick();
    EXPECT_EQ(calls, std::vector<std::string>({"event step 7 left on idle track 0"}));
    calls.clear();
    spine->getSkeletonAnimation()->update(0.5f);
    EXPECT_EQ(calls, std::vector<std::string>({"now idle"}));  // the immediate function runs at once
    tick();
    EXPECT_EQ(calls, std::vector<std::string>({"now idle", "complete idle"}));
    calls.clear();
    spine->setAnimation(0, "jump", true);  // replaces idle: its end comes next tick
    tick();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "end idle");
}

TEST_F(Skeletal, NoCallbackAfterTheNodeIsGone) {
    int calls = 0;
    {
        fw::Spine* spine = fw::Spine::create("hero");
        ASSERT_TRUE(spine);
        scene->addChild(spine);
        tick();  // the node is owned by the scene only
        spine->setCompleteListener([&](const fw::SpineTrackInfo&) { ++calls; });
        spine->setEventListener([&](const fw::SpineTrackInfo&, const fw::SpineEventInfo&) { ++calls; });
        spine->setEndListener([&](const fw::SpineTrackInfo&) { ++calls; });
        spine->setAnimation(0, "idle", false);
        spine->getSkeletonAnimation()->update(1.5f);  // event and completion queued
        spine->removeFromParentAndCleanup(true);      // the node dies before the next tick
    }
    tick(3);
    EXPECT_EQ(calls, 0);
}

// ---- fw::SpineAniPlayer through the facade --------------------------------------------------------------

std::string current(fw::SpineAniPlayer* p) {
    engine::TrackEntry* e = p->getSkeleton() ? p->getSkeleton()->getCurrent(0) : nullptr;
    return e && e->getAnimation() ? e->getAnimation()->getName() : "";
}

TEST_F(Skeletal, FacadeBuildsTheSkeletalPlayerAndSwitchesActions) {
    fw::SpineAniPlayer* p = heroPlayer(0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getActionCount(), 2);
    EXPECT_EQ(current(p), "idle");
    p->setActionID(1, false, 0);
    EXPECT_EQ(current(p), "jump");
    p->setActionID(7, false, 0);  // no such action: the animation plays on
    EXPECT_EQ(current(p), "jump");
    EXPECT_EQ(p->getAttackBox().size.width, 0.f);
    p->setActionID(0, false, 0);
    EXPECT_EQ(p->getCollisionBox().size.width, 40.f);
    tick(5);
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(Skeletal, PlayOnceCallsThePlayOverFunctionOnceAndLoopEveryPass) {
    fw::SpineAniPlayer* p = heroPlayer(1);
    ASSERT_TRUE(p);
    int nulls = 0, entries = 0;
    p->setPlayOverFunction([&](void* e) { ++(e ? entries : nulls); });
    for (int i = 0; i < 10; ++i) p->getSkeleton()->update(0.25f);  // 2.5 s of a 0.5 s loop
    EXPECT_EQ(nulls, 0);
    EXPECT_GE(entries, 4);
    entries = 0;
    p->setPlayState(fw::ANI_PLAY_ONCE, true);  // keeps the function; once per run, with null
    for (int i = 0; i < 10; ++i) p->getSkeleton()->update(0.25f);
    EXPECT_EQ(nulls, 1);
    EXPECT_EQ(entries, 0);
    EXPECT_TRUE(p->isPlayOverNotified());
    p->setActionID(1, true, 0);  // a new run reports again
    for (int i = 0; i < 10; ++i) p->getSkeleton()->update(0.25f);
    EXPECT_EQ(nulls, 2);
}

TEST_F(Skeletal, RateAndFreezeFrames) {
    fw::SpineAniPlayer* p = heroPlayer(0);
    ASSERT_TRUE(p);
    tick();
    auto trackTime = [&] { return p->getSkeleton()->getCurrent(0)->getTrackTime(); };
    float t0 = trackTime();
    tick(6);
    const float normal = trackTime() - t0;
    EXPECT_NEAR(normal, 6.f / 60.f, 1e-4);
    p->setPlayRate(2.f);
    t0 = trackTime();
    tick(6);
    EXPECT_NEAR(trackTime() - t0, 2 * normal, 1e-4);
    p->setPlayRate(1.f);
    tick();
    p->setExDuration(3);  // holds for 2 x 3 drawn frames
    int held = 0;
    for (int i = 0; i < 10; ++i) {
        t0 = trackTime();
        tick();
        if (trackTime() == t0) ++held;
    }
    EXPECT_EQ(held, 6);
}

// The polygons are the root bone's position plus its scale times (vertex - position); the flip of the
// skeleton does not enter.
TEST_F(Skeletal, CollisionPolygonsFollowTheRootBoneAndSkinComesFromTheI18nKey) {
    fw::SpineAniPlayer* p = heroPlayer(0);
    ASSERT_TRUE(p);
    tick();
    std::vector<fw::BaseAniPlayer::Polygon> polys = p->getCollisionPolygons("");
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(polys[0].size(), 4u);
    EXPECT_EQ(polys[0][0], engine::Vec2(10, -10));
    EXPECT_EQ(polys[0][2], engine::Vec2(30, 20));
    EXPECT_TRUE(p->getCollisionPolygons("other").empty());
    p->setFlippedX(true);
    tick();
    polys = p->getCollisionPolygons("hit");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0][0], engine::Vec2(10, -10));
    EXPECT_EQ(polys[0][2], engine::Vec2(30, 20));

    p->setI18nFunc(nullptr, "red");
    ASSERT_TRUE(p->getSkeleton()->getSkeleton()->getSkin());
    EXPECT_EQ(p->getSkeleton()->getSkeleton()->getSkin()->getName(), "red");
    tick();
    polys = p->getCollisionPolygons("");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].size(), 3u);  // the red skin's box
    // a player built later shows the skin too; an unknown key leaves the skin as it is
    p->setActionID(1, false, 0);
    EXPECT_EQ(p->getSkeleton()->getSkeleton()->getSkin()->getName(), "red");
}

}  // namespace
