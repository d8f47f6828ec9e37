#pragma once
// Loads a map (the map file, its item files and textures) and builds its layers as engine nodes: build
// layers as layers of build nodes, ground layers as MapGroundLayerCheckDirty nodes. Layer properties make
// a layer keep its place on screen (1), scroll with parallax after the game camera (2, 3), go in front (4)
// or take a z position (5); the functions that do so run from doLogic(), once per frame by the owner.
//
// While no map is loaded every size getter is 0. GL thread only. Reached through
// SingletonT<MapManager>::getInstance().
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/component/map/MapData.h"

namespace fw {

enum MapLayerProperty : int {
    MAP_LAYER_STAY_ON_SCREEN = 1,
    MAP_LAYER_PARALLAX_X = 2,
    MAP_LAYER_PARALLAX_Y = 3,
    MAP_LAYER_FRONT = 4,
    MAP_LAYER_Z = 5,
};

class MapManager : public SingletonT<MapManager> {
public:
    using LayerPropertyFunc = std::function<void(engine::Node*, const MulitLayerData&)>;

    // Map textures use linear filtering when true, nearest filtering when false.
    static bool sUseAntialiasTextures_;

    // The map file, then "MAP/<map item name>.mitem", "MAP/<build item name>.bitem", then the textures.
    // False (logged) when any file is refused or an item file name would climb out of MAP/: no map is
    // loaded then.
    bool initWithFile(const std::string& path);
    // Forgets the map, the nodes and the layer functions (the registered property functions stay).
    void clear();

    const MapData& getMapData() const { return mapData_; }
    MapData& getMapData() { return mapData_; }
    int getMapLayerCount() const { return int(mapData_.layers.size()); }
    const MulitLayerData* getMapLayerDataByIndex(int i) const;
    int getTileWidth() const { return mapData_.loaded ? mapData_.tileWidth : 0; }
    int getTileHeight() const { return mapData_.loaded ? mapData_.tileHeight : 0; }
    int getMapWidthByTile() const { return mapData_.loaded ? mapData_.widthTiles : 0; }
    int getMapHeightByTile() const { return mapData_.loaded ? mapData_.heightTiles : 0; }
    int getMapWidthByPixel() const { return mapData_.loaded ? mapData_.widthPixels : 0; }
    int getMapHeightByPixel() const { return mapData_.loaded ? mapData_.heightPixels : 0; }

    // The node of the i-th stored layer without properties; none outside the layers or for an empty ground
    // layer. Autoreleased.
    engine::Node* createMapLayerByIndex(int i);
    // Builds every layer under the back and front nodes (made once) and adds those to parent when given.
    void createMapLayer(engine::Node* parent);
    void activeLayerProperties(engine::Node* node, const MulitLayerData& layer);
    void registerActiveLayerPropertyFunc(LayerPropertyFunc fn) { activeLayerPropertyFuncs_.push_back(std::move(fn)); }
    void addLayerFunction(std::function<void()> fn) { layerFunctions_.push_back(std::move(fn)); }
    // Once the back node exists: every layer function in order.
    void doLogic();
    engine::Node* getMapLayerNode(int index) const;
    engine::Node* getBackNode() const { return backNode_.get(); }
    engine::Node* getFrontNode() const { return frontNode_.get(); }

    // -1 while no map is loaded or outside the grid.
    int getPhyDataValueByScenePosition(const engine::Vec2& p) const;
    // 0 while no map is loaded or outside the grid.
    int getPhyDataValueByTile(int column, int row) const;
    // The ground height under p (scene coordinates, y down); p itself outside the map.
    engine::Vec2 getPlanePositionInPhyTile(const engine::Vec2& p) const;

private:
    friend class SingletonT<MapManager>;
    MapManager() = default;
    engine::Node* buildLayerNode(const MulitLayerData& layer);
    void creatAndAddBuild(const MulitLayerData& layer, engine::Node* parentLayer, int column, int row, int build);

    std::vector<LayerPropertyFunc> activeLayerPropertyFuncs_;
    MapData mapData_;
    engine::RefPtr<engine::Node> backNode_, frontNode_;
    std::vector<std::function<void()>> layerFunctions_;
    std::map<int, engine::RefPtr<engine::Node>> layerNodes_;
};

}  // namespace fw
