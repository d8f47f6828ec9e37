// Engine core speed: a tick of 10,000 nodes each running a move + fade sequence, and a touch dispatched
// through 1,000 listeners. Each iteration of the touch benchmarks is two dispatches: the touch going
// down (every listener asked, with a widget's hit test) and its end (no listener claimed it).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "NullDirector.h"

namespace {
using namespace engine;

void BM_Tick10000NodesWithSequences(benchmark::State& state) {
    auto& d = Director::getInstance();
    auto* scene = gdbench::runNullScene();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* node = Node::create();
        node->setPosition(static_cast<float>(i % 100) * 7.f, static_cast<float>(i / 100) * 12.f);
        scene->addChild(node);
        node->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, Vec2(30, 0)), FadeOut::create(0.25f),
                              MoveBy::create(0.5f, Vec2(-30, 0)), FadeIn::create(0.25f)})));
    }
    d.tick(1.f / 60);
    for (auto _ : state) d.tick(1.f / 60);
    state.SetItemsProcessed(state.iterations() * n);
    d.reset();
}
BENCHMARK(BM_Tick10000NodesWithSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DispatchTouchThrough1000Listeners(benchmark::State& state) {
    auto& d = Director::getInstance();
    d.reset();
    auto* scene = Scene::create();
    d.runWithScene(scene);
    d.tick(1.f / 60);
    auto* ed = d.getEventDispatcher();
    const int n = static_cast<int>(state.range(0));
    int seen = 0;
    for (int i = 0; i < n; ++i) {
        auto* node = Node::create();
        node->setContentSize(Size(10, 10));
        node->setPosition(static_cast<float>(i % 40) * 15.f, static_cast<float>(i / 40) * 15.f);
        scene->addChild(node, i % 7);
        auto* l = EventListenerTouchOneByOne::create();
        // The usual hit test of a widget; the touch lands outside every node, so all are asked.
        l->onTouchBegan = [node, &seen](Touch* t, Event*) {
            ++seen;
            return node->getBoundingBox().containsPoint(t->getLocation());
        };
        ed->addEventListenerWithSceneGraphPriority(l, node);
    }
    d.tick(1.f / 60);
    int id = 0;
    for (auto _ : state) {
        ed->touchBegan(id, Vec2(-50, -50));
        ed->touchEnded(id, Vec2(-50, -50));
        ++id;
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(seen);
    d.reset();
}
BENCHMARK(BM_DispatchTouchThrough1000Listeners)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// The dispatcher's own share: listeners that only count.
void BM_DispatchOverhead1000Listeners(benchmark::State& state) {
    auto& d = engine::Director::getInstance();
    d.reset();
    auto* scene = engine::Scene::create();
    d.runWithScene(scene);
    d.tick(1.f / 60);
    auto* ed = d.getEventDispatcher();
    int seen = 0;
    for (int i = 0; i < 1000; ++i) {
        auto* node = engine::Node::create();
        scene->addChild(node);
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&seen](engine::Touch*, engine::Event*) {
            ++seen;
            return false;
        };
        ed->addEventListenerWithSceneGraphPriority(l, node);
    }
    d.tick(1.f / 60);
    int id = 0;
    for (auto _ : state) {
        ed->touchBegan(id, engine::Vec2());
        ed->touchEnded(id, engine::Vec2());
        ++id;
    }
    benchmark::DoNotOptimize(seen);
    d.reset();
}
BENCHMARK(BM_DispatchOverhead1000Listeners)->Unit(benchmark::kMicrosecond);
}  // namespace
