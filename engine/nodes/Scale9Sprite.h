#pragma once
// A nine-slice sprite: the picture is cut by cap insets into corners (drawn at their own size), edges
// (stretched along one axis) and a centre (stretched both ways) to fill the content size. When the size
// is smaller than the two corners together, the corners shrink in proportion.
#include <string>

#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    // capInsets: the centre rectangle in the picture (x, y from the picture's top-left, points); an empty
    // rectangle means the middle third. Null when the picture or frame is missing.
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    Scale9Sprite();
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setCapInsets(const Rect& insets);
    Rect getCapInsets() const;
    void setInsetLeft(float v);
    void setInsetRight(float v);
    void setInsetTop(float v);
    void setInsetBottom(float v);
    float getInsetLeft() const { return left_; }
    float getInsetRight() const { return right_; }
    float getInsetTop() const { return top_; }
    float getInsetBottom() const { return bottom_; }
    void setPreferredSize(const Size& s) { setContentSize(s); }
    const Size& getPreferredSize() const { return contentSize_; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setContentSize(const Size& s) override;
    void setSpriteFrame(SpriteFrame* frame);
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setGLProgramState(GLProgramState* s) { programState_ = s; }
    GLProgramState* getGLProgramState() const { return programState_.get(); }
    bool isOpacityModifyRGB() const override { return true; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
    size_t getQuadCount() const { return quadCount_; }

protected:
    void updateColor() override { dirty_ = true; }

private:
    void rebuild();
    RefPtr<SpriteFrame> frame_;
    RefPtr<GLProgramState> programState_;
    Size originalSize_;
    float left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool dirty_ = true;
    Quad quads_[9];
    size_t quadCount_ = 0;
};

}  // namespace engine
