// The clip animation player and the facade: sequence timing by play state and type, orientation codes
// under mirroring, tint and blending, the sound-once rule, actions outside the table, suits and language
// paths, the deferred switch to another animation, and the choice of kind by file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim_fixture.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/animation/ClipAniPlayer.h"

namespace {

using animtest::AnimTest;
using fw::AniPlayer;
using fw::BaseAniPlayer;
using fw::ClipAniPlayer;

// "walk": image 0 plain.png (suits walk_gold, walk_ice), image 1 glow.png (additive).
// Action 0: four sequences of pictures 0,1,0,1 with durations 2,3,1,2 and sounds 0,1,-1,2.
// Action 1: one sequence. Action 2: no sequences.
std::vector<uint8_t> walkClip() {
    tools::ActorBuilder b;
    const int plain = b.image("plain.png", {"walk_gold", "walk_ice"});
    const int glow = b.image("glow.png");
    const int c0 = b.clip(plain, 0, 0, 30, 12);
    const int c1 = b.clip(glow, 0, 0, 8, 8);
    const int tint = b.effect(0, 100, 100, 0x80FF0000u);
    const int p0 = b.picture({tools::actorLayer(c0, 10, 5, 0)});
    const int p1 = b.picture({tools::actorLayer(c0, 0, 0, 0, tint), tools::actorLayer(c1, 20, 4, 0)});
    b.action({tools::actorSequence(p0, 2, 0), tools::actorSequence(p1, 3, 1), tools::actorSequence(p0, 1, -1),
              tools::actorSequence(p1, 2, 2)});
    b.action({tools::actorSequence(p0, 1)});
    b.action({});
    return b.bytes();
}

std::vector<uint8_t> jumpClip() {
    tools::ActorBuilder b;
    const int c = b.clip(b.image("plain.png"), 0, 0, 4, 4);
    const int p = b.picture({tools::actorLayer(c, 0, 0), tools::actorLayer(c, 4, 0), tools::actorLayer(c, 8, 0)});
    b.action({tools::actorSequence(p, 1)});
    return b.bytes();
}

class ClipPlayer : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        savePicture("plain.png", 32, 16, 0xFFFFFFFFu);
        savePicture("glow.png", 8, 8, 0xFFFFFFFFu);
        savePicture("walk_gold.png", 32, 16, 0xFFFFFFFFu);
        saveClip("walk", walkClip());
        saveClip("jump", jumpClip());
        saveClip("both", jumpClip());
        save("ANIMATION/both.sp", {1});
        save("ANIMATION/sponly.sp", {1});
        save("ANIMATION/broken.actor", {1, 2, 3});
    }
    ClipAniPlayer* walk(int action = 0, fw::AniPlayState state = fw::ANI_PLAY_LOOP,
                        fw::AniPlayType type = fw::ANI_PLAY_FORWARD, bool self = false) {
        ClipAniPlayer* p = ClipAniPlayer::create(classId("walk"), action, 0, self, state, type);
        EXPECT_NE(p, nullptr);
        return p;
    }
    static std::string textureKey(engine::Sprite* s) {
        return engine::TextureCache::getInstance().getKeyForTexture(s->getTexture());
    }
};

// Sequence after each of ten steps for every play state and type; the play-over function's calls.
TEST_F(ClipPlayer, SequenceTimingByStateAndType) {
    struct Case {
        fw::AniPlayState state;
        fw::AniPlayType type;
        std::vector<int> sequences;
        int playOverCalls;
        std::vector<int> overAt;  // steps after which the function had been called (1-based)
    };
    const std::vector<Case> cases = {
        {fw::ANI_PLAY_ONCE, fw::ANI_PLAY_FORWARD, {0, 1, 1, 1, 2, 3, 3, 3, 3, 3}, 1, {8}},
        {fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD, {0, 1, 1, 1, 2, 3, 3, 0, 0, 1}, 0, {}},
        {fw::ANI_PLAY_ONCE, fw::ANI_PLAY_BACKWARD, {3, 2, 1, 1, 1, 0, 0, 0, 0, 0}, 1, {8}},
        {fw::ANI_PLAY_LOOP, fw::ANI_PLAY_BACKWARD, {3, 2, 1, 1, 1, 0, 0, 3, 3, 2}, 0, {}},
        {fw::ANI_PLAY_FINISHED, fw::ANI_PLAY_FORWARD, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 10,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " type " << c.type);
        ClipAniPlayer* p = walk(0, c.state, c.type);
        ASSERT_NE(p, nullptr);
        int calls = 0;
        std::vector<int> overAt;
        int stepNo = 0;
        p->setPlayOverFunction([&](void* arg) {
            EXPECT_EQ(arg, nullptr);
            ++calls;
            overAt.push_back(stepNo);
        });
        std::vector<int> seen;
        for (stepNo = 1; stepNo <= 10; ++stepNo) {
            p->update(1.f / 60);
            seen.push_back(p->getSequenceID());
        }
        EXPECT_EQ(seen, c.sequences);
        EXPECT_EQ(calls, c.playOverCalls);
        EXPECT_EQ(overAt, c.overAt);
    }
}

TEST_F(ClipPlayer, ExtraDurationZeroDurationAndRestart) {
    ClipAniPlayer* p = walk(0, fw::ANI_PLAY_ONCE);
    // sequence 0 lasts 2 steps; with 2 extra steps it lasts 4, the next one its own 3
    p->setExDuration(2);
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
        p->update(0);
        seen.push_back(p->getSequenceID());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 3}));  // duration 1 of sequence 2 advances next step
    EXPECT_EQ(p->getExDuration(), 0);
    // played once to the end: one call; a restart with the same state allows one more
    int calls = 0;
    p->setPlayOverFunction([&](void*) { ++calls; });
    for (int i = 0; i < 5; ++i) p->update(0);
    EXPECT_EQ(calls, 1);
    p->setPlayState(fw::ANI_PLAY_ONCE, true);
    EXPECT_EQ(p->getSequenceID(), 0);
    for (int i = 0; i < 12; ++i) p->update(0);
    EXPECT_EQ(calls, 2);

    // duration 0 advances on every step
    tools::ActorBuilder b;
    const int c = b.clip(b.image("plain.png"), 0, 0, 4, 4);
    const int pic = b.picture({tools::actorLayer(c, 0, 0)});
    b.action({tools::actorSequence(pic, 0), tools::actorSequence(pic, 0), tools::actorSequence(pic, 0)});
    auto data = fw::AnimationData::createWithData(b.bytes().data(), b.bytes().size(), "zero");
    ASSERT_TRUE(data);
    ClipAniPlayer* z = ClipAniPlayer::createWithData(data, -1, 0, 0, false, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
    std::vector<int> zs;
    for (int i = 0; i < 4; ++i) {
        z->update(0);
        zs.push_back(z->getSequenceID());
    }
    EXPECT_EQ(zs, (std::vector<int>{1, 2, 0, 1}));

    // a looping action of one sequence is drawn once and never made dirty again
    ClipAniPlayer* one = walk(1);
    one->update(0);
    for (int i = 0; i < 5; ++i) {
        one->update(0);
        EXPECT_FALSE(one->isDirty());
    }
    // created with sequence 2 and backward: starts on the action's last sequence
    ClipAniPlayer* back = ClipAniPlayer::create(classId("walk"), 0, 2, false, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_BACKWARD);
    EXPECT_EQ(back->getSequenceID(), 3);
}

// A self-updating player steps once per drawn frame and stands still while hidden; one that does not
// update itself steps only when its update runs.
TEST_F(ClipPlayer, StepsPerDrawnFrameOrPerUpdate) {
    ClipAniPlayer* self = walk(0, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD, true);
    AniPlayer* wrapped = AniPlayer::create(walk(0, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD, false));
    scene->addChild(self);
    scene->addChild(wrapped);
    tick(3);
    EXPECT_EQ(self->getStepCount(), 3);
    EXPECT_EQ(wrapped->getPlayer()->getStepCount(), 0);
    self->setVisible(false);
    tick(4);
    EXPECT_EQ(self->getStepCount(), 3);
    wrapped->update(1.f / 60);
    EXPECT_EQ(wrapped->getPlayer()->getStepCount(), 1);
}

// Orientation codes, plain and mirrored (clip 30x12, layer at x 10, y 5): the sprite's mirror flag,
// rotation and centre.
TEST_F(ClipPlayer, OrientationCodesPlainAndMirrored) {
    struct Case {
        int code;
        bool flipped;
        bool mirror;
        float rotation;
        engine::Vec2 centre;
    };
    const std::vector<Case> cases = {
        {0, false, false, 0, {25, -11}},  {1, false, false, 270, {16, -20}}, {2, false, false, 180, {25, -11}},
        {3, false, false, 90, {16, -20}}, {4, false, true, 0, {25, -11}},    {5, false, true, 180, {25, -11}},
        {6, false, true, 90, {16, -20}},  {7, false, true, 270, {16, -20}},  {9, false, false, 0, {25, -11}},
        {0, true, true, 0, {-25, -11}},   {1, true, true, 90, {-16, -20}},   {2, true, true, 180, {-25, -11}},
        {3, true, true, 270, {-16, -20}}, {4, true, false, 0, {-25, -11}},   {5, true, false, 180, {-25, -11}},
        {6, true, false, 270, {-16, -20}}, {7, true, false, 90, {-16, -20}}, {9, true, false, 0, {-25, -11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.flipped ? " mirrored" : ""));
        tools::ActorBuilder b;
        const int clip = b.clip(b.image("plain.png"), 0, 0, 30, 12);
        b.action({tools::actorSequence(b.picture({tools::actorLayer(clip, 10, 5, c.code)}), 1)});
        auto bytes = b.bytes();
        auto data = fw::AnimationData::createWithData(bytes.data(), bytes.size(), "codes");
        ASSERT_TRUE(data);
        ClipAniPlayer* p = ClipAniPlayer::createWithData(data, -1, 0, 0, false, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
        p->setFlippedX(c.flipped);
        p->update(0);
        engine::Sprite* s = p->getLayerSprites().at(0);
        EXPECT_EQ(s->isFlippedX(), c.mirror);
        EXPECT_FLOAT_EQ(s->getRotation(), c.rotation);
        EXPECT_EQ(s->getPosition(), c.centre);
        EXPECT_TRUE(s->isVisible());
    }
}

TEST_F(ClipPlayer, EffectsTintBlendingAndHiddenSlots) {
    tools::ActorBuilder b;
    const int plain = b.image("plain.png");
    const int glow = b.image("glow.png");
    const int c0 = b.clip(plain, 2, 3, 30, 12);
    const int c1 = b.clip(glow, 0, 0, 8, 8);
    const int e = b.effect(15, 150, 50, 0x80FF0000u);
    const int wide = b.picture({tools::actorLayer(c0, 0, 0, 1, e), tools::actorLayer(c1, 0, 0)});
    const int narrow = b.picture({tools::actorLayer(c0, 0, 0, 0, e)});
    b.action({tools::actorSequence(wide, 1), tools::actorSequence(narrow, 1)});
    auto bytes = b.bytes();
    auto data = fw::AnimationData::createWithData(bytes.data(), bytes.size(), "fx");
    ClipAniPlayer* p = ClipAniPlayer::createWithData(data, -1, 0, 0, false, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
    ASSERT_EQ(p->getLayerSprites().size(), 2u);
    p->update(0);
    engine::Sprite* a = p->getLayerSprites()[0];
    engine::Sprite* g = p->getLayerSprites()[1];
    EXPECT_EQ(a->getOpacity(), 128);
    EXPECT_EQ(a->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_FLOAT_EQ(a->getRotation(), 285);  // code 1 (270) + 15
    EXPECT_FLOAT_EQ(a->getScaleX(), 0.5f);    // a quarter turn swaps the effect's scales
    EXPECT_FLOAT_EQ(a->getScaleY(), 1.5f);
    EXPECT_EQ(a->getTextureRect(), engine::Rect(2, 3, 30, 12));
    EXPECT_EQ(a->getBlendFunc(), engine::BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(g->getBlendFunc(), engine::BlendFunc::ADDITIVE);  // glow.png is listed additive
    EXPECT_EQ(g->getOpacity(), 255);
    p->update(0);  // the narrow picture: the second slot is hidden
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(g->isVisible());
    EXPECT_FLOAT_EQ(a->getRotation(), 15);
    // mirrored: the effect turns the other way (360 - 15 as 16-bit degrees)
    p->setFlippedX(true);
    p->setSequenceID(1);
    p->update(0);
    EXPECT_FLOAT_EQ(a->getRotation(), 345);
    // a custom blend replaces the default one, but not the additive listing
    p->setCustomBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    p->setSequenceID(0);
    p->update(0);
    EXPECT_EQ(a->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(g->getBlendFunc(), engine::BlendFunc::ADDITIVE);
}

// A sequence's sound plays when the sequence is entered, not on every redraw of it.
TEST_F(ClipPlayer, SoundPlaysOncePerSequenceEntered) {
    ClipAniPlayer* p = walk(0);
    p->update(0);  // draws sequence 0 (sound 0)
    EXPECT_EQ(played, (std::vector<std::string>{"sounds/s0.wav"}));
    p->setFlippedX(true);  // a redraw of the same sequence
    p->update(0);          // ... and the step that reaches sequence 1
    p->setPlayState(fw::ANI_PLAY_LOOP, false);
    EXPECT_EQ(played.size(), 1u);
    p->update(0);  // draws sequence 1 (sound 1)
    p->setFlippedX(false);
    p->update(0);
    p->update(0);  // reaches sequence 2 (no sound), drawn by the next step
    p->update(0);
    EXPECT_EQ(played, (std::vector<std::string>{"sounds/s0.wav", "sounds/s1.wav"}));
    p->setSequenceID(1);  // entering a sequence again plays it again
    p->update(0);
    EXPECT_EQ(played.size(), 3u);
    p->setEnablePlaySound(false);
    p->setSequenceID(0);
    p->update(0);
    EXPECT_EQ(played.size(), 3u);
}

// An action outside the table or without sequences, or a sequence outside its action, shows nothing and
// does not advance.
TEST_F(ClipPlayer, OutOfRangeActionsHideAndDoNotAdvance) {
    struct Case {
        int action;
        int sequence;  // -1: leave as created
    };
    for (const Case& c : std::vector<Case>{{9, -1}, {-1, -1}, {2, -1}, {0, 7}}) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " sequence " << c.sequence);
        ClipAniPlayer* p = walk(0);
        p->update(0);
        ASSERT_TRUE(p->getLayerSprites()[0]->isVisible());
        const size_t sounds = played.size();
        p->setActionID(c.action, true, 0);
        if (c.sequence >= 0) p->setSequenceID(c.sequence);
        int calls = 0;
        p->setPlayOverFunction([&](void*) { ++calls; });
        p->setPlayState(fw::ANI_PLAY_ONCE, false);
        for (int i = 0; i < 5; ++i) p->update(0);
        for (engine::Sprite* s : p->getLayerSprites()) EXPECT_FALSE(s->isVisible());
        EXPECT_FLOAT_EQ(p->getSequenceTime(), 0.f);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(played.size(), sounds);
    }
}

TEST_F(ClipPlayer, SuitsAndLanguagePaths) {
    ClipAniPlayer* p = walk(0);
    p->update(0);
    EXPECT_EQ(textureKey(p->getLayerSprites()[0]), "vfs/plain.png");
    p->setSuitChange(0, 0);
    EXPECT_EQ(p->getSuitChangeID(0), 0);
    EXPECT_EQ(p->getSuitChangeID(1), -1);
    p->update(0);  // no redraw yet: the suit shows with the next sequence
    EXPECT_EQ(textureKey(p->getLayerSprites()[0]), "vfs/plain.png");
    p->update(0);
    EXPECT_EQ(textureKey(p->getLayerSprites()[0]), "vfs/walk_gold.png");
    p->setSuitChange(0, 5);  // past the image's suits: ignored
    p->setSequenceID(0);
    p->update(0);
    EXPECT_EQ(textureKey(p->getLayerSprites()[0]), "vfs/plain.png");
    p->setSuitChange(0, -1);
    EXPECT_EQ(p->getSuitChangeID(0), -1);

    AniPlayer* w = AniPlayer::create(walk(0));
    std::vector<std::string> asked;
    w->setCheckI18nFunc(
        [&](const std::string& path) {
            asked.push_back(path);
            return path == "vfs/plain.png" ? std::string("vfs/walk_gold.png") : path;
        },
        "ignored");
    w->getPlayer()->update(0);
    EXPECT_EQ(asked, (std::vector<std::string>{"vfs/plain.png"}));
    EXPECT_EQ(textureKey(w->getPlayer()->getLayerSprites()[0]), "vfs/walk_gold.png");
}

// A switch to another animation runs at the next tick; when the player is destroyed before that, the
// queued switch does nothing.
TEST_F(ClipPlayer, DeferredSwitchToAnotherAnimation) {
    ClipAniPlayer* p = walk(0);
    scene->addChild(p);
    ASSERT_EQ(p->getLayerSprites().size(), 2u);
    const auto walkData = p->getAnimationData();
    // the same data switches at once
    p->resetAnimation(fw::AnimationID(classId("walk"), 1));
    EXPECT_EQ(p->getActionID(), 1);
    // other data waits for the queue
    p->resetAnimation(fw::AnimationID(classId("jump"), 0));
    EXPECT_EQ(p->getAnimationData(), walkData);
    tick();
    EXPECT_NE(p->getAnimationData(), walkData);
    EXPECT_EQ(p->getAniID(), classId("jump"));
    EXPECT_EQ(p->getLayerSprites().size(), 3u);
    // unknown animations change nothing
    p->resetAnimation(fw::AnimationID(77, 0));
    tick();
    EXPECT_EQ(p->getAniID(), classId("jump"));

    p->resetAnimation(fw::AnimationID(classId("walk"), 0));
    p->removeFromParentAndCleanup(true);  // the last reference goes: the player is destroyed
    EXPECT_EQ(engine::MainThreadQueue::getInstance().pending(), 1u);
    tick();  // the job runs against a dead player: it must do nothing
    EXPECT_EQ(engine::MainThreadQueue::getInstance().pending(), 0u);
}

// The kind of a name is kept while the search paths stay, and looked for again once they change: a name
// whose files were missing becomes a clip when its file is there under the new paths.
TEST_F(ClipPlayer, ANamesKindIsLookedForAgainWhenTheSearchPathsChange) {
    EXPECT_EQ(BaseAniPlayer::getPlayerTypeByName("late"), 0);
    saveClip("late", jumpClip());
    engine::FileUtils::getInstance().setSearchPaths({tmp.path()});
    EXPECT_EQ(BaseAniPlayer::getPlayerTypeByName("late"), 1);
    EXPECT_EQ(BaseAniPlayer::getPlayerTypeByName("sponly"), 2);
}

TEST_F(ClipPlayer, FacadeChoosesTheKindByFile) {
    EXPECT_EQ(BaseAniPlayer::getPlayerType(fw::AnimationID(classId("walk"), 0)), 1);
    EXPECT_EQ(BaseAniPlayer::getPlayerType(fw::AnimationID(classId("both"), 0)), 1);  // ".actor" first
    EXPECT_EQ(BaseAniPlayer::getPlayerType(fw::AnimationID(classId("sponly"), 0)), 2);
    EXPECT_EQ(BaseAniPlayer::getPlayerType(fw::AnimationID(99, 0)), 0);

    AniPlayer* both = AniPlayer::create(fw::AnimationID(classId("both"), 0));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->getPlayerType(), 1);
    EXPECT_EQ(both->getChildren().size(), 1u);
    // by name: the class number of the name, or -1 when the configuration does not list it
    AniPlayer* byName = AniPlayer::create("jump", 0);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getPlayer()->getAniID(), classId("jump"));

    // an ".sp"-only name builds nothing until the skeletal kind is built in, and says so
    logged.clear();
    EXPECT_EQ(AniPlayer::create(fw::AnimationID(classId("sponly"), 0)), nullptr);
    EXPECT_EQ(AniPlayer::create("sponly", 0), nullptr);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("sponly"), std::string::npos);
    // an unknown number, a missing name and a corrupt file build nothing
    EXPECT_EQ(AniPlayer::create(fw::AnimationID(99, 0)), nullptr);
    EXPECT_EQ(AniPlayer::create("nothing", 0), nullptr);
    EXPECT_EQ(AniPlayer::create("broken", 0), nullptr);
    EXPECT_EQ(AniPlayer::create(static_cast<BaseAniPlayer*>(nullptr)), nullptr);
}

// A stand-in of the skeletal kind, to switch kinds.
class FakeSkeletal : public BaseAniPlayer {
public:
    static FakeSkeletal* make() {
        auto* f = new FakeSkeletal();
        f->init();
        f->autorelease();
        return f;
    }
    int getPlayerType() override { return kSkeletalPlayer; }
};

TEST_F(ClipPlayer, ResetAnimationKeepsOrReplacesThePlayer) {
    BaseAniPlayer::Kind kind;
    kind.createById = [](int, int, int, bool, fw::AniPlayState, fw::AniPlayType) -> BaseAniPlayer* {
        return FakeSkeletal::make();
    };
    kind.createByName = [](const std::string&, int, int, bool, fw::AniPlayState, fw::AniPlayType) -> BaseAniPlayer* {
        return FakeSkeletal::make();
    };
    BaseAniPlayer::registerSkeletalKind(kind);

    AniPlayer* w = AniPlayer::create(fw::AnimationID(classId("walk"), 0));
    scene->addChild(w);
    BaseAniPlayer* first = w->getPlayer();
    w->resetAnimation(fw::AnimationID(classId("jump"), 0));  // clip to clip: the same player
    EXPECT_EQ(w->getPlayer(), first);
    tick();
    EXPECT_EQ(w->getPlayer()->getAniID(), classId("jump"));

    engine::RefPtr<BaseAniPlayer> old(first);
    w->resetAnimation(fw::AnimationID(classId("sponly"), 0));  // clip to skeletal: a new player
    EXPECT_EQ(w->getPlayerType(), 2);
    EXPECT_FALSE(old->isVisible());          // gone from view in the same frame
    EXPECT_EQ(old->getParent(), w);          // ... and from the tree at the next tick
    tick();
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(w->getChildren().size(), 1u);

    // nothing can be built: the old player goes and no null child is added
    w->resetAnimation(fw::AnimationID(99, 0));
    tick();
    EXPECT_EQ(w->getPlayer(), nullptr);
    EXPECT_EQ(w->getChildren().size(), 0u);
    EXPECT_EQ(w->getPlayerType(), 0);
    EXPECT_EQ(w->getColor(), engine::Color3B::WHITE);
    w->resetAnimation(fw::AnimationID(classId("walk"), 0));  // and a later switch builds again
    EXPECT_EQ(w->getPlayerType(), 1);
    BaseAniPlayer::registerSkeletalKind(BaseAniPlayer::Kind());
}

TEST_F(ClipPlayer, FlagsCloneAndBoxes) {
    ClipAniPlayer* p = walk(0);
    p->update(0);
    EXPECT_FALSE(p->isDirty());
    p->setFlippedX(false);  // already so: not dirty
    EXPECT_FALSE(p->isDirty());
    p->setFlippedX(true);
    EXPECT_TRUE(p->isDirty());

    p->setScale(2.f);
    p->setSuitChange(0, 1);
    AniPlayer* w = AniPlayer::create(p);
    AniPlayer* copy = w->clone(false);
    ASSERT_NE(copy, nullptr);
    BaseAniPlayer* c = copy->getPlayer();
    EXPECT_NE(c, p);
    EXPECT_EQ(c->getAnimationData(), p->getAnimationData());
    EXPECT_TRUE(c->isFlippedX());
    EXPECT_FLOAT_EQ(c->getScaleX(), 2.f);
    EXPECT_EQ(c->getSuitChangeMap(), p->getSuitChangeMap());

    // boxes and zones are outlined on demand; a zone absent from the sequence draws nothing
    p->setShowColAtkBoxRect(true);
    p->setShowCustomZoneBox(3, true, engine::Color4F(0, 0, 1, 1));
    size_t before = p->getChildren().size();
    EXPECT_EQ(before, 2u + 2u + 1u);  // two layer slots, two box outlines, one zone outline
    p->update(0);
    p->setShowCustomZoneBox(3, false, engine::Color4F());
    EXPECT_EQ(p->getChildren().size(), before - 1);
}

}  // namespace
