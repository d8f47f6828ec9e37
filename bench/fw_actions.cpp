// Editor actions: N cached actions of the demo "gameaction.bin" cloned and run on N nodes per frame (the
// start state, a clone of the cached tree, run on the node), with and without the frame's tick that steps
// them; and the load of the demo file. Goal: clone + run of 1,000 actions at most 0.5 ms per frame.
// Between frames, outside the measured time, all actions are dropped in one pass and the autorelease pool
// is drained (dropping them node by node costs the engine a pass over every target per node).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/base/InputStream.h"
#include "NullDirector.h"

namespace {
using namespace engine;

// Numbers of the demo file that act on the node alone (sequences, spawns, eases, repeats, moves, scales,
// rotations, tints, jumps).
const int kNumbers[] = {1, 3, 6, 18, 20, 21, 23, 32, 33, 44, 122, 176, 242, 314, 316, 460, 463, 466, 480};

fw::TavoActionDataManager& loadDemo() {
    static bool once = [] {
        setLogLevel(LogLevel::Error);
        fw::TavoActionCreater::getInstance().init();
        return true;
    }();
    (void)once;
    auto& m = fw::TavoActionDataManager::getInstance();
    if (m.getControlActionCount() == 0 && !m.initWithFile(std::string(GD_ASSETS_DIR) + "/gameaction.bin"))
        logError("bench: the demo gameaction.bin is missing (build the assets)");
    return m;
}

struct Stage {
    Scene* scene = nullptr;
    std::vector<Node*> nodes;
    explicit Stage(int n) {
        auto& d = Director::getInstance();
        scene = gdbench::runNullScene();
        for (int i = 0; i < n; ++i) {
            Node* node = Node::create();
            node->setPosition(float(i % 100) * 7.f, float(i / 100) * 12.f);
            scene->addChild(node);
            nodes.push_back(node);
        }
        d.tick(1.f / 60);
    }
    ~Stage() { Director::getInstance().reset(); }
};

// One frame: every node gets a fresh clone of a cached action (start state + run).
void cloneAndRunAll(fw::TavoActionDataManager& m, const std::vector<Node*>& nodes, size_t frame) {
    const size_t k = sizeof kNumbers / sizeof kNumbers[0];
    for (size_t i = 0; i < nodes.size(); ++i) m.runActionByNode(nodes[i], kNumbers[(i + frame) % k], 1);
}

void dropAll(benchmark::State& state) {
    state.PauseTiming();
    Director::getInstance().getActionManager()->removeAllActions();
    AutoreleasePool::current().clear();
    state.ResumeTiming();
}

void BM_CloneAndRunCachedActions(benchmark::State& state) {
    auto& m = loadDemo();
    Stage stage(static_cast<int>(state.range(0)));
    for (int n : kNumbers) m.getGameActionBy(n);  // every number built and cached once
    size_t frame = 0;
    for (auto _ : state) {
        cloneAndRunAll(m, stage.nodes, frame++);
        dropAll(state);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CloneAndRunCachedActions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same with the frame's tick, which steps every running action once.
void BM_CloneRunAndTick(benchmark::State& state) {
    auto& m = loadDemo();
    Stage stage(static_cast<int>(state.range(0)));
    for (int n : kNumbers) m.getGameActionBy(n);
    size_t frame = 0;
    for (auto _ : state) {
        cloneAndRunAll(m, stage.nodes, frame++);
        Director::getInstance().tick(1.f / 60);
        dropAll(state);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CloneRunAndTick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_LoadDemoFile(benchmark::State& state) {
    fw::InputStream file(std::string(GD_ASSETS_DIR) + "/gameaction.bin");
    auto& m = fw::TavoActionDataManager::getInstance();
    for (auto _ : state) benchmark::DoNotOptimize(m.initWithData(file.data(), static_cast<size_t>(file.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
    m.clear();
}
BENCHMARK(BM_LoadDemoFile)->Unit(benchmark::kMicrosecond);

}  // namespace
