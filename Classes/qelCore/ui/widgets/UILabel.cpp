/*
 * Wraps engine labels as form widgets with translated text, in a TrueType or system-font version
 * and a bitmap-font version that can also roll from one number to another. Each initFromForm()
 * creates the label, passes it to addLabel() and ends with placeAndName(), an order that matters
 * because the base methods skip a null label. Except with system fonts, setting a text looks up
 * the font for the current language again. For rolls, startRoll() rewinds rollTick and update()
 * advances it to the target and the finish callback.
 */
#include "qelCore/ui/widgets/UILabel.h"

#include <algorithm>

#include "engine/platform/FileUtils.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UISheetFrames.h"
#include "qelCore/ui/widgets/UIAniBox.h"
#include "qelCore/ui/widgets/WidgetSupport.h"

namespace fw {

using engine::Label;
using engine::Size;
using engine::Vec2;
using namespace widget;

// While this is false, the form row decides about the system font. Once true, globalUseSystemFont
// can veto the row's request but cannot force a system font on it.
bool UILabelTTF::_isGlobalUseSystemFontEnable = false;
bool UILabelTTF::globalUseSystemFont = false;

namespace {
// getString() returns a reference, so without a label it needs a string that outlives the call.
const std::string& emptyText() {
    static const std::string kEmpty;
    return kEmpty;
}
std::string translate(const std::string& key) {
    return MultiLanguageManager::getInstance().getString(key, MultiLanguageManager::kTable1, true);
}
}  // namespace

// ---------------------------------------------------------------- base

void UILabelBase::setString(const std::string& key) {
    if (!label_) return;
    label_->setString(translate(key));
}

// The digits take the same path as other text, translation included.
void UILabelBase::setString(int value) { setString(std::to_string(value)); }

const std::string& UILabelBase::getString() const { return label_ ? label_->getString() : emptyText(); }

void UILabelBase::updateContent() {
    if (label_) label_->updateContent();
}

Size UILabelBase::getInnerLabelContentSize() const { return label_ ? label_->getContentSize() : Size(); }

void UILabelBase::updateContentSize() {
    if (label_) setContentSize(label_->getContentSize());
}

void UILabelBase::setAnchorType(UIAnchorType type) {
    UIBase::setAnchorType(type);
    UIBase::setContentSize(getContentSize());
    if (label_) label_->setPosition(UIAniBox::innerPosition(type, getContentSize()));
}

void UILabelBase::addLabel(Label* label) {
    label_ = label;
    if (label_) addChild(label_);
}

// Needs addLabel() to have run, since the anchor and text steps leave a null label alone. Field 3
// goes through setString(), so the form may hold a translation key.
void UILabelBase::placeAndName(const std::string& form, const std::string& element, const UISourceControlData& data) {
    setUIElementName(form, element);
    const int z = layoutValue(this, kLayoutZOrder);
    (void)z;
    placeFromLayout();
    setAnchorType(static_cast<UIAnchorType>(fieldInt(data, 0)));
    setEnterActionId(fieldInt(data, 1, -1));
    setOutActionId(fieldInt(data, 2, -1));
    setString(fieldString(data, 3));
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
}

// ---------------------------------------------------------------- TrueType

UILabelTTF::UILabelTTF(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// Uses no widget state, so the factory below can share it. useSystem comes back as the final
// choice, and config is filled only when a TrueType font is used.
Label* UILabelTTF::build(const UISourceControlData& d, float width, bool& useSystem, engine::TTFConfig& config) {
    useSystem = fieldInt(d, 24) == 1;
    int size = fieldInt(d, 5, 12);
    const std::string& tag = MultiLanguageManager::getInstance().getCurrentLanguageTag();
    // Fields 25 and 26 refine a system-font request by language. The first lists languages that
    // keep the TrueType font: with "ja|ko" and the current tag "ko", the request is dropped. The
    // second pairs tags with sizes: "ja|18|ko|20" gives 20 for "ko", and a language not listed
    // keeps field 5.
    if (d.fieldCount() > 26 && useSystem) {
        const std::string keep = fieldString(d, 25);
        if (keep.size() > 1) {
            const std::vector<std::string> tags = Tools::split(keep, "|");
            if (std::find(tags.begin(), tags.end(), tag) != tags.end()) useSystem = false;
        }
        if (useSystem) {
            const std::string sizes = fieldString(d, 26);
            if (sizes.size() >= 2) {
                const std::vector<std::string> parts = Tools::split(sizes, "|");
                for (size_t i = 0; i + 1 < parts.size(); ++i)
                    if (parts[i] == tag) {
                        size = Tools::toInt(parts[i + 1]);
                        break;
                    }
            }
        }
    }
    const std::string font = fieldString(d, 4);
    Label* label = nullptr;
    bool system = false;
    if (!_isGlobalUseSystemFontEnable) {
        system = useSystem;
    } else {
        system = globalUseSystemFont && useSystem;
    }
    if (system) {
        const Size dims = _isGlobalUseSystemFontEnable ? Size(width, 0) : Size();
        label = Label::createWithSystemFont("", font, float(size), dims, engine::TextHAlignment::LEFT,
                                            engine::TextVAlignment::TOP);
    } else {
        // Reads field 5 again because size may hold the per-language value, which applies to
        // system fonts.
        config = engine::TTFConfig(font, float(fieldInt(d, 5, 12)));
        label = Label::createWithTTF(config, "", engine::TextHAlignment::LEFT);
    }
    useSystem = system;
    if (!label) return nullptr;
    if (fieldInt(d, 7) == 1) label->enableBold();
    if (fieldInt(d, 8) == 1) label->enableItalics();
    if (fieldInt(d, 9) == 1) label->enableGlow(rgbaOf(fieldUInt(d, 10)));
    if (fieldInt(d, 11) == 1) label->enableOutline(rgbaOf(fieldUInt(d, 12)), fieldInt(d, 13));
    if (fieldInt(d, 14) == 1)
        label->enableShadow(rgbaOf(fieldUInt(d, 15)), Size(float(fieldInt(d, 16)), float(fieldInt(d, 17))),
                            fieldInt(d, 18));
    // Underline wins when the row asks for both.
    if (fieldInt(d, 20) == 1) label->enableUnderline();
    else if (fieldInt(d, 19) == 1) label->enableStrikethrough();
    if (fieldInt(d, 21) == 1) {
        label->enableWrap(true);
        // The factory below passes width 0, so its labels get no maximum line width.
        if (width > 0) label->setMaxLineWidth(width);
    }
    label->setAdditionalKerning(fieldFloat(d, 22));
    label->setLineSpacing(fieldFloat(d, 23));
    label->setTextColor(rgbaOf(fieldUInt(d, 6, 0xFFFFFFFFu)));
    return label;
}

bool UILabelTTF::initFromForm() {
    const int w = layoutValue(this, kLayoutWidth);
    bool system = false;
    addLabel(build(data_, float(w), system, ttfConfig_));
    // setString() reads this flag, so it is set before placeAndName() applies the first text.
    useSystemFont_ = system;
    placeAndName(getFormName(), getElementName(), data_);
    return true;
}

Label* UILabelTTF::CreateLabelTTFWithUISourceControlData(const UISourceControlData& data) {
    bool system = false;
    engine::TTFConfig config;
    return build(data, 0, system, config);
}

void UILabelTTF::setString(const std::string& key) {
    if (!label_) return;
    const std::string text = translate(key);
    if (!useSystemFont_) {
        engine::TTFConfig c = ttfConfig_;
        // The path is derived from the form's font in ttfConfig_, not from the one in use, so
        // repeated language changes never map an already mapped path. The label gets a new config
        // only if the path or size differs.
        c.fontFilePath = MultiLanguageManager::getInstance().getCurrentLanguageFontPath(ttfConfig_.fontFilePath);
        if (c.fontFilePath != label_->getTTFConfig().fontFilePath || c.fontSize != label_->getTTFConfig().fontSize)
            label_->setTTFConfig(c);
    }
    label_->setString(text);
}

// ---------------------------------------------------------------- bitmap font

UILabelFNT::UILabelFNT(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

bool UILabelFNT::initFromForm() {
    const UISourceControlData& d = data_;
    bmFontFile_ = fieldString(d, 4);
    bmFontSize_ = fieldInt(d, 5, 12);
    const int w = layoutValue(this, kLayoutWidth);
    loadUISheetFrames();  // a font page on the clip sheet draws from there, in the clips' draws
    Label* label = Label::createWithBMFont(MultiLanguageManager::getInstance().getCurrentLanguageFontPath(bmFontFile_),
                                           "", engine::TextHAlignment::LEFT);
    if (label) {
        label->setBMFontSize(float(bmFontSize_));
        const uint32_t colour = fieldUInt(d, 6, 0xFFFFFFFFu);
        label->setColor(rgbOf(colour));
        label->setOpacity(alphaOf(colour));
        if (fieldInt(d, 7) == 1) label->enableItalics();
        if (fieldInt(d, 8) == 1)
            label->enableShadow(rgbaOf(fieldUInt(d, 9)), Size(float(fieldInt(d, 10)), float(fieldInt(d, 11))),
                                fieldInt(d, 12));
        if (fieldInt(d, 14) == 1) label->enableUnderline();
        else if (fieldInt(d, 13) == 1) label->enableStrikethrough();
        if (fieldInt(d, 15) == 1) {
            label->enableWrap(true);
            if (w > 0) label->setMaxLineWidth(float(w));
        }
        label->setAdditionalKerning(fieldFloat(d, 16));
        label->setLineSpacing(fieldFloat(d, 17));
    }
    // A null label is accepted here; the text setters and update() then return early.
    addLabel(label);
    const int steps = fieldInt(d, 18);
    if (steps > 0) {
        rollEnabled = true;
        rollSteps = steps;
        // One past the last step, so no number rolls until startRoll() sets the tick to 0.
        rollTick = steps + 1;
        schedule([this](float dt) { update(dt); }, "UILabelFNT::roll");
    }
    rollSound = fieldString(d, 19);
    // A missing file is reported once here; with the name cleared, update() skips the sound.
    if (!rollSound.empty() && !engine::FileUtils::getInstance().isFileExist(rollSound)) {
        engine::logWarning("UILabelFNT: roll sound \"%s\" not found; the roll runs silently", rollSound.c_str());
        rollSound.clear();
    }
    soundEvery = fieldInt(d, 20, -1);
    soundVolumeStart = fieldFloat(d, 21);
    soundVolumeStep = fieldFloat(d, 22);
    placeAndName(getFormName(), getElementName(), d);
    return true;
}

void UILabelFNT::setString(const std::string& key) {
    if (!label_) return;
    const std::string text = translate(key);
    const std::string font = MultiLanguageManager::getInstance().getCurrentLanguageFontPath(bmFontFile_);
    if (!font.empty() && font != label_->getBMFontFilePath()) label_->setBMFontFilePath(font);
    label_->setBMFontSize(float(bmFontSize_));
    label_->setString(text);
    // The new text need not be a number, so the next roll has to parse the label instead of using
    // the stored value.
    hasShownValue_ = false;
}

// Keeps the plain number beside the formatted text, because the next roll may start from it.
void UILabelFNT::show(int value) {
    if (!label_) return;
    if (formatter) label_->setString(formatter(value));
    else label_->setString(std::to_string(value));
    shownValue_ = value;
    hasShownValue_ = true;
}

// Only rewinds the state; the counting itself happens in update().
void UILabelFNT::startRoll(int from, int to) {
    fromValue = from;
    currentValue = float(from);
    toValue = to;
    rollTick = 0;
    direction = to < from ? -1 : 1;
}

void UILabelFNT::setString(int value) {
    if (!label_) return;
    if (!rollEnabled) {
        UILabelBase::setString(value);
        // Stored after the base call, because the text overload clears hasShownValue_.
        shownValue_ = value;
        hasShownValue_ = true;
        return;
    }
    // A formatter left from the overload below would otherwise format this roll too.
    formatter = nullptr;
    if (!isScheduled("UILabelFNT::roll")) schedule([this](float dt) { update(dt); }, "UILabelFNT::roll");
    // The roll starts from the number on screen: the value last shown (a formatted text such as
    // "1,250" does not read back as a number), else the text read as a number.
    const int from = hasShownValue_ ? shownValue_ : Tools::toInt(label_->getString());
    startRoll(from, value);
}

void UILabelFNT::setString(int from, int to, Formatter f) {
    if (!label_) return;
    formatter = std::move(f);
    if (rollEnabled && !isScheduled("UILabelFNT::roll")) schedule([this](float dt) { update(dt); }, "UILabelFNT::roll");
    startRoll(from, to);
}

// Shows a value at once and ends a running roll. The tick also moves past the finish delay, so
// finishCallback does not fire: with 10 steps and a delay of 5 it becomes 16, and update() returns
// for anything above 15.
void UILabelFNT::reset(int value) {
    if (label_) label_->setString(std::to_string(value));
    shownValue_ = value;
    hasShownValue_ = true;
    rollTick = rollSteps + 1;
    if (rollTick <= rollSteps + finishDelayTicks) rollTick = rollSteps + finishDelayTicks + 1;
}

// Rolling from 0 to 10 in 4 steps adds 2.5 per tick and shows 2, 5, 7 and then 10. The last tick
// assigns toValue directly, so float error and truncation cannot miss the target. While paused the
// tick stands still, and the roll later goes on from there.
void UILabelFNT::update(float) {
    if (!rollEnabled || !label_ || paused) return;
    // A roll of 0 steps lands on its target at the next tick (no division by 0).
    const int steps = std::max(rollSteps, 1);
    if (rollTick > steps + finishDelayTicks) return;
    const float step = float(toValue - fromValue) / float(steps);
    const int t = rollTick;
    rollTick += 1;
    if (t < steps && step != 0 && !rollSound.empty()) {
        // -1 plays on each step, and a positive number plays on its multiples: 3 sounds on steps
        // 3, 6 and 9. Zero and other negative values are silent.
        const bool play = soundEvery == -1 || (soundEvery > 0 && (t + 1) % soundEvery == 0);
        if (play) {
            ++soundCount_;
            SoundManager::getInstance().playSound(rollSound, false, 1.0f);
        }
    }
    if (rollTick < steps) {
        currentValue += step;
        // With equal ends, or a step against the recorded direction, counting would not reach the
        // target. The tick jumps to the end, and the block below shows the target in this same
        // call.
        if (step == 0 || (direction < 0 && step >= 0) || (direction > 0 && step <= 0)) rollTick = steps;
        show(int(currentValue));
        if (stepCallback) stepCallback(step);
    }
    if (rollTick == steps) {
        currentValue = float(toValue);
        show(toValue);
        if (stepCallback) stepCallback(step);
    }
    // With a delay of 0 this fires in the tick that lands on the target; with 5 it fires five
    // ticks later.
    if (rollTick == steps + finishDelayTicks && finishCallback) finishCallback();
}

}  // namespace fw
