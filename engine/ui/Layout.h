#pragma once
// Layout: a widget that holds other widgets, with an optional background (a colour, or a picture that
// can stretch as a nine-slice) and optional clipping of its children to its rectangle.
//
// Clipping: SCISSOR cuts to the axis-aligned rectangle around the layout on screen (nesting layouts
// narrow each other, also inside a render texture); STENCIL cuts to the exact (possibly turned)
// rectangle with a stencil shape. Touches outside a clipping layout do not reach its children.
#include <string>

#include "engine/base/Color.h"
#include "engine/ui/Widget.h"

namespace engine {

class LayerColor;
class Scale9Sprite;

namespace ui {

class Layout : public Widget {
public:
    enum class ClippingType { STENCIL, SCISSOR };
    enum class BackGroundColorType { NONE, SOLID };

    static Layout* create();
    bool init() override;

    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    void setClippingType(ClippingType type) { clippingType_ = type; }
    ClippingType getClippingType() const { return clippingType_; }
    bool clipsChildren() const override { return clipping_; }

    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return bgColor_; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }
    // A picture behind the children, stretched to the layout's size (as a nine-slice when enabled).
    void setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return bgScale9_; }
    void setBackGroundImageCapInsets(const Rect& insets);
    const Rect& getBackGroundImageCapInsets() const { return bgInsets_; }
    void removeBackGroundImage();
    Node* getBackGroundImage() const;

    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void adaptRenderers() override;

    bool clipping_ = false;
    ClippingType clippingType_ = ClippingType::SCISSOR;
    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    Color3B bgColor_ = Color3B::WHITE;
    uint8_t bgOpacity_ = 255;
    LayerColor* colorRenderer_ = nullptr;  // a part
    Scale9Sprite* imageRenderer_ = nullptr;  // a part
    std::string bgFile_;
    TextureResType bgResType_ = TextureResType::LOCAL;
    bool bgScale9_ = false;
    Rect bgInsets_;
};

}  // namespace ui
}  // namespace engine
