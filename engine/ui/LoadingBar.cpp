/*
 * Shows a picture cut or stretched to a percentage of its length. Loading a picture or switching
 * the nine-slice mode rebuilds the renderer node, then setupBarTexture anchors it at the filling
 * end, settles the length and applies the percentage. A later change of percentage touches only
 * the visible part, through updateProgressBar. The full texture rectangle is stored when the
 * renderer is built, and each cut is taken from that copy, so going down and up again loses
 * nothing.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Picture.h"

namespace engine {
namespace ui {

LoadingBar* LoadingBar::create() { return createNode<LoadingBar>(); }

LoadingBar* LoadingBar::create(const std::string& texture, float percentage) {
    return create(texture, TextureResType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& texture, TextureResType type, float percentage) {
    LoadingBar* b = create();
    if (!b) return nullptr;
    b->loadTexture(texture, type);
    b->setPercent(percentage);
    return b;
}

bool LoadingBar::init() {
    if (!Widget::init()) return false;
    // Set directly because there is no renderer yet to lay out.
    ignoreSize_ = true;
    return true;
}

Sprite* LoadingBar::getBarSprite() const { return scale9_ ? nullptr : dynamic_cast<Sprite*>(barRenderer_); }
Scale9Sprite* LoadingBar::getBarScale9() const { return scale9_ ? dynamic_cast<Scale9Sprite*>(barRenderer_) : nullptr; }

// Replaces the renderer without placing it, so callers follow it with setupBarTexture. The stored
// sizes are cleared first: when no picture can be made, the bar is left with zero sizes, not those
// of the previous picture.
void LoadingBar::rebuildRenderer() {
    if (barRenderer_) removeProtectedChild(barRenderer_);
    barRenderer_ = picture::make(textureFile_, resType_, scale9_, capInsets_);
    textureSize_ = Size();
    fullRect_ = Rect();
    fullRectRotated_ = false;
    if (!barRenderer_) return;
    addProtectedChild(barRenderer_, -1);
    textureSize_ = picture::naturalSize(barRenderer_);
    if (auto* s = dynamic_cast<Sprite*>(barRenderer_)) {
        fullRect_ = s->getTextureRect();
        fullRectRotated_ = s->isTextureRectRotated();
    }
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType type) {
    textureFile_ = texture;
    resType_ = type;
    rebuildRenderer();
    setupBarTexture();
}

void LoadingBar::setupBarTexture() {
    if (!barRenderer_) return;
    auto* sprite = dynamic_cast<Sprite*>(barRenderer_);
    // The anchor sits on the end the bar fills from, so a narrower picture stays attached to that
    // end while the other end moves.
    if (direction_ == Direction::LEFT) {
        barRenderer_->setAnchorPoint(Vec2(0, 0.5f));
        if (sprite) sprite->setFlippedX(false);
    } else {
        barRenderer_->setAnchorPoint(Vec2(1, 0.5f));
        if (sprite) sprite->setFlippedX(true);
    }
    if (ignoreSize_) Node::setContentSize(textureSize_);
    barRendererScaleChangedWithSize();
    updateProgressBar();
}

void LoadingBar::setDirection(Direction direction) {
    if (direction == direction_) return;
    direction_ = direction;
    setupBarTexture();
}

void LoadingBar::setPercent(float percent) {
    percent = std::max(0.f, std::min(100.f, percent));
    if (percent == percent_) return;
    percent_ = percent;
    // With no length yet the percentage is only stored; setupBarTexture applies it once a picture
    // or size is there.
    if (totalLength_ > 0) updateProgressBar();
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (enabled == scale9_) return;
    scale9_ = enabled;
    rebuildRenderer();
    setupBarTexture();
}

void LoadingBar::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    if (auto* s9 = getBarScale9()) s9->setCapInsets(insets);
    updateProgressBar();
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    Widget::ignoreContentAdaptWithSize(ignore);
    setupBarTexture();
}

void LoadingBar::adaptRenderers() { barRendererScaleChangedWithSize(); }

void LoadingBar::barRendererScaleChangedWithSize() {
    if (!barRenderer_) return;
    const Size size = ignoreSize_ ? textureSize_ : contentSize_;
    totalLength_ = size.width;
    if (ignoreSize_ || scale9_) {
        barRenderer_->setScale(1);
    } else {
        // The scale is that of the full picture and does not depend on the percentage: a picture
        // 200 wide in a widget 100 wide gets scale 0.5, and at 25 percent its 50 visible units
        // cover 25.
        barRenderer_->setScaleX(textureSize_.width > 0 ? size.width / textureSize_.width : 1.f);
        barRenderer_->setScaleY(textureSize_.height > 0 ? size.height / textureSize_.height : 1.f);
    }
    barRenderer_->setPosition(direction_ == Direction::LEFT ? 0.f : totalLength_, size.height / 2);
    updateProgressBar();
}

void LoadingBar::updateProgressBar() {
    if (!barRenderer_) return;
    if (auto* s9 = getBarScale9()) {
        const Size size = ignoreSize_ ? textureSize_ : contentSize_;
        s9->setContentSize(Size(totalLength_ * percent_ / 100.f, size.height));
        return;
    }
    if (auto* s = dynamic_cast<Sprite*>(barRenderer_)) {
        // Only the width shrinks and the origin stays: a full rectangle 200 wide at 30 percent
        // shows its first 60.
        Rect r = fullRect_;
        r.size.width = fullRect_.size.width * percent_ / 100.f;
        s->setTextureRect(r, fullRectRotated_, r.size);
    }
}

Widget* LoadingBar::createCloneInstance() { return LoadingBar::create(); }

void LoadingBar::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<LoadingBar*>(model);
    if (!m) return;
    // These fields are set before loadTexture, which builds and lays out the renderer from them
    // once.
    ignoreSize_ = m->ignoreSize_;
    scale9_ = m->scale9_;
    capInsets_ = m->capInsets_;
    direction_ = m->direction_;
    percent_ = m->percent_;
    loadTexture(m->textureFile_, m->resType_);
}

}  // namespace ui
}  // namespace engine
