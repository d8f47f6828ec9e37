// The map data (map file, map item and build item files), the map manager's layers and physical grid, and
// the culled ground layer. Fixtures come from the map writers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MapFileWriter.h"
#include "OutputStream.h"
#include "PictureWriter.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "qelCore/camera/GameCameraManager.h"
#include "qelCore/component/map/MapGroundLayerCheckDirty.h"
#include "qelCore/component/map/MapManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "support/TempDir.h"

namespace {

using fw::MapManager;

class MapTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::GlobleConfig::getInstance().resetToDefaults();
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.addSearchPath(tmp.path());
        MapManager::getInstance().clear();
        engine::setLogSink([this](engine::LogLevel l, const std::string& line) {
            if (l >= engine::LogLevel::Warning) logged.push_back(line);
        });
    }
    void TearDown() override {
        MapManager::getInstance().clear();
        fw::GameCameraManager::getInstance().clear();
        engine::setLogSink(nullptr);
        engine::AutoreleasePool::current().clear();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::FileUtils::getInstance().reset();
    }
    void save(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_FALSE(bytes.empty()) << name;
        tools::OutputStream o;
        o.WriteBytes(bytes);
        ASSERT_TRUE(o.saveToFile(tmp.file(name)));
    }
    // A texture of w x h pixels in the cache under "vfs/<name>.png".
    static void texture(const std::string& name, int w, int h, uint32_t rgba = 0xFFFFFFFFu) {
        tools::Canvas c(w, h, rgba);
        engine::TextureCache::getInstance().addTexture(engine::Texture2D::createWithRawRGBA(c.rgba.data(), w, h, false),
                                                       "vfs/" + name + ".png");
    }
    // Writes the three files of a map named "t" and loads it.
    bool load(const tools::MapFileSpec& map, const tools::MapItemFileSpec& items,
              const tools::BuildItemFileSpec& builds = tools::BuildItemFileSpec()) {
        tools::MapFileSpec m = map;
        m.mapItemName = m.buildItemName = "t";
        save("MAP/t.map", tools::buildMapFile(m));
        save("MAP/t.mitem", tools::buildMapItemFile(items));
        save("MAP/t.bitem", tools::buildBuildItemFile(builds));
        return MapManager::getInstance().initWithFile("MAP/t.map");
    }
    static tools::MapItemFileSpec twoTextureItems() {
        tools::MapItemFileSpec items;
        items.textures = {"a", "b"};
        items.modules = {{0, 0, 0, 32, 32}, {1, 0, 0, 32, 32}, {0, 32, 0, 32, 32}};
        items.items = {{0, 0}, {1, 0}, {2, 4}};
        return items;
    }
    static tools::MapLayerSpec ground(std::vector<int16_t> tiles, std::vector<std::pair<int, int>> props = {}) {
        tools::MapLayerSpec l;
        l.type = 0;
        l.tiles = std::move(tiles);
        l.properties = std::move(props);
        return l;
    }
    gdtest::TempDir tmp;
    std::vector<std::string> logged;
};

TEST_F(MapTest, BeforeAnyMapEveryGetterIsEmpty) {
    MapManager& mm = MapManager::getInstance();
    EXPECT_EQ(mm.getTileWidth(), 0);
    EXPECT_EQ(mm.getTileHeight(), 0);
    EXPECT_EQ(mm.getMapWidthByTile(), 0);
    EXPECT_EQ(mm.getMapHeightByTile(), 0);
    EXPECT_EQ(mm.getMapWidthByPixel(), 0);
    EXPECT_EQ(mm.getMapHeightByPixel(), 0);
    EXPECT_EQ(mm.getMapLayerCount(), 0);
    EXPECT_EQ(mm.getMapLayerDataByIndex(0), nullptr);
    EXPECT_EQ(mm.createMapLayerByIndex(0), nullptr);
    EXPECT_EQ(mm.getPhyDataValueByScenePosition({10, 10}), -1);
    EXPECT_EQ(mm.getPhyDataValueByTile(0, 0), 0);
}

// A 2 x 2 map of 32 x 32 tiles is 64 x 64 pixels; its ground layer sits at the design height minus that.
TEST_F(MapTest, TwoByTwoMapHasItsSizesAndItsGroundNode) {
    texture("a", 64, 32);
    texture("b", 32, 32);
    tools::MapFileSpec m;
    m.width = m.height = 2;
    m.layers = {ground({0, 2, -1, 1})};
    m.phy = {1, 2, 3, 4};
    ASSERT_TRUE(load(m, twoTextureItems()));
    MapManager& mm = MapManager::getInstance();
    EXPECT_EQ(mm.getMapWidthByPixel(), 64);
    EXPECT_EQ(mm.getMapHeightByPixel(), 64);
    EXPECT_EQ(mm.getTileWidth(), 32);
    EXPECT_EQ(mm.getMapWidthByTile(), 2);
    // [column][row], read row by row
    EXPECT_EQ(mm.getPhyDataValueByTile(1, 0), 2);
    EXPECT_EQ(mm.getPhyDataValueByTile(0, 1), 3);
    EXPECT_EQ(mm.getPhyDataValueByScenePosition({40, 40}), 4);
    EXPECT_EQ(mm.getPhyDataValueByScenePosition({64, 0}), -1);
    EXPECT_EQ(mm.getPhyDataValueByScenePosition({-1, 0}), -1);
    EXPECT_EQ(mm.getPhyDataValueByTile(2, 0), 0);
    engine::Node* n = mm.createMapLayerByIndex(0);
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(n->getPositionY(), fw::GlobleConfig::getInstance().designSize.height - 64);
    // The cell on the second texture is not drawn by the layer: two quads, both on texture "a".
    auto* g = dynamic_cast<fw::MapGroundLayerCheckDirty*>(n);
    ASSERT_NE(g, nullptr);
    g->updateTotalQuads();
    EXPECT_EQ(g->getTextureIndex(), 0);
    EXPECT_EQ(g->getTotalQuadCount(), 2u);
    EXPECT_EQ(g->getTexture(), engine::TextureCache::getInstance().getTextureForKey("vfs/a.png"));
}

// An empty ground layer builds nothing, a layer of an unknown type is not kept but uses up its index,
// a ground property with key 65535 is kept and a build property with key -1 is dropped.
TEST_F(MapTest, LayersKeepTheirIndicesAndProperties) {
    texture("a", 64, 32);
    texture("b", 32, 32);
    texture("builds", 64, 64);
    tools::MapFileSpec m;
    m.width = m.height = 2;
    tools::MapLayerSpec unknown;
    unknown.type = 2;
    tools::MapLayerSpec build;
    build.type = 1;
    build.builds = {{1, 0, 0}};
    build.properties = {{-1, 9}, {4, 1}};
    m.layers = {ground({-1, -1, -1, -1}), unknown, ground({0, 0, 0, 0}, {{65535, 3}, {5, 7}}), build};
    tools::BuildItemFileSpec b;
    b.textures = {"builds"};
    b.modules = {{0, 0, 0, 16, 24}};
    b.builds = {{{0, 2, 3, 0}}};
    ASSERT_TRUE(load(m, twoTextureItems(), b));
    MapManager& mm = MapManager::getInstance();
    EXPECT_EQ(mm.getMapData().layerCount, 4);
    ASSERT_EQ(mm.getMapLayerCount(), 3);
    EXPECT_EQ(mm.getMapLayerDataByIndex(0)->index, 0);
    EXPECT_TRUE(mm.getMapLayerDataByIndex(0)->isEmptyGroundLayer());
    EXPECT_EQ(mm.getMapLayerDataByIndex(1)->index, 2);
    EXPECT_EQ(mm.getMapLayerDataByIndex(2)->index, 3);
    EXPECT_EQ(mm.getMapLayerDataByIndex(1)->properties, (std::map<int, int>{{5, 7}, {65535, 3}}));
    EXPECT_EQ(mm.getMapLayerDataByIndex(2)->properties, (std::map<int, int>{{4, 1}}));
    EXPECT_EQ(mm.createMapLayerByIndex(0), nullptr);

    engine::Node* parent = engine::Node::create();
    mm.createMapLayer(parent);
    EXPECT_EQ(mm.getMapLayerNode(0), nullptr);
    EXPECT_EQ(mm.getMapLayerNode(1), nullptr);
    ASSERT_NE(mm.getMapLayerNode(2), nullptr);
    ASSERT_NE(mm.getMapLayerNode(3), nullptr);
    EXPECT_EQ(mm.getMapLayerNode(2)->getParent(), mm.getBackNode());
    EXPECT_EQ(mm.getMapLayerNode(2)->getLocalZOrder(), 2);
    EXPECT_FLOAT_EQ(mm.getMapLayerNode(2)->getPositionZ(), 7.f);
    EXPECT_EQ(mm.getMapLayerNode(3)->getParent(), mm.getFrontNode());
    EXPECT_EQ(mm.getBackNode()->getParent(), parent);
    // The build: a node at (column x tile width, design height - row x tile height) with its sprite
    // hanging down from it by the part's offsets.
    engine::Node* layer = mm.getMapLayerNode(3);
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    engine::Node* node = layer->getChildren()[0];
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), fw::GlobleConfig::getInstance().designSize.height - 32);
    ASSERT_EQ(node->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(node->getChildren()[0]->getPositionX(), 8 + 2);
    EXPECT_FLOAT_EQ(node->getChildren()[0]->getPositionY(), -3 - 12);
}

// A build's extras turn, scale, move, tint and fade its node.
TEST_F(MapTest, BuildExtrasApplyToTheirBuild) {
    texture("a", 64, 32);
    texture("b", 32, 32);
    texture("builds", 64, 64);
    tools::MapFileSpec m;
    m.width = m.height = 4;
    tools::MapLayerSpec build;
    build.type = 1;
    build.builds = {{2, 3, 0}, {1, 1, 0}};
    tools::MapBuildExtra e;
    e.column = 3;
    e.row = 2;
    e.rotation = 90;
    e.scaleX = 50;
    e.scaleY = 200;
    e.red = 10;
    e.green = 20;
    e.blue = 30;
    e.alpha = 128;
    e.offsetX = 5;
    e.offsetY = 6;
    build.extras = {e};
    m.layers = {build};
    tools::BuildItemFileSpec b;
    b.textures = {"builds"};
    b.modules = {{0, 0, 0, 16, 24}};
    b.builds = {{{0, 0, 0, 3}}};  // turned 90 degrees: width and height swap for the placement
    ASSERT_TRUE(load(m, twoTextureItems(), b));
    engine::Node* layer = MapManager::getInstance().createMapLayerByIndex(0);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getChildrenCount(), 2u);
    engine::Node* a = layer->getChildren()[0];
    const float H = fw::GlobleConfig::getInstance().designSize.height;
    EXPECT_FLOAT_EQ(a->getPositionX(), 96 + 5);
    EXPECT_FLOAT_EQ(a->getPositionY(), H - 64 - 6);
    EXPECT_FLOAT_EQ(a->getRotation(), 90);
    EXPECT_FLOAT_EQ(a->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(a->getScaleY(), 2.f);
    EXPECT_EQ(a->getColor().g, 20);
    EXPECT_EQ(a->getOpacity(), 128);
    EXPECT_FLOAT_EQ(a->getChildren()[0]->getRotation(), 90);
    EXPECT_FLOAT_EQ(a->getChildren()[0]->getPositionX(), 12);
    EXPECT_FLOAT_EQ(a->getChildren()[0]->getPositionY(), -8);
    engine::Node* plain = layer->getChildren()[1];
    EXPECT_FLOAT_EQ(plain->getRotation(), 0);
    EXPECT_EQ(plain->getOpacity(), 255);
}

// The ground height under a point by the physical value of its cell (15 to 20 are slopes); a cell whose
// upper neighbours hold 10 or more is measured from the highest of them.
TEST_F(MapTest, PlanePositionFollowsTheSlopeOfItsCell) {
    texture("a", 64, 32);
    texture("b", 32, 32);
    tools::MapFileSpec m;
    m.width = 8;
    m.height = 4;
    m.layers = {ground(std::vector<int16_t>(32, 0))};
    m.phy.assign(32, 0);
    for (int c = 0; c < 6; ++c) m.phy[size_t(2 * 8 + c)] = int8_t(15 + c);  // row 2: 15 .. 20
    m.phy[size_t(1 * 8 + 6)] = 12;                                           // column 6: 12 above 16
    m.phy[size_t(2 * 8 + 6)] = 16;
    ASSERT_TRUE(load(m, twoTextureItems()));
    const MapManager& mm = MapManager::getInstance();
    const float th = 32, k = 36.95f;
    struct Case {
        int column;
        float want;  // at a quarter of the tile into the cell, row 2
    } cases[] = {{0, 2 * th + k * 0.25f},
                 {1, 2 * th + k + (th - k) * 0.25f},
                 {2, 3 * th - k * 0.25f},
                 {3, 3 * th - k - (th - k) * 0.25f},
                 {4, 2 * th + 8},
                 {5, 3 * th - 8}};
    for (const Case& c : cases) {
        const engine::Vec2 p(float(c.column) * 32 + 8, 2 * th + 5);
        const engine::Vec2 r = mm.getPlanePositionInPhyTile(p);
        EXPECT_FLOAT_EQ(r.x, p.x) << c.column;
        EXPECT_NEAR(r.y, c.want, 1e-3) << "value " << 15 + c.column;
    }
    // A flat cell: the top of its row; a cell under a value of 10 or more: measured from row 1 (value 12).
    EXPECT_FLOAT_EQ(mm.getPlanePositionInPhyTile({7 * 32 + 8, 2 * th + 5}).y, 2 * th);
    EXPECT_FLOAT_EQ(mm.getPlanePositionInPhyTile({6 * 32 + 8, 2 * th + 5}).y, th);
}

// Every reader checks its counts against the bytes left and refuses the whole file, with the file's name
// in the logged line; nothing of a refused map stays loaded.
TEST_F(MapTest, BadFilesAreRefusedWhole) {
    tools::MapFileSpec m;
    m.mapItemName = m.buildItemName = "t";
    m.width = m.height = 3;
    tools::MapLayerSpec build;
    build.type = 1;
    build.builds = {{0, 0, 0}, {1, 1, 0}};
    build.extras = {tools::MapBuildExtra()};
    m.layers = {ground(std::vector<int16_t>(9, 0), {{1, 1}}), build};
    const std::vector<uint8_t> good = tools::buildMapFile(m);
    const std::vector<uint8_t> items = tools::buildMapItemFile(twoTextureItems());
    tools::BuildItemFileSpec bs;
    bs.textures = {"builds"};
    bs.modules = {{0, 0, 0, 16, 24}};
    bs.builds = {{{0, 0, 0, 0}, {0, 4, 4, 0}}};
    bs.groups = {{1, 2, 3}};
    const std::vector<uint8_t> builds = tools::buildBuildItemFile(bs);
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(items.empty());
    ASSERT_FALSE(builds.empty());

    auto patched = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
        return b;
    };
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    tools::MapFileSpec odd = m;
    odd.layers[1].buildValueCountOverride = 4;
    enum Kind { Map, Items, Builds };
    struct Case {
        const char* name;
        Kind kind;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"map cut in its head", Map, std::vector<uint8_t>(good.begin(), good.begin() + 7), "head"},
        {"map cut in its grid", Map, cut(good, 3), "physical grid"},
        {"map cut in its last value", Map, cut(good, 1), "physical grid"},
        {"grid larger than the file", Map, patched(good, 6, {0x70, 0x00, 0x70, 0x00}), "grid"},
        {"negative layer count", Map, patched(good, 12, {0xFF, 0xFF}), "layer count"},
        {"tile width 0", Map, patched(good, 10, {0x00}), "tile size"},
        {"property count past the end", Map, patched(good, 14 + 1 + 18, {0x7F, 0xFF}), "property count"},
        {"build values not in threes", Map, tools::buildMapFile(odd), "build value count"},
        {"items cut in their list", Items, cut(items, 2), "item count"},
        {"items naming a missing module", Items, patched(items, items.size() - 3, {0x00, 0x09}), "names module"},
        {"module naming a missing texture", Items, patched(items, 1 + 3 + 3 + 2, {0x05}), "names texture"},
        {"builds cut in their parts", Builds, cut(builds, 1), "part count"},
        {"build part naming a missing module", Builds, patched(builds, builds.size() - 6, {0x03}), "names module"},
        {"group larger than the file", Builds, patched(builds, 1, {0x7F}), "group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        fw::MapData d;
        bool ok = false;
        if (c.kind == Map) {
            ok = d.initWithData(c.bytes.data(), c.bytes.size(), "bad.map");
        } else {
            ASSERT_TRUE(d.initWithData(good.data(), good.size(), "good.map"));
            if (c.kind == Builds) {
                ASSERT_TRUE(d.initMapItemData(items.data(), items.size(), "good.mitem"));
            }
            ok = c.kind == Items ? d.initMapItemData(c.bytes.data(), c.bytes.size(), "bad.map")
                                 : d.initBuildItemData(c.bytes.data(), c.bytes.size(), "bad.map");
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(d.lastError.find(c.why), std::string::npos) << d.lastError;
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("LoadFile :bad.map Failed!"), std::string::npos) << logged[0];
        EXPECT_FALSE(d.loaded);
        EXPECT_TRUE(d.layers.empty());
        EXPECT_TRUE(d.mapItems.empty());
        EXPECT_EQ(d.widthTiles, 0);
    }
    // The good files read whole.
    fw::MapData d;
    ASSERT_TRUE(d.initWithData(good.data(), good.size(), "good.map"));
    ASSERT_TRUE(d.initMapItemData(items.data(), items.size(), "good.mitem"));
    ASSERT_TRUE(d.initBuildItemData(builds.data(), builds.size(), "good.bitem"));
    EXPECT_TRUE(d.loaded);
    EXPECT_EQ(d.builds.size(), 1u);
    EXPECT_EQ(d.builds[0].parts.size(), 2u);
    EXPECT_EQ(d.layers[1].buildPositions.size(), 2u);
}

// The ground layer's quads follow the item's transform as TMX flip flags, with a half-texel inset.
TEST_F(MapTest, GroundQuadsFollowTheItemTransform) {
    texture("a", 64, 32);
    texture("b", 32, 32);
    tools::MapFileSpec m;
    m.width = 2;
    m.height = 1;
    m.layers = {ground({0, 2})};  // item 2: module 2 (x 32) flipped horizontally (code 4)
    ASSERT_TRUE(load(m, twoTextureItems()));
    fw::MapGroundLayerCheckDirty* g = fw::MapGroundLayerCheckDirty::create();
    g->initWith(*MapManager::getInstance().getMapLayerDataByIndex(0));
    g->updateTotalQuads();
    ASSERT_EQ(g->getTotalQuadCount(), 2u);
    auto* r = engine::Renderer::createDefault().release();
    std::unique_ptr<engine::Renderer> keep(r);
    r->beginFrame(engine::Mat4::orthographic(0, 64, 0, 32, -1, 1));
    g->visit(*r, engine::Mat4(), 0);
    r->endFrame();
    ASSERT_EQ(r->commands().size(), 1u);
    const engine::Vertex* v = r->vertices().data() + r->commands()[0].firstVertex;
    // quad 0: tl, bl, tr, br upright at x 0..32
    EXPECT_FLOAT_EQ(v[0].position.x, 0);
    EXPECT_FLOAT_EQ(v[0].position.y, 32);
    EXPECT_FLOAT_EQ(v[0].texCoords.u, 1.f / 128);
    EXPECT_FLOAT_EQ(v[2].texCoords.u, 1.f / 128 + 62.f / 128);
    EXPECT_FLOAT_EQ(v[0].texCoords.v, 1.f / 64);
    EXPECT_FLOAT_EQ(v[1].texCoords.v, 1.f / 64 + 62.f / 64);
    // quad 1: mirrored: its top-left corner shows the module's right edge
    EXPECT_FLOAT_EQ(v[4].position.x, 32);
    EXPECT_FLOAT_EQ(v[4].texCoords.u, 65.f / 128 + 62.f / 128);
    EXPECT_FLOAT_EQ(v[6].texCoords.u, 65.f / 128);
    // Colour and opacity reach the layer's program.
    g->setOpacity(51);
    g->setColor(engine::Color3B(255, 0, 0));
    EXPECT_FLOAT_EQ(g->getProgramState()->getUniformValue("opacity")[0], 0.2f);
    EXPECT_FLOAT_EQ(g->getProgramState()->getUniformValue("color")[1], 0.f);
}

// A 256 x 256 layer hands the renderer only what the view shows, visiting only those cells, and works the
// visible cells out again only when the view moved.
TEST_F(MapTest, GroundLayerDrawsOnlyTheVisibleCells) {
    const tools::GeneratedMap gen = tools::generateGroundMap(256, 256, 32, 8, 4, "a");
    texture("a", 128, 64);
    save("MAP/generated.mitem", tools::buildMapItemFile(gen.items));
    save("MAP/generated.bitem", tools::buildBuildItemFile(gen.builds));
    save("MAP/big.map", tools::buildMapFile(gen.map));
    ASSERT_TRUE(MapManager::getInstance().initWithFile("MAP/big.map"));
    engine::Node* n = MapManager::getInstance().createMapLayerByIndex(0);
    ASSERT_NE(n, nullptr);
    auto* g = static_cast<fw::MapGroundLayerCheckDirty*>(n);
    n->setPosition(0, 0);
    std::unique_ptr<engine::Renderer> r = engine::Renderer::createDefault();
    auto frame = [&](float x, float y) {
        r->beginFrame(engine::Mat4::orthographic(x, x + 720, y, y + 1280, -1024, 1024));
        n->visit(*r, engine::Mat4(), 0);
        r->endFrame();
    };
    frame(1000, 2000);
    EXPECT_EQ(g->getTotalQuadCount(), 65536u);
    // 720 x 1280 over 32-pixel tiles, starting inside a cell: at most 24 x 41 cells.
    EXPECT_LE(g->getVisitedCellCount(), 24u * 41u);
    EXPECT_EQ(g->getVisibleQuadCount(), g->getVisitedCellCount());
    EXPECT_EQ(r->stats().quads, g->getVisibleQuadCount());
    const size_t updates = g->getTileUpdateCount();
    frame(1000, 2000);
    EXPECT_EQ(g->getTileUpdateCount(), updates);
    frame(1016, 2000);
    EXPECT_EQ(g->getTileUpdateCount(), updates + 1);
    // Past the map's edge only the part inside it.
    frame(-700, -1270);
    EXPECT_EQ(g->getVisitedCellCount(), 1u);
    frame(-5000, -5000);
    EXPECT_EQ(r->stats().quads, 0u);
}

// Layer property 1 keeps a layer in its place on screen, 2 scrolls it with parallax; without a game camera
// their functions leave the layer alone.
TEST_F(MapTest, LayerPropertiesFollowTheGameCamera) {
    texture("a", 64, 32);
    texture("b", 32, 32);
    tools::MapFileSpec m;
    m.width = 100;
    m.height = 40;
    m.layers = {ground(std::vector<int16_t>(4000, 0), {{1, 1}}), ground(std::vector<int16_t>(4000, 0), {{2, 300}})};
    ASSERT_TRUE(load(m, twoTextureItems()));
    MapManager& mm = MapManager::getInstance();
    fw::GameCameraManager::getInstance().clear();
    engine::Node* parent = engine::Node::create();
    mm.createMapLayer(parent);
    engine::Node* stay = mm.getMapLayerNode(0);
    engine::Node* far = mm.getMapLayerNode(1);
    ASSERT_NE(stay, nullptr);
    ASSERT_NE(far, nullptr);
    const engine::Vec2 stayAt = stay->getPosition(), farAt = far->getPosition();
    mm.doLogic();
    EXPECT_TRUE(stay->getPosition() == stayAt);
    EXPECT_TRUE(far->getPosition() == farAt);

    fw::GameCameraManager& cam = fw::GameCameraManager::getInstance();
    cam.init(parent, 0);
    const fw::GlobleConfig& g = fw::GlobleConfig::getInstance();
    cam.getCamera()->setPosition(g.designCenter + engine::Vec2(1000, -200));
    mm.doLogic();
    EXPECT_FLOAT_EQ(stay->getPositionX(), 1000);
    EXPECT_FLOAT_EQ(stay->getPositionY(), stayAt.y);  // clamped to the map's bottom edge
    const float dx = 3200 - g.designSize.width;
    EXPECT_NEAR(far->getPositionX(), 1000 - 1000 * 300 / dx, 1e-3);
    EXPECT_FLOAT_EQ(far->getPositionY(), -200);
}

}  // namespace
