/*
 * Turns a loaded map into nodes whose geometry is computed once. Loading creates a layer node per
 * tile layer, and each layer walks its cells to fill vertex quads grouped by picture. Drawing then
 * submits the stored quads, and a change of displayed colour or opacity rewrites only their vertex
 * colours. A layer keeps its own copy of the layer record and references to its textures, so it
 * does not consult the map info once built. Rows count down from the top while vertices have y
 * pointing up, so both cell rows and vertical offsets are reversed on the way.
 */
#include "engine/tilemap/TmxTiledMap.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// A tileset picture; with a transparent colour, a copy with that colour keyed out (cached apart).
Texture2D* loadTilesetPicture(const TmxTileset& ts, const std::string& path) {
    auto& cache = TextureCache::getInstance();
    if (!ts.hasTransparentColor) return cache.addImage(path);
    // Room for 7 characters of prefix, up to 8 hex digits and the terminator. A colour of 0xFF00FF
    // gives "#trans=ff00ff", so the keyed copy never replaces the plain picture cached under the
    // bare path.
    char key[16];
    std::snprintf(key, sizeof key, "#trans=%06x", static_cast<unsigned>(ts.transparentColor));
    if (Texture2D* keyed = cache.getTextureForKey(path + key)) return keyed;
    Image img;
    if (!img.initWithImageFile(path)) return nullptr;  // logged
    // The colour is packed as 0xRRGGBB: 0xFF8000 splits into r 255, g 128, b 0.
    const uint8_t r = uint8_t(ts.transparentColor >> 16), g = uint8_t(ts.transparentColor >> 8),
                  b = uint8_t(ts.transparentColor);
    auto& px = img.getMutableData();
    // Walks four bytes per pixel and ignores the alpha of the source when matching. Colour is
    // cleared along with alpha because the layer blends as premultiplied, where leftover colour
    // would still be added to the screen.
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        if (px[i] == r && px[i + 1] == g && px[i + 2] == b) px[i] = px[i + 1] = px[i + 2] = px[i + 3] = 0;
    }
    Image keyed;  // now with an alpha channel
    if (!keyed.initWithRawData(px.data(), img.getWidth(), img.getHeight(), false)) return nullptr;
    return cache.addImage(keyed, path + key);
}

}  // namespace

TmxLayerNode* TmxLayerNode::create(const TmxMapInfo& map, size_t layerIndex) {
    return createInit(new TmxLayerNode(), [&](TmxLayerNode& t) { return t.initWithLayer(map, layerIndex); });
}

bool TmxLayerNode::initWithLayer(const TmxMapInfo& map, size_t layerIndex) {
    if (layerIndex >= map.getLayers().size() || !Node::init()) return false;
    layer_ = map.getLayers()[layerIndex];
    setName(layer_.name);
    setContentSize(Size(map.getPixelWidth(), map.getPixelHeight()));
    // Map offsets grow downwards and node positions upwards: an offsetY of 8 moves the layer to y
    // = -8.
    setPosition(Vec2(layer_.offsetX, -layer_.offsetY));
    setVisible(layer_.visible);
    // Rounds to the nearest step: 0.5 becomes 127.5 and then 128.
    setOpacity(static_cast<uint8_t>(std::lround(layer_.opacity * 255.0f)));

    // One batch per picture that this layer uses, in the order first used.
    const auto& tilesets = map.getTilesets();
    // Holds indices, not pointers, because batches_ may move its elements as it grows. The -1
    // entry also means a broken picture is tried and logged once per layer, not once per cell.
    std::map<std::string, int> batchOf;  // picture path -> batch, -1 when it cannot be loaded
    // Tilesets whose picture had to give its size (the file left it out), by tileset index.
    std::map<size_t, TmxTileset> sized;
    // The returned pointer is good only until the next new batch is added, so the loop asks again
    // for each cell.
    auto batchFor = [&](const TmxTileset& ts, const std::string& path) -> Batch* {
        auto found = batchOf.find(path);
        if (found != batchOf.end()) return found->second < 0 ? nullptr : &batches_[static_cast<size_t>(found->second)];
        Texture2D* tex = path.empty() ? nullptr : loadTilesetPicture(ts, path);
        if (!tex) {
            logError("tiled map: layer '%s': the picture '%s' of tileset '%s' cannot be loaded", layer_.name.c_str(),
                     path.c_str(), ts.name.c_str());
            batchOf[path] = -1;
            return nullptr;
        }
        batchOf[path] = static_cast<int>(batches_.size());
        batches_.push_back(Batch{RefPtr<Texture2D>(tex), {}});
        return &batches_.back();
    };
    const float tw = float(map.getTileWidth()), th = float(map.getTileHeight());
    for (int y = 0; y < layer_.height; ++y) {
        for (int x = 0; x < layer_.width; ++x) {
            uint32_t raw = layer_.rawAt(x, y);
            // The flip flags share the raw value with the id and must be masked off before any
            // tileset lookup; raw itself is kept for flipTileCorners.
            uint32_t gid = raw & kTmxGidMask;
            if (!gid) continue;
            const TmxTileset* ts = map.getTilesetForGid(gid);
            if (!ts) continue;  // the reader rejects such maps; kept safe anyway
            const uint32_t localId = gid - ts->firstGid;
            const TmxTileImage* own = nullptr;
            if (ts->isImageCollection()) own = &ts->tileImages.at(localId);
            Batch* found = batchFor(*ts, own ? own->path : ts->imagePath);
            if (!found) continue;
            Batch& b = *found;
            const int texW = b.texture->getPixelsWide(), texH = b.texture->getPixelsHigh();
            int px = 0, py = 0, tileW = ts->tileWidth, tileH = ts->tileHeight;
            // In an image collection each tile has a picture to itself, so its origin stays at 0,0
            // and missing sizes come from the texture.
            if (own) {
                tileW = own->width > 0 ? own->width : texW;
                tileH = own->height > 0 ? own->height : texH;
            } else {
                if (ts->imageWidth <= 0 || ts->imageHeight <= 0) {
                    // The subtraction relies on ts pointing into the map's own tileset vector, so
                    // it must happen before ts is redirected to the sized copy.
                    const size_t index = static_cast<size_t>(ts - tilesets.data());
                    auto it = sized.find(index);
                    if (it == sized.end()) {
                        // The map is const, so the size is filled in on a copy, made once per
                        // tileset. Later insertions into a std::map do not move it.
                        it = sized.emplace(index, *ts).first;
                        it->second.setImageSize(ts->imageWidth > 0 ? ts->imageWidth : texW,
                                                ts->imageHeight > 0 ? ts->imageHeight : texH);
                    }
                    ts = &it->second;
                }
                if (!ts->tileOrigin(localId, px, py)) continue;  // outside the picture
            }
            // The floor of 1 avoids division by zero. In a texture 256 wide, a 32 pixel tile at px
            // 32 spans 0.125 to 0.25.
            const float W = std::max(1.0f, b.texture->getContentWidth());
            const float H = std::max(1.0f, b.texture->getContentHeight());
            const float left = float(px) / W, right = float(px + tileW) / W;
            const float top = float(py) / H, bottom = float(py + tileH) / H;
            // Texture corners as shown: diagonal flip first, then horizontal, then vertical.
            Tex2F tl(left, top), tr(right, top), bl(left, bottom), br(right, bottom);
            flipTileCorners(raw, tl, tr, bl, br);
            // A tile stands on the bottom of its cell and may be larger than the cell.
            float x1 = float(x) * tw + ts->tileOffsetX;
            // With 10 rows of height 32, row 0 starts at y = 288 and row 9 at 0.
            float y1 = float(layer_.height - 1 - y) * th - ts->tileOffsetY;
            float x2 = x1 + float(tileW), y2 = y1 + float(tileH);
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
    // The quads were stored without a colour, so they need one before the first draw.
    updateColor();
    return true;
}

size_t TmxLayerNode::getQuadCount() const {
    size_t n = 0;
    for (const auto& b : batches_) n += b.quads.size();
    return n;
}

// Multiplies colour by opacity to match the premultiplied blend in draw: red 200 at opacity 128
// becomes 200 * 128 / 255 = 100. The products are computed as int, so they do not overflow a byte.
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
        // 40000 quads go out as 16384, 16384 and 7232.
        for (size_t at = 0; at < b.quads.size(); at += chunk) {
            uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunk, b.quads.size() - at));
            renderer.addQuads(m, transform, b.quads.data() + at, n, "tmx layer");
        }
    }
}

void flipTileCorners(uint32_t flags, Tex2F& tl, Tex2F& tr, Tex2F& bl, Tex2F& br) {
    // The order matters. Diagonal plus horizontal puts the bottom-left texture corner at the top
    // left and the top-left one at the top right, a quarter turn clockwise.
    if (flags & kTmxFlipDiagonal) std::swap(tr, bl);
    if (flags & kTmxFlipHorizontal) {
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (flags & kTmxFlipVertical) {
        std::swap(tl, bl);
        std::swap(tr, br);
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
        // A failed layer is skipped, so positions in layers_ can differ from layer indices in the
        // map, while the z-order still follows the map index.
        if (!layer) continue;
        addChild(layer, static_cast<int>(i));
        layers_.push_back(layer);
    }
    return true;
}

// With duplicate names the first layer in file order wins.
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

// An absent property and one with an empty value look the same to the caller.
std::string TmxTiledMap::getProperty(const std::string& name) const {
    auto it = info_.getProperties().find(name);
    return it == info_.getProperties().end() ? std::string() : it->second;
}

}  // namespace engine
