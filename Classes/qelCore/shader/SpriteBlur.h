#pragma once
// A sprite that draws its texture blurred: a tent-weighted average over a square of 2 x radius texels,
// sampled every radius / sampleNum texels ((2 x sampleNum)^2 samples per pixel; at most 64 steps a side).
// Radius 0 or a sample count of 1 or less draws the plain texture. The blur program is compiled once and
// shared; each sprite keeps its own uniforms. After the renderer was recreated the sprite installs its
// program and uniforms again.
#include "engine/nodes/Sprite.h"

namespace fw {

class SpriteBlur : public engine::Sprite {
public:
    // The most sample steps the shader takes on each side of a pixel (the loops' constant bound).
    static constexpr int kMaxSteps = 64;

    // Over the whole texture of the sprite; null when it has none.
    static SpriteBlur* create(engine::Sprite* sprite, float radius, float sampleNum);
    static SpriteBlur* createWithTexture(engine::Texture2D* texture, float radius, float sampleNum);
    // From a picture; radius and sample count 0 (the plain picture until they are set).
    static SpriteBlur* create(const char* file);

    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, float radius, float sampleNum);
    // Radius 0, the sample count as it was.
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect) override;
    using engine::Sprite::initWithTexture;

    void initGLProgram();
    void setBlurRadius(float radius);
    void setBlurSampleNum(float sampleNum);
    float getBlurRadius() const { return blurRadius_; }
    float getBlurSampleNum() const { return blurSampleNum_; }

    // The fragment stage of the blur (for tests and tools).
    static const char* blurFragmentShader();

private:
    bool finishInit();
    float blurRadius_ = 0.f;
    float blurSampleNum_ = 0.f;
    bool listening_ = false;
};

}  // namespace fw
