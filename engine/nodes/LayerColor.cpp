/*
 * Keeps one quad in node space and submits it untextured. The size setter writes the quad's
 * corners and updateColor writes its vertex colours, so draw works nothing out and sends whatever
 * those two last stored. Creation with a colour runs both, after the colour and opacity setters.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/render/Renderer.h"

namespace engine {

LayerColor::LayerColor() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
}

LayerColor* LayerColor::create() { return createNode<LayerColor>(); }
LayerColor* LayerColor::create(const Color4B& color) { return create(color, 0, 0); }
LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    l->initWithColor(color, width, height);
    l->autorelease();
    return l;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    updateColor();
    return true;
}

void LayerColor::setContentSize(const Size& s) {
    Node::setContentSize(s);
    quad_.bl.position = Vec3(0, 0, 0);
    quad_.br.position = Vec3(s.width, 0, 0);
    quad_.tl.position = Vec3(0, s.height, 0);
    quad_.tr.position = Vec3(s.width, s.height, 0);
}

void LayerColor::updateColor() {
    // The colour is multiplied by the opacity because the default blend expects premultiplied
    // colours: red 200 at opacity 128 is stored as 200 * 128 / 255 = 100. The corners share one
    // colour, so nothing is interpolated across the rectangle.
    uint8_t a = displayedOpacity_;
    Color4B c(uint8_t(displayedColor_.r * a / 255), uint8_t(displayedColor_.g * a / 255),
              uint8_t(displayedColor_.b * a / 255), a);
    quad_.tl.color = quad_.bl.color = quad_.tr.color = quad_.br.color = c;
}

void LayerColor::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
    if (contentSize_.width <= 0 || contentSize_.height <= 0 || displayedOpacity_ == 0) return;
    RenderMaterial m;
    m.texture = 0;
    m.program = kProgramPositionColor;
    m.blend = blend_;
    renderer.addQuads(m, transform, &quad_, 1, "layer-color");
}

}  // namespace engine
