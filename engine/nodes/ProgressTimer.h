#pragma once
// Shows part of a sprite by a percentage (0..100): radial (a sweep clockwise from twelve o'clock around
// the midpoint; counter-clockwise when reversed) or bar (grows from the midpoint along the axes whose
// change rate is 1; an axis with rate 0 is always whole).
#include <vector>

#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };
    static ProgressTimer* create(Sprite* sprite);
    ProgressTimer();
    bool initWithSprite(Sprite* sprite);

    Type getType() const { return type_; }
    void setType(Type t);
    float getPercentage() const { return percentage_; }
    void setPercentage(float p);
    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(Sprite* s);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setMidpoint(const Vec2& m);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setBarChangeRate(const Vec2& r);
    bool isReverseDirection() const { return reverse_; }
    void setReverseDirection(bool r);

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
    // The triangles of the shown part, in node space (tests).
    const std::vector<Vertex>& getVertices() const { return vertices_; }

protected:
    void updateColor() override { dirty_ = true; }

private:
    void rebuild();
    // Whether the sprite's quad, colour or opacity changed since the last rebuild.
    bool spriteChanged() const;
    Vertex vertexAt(float u, float v) const;
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_ = Vec2(0.5f, 0.5f);
    Vec2 barChangeRate_ = Vec2(1, 1);
    bool reverse_ = false;
    bool dirty_ = true;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    Quad seenQuad_;
    Color3B seenColor_;
    uint8_t seenOpacity_ = 0;
};

}  // namespace engine
