#pragma once
// One ground layer of a map drawn as a batch of textured quads, culled to what the camera sees.
//
// The quads of every drawn cell are built once (on the first draw after initWith); each draw hands the
// renderer only the quads of the cells inside the visible rectangle, which is worked out again only when
// the view (the camera or the node's transform) changed or the tiles were marked dirty. Only the cells in
// that rectangle are visited. The layer draws the cells whose module uses its first texture (the smallest
// texture index among its cells); cells on other textures are not drawn by it.
//
// Colour and opacity reach the layer's own program as the uniforms "color" and "opacity".
// The node keeps copies of what it draws (the layer, the items, the texture), so the map data may change
// under it. GL thread only.
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/render/GLProgram.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/Texture2D.h"
#include "qelCore/base/CreateT.h"
#include "qelCore/component/map/MapData.h"

namespace fw {

class MapGroundLayerCheckDirty : public CreateSimpleT<MapGroundLayerCheckDirty, engine::Node> {
public:
    // The layer of the map manager's map data. Always true.
    bool initWith(const MulitLayerData& layer);
    // The layer of the given map data.
    bool initWith(const MapData& map, const MulitLayerData& layer);

    void draw(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t flags) override;
    void setTilesDirty() { tilesDirty_ = true; }

    // The steps (public for tests).
    void getFirstTextureIndex();
    void updateTotalQuads();
    // Collects the quads of the cells inside rect (node space).
    void updateTiles(const engine::Rect& rect);
    // The tile (x right, y down from the top row) to node transform: the cell's lower-left corner.
    engine::Vec2 tileToNodeTransform(int x, int y) const;

    int getTextureIndex() const { return textureIndex_; }
    engine::Texture2D* getTexture() const { return texture_.get(); }
    size_t getTotalQuadCount() const { return quads_.size(); }
    // Quads drawn by the last draw, and the cells the last visible-rectangle pass visited.
    size_t getVisibleQuadCount() const { return visible_.size(); }
    size_t getVisitedCellCount() const { return visitedCells_; }
    // How many times the visible rectangle was worked out.
    size_t getTileUpdateCount() const { return tileUpdates_; }
    engine::GLProgramState* getProgramState() const { return state_.get(); }

protected:
    void updateColor() override;

private:
    MulitLayerData layer_;
    std::vector<MapData::ModuleData> modules_;
    std::vector<MapData::MIData> items_;
    std::vector<std::string> textureNames_;
    std::map<std::string, engine::RefPtr<engine::Texture2D>> textures_;
    int widthTiles_ = 0, heightTiles_ = 0;
    float tileW_ = 0, tileH_ = 0;
    engine::RefPtr<engine::Texture2D> texture_;
    bool quadsDirty_ = true;
    bool tilesDirty_ = true;
    int textureIndex_ = -1;
    std::vector<int32_t> tileToQuadIndex_;
    std::vector<engine::Quad> quads_;
    std::vector<engine::Quad> visible_;
    size_t visitedCells_ = 0;
    size_t tileUpdates_ = 0;
    engine::Mat4 lastView_;
    bool viewKnown_ = false;
    engine::RefPtr<engine::GLProgramState> state_;
};

}  // namespace fw
