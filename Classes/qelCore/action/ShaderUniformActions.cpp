/*
 * Writes a shader uniform on the node an action runs on, either as a float that moves between two
 * stored ends or as a fixed four-part vector. Updates look the program state up again through the
 * target instead of keeping a pointer, so a shader swapped while the action runs is picked up.
 * Creation only stores the values; nothing reaches the shader before the first update.
 */
#include "qelCore/action/ShaderUniformActions.h"

#include "engine/render/GLProgram.h"
#include "qelCore/action/TavoActionCreater.h"

ShaderUniformFloatChangeTo* ShaderUniformFloatChangeTo::create(float duration, float from, float to,
                                                               const std::string& uniformName) {
    return engine::createInit(new ShaderUniformFloatChangeTo(), [&](ShaderUniformFloatChangeTo& s) {
        return s.initWithDuration(duration, from, to, uniformName);
    });
}

bool ShaderUniformFloatChangeTo::initWithDuration(float duration, float from, float to,
                                                  const std::string& uniformName) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    fromValue_ = from;
    toValue_ = to;
    currentValue_ = from;
    uniformName_ = uniformName;
    return true;
}

ShaderUniformFloatChangeTo* ShaderUniformFloatChangeTo::clone() const {
    return create(duration_, fromValue_, toValue_, uniformName_);
}

ShaderUniformFloatChangeTo* ShaderUniformFloatChangeTo::reverse() const {
    return create(duration_, toValue_, fromValue_, uniformName_);
}

void ShaderUniformFloatChangeTo::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    // A second run of the same action object reports the start value again until its first update.
    currentValue_ = fromValue_;
}

void ShaderUniformFloatChangeTo::update(float t) {
    engine::GLProgramState* state = fw::actionProgramStateOf(target_);
    if (!state) return;
    // Linear between the ends: from 2 to 6 at t = 0.25 gives 3. A duration of exactly 0 takes the
    // end value whatever t is.
    currentValue_ = duration_ == 0.f ? toValue_ : fromValue_ + (toValue_ - fromValue_) * t;
    state->setUniformFloat(uniformName_, currentValue_);
}

ShaderUniformVec4Change* ShaderUniformVec4Change::create(const std::string& uniformName, const engine::Vec4& value) {
    auto* a = new ShaderUniformVec4Change();
    a->initWithVec4(uniformName, value);
    return engine::autoreleased(a);
}

bool ShaderUniformVec4Change::initWithVec4(const std::string& uniformName, const engine::Vec4& value) {
    uniformName_ = uniformName;
    value_ = value;
    return true;
}

ShaderUniformVec4Change* ShaderUniformVec4Change::clone() const { return create(uniformName_, value_); }

// The uniform's earlier value is not recorded, so there is nothing to go back to and the reverse
// writes the same vector again.
ShaderUniformVec4Change* ShaderUniformVec4Change::reverse() const { return create(uniformName_, value_); }

void ShaderUniformVec4Change::update(float) {
    if (engine::GLProgramState* state = fw::actionProgramStateOf(target_))
        state->setUniformVec4(uniformName_, value_.x, value_.y, value_.z, value_.w);
}
