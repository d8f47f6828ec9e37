/*
 * Draws a textured quad only when its bounds overlap the view. draw keeps the result of isInView
 * and repeats the test only after a transform or view change, then hands the four vertices to the
 * renderer. Setting a texture falls back to a shared white one.
 */
#include "qelCore/animation/SpriteEx.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace fw {

namespace {
const char* const kWhiteKey = "/qel_2x2_white_image";
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};  // tl, bl, tr / tr, bl, br
}  // namespace

SpriteEx* SpriteEx::create() { return engine::createNode<SpriteEx>(); }

engine::Texture2D* SpriteEx::whiteTexture() {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    if (engine::Texture2D* t = cache.getTextureForKey(kWhiteKey)) return t;
    // Four pixels of four bytes each, all 0xFF. If creation fails nothing is cached, so the next
    // call tries again.
    uint8_t pixels[16];
    std::fill(pixels, pixels + 16, uint8_t(0xFF));
    engine::Texture2D* t = engine::Texture2D::createWithRawRGBA(pixels, 2, 2, true);
    if (t) cache.addTexture(t, kWhiteKey);
    return t;
}

void SpriteEx::setTextureWithCustomGLShader(engine::Texture2D* texture, const std::string& shaderName) {
    // The default program: the renderer's built-in textured, coloured program (vertices arrive already
    // transformed, so it needs no model-view matrix).
    if (shaderName.empty() && programState_) programState_ = nullptr;
    if (!texture) texture = whiteTexture();
    // Comes after the program reset, so an empty shader name takes effect even when the texture
    // stays the same.
    if (texture == texture_.get()) return;
    texture_ = texture;
    updateBlendFunc();
}

bool SpriteEx::isInView(const engine::Mat4& viewProjection, const engine::Mat4& transform) const {
    const engine::Mat4 m = viewProjection * transform;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const engine::Vertex* v : {&quad_.tl, &quad_.bl, &quad_.tr, &quad_.br}) {
        const engine::Vec3 p = m.transformPoint(v->position);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The view runs from -1 to 1 on both axes and touching an edge counts: x from 0.9 to 1.4 is
    // kept, 1.1 to 1.4 is not.
    return maxX >= -1.f && minX <= 1.f && maxY >= -1.f && minY <= 1.f;
}

void SpriteEx::draw(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t flags) {
    if (rect_.size.width <= 0 || rect_.size.height <= 0) return;
    const engine::Mat4& vp = renderer.viewProjection();
    if (!viewTested_ || (flags & kFlagTransformDirty) || !(vp == lastViewProjection_)) {
        inView_ = isInView(vp, transform);
        lastViewProjection_ = vp;
        viewTested_ = true;
    }
    if (!inView_) return;
    // The indices count from tl, so the quad's vertices must lie in memory as tl, bl, tr, br.
    renderer.addTriangles(material(), transform, &quad_.tl, 4, kQuadIndices, 6, "clip layer");
}

}  // namespace fw
