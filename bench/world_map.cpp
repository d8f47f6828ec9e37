// The world map over the demo tiles: one scroll frame (the content moved by 40 points, the container-moved
// step and the director's tick) at 1,000, 10,000 and 100,000 levels (the goal: at most 1 ms, flat in the
// level count), and a jump to the last level (the goal: at most 2 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "FormsBenchSupport.h"
#include "data/player/LevelManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ScrollView.h"
#include "map/ScrollMap.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIListView.h"

namespace {

// Times a scrolled frame and a level jump on ScrollMap at growing level counts. setUp() loads the
// demo layouts, makes LevelManager report the wanted count, puts a map into a running scene and
// moves it to the middle level; it returns null if the layouts or the map cannot be made. The
// manager, the director and the level source are shared by the process, so each benchmark calls
// tearDown() once its loop is done.
qel::ScrollMap* setUp(int levels) {
    if (!gdbench::startDemoLayouts()) return nullptr;
    engine::Director& d = engine::Director::getInstance();
    fw::UIManager& m = fw::UIManager::getInstance();
    LevelManager::resetInstanceForTests();
    // Set after the reset and before the first getLevelCount(), so the new instance takes its
    // count from here. levels is captured by value because the function outlives this call.
    LevelManager::setLevelCountSource([levels] { return levels; });
    LevelManager::getInstance()->getLevelCount();
    LevelManager::getInstance()->currentLevel = levels / 2;
    engine::Scene* scene = engine::Scene::create();
    m.initUISystem(scene);
    d.runWithScene(scene);
    qel::ScrollMap* map = qel::ScrollMap::create();
    if (!map) return nullptr;
    scene->addChild(map);
    map->initScroll();
    map->jumpToLevelId(levels / 2);
    d.tick(1.f / 60);
    return map;
}

void tearDown() {
    fw::UIManager::getInstance().resetForTests();
    engine::Director::getInstance().reset();
    // The source is dropped before the instance, so the next LevelManager cannot pick up this
    // run's count.
    LevelManager::setLevelCountSource(nullptr);
    LevelManager::resetInstanceForTests();
}

void BM_WorldMapScrollFrame(benchmark::State& state) {
    qel::ScrollMap* map = setUp(static_cast<int>(state.range(0)));
    if (!map) {
        state.SkipWithError("the world map cannot be built from the demo content");
        return;
    }
    engine::ui::ScrollView* view = map->getScrollView()->getScrollView();
    float step = -40.f;
    int moves = 0;
    for (auto _ : state) {
        const engine::Vec2 p = view->getInnerContainerPosition();
        view->setInnerContainerPosition(engine::Vec2(p.x, p.y + step));
        // 100 moves of 40 go 4,000 points one way and the next 100 come back, so the position does
        // not drift however many iterations are run.
        if (++moves % 100 == 0) step = -step;  // back and forth over about two tiles
        engine::Director::getInstance().tick(1.f / 60);
    }
    // Inverting iterations x 0.001 / time gives the time per frame divided by 1 ms: 0.5 ms a frame
    // reads 0.5, and anything up to 1 meets the goal.
    state.counters["goal_ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.001,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    tearDown();
}
BENCHMARK(BM_WorldMapScrollFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_WorldMapJumpToLastLevel(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    qel::ScrollMap* map = setUp(levels);
    if (!map) {
        state.SkipWithError("the world map cannot be built from the demo content");
        return;
    }
    bool top = true;
    for (auto _ : state) {
        // Alternates between the last level and level 1, so each jump crosses the whole map
        // instead of landing where it already is. No tick follows, so the time is that of
        // jumpToLevelId() alone.
        map->jumpToLevelId(top ? levels : 1);
        top = !top;
    }
    // Same form with 2 ms as the unit: a jump of 3 ms reads 1.5.
    state.counters["goal_ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.002,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    tearDown();
}
BENCHMARK(BM_WorldMapJumpToLastLevel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
