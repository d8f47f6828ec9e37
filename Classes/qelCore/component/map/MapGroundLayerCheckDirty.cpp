/*
 * Draws one ground layer as textured quads and sends only the cells in view to the renderer.
 * initWith copies the layer and the map's lists and marks everything dirty; the first draw then
 * picks one texture and builds a quad for each drawable cell, with tileToQuadIndex_ linking cells
 * to quads. Later draws reuse those quads and collect the visible ones again only when the view or
 * the tiles change. Colour and opacity travel separately as uniforms, so a tint change rebuilds
 * nothing.
 */
#include "qelCore/component/map/MapGroundLayerCheckDirty.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/tilemap/TmxTiledMap.h"
#include "qelCore/component/map/MapManager.h"

namespace fw {

namespace {

const char* const kProgramKey = "fw_map_ground_layer";

// Texture times vertex colour; alpha scaled by "opacity", rgb by "color".
const char* const kFragment = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float opacity;
uniform vec3 color;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    c.a *= opacity;
    c.rgb *= color;
    gl_FragColor = c;
}
)";

// The layers share one program through the cache. A failed build returns null and is not cached,
// so the next layer tries again.
engine::GLProgram* groundProgram() {
    engine::GLProgramCache& cache = engine::GLProgramCache::getInstance();
    if (engine::GLProgram* p = cache.getGLProgram(kProgramKey)) return p;
    engine::GLProgram* p =
        engine::GLProgram::createWithByteArrays(engine::GLProgram::builtinVertexShader(), kFragment);
    if (p) cache.addGLProgram(p, kProgramKey);
    return p;
}

// The item transform codes as the TMX tile map format's flip flags.
constexpr uint32_t kH = engine::kTmxFlipHorizontal, kV = engine::kTmxFlipVertical, kD = engine::kTmxFlipDiagonal;
// Codes 1, 3, 6 and 7 carry the diagonal flag, for which updateTotalQuads swaps the quad's width
// and height. Code 0 and unknown codes leave the tile unturned.
uint32_t flipsOf(int code) {
    switch (code) {
    case 1: return kV | kD;
    case 2: return kH | kV;
    case 3: return kH | kD;
    case 4: return kH;
    case 5: return kV;
    case 6: return kD;
    case 7: return kH | kV | kD;
    default: return 0;
    }
}

}  // namespace

bool MapGroundLayerCheckDirty::initWith(const MulitLayerData& layer) {
    return initWith(MapManager::getInstance().getMapData(), layer);
}

// layer.tiles must hold widthTiles columns of heightTiles values, because updateTotalQuads indexes
// it without a bounds check. The copied texture map holds its own references, so the textures
// outlive a clear of the map data.
bool MapGroundLayerCheckDirty::initWith(const MapData& map, const MulitLayerData& layer) {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    layer_ = layer;
    modules_ = map.mapModules;
    items_ = map.mapItems;
    textureNames_ = map.mapTextureNames;
    textures_ = map.usedTextures;
    widthTiles_ = map.widthTiles;
    heightTiles_ = map.heightTiles;
    tileW_ = float(map.tileWidth);
    tileH_ = float(map.tileHeight);
    setContentSize(engine::Size(float(widthTiles_) * tileW_, float(heightTiles_) * tileH_));
    // Without a program, draw falls back to the built-in position, texture and colour program.
    if (engine::GLProgram* p = groundProgram()) {
        state_ = engine::GLProgramState::create(p);
        state_->setUniformFloat("opacity", 1.f);
    }
    quadsDirty_ = tilesDirty_ = true;
    viewKnown_ = false;
    updateColor();
    return true;
}

// Called from initWith as well, so the uniforms have values before the first draw. Bytes are
// scaled to 0..1: an opacity of 51 becomes 0.2.
void MapGroundLayerCheckDirty::updateColor() {
    if (!state_) return;
    const engine::Color3B& c = getDisplayedColor();
    state_->setUniformFloat("opacity", float(getDisplayedOpacity()) / 255.f);
    state_->setUniformVec3("color", float(c.r) / 255.f, float(c.g) / 255.f, float(c.b) / 255.f);
}

// Row 0 is the top row while node y grows upwards: with 10 rows of 32 pixels, row 0 lies at y 288
// and row 9 at y 0.
engine::Vec2 MapGroundLayerCheckDirty::tileToNodeTransform(int x, int y) const {
    return engine::Vec2(float(x) * tileW_, float(heightTiles_ - 1 - y) * tileH_);
}

void MapGroundLayerCheckDirty::getFirstTextureIndex() {
    textureIndex_ = -1;
    for (const auto& column : layer_.tiles) {
        for (int16_t v : column) {
            if (v < 0 || size_t(v) >= items_.size()) continue;
            const size_t m = items_[size_t(v)].moduleIndex;
            if (m >= modules_.size()) continue;
            const int t = modules_[m].textureIndex;
            if (textureIndex_ < 0 || t < textureIndex_) textureIndex_ = t;
        }
    }
    // texture_ stays null when no cell has a valid item or the texture was not loaded; no quads
    // are built then and draw stops early.
    texture_.reset();
    if (textureIndex_ < 0 || size_t(textureIndex_) >= textureNames_.size()) return;
    auto it = textures_.find(textureNames_[size_t(textureIndex_)]);
    if (it == textures_.end()) return;
    texture_ = it->second;
    // The filter is set on the shared texture object, so it also affects other nodes that draw
    // with it. The flag is read only when the quads are rebuilt.
    if (MapManager::sUseAntialiasTextures_) texture_->setAntiAliasTexParameters();
    else texture_->setAliasTexParameters();
}

void MapGroundLayerCheckDirty::updateTotalQuads() {
    if (!quadsDirty_) return;
    getFirstTextureIndex();
    const size_t cells = size_t(widthTiles_) * size_t(heightTiles_);
    quads_.clear();
    // -1 marks a cell without a quad: empty, out of range or on another texture.
    tileToQuadIndex_.assign(cells, -1);
    const float texW = texture_ ? std::max(1.f, texture_->getContentWidth()) : 1.f;
    const float texH = texture_ ? std::max(1.f, texture_->getContentHeight()) : 1.f;
    for (int y = 0; y < heightTiles_ && texture_; ++y) {
        for (int x = 0; x < widthTiles_; ++x) {
            const int v = layer_.tiles[size_t(x)][size_t(y)];
            if (v < 0 || size_t(v) >= items_.size()) continue;
            const MapData::MIData& item = items_[size_t(v)];
            if (item.moduleIndex >= modules_.size()) continue;
            const MapData::ModuleData& m = modules_[item.moduleIndex];
            if (m.textureIndex != textureIndex_) continue;
            const uint32_t flips = flipsOf(item.transform);
            tileToQuadIndex_[size_t(x) + size_t(y) * size_t(widthTiles_)] = int32_t(quads_.size());
            const engine::Vec2 at = tileToNodeTransform(x, y);
            // A diagonal flip turns the tile on its side, so a 64 x 32 cell gets a quad 32 wide
            // and 64 high, which reaches past the cell's top edge.
            const float w = (flips & kD) ? tileH_ : tileW_, h = (flips & kD) ? tileW_ : tileH_;
            // The coordinates run from the centre of the first texel to the centre of the last, so
            // linear filtering does not pull in neighbouring modules. With x 32, width 32 and a
            // 256 wide texture, left is 32.5 / 256 and right is 63.5 / 256.
            const float left = (2.f * m.x + 1.f) / (2.f * texW);
            const float right = left + (2.f * m.width - 2.f) / (2.f * texW);
            const float top = (2.f * m.y + 1.f) / (2.f * texH);
            const float bottom = top + (2.f * m.height - 2.f) / (2.f * texH);
            engine::Tex2F tl(left, top), tr(right, top), bl(left, bottom), br(right, bottom);
            // Flips only rearrange the texture corners; the vertex positions below stay unflipped.
            engine::flipTileCorners(flips, tl, tr, bl, br);
            engine::Quad q;
            q.bl.position = engine::Vec3(at.x, at.y, 0);
            q.br.position = engine::Vec3(at.x + w, at.y, 0);
            q.tl.position = engine::Vec3(at.x, at.y + h, 0);
            q.tr.position = engine::Vec3(at.x + w, at.y + h, 0);
            q.tl.texCoords = tl;
            q.tr.texCoords = tr;
            q.bl.texCoords = bl;
            q.br.texCoords = br;
            q.tl.color = q.tr.color = q.bl.color = q.br.color = engine::Color4B(255, 255, 255, 255);
            quads_.push_back(q);
        }
    }
    quadsDirty_ = false;
    // visible_ holds copies of the old quads, so it must be collected again.
    tilesDirty_ = true;
}

void MapGroundLayerCheckDirty::updateTiles(const engine::Rect& rect) {
    ++tileUpdates_;
    visible_.clear();
    visitedCells_ = 0;
    if (widthTiles_ <= 0 || heightTiles_ <= 0 || tileW_ <= 0 || tileH_ <= 0 || quads_.empty()) return;
    // Widens the range for quads that reach out of their cell after a diagonal flip. Tiles of 64 x
    // 32 give padX 0 and padY 1; square tiles need no padding.
    const float big = std::max(tileW_, tileH_);
    const int padX = std::max(0, int(std::ceil(big / tileW_)) - 1);
    const int padY = std::max(0, int(std::ceil(big / tileH_)) - 1);
    // Columns from the left, rows from the top (node y grows upwards).
    int x0 = int(std::floor(rect.getMinX() / tileW_)) - padX;
    int x1 = int(std::ceil(rect.getMaxX() / tileW_)) + padX;
    // Rows count down from the top, so the upper edge of rect gives the first row. With 10 rows of
    // 32 pixels and rect y from 64 to 192, y0 is 4 and y1 is 8 (exclusive) before padding.
    int y0 = heightTiles_ - int(std::ceil(rect.getMaxY() / tileH_)) - padY;
    int y1 = heightTiles_ - int(std::floor(rect.getMinY() / tileH_)) + padY;
    // After clamping, a rect wholly outside the map leaves an empty range and the loops do not
    // run.
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(widthTiles_, x1);
    y1 = std::min(heightTiles_, y1);
    for (int y = y0; y < y1; ++y) {
        const int32_t* row = tileToQuadIndex_.data() + size_t(y) * size_t(widthTiles_);
        for (int x = x0; x < x1; ++x) {
            ++visitedCells_;
            if (row[x] >= 0) visible_.push_back(quads_[size_t(row[x])]);
        }
    }
}

void MapGroundLayerCheckDirty::draw(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t flags) {
    updateTotalQuads();
    if (!texture_ || quads_.empty()) return;
    const engine::Mat4 view = renderer.viewProjection() * transform;
    // The view includes the camera's matrix, so a camera move is noticed even when the node itself
    // stands still.
    if (flags != 0 || tilesDirty_ || !viewKnown_ || !(view == lastView_)) {
        engine::Mat4 inv;
        // The whole layer is the fallback when the view matrix cannot be inverted.
        engine::Rect rect(0, 0, getContentSize().width, getContentSize().height);
        if (view.inverse(inv)) {
            float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
            // The four screen corners are taken back to node space and boxed. Under a rotated view
            // the box is larger than the screen area, which costs some extra cells but loses none.
            for (const engine::Vec2 ndc : {engine::Vec2(-1, -1), engine::Vec2(1, -1), engine::Vec2(-1, 1),
                                           engine::Vec2(1, 1)}) {
                const engine::Vec2 p = inv.transformPoint(ndc);
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            rect = engine::Rect(minX, minY, maxX - minX, maxY - minY);
        }
        updateTiles(rect);
        lastView_ = view;
        viewKnown_ = true;
        tilesDirty_ = false;
    }
    if (visible_.empty()) return;
    engine::RenderMaterial m;
    m.texture = texture_->getId();
    m.program = state_ ? state_->getGLProgram()->getId() : engine::kProgramPositionTextureColor;
    m.programState = state_.get();
    m.blend = texture_->hasPremultipliedAlpha() ? engine::BlendFunc::ALPHA_PREMULTIPLIED
                                                : engine::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const size_t chunk = 16384;  // the renderer's 16-bit indices reach this many quads per call
    // 40000 visible quads go out as calls of 16384, 16384 and 7232.
    for (size_t at = 0; at < visible_.size(); at += chunk) {
        const uint32_t n = uint32_t(std::min(chunk, visible_.size() - at));
        renderer.addQuads(m, transform, visible_.data() + at, n, "map ground layer");
    }
}

}  // namespace fw
