// Particle groups and layers: building, the end of an effect, restarts, pausing and the spawn limits.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "particle_fixture.h"

namespace {

using namespace ptest;

// A finite emitter: one cycle of 0.25 s, particles living 0.25 s.
fw::ExtendParticleData finite(const std::string& path, bool autoRemove = true) {
    auto d = description(path, 4);
    // The last particle is born by 0.25 s and lives 0.25 s, so the emitter is done after about 0.5
    // s, or 30 ticks. The tests that wait 60 ticks rely on that margin.
    d.loopForever = false;
    d.duration = 0.25f;
    // With true the emitter leaves its layer when it finishes; with false it stays in the layer's
    // map, and the group has to notice the end in another way.
    d.autoRemoveOnFinish = autoRemove;
    d.timeLines[TL::Life] = constant(0.25f);
    return d;
}

class ParticleGroupTest : public ParticleTest {};

TEST_F(ParticleGroupTest, BuildsLayersInNameOrderWithTheirEmitters) {
    fw::ParticleFileContent c;
    fw::ParticleGroupFileRecord g;
    g.name = "fx";
    g.x = 10;
    g.y = 20;
    g.zOrder = 3;
    // The names are given in reverse order on purpose, so that the order of the children can't
    // come from the file.
    for (const char* name : {"zeta", "alpha"}) {
        fw::ParticleLayerFileRecord l;
        l.name = name;
        l.x = 1;
        l.emitters.push_back(fw::ParticleEmitterFileRecord{"e", 5, 6, 7, "", {}});
        g.layers.push_back(l);
        // The description is found by the path group\layer\emitter, so this string has to match
        // the names of the records exactly.
        c.descriptions.push_back(finite(std::string("fx\\") + name + "\\e"));
    }
    c.groups.push_back(g);
    load(c);
    fw::ParticleGroup* fx = mgr().createParticleGroupByName("fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->getParent(), nullptr);
    EXPECT_EQ(fx->getName(), "fx");
    EXPECT_EQ(fx->getPosition(), engine::Vec2(10, 20));
    EXPECT_EQ(fx->getLocalZOrder(), 3);
    EXPECT_EQ(fx->owner, fx);
    ASSERT_EQ(fx->getChildrenCount(), 2u);
    EXPECT_EQ(fx->getChildren()[0]->getName(), "alpha");  // sorted by name, whatever the file order
    EXPECT_EQ(fx->getLayerCount(), 2);
    EXPECT_EQ(fx->getAliveLayers(), 2);
    fw::ParticleLayer* alpha = fx->getLayer("alpha");
    EXPECT_EQ(alpha->namePath, "fx\\alpha");
    EXPECT_EQ(alpha->owner, fx);
    ParticleSystemExtend* e = alpha->getEmitters().at("e");
    EXPECT_EQ(e->namePath, "fx\\alpha\\e");
    EXPECT_EQ(e->owner, fx);
    EXPECT_EQ(e->getPosition(), engine::Vec2(5, 6));
    EXPECT_EQ(e->getLocalZOrder(), 7);
    EXPECT_EQ(e->getTotalParticles(), 4);
    EXPECT_TRUE(fx->isRunning());
    // No debug squares once a file is loaded.
    for (auto* ch : fx->getChildren()) EXPECT_NE(dynamic_cast<fw::ParticleLayer*>(ch), nullptr);
}

TEST_F(ParticleGroupTest, AFireAndForgetGroupLeavesOneTickAfterItsLastEmitter) {
    fw::ParticleFileContent c;
    c.groups.push_back(group("fx", {"a", "b"}));
    c.descriptions.push_back(finite("fx\\l\\a"));
    auto b = finite("fx\\l\\b");
    // With 0.5 s of emission and 0.25 s of life, "b" ends near tick 45, well after "a" near tick
    // 30. The loop's limit of 120 ticks only stops a group that never leaves.
    b.duration = 0.5f;  // the later of the two
    c.descriptions.push_back(b);
    load(c);
    fw::ParticleGroup* fx = mgr().createParticleGroupByName("fx");
    int finished = 0, removed = 0;
    fx->finishCallback = [&](fw::ParticleGroup* g) {
        EXPECT_EQ(g, fx);
        ++finished;
    };
    fx->removeCallback = [&](fw::ParticleGroup*) { ++removed; };
    // Once the group leaves the scene, its parent no longer keeps it alive. This reference does,
    // so that the loop condition and the checks after it can still read the group.
    engine::RefPtr<fw::ParticleGroup> hold(fx);
    scene->addChild(fx);
    fw::ParticleLayer* layer = fx->getLayer("l");
    // Stays at -1 until the emitters are gone, so the block below runs once and records the first
    // such tick.
    int lastEmitterGoneAt = -1;
    for (int t = 1; t <= 120 && fx->getParent(); ++t) {
        tick();
        if (lastEmitterGoneAt < 0 && layer->getEmitters().empty()) {
            lastEmitterGoneAt = t;
            EXPECT_EQ(fx->getParent(), scene) << "still attached on the tick its last emitter went";
            EXPECT_FALSE(fx->isVisible());
            EXPECT_FALSE(fx->isRunning());
        }
        if (!fx->getParent()) {
            // The group hides and stops on the tick its last emitter goes, but its removal runs in
            // the next frame, hence exactly one tick later.
            EXPECT_EQ(t, lastEmitterGoneAt + 1);
        }
    }
    EXPECT_GT(lastEmitterGoneAt, 0);
    EXPECT_EQ(fx->getParent(), nullptr);
    // Each callback must come once, even though finishing and removal fall on different ticks.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(removed, 1);
}

TEST_F(ParticleGroupTest, FinishedGroupsGoAlsoWhenTheirEmittersStay) {
    fw::ParticleFileContent c;
    // Four cases share one scene: an emitter that finishes but stays in its layer, one that loops,
    // a layer without emitters, and a group without layers.
    c.groups.push_back(group("stay", {"e"}));
    c.descriptions.push_back(finite("stay\\l\\e", false));
    c.groups.push_back(group("loop", {"e"}));
    auto looping = description("loop\\l\\e", 4);
    // The short life makes the loop's particles die as early as the finite ones, so only the
    // looping can keep this group alive.
    looping.timeLines[TL::Life] = constant(0.25f);
    c.descriptions.push_back(looping);
    c.groups.push_back(group("empty", {}));
    fw::ParticleGroupFileRecord none;
    none.name = "nolayers";
    c.groups.push_back(none);
    load(c);
    // The references keep the groups readable after they have left the scene.
    engine::RefPtr<fw::ParticleGroup> stay(mgr().createParticleGroupByName("stay"));
    engine::RefPtr<fw::ParticleGroup> loop(mgr().createParticleGroupByName("loop"));
    engine::RefPtr<fw::ParticleGroup> empty(mgr().createParticleGroupByName("empty"));
    engine::RefPtr<fw::ParticleGroup> nolayers(mgr().createParticleGroupByName("nolayers"));
    for (auto* g : {stay.get(), loop.get(), empty.get(), nolayers.get()}) scene->addChild(g);
    EXPECT_FALSE(empty->isRunning());
    tick(2);
    EXPECT_EQ(empty->getParent(), nullptr);  // nothing to play: gone at once
    EXPECT_EQ(nolayers->getParent(), nullptr);
    tick(60);
    EXPECT_EQ(stay->getParent(), nullptr);  // all layers finished
    EXPECT_EQ(loop->getParent(), scene);    // a looping emitter never finishes
    EXPECT_TRUE(loop->isRunning());
}

TEST_F(ParticleGroupTest, ResetRestartsAndPauseTogglesOnce) {
    fw::ParticleFileContent c;
    c.groups.push_back(group("fx", {"e"}));
    c.descriptions.push_back(finite("fx\\l\\e", false));
    load(c);
    // Comes after load(), which resets the manager, and before the group is created and played.
    mgr().setEditorMode(true);  // the editor keeps finished effects, hidden
    engine::RefPtr<fw::ParticleGroup> fx(mgr().createParticleGroupByName("fx"));
    scene->addChild(fx.get());
    tick(60);
    EXPECT_FALSE(fx->isRunning());
    EXPECT_EQ(fx->getParent(), scene);
    fx->setVisible(true);  // shows and restarts
    EXPECT_TRUE(fx->isRunning());
    ParticleSystemExtend* e = fx->getLayer("l")->getEmitters().at("e");
    // A restart sets the emitter's clock back to zero, which is checked before another tick can
    // advance it.
    EXPECT_EQ(e->getElapsed(), 0.f);
    fx->setPauseEmissions(true);
    EXPECT_TRUE(e->isPaused());
    // Resumes the emitter behind the group's back, so the two now disagree. Only then can the next
    // call show that the group compares with its own stored value and leaves the emitters alone.
    e->resumeEmissions();
    fx->setPauseEmissions(true);  // unchanged value: nothing happens
    EXPECT_FALSE(e->isPaused());
    // Brings the group's stored value back to false, so that the following true counts as a change
    // and reaches the emitter again.
    fx->setPauseEmissions(false);
    EXPECT_FALSE(e->isPaused());
    fx->setPauseEmissions(true);
    EXPECT_TRUE(e->isPaused());
}

// The removal of a finished group waits for the next frame; a group reset or shown again before then is
// running again and must stay on its parent.
TEST_F(ParticleGroupTest, AFinishedGroupBroughtBackInItsLastFrameStays) {
    fw::ParticleFileContent c;
    c.groups.push_back(group("fx", {"e"}));
    c.descriptions.push_back(finite("fx\\l\\e", false));
    load(c);
    // Both ways of bringing a group back are tried, each on a new group, since the one from the
    // first pass has been removed by the end of it.
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show ? "setVisible(true)" : "reset");
        engine::RefPtr<fw::ParticleGroup> fx(mgr().createParticleGroupByName("fx"));
        scene->addChild(fx.get());
        // The loop stops on the very tick the group finishes, which is the only frame in which the
        // removal is still pending. The limit of 120 ends it if the group never finishes.
        int t = 0;
        while (fx->isRunning() && ++t < 120) tick();
        ASSERT_FALSE(fx->isRunning());
        ASSERT_EQ(fx->getParent(), scene);  // its removal is posted, not yet run
        if (show) fx->setVisible(true);
        else fx->reset();
        // This tick runs the posted removal, which has to see that the group is running again and
        // leave it attached.
        tick();
        EXPECT_EQ(fx->getParent(), scene);
        EXPECT_TRUE(fx->isRunning());
        // It finishes again and goes this time.
        tick(60);
        EXPECT_EQ(fx->getParent(), nullptr);
    }
}

TEST_F(ParticleGroupTest, DebugMarkersBeforeAFileIsLoaded) {
    // Clears the manager and loads nothing, the state in which the markers are drawn. The group is
    // built straight from an editor record, as there is no file to name it in.
    mgr().reset();
    ParticleSystemExtend::ParticleDebugShowOpacity = 50;
    fw::ParticleGroupEditorData rec;
    rec.name = "g";
    fw::ParticleLayerEditorData l;
    l.name = "l";
    rec.layers["l"] = l;
    engine::RefPtr<fw::ParticleGroup> g(rec.createParticleGroup());
    ASSERT_NE(g.get(), nullptr);
    // The marker is the group's first child, ahead of its layers, and each layer holds its own
    // marker in the same place.
    auto* white = dynamic_cast<engine::LayerColor*>(g->getChildren()[0]);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getContentSize().width, 100.f);
    // A square of 100 placed at -50, -50 is centred on the group's origin.
    EXPECT_EQ(white->getPosition(), engine::Vec2(-50, -50));
    fw::ParticleLayer* layer = g->getLayer("l");
    auto* green = dynamic_cast<engine::LayerColor*>(layer->getChildren()[0]);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->getContentSize().width, 60.f);
    EXPECT_EQ(green->getColor(), engine::Color3B(0, 255, 0));
    // The opacity is static and TearDown does not touch it, so the test puts it back for those
    // that follow.
    ParticleSystemExtend::ParticleDebugShowOpacity = 0;
}

TEST_F(ParticleGroupTest, PlayOnANodeAndTheSpawnEvent) {
    fw::ParticleFileContent c;
    c.groups.push_back(group("fx", {"e"}));
    c.groups.push_back(group("spark", {"e"}));
    auto d = finite("fx\\l\\e");
    fw::EventData ev;
    // The event names the group to spawn in text1. The spawned effect has no events of its own, so
    // the chain ends there.
    ev.id = 1;
    ev.trigger = 0;
    ev.text1 = "spark";
    d.emitterEvents.push_back(ev);
    c.descriptions.push_back(d);
    c.descriptions.push_back(finite("spark\\l\\e"));
    load(c);
    auto* holder = engine::Node::create();
    scene->addChild(holder);
    // An unknown name and a missing node both give null, and neither is an error for the caller to
    // catch.
    EXPECT_EQ(mgr().playParticleGroupOnNode("nope", holder, engine::Vec2()), nullptr);
    EXPECT_EQ(mgr().playParticleGroupOnNode("fx", nullptr, engine::Vec2()), nullptr);
    fw::ParticleGroup* fx = mgr().playParticleGroupOnNode("fx", holder, engine::Vec2(30, 40), 2);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->getParent(), holder);
    tick(2);
    // The spawn event put "spark" beside the effect, one z order above it, tagged as spawned.
    fw::ParticleGroup* spark = nullptr;
    // The spawned group is looked for among the holder's children, not inside the effect: it
    // becomes a sibling.
    for (auto* ch : holder->getChildren())
        if (ch->getName() == "spark") spark = static_cast<fw::ParticleGroup*>(ch);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->getTag(), fw::ExtendParticleDataManager::kSpawnedGroupTag);
    // The effect was played at z order 2, so the spawned group gets 2 + 1 = 3. It also takes the
    // effect's position and a depth one more than its spawner's 0.
    EXPECT_EQ(spark->getLocalZOrder(), 3);
    EXPECT_EQ(spark->getPosition(), engine::Vec2(30, 40));
    EXPECT_EQ(spark->spawnDepth, 1);
}

TEST_F(ParticleGroupTest, AGroupThatSpawnsItselfIsRefused) {
    // "a" pops into "b" where its particles die, "b" pops into "a" again, "c" spawns itself.
    fw::ParticleFileContent c;
    for (const char* n : {"a", "b", "c"}) {
        c.groups.push_back(group(n, {"e"}));
        auto d = description(std::string(n) + "\\l\\e", 2);
        d.continuousEmission = false;
        // A life of 0.1 s is 6 ticks, so the 120 ticks below leave ample time for deaths at every
        // level of the chain.
        d.timeLines[TL::Life] = constant(0.1f);
        // This makes one cycle of two groups, a to b to a, and one group that names itself.
        d.deathEffectName = std::string(n) == "a" ? "b" : (std::string(n) == "b" ? "a" : "c");
        c.descriptions.push_back(d);
    }
    load(c);
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, const std::string& l) { logged.push_back(l); });
    auto* holder = engine::Node::create();
    scene->addChild(holder);
    mgr().playParticleGroupOnNode("a", holder, engine::Vec2());
    mgr().playParticleGroupOnNode("c", holder, engine::Vec2());
    int deepest = 0, groups = 0;
    // Walks the whole tree under the holder, because spawned groups may sit at any depth. It is a
    // std::function so that the lambda can call itself by name.
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (auto* g = dynamic_cast<fw::ParticleGroup*>(n)) {
            ++groups;
            deepest = std::max(deepest, g->spawnDepth);
            if (g->getName() == "c") {
                EXPECT_EQ(g->spawnDepth, 0);
            }
        }
        for (auto* ch : n->getChildren()) walk(ch);
    };
    tick(120);
    walk(holder);
    engine::setLogSink(nullptr);
    EXPECT_EQ(deepest, 1);  // "b" inside "a", nothing further
    // Beyond the two groups played by hand, at least one "b" must exist, or a depth of 1 would
    // prove nothing.
    EXPECT_GT(groups, 2);
    int refusals = 0;
    // The comparison adds 1 for each matching message. Each emitter has two particles, so a
    // message for every dying particle would give more than 2.
    for (auto& l : logged) refusals += l.find("would spawn itself again") != std::string::npos;
    EXPECT_EQ(refusals, 2);  // once for "a", once for "c"
}

TEST_F(ParticleGroupTest, HugeChildTreesAreNotBuilt) {
    fw::ParticleFileContent c;
    auto g = group("big", {"p"});
    fw::ParticleEmitterFileRecord child{"c", 0, 0, 0, "", {}};
    // The grandchild has to be added before the child is pushed into the group below, because
    // push_back stores a copy.
    child.children.push_back(fw::ParticleEmitterFileRecord{"d", 0, 0, 0, "", {}});
    g.layers[0].emitters[0].children.push_back(child);
    c.groups.push_back(g);
    c.descriptions.push_back(description("big\\l\\p", 100));
    // Each particle of a parent gets its own child system: 100 of "p" need 100 systems "c", which
    // is allowed, but the 100 particles in each of those would need 10,000 systems "d".
    c.descriptions.push_back(description("big\\l\\p\\c", 100));  // 100 x 100 grandchildren
    c.descriptions.push_back(description("big\\l\\p\\c\\d", 10));
    load(c);
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, const std::string& l) { logged.push_back(l); });
    engine::RefPtr<fw::ParticleGroup> fx(mgr().createParticleGroupByName("big"));
    engine::setLogSink(nullptr);
    ParticleSystemExtend* p = fx->getLayer("l")->getEmitters().at("p");
    ASSERT_EQ(p->getChildEmitters().count("c"), 1u);
    EXPECT_EQ(p->getChildEmitters().at("c").size(), 100u);
    // Only the level that goes over the limit is dropped: the 100 systems stay, and none of them
    // has even an empty entry for "d".
    for (auto* k : p->getChildEmitters().at("c")) EXPECT_EQ(k->getChildEmitters().count("d"), 0u);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("child systems"), std::string::npos);
}

}  // namespace
