#pragma once
// The label widgets: fw::UILabelTTF (type 2, TrueType or the device's system font) and fw::UILabelFNT
// (type 3, bitmap font, with the number roll of coin and score counters). Both translate their text
// (setString takes a key of the language tables) and follow the current language's font.
#include <functional>
#include <string>

#include "engine/nodes/Label.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIData.h"
#include "qelCore/ui/UIManager.h"

namespace fw {

class UILabelBase : public CreateSimpleT<UILabelBase, UIBase> {
public:
    UILabelBase() = default;
    UILabelBase(const std::string& form, const std::string& element) : CreateSimpleT(form, element) {}
    virtual void setString(const std::string& key);
    virtual void setString(int value);
    virtual const std::string& getString() const;
    virtual void updateContent();
    virtual engine::Size getInnerLabelContentSize() const;
    virtual void updateContentSize();
    virtual engine::Label* getBaseLabel() const { return label_; }
    void setAnchorType(UIAnchorType type) override;

protected:
    // The common part of the build around a created label: placement, actions, name, first text.
    void placeAndName(const std::string& form, const std::string& element, const UISourceControlData& data);
    void addLabel(engine::Label* label);
    engine::Label* label_ = nullptr;
};

class UILabelTTF : public CreateSimpleT<UILabelTTF, UILabelBase> {
public:
    static bool _isGlobalUseSystemFontEnable;
    static bool globalUseSystemFont;

    UILabelTTF() = default;
    UILabelTTF(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    void setString(const std::string& key) override;
    void setString(int value) override { UILabelBase::setString(value); }

    // A bare engine label from a type-2 record (wrap without a line width).
    static engine::Label* CreateLabelTTFWithUISourceControlData(const UISourceControlData& data);
    bool isUseSystemFont() const { return useSystemFont_; }
    const engine::TTFConfig& getTTFConfig() const { return ttfConfig_; }

private:
    // Builds the label; width is the element width (0: none).
    static engine::Label* build(const UISourceControlData& data, float width, bool& useSystem,
                                engine::TTFConfig& config);
    bool useSystemFont_ = false;
    engine::TTFConfig ttfConfig_;
    UISourceControlData data_;
};

class UILabelFNT : public CreateSimpleT<UILabelFNT, UILabelBase> {
public:
    using Formatter = std::function<std::string(int)>;

    UILabelFNT() = default;
    UILabelFNT(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    void setString(const std::string& key) override;
    void setString(int value) override;
    virtual void setString(int from, int to, Formatter formatter);
    void reset(int value);
    void update(float dt) override;

    // The roll state forms set directly.
    std::function<void()> finishCallback;
    std::function<void(float)> stepCallback;
    Formatter formatter;
    bool rollEnabled = false;
    int32_t fromValue = 0;
    float currentValue = 0;
    int32_t toValue = 0;
    int32_t rollTick = 0;
    int32_t rollSteps = 0;
    bool paused = false;
    std::string rollSound;
    int32_t soundEvery = -1;
    int32_t finishDelayTicks = 0;
    float soundVolumeStart = 0, soundVolumeStep = 0;
    int8_t direction = 1;

    // How many times the roll sound was started (tests and tools).
    int getRollSoundCount() const { return soundCount_; }

private:
    void show(int value);
    void startRoll(int from, int to);
    std::string bmFontFile_;
    int32_t bmFontSize_ = 12;
    UISourceControlData data_;
    int soundCount_ = 0;
    int shownValue_ = 0;
    bool hasShownValue_ = false;
};

}  // namespace fw
