#pragma once
// Scenes and layers. A scene is the root of what the director shows; it covers the visible area and
// has a default camera. Layers are full-screen containers; LayerColor also fills itself with a colour.
#include "engine/core/Camera.h"
#include "engine/core/Node.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    Camera& getDefaultCamera() { return camera_; }
    const Camera& getDefaultCamera() const { return camera_; }

    Scene();

private:
    Camera camera_;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    Layer();
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);
    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setContentSize(const Size& s) override;

    LayerColor();

protected:
    void updateColor() override;

private:
    Quad quad_;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
