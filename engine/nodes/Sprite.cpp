/*
 * Shows a rectangle of a texture as one quad in node space. The factories and init methods lead to
 * setTexture and then setTextureRect, which recomputes content size, texture coordinates, vertex
 * positions and colour; frame changes and flips go through it as well. The quad is therefore ready
 * before draw, which just passes it on with the material. Texture must be set before the
 * rectangle, because the coordinates are divided by the texture's size.
 */
#include "engine/nodes/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite* Sprite::create() { return createNode<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    return createInit(new Sprite(), [&](Sprite& s) { return s.initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance().addImage(file);
    if (!t) return nullptr;
    return createWithTexture(t, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createInit(new Sprite(), [&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    return createInit(new Sprite(), [&](Sprite& s) { return s.initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return createInit(new Sprite(), [&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!f) {
        logError("Sprite: no sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(f);
}

// The null texture becomes the shared white one, and the empty rectangle makes draw return early
// until a real rectangle is set.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* t = TextureCache::getInstance().addImage(file);
    if (!t) return false;
    return initWithTexture(t);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(0, 0, texture->getContentWidth(), texture->getContentHeight()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    anchor_ = Vec2(0.5f, 0.5f);
    flippedX_ = flippedY_ = false;
    blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    // Cleared first because setTextureRect adds this offset to the quad's position.
    unflippedOffset_ = Vec2();
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // This pass resets flips, blend and anchor, but uses the trimmed size and no offset.
    // setSpriteFrame then supplies the frame's offset and untrimmed size.
    bool ok = initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated());
    setSpriteFrame(frame);
    return ok;
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) texture = TextureCache::getInstance().getWhiteTexture();
    if (texture_.get() == texture) return;
    texture_ = texture;
}

void Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::getInstance().addImage(file));
    // texture_ is set even when loading fails, as a null texture is replaced by the white one,
    // whose size is then used.
    setTextureRect(Rect(0, 0, texture_->getContentWidth(), texture_->getContentHeight()));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rectRotated_ = rotated;
    // Content size comes first because the trimmed rectangle is centred in it below.
    setContentSize(untrimmedSize);
    rect_ = rect;
    updateQuadTexCoords();
    Vec2 rel = unflippedOffset_;
    if (flippedX_) rel.x = -rel.x;
    if (flippedY_) rel.y = -rel.y;
    // The frame offset is measured from centre to centre, and this turns it into the quad's lower
    // left corner. A 60x40 rectangle with offset (5, -10) in a 100x100 box lands at (5 + 20, -10 +
    // 30) = (25, 20); flipped in x it lands at (-5 + 20, 20).
    offsetPosition_.x = rel.x + (contentSize_.width - rect_.size.width) / 2.f;
    offsetPosition_.y = rel.y + (contentSize_.height - rect_.size.height) / 2.f;
    updateQuadVertices();
    updateColor();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Stored unflipped and before setTextureRect, which applies the current flips to it.
    unflippedOffset_ = frame->getOffset();
    if (frame->getTexture() != texture_.get()) setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!f) {
        logError("Sprite: no sprite frame \"%s\"", frameName.c_str());
        return;
    }
    setSpriteFrame(f);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // The current content size is recorded as the frame's original size. The result is null if the
    // rectangle does not fit the texture.
    return SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_, unflippedOffset_, contentSize_);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares what is shown, not frame pointers, since getSpriteFrame builds a new object on each
    // call. The original size is not part of the comparison.
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_ && frame->getOffset() == unflippedOffset_;
}

void Sprite::setFlippedX(bool f) {
    if (flippedX_ == f) return;
    flippedX_ = f;
    // Passes rotation and content size along; the one-argument overload would drop the rotation
    // and shrink the box to the trimmed size. The offset has to be mirrored too, so changing
    // texture coordinates alone would not do.
    setTextureRect(rect_, rectRotated_, contentSize_);
}

void Sprite::setFlippedY(bool f) {
    if (flippedY_ == f) return;
    flippedY_ = f;
    setTextureRect(rect_, rectRotated_, contentSize_);
}

void Sprite::updateBlendFunc() {
    // A missing texture counts as premultiplied. setTexture does not call this, so the blend stays
    // as it was when a texture is swapped.
    blend_ = !texture_ || texture_->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                           : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void Sprite::setGLProgramState(GLProgramState* state) { programState_ = state; }

void Sprite::setGLProgram(GLProgram* program) {
    setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
}

void Sprite::updateQuadVertices() {
    float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    quad_.bl.position = Vec3(x1, y1, 0);
    quad_.br.position = Vec3(x2, y1, 0);
    quad_.tl.position = Vec3(x1, y2, 0);
    quad_.tr.position = Vec3(x2, y2, 0);
}

void Sprite::updateQuadTexCoords() {
    Texture2D* t = texture_.get();
    float W = t ? t->getContentWidth() : 1.f, H = t ? t->getContentHeight() : 1.f;
    // An empty texture must not cause a division by zero.
    if (W <= 0) W = 1;
    if (H <= 0) H = 1;
    if (rectRotated_) {
        // Stored turned 90 degrees clockwise: the region is rect.height wide and rect.width high.
        float left = rect_.origin.x / W, right = (rect_.origin.x + rect_.size.height) / W;
        float top = rect_.origin.y / H, bottom = (rect_.origin.y + rect_.size.width) / H;
        // The picture's top edge runs down the right side of the stored region. For a 40x20
        // rectangle at the origin of a 100x100 texture, the region is 20 wide and 40 high, so tl
        // is (0.2, 0), tr (0.2, 0.4) and bl (0, 0).
        Tex2F tl(right, top), bl(left, top), tr(right, bottom), br(left, bottom);
        // Flips exchange picture corners here. Swapping left and right of the turned region would
        // mirror the picture vertically instead.
        if (flippedX_) {
            std::swap(tl, tr);
            std::swap(bl, br);
        }
        if (flippedY_) {
            std::swap(tl, bl);
            std::swap(tr, br);
        }
        quad_.tl.texCoords = tl;
        quad_.bl.texCoords = bl;
        quad_.tr.texCoords = tr;
        quad_.br.texCoords = br;
    } else {
        float left = rect_.origin.x / W, right = (rect_.origin.x + rect_.size.width) / W;
        float top = rect_.origin.y / H, bottom = (rect_.origin.y + rect_.size.height) / H;
        if (flippedX_) std::swap(left, right);
        if (flippedY_) std::swap(top, bottom);
        quad_.tl.texCoords = Tex2F(left, top);
        quad_.bl.texCoords = Tex2F(left, bottom);
        quad_.tr.texCoords = Tex2F(right, top);
        quad_.br.texCoords = Tex2F(right, bottom);
    }
}

void Sprite::updateColor() {
    uint8_t a = displayedOpacity_;
    // Premultiplies the tint: a channel of 200 at opacity 51 becomes 200 * 51 / 255 = 40. The
    // product is taken before the division, as integer division of opacity by 255 would give 0
    // below full opacity.
    Color4B c(uint8_t(displayedColor_.r * a / 255), uint8_t(displayedColor_.g * a / 255),
              uint8_t(displayedColor_.b * a / 255), a);
    quad_.tl.color = quad_.bl.color = quad_.tr.color = quad_.br.color = c;
}

RenderMaterial Sprite::material() const {
    RenderMaterial m;
    m.texture = texture_ ? texture_->getId() : 0;
    // A custom program state overrides the built-in program, and setting it back to null restores
    // the built-in one.
    m.program = programState_ ? programState_->getGLProgram()->getId() : kProgramPositionTextureColor;
    m.programState = programState_.get();
    m.blend = blend_;
    return m;
}

void Sprite::draw(Renderer& renderer, const Mat4& transform, uint32_t flags) {
    if (rect_.size.width <= 0 || rect_.size.height <= 0) return;
    renderer.addQuads(material(), transform, &quad_, 1, "sprite");
}

}  // namespace engine
