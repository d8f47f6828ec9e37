/*
 * Draws an optional colour and picture behind a widget's children and can clip its content to its
 * own rectangle. The setters store each value and also hand it to the background node when there
 * is one, so a colour set early is used once the layer is created. Both backgrounds are protected
 * children, and adaptRenderers() fits them to the current content size.
 */
#include "engine/ui/Layout.h"

#include "engine/core/Scene.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace ui {

namespace {
constexpr int kBackgroundZ = -100;  // under everything the layout holds
}

Layout* Layout::create() { return createNode<Layout>(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    // Set after the base init, which could otherwise overwrite it; the layout is placed by its
    // lower-left corner.
    anchor_ = Vec2(0, 0);
    return true;
}

void Layout::setBackGroundColorType(BackGroundColorType type) {
    colorType_ = type;
    if (type == BackGroundColorType::NONE) {
        if (colorRenderer_) removeProtectedChild(colorRenderer_);
        colorRenderer_ = nullptr;
        return;
    }
    if (!colorRenderer_) {
        colorRenderer_ = LayerColor::create(Color4B(bgColor_.r, bgColor_.g, bgColor_.b, bgOpacity_),
                                            contentSize_.width, contentSize_.height);
        // One step below the picture (-101 against -100), so the picture covers the colour.
        addProtectedChild(colorRenderer_, kBackgroundZ - 1);
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    bgColor_ = color;
    if (colorRenderer_) colorRenderer_->setColor(color);
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    bgOpacity_ = opacity;
    if (colorRenderer_) colorRenderer_->setOpacity(opacity);
}

void Layout::setBackGroundImage(const std::string& file, TextureResType type) {
    // The old picture goes first, so an empty name simply clears the background.
    removeBackGroundImage();
    if (file.empty()) return;
    bgFile_ = file;
    bgResType_ = type;
    imageRenderer_ = type == TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(file, bgInsets_)
                                                   : Scale9Sprite::create(file, bgInsets_);
    if (!imageRenderer_) return;
    imageRenderer_->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(imageRenderer_, kBackgroundZ);
    adaptRenderers();
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    bgScale9_ = enabled;
    adaptRenderers();
}

void Layout::setBackGroundImageCapInsets(const Rect& insets) {
    bgInsets_ = insets;
    // Without nine-slice mode the insets are only stored; adaptRenderers() applies them once the
    // mode is on.
    if (imageRenderer_ && bgScale9_) imageRenderer_->setCapInsets(insets);
}

void Layout::removeBackGroundImage() {
    if (imageRenderer_) removeProtectedChild(imageRenderer_);
    imageRenderer_ = nullptr;
    bgFile_.clear();
}

Node* Layout::getBackGroundImage() const { return imageRenderer_; }

void Layout::adaptRenderers() {
    if (colorRenderer_) colorRenderer_->setContentSize(contentSize_);
    if (imageRenderer_) {
        imageRenderer_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
        if (bgScale9_) {
            // Plain mode may have left a stretching scale, which would multiply with the content
            // size set below.
            imageRenderer_->setScale(1);
            imageRenderer_->setCapInsets(bgInsets_);
            imageRenderer_->setContentSize(contentSize_);
        } else {
            // A plain picture is scaled to fill the layout.
            imageRenderer_->setCapInsets(Rect());
            const Size o = imageRenderer_->getOriginalSize();
            imageRenderer_->setContentSize(o);
            // A 100x50 picture in a 200x200 layout gets scales 2 and 4; an empty picture keeps 1,
            // which avoids dividing by zero.
            imageRenderer_->setScaleX(o.width > 0 ? contentSize_.width / o.width : 1.f);
            imageRenderer_->setScaleY(o.height > 0 ? contentSize_.height / o.height : 1.f);
        }
    }
}

void Layout::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    if (!clipping_) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The clipped paths bypass Widget::visit(), so the flags for the content are worked out here.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const Rect box(0, 0, contentSize_.width, contentSize_.height);
    if (clippingType_ == ClippingType::SCISSOR) {
        renderer.pushScissor(modelView_, box, "layout-scissor");
        visitContent(renderer, flags);
        renderer.popScissor();
        return;
    }
    // Order matters: the shape is drawn between beginClip() and clipContent(), the content between
    // clipContent() and endClip(). The corners are in local units and modelView_ places them, so a
    // turned layout cuts along its turned edges.
    renderer.beginClip(false, 1.f, "layout-stencil");
    Quad q;
    q.bl.position = Vec3(0, 0, 0);
    q.br.position = Vec3(box.size.width, 0, 0);
    q.tl.position = Vec3(0, box.size.height, 0);
    q.tr.position = Vec3(box.size.width, box.size.height, 0);
    q.tl.color = q.tr.color = q.bl.color = q.br.color = Color4B::WHITE;
    RenderMaterial m;
    m.program = kProgramPositionColor;
    renderer.addQuads(m, modelView_, &q, 1, "layout-stencil-shape");
    renderer.clipContent();
    visitContent(renderer, flags);
    renderer.endClip();
}

Widget* Layout::createCloneInstance() { return Layout::create(); }

void Layout::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<Layout*>(model);
    if (!m) return;
    setClippingEnabled(m->clipping_);
    setClippingType(m->clippingType_);
    setBackGroundColor(m->bgColor_);
    setBackGroundColorOpacity(m->bgOpacity_);
    // Comes after colour and opacity, so a new layer starts with the copied values.
    setBackGroundColorType(m->colorType_);
    // Stored directly because setBackGroundImage() below reads both when it builds and fits the
    // picture.
    bgScale9_ = m->bgScale9_;
    bgInsets_ = m->bgInsets_;
    if (!m->bgFile_.empty()) setBackGroundImage(m->bgFile_, m->bgResType_);
}

}  // namespace ui
}  // namespace engine
