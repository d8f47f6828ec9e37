#pragma once
// Vector drawing: lines, rectangles, circles, polygons and dots, kept as coloured triangles in node
// space until clear(). Colours are straight RGBA (0..1); they are premultiplied when stored, and the
// node's displayed opacity multiplies them when drawn.
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class DrawNode : public Node {
public:
    static DrawNode* create(float defaultLineWidth = 1.f);
    DrawNode();
    bool init() override { return true; }

    void setLineWidth(float w) { lineWidth_ = w > 0 ? w : 1.f; }
    float getLineWidth() const { return lineWidth_; }

    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A line of the given half-width with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawPoly(const Vec2* points, unsigned count, bool closed, const Color4F& color);
    // A filled polygon (simple polygons, convex or not).
    void drawSolidPoly(const Vec2* points, unsigned count, const Color4F& color);
    void drawPolygon(const Vec2* points, unsigned count, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    const Color4F& color) {
        drawCircle(center, radius, angle, segments, drawLineToCenter, 1.f, 1.f, color);
    }
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color) {
        drawSolidCircle(center, radius, angle, segments, 1.f, 1.f, color);
    }
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void clear();

    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    size_t getTriangleCount() const { return vertices_.size() / 3; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

private:
    void tri(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& col);
    void thickLine(const Vec2& a, const Vec2& b, float halfWidth, const Color4B& col);
    std::vector<Vertex> vertices_;  // three per triangle
    std::vector<Vertex> scratch_;
    std::vector<uint16_t> indices_;
    float lineWidth_ = 1.f;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
