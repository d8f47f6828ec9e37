#pragma once
// Slider: a bar, a progress bar over it up to the percent, and a ball at the percent's place that the
// player drags. The percent runs from 0 to the maximum percent (100 by default); a touch on the bar or
// the ball puts the percent where the finger is (rounded to a whole number) and follows the drag.
// Events: ON_SLIDEBALL_DOWN when a touch starts, ON_PERCENTAGE_CHANGED whenever a touch changes the
// percent, ON_SLIDEBALL_UP / ON_SLIDEBALL_CANCEL when it ends. A disabled slider takes no touches and
// shows its ball's disabled picture.
#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
namespace ui {

class Slider : public Widget {
public:
    enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
    using SliderCallback = std::function<void(Ref* sender, EventType type)>;

    static Slider* create();
    static Slider* create(const std::string& barTexture, const std::string& normalBallTexture,
                          TextureResType type = TextureResType::LOCAL);
    bool init() override;

    void loadBarTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets);

    void setMaxPercent(int maxPercent);
    int getMaxPercent() const { return maxPercent_; }
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    // The percent a point of the slider (its own space) stands for.
    int getPercentWithBallPos(const Vec2& nodePoint) const;

    // One listener; a second call replaces it.
    void addEventListener(SliderCallback callback) { callback_ = std::move(callback); }

    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override { return bar_; }
    Node* getBarRenderer() const { return bar_; }
    Node* getProgressBarRenderer() const { return progress_; }
    Node* getSlidBallRenderer() const { return ball_; }
    Sprite* getSlidBallNormalRenderer() const { return ballNormal_; }
    Sprite* getSlidBallPressedRenderer() const { return ballPressed_; }
    Sprite* getSlidBallDisabledRenderer() const { return ballDisabled_; }

    bool hitTest(const Vec2& worldPoint) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void adaptRenderers() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void updateVisualSlider();
    void fire(EventType type);
    void setPercentFromTouch(Touch* touch);

    Node* bar_ = nullptr;       // parts
    Node* progress_ = nullptr;
    Node* ball_ = nullptr;      // holds the three ball pictures
    Sprite* ballNormal_ = nullptr;
    Sprite* ballPressed_ = nullptr;
    Sprite* ballDisabled_ = nullptr;
    std::string barFile_, progressFile_, ballFiles_[3];
    TextureResType barType_ = TextureResType::LOCAL, progressType_ = TextureResType::LOCAL,
                   ballTypes_[3] = {TextureResType::LOCAL, TextureResType::LOCAL, TextureResType::LOCAL};
    bool scale9_ = false;
    Rect capInsets_;
    Size barSize_, progressSize_;
    Rect progressRect_;
    int maxPercent_ = 100;
    int percent_ = 0;
    SliderCallback callback_;
};

}  // namespace ui
}  // namespace engine
