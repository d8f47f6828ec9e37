#pragma once
// A rectangle of one colour (with opacity). Like layers its position is its lower-left corner.
#include "engine/core/Node.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class LayerColor : public Node {
public:
    // Of the given size (0 x 0 unless given; callers pass the visible size for a full-screen layer).
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    LayerColor();
    bool init() override { return initWithColor(Color4B(0, 0, 0, 0), 0, 0); }
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setContentSize(const Size& s) override;

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    void updateColor() override;
    Quad quad_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
