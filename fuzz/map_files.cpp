// Fuzz target: the map files. The input goes to each of the three readers (map file, map item file, build
// item file); a map that reads is drawn as a ground layer over a few views on fixed items, and its physical
// grid is asked at points in and around it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MapFileWriter.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "qelCore/component/map/MapData.h"
#include "qelCore/component/map/MapGroundLayerCheckDirty.h"
#include "qelCore/component/map/MapManager.h"

// The two item readers get the input in throwaway objects, then the map reader fills the singleton
// manager's data. Only an accepted map goes on to drawing and grid queries, using fixed items and
// textures instead of fuzzed ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    // Built once and shared by all runs. The 24 items cycle through the three modules and the
    // values 0 to 7, so item 10 is {1, 2}.
    static const std::vector<uint8_t> items = [] {
        tools::MapItemFileSpec s;
        s.textures = {"t0", "t1"};
        s.modules = {{0, 0, 0, 8, 8}, {1, 8, 0, 8, 8}, {0, 0, 8, 8, 8}};
        for (int i = 0; i < 24; ++i) s.items.push_back({int16_t(i % 3), int8_t(i % 8)});
        return tools::buildMapItemFile(s);
    }();
    static engine::RefPtr<engine::Texture2D> texture = [] {
        std::vector<uint8_t> px(16 * 16 * 4, 255);
        return engine::RefPtr<engine::Texture2D>(engine::Texture2D::createWithRawRGBA(px.data(), 16, 16, false));
    }();
    std::vector<unsigned char> copy(data, data + size);
    const unsigned char* p = copy.empty() ? nullptr : copy.data();

    fw::MapData itemsOnly;
    (void)itemsOnly.initMapItemData(p, copy.size(), "fuzz.mitem");
    fw::MapData buildsOnly;
    if (buildsOnly.initBuildItemData(p, copy.size(), "fuzz.bitem")) (void)buildsOnly.builds.size();

    fw::MapManager& mm = fw::MapManager::getInstance();
    // Drops what an earlier run left, since a refused map returns below without reaching the clear
    // at the end.
    mm.clear();
    fw::MapData& d = mm.getMapData();
    if (!d.initWithData(p, copy.size(), "fuzz.map")) return 0;
    // These bytes come from the tools' own writer, so a refusal here is a bug whatever the input
    // was.
    if (!d.initMapItemData(items.data(), items.size(), "items")) __builtin_trap();
    const std::vector<uint8_t> noBuilds = tools::buildBuildItemFile(tools::BuildItemFileSpec());
    if (!d.initBuildItemData(noBuilds.data(), noBuilds.size(), "builds")) __builtin_trap();
    d.usedTextures["t0"] = texture;
    d.usedTextures["t1"] = texture;
    for (int i = 0; i < mm.getMapLayerCount() && i < 4; ++i) {
        engine::Node* n = mm.createMapLayerByIndex(i);
        auto* g = dynamic_cast<fw::MapGroundLayerCheckDirty*>(n);
        if (!g) continue;
        g->updateTotalQuads();
        // The views are the whole map, one overlapping the origin from negative coordinates, one
        // starting at the centre and one wholly past the right edge.
        const float w = float(mm.getMapWidthByPixel()), h = float(mm.getMapHeightByPixel());
        for (const engine::Rect& r : {engine::Rect(0, 0, w, h), engine::Rect(-50, -50, 100, 100),
                                      engine::Rect(w / 2, h / 2, 40, 40), engine::Rect(w + 1, 0, 10, 10)})
            g->updateTiles(r);
    }
    const float tw = float(mm.getTileWidth()), th = float(mm.getTileHeight());
    // Both loops run from one before the grid to one past it, capped at 11: a map 5 tiles wide is
    // asked for columns -1 to 5.
    for (int c = -1; c <= mm.getMapWidthByTile() && c < 12; ++c)
        for (int r = -1; r <= mm.getMapHeightByTile() && r < 12; ++r) {
            const engine::Vec2 at(float(c) * tw + tw / 3, float(r) * th + th / 2);
            (void)mm.getPhyDataValueByScenePosition(at);
            (void)mm.getPhyDataValueByTile(c, r);
            (void)mm.getPlanePositionInPhyTile(at);
        }
    mm.clear();
    // No frame loop runs here to drain the pool, so autoreleased objects would otherwise pile up
    // from run to run.
    engine::AutoreleasePool::current().clear();
    return 0;
}
