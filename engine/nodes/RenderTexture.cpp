/*
 * Renders nodes into an offscreen target and shows the result through a child sprite that uses the
 * target's texture. A begin call opens a frame if none is running and pushes the target,
 * renderNode visits nodes into it, and end undoes both steps in reverse. owner_ records the
 * renderer the target was made on; it is compared with the director's current one before the
 * target is drawn to, read back or destroyed.
 */
#include "engine/nodes/RenderTexture.h"

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
    Renderer* r = Director::getInstance().getRenderer();
    // The handle means something only to the renderer that made it, so after a renderer change it
    // is left alone and owner_ is compared, not dereferenced.
    if (target_ && r == owner_ && r) r->destroyRenderTarget(target_);
}

RenderTexture* RenderTexture::create(int width, int height) {
    return createInit(new RenderTexture(), [&](RenderTexture& r) { return r.initWithSize(width, height); });
}

bool RenderTexture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > Image::kMaxDimension || height > Image::kMaxDimension) {
        return GD_FAIL("RenderTexture: bad size %dx%d", width, height);
    }
    width_ = width;
    height_ = height;
    makeTarget();
    if (!sprite_) return false;
    // GL targets hold their rows bottom-up.
    sprite_->setFlippedY(true);
    sprite_->setPosition(float(width) / 2.f, float(height) / 2.f);
    addChild(sprite_);
    setContentSize(Size(float(width), float(height)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void RenderTexture::makeTarget() {
    owner_ = Director::getInstance().getRenderer();
    target_ = 0;
    Texture2D* tex = nullptr;
    if (owner_) {
        RenderTargetInfo info = owner_->createRenderTarget(width_, height_);
        target_ = info.target;
        tex = info.texture ? Texture2D::findById(info.texture) : nullptr;
    }
    // Without a renderer or a target texture, a plain texture of the same size gives the sprite
    // something to show.
    if (!tex) {
        placeholder_ = Texture2D::createRenderTarget(width_, height_);
        tex = placeholder_.get();
    }
    // A rebuild keeps the existing child sprite, so its position and vertical flip survive the new
    // texture.
    if (sprite_) {
        sprite_->setTexture(tex);
        sprite_->setTextureRect(Rect(0, 0, float(width_), float(height_)));
    } else {
        sprite_ = Sprite::createWithTexture(tex);
    }
}

Renderer* RenderTexture::liveRenderer() {
    Renderer* r = Director::getInstance().getRenderer();
    if (r != owner_) makeTarget();
    return owner_;
}

Renderer* RenderTexture::getRenderer() const { return owner_; }

Texture2D* RenderTexture::getTexture() const { return sprite_ ? sprite_->getTexture() : nullptr; }

void RenderTexture::begin() { beginWithClear(-1, 0, 0, 0); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // A second begin before end is ignored. Without a renderer began_ stays false, which turns the
    // matching renderNode and end into no-ops.
    if (began_ || !liveRenderer()) return;
    began_ = true;
    ownFrame_ = !owner_->inFrame();
    Mat4 proj = Mat4::orthographic(0, float(width_), 0, float(height_), -1024, 1024);
    if (ownFrame_) owner_->beginFrame(proj);
    // Negative red means keep the old contents: begin passes -1, so the clear flag is false, while
    // (0, 0, 0, 1) clears to opaque black.
    owner_->pushRenderTarget(target_, proj, r >= 0, Color4F(r < 0 ? 0 : r, g, b, a), "render-texture");
}

void RenderTexture::renderNode(Node* node) {
    if (!began_ || !node) return;
    node->visit(*owner_, Mat4(), Node::kFlagTransformDirty);
}

void RenderTexture::end() {
    if (!began_) return;
    began_ = false;
    owner_->popRenderTarget();
    if (ownFrame_) owner_->endFrame();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

bool RenderTexture::newImage(Image& out) const {
    // Does not go through liveRenderer, since a rebuilt target would be empty.
    if (Director::getInstance().getRenderer() != owner_) return false;
    if (!target_) return false;
    return owner_->readRenderTarget(target_, out);
}

bool RenderTexture::saveToFile(const std::string& path, bool withAlpha,
                               std::function<void(RenderTexture*, const std::string&)> callback) {
    std::string full = path;
    if (full.empty() || full[0] != '/') full = FileUtils::getInstance().getWritablePath() + path;
    Image img;
    if (!newImage(img)) {
        // No GL behind the renderer: a transparent picture of the size keeps callers' flows working.
        std::vector<uint8_t> px(size_t(width_) * size_t(height_) * 4, 0);
        img.initWithRawData(px.data(), width_, height_, true);
    }
    if (!img.saveToPNG(full, withAlpha)) return false;
    if (callback) callback(this, full);
    return true;
}

}  // namespace engine
