// How the engine's per-item costs hold up as a scene grows: 1k, 10k and 100k nodes, each node running a
// repeating action, a per-frame update and a touch listener (the usual widget). Every figure is per item
// (items = nodes); a cost that grows faster than the scene shows as a per-item figure that rises with n.
//   Tick       - one director tick (actions, updates, draw into the null renderer).
//   TouchDown  - a touch going down: every listener asked (a widget's hit test); one listener claims it.
//   TouchUp    - the ends of 16 such touches: only their claimer is told (per item: per touch and node).
//   Teardown   - Director::reset on the whole scene (exit, cleanup, release of every node, action and listener).
// Goals ("goal_ratio" of this thread's CPU time, below 1 meets it): a tick of 100k nodes costs at most 1.5x per node what one of 10k
// does (the 100k run divides by the 10k run of the same process); a teardown of 100k nodes takes under
// 100 ms, scaled to n (a flat per-node cost).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

#include "engine/core/Engine.h"
#include "NullDirector.h"

namespace {
using namespace engine;
using Clock = std::chrono::steady_clock;

// This thread's CPU time: the machine may be shared, and a wall clock counts the other processes too.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A running scene of n nodes; node `claimer` is the one whose hit test takes the benchmark's touch.
Scene* buildScene(int n, int claimer, int* seen) {
    auto& d = Director::getInstance();
    auto* scene = gdbench::runNullScene();
    d.tick(1.f / 60);
    auto* ed = d.getEventDispatcher();
    for (int i = 0; i < n; ++i) {
        auto* node = Node::create();
        node->setContentSize(Size(10, 10));
        node->setPosition(i == claimer ? 5000.f : static_cast<float>(i % 100) * 7.f,
                          static_cast<float>(i / 100) * 12.f);
        scene->addChild(node, i % 7);
        node->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, Vec2(30, 0)), FadeOut::create(0.25f),
                              MoveBy::create(0.5f, Vec2(-30, 0)), FadeIn::create(0.25f)})));
        node->scheduleUpdate();
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [node, seen](Touch* t, Event*) {
            ++*seen;
            return node->getBoundingBox().containsPoint(t->getLocation());
        };
        l->onTouchEnded = [seen](Touch*, Event*) { ++*seen; };
        ed->addEventListenerWithSceneGraphPriority(l, node);
    }
    d.tick(1.f / 60);
    return scene;
}

void BM_Tick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int seen = 0;
    buildScene(n, -1, &seen);
    auto& d = Director::getInstance();
    const double t0 = threadCpuSeconds();
    for (auto _ : state) d.tick(1.f / 60);
    const double perNode = (threadCpuSeconds() - t0) / double(state.iterations()) / n;
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_node"] = perNode * 1e9;
    static double perNodeAt10k = 0;
    if (n == 10000) perNodeAt10k = perNode;
    if (n == 100000 && perNodeAt10k > 0) state.counters["goal_ratio"] = perNode / (1.5 * perNodeAt10k);
    d.reset();
}
BENCHMARK(BM_Tick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Down and up timed apart (manual time): the other half of each touch runs outside the clock. An up is
// far cheaper than a down, so each iteration of TouchUp ends kUps touches that went down untimed.
constexpr int kUps = 16;

void BM_TouchDown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int seen = 0;
    buildScene(n, n / 2, &seen);
    auto* ed = Director::getInstance().getEventDispatcher();
    const Vec2 at(5005.f, static_cast<float>((n / 2) / 100) * 12.f + 5.f);
    int id = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ed->touchBegan(id, at);
        auto t1 = Clock::now();
        ed->touchEnded(id, at);
        ++id;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (seen == 0) state.SkipWithError("no listener was asked");
    state.SetItemsProcessed(state.iterations() * n);
    Director::getInstance().reset();
}
BENCHMARK(BM_TouchDown)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TouchUp(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int seen = 0;
    buildScene(n, n / 2, &seen);
    auto* ed = Director::getInstance().getEventDispatcher();
    const Vec2 at(5005.f, static_cast<float>((n / 2) / 100) * 12.f + 5.f);
    for (auto _ : state) {
        for (int k = 0; k < kUps; ++k) ed->touchBegan(k, at);
        const int before = seen;
        auto t0 = Clock::now();
        for (int k = 0; k < kUps; ++k) ed->touchEnded(k, at);
        auto t1 = Clock::now();
        if (seen - before != kUps) state.SkipWithError("the claimer did not get its ends");
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * kUps * n);
    Director::getInstance().reset();
}
// A fixed count: each iteration's untimed downs cost far more than its timed ups.
BENCHMARK(BM_TouchUp)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(100)->Unit(
    benchmark::kMicrosecond);

void BM_Teardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int seen = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildScene(n, -1, &seen);
        state.ResumeTiming();
        const double t0 = threadCpuSeconds();
        Director::getInstance().reset();
        seconds += threadCpuSeconds() - t0;
    }
    const double perRun = seconds / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["cpu_ms"] = perRun * 1e3;
    state.counters["ns_per_node"] = perRun / n * 1e9;
    state.counters["goal_ratio"] = perRun / (0.100 * n / 100000.0);
}
BENCHMARK(BM_Teardown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
