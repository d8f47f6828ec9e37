// The home screen "map_b" on the demo content with the real player data and side-button table: its entry
// frame (the form built, its onEnter with the queue checks, the counters, the side buttons and the world
// map, and the first tick; goal: at most 4 ms CPU) at 1,000, 10,000 and 100,000 levels, and one rebuild
// of the side buttons (goal: at most 1 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/AppServices.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "map/UIFormMainMenu_B.h"
#include "qelCore/ui/UIManager.h"
#include "FormsBenchSupport.h"

namespace {
using namespace engine;

// The game's data and forms as the preload leaves them, a player at the middle of `levels` levels who
// took today's coins.
bool setUp(int levels) {
    if (!gdbench::startDemoForms(gdbench::scratchDir("home"), true)) return false;
    qel::connectAppServices();
    GameData::resetInstanceForTests();
    LevelManager::resetInstanceForTests();
    LevelManager::setLevelCountSource([levels] { return levels; });
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    LevelManager::getInstance()->getLevelCount();
    LevelManager::getInstance()->currentLevel = levels / 2;
    LevelManager::getInstance()->playingLevel = levels / 2;
    UserDefault::getInstance().setBoolForKey(qel::UIFormMainMenu_B::dailyCoinsKey(), true);
    return true;
}

// A new world-map scene with the home screen as its root form; the form, after the first tick.
qel::UIFormMainMenu_B* enterHome() {
    Scene* scene = Scene::create();
    fw::UIManager& m = fw::UIManager::getInstance();
    m.initUISystem(scene);
    Director::getInstance().replaceScene(scene);
    m.runWithFormByName("map_b", 0);
    Director::getInstance().tick(1.f / 60);
    return m.getFormByName<qel::UIFormMainMenu_B>("map_b", 0);
}

void tearDown() {
    fw::UIManager::getInstance().resetForTests();
    Director::getInstance().reset();
    LevelManager::setLevelCountSource(nullptr);
    LevelManager::resetInstanceForTests();
}

void BM_HomeEntryFrame(benchmark::State& state) {
    if (!setUp(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the demo forms are missing (build the assets)");
        return;
    }
    for (auto _ : state) {
        qel::UIFormMainMenu_B* home = enterHome();
        benchmark::DoNotOptimize(home);
        state.PauseTiming();
        if (!home || !home->getWorldMap()) {
            state.SkipWithError("the home screen or its world map was not built");
            break;
        }
        // The old scene goes in the next ticks.
        Director::getInstance().tick(1.f / 60);
        state.ResumeTiming();
    }
    state.counters["goal_ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.004,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    tearDown();
}
BENCHMARK(BM_HomeEntryFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_HomeSideButtonRebuild(benchmark::State& state) {
    if (!setUp(1000)) {
        state.SkipWithError("the demo forms are missing (build the assets)");
        return;
    }
    LevelManager::getInstance()->currentLevel = 120;  // every kind but the star box can show
    qel::UIFormMainMenu_B* home = enterHome();
    if (!home) {
        state.SkipWithError("no home screen");
        return;
    }
    for (auto _ : state) {
        home->loadMapSalesProduct();
        state.PauseTiming();
        Director::getInstance().tick(1.f / 60);  // the removed buttons go
        state.ResumeTiming();
    }
    state.counters["goal_ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.001,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    tearDown();
}
BENCHMARK(BM_HomeSideButtonRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
