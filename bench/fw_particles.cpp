// Particle systems stepped and written per frame: E emitters of 500 live particles each (a burst emitter
// that refills its free slots every step, particles living 1 s, moving under gravity with colour and size
// changes), then drawn as quad commands. Counters: live particles, quads, and the bytes the frame's
// geometry uploads (96 bytes of vertices and 12 of indices a quad). The goal is 20 emitters x 500 within
// 1 ms of CPU per frame; E = 2, 20, 200 gives 1k, 10k and 100k particles.
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <string>

#include "OutputStream.h"
#include "ParticleFileWriter.h"
#include "engine/core/Node.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "engine/render/null/NullRenderer.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleRandom.h"
#include "qelCore/particle/ParticleSystemExtend.h"

namespace {

using TL = fw::ExtendParticleData;

TL::TimeLine constant(float v) {
    TL::TimeLine l;
    l.points = {{0.f, v}, {100.f, v}};
    return l;
}

void loadEffect() {
    fw::ParticleFileContent c;
    fw::ExtendParticleData d;
    d.editorName = "bench\\l\\e";
    d.totalParticles = 500;
    d.continuousEmission = false;
    d.duration = 1000.f;
    d.blendSrc = 0x0302;
    d.blendDst = 1;
    auto& t = d.timeLines;
    t[TL::EmissionCount] = constant(500);
    t[TL::Life] = constant(1.f);
    t[TL::LifeVar] = constant(0.3f);
    t[TL::AngleVar] = constant(180);
    t[TL::Speed] = constant(200);
    t[TL::SpeedVar] = constant(60);
    t[TL::GravityY] = constant(-300);
    t[TL::SpeedScale].points = {{0, 100}, {100, 40}};
    t[TL::RadialAccelScale] = constant(100);
    t[TL::TangentialAccelScale] = constant(100);
    t[TL::ZoneWidth] = constant(40);
    t[TL::ZoneHeight] = constant(40);
    t[TL::StartSize] = constant(24);
    t[TL::StartSizeVar] = constant(6);
    t[TL::EndSize] = constant(4);
    t[TL::SizeScale] = constant(100);
    t[TL::EndSpin] = constant(180);
    t[TL::StartColorR] = constant(255);
    t[TL::StartColorG] = constant(200);
    t[TL::StartColorB] = constant(80);
    t[TL::StartColorA] = constant(255);
    t[TL::EndColorR] = constant(255);
    t[TL::EndColorA] = constant(0);
    t[TL::AlphaOverLife].points = {{0, 255}, {80, 255}, {100, 0}};
    c.descriptions.push_back(d);
    tools::OutputStream out;
    tools::writeParticleFile(c, out);
    auto& mgr = fw::ExtendParticleDataManager::getInstance();
    mgr.reset();
    mgr.initWithData(out.bytes().data(), out.bytes().size(), "bench");
}

struct Rig {
    engine::RefPtr<engine::Node> root;
    std::vector<ParticleSystemQuadExtend*> emitters;
    explicit Rig(int count) {
        loadEffect();
        fw::ParticleRandom::setSeed(42);
        root = engine::Node::create();
        for (int i = 0; i < count; ++i) {
            ParticleSystemQuadExtend* e = ParticleSystemQuadExtend::create();
            e->initWithExtendParticalDataNamePath("bench\\l\\e");
            e->setPosition(float(40 + (i % 10) * 64), float(80 + (i / 10) * 100));
            root->addChild(e);
            emitters.push_back(e);
        }
        for (int f = 0; f < 90; ++f) step();  // steady state
    }
    void step() {
        for (auto* e : emitters) e->update(1.f / 60.f);
    }
    int live() const {
        int n = 0;
        for (auto* e : emitters) n += e->getParticleCount();
        return n;
    }
};

void report(benchmark::State& state, const Rig& rig, const engine::Renderer& r) {
    state.counters["particles"] = rig.live();
    state.counters["quads"] = r.stats().quads;
    state.counters["bytes_uploaded"] = double(r.stats().quads) * (96 + 12);
    state.counters["batches"] = r.stats().batches;
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// "goal_ratio": this thread's CPU per frame over the goal scaled to E (1 ms for 20 emitters).
void BM_ParticlesStepAndDrawNull(benchmark::State& state) {
    Rig rig(int(state.range(0)));
    engine::NullRenderer r;
    r.setKeepFrames(false);
    const double t0 = threadCpuSeconds();
    for (auto _ : state) {
        rig.step();
        r.beginFrame(engine::Mat4());
        rig.root->visit(r, engine::Mat4(), 0);
        r.endFrame();
    }
    const double perFrame = (threadCpuSeconds() - t0) / double(state.iterations());
    state.counters["cpu_ms_per_frame"] = perFrame * 1e3;
    state.counters["goal_ratio"] = perFrame / (1e-3 * double(state.range(0)) / 20.0);
    report(state, rig, r);
    engine::AutoreleasePool::current().clear();
}
BENCHMARK(BM_ParticlesStepAndDrawNull)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same frame through the GL ES 2 backend off-screen; "backend_cpu_us" is its own CPU time (command
// walk, batching, vertex copies) apart from the time inside GL calls.
void BM_ParticlesStepAndDrawGles2(benchmark::State& state) {
    auto gl = engine::Gles2Renderer::createOffscreen(720, 1280);
    if (!gl) {
        state.SkipWithError("no EGL context");
        return;
    }
    Rig rig(int(state.range(0)));
    double backend = 0;
    for (auto _ : state) {
        rig.step();
        gl->beginFrame(engine::Mat4::orthographic(0, 720, 0, 1280, -1024, 1024));
        rig.root->visit(*gl, engine::Mat4(), 0);
        gl->endFrame();
        backend += gl->lastFrameTiming().backendCpuMs();
    }
    report(state, rig, *gl);
    state.counters["backend_cpu_us"] = benchmark::Counter(backend * 1000.0, benchmark::Counter::kAvgIterations);
    rig.root.reset();
    engine::AutoreleasePool::current().clear();
}
BENCHMARK(BM_ParticlesStepAndDrawGles2)->Arg(20)->Unit(benchmark::kMicrosecond);

// Stepping alone (no drawing): the simulation's share of the frame.
void BM_ParticlesStepOnly(benchmark::State& state) {
    Rig rig(int(state.range(0)));
    for (auto _ : state) rig.step();
    state.counters["particles"] = rig.live();
    engine::AutoreleasePool::current().clear();
}
BENCHMARK(BM_ParticlesStepOnly)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
