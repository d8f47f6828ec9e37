/*
 * Loads a map with its item files and textures, turns its layers into nodes and answers lookups in
 * the physical grid. initWithFile must succeed first; createMapLayer then builds a node for each
 * drawable layer, applies the layer's properties and hangs it under a back or a front root.
 * Properties that tie a layer to the camera register functions, which doLogic runs to move the
 * nodes. Call clear before showing another map, because createMapLayer adds to roots that already
 * exist.
 */
#include "qelCore/component/map/MapManager.h"

#include <algorithm>

#include "engine/base/Fail.h"
#include "engine/platform/DataPath.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/camera/GameCameraManager.h"
#include "qelCore/component/map/MapGroundLayerCheckDirty.h"
#include "qelCore/config/GlobleConfig.h"

namespace fw {

// Read when build sprites are created and when a ground layer builds its quads; a change does not
// by itself reach textures already set up.
bool MapManager::sUseAntialiasTextures_ = true;

// The map file comes first because it names the two item files, and the textures come last because
// their names are in those files. When any of the three reads fails, the map data is left empty.
bool MapManager::initWithFile(const std::string& path) {
    if (!mapData_.initWithFile(path)) return false;
    for (const std::string* name : {&mapData_.mapItemFileName, &mapData_.buildItemFileName}) {
        if (!engine::isSafeDataPath(*name)) {
            // The name is copied because clear() empties the string that the pointer refers to,
            // and the message still needs it.
            const std::string bad = *name;
            mapData_.clear();
            return GD_FAIL_KEEP("LoadFile :" + path + " Failed!", &mapData_.lastError,
                                "the item file name \"%s\" is not a path under MAP/", bad.c_str());
        }
    }
    if (!mapData_.initMapItemDataWithFile("MAP/" + mapData_.mapItemFileName + ".mitem")) return false;
    if (!mapData_.initBuildItemDataWithFile("MAP/" + mapData_.buildItemFileName + ".bitem")) return false;
    mapData_.initUsedTexture();
    return true;
}

// Dropping the layer functions also releases the nodes they captured. Roots are not detached here,
// so one that has a parent stays in that parent.
void MapManager::clear() {
    mapData_.clear();
    backNode_.reset();
    frontNode_.reset();
    layerFunctions_.clear();
    layerNodes_.clear();
}

// The pointer leads into the layer list and is valid only until the map data is read again or
// cleared.
const MulitLayerData* MapManager::getMapLayerDataByIndex(int i) const {
    if (i < 0 || size_t(i) >= mapData_.layers.size()) return nullptr;
    return &mapData_.layers[size_t(i)];
}

void MapManager::creatAndAddBuild(const MulitLayerData& layer, engine::Node* parentLayer, int column, int row,
                                  int build) {
    const bool loaded = mapData_.loaded;
    const float designH = GlobleConfig::getInstance().designSize.height;
    engine::Node* node = engine::Node::create();
    // The node sits at the cell's top-left corner, measured down from the design height: with 32
    // pixel tiles and a height of 640, column 3 and row 2 give (96, 576). A build index outside
    // the list still adds a node, without sprites.
    node->setPosition(loaded ? float(mapData_.tileWidth * column) : 0.f,
                      loaded ? designH - float(mapData_.tileHeight * row) : 0.f);
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    if (build >= 0 && size_t(build) < mapData_.builds.size()) {
        for (const MapData::BIPart& part : mapData_.builds[size_t(build)].parts) {
            if (part.moduleIndex >= mapData_.buildModules.size()) continue;
            const MapData::ModuleData& m = mapData_.buildModules[part.moduleIndex];
            // The index needs no check here because the build item reader refuses files whose
            // modules name a texture outside the list.
            const std::string& name = mapData_.buildTextureNames[size_t(m.textureIndex)];
            engine::Texture2D* tex = mapData_.texture(name);
            if (!tex) {
                GD_FAIL("map: build %d needs the texture %s, which is not loaded", build, name.c_str());
                continue;
            }
            engine::Sprite* s = engine::Sprite::createWithTexture(tex, m.rect);
            if (!s) continue;
            if (sUseAntialiasTextures_) tex->setAntiAliasTexParameters();
            else tex->setAliasTexParameters();
            float rotation = 0;
            bool flip = false;
            switch (part.transform) {
            case 1: rotation = 270; break;
            case 2: rotation = 180; break;
            case 3: rotation = 90; break;
            case 4: flip = true; break;
            case 5: flip = true; rotation = 180; break;
            case 6: flip = true; rotation = 90; break;
            case 7: flip = true; rotation = 270; break;
            default: break;
            }
            s->setRotation(rotation);
            s->setFlippedX(flip);
            float w = float(m.width), h = float(m.height);
            // A quarter turn swaps the space the sprite covers, while the position below is that
            // of its centre. A 40 x 20 module turned by 90 with offset (10, 5) is centred at (20,
            // -25), so its left edge is at 10 and its top at -5.
            if (rotation == 90 || rotation == 270) std::swap(w, h);
            s->setPosition(w / 2 + float(part.offsetX), -float(part.offsetY) - h / 2);
            s->setCascadeColorEnabled(true);
            s->setCascadeOpacityEnabled(true);
            node->addChild(s);
        }
    }
    // The key must be formed as in the map file: column 3 and row 2 give 196610. Builds placed on
    // the same cell share one extras record.
    auto ex = layer.buildExtras.find(column * 65536 + row);
    if (ex != layer.buildExtras.end()) {
        const MulitLayerData::BuildExData& e = ex->second;
        node->setRotation(float(e.rotation));
        node->setScale(float(e.scaleX) / 100.f, float(e.scaleY) / 100.f);
        // The offset adds to the cell position set above; the file counts y downwards, hence the
        // minus.
        node->setPosition(node->getPosition() + engine::Vec2(float(e.offsetX), -float(e.offsetY)));
        node->setColor(engine::Color3B(uint8_t(e.color & 0xFF), uint8_t(e.color >> 8 & 0xFF),
                                       uint8_t(e.color >> 16 & 0xFF)));
        node->setOpacity(uint8_t(e.color >> 24 & 0xFF));
    }
    parentLayer->addChild(node);
}

// Returns null for a ground layer without tiles and for unknown types, so callers must check. The
// node comes back without a parent and without its layer properties applied.
engine::Node* MapManager::buildLayerNode(const MulitLayerData& layer) {
    if (layer.type == 1) {
        engine::Layer* l = engine::Layer::create();
        l->setCascadeColorEnabled(true);
        l->setCascadeOpacityEnabled(true);
        for (const auto& b : layer.buildPositions)
            creatAndAddBuild(layer, l, int(b.column), int(b.row), int(b.build));
        return l;
    }
    if (layer.type == 0 && !layer.isEmptyGroundLayer()) {
        auto* g = MapGroundLayerCheckDirty::create();
        if (!g) return nullptr;
        g->initWith(mapData_, layer);
        // The ground node's origin is its lower-left corner, so it is shifted to put the map's top
        // at the design height, where builds start too. A 960 pixel map in a height of 640 gets y
        // -320.
        g->setPosition(0, GlobleConfig::getInstance().designSize.height - float(mapData_.heightPixels));
        return g;
    }
    return nullptr;
}

engine::Node* MapManager::createMapLayerByIndex(int i) {
    const MulitLayerData* layer = getMapLayerDataByIndex(i);
    return layer ? buildLayerNode(*layer) : nullptr;
}

void MapManager::createMapLayer(engine::Node* parent) {
    if (!backNode_) {
        backNode_ = engine::Node::create();
        backNode_->setPosition(0, 0);
        backNode_->setLocalZOrder(-1000);
        backNode_->setCascadeColorEnabled(true);
        backNode_->setCascadeOpacityEnabled(true);
    }
    if (!frontNode_) {
        frontNode_ = engine::Node::create();
        frontNode_->setLocalZOrder(1000);
        frontNode_->setCascadeColorEnabled(true);
        frontNode_->setCascadeOpacityEnabled(true);
    }
    for (const MulitLayerData& layer : mapData_.layers) {
        engine::Node* node = buildLayerNode(layer);
        if (!node) continue;
        // Properties go first because a registered function may give the node a parent of its own;
        // the node is then not added to a root. Otherwise the layer index as z order keeps the
        // file's stacking.
        activeLayerProperties(node, layer);
        if (!node->getParent())
            (layer.hasProperty(MAP_LAYER_FRONT) ? frontNode_ : backNode_)->addChild(node, layer.index);
        layerNodes_[layer.index] = node;
    }
    if (parent) {
        if (!backNode_->getParent()) parent->addChild(backNode_.get(), -1000);
        if (!frontNode_->getParent()) parent->addChild(frontNode_.get(), 1000);
    }
}

// Registered functions run before the built-in properties, so the position they set is the one
// captured for a layer that stays on screen.
void MapManager::activeLayerProperties(engine::Node* node, const MulitLayerData& layer) {
    if (!node) return;
    for (const auto& fn : activeLayerPropertyFuncs_)
        if (fn) fn(node, layer);
    const GlobleConfig& g = GlobleConfig::getInstance();
    const float widthPx = float(mapData_.widthPixels), heightPx = float(mapData_.heightPixels);
    // The captured reference keeps the node alive for as long as its layer function is registered,
    // even after it leaves the scene.
    engine::RefPtr<engine::Node> held(node);
    if (layer.hasProperty(MAP_LAYER_STAY_ON_SCREEN)) {
        const engine::Vec2 p = node->getPosition();
        // Each run starts from the captured position p, not the current one, so the movement does
        // not add up. With a 2000 pixel map, a 1000 pixel view, p.x 0 and the camera at x 700, x
        // becomes 200, within 0..1000.
        addLayerFunction([held, p, widthPx, heightPx] {
            const GameCamera* cam = GameCameraManager::getInstance().getCamera();
            if (!cam) return;  // no camera: the layer stays where it is
            const GlobleConfig& g = GlobleConfig::getInstance();
            const engine::Vec2 c = cam->getPosition();
            const float maxX = std::max(0.f, widthPx - g.designSize.width);
            const float x = std::min(std::max(p.x + c.x - g.designCenter.x, 0.f), maxX);
            const float minY = g.designSize.height - heightPx;
            const float y = std::max(std::min(p.y + c.y - g.designCenter.y, 0.f), minY);
            held->setPosition(x, y);
        });
        // Z and parallax properties are ignored for a layer that stays on screen.
        return;
    }
    if (layer.hasProperty(MAP_LAYER_Z)) node->setPositionZ(float(layer.getProperty(MAP_LAYER_Z)));
    if (layer.hasProperty(MAP_LAYER_PARALLAX_X) || layer.hasProperty(MAP_LAYER_PARALLAX_Y)) {
        const float k2 = float(layer.getProperty(MAP_LAYER_PARALLAX_X));
        const float k3 = float(layer.getProperty(MAP_LAYER_PARALLAX_Y));
        // The scroll room is fixed here, so a later change of design size does not reach this
        // function. A parallax property that is absent counts as 0.
        const float dx = widthPx - g.designSize.width, dy = heightPx - g.designSize.height;
        addLayerFunction([held, k2, k3, dx, dy] {
            GameCameraManager& cm = GameCameraManager::getInstance();
            if (!cm.getCamera()) return;
            const engine::Vec2 o = cm.getCameraOffset();
            // A map no larger than the view has no room to scroll: the layer then follows the camera.
            float x = dx != 0.f ? o.x - o.x * k2 / dx : o.x;
            // The layer falls behind by k2 over the full scroll: with dx 1000 and k2 200, an
            // offset of 500 gives 400 and one of 1000 gives 800, the upper limit.
            x = std::max(0.f, std::min(x, dx - k2));
            // With dy 320 and k3 64, an offset of 0 gives -64 and one of -320 gives 0.
            const float y = k3 == 0.f || dy == 0.f ? o.y : -(o.y * k3) / dy - k3;
            held->setPosition(x, y);
        });
    }
}

// Does nothing until createMapLayer has made the roots. Call it after the camera has moved, or the
// layers are placed by the previous camera position.
void MapManager::doLogic() {
    if (!backNode_) return;
    for (const auto& fn : layerFunctions_)
        if (fn) fn();
}

// Takes the index stored in the layer, which can differ from the list position used by
// getMapLayerDataByIndex, since layers of unknown type use up an index.
engine::Node* MapManager::getMapLayerNode(int index) const {
    auto it = layerNodes_.find(index);
    return it == layerNodes_.end() ? nullptr : it->second.get();
}

int MapManager::getPhyDataValueByScenePosition(const engine::Vec2& p) const {
    if (!mapData_.loaded || mapData_.tileWidth <= 0 || mapData_.tileHeight <= 0) return -1;
    const float cx = p.x / float(mapData_.tileWidth), cy = p.y / float(mapData_.tileHeight);
    // The range is tested on the floats because a cast would turn -0.5 into cell 0. Rows follow
    // p.y directly, without the vertical flip used for drawing.
    if (cx < 0 || cy < 0 || cx >= float(mapData_.widthTiles) || cy >= float(mapData_.heightTiles)) return -1;
    return mapData_.phyData[size_t(cx)][size_t(cy)];
}

// Outside the map this gives 0, whereas the lookup by scene position gives -1.
int MapManager::getPhyDataValueByTile(int column, int row) const {
    if (!mapData_.loaded || column < 0 || row < 0 || column >= mapData_.widthTiles || row >= mapData_.heightTiles)
        return 0;
    return mapData_.phyData[size_t(column)][size_t(row)];
}

engine::Vec2 MapManager::getPlanePositionInPhyTile(const engine::Vec2& p) const {
    if (getPhyDataValueByScenePosition(p) < 0) return p;  // outside the map (or none loaded)
    const float tw = float(mapData_.tileWidth), th = float(mapData_.tileHeight);
    const int c = int(p.x / tw);
    int r = int(p.y / th);
    int v = mapData_.phyData[size_t(c)][size_t(r)];
    // Moves to lower rows while the next one holds 10 or more, so the run's last cell decides the
    // result. It stops at row 1 and never steps into row 0.
    while (r > 1 && mapData_.phyData[size_t(c)][size_t(r - 1)] >= 10) {
        --r;
        v = mapData_.phyData[size_t(c)][size_t(r)];
    }
    const float into = p.x - tw * float(c);
    const float t = into / tw;
    const float k = 36.95f;
    const float top = float(r) * th, below = float(r + 1) * th;
    float y;
    // Codes 15 and 16 form one slope over two cells, meeting at top + k; 17 and 18 do the same
    // from the other edge. With 64 pixel cells, row 3, code 15 and p.x 16 pixels into the cell, t
    // is 0.25 and y is 192 + 9.2375. Other values give the row's starting y.
    switch (v) {
    case 15: y = top + k * t; break;
    case 16: y = top + k + (th - k) * t; break;
    case 17: y = below - k * t; break;
    case 18: y = below - k - (th - k) * t; break;
    case 19: y = top + into; break;
    case 20: y = below - into; break;
    default: y = th * float(r); break;
    }
    return engine::Vec2(p.x, y);
}

}  // namespace fw
