#include "engine/tilemap/TmxTiledMap.h"

#include <cmath>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

TmxLayerNode* TmxLayerNode::create(const TmxMapInfo& map, size_t layerIndex) {
    return createInit(new TmxLayerNode(), [&](TmxLayerNode& t) { return t.initWithLayer(map, layerIndex); });
}

bool TmxLayerNode::initWithLayer(const TmxMapInfo& map, size_t layerIndex) {
    if (layerIndex >= map.getLayers().size() || !Node::init()) return false;
    layer_ = map.getLayers()[layerIndex];
    setName(layer_.name);
    setContentSize(Size(map.getPixelWidth(), map.getPixelHeight()));
    setPosition(Vec2(layer_.offsetX, -layer_.offsetY));
    setVisible(layer_.visible);
    setOpacity(static_cast<uint8_t>(std::lround(layer_.opacity * 255.0f)));

    // One batch per tileset that this layer uses, in tileset order.
    const auto& tilesets = map.getTilesets();
    std::vector<int> batchOf(tilesets.size(), -1);
    std::vector<bool> missing(tilesets.size(), false);
    const float tw = float(map.getTileWidth()), th = float(map.getTileHeight());
    for (int y = 0; y < layer_.height; ++y) {
        for (int x = 0; x < layer_.width; ++x) {
            uint32_t raw = layer_.rawAt(x, y);
            uint32_t gid = raw & kTmxGidMask;
            if (!gid) continue;
            const TmxTileset* ts = map.getTilesetForGid(gid);
            if (!ts) continue;  // the reader rejects such maps; kept safe anyway
            size_t ti = static_cast<size_t>(ts - tilesets.data());
            if (missing[ti]) continue;
            if (batchOf[ti] < 0) {
                Texture2D* tex = ts->imagePath.empty() ? nullptr : TextureCache::getInstance().addImage(ts->imagePath);
                if (!tex) {
                    logError("tiled map: layer '%s': the picture '%s' of tileset '%s' cannot be loaded",
                             layer_.name.c_str(), ts->imagePath.c_str(), ts->name.c_str());
                    missing[ti] = true;
                    continue;
                }
                batchOf[ti] = static_cast<int>(batches_.size());
                batches_.push_back(Batch{RefPtr<Texture2D>(tex), {}});
            }
            Batch& b = batches_[static_cast<size_t>(batchOf[ti])];
            int px = 0, py = 0;
            if (!ts->tileOrigin(gid - ts->firstGid, px, py)) continue;  // outside the picture
            const float W = std::max(1.0f, b.texture->getContentWidth());
            const float H = std::max(1.0f, b.texture->getContentHeight());
            const float left = float(px) / W, right = float(px + ts->tileWidth) / W;
            const float top = float(py) / H, bottom = float(py + ts->tileHeight) / H;
            // Texture corners as shown: diagonal flip first, then horizontal, then vertical.
            Tex2F tl(left, top), tr(right, top), bl(left, bottom), br(right, bottom);
            if (raw & kTmxFlipDiagonal) std::swap(tr, bl);
            if (raw & kTmxFlipHorizontal) {
                std::swap(tl, tr);
                std::swap(bl, br);
            }
            if (raw & kTmxFlipVertical) {
                std::swap(tl, bl);
                std::swap(tr, br);
            }
            // A tile stands on the bottom of its cell and may be larger than the cell.
            float x1 = float(x) * tw + ts->tileOffsetX;
            float y1 = float(layer_.height - 1 - y) * th - ts->tileOffsetY;
            float x2 = x1 + float(ts->tileWidth), y2 = y1 + float(ts->tileHeight);
            Quad q;
            q.bl.position = Vec3(x1, y1, 0);
            q.br.position = Vec3(x2, y1, 0);
            q.tl.position = Vec3(x1, y2, 0);
            q.tr.position = Vec3(x2, y2, 0);
            q.tl.texCoords = tl;
            q.tr.texCoords = tr;
            q.bl.texCoords = bl;
            q.br.texCoords = br;
            b.quads.push_back(q);
        }
    }
    updateColor();
    return true;
}

size_t TmxLayerNode::getQuadCount() const {
    size_t n = 0;
    for (const auto& b : batches_) n += b.quads.size();
    return n;
}

void TmxLayerNode::updateColor() {
    uint8_t a = displayedOpacity_;
    Color4B c(uint8_t(displayedColor_.r * a / 255), uint8_t(displayedColor_.g * a / 255),
              uint8_t(displayedColor_.b * a / 255), a);
    for (auto& b : batches_) {
        for (auto& q : b.quads) q.tl.color = q.bl.color = q.tr.color = q.br.color = c;
    }
}

void TmxLayerNode::draw(Renderer& renderer, const Mat4& transform, uint32_t flags) {
    for (const auto& b : batches_) {
        if (b.quads.empty()) continue;
        RenderMaterial m;
        m.texture = b.texture->getId();
        m.program = kProgramPositionTextureColor;
        m.blend = BlendFunc::ALPHA_PREMULTIPLIED;
        // The renderer's index type limits one call to 16384 quads.
        const uint32_t chunk = 16384;
        for (size_t at = 0; at < b.quads.size(); at += chunk) {
            uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunk, b.quads.size() - at));
            renderer.addQuads(m, transform, b.quads.data() + at, n, "tmx layer");
        }
    }
}

TmxTiledMap* TmxTiledMap::create(const std::string& tmxFile) {
    return createInit(new TmxTiledMap(), [&](TmxTiledMap& t) { return t.initWithFile(tmxFile); });
}

bool TmxTiledMap::initWithFile(const std::string& tmxFile) {
    if (!Node::init() || !info_.loadFile(tmxFile)) return false;
    setName(tmxFile);
    setContentSize(Size(info_.getPixelWidth(), info_.getPixelHeight()));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    for (size_t i = 0; i < info_.getLayers().size(); ++i) {
        TmxLayerNode* layer = TmxLayerNode::create(info_, i);
        if (!layer) continue;
        addChild(layer, static_cast<int>(i));
        layers_.push_back(layer);
    }
    return true;
}

TmxLayerNode* TmxTiledMap::getLayer(const std::string& name) const {
    for (const auto& l : layers_) {
        if (l->getLayerName() == name) return l.get();
    }
    return nullptr;
}

const TmxObjectGroup* TmxTiledMap::getObjectGroup(const std::string& name) const {
    const TmxObjectGroup* g = info_.getObjectGroup(name);
    if (!g) logError("tiled map %s has no object group '%s'", info_.getFilename().c_str(), name.c_str());
    return g;
}

std::string TmxTiledMap::getProperty(const std::string& name) const {
    auto it = info_.getProperties().find(name);
    return it == info_.getProperties().end() ? std::string() : it->second;
}

}  // namespace engine
