/*
 * Draws a picture as up to nine quads so that its corners keep their size while edges and centre
 * stretch. The insets are stored as four border widths measured in the source picture, and changes
 * to insets, size, frame or colour only set dirty_. The next draw calls rebuild, which cuts the
 * picture into a three by three grid, maps it to the content size and fills quads_, then hands the
 * quads to the renderer in one call.
 */
#include "engine/nodes/Scale9Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    Texture2D* t = TextureCache::getInstance().addImage(file);
    if (!t) return nullptr;
    return createWithSpriteFrame(
        SpriteFrame::createWithTexture(t, Rect(0, 0, t->getContentWidth(), t->getContentHeight())), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!f) {
        logError("Scale9Sprite: no sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(f, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    return createInit(new Scale9Sprite(),
                      [&](Scale9Sprite& s) { return s.initWithSpriteFrame(frame, capInsets); });
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    frame_ = frame;
    // The original size must be known before setCapInsets runs, because the insets are clamped
    // against it.
    originalSize_ = frame->getRect().size;
    setCapInsets(capInsets);
    Node::setContentSize(originalSize_);
    dirty_ = true;
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Read before the frame changes, since the centre rectangle is derived from the old size. The
    // centre keeps its place and the far borders absorb the difference: left 10, centre 10, right
    // 10 on a 40 wide frame becomes 10, 10, 20. Content size stays as it was.
    Rect insets = getCapInsets();
    frame_ = frame;
    originalSize_ = frame->getRect().size;
    setCapInsets(insets);
}

void Scale9Sprite::setCapInsets(const Rect& r) {
    float w = originalSize_.width, h = originalSize_.height;
    // An empty rectangle at the origin selects thirds, so a 90 wide picture gets borders of 30. An
    // empty one elsewhere goes to the other branch and gives a centre without area.
    if (r.size.width <= 0 && r.size.height <= 0 && r.origin.x == 0 && r.origin.y == 0) {
        left_ = right_ = w / 3.f;
        top_ = bottom_ = h / 3.f;
    } else {
        left_ = clampf(r.origin.x, 0, w);
        top_ = clampf(r.origin.y, 0, h);
        // The far border is limited to what the near one leaves, so together they cannot exceed
        // the picture. With width 100, x 30 and centre width 40, both are 30; with x 80 the result
        // of -20 becomes 0.
        right_ = clampf(w - r.origin.x - r.size.width, 0, w - left_);
        bottom_ = clampf(h - r.origin.y - r.size.height, 0, h - top_);
    }
    dirty_ = true;
}

Rect Scale9Sprite::getCapInsets() const {
    return Rect(left_, top_, originalSize_.width - left_ - right_, originalSize_.height - top_ - bottom_);
}

// The four single setters clamp to the picture size alone, not against the opposite border. If two
// borders overlap, rebuild drops the middle cells between them.
void Scale9Sprite::setInsetLeft(float v) {
    left_ = clampf(v, 0, originalSize_.width);
    dirty_ = true;
}
void Scale9Sprite::setInsetRight(float v) {
    right_ = clampf(v, 0, originalSize_.width);
    dirty_ = true;
}
void Scale9Sprite::setInsetTop(float v) {
    top_ = clampf(v, 0, originalSize_.height);
    dirty_ = true;
}
void Scale9Sprite::setInsetBottom(float v) {
    bottom_ = clampf(v, 0, originalSize_.height);
    dirty_ = true;
}

void Scale9Sprite::setContentSize(const Size& s) {
    Node::setContentSize(s);
    dirty_ = true;
}

void Scale9Sprite::rebuild() {
    // Cleared before the early returns, so a frame without a usable texture yields zero quads and
    // is not tried again until something changes.
    dirty_ = false;
    quadCount_ = 0;
    if (!frame_) return;
    Texture2D* t = frame_->getTexture();
    if (!t || t->getContentWidth() <= 0 || t->getContentHeight() <= 0) return;
    const Rect fr = frame_->getRect();
    const bool rotated = frame_->isRotated();
    const float TW = t->getContentWidth(), TH = t->getContentHeight();
    float W = contentSize_.width, H = contentSize_.height;
    float l = left_, r = right_, tp = top_, b = bottom_;
    // Corners shrink in proportion when the size cannot hold them.
    if (l + r > W && l + r > 0) {
        // Borders of 30 and 30 in a width of 40 give k = 2/3, so each becomes 20 and the middle
        // column has no width.
        float k = W / (l + r);
        l *= k;
        r *= k;
    }
    if (tp + b > H && tp + b > 0) {
        float k = H / (tp + b);
        tp *= k;
        b *= k;
    }
    // Columns and rows in the upright picture (pixels from its top-left) and on screen (node space, y up).
    const float pw = fr.size.width, ph = fr.size.height;
    // The source cuts use the full borders even when l, r, tp and b were shrunk, so a small sprite
    // shows whole corners squeezed, not cropped.
    const float srcX[4] = {0, left_, pw - right_, pw};
    const float srcY[4] = {0, top_, ph - bottom_, ph};  // top to bottom
    const float dstX[4] = {0, l, W - r, W};
    const float dstY[4] = {H, H - tp, b, 0};  // top to bottom
    // A point of the upright picture to texture coordinates; a frame stored turned clockwise has the
    // picture's (x, y) at (height - y, x) of its region.
    auto uv = [&](float x, float y) {
        if (rotated) return Tex2F((fr.origin.x + ph - y) / TW, (fr.origin.y + x) / TH);
        return Tex2F((fr.origin.x + x) / TW, (fr.origin.y + y) / TH);
    };
    uint8_t a = displayedOpacity_;
    // Colour is multiplied by opacity to suit the premultiplied blend: red 255 at opacity 128
    // becomes 128.
    Color4B col(uint8_t(displayedColor_.r * a / 255), uint8_t(displayedColor_.g * a / 255),
                uint8_t(displayedColor_.b * a / 255), a);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) {
            // Cells without area on screen or in the picture are left out, and quadCount_ advances
            // just for the kept ones, so quads_ has no gaps.
            if (dstX[c + 1] - dstX[c] <= 0 || dstY[row] - dstY[row + 1] <= 0) continue;
            if (srcX[c + 1] - srcX[c] <= 0 || srcY[row + 1] - srcY[row] <= 0) continue;
            Quad& q = quads_[quadCount_++];
            q.tl.position = Vec3(dstX[c], dstY[row], 0);
            q.tr.position = Vec3(dstX[c + 1], dstY[row], 0);
            q.bl.position = Vec3(dstX[c], dstY[row + 1], 0);
            q.br.position = Vec3(dstX[c + 1], dstY[row + 1], 0);
            q.tl.texCoords = uv(srcX[c], srcY[row]);
            q.tr.texCoords = uv(srcX[c + 1], srcY[row]);
            q.bl.texCoords = uv(srcX[c], srcY[row + 1]);
            q.br.texCoords = uv(srcX[c + 1], srcY[row + 1]);
            q.tl.color = q.tr.color = q.bl.color = q.br.color = col;
        }
}

void Scale9Sprite::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
    if (dirty_) rebuild();
    // A nonzero count means rebuild found a frame with a texture, which the dereference below
    // relies on.
    if (!quadCount_) return;
    RenderMaterial m;
    m.texture = frame_->getTexture()->getId();
    m.program = programState_ ? programState_->getGLProgram()->getId() : kProgramPositionTextureColor;
    m.programState = programState_.get();
    m.blend = blend_;
    renderer.addQuads(m, transform, quads_, uint32_t(quadCount_), "scale9");
}

}  // namespace engine
