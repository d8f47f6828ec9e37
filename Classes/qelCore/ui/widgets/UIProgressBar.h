#pragma once
// Bars: fw::UIProgressBar (type 4), a base bar that jumps to the new value and an optional track bar
// behind it that catches up over a number of frames, as stretched-texture bars (fw::LoadingBarExtend,
// the engine loading bar with four fill directions) or engine progress timers; fw::UISlider (type 11)
// around the engine slider; the progress actions uiProgressFromTo and MultiProgressFromTo and the chained
// bar MultiProgressTimer.
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionIntervalBase.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIData.h"
#include "qelCore/ui/UIManager.h"

namespace fw {

class AniPlayer;

class LoadingBarExtend : public engine::ui::LoadingBar {
public:
    enum Direction : int32_t { LeftToRight = 0, RightToLeft = 1, TopToBottom = 2, BottomToTop = 3 };

    static LoadingBarExtend* create();
    static LoadingBarExtend* create(const std::string& texture, float percent);
    static LoadingBarExtend* create(const std::string& texture, TextureResType type, float percent);

    void setDirection(Direction d);
    Direction getDirectionExtend() const { return dir_; }
    void setOpacity(uint8_t opacity) override;
    uint8_t getBarOpacity() const;

protected:
    engine::ui::Widget* createCloneInstance() override;
    void copySpecialProperties(engine::ui::Widget* model) override;
    void adaptRenderers() override;
    void setupBarTexture() override;
    void updateProgressBar() override;
    void barRendererScaleChangedWithSize() override;

private:
    bool vertical() const { return dir_ == TopToBottom || dir_ == BottomToTop; }
    Direction dir_ = LeftToRight;
};

class UIProgressBar : public CreateSimpleT<UIProgressBar, UIBase> {
public:
    UIProgressBar() = default;
    UIProgressBar(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;

    void setPercent(float percent, bool jump);
    void setPercent(float value, float max, bool jump);
    void setDirection(LoadingBarExtend::Direction d);
    void setScale9Enabled(bool on);
    void setCapInsets(const engine::Rect& insets);
    void resetBarSize(const engine::Size& size);
    void setBaseLoadingBarTexture(const std::string& file);
    void setTrackLoadingBarTexture(const std::string& file);
    LoadingBarExtend* getBaseBar() const { return baseBar_; }
    LoadingBarExtend* getTrackBar() const { return trackBar_; }
    engine::ProgressTimer* getBaseTimer() const { return baseTimer_; }
    engine::ProgressTimer* getTrackTimer() const { return trackTimer_; }
    float getTargetPercent() const { return targetPercent_; }
    bool isNineSlice() const { return nineSlice_; }
    void setUpdateCallback(std::function<void(UIProgressBar*)> fn) { updateCallback_ = std::move(fn); }

    void update(float dt) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    // Cap insets "x|y|w|h" (four integers); false for a text shorter than 8 characters or another count.
    static bool parseCapInsets(const std::string& text, engine::Rect& out);

private:
    bool nineSlice_ = false;
    LoadingBarExtend* baseBar_ = nullptr;
    LoadingBarExtend* trackBar_ = nullptr;
    engine::ProgressTimer* baseTimer_ = nullptr;
    engine::ProgressTimer* trackTimer_ = nullptr;
    float targetPercent_ = 0;
    float trackFrom_ = 0;
    int32_t direction_ = 0;
    int32_t trackSteps_ = 0;
    int32_t trackTicksLeft_ = 0;
    engine::Color3B baseColour_, trackColour_;
    std::function<void(UIProgressBar*)> updateCallback_;
    bool timerMode_ = false;
    AniPlayer* player_ = nullptr;
    UISourceControlData data_;
};

class UISlider : public CreateSimpleT<UISlider, UIBase> {
public:
    UISlider() = default;
    UISlider(const std::string& form, const std::string& element, const UISourceControlData& data);
    bool initFromForm() override;
    void setEnableUserTouch(bool on) override;
    engine::ui::Slider* getSlider() const { return slider_; }

private:
    engine::ui::Slider* slider_ = nullptr;
    UISourceControlData data_;
};

// Moves a progress timer's percentage from one value to another; a child with tag 61 rides on the fill.
class uiProgressFromTo : public engine::ActionInterval {
public:
    static constexpr int kMarkerTag = 61;
    static uiProgressFromTo* create(float duration, float fromPercent, float toPercent);
    uiProgressFromTo* clone() const override;
    uiProgressFromTo* reverse() const override;
    void update(float t) override;

private:
    float from_ = 0, to_ = 0;
};

// Several bar timers laid end to end showing one total percentage; each covers its share of it.
class MultiProgressTimer : public engine::Node {
public:
    enum Direction : int32_t { VerticalInOrder = 0, VerticalReverse = 1, HorizontalInOrder = 2, HorizontalReverse = 3 };
    struct SubProgressConfig {
        std::string image;
        float share = 0;
    };
    static MultiProgressTimer* create(const std::vector<SubProgressConfig>& parts, Direction d, engine::Node* marker);
    static bool isVertical(Direction d) { return d < 2; }
    static bool isPositiveSequence(Direction d) { return d == 0 || d == 2; }
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    const std::vector<engine::ProgressTimer*>& getTimers() const { return timers_; }

private:
    std::vector<SubProgressConfig> parts_;
    std::vector<engine::ProgressTimer*> timers_;
    Direction direction_ = VerticalInOrder;
    engine::Node* marker_ = nullptr;
    float percentage_ = 0;
};

class MultiProgressFromTo : public engine::ActionInterval {
public:
    static MultiProgressFromTo* create(float duration, float fromPercent, float toPercent);
    MultiProgressFromTo* clone() const override;
    MultiProgressFromTo* reverse() const override;
    void update(float t) override;

private:
    float from_ = 0, to_ = 0;
};

}  // namespace fw
