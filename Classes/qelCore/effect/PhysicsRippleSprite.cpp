/*
 * Draws a picture as a grid of quads and makes it ripple by shifting texture coordinates; the
 * vertices themselves never move. A height field with one cell per quad lies in two buffers, the
 * current one and the one before it. addRipple() presses a round dent into the current buffer,
 * update() decides when a step is due, and step() computes the next field, derives the texture
 * coordinates from it and swaps the buffers. draw() then sends the mesh as it stands.
 */
#include "qelCore/effect/PhysicsRippleSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Fail.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace fw {

PhysicsRippleSprite* PhysicsRippleSprite::create(const std::string& fileName, const PhysicsRippleSpriteConfig& config) {
    return engine::createInit(new PhysicsRippleSprite(),
                              [&](PhysicsRippleSprite& s) { return s.init(fileName, config); });
}

PhysicsRippleSprite* PhysicsRippleSprite::create(engine::Texture2D* texture, const PhysicsRippleSpriteConfig& config) {
    return engine::createInit(new PhysicsRippleSprite(),
                              [&](PhysicsRippleSprite& s) { return s.init(texture, config); });
}

bool PhysicsRippleSprite::init(const std::string& fileName, const PhysicsRippleSpriteConfig& config) {
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    // Loads the picture only when it is not cached; a failed load passes null on, which the other
    // init refuses.
    engine::Texture2D* t = cache.getTextureForKey(fileName);
    if (!t) t = cache.addImage(fileName);
    return init(t, config);
}

bool PhysicsRippleSprite::init(engine::Texture2D* texture, const PhysicsRippleSpriteConfig& config) {
    if (!texture) return GD_FAIL("ripple sprite: no texture");
    // Counted in 64 bits so that large grid values cannot overflow before the test. The limit
    // comes from the 16-bit indices: 100 x 100 quads need 202 * 100 = 20200 vertices and pass.
    const int64_t vertices = (2 * int64_t(config.quadCountX) + 2) * int64_t(config.quadCountY);
    GD_FAIL_IF(config.quadCountX < 1 || config.quadCountY < 1 || vertices > 65535,
               "ripple sprite: a grid of %d x %d quads cannot be drawn", config.quadCountX, config.quadCountY);
    // Written as a negation so that NaN is refused as well; update() later divides by this value.
    GD_FAIL_IF(!(config.updateInterval > 0.f), "ripple sprite: the update interval must be positive");
    texture_ = texture;
    config_ = config;
    // The helpers read texture_ and config_, so both must be set before this point.
    initRippleBuffer();
    rippleCoeff(config_.touchRadius);
    initRippleMesh();
    setContentSize(engine::Size(texture->getContentWidth(), texture->getContentHeight()));
    scheduleUpdate();
    return true;
}

void PhysicsRippleSprite::initRippleBuffer() {
    // One extra cell on each side lets step() read four neighbours without edge tests: 4 x 3 quads
    // take 6 * 5 = 30 cells. The border is never written and stays 0, which holds the water still
    // at the edges.
    const size_t n = size_t(config_.quadCountX + 2) * size_t(config_.quadCountY + 2);
    current_.assign(n, 0.f);
    previous_.assign(n, 0.f);
}

// Builds the dent for a radius once and keeps it for later ripples of that radius.
const std::vector<float>& PhysicsRippleSprite::rippleCoeff(int r) {
    auto it = rippleCoeffs_.find(r);
    if (it != rippleCoeffs_.end()) return it->second;
    const int side = 2 * r + 1;
    std::vector<float> shape(size_t(side) * size_t(side), 0.f);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const double d = std::sqrt(double((i - r) * (i - r) + (j - r) * (j - r)));
            // A cosine bowl, deepest in the middle and level at the rim: for r = 2 the centre is
            // -512, a cell at distance 1 is -256 and one at distance 2 is 0. Corners beyond the
            // radius keep their 0.
            if (d <= r) shape[size_t(i) * size_t(side) + size_t(j)] = float(-256.0 * (std::cos(M_PI * d / r) + 1.0));
        }
    }
    return rippleCoeffs_.emplace(r, std::move(shape)).first->second;
}

// Each row of quads owns a strip of 2(X + 1) vertices, lower and upper edge in turn, so inner
// edges exist twice, once in each neighbouring row. step() relies on this layout.
void PhysicsRippleSprite::initRippleMesh() {
    const int X = config_.quadCountX, Y = config_.quadCountY;
    const float w = texture_->getContentWidth(), h = texture_->getContentHeight();
    const float maxS = 1.f, maxT = 1.f;
    mesh_.clear();
    mesh_.reserve(size_t(2 * X + 2) * size_t(Y));
    for (int y = 0; y < Y; ++y) {
        for (int x = 0; x <= X; ++x) {
            const float fx = float(x) / float(X);
            for (int k = 0; k < 2; ++k) {
                const float fy = float(y + k) / float(Y);
                engine::Vertex v;
                v.position = engine::Vec3(fx * w, fy * h, 0);
                // The vertical texture coordinate runs against y: 1 at the bottom edge, 0 at the
                // top.
                v.texCoords = engine::Tex2F(fx * maxS, maxT - fy * maxT);
                mesh_.push_back(v);
            }
        }
    }
    // Each strip of 2(X + 1) vertices as 2X triangles.
    indices_.clear();
    const int stripLen = 2 * X + 2;
    for (int y = 0; y < Y; ++y) {
        const int base = y * stripLen;
        // Each vertex with the two after it makes a triangle: for X = 2 a strip has 6 vertices, k
        // runs from 0 to 3 and gives 4 triangles.
        for (int k = 0; k + 2 < stripLen; ++k) {
            indices_.push_back(uint16_t(base + k));
            indices_.push_back(uint16_t(base + k + 1));
            indices_.push_back(uint16_t(base + k + 2));
        }
    }
    updateColor();
}

void PhysicsRippleSprite::updateColor() {
    const uint8_t a = getDisplayedOpacity();
    const engine::Color3B& c = getDisplayedColor();
    // Colour is multiplied by opacity here: a component of 200 at opacity 128 becomes 200 * 128 /
    // 255 = 100.
    const engine::Color4B color(uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), a);
    for (engine::Vertex& v : mesh_) v.color = color;
}

// Strength changes the width of the dent, not its depth, and dents add to the heights already
// there.
void PhysicsRippleSprite::addRipple(const engine::Vec2& point, float strength) {
    if (!texture_) return;
    const int X = config_.quadCountX, Y = config_.quadCountY;
    const float w = texture_->getContentWidth(), h = texture_->getContentHeight();
    if (w <= 0 || h <= 0) return;
    // From content coordinates to cells: with a width of 100 and 10 quads, x = 35 gives 3.5 and so
    // cell 3.
    const float fx = point.x / w * float(X), fy = point.y / h * float(Y);
    // Converting a float that is not finite or does not fit into an int is undefined, so such
    // points are dropped first.
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > 1e6f || std::fabs(fy) > 1e6f) return;
    const int cx = int(fx), cy = int(fy);
    int r = int(float(config_.touchRadius) * strength);
    if (r < 2) r = 1;
    // The cap keeps the stored shape, whose size grows with the square of the radius, in
    // proportion to the grid.
    r = std::min(r, std::max(X, Y));
    const std::vector<float>& shape = rippleCoeff(r);
    const int side = 2 * r + 1;
    // Only the cells inside the grid: a ripple at the edge is cut there.
    const int y0 = std::max(cy - r, 0), y1 = std::min(cy + r, Y - 1);
    // For a centre far outside the grid the start lies past the end, so the loops do not run.
    const int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, X - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            current_[cell(x + 1, y + 1)] += shape[size_t(y - cy + r) * size_t(side) + size_t(x - cx + r)];
}

// The texture coordinates keep their last shifts until the next step() works them out from the
// level field.
void PhysicsRippleSprite::reset() {
    std::fill(current_.begin(), current_.end(), 0.f);
    std::fill(previous_.begin(), previous_.end(), 0.f);
    elapsed_ = 0.f;
}

float PhysicsRippleSprite::height(int x, int y) const {
    if (x < 0 || y < 0 || x >= config_.quadCountX || y >= config_.quadCountY) return 0.f;
    return current_[cell(x + 1, y + 1)];
}

void PhysicsRippleSprite::update(float dt) {
    elapsed_ += dt;
    if (elapsed_ < config_.updateInterval) return;
    // At most one step runs per call and whole missed intervals are dropped: with an interval of
    // 0.03 a dt of 0.1 gives one step and carries 0.01 over.
    elapsed_ = std::fmod(elapsed_, config_.updateInterval);
    step();
}

void PhysicsRippleSprite::step() {
    const int X = config_.quadCountX, Y = config_.quadCountY;
    const size_t stride = size_t(X + 2);
    const float* cur = current_.data();
    float* prev = previous_.data();
    for (int y = 0; y < Y; ++y) {
        const float* up = cur + size_t(y) * stride;
        const float* mid = up + stride;
        const float* down = mid + stride;
        float* out = prev + size_t(y + 1) * stride;
        for (int x = 0; x < X; ++x) {
            // Half the sum of the four neighbours less the cell's own height one step earlier,
            // which out still holds. Only that cell is read from the old buffer, so it can be
            // overwritten in place.
            const float n = (up[x + 1] + down[x + 1] + mid[x] + mid[x + 2]) * 0.5f - out[x + 1];
            // Each step takes away 1/32 so that waves die out: beside a lone cell of -512 on a
            // still field, n is -256 and -248 is stored.
            out[x + 1] = n - n / 32.f;
        }
    }
    // Texture coordinates from the new field.
    const float maxS = 1.f, maxT = 1.f;
    const size_t stripLen = size_t(2 * X + 2);
    for (int y = 0; y < Y; ++y) {
        const float* up = prev + size_t(y) * stride;
        const float* mid = up + stride;
        const float* down = mid + stride;
        engine::Vertex* strip = mesh_.data() + size_t(y) * stripLen;
        const float v0 = maxT - float(y) / float(Y) * maxT, v1 = maxT - float(y + 1) / float(Y) * maxT;
        float du = 0, dv = 0;
        for (int x = 0; x < X; ++x) {
            // The slope between opposite neighbours becomes a shift: a difference of 512 gives
            // 0.125, and from 2048 on it is held at 0.5.
            du = std::min(0.5f, std::max(-0.5f, (down[x + 1] - up[x + 1]) / 4096.f));
            dv = std::min(0.5f, std::max(-0.5f, (mid[x] - mid[x + 2]) / 4096.f));
            const float u = du + float(x) / float(X) * maxS;
            strip[2 * x].texCoords = engine::Tex2F(u, dv + v0);
            strip[2 * x + 1].texCoords = engine::Tex2F(u, dv + v1);
        }
        // There are X + 1 columns of vertices but only X cells, so the last column reuses the
        // shift of the last cell.
        strip[2 * X].texCoords = engine::Tex2F(du + maxS, dv + v0);
        strip[2 * X + 1].texCoords = engine::Tex2F(du + maxS, dv + v1);
    }
    // Neighbouring strips meet: the upper edge of row y - 1 takes the lower edge of row y.
    for (int y = 1; y < Y; ++y) {
        // Each row took its shifts from its own cells, so the two copies of a shared edge differ
        // until this copy; without it the picture would break along the rows.
        engine::Vertex* above = mesh_.data() + size_t(y - 1) * stripLen;
        const engine::Vertex* row = mesh_.data() + size_t(y) * stripLen;
        for (size_t k = 1; k < stripLen; k += 2) above[k].texCoords = row[k - 1].texCoords;
    }
    // The new field becomes the current one, and the old current one serves as the earlier field
    // in the next step.
    current_.swap(previous_);
}

void PhysicsRippleSprite::draw(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t) {
    if (!texture_ || mesh_.empty()) return;
    engine::RenderMaterial m;
    m.texture = texture_->getId();
    m.program = engine::kProgramPositionTextureColor;
    // The blend follows the way the texture stores its alpha.
    m.blend = texture_->hasPremultipliedAlpha() ? engine::BlendFunc::ALPHA_PREMULTIPLIED
                                                : engine::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    renderer.addTriangles(m, transform, mesh_.data(), uint32_t(mesh_.size()), indices_.data(),
                          uint32_t(indices_.size()), "ripple sprite");
}

}  // namespace fw
