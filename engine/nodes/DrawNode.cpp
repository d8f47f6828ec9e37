/*
 * Turns figures into coloured triangles, stores them, and replays them each time the node is
 * drawn. The public draw calls reduce their shapes to thickLine() or tri(), and tri() is the one
 * place that appends to vertices_. Triangles pile up in call order, so later figures are submitted
 * after earlier ones until clear(). draw() copies the stored vertices in chunks to scratch_,
 * applies the opacity there and hands each chunk to the renderer.
 */
#include "engine/nodes/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Bounded so that one figure never asks for unbounded memory.
constexpr unsigned kMaxSegments = 4096;
// One million triangles. As a multiple of three it can be filled exactly.
constexpr size_t kMaxVertices = 3u * 1000000u;

Color4B premul(const Color4F& c) {
    float a = clampf(c.a, 0, 1);
    return Color4B(uint8_t(clampf(c.r, 0, 1) * a * 255.f + 0.5f), uint8_t(clampf(c.g, 0, 1) * a * 255.f + 0.5f),
                   uint8_t(clampf(c.b, 0, 1) * a * 255.f + 0.5f), uint8_t(a * 255.f + 0.5f));
}

// Twice the signed area, positive for counter-clockwise points with y up. The square (0,0), (1,0),
// (1,1), (0,1) gives 2.
float area2(const std::vector<Vec2>& p) {
    float s = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) s += p[j].x * p[i].y - p[i].x * p[j].y;
    return s;
}

// Works for either winding: p is outside when the three cross products have mixed signs. A point
// on an edge gives a zero and counts as inside.
bool inTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    float d1 = (b - a).cross(p - a), d2 = (c - b).cross(p - b), d3 = (a - c).cross(p - c);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}
}  // namespace

DrawNode::DrawNode() = default;

DrawNode* DrawNode::create(float defaultLineWidth) {
    auto* d = new DrawNode();
    d->setLineWidth(defaultLineWidth);
    return autoreleased(d);
}

void DrawNode::tri(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& col) {
    // A full buffer drops the whole triangle, so vertices_ stays a multiple of three, which draw()
    // and getTriangleCount() rely on.
    if (vertices_.size() + 3 > kMaxVertices) return;
    Vertex v;
    v.color = col;
    v.position = Vec3(a.x, a.y, 0);
    vertices_.push_back(v);
    v.position = Vec3(b.x, b.y, 0);
    vertices_.push_back(v);
    v.position = Vec3(c.x, c.y, 0);
    vertices_.push_back(v);
}

// Builds a rectangle of two triangles by shifting both ends along the normal. From (0,0) to (10,0)
// with hw 0.5, n is (0, 0.5) and the band spans y -0.5 to 0.5.
void DrawNode::thickLine(const Vec2& a, const Vec2& b, float hw, const Color4B& col) {
    Vec2 d = (b - a).normalized();
    // Without a direction there is no normal, so coinciding ends draw nothing.
    if (d.lengthSquared() == 0) return;
    Vec2 n(-d.y * hw, d.x * hw);
    tri(a + n, a - n, b + n, col);
    tri(b + n, a - n, b - n, col);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    thickLine(from, to, lineWidth_ * 0.5f, premul(color));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    thickLine(from, to, radius, premul(color));
    drawSolidCircle(from, radius, 0, 24, color);
    drawSolidCircle(to, radius, 0, 24, color);
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Vec2 pts[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPoly(pts, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Color4B c = premul(color);
    tri(o, Vec2(d.x, o.y), d, c);
    tri(o, d, Vec2(o.x, d.y), c);
}

void DrawNode::drawPoly(const Vec2* p, unsigned count, bool closed, const Color4F& color) {
    if (!p || count < 2) return;
    Color4B c = premul(color);
    float hw = lineWidth_ * 0.5f;
    for (unsigned i = 0; i + 1 < count; ++i) thickLine(p[i], p[i + 1], hw, c);
    // With two points the closing edge would retrace the first one.
    if (closed && count > 2) thickLine(p[count - 1], p[0], hw, c);
}

void DrawNode::drawSolidPoly(const Vec2* p, unsigned count, const Color4F& color) {
    if (!p || count < 3 || count > 65536) return;
    Color4B c = premul(color);
    // Ear clipping; counter-clockwise order first.
    std::vector<Vec2> poly(p, p + count);
    // The ear test below takes a positive cross product as a convex corner, which holds only for
    // counter-clockwise order.
    if (area2(poly) < 0) std::reverse(poly.begin(), poly.end());
    std::vector<size_t> idx(poly.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    size_t guard = 0;
    // Each round cuts off one ear and removes its tip from idx, or leaves the loop when no corner
    // qualifies.
    while (idx.size() > 3 && guard++ < 4 * count * count) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const Vec2& a = poly[idx[(i + idx.size() - 1) % idx.size()]];
            const Vec2& b = poly[idx[i]];
            const Vec2& cc = poly[idx[(i + 1) % idx.size()]];
            if ((b - a).cross(cc - b) <= 0) continue;  // reflex
            bool inside = false;
            for (size_t k = 0; k < idx.size() && !inside; ++k) {
                const Vec2& q = poly[idx[k]];
                // The corners are recognised by address, not by position, so another vertex at the
                // same coordinates is still tested.
                if (&q == &a || &q == &b || &q == &cc) continue;
                inside = inTriangle(q, a, b, cc);
            }
            if (inside) continue;
            tri(a, b, cc, c);
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: fill the rest as a fan
    }
    // Three remaining indices give the final triangle. Together with the ears this makes count - 2
    // triangles, for example 4 for a hexagon.
    for (size_t i = 1; i + 1 < idx.size(); ++i) tri(poly[idx[0]], poly[idx[i]], poly[idx[i + 1]], c);
}

void DrawNode::drawPolygon(const Vec2* p, unsigned count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    drawSolidPoly(p, count, fill);
    if (borderWidth > 0 && p && count >= 2) {
        Color4B c = premul(border);
        // borderWidth is passed as the half-width, so the border reaches that far to both sides of
        // the edge. The modulo joins the last point to the first.
        for (unsigned i = 0; i < count; ++i) thickLine(p[i], p[(i + 1) % count], borderWidth, c);
    }
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool lineToCenter,
                          float scaleX, float scaleY, const Color4F& color) {
    if (segments < 3) segments = 3;
    if (segments > kMaxSegments) segments = kMaxSegments;
    std::vector<Vec2> pts(segments);
    float step = 2.f * kPi / float(segments);
    for (unsigned i = 0; i < segments; ++i) {
        // The angle is in degrees and turns the starting point. With 4 segments, radius 10 and
        // angle 0 the points are (10,0), (0,10), (-10,0) and (0,-10), relative to the center.
        float a = degToRad(angle) + step * float(i);
        pts[i] = Vec2(center.x + radius * std::cos(a) * scaleX, center.y + radius * std::sin(a) * scaleY);
    }
    drawPoly(pts.data(), segments, true, color);
    if (lineToCenter) drawLine(center, pts[0], color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                               float scaleY, const Color4F& color) {
    if (segments < 3) segments = 3;
    if (segments > kMaxSegments) segments = kMaxSegments;
    Color4B c = premul(color);
    float step = 2.f * kPi / float(segments);
    Vec2 prev(center.x + radius * std::cos(degToRad(angle)) * scaleX,
              center.y + radius * std::sin(degToRad(angle)) * scaleY);
    // Runs up to and including segments, so the last triangle ends at the starting angle and
    // closes the disc.
    for (unsigned i = 1; i <= segments; ++i) {
        float a = degToRad(angle) + step * float(i);
        Vec2 cur(center.x + radius * std::cos(a) * scaleX, center.y + radius * std::sin(a) * scaleY);
        tri(center, prev, cur, c);
        prev = cur;
    }
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    drawSolidCircle(pos, radius, 0, 32, color);
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    tri(a, b, c, premul(color));
}

void DrawNode::clear() { vertices_.clear(); }

void DrawNode::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
    if (vertices_.empty()) return;
    RenderMaterial m;
    m.program = kProgramPositionColor;
    m.blend = blend_;
    const uint8_t op = displayedOpacity_;
    // Each command holds whole triangles within what one draw call of 16-bit indices takes (65532 vertices).
    const size_t chunk = 65532 / 3 * 3;
    for (size_t first = 0; first < vertices_.size(); first += chunk) {
        // The last chunk takes what is left: 99999 vertices go out as 65532 and 34467.
        size_t n = std::min(chunk, vertices_.size() - first);
        scratch_.assign(vertices_.begin() + long(first), vertices_.begin() + long(first + n));
        // The colours are premultiplied, so opacity scales all four channels. Working on the copy
        // keeps vertices_ at full strength for the next frame.
        if (op != 255)
            for (auto& v : scratch_) {
                v.color.r = uint8_t(v.color.r * op / 255);
                v.color.g = uint8_t(v.color.g * op / 255);
                v.color.b = uint8_t(v.color.b * op / 255);
                v.color.a = uint8_t(v.color.a * op / 255);
            }
        indices_.resize(n);
        for (size_t i = 0; i < n; ++i) indices_[i] = uint16_t(i);
        renderer.addTriangles(m, transform, scratch_.data(), uint32_t(n), indices_.data(), uint32_t(n), "draw-node");
    }
}

}  // namespace engine
