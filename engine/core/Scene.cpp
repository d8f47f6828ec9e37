/*
 * Sets up window-sized nodes and draws one coloured rectangle. Scenes and layers take their size
 * from the director in init, and a scene gives its camera the same size. LayerColor keeps a ready
 * quad: setContentSize writes its corner positions, updateColor its corner colours, and draw
 * submits it as it stands, so a new size or colour must pass through those two to show.
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

Scene::Scene() {
    ignoreAnchor_ = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene* Scene::create() { return createNode<Scene>(); }

bool Scene::init() {
    const Size s = Director::getInstance().getWinSize();
    setContentSize(s);
    camera_.setViewSize(s);
    return true;
}

Layer::Layer() {
    ignoreAnchor_ = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer* Layer::create() { return createNode<Layer>(); }

bool Layer::init() {
    setContentSize(Director::getInstance().getWinSize());
    return true;
}

LayerColor::LayerColor() = default;

LayerColor* LayerColor::create() { return createNode<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& c) {
    return createInit(new LayerColor(), [&](LayerColor& l) { return l.initWithColor(c); });
}

LayerColor* LayerColor::create(const Color4B& c, float w, float h) {
    return createInit(new LayerColor(), [&](LayerColor& l) { return l.initWithColor(c, w, h); });
}

bool LayerColor::initWithColor(const Color4B& c) {
    const Size s = Director::getInstance().getWinSize();
    return initWithColor(c, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& c, float w, float h) {
    // Sets the displayed values together with the layer's own, because updateColor reads only the
    // displayed ones.
    color_ = displayedColor_ = Color3B(c.r, c.g, c.b);
    opacity_ = displayedOpacity_ = c.a;
    setContentSize(Size(w, h));
    updateColor();
    return true;
}

// Corner positions carry no transform, which draw passes separately. A size of 100 by 50 gives
// (0,0), (100,0), (0,50) and (100,50).
void LayerColor::setContentSize(const Size& s) {
    Layer::setContentSize(s);
    quad_.bl.position = Vec3(0, 0, 0);
    quad_.br.position = Vec3(s.width, 0, 0);
    quad_.tl.position = Vec3(0, s.height, 0);
    quad_.tr.position = Vec3(s.width, s.height, 0);
}

void LayerColor::updateColor() {
    const Color4B c(displayedColor_, displayedOpacity_);
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = c;
}

void LayerColor::draw(Renderer& r, const Mat4& transform, uint32_t) {
    RenderMaterial m;
    m.program = kProgramPositionColor;
    m.blend = blend_;
    r.addQuads(m, transform, &quad_, 1, "LayerColor");
}

}  // namespace engine
