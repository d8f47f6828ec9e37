#pragma once
// The sprite a clip animation player draws each layer with. It leaves out what is off the screen (tested
// again when its transform or the view changed) and can keep a custom program while its texture changes.
#include <string>

#include "engine/nodes/Sprite.h"

namespace fw {

class SpriteEx : public engine::Sprite {
public:
    static SpriteEx* create();

    // Sets the texture: an empty shader name first puts the default textured program back; a named one
    // keeps the program state already installed. A null texture becomes a 2x2 opaque white texture
    // (cached under "/qel_2x2_white_image").
    virtual void setTextureWithCustomGLShader(engine::Texture2D* texture, const std::string& shaderName);
    static engine::Texture2D* whiteTexture();

    void draw(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t flags) override;
    // Whether the sprite's quad under transform overlaps the view of viewProjection.
    bool isInView(const engine::Mat4& viewProjection, const engine::Mat4& transform) const;

private:
    bool inView_ = true;
    engine::Mat4 lastViewProjection_;
    bool viewTested_ = false;
};

}  // namespace fw
