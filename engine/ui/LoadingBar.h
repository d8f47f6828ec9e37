#pragma once
// LoadingBar: a bar picture shown from one end up to a percentage of its length.
//
// Direction LEFT fills from the left end, RIGHT from the right end (the picture is then mirrored, so
// its left edge lies at the bar's right end). A plain picture shows the first percent of its texture
// rectangle (the rectangle keeps its origin) and is scaled to the widget's size; a nine-slice picture
// (scale9 on, with cap insets) is stretched to percent of the length instead, so its ends keep their
// look. Ignoring the content size, the bar takes its picture's size.
//
// Subclasses (bars with more directions) replace setupBarTexture (anchor and mirror of the renderer),
// updateProgressBar (what a percent shows) and barRendererScaleChangedWithSize (the length).
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
class Scale9Sprite;
namespace ui {

class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& texture, float percentage = 0);
    static LoadingBar* create(const std::string& texture, TextureResType type, float percentage = 0);
    bool init() override;

    void loadTexture(const std::string& texture, TextureResType type = TextureResType::LOCAL);
    const std::string& getTextureFile() const { return textureFile_; }
    TextureResType getTextureResType() const { return resType_; }
    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override { return textureSize_; }
    Node* getVirtualRenderer() override { return barRenderer_; }
    // The node that shows the bar (a Sprite, or a Scale9Sprite with scale9 on); null without a picture.
    Node* getBarRenderer() const { return barRenderer_; }
    Sprite* getBarSprite() const;
    Scale9Sprite* getBarScale9() const;
    // The length the percent applies to.
    float getTotalLength() const { return totalLength_; }

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void adaptRenderers() override;
    virtual void setupBarTexture();
    virtual void updateProgressBar();
    virtual void barRendererScaleChangedWithSize();
    // The picture's own texture rectangle (pixels) and whether the sheet stores it turned.
    const Rect& getFullTextureRect() const { return fullRect_; }

    Direction direction_ = Direction::LEFT;
    float percent_ = 100;
    float totalLength_ = 0;
    std::string textureFile_;
    TextureResType resType_ = TextureResType::LOCAL;
    bool scale9_ = false;
    Rect capInsets_;
    Size textureSize_;
    Rect fullRect_;
    bool fullRectRotated_ = false;
    Node* barRenderer_ = nullptr;  // a part

private:
    void rebuildRenderer();
};

}  // namespace ui
}  // namespace engine
