// The map ground layer scrolled across a map of N x N 32-pixel tiles in a 720 x 1280 view (a new view every
// frame, so every frame works out its visible cells again), drawn into the null renderer: the CPU time per
// frame, with the cells visited and the quads drawn per frame. Goal: at most 1 ms per frame at 256 x 256,
// visiting only the visible cells (N = 32, 100, 256, 320: about 1k, 10k, 65k and 100k cells).
// And one simulation step of the ripple sprite on a grid of N x N quads. Goal: at most 0.5 ms at 64 x 64.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "MapFileWriter.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "qelCore/component/map/MapData.h"
#include "qelCore/component/map/MapGroundLayerCheckDirty.h"
#include "qelCore/effect/PhysicsRippleSprite.h"

namespace {

engine::Texture2D* whitePicture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 255);
    return engine::Texture2D::createWithRawRGBA(px.data(), w, h, false);
}

void BM_GroundLayerScroll(benchmark::State& state) {
    engine::setLogLevel(engine::LogLevel::Error);
    const int n = int(state.range(0));
    const tools::GeneratedMap gen = tools::generateGroundMap(n, n, 32, 8, 4, "ground");
    const std::vector<uint8_t> map = tools::buildMapFile(gen.map), items = tools::buildMapItemFile(gen.items);
    fw::MapData data;
    if (!data.initWithData(map.data(), map.size(), "bench.map") ||
        !data.initMapItemData(items.data(), items.size(), "bench.mitem")) {
        state.SkipWithError("the map did not read");
        return;
    }
    engine::RefPtr<engine::Texture2D> tex(whitePicture(128, 64));
    data.usedTextures["ground"] = tex;
    engine::RefPtr<fw::MapGroundLayerCheckDirty> layer(fw::MapGroundLayerCheckDirty::create());
    layer->initWith(data, data.layers[0]);
    std::unique_ptr<engine::Renderer> r = engine::Renderer::createDefault();
    const float span = std::max(1.f, float(n * 32) - 720.f), spanY = std::max(1.f, float(n * 32) - 1280.f);
    float x = 0, y = 0;
    size_t visited = 0, quads = 0, frames = 0;
    for (auto _ : state) {
        x += 7.f;
        y += 11.f;
        if (x > span) x = 0;
        if (y > spanY) y = 0;
        r->beginFrame(engine::Mat4::orthographic(x, x + 720, y, y + 1280, -1024, 1024));
        layer->visit(*r, engine::Mat4(), 0);
        r->endFrame();
        visited += layer->getVisitedCellCount();
        quads += layer->getVisibleQuadCount();
        ++frames;
    }
    state.counters["cells"] = double(n) * double(n);
    state.counters["visited/frame"] = frames ? double(visited) / double(frames) : 0;
    state.counters["quads/frame"] = frames ? double(quads) / double(frames) : 0;
}
BENCHMARK(BM_GroundLayerScroll)->Arg(32)->Arg(100)->Arg(256)->Arg(320)->Unit(benchmark::kMicrosecond);

void BM_RippleStep(benchmark::State& state) {
    engine::setLogLevel(engine::LogLevel::Error);
    fw::PhysicsRippleSpriteConfig cfg;
    cfg.quadCountX = cfg.quadCountY = int(state.range(0));
    cfg.touchRadius = 3;
    engine::RefPtr<fw::PhysicsRippleSprite> s(fw::PhysicsRippleSprite::create(whitePicture(256, 256), cfg));
    if (!s) {
        state.SkipWithError("no ripple sprite");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        if (++k % 8 == 0) s->addRipple(engine::Vec2(float((k * 37) % 256), float((k * 53) % 256)), 1.f);
        s->step();
    }
    state.counters["quads"] = double(cfg.quadCountX) * double(cfg.quadCountY);
}
BENCHMARK(BM_RippleStep)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
