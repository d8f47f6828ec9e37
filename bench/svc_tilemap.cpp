// Reading a world-map tile (15 x 30 cells, three layers, eight objects) in each data encoding.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/tilemap/TmxMapInfo.h"
#include "tmx_writer.h"

namespace {

// Measures tile maps at two stages: parsing TMX text with TmxMapInfo, and visiting loaded maps to
// make render commands. worldTile() fills a map spec and writes it as text in the chosen encoding,
// so parsing needs no asset file, while the drawing benchmark loads its maps from GD_ASSETS_DIR.
// Both do their setup before the timed loop.
std::string worldTile(tools::TmxEncoding enc) {
    tools::TmxMapSpec m;
    m.width = 15;
    m.height = 30;
    m.tileWidth = m.tileHeight = 48;
    tools::TmxTilesetSpec t;
    t.tileWidth = t.tileHeight = 48;
    t.image = "world_tiles.png";
    t.imageWidth = 384;
    t.imageHeight = 96;
    m.tilesets = {t};
    for (int l = 0; l < 3; ++l) {
        tools::TmxLayerSpec layer;
        layer.name = "l" + std::to_string(l);
        // The 384 x 96 sheet holds 16 tiles of 48, and % 17 gives 0 to 16, where 0 is TMX's empty
        // cell. Adding l shifts the pattern by layer: cell 3 gets 21 % 17 = 4 on layer 0 and 5 on
        // layer 1.
        for (int i = 0; i < 15 * 30; ++i) layer.gids.push_back(uint32_t((i * 7 + l) % 17));
        m.layers.push_back(layer);
    }
    tools::TmxObjectGroupSpec g;
    // x runs from 100 to 450 and y from 1400 down to 210, inside the map's 720 x 1440 points.
    for (int i = 0; i < 8; ++i) g.objects.push_back({0, "", "", float(100 + i * 50), float(1400 - i * 170), 0, 0, 0, {}, true, ""});
    m.objectGroups = {g};
    return tools::writeTmx(m, enc);
}

void BM_ReadWorldTile(benchmark::State& state) {
    engine::setLogLevel(engine::LogLevel::Error);
    const std::string text = worldTile(static_cast<tools::TmxEncoding>(state.range(0)));
    for (auto _ : state) {
        engine::TmxMapInfo map;
        bool ok = map.parse(text, "background/");
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
// 0 XML, 1 CSV, 2 base64, 3 base64 + zlib, 4 base64 + gzip
BENCHMARK(BM_ReadWorldTile)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/tilemap/TmxTiledMap.h"

namespace {

// One frame's worth of the world map's drawing: the four repeating demo tiles (three layers each)
// turned into render commands by the null renderer.
void BM_DrawFourWorldTiles(benchmark::State& state) {
    engine::setLogLevel(engine::LogLevel::Error);
    engine::FileUtils::getInstance().setSearchPaths({std::string(GD_ASSETS_DIR) + "/"});
    engine::Node* root = engine::Node::create();
    // Keeps the tree alive for the whole run; the release() after the loop balances it, before the
    // pool is cleared.
    root->retain();
    for (int i = 2; i <= 5; ++i) {
        auto* map = engine::TmxTiledMap::create("background/background" + std::to_string(i) + ".tmx");
        if (!map) {
            state.SkipWithError("demo maps missing");
            return;
        }
        // Maps 2 to 5 land at y 0, 1440, 2880 and 4320, one above the other.
        map->setPosition(0, float(i - 2) * 1440.f);
        root->addChild(map);
    }
    engine::NullRenderer renderer;
    renderer.setKeepFrames(false);
    for (auto _ : state) {
        renderer.beginFrame(engine::Mat4());
        root->visit(renderer, engine::Mat4(), 0);
        renderer.endFrame();
    }
    state.counters["quads"] = renderer.stats().quads;
    root->release();
    engine::AutoreleasePool::current().clear();
}
BENCHMARK(BM_DrawFourWorldTiles)->Unit(benchmark::kMicrosecond);

}  // namespace
