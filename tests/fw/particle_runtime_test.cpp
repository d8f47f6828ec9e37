// The particle runtime on a fixed step and a fixed seed: emission schedules, cycles and loops, time-line
// reads, the event windows, zero life and zero spans, child emitters and death effects.
#include <gtest/gtest.h>

#include <map>

#include "particle_fixture.h"

namespace {

using namespace ptest;

// Steps of 1/8 s keep every sum exact in binary.
constexpr float kStep = 0.125f;

class ParticleRuntime : public ParticleTest {
protected:
    // Loads one description under "g\l\e" (with a group) and returns an unattached, bound emitter.
    ParticleSystemQuadExtend* bound(const fw::ExtendParticleData& d) {
        fw::ParticleFileContent c;
        c.groups.push_back(group("g", {"e"}));
        c.descriptions.push_back(d);
        load(c);
        ParticleSystemQuadExtend* e = ParticleSystemQuadExtend::create();
        e->namePath = d.editorName;
        EXPECT_TRUE(e->initWithExtendParticalDataNamePath(d.editorName));
        keep_.push_back(e);
        return e;
    }
    std::vector<int> counts(ParticleSystemExtend* e, int steps) {
        std::vector<int> out;
        for (int i = 0; i < steps; ++i) {
            e->update(kStep);
            EXPECT_TRUE(allFinite(*e)) << "step " << i;
            out.push_back(e->getParticleCount());
        }
        return out;
    }
    std::vector<engine::RefPtr<ParticleSystemExtend>> keep_;
};

TEST_F(ParticleRuntime, ContinuousEmissionFollowsTheRate) {
    // 8 particles a life of 2 s: 4 a second, one every other step of 1/8 s; the first step emits one.
    auto d = description("g\\l\\e", 8);
    d.timeLines[TL::Life] = constant(2.f);
    d.duration = 100.f;
    auto* e = bound(d);
    EXPECT_EQ(counts(e, 12), (std::vector<int>{1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6}));
    EXPECT_FLOAT_EQ(e->getEmissionRate(), 4.f);
}

TEST_F(ParticleRuntime, ContinuousEmissionNeverPassesTheCapacity) {
    auto d = description("g\\l\\e", 3);
    d.timeLines[TL::Life] = constant(0.5f);
    d.duration = 100.f;
    auto* e = bound(d);
    for (int n : counts(e, 40)) EXPECT_LE(n, 3);
    // A very large step fills the free slots and no more.
    e->resetSystem();
    e->update(50.f);
    EXPECT_LE(e->getParticleCount(), 3);
}

TEST_F(ParticleRuntime, BurstsComeEveryIntervalOrEveryStep) {
    auto d = description("g\\l\\e", 12);
    d.continuousEmission = false;
    d.duration = 100.f;
    d.timeLines[TL::Life] = constant(10.f);
    d.timeLines[TL::EmissionCount] = constant(4.f);
    d.timeLines[TL::BurstInterval] = constant(0.5f);
    auto* e = bound(d);
    EXPECT_EQ(counts(e, 16), (std::vector<int>{0, 0, 0, 0, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 12, 12}));
    // Without an interval every step refills the free slots.
    d.timeLines.erase(TL::BurstInterval);
    d.timeLines[TL::EmissionCount] = constant(5.f);
    d.totalParticles = 5;
    auto* f = bound(d);
    EXPECT_EQ(counts(f, 3), (std::vector<int>{5, 5, 5}));
}

TEST_F(ParticleRuntime, CyclesAndLoopsThenFinishOnce) {
    // Two cycles of 1 s; one particle at a time, each living 0.25 s.
    auto d = description("g\\l\\e", 2);
    d.loopForever = false;
    d.loopCount = 2;
    d.duration = 1.f;
    d.timeLines[TL::Life] = constant(0.25f);
    d.timeLines[TL::EmissionCount] = constant(1.f);
    auto* e = bound(d);
    int finished = 0;
    e->finishCallback = [&] { ++finished; };
    int emitted = 0, last = 0;
    for (int i = 0; i < 40; ++i) {
        e->update(kStep);
        if (e->getParticleCount() > last) emitted += e->getParticleCount() - last;
        last = e->getParticleCount();
        if (i == 7) {
            EXPECT_FALSE(e->isPaused());
        }
        if (i == 8) {
            EXPECT_EQ(e->getLoopsDone(), 1);
        }
    }
    EXPECT_EQ(e->getLoopsDone(), 2);
    EXPECT_TRUE(e->isPaused());
    EXPECT_EQ(e->getParticleCount(), 0);
    EXPECT_EQ(finished, 1);
    // 4 a second: the first cycle emits at steps 1 (its first step), 4, 6 and 8; the rate's counter carries
    // into the second cycle, which emits at steps 10, 12, 14, 16 and 18.
    EXPECT_EQ(emitted, 9);
    // Stopped emitters keep their particles to the end of their lives and never finish.
    auto d2 = description("g\\l\\e", 4);
    d2.loopForever = false;
    d2.timeLines[TL::Life] = constant(1.f);
    auto* s = bound(d2);
    s->update(kStep);
    s->update(kStep);
    const int alive = s->getParticleCount();
    ASSERT_GT(alive, 0);
    int sFinished = 0;
    s->finishCallback = [&] { ++sFinished; };
    s->stopSystem();
    s->update(kStep);
    EXPECT_EQ(s->getParticleCount(), alive);
    for (int i = 0; i < 20; ++i) s->update(kStep);
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_EQ(sFinished, 0);
}

TEST(ParticleTimeLine, ValuesAtChosenPercents) {
    TL::TimeLine tri = line({{0.f, 0.f}, {50.f, 10.f}, {100.f, 0.f}});
    TL::TimeLine flat = line({{0.f, 7.f}, {100.f, 7.f}});
    TL::TimeLine one = line({{0.f, 3.f}});
    TL::TimeLine empty;
    TL::TimeLine late = line({{20.f, 4.f}, {100.f, 8.f}});
    struct Case {
        const TL::TimeLine* line;
        float t, span, want;
    } cases[] = {
        {&tri, 0.f, 2.f, 0.f},   {&tri, 0.5f, 2.f, 5.f},   {&tri, 1.f, 2.f, 10.f}, {&tri, 1.5f, 2.f, 5.f},
        {&tri, 2.f, 2.f, 0.f},   {&tri, 3.f, 2.f, -10.f},  {&tri, 0.5f, 2.f, 5.f},  // backwards after forwards
        {&flat, 5.f, 1.f, 7.f},  {&flat, 0.f, 0.f, 7.f},   {&tri, 1.f, 0.f, 0.f},  // a zero span: the last point
        {&one, 0.3f, 1.f, 3.f},  {&empty, 0.3f, 1.f, 0.f}, {nullptr, 0.3f, 1.f, 0.f},
        {&late, 0.1f, 1.f, 4.f},  // before the first point: its value
        {&tri, std::nanf(""), 1.f, 0.f},
    };
    TL::TimeLineChecker shared;  // one cursor for the whole table, as particles of one system share it
    for (const Case& k : cases) {
        shared.line = k.line;
        if (k.line != &tri) shared.lastIndex = -1;
        const float v = shared.getTimeLineValue(k.t, k.span);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_NEAR(v, k.want, 1e-5f) << "t " << k.t << " span " << k.span;
    }
}

TEST_F(ParticleRuntime, EventsFireOncePerWindow) {
    auto d = description("g\\l\\e", 4);
    d.duration = 1.f;
    d.timeLines[TL::Life] = constant(0.5f);
    for (float at : {0.f, 50.f, 100.f}) {
        fw::EventData ev;
        ev.id = 5;
        ev.trigger = at;
        ev.value = int(at);
        d.emitterEvents.push_back(ev);
    }
    fw::EventData pe;
    pe.id = 6;
    for (float at : {0.f, 50.f}) {
        pe.trigger = at;
        pe.value = int(at);
        d.particleEvents.push_back(pe);
    }
    auto* e = bound(d);
    std::vector<std::string> fired;
    std::map<int, int> particleFires;
    mgr().setEventHandler(5, [&](int, const std::string&, int v, float, const std::string&, engine::Node* n,
                                 engine::Node* owner, float x, float y) {
        EXPECT_EQ(n, e);
        EXPECT_EQ(owner, nullptr);
        EXPECT_EQ(x, 0.f);
        EXPECT_EQ(y, 0.f);
        fired.push_back(std::to_string(v));
    });
    mgr().setEventHandler(6, [&](int, const std::string&, int v, float, const std::string&, engine::Node*,
                                 engine::Node*, float, float) { ++particleFires[v]; });
    std::vector<std::string> perStep;
    for (int i = 0; i < 12; ++i) {
        fired.clear();
        e->update(0.25f);
        std::string s;
        for (auto& f : fired) s += f + " ";
        perStep.push_back(s);
    }
    // Steps of 25 %: (0,25] with 0 at the start, (25,50], (50,75], (75,100], then the cycle restarts.
    EXPECT_EQ(perStep, (std::vector<std::string>{"0 ", "50 ", "", "100 ", "", "0 ", "50 ", "", "100 ", "", "0 ",
                                                 "50 "}));
    // A step of no time fires nothing, twice or otherwise.
    fired.clear();
    e->updateWithNoTime();
    EXPECT_TRUE(fired.empty());
    // Each particle fired its 0 and 50 % events once: a life of 0.5 s spans two steps.
    EXPECT_GT(particleFires[0], 0);
    EXPECT_LE(particleFires[50], particleFires[0]);
    EXPECT_GE(particleFires[50], particleFires[0] - 4);  // those still alive at the end have not reached 50 %
}

TEST_F(ParticleRuntime, ZeroLifeAndZeroSpanStayFinite) {
    // Continuous with no life: nothing is emitted (no particle even lives long enough to die: no death
    // effect appears).
    auto d = description("g\\l\\e", 10);
    d.timeLines.erase(TL::Life);
    d.deathEffectName = "g";
    auto* e = bound(d);
    for (int n : counts(e, 10)) EXPECT_EQ(n, 0);
    EXPECT_EQ(e->getChildrenCount(), 0u);
    // Bursts with no life: particles come and go in one step, with finite values.
    d.continuousEmission = false;
    d.deathEffectName.clear();
    auto* b = bound(d);
    b->addParticles(5);  // born with no life: their changes per second are 0, not a division by 0
    EXPECT_EQ(b->getParticleCount(), 5);
    EXPECT_TRUE(allFinite(*b));
    for (int i = 0; i < 10; ++i) {
        b->update(kStep);
        EXPECT_TRUE(allFinite(*b));
    }
    // A zero-length cycle (every span 0), with colours, sizes, radius mode and events.
    auto z = description("g\\l\\e", 10);
    z.duration = 0.f;
    z.continuousEmission = false;
    z.emitterMode = 1;
    z.timeLines[TL::Life] = line({{0.f, 0.f}, {100.f, 0.5f}});
    z.timeLines[TL::StartColorR] = constant(255.f);
    z.timeLines[TL::EndRadius] = constant(30.f);
    z.timeLines[TL::AlphaOverLife] = line({{0.f, 255.f}, {100.f, 0.f}});
    fw::EventData ev;
    ev.id = 9;
    z.emitterEvents.push_back(ev);
    z.particleEvents.push_back(ev);
    auto* zs = bound(z);
    for (int i = 0; i < 20; ++i) {
        zs->update(kStep);
        ASSERT_TRUE(allFinite(*zs)) << i;
        zs->updateWithNoTime();
        ASSERT_TRUE(allFinite(*zs)) << i;
    }
    EXPECT_GT(zs->getParticleCount(), 0);
}

// The alpha-over-life line sets each particle's alpha from its age, a value of 0 included (a particle
// faded out is transparent, not left at its start alpha).
TEST_F(ParticleRuntime, AlphaOverLifeSetsTheAlphaFromTheAgeDownToZero) {
    struct Case {
        const char* what;
        TL::TimeLine alpha;
        int steps;  // of 1/8 s, with a life of 1 s
        float expect;
    };
    const Case cases[] = {
        {"a constant 0", constant(0.f), 1, 0.f},
        {"a constant 255", constant(255.f), 1, 1.f},
        {"255 down to 0, half way", line({{0.f, 255.f}, {100.f, 0.f}}), 4, 0.5f},  // aged 0.5 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = description("g\\l\\e", 4);
        d.continuousEmission = false;
        d.timeLines[TL::Life] = constant(1.f);
        d.timeLines[TL::StartColorA] = constant(128.f);
        d.timeLines[TL::AlphaOverLife] = c.alpha;
        auto* e = bound(d);
        for (int i = 0; i < c.steps; ++i) e->update(kStep);
        ASSERT_EQ(e->getParticleCount(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(e->getParticles().colorA[i], c.expect, 0.02f) << i;
    }
}

TEST_F(ParticleRuntime, MissingCustomZoneFallsBackToTheRectangle) {
    auto d = description("g\\l\\e", 50);
    d.continuousEmission = false;
    d.createZoneShape = 2;
    d.customCreateZoneName = "nowhere";
    d.timeLines[TL::ZoneWidth] = constant(40.f);
    d.timeLines[TL::ZoneHeight] = constant(20.f);
    auto* e = bound(d);
    e->update(kStep);
    ASSERT_EQ(e->getParticleCount(), 50);
    const auto& p = e->getParticles();
    for (int i = 0; i < 50; ++i) {
        EXPECT_LE(std::fabs(p.prevX[i]), 20.f);
        EXPECT_LE(std::fabs(p.prevY[i]), 10.f);
    }
    EXPECT_TRUE(allFinite(*e));
}

TEST_F(ParticleRuntime, TheSameSeedGivesTheSameParticles) {
    auto d = description("g\\l\\e", 30);
    d.continuousEmission = false;
    d.timeLines[TL::AngleVar] = constant(180.f);
    d.timeLines[TL::Speed] = constant(100.f);
    d.timeLines[TL::SpeedVar] = constant(50.f);
    auto run = [&]() {
        fw::ParticleRandom::setSeed(77);
        auto* e = bound(d);
        e->update(kStep);
        e->update(kStep);
        std::vector<float> xs;
        for (int i = 0; i < e->getParticleCount(); ++i) xs.push_back(e->getParticles().posX[i]);
        return xs;
    };
    auto a = run(), b = run();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 30u);
}

TEST_F(ParticleRuntime, ChildEmittersFollowTheirParticle) {
    fw::ParticleFileContent c;
    auto g = group("g", {"p"});
    g.layers[0].emitters[0].children.push_back(fw::ParticleEmitterFileRecord{"c", 0, 0, 2, "", {}});
    c.groups.push_back(g);
    auto parent = description("g\\l\\p", 3);
    parent.continuousEmission = false;
    parent.timeLines[TL::Life] = constant(0.5f);
    parent.timeLines[TL::Speed] = constant(120.f);
    parent.timeLines[TL::AngleVar] = constant(180.f);
    c.descriptions.push_back(parent);
    auto child = description("g\\l\\p\\c", 5);
    child.childTakesAngle = true;
    c.descriptions.push_back(child);
    load(c);
    fw::ParticleGroup* fx = mgr().createParticleGroupByName("g");
    ASSERT_NE(fx, nullptr);
    scene->addChild(fx);
    auto* layer = fx->getLayer("l");
    ASSERT_NE(layer, nullptr);
    ParticleSystemExtend* p = layer->getEmitters().at("p");
    ASSERT_EQ(p->getChildEmitters().count("c"), 1u);
    const auto& kids = p->getChildEmitters().at("c");
    ASSERT_EQ(kids.size(), 3u);
    for (auto* k : kids) {
        EXPECT_EQ(k->getLocalZOrder(), 2);
        EXPECT_EQ(k->namePath, "g\\l\\p\\c");
        EXPECT_EQ(k->getParent(), p);
    }
    tick(6);
    ASSERT_EQ(p->getParticleCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ParticleSystemExtend* k = p->getChildEmitters().at("c")[size_t(i)];
        EXPECT_FALSE(k->isPaused()) << i;
        EXPECT_FLOAT_EQ(k->getPositionX(), p->getParticles().posX[i]) << i;
        EXPECT_FLOAT_EQ(k->getPositionY(), p->getParticles().posY[i]) << i;
        EXPECT_TRUE(k->angleOverridden);
        EXPECT_GT(k->getParticleCount(), 0);
    }
    // The parent's particles die after 0.5 s: their children stop emitting.
    p->stopSystem();
    tick(40);
    EXPECT_EQ(p->getParticleCount(), 0);
    for (auto* k : p->getChildEmitters().at("c")) EXPECT_TRUE(k->isPaused());
    // A restart restarts the children as well, and clears their pause.
    p->resetSystem();
    for (auto* k : p->getChildEmitters().at("c")) EXPECT_FALSE(k->isPaused());
}

TEST_F(ParticleRuntime, DeathEffectsLandWhereTheParticleIsDrawn) {
    fw::ParticleFileContent c;
    c.groups.push_back(group("g", {"e"}));
    c.groups.push_back(group("pop", {"e"}));
    auto d = description("g\\l\\e", 1);
    d.continuousEmission = false;
    d.loopForever = false;
    d.deathEffectName = "pop";
    d.timeLines[TL::Life] = constant(0.25f);
    c.descriptions.push_back(d);
    auto pop = description("pop\\l\\e", 1);
    pop.loopForever = false;
    c.descriptions.push_back(pop);
    load(c);
    auto* e = emitter("g\\l\\e");
    e->setPosition(100, 100);
    tick(2);
    ASSERT_EQ(e->getParticleCount(), 1);
    e->setPosition(150, 100);  // the particle of a free emitter stays at (100, 100) in the world
    fw::ParticleGroup* effect = nullptr;
    for (int i = 0; i < 30 && !effect; ++i) {
        tick();
        for (auto* ch : e->getChildren())
            if (ch->getTag() == fw::ExtendParticleDataManager::kSpawnedGroupTag) effect = static_cast<fw::ParticleGroup*>(ch);
    }
    ASSERT_NE(effect, nullptr);
    const engine::Vec2 world = e->convertToWorldSpace(effect->getPosition());
    EXPECT_NEAR(world.x, 100.f, 0.01f);
    EXPECT_NEAR(world.y, 100.f, 0.01f);
}

}  // namespace
