// Removing the children of one node one by one, in three orders, at 1k, 10k and 100k children.
// Goal: linear in the number of children, 100k removed in under 50 ms in any order; "goal_ratio" is the
// thread CPU time over that goal scaled to n (below 1 meets it).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "NullDirector.h"

namespace {
using namespace engine;

// This thread's CPU time: the machine may be shared, and a wall clock counts the other processes too.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

enum Order { kFirstFirst = 0, kLastFirst = 1, kRandom = 2 };

void BM_RemoveChildren(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto order = static_cast<Order>(state.range(1));
    auto& d = Director::getInstance();
    auto* scene = gdbench::runNullScene();
    d.tick(1.f / 60);
    std::mt19937 rng(7);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* parent = Node::create();
        scene->addChild(parent);
        std::vector<Node*> kids;
        kids.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto* c = Node::create();
            parent->addChild(c, i % 5);
            kids.push_back(c);
        }
        parent->sortAllChildren();
        if (order == kLastFirst) std::reverse(kids.begin(), kids.end());
        if (order == kRandom) std::shuffle(kids.begin(), kids.end(), rng);
        // Keep the children alive past their removal: their destruction is not what is measured.
        for (Node* c : kids) c->retain();
        state.ResumeTiming();
        const double t0 = threadCpuSeconds();
        for (Node* c : kids) parent->removeChild(c);
        benchmark::DoNotOptimize(parent->getChildrenCount());
        seconds += threadCpuSeconds() - t0;
        state.PauseTiming();
        if (parent->getChildrenCount() != 0) state.SkipWithError("children left");
        for (Node* c : kids) c->release();
        parent->removeFromParent();
        d.tick(1.f / 60);
        state.ResumeTiming();
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perRun * 1e3;
    state.counters["goal_ratio"] = perRun / (0.050 * n / 100000.0);
    state.SetItemsProcessed(state.iterations() * n);
    d.reset();
}
BENCHMARK(BM_RemoveChildren)
    ->ArgsProduct({{1000, 10000, 100000}, {kFirstFirst, kLastFirst, kRandom}})
    ->ArgNames({"n", "order"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
