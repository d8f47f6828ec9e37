#pragma once
// A sprite that draws with the fragment shader of a file (over the built-in vertex stage without the
// model-view transform) and calls a set-up function after installing the program, to set the shader's
// own uniforms. The program is installed once at creation; a new file name or function takes effect on
// the next initGLProgram().
#include <functional>
#include <string>

#include "engine/nodes/Sprite.h"

namespace fw {

class ShaderNode : public engine::Sprite {
public:
    using Func = std::function<void(engine::Sprite*)>;

    // Each returns an autoreleased node, or null when the sprite cannot be initialised.
    static ShaderNode* create(const char* imageFile, const std::string& fshFileName, Func glFunc);
    // No picture yet (setTexture gives one later).
    static ShaderNode* create(const std::string& fshFileName, Func glFunc);
    static ShaderNode* create(engine::Texture2D* texture, const engine::Rect& rect, const std::string& fshFileName,
                              Func glFunc);
    static ShaderNode* create(engine::Texture2D* texture, const std::string& fshFileName, Func glFunc);

    void setFshFileName(const std::string& name) { fshFileName_ = name; }
    const std::string& getFshFileName() const { return fshFileName_; }
    void setGLFunc(Func f) { glFunc_ = std::move(f); }
    void setUpdateFunc(Func f) { updateFunc_ = std::move(f); }
    // Installs the program of the fragment file, then calls the set-up function. A missing file keeps
    // the current program (logged) and calls nothing.
    void initGLProgram();

    // Ignores null and the texture already shown; never replaces the program state.
    void setTexture(engine::Texture2D* texture) override;
    using engine::Sprite::setTexture;
    void update(float dt) override;

private:
    static ShaderNode* finish(ShaderNode* node, bool ok, const std::string& fshFileName, Func glFunc);
    Func updateFunc_;
    Func glFunc_;
    std::string fshFileName_;
};

}  // namespace fw
