#pragma once
// The node of a tiled map: one child per tile layer (in file order, z-order 0, 1, ...), drawn as
// textured quads batched per tileset; the object groups are handed out as data. The map's content
// size is its size in pixels; its origin is the bottom-left corner of the map, and object positions
// are in the same coordinates (see TmxObject).
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/Texture2D.h"
#include "engine/tilemap/TmxMapInfo.h"

namespace engine {

// The texture corners of a tile as shown with the TMX flip flags (kTmxFlipHorizontal, kTmxFlipVertical,
// kTmxFlipDiagonal) of `flags`: the diagonal flip first, then the horizontal, then the vertical.
void flipTileCorners(uint32_t flags, Tex2F& tl, Tex2F& tr, Tex2F& bl, Tex2F& br);

class TmxLayerNode : public Node {
public:
    // Autoreleased; null when the index is out of range.
    static TmxLayerNode* create(const TmxMapInfo& map, size_t layerIndex);

    const std::string& getLayerName() const { return layer_.name; }
    const TmxLayer& getLayerInfo() const { return layer_; }
    // The tile id at a cell (x right, y down from the top row) without flip flags; 0 for none.
    uint32_t getTileGIDAt(int x, int y) const { return layer_.gidAt(x, y); }
    // Quads drawn per frame (cells with a tile whose tileset picture loaded).
    size_t getQuadCount() const;

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
    bool isOpacityModifyRGB() const override { return true; }

    TmxLayerNode() = default;

protected:
    void updateColor() override;

private:
    bool initWithLayer(const TmxMapInfo& map, size_t layerIndex);

    struct Batch {
        RefPtr<Texture2D> texture;
        std::vector<Quad> quads;
    };
    TmxLayer layer_;
    std::vector<Batch> batches_;
};

class TmxTiledMap : public Node {
public:
    // Autoreleased; null (error logged) when the file cannot be read or is not a map this reader takes.
    static TmxTiledMap* create(const std::string& tmxFile);
    bool initWithFile(const std::string& tmxFile);

    const TmxMapInfo& getMapInfo() const { return info_; }
    // In tiles and in pixels.
    Size getMapSize() const { return Size(float(info_.getWidth()), float(info_.getHeight())); }
    Size getTileSize() const { return Size(float(info_.getTileWidth()), float(info_.getTileHeight())); }

    // The layer node of that name, nullptr when there is none.
    TmxLayerNode* getLayer(const std::string& name) const;
    const std::vector<RefPtr<TmxLayerNode>>& getLayers() const { return layers_; }

    // The object group of that name; nullptr with a logged error when the map has none.
    const TmxObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<TmxObjectGroup>& getObjectGroups() const { return info_.getObjectGroups(); }
    const TmxProperties& getProperties() const { return info_.getProperties(); }
    // A map property, or "" when absent.
    std::string getProperty(const std::string& name) const;

    TmxTiledMap() = default;

private:
    TmxMapInfo info_;
    std::vector<RefPtr<TmxLayerNode>> layers_;  // also children
};

}  // namespace engine
