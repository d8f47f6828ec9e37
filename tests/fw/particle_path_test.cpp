// Motion paths of effect nodes: the chain of steps, eases, repetitions, events and the editor's path text.
#include <gtest/gtest.h>

#include <set>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "particle_fixture.h"

namespace {

using namespace ptest;

// Runs motion paths on real nodes: path data is loaded into the manager, started by name on a
// group in the scene, and followed by ticking the clock and reading position, rotation and scale.
// A path begins from the node's origin, and its moves are relative, so expected positions are sums
// of origin, offsets and targets. Loading resets the manager, so a test loads its paths together
// and sets its event handlers afterwards. The last two tests need no scene: they check the
// editor's path text and the wrapping of actions in eases.
fw::PathPointData straight(float x, float y, float d) {
    fw::PathPointData p;
    p.moveKind = 0;
    p.target = engine::Vec3(x, y, 0);
    p.duration = d;
    return p;
}

class ParticlePath : public ParticleTest {
protected:
    // A second call would discard the paths of the first, because load() resets the manager.
    void loadPaths(const std::vector<fw::PathData>& paths) {
        fw::ParticleFileContent c;
        c.paths = paths;
        load(c);
    }
    fw::ParticleGroup* node(float x, float y) {
        fw::ParticleGroup* g = fw::ParticleGroup::create();
        // A path starts from this origin, not from the node's current position, so the tests set
        // it here instead of calling setPosition().
        g->origin = engine::Vec3(x, y, 0);
        scene->addChild(g);
        return g;
    }
};

TEST_F(ParticlePath, APathRunsItsChain) {
    fw::PathData p;
    p.name = "chain";
    p.repeatCount = 1;
    p.startOffset = engine::Vec3(5, 0, 0);
    p.points.push_back(straight(100, 0, 0.5f));
    fw::PathPointData bez;
    bez.moveKind = 1;
    bez.duration = 0.5f;
    bez.target = engine::Vec3(0, 100, 0);
    bez.control1 = engine::Vec3(0, 30, 0);
    bez.control2 = engine::Vec3(0, 70, 0);
    p.points.push_back(bez);
    loadPaths({p});
    auto* n = node(10, 20);
    mgr().runPathToNode("chain", n);
    // The start is applied at once, before any tick: origin 10, 20 plus offset 5, 0 gives 15, 20.
    EXPECT_EQ(n->getPosition(), engine::Vec2(15, 20));
    EXPECT_NE(n->getActionByTag(fw::ExtendParticleDataManager::kPathActionTag), nullptr);
    // Half a second is 30 ticks, and the first tick only starts the action at time zero, hence 31.
    // The move by 100 ends at x = 115, and the curve has not yet changed y.
    tick(31);
    EXPECT_NEAR(n->getPositionX(), 115.f, 0.01f);
    EXPECT_NEAR(n->getPositionY(), 20.f, 0.01f);
    tick(31);
    EXPECT_NEAR(n->getPositionX(), 115.f, 0.01f);
    // The curve's points are relative to where the first step ended: 20 + 100 = 120, with x
    // unchanged.
    EXPECT_NEAR(n->getPositionY(), 120.f, 0.01f);
    EXPECT_EQ(n->getActionByTag(fw::ExtendParticleDataManager::kPathActionTag), nullptr);
}

TEST_F(ParticlePath, EasesKindsAndRepeats) {
    fw::PathData noMove;
    noMove.name = "nomove";
    noMove.repeatCount = 1;
    // The target is 50 in both steps, so a move that was not dropped would show in the final
    // position. The turn and the scaling must still run.
    fw::PathPointData a = straight(50, 0, 0.25f);
    a.moveEase = 31;  // no such ease: the step has no move
    a.rotateOn = true;
    a.rotation = engine::Vec3(0, 0, 90);
    noMove.points.push_back(a);
    fw::PathPointData b = straight(50, 0, 0.25f);
    b.moveKind = 2;  // no move
    b.scaleOn = true;
    b.scale = engine::Vec3(2, 2, 1);
    noMove.points.push_back(b);
    fw::PathData thrice;
    thrice.name = "thrice";
    thrice.repeatCount = 3;
    thrice.points.push_back(straight(10, 0, 0.1f));
    // Copied while "thrice" is complete, so the two paths differ only in the random spread and its
    // redrawing.
    fw::PathData fresh = thrice;
    fresh.name = "fresh";
    fresh.newRandomEachRepeat = true;
    fresh.points[0].targetVar = engine::Vec3(5, 0, 0);
    fw::PathData empty;
    empty.name = "empty";
    empty.repeatCount = 1;
    loadPaths({noMove, thrice, fresh, empty});

    auto* n = node(0, 0);
    mgr().runPathToNode("nomove", n);
    // The two steps take 0.25 s each, 30 ticks in all; 40 leaves a margin.
    tick(40);
    EXPECT_EQ(n->getPosition(), engine::Vec2(0, 0));
    EXPECT_NEAR(n->getRotation(), 90.f, 0.01f);
    EXPECT_NEAR(n->getScaleX(), 2.f, 0.01f);

    auto* r = node(0, 0);
    mgr().runPathToNode("thrice", r);
    tick(30);
    // Relative moves add up over the repetitions: 3 x 10 = 30, not 10 three times over.
    EXPECT_NEAR(r->getPositionX(), 30.f, 0.01f);

    auto* f = node(0, 0);
    mgr().runPathToNode("fresh", f);
    tick(30);
    EXPECT_GT(f->getPositionX(), 15.f);  // three passes of 10 +- 5, each drawn anew
    EXPECT_LT(f->getPositionX(), 45.f);
    // Exactly 30 would mean that the spread had no effect.
    EXPECT_NE(f->getPositionX(), 30.f);

    auto* e = node(7, 8);
    // Position and origin are set apart on purpose: if one of these calls placed the node at its
    // start, it would jump to 7, 8.
    e->setPosition(1, 2);
    mgr().runPathToNode("empty", e);  // a path with no points runs nothing and moves nothing
    mgr().runPathToNode("", e);
    mgr().runPathToNode("unknown", e);
    EXPECT_EQ(e->getPosition(), engine::Vec2(1, 2));
    EXPECT_EQ(e->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(mgr().getPathAction("empty", e), nullptr);
    EXPECT_EQ(mgr().getPathAction("thrice", nullptr), nullptr);
}

TEST_F(ParticlePath, LoopingWithNewValuesStartsEachRepetitionAnew) {
    fw::PathData p;
    p.name = "wobble";
    p.loopForever = true;
    p.newRandomEachRepeat = true;
    p.startVar = engine::Vec3(10, 0, 0);
    // The step moves by nothing, so each different x seen below is a newly drawn start within 10
    // of the origin.
    p.points.push_back(straight(0, 0, 0.1f));
    fw::PathData same = p;
    same.name = "same";
    same.newRandomEachRepeat = false;
    fw::PathData instant = p;
    instant.name = "instant";
    instant.points[0].duration = 0.f;
    loadPaths({p, same, instant});
    auto* n = node(0, 0);
    auto* s = node(0, 0);
    auto* i = node(0, 0);
    mgr().runPathToNode("wobble", n);
    mgr().runPathToNode("same", s);
    mgr().runPathToNode("instant", i);  // a pass of no time plays once rather than looping in one frame
    std::set<float> starts, sameStarts;
    // One second holds about ten passes of 0.1 s. With new values on each repetition more than
    // three starts must appear, while the other path draws once and keeps its start.
    for (int t = 0; t < 60; ++t) {
        tick();
        starts.insert(n->getPositionX());
        sameStarts.insert(s->getPositionX());
    }
    EXPECT_GT(starts.size(), 3u);
    EXPECT_EQ(sameStarts.size(), 1u);
    EXPECT_EQ(i->getNumberOfRunningActions(), 0u);
}

TEST_F(ParticlePath, EventsFireAtTheStartOfTheirStep) {
    fw::PathData p;
    p.name = "ev";
    p.repeatCount = 1;
    p.points.push_back(straight(10, 0, 0.25f));
    fw::PathPointData second = straight(10, 0, 0.25f);
    fw::EventData sound;
    sound.id = 0;
    sound.text2 = "sounds/click.wav";
    fw::EventData spawn;
    spawn.id = 7;
    spawn.value = 3;
    // Both events hang on the second step, which begins after 0.25 s, or 15 ticks.
    second.events = {sound, spawn};
    p.points.push_back(second);
    loadPaths({p});
    std::vector<std::string> fired;
    mgr().setEventHandler(0, [&](int id, const std::string&, int, float, const std::string& t2, engine::Node*,
                                 engine::Node* owner, float x, float y) {
        EXPECT_EQ(owner, nullptr);  // a sound event comes without an owner
        fired.push_back("sound " + t2);
    });
    mgr().setEventHandler(7, [&](int id, const std::string&, int v, float, const std::string&, engine::Node* n,
                                 engine::Node* owner, float x, float y) {
        EXPECT_EQ(owner, n);  // a group is its own owner
        EXPECT_NEAR(x, 10.f, 0.5f);  // where the node is, in its parent's space
        fired.push_back("event " + std::to_string(v));
    });
    auto* n = node(0, 0);
    // Set before the path runs, since the handler compares the owner it is given with the node.
    n->owner = n;
    mgr().runPathToNode("ev", n);
    // At 15 ticks the first step is only just ending and nothing may have fired; two more ticks
    // bring the second step's start, with the events in list order.
    tick(15);
    EXPECT_TRUE(fired.empty());
    tick(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"sound sounds/click.wav", "event 3"}));
    tick(30);
    // The rest of the step passes without firing the events again.
    EXPECT_EQ(fired.size(), 2u);
}

TEST(ParticlePathText, PointsFieldsAndEvents) {
    // Builds a point with the given number of fields: all but the last are values followed by "&",
    // and the events text is the last one. Field 1 is the duration, 4 the target's x and 23 the
    // rotation switch; the others are 0.
    auto point = [](int fields, const std::string& events) {
        std::string s;
        for (int i = 0; i < fields - 1; ++i) s += (i == 1 ? "0.5" : (i == 4 ? "12" : (i == 23 ? "1" : "0"))) + std::string("&");
        return s + events;
    };
    fw::PathData p;
    // An event takes five pieces: id, text1, value, value2, text2. The ten pieces of the first
    // point thus make two events, the second of them starting at "1#c".
    p.parseStringToPathPointData(point(48, "0#a#1#2.5#b#1#c#2#3#d") + "|" + point(47, "") + "|" +
                                 point(48, "1#x#2#3") + "|" + point(48, ""));
    ASSERT_EQ(p.points.size(), 3u);  // the 47-field point is skipped
    EXPECT_FLOAT_EQ(p.points[0].duration, 0.5f);
    EXPECT_FLOAT_EQ(p.points[0].target.x, 12.f);
    EXPECT_TRUE(p.points[0].rotateOn);
    ASSERT_EQ(p.points[0].events.size(), 2u);
    EXPECT_EQ(p.points[0].events[1].text1, "c");
    EXPECT_FLOAT_EQ(p.points[0].events[0].value2, 2.5f);
    // Index 1 is the third point of the text, because the skipped one leaves no gap.
    EXPECT_TRUE(p.points[1].events.empty());  // 4 pieces are no event
    EXPECT_TRUE(p.points[2].events.empty());
}

TEST(ParticleEase, EveryKnownEaseWrapsAndOthersAreRefused) {
    using M = fw::ExtendParticleDataManager;
    engine::RefPtr<engine::ActionInterval> move(engine::MoveBy::create(1.f, engine::Vec2(1, 0)));
    // Ease 0 means no ease and gives back the very action passed in, without a wrapper.
    EXPECT_EQ(M::createEaseAction(0, move.get()), move.get());
    // The same action is wrapped 30 times, which works because the reference above keeps it alive
    // throughout.
    for (int e = 1; e <= 30; ++e) {
        auto* eased = dynamic_cast<engine::ActionEase*>(M::createEaseAction(e, move.get()));
        ASSERT_NE(eased, nullptr) << e;
        EXPECT_EQ(eased->getInnerAction(), move.get());
    }
    EXPECT_EQ(M::createEaseAction(31, move.get()), nullptr);
    EXPECT_EQ(M::createEaseAction(-1, move.get()), nullptr);
    EXPECT_EQ(M::createEaseAction(1, nullptr), nullptr);
    auto* elastic = dynamic_cast<engine::ActionEase*>(M::createEaseAction(14, move.get()));
    EXPECT_FLOAT_EQ(elastic->getParam(), 0.3f);
    // This test has no fixture to clean up after it, so it releases the wrappers itself.
    engine::AutoreleasePool::current().clear();
}

}  // namespace
