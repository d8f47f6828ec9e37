/*
 * Draws a texture through a weighted blur whose strength is set by two uniforms. Creation stores
 * the radius and sample count, initialises the base sprite and ends in finishInit(), which
 * registers for renderer re-creation and installs the program. initGLProgram() pushes the stored
 * fields to the shader, and so can restore everything after the renderer is rebuilt. The setters
 * update the field first and then the live uniform, so the two stay in step.
 */
#include "qelCore/shader/SpriteBlur.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/GLDevice.h"
#include "qelCore/shader/ShaderManager.h"

namespace fw {

namespace {

// GLSL ES 1.00 accepts only loops with constant bounds: both loops count to a constant and break once the
// sample position reaches the radius.
const char* const kBlurFragment = R"(varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

vec4 blur(vec2 p) {
    vec2 unit = 1.0 / resolution;
    float r = blurRadius;
    float stepSize = r / sampleNum;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < 128; ++i) {
        float x = -r + float(i) * stepSize;
        if (x >= r) break;
        for (int j = 0; j < 128; ++j) {
            float y = -r + float(j) * stepSize;
            if (y >= r) break;
            float weight = (r - abs(x)) * (r - abs(y));
            sum += texture2D(u_texture, p + vec2(x * unit.x, y * unit.y)) * weight;
            total += weight;
        }
    }
    return sum / total;
}

void main() {
    vec4 col;
    if (blurRadius > 0.0 && sampleNum > 1.0) {
        col = blur(v_texCoord);
    } else {
        col = texture2D(u_texture, v_texCoord);
    }
    gl_FragColor = col * v_color;
}
)";

// The loop bound in the text above is 2 x kMaxSteps; the sample count is clamped so the loops never need
// more.
float clampSamples(float n) { return n > float(SpriteBlur::kMaxSteps) ? float(SpriteBlur::kMaxSteps) : n; }

}  // namespace

const char* SpriteBlur::blurFragmentShader() { return kBlurFragment; }

SpriteBlur* SpriteBlur::create(engine::Sprite* sprite, float radius, float sampleNum) {
    if (!sprite || !sprite->getTexture()) return nullptr;
    return createWithTexture(sprite->getTexture(), radius, sampleNum);
}

SpriteBlur* SpriteBlur::createWithTexture(engine::Texture2D* texture, float radius, float sampleNum) {
    if (!texture) return nullptr;
    auto* s = new SpriteBlur();
    const engine::Rect rect(0, 0, texture->getContentWidth(), texture->getContentHeight());
    if (!s->initWithTexture(texture, rect, radius, sampleNum)) {
        delete s;
        return nullptr;
    }
    return engine::autoreleased(s);
}

SpriteBlur* SpriteBlur::create(const char* file) {
    auto* s = new SpriteBlur();
    if (!file || !s->initWithFile(file)) {
        delete s;
        return nullptr;
    }
    return engine::autoreleased(s);
}

bool SpriteBlur::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, float radius,
                                 float sampleNum) {
    // Both values are stored before the base init because finishInit() sends them to the shader.
    // The count is clamped from above only: 100 becomes 64, while 1 or less passes through and
    // makes the shader take its plain-texture branch. With radius 4 and count 2 the step is 2, so
    // each loop visits -4, -2, 0 and 2, giving 16 samples.
    blurRadius_ = radius;
    blurSampleNum_ = clampSamples(sampleNum);
    if (!engine::Sprite::initWithTexture(texture, rect, false)) return false;
    return finishInit();
}

bool SpriteBlur::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect) {
    blurRadius_ = 0.f;
    if (!engine::Sprite::initWithTexture(texture, rect, false)) return false;
    return finishInit();
}

bool SpriteBlur::finishInit() {
    // The flag keeps a repeated init from adding a second listener, which would reinstall the
    // program twice for each event.
    if (!listening_ && eventDispatcher_) {
        auto* l = engine::EventListenerCustom::create(engine::kEventRendererRecreated,
                                                      [this](engine::EventCustom*) { initGLProgram(); });
        // Registering with this sprite as the node ties the listener to it, which matters because
        // the lambda captures the raw pointer.
        eventDispatcher_->addEventListenerWithSceneGraphPriority(l, this);
        listening_ = true;
    }
    initGLProgram();
    return true;
}

void SpriteBlur::initGLProgram() {
    engine::GLProgram* program =
        ShaderManager::getInstance().programFor(engine::GLProgram::builtinVertexShaderNoMVP(), kBlurFragment);
    // A state of its own: two blur sprites with different radii must not share their uniforms.
    if (!programState_ || programState_->getGLProgram() != program)
        setGLProgramState(engine::GLProgramState::create(program));
    // The shader divides 1 by this size to turn texels into texture coordinates, so a width of 256
    // gives steps of 1/256. Pixel dimensions are used here, and 1 stands in without a texture so
    // that the division stays defined.
    const float w = texture_ ? float(texture_->getPixelsWide()) : 1.f;
    const float h = texture_ ? float(texture_->getPixelsHigh()) : 1.f;
    programState_->setUniformVec2("resolution", w, h);
    programState_->setUniformFloat("blurRadius", blurRadius_);
    programState_->setUniformFloat("sampleNum", blurSampleNum_);
}

void SpriteBlur::setBlurRadius(float radius) {
    blurRadius_ = radius;
    // Before a program state exists only the field changes; initGLProgram() sends it later.
    if (programState_) programState_->setUniformFloat("blurRadius", blurRadius_);
}

void SpriteBlur::setBlurSampleNum(float sampleNum) {
    blurSampleNum_ = clampSamples(sampleNum);
    if (programState_) programState_->setUniformFloat("sampleNum", blurSampleNum_);
}

}  // namespace fw
