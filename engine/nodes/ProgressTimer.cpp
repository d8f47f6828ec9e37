/*
 * Draws part of a sprite's quad as triangles. The shape is worked out in unit coordinates, (0, 0)
 * at the quad's bottom left and (1, 1) at its top right, and vertexAt maps each point to position,
 * texture coordinates and colour. Setters only mark the triangles stale; draw rebuilds them when
 * they are, or when the sprite differs from the copy kept at the last rebuild. Texture, program
 * and blending are taken from the sprite on every draw.
 */
#include "engine/nodes/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace engine {

ProgressTimer::ProgressTimer() { anchor_ = Vec2(0.5f, 0.5f); }

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createInit(new ProgressTimer(), [&](ProgressTimer& p) { return p.initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* s) {
    sprite_ = s;
    setContentSize(s ? s->getContentSize() : Size());
    dirty_ = true;
}

void ProgressTimer::setType(Type t) {
    type_ = t;
    dirty_ = true;
}

void ProgressTimer::setPercentage(float p) {
    // Clamped before the comparison, so 120 on a full timer changes nothing and causes no rebuild.
    p = clampf(p, 0, 100);
    if (p == percentage_) return;
    percentage_ = p;
    dirty_ = true;
}

void ProgressTimer::setMidpoint(const Vec2& m) {
    // A fraction of the quad, kept inside it: the radial shape needs a centre whose rays end on
    // the square's edge.
    midpoint_ = Vec2(clampf(m.x, 0, 1), clampf(m.y, 0, 1));
    dirty_ = true;
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    barChangeRate_ = Vec2(clampf(r.x, 0, 1), clampf(r.y, 0, 1));
    dirty_ = true;
}

void ProgressTimer::setReverseDirection(bool r) {
    reverse_ = r;
    dirty_ = true;
}

// Needs a sprite. The colour is the product of both tints, premultiplied by the product of both
// opacities: red 255 and 200 with opacities 255 and 128 give alpha 128 and red 200 * 128 / 255 =
// 100.
Vertex ProgressTimer::vertexAt(float u, float v) const {
    // Bilinear over the sprite's quad (handles trimmed and rotated frames).
    const Quad& q = sprite_->getQuad();
    auto lerpV = [](const Vertex& a, const Vertex& b, float t) {
        Vertex r;
        r.position = Vec3(a.position.x + (b.position.x - a.position.x) * t,
                          a.position.y + (b.position.y - a.position.y) * t, 0);
        r.texCoords = Tex2F(a.texCoords.u + (b.texCoords.u - a.texCoords.u) * t,
                            a.texCoords.v + (b.texCoords.v - a.texCoords.v) * t);
        return r;
    };
    Vertex bottom = lerpV(q.bl, q.br, u), top = lerpV(q.tl, q.tr, u);
    Vertex r = lerpV(bottom, top, v);
    uint8_t a = displayedOpacity_;
    const Color3B& c = displayedColor_;
    // The sprite's own tint and the timer's both apply.
    const Color3B& sc = sprite_->getColor();
    unsigned sa = sprite_->getOpacity();
    unsigned alpha = unsigned(a) * sa / 255;
    r.color = Color4B(uint8_t(c.r * sc.r / 255 * alpha / 255), uint8_t(c.g * sc.g / 255 * alpha / 255),
                      uint8_t(c.b * sc.b / 255 * alpha / 255), uint8_t(alpha));
    return r;
}

// Compares by value on each draw. The texture is left out because it is not part of the built
// vertices.
bool ProgressTimer::spriteChanged() const {
    const Quad& q = sprite_->getQuad();
    auto same = [](const Vertex& a, const Vertex& b) {
        return a.position.x == b.position.x && a.position.y == b.position.y && a.texCoords.u == b.texCoords.u &&
               a.texCoords.v == b.texCoords.v;
    };
    return !same(q.tl, seenQuad_.tl) || !same(q.bl, seenQuad_.bl) || !same(q.tr, seenQuad_.tr) ||
           !same(q.br, seenQuad_.br) || !(sprite_->getColor() == seenColor_) ||
           sprite_->getOpacity() != seenOpacity_;
}

void ProgressTimer::rebuild() {
    dirty_ = false;
    if (sprite_) {
        // Remembered before the early return below; otherwise an empty timer would look changed,
        // and rebuild, on every draw.
        seenQuad_ = sprite_->getQuad();
        seenColor_ = sprite_->getColor();
        seenOpacity_ = sprite_->getOpacity();
    }
    vertices_.clear();
    indices_.clear();
    if (!sprite_ || percentage_ <= 0) return;
    const float p = percentage_ / 100.f;
    if (type_ == Type::Bar) {
        // The shown share of each axis: p at rate 1, the whole at rate 0. With p = 0.25, rates (1,
        // 0) and a central midpoint, x runs from 0.5 * 0.75 = 0.375 to 0.625 over the full height.
        float wx = barChangeRate_.x * p + (1 - barChangeRate_.x);
        float wy = barChangeRate_.y * p + (1 - barChangeRate_.y);
        Vec2 mid = reverse_ ? Vec2(1 - midpoint_.x, 1 - midpoint_.y) : midpoint_;
        float x0 = mid.x * (1 - wx), y0 = mid.y * (1 - wy);
        float x1 = x0 + wx, y1 = y0 + wy;
        vertices_ = {vertexAt(x0, y1), vertexAt(x0, y0), vertexAt(x1, y1), vertexAt(x1, y0)};
        indices_ = {0, 1, 2, 2, 1, 3};
        return;
    }
    // Radial: a fan around the midpoint from twelve o'clock, clockwise by p of a turn.
    const float s = reverse_ ? -1.f : 1.f;
    const Vec2 c = midpoint_;
    const float sweep = 2.f * kPi * p;
    // Where the ray at angle a leaves the unit square: the nearest of the sides it heads for. Sine
    // goes to x and cosine to y, so 0 points up and angles grow clockwise, or the other way when s
    // is -1. The small thresholds skip sides the ray runs parallel to, which would divide by
    // almost zero.
    auto hit = [&](float a) {
        Vec2 d(s * std::sin(a), std::cos(a));
        float t = 1e9f;
        if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
        if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
        return Vec2(c.x + d.x * t, c.y + d.y * t);
    };
    struct Corner {
        float angle;
        Vec2 p;
    };
    std::vector<Corner> corners;
    for (Vec2 k : {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)}) {
        Vec2 d = k - c;
        // A corner lying on the midpoint has no direction.
        if (d.lengthSquared() < 1e-12f) continue;
        // The arguments are swapped to match hit's angles, and negative results move up a turn.
        // From the centre, the top right corner is at 45 degrees and the top left at 315.
        float a = std::atan2(s * d.x, d.y);
        if (a < 0) a += 2.f * kPi;
        corners.push_back({a, k});
    }
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
    std::vector<Vec2> rim;
    // The rim runs from the start through the corners passed, in angle order, to the end of the
    // sweep. A quarter from the centre gives (0.5, 1), (1, 1), (1, 0.5), so two triangles. A full
    // turn ends on the start point itself, so rounding leaves no gap.
    rim.push_back(hit(0));
    for (auto& k : corners)
        if (k.angle > 0 && k.angle < sweep) rim.push_back(k.p);
    rim.push_back(p >= 1.f ? hit(0) : hit(sweep));
    vertices_.push_back(vertexAt(c.x, c.y));
    for (auto& r : rim) vertices_.push_back(vertexAt(r.x, r.y));
    for (size_t i = 1; i + 1 < vertices_.size(); ++i) {
        indices_.push_back(0);
        indices_.push_back(uint16_t(i));
        indices_.push_back(uint16_t(i + 1));
    }
}

void ProgressTimer::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
    if (!sprite_) return;
    // The sprite is the timer's own to change (a new frame, rectangle or tint shows at once).
    if (dirty_ || spriteChanged()) rebuild();
    if (indices_.empty()) return;
    RenderMaterial m;
    m.texture = sprite_->getTexture() ? sprite_->getTexture()->getId() : 0;
    GLProgramState* st = sprite_->getGLProgramState();
    m.program = st ? st->getGLProgram()->getId() : kProgramPositionTextureColor;
    m.programState = st;
    m.blend = sprite_->getBlendFunc();
    renderer.addTriangles(m, transform, vertices_.data(), uint32_t(vertices_.size()), indices_.data(),
                          uint32_t(indices_.size()), "progress-timer");
}

}  // namespace engine
