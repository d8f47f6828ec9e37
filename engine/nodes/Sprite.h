#pragma once
// A textured rectangle: a whole texture, a rectangle of it, or a sprite frame (trimmed, possibly stored
// rotated). Content size is the untrimmed size. Colour and opacity tint the premultiplied texture; the
// default blend is (ONE, ONE_MINUS_SRC_ALPHA). Sprites with the same texture, program state and blend
// that are drawn one after another go into one draw call.
#include <string>

#include "engine/actions/ActionTargets.h"
#include "engine/core/Node.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/GLProgram.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/Texture2D.h"

namespace engine {

// A sprite is the frame display and the flippable target of the frame-animation and flip actions.
class Sprite : public Node, public FrameDisplay, public Flippable {
public:
    // Each returns an autoreleased sprite or null.
    static Sprite* create();  // no texture: draws white over its (zero) content size
    static Sprite* create(const std::string& file);  // null when the picture cannot be loaded
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null (logged) when the frame cache has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    // A null texture is replaced by the shared white texture.
    virtual void setTexture(Texture2D* texture);
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_.get(); }
    // The rectangle of the texture shown (pixels, y down); content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // A new frame describing what is shown now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // The offset of the drawn (trimmed) rectangle inside the content box.
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    void setFlippedX(bool f) override;
    void setFlippedY(bool f) override;
    bool isFlippedX() const override { return flippedX_; }
    bool isFlippedY() const override { return flippedY_; }
    // The frame animations: frames are SpriteFrames.
    bool acceptsFrame(Ref* frame) const override { return dynamic_cast<SpriteFrame*>(frame) != nullptr; }
    void setDisplayFrame(Ref* frame) override {
        if (auto* f = dynamic_cast<SpriteFrame*>(frame)) setSpriteFrame(f);
    }
    Ref* getDisplayFrame() const override { return getSpriteFrame(); }

    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // The program state the sprite draws with (null: the built-in textured program).
    virtual void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return programState_.get(); }
    void setGLProgram(GLProgram* program);
    // Colours are premultiplied by opacity (the texture is premultiplied).
    bool isOpacityModifyRGB() const override { return true; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
    // The quad in node space (tests and subclasses).
    const Quad& getQuad() const { return quad_; }

    Sprite();

protected:
    void updateColor() override;
    // The blend the texture wants: (ONE, ONE_MINUS_SRC_ALPHA) for a premultiplied texture (all loaded
    // pictures are), else (SRC_ALPHA, ONE_MINUS_SRC_ALPHA). For subclasses that swap textures themselves.
    void updateBlendFunc();
    void updateQuadVertices();
    void updateQuadTexCoords();
    RenderMaterial material() const;

    RefPtr<Texture2D> texture_;
    RefPtr<GLProgramState> programState_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffset_;
    Vec2 offsetPosition_;
    bool flippedX_ = false, flippedY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    Quad quad_;
};

}  // namespace engine
