#pragma once
// Actions that change a uniform of the target's shader: for a widget its base program state, for a sprite
// (or nine-slice sprite) its own (fw::actionProgramStateOf). With no target or no program state they do
// nothing. A program state is shared by every node that uses it, so the change shows on all of them.
#include <string>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

// Animates a float uniform from one value to another over the duration.
class ShaderUniformFloatChangeTo : public engine::ActionInterval {
public:
    // Null when the duration is not valid.
    static ShaderUniformFloatChangeTo* create(float duration, float from, float to, const std::string& uniformName);
    bool initWithDuration(float duration, float from, float to, const std::string& uniformName);

    ShaderUniformFloatChangeTo* clone() const override;
    ShaderUniformFloatChangeTo* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

    float getFromValue() const { return fromValue_; }
    float getToValue() const { return toValue_; }
    float getCurrentValue() const { return currentValue_; }
    const std::string& getUniformName() const { return uniformName_; }

private:
    ShaderUniformFloatChangeTo() = default;
    float fromValue_ = 0.f;
    float toValue_ = 0.f;
    float currentValue_ = 0.f;
    std::string uniformName_;
};

// Sets a four-component uniform once.
class ShaderUniformVec4Change : public engine::ActionInstant {
public:
    static ShaderUniformVec4Change* create(const std::string& uniformName, const engine::Vec4& value);
    bool initWithVec4(const std::string& uniformName, const engine::Vec4& value);

    ShaderUniformVec4Change* clone() const override;
    ShaderUniformVec4Change* reverse() const override;
    void update(float t) override;

    const engine::Vec4& getValue() const { return value_; }
    const std::string& getUniformName() const { return uniformName_; }

private:
    ShaderUniformVec4Change() = default;
    engine::Vec4 value_;
    std::string uniformName_;
};
