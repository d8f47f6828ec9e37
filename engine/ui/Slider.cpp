/*
 * Shows a value from 0 to maxPercent_ as a bar, a progress picture cut to the value's share and a
 * ball, and lets a touch along the width set it. The loaders remember file and type, swap the
 * child node and lay out again. Layout, value and press-state changes meet in
 * updateVisualSlider(), which works out the look from percent_, contentSize_ and the state flags.
 * Touches go through getPercentWithBallPos() to setPercent(), and the callback hears of the
 * result; setPercent() by itself fires nothing.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/events/Touch.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Picture.h"

namespace engine {
namespace ui {

Slider* Slider::create() { return createNode<Slider>(); }

Slider* Slider::create(const std::string& bar, const std::string& ball, TextureResType type) {
    Slider* s = create();
    if (!s) return nullptr;
    s->loadBarTexture(bar, type);
    s->loadSlidBallTextureNormal(ball, type);
    return s;
}

bool Slider::init() {
    if (!Widget::init()) return false;
    // A bare holder for the three ball pictures, so one setPosition() moves them together. It must
    // exist before a ball loader adds a sprite to it.
    ball_ = Node::create();
    addProtectedChild(ball_, 1);
    setTouchEnabled(true);
    return true;
}

void Slider::loadBarTexture(const std::string& file, TextureResType type) {
    barFile_ = file;
    barType_ = type;
    if (bar_) removeProtectedChild(bar_);
    bar_ = picture::make(file, type, scale9_, capInsets_);
    barSize_ = Size();
    if (bar_) {
        barSize_ = picture::naturalSize(bar_);
        addProtectedChild(bar_, -2);
    }
    // Without a custom width the slider takes the bar picture's natural size. The qualified call
    // bypasses overrides of setContentSize(), and adaptRenderers() below does the layout.
    if (ignoreSize_ || customSize_.width <= 0) Node::setContentSize(barSize_);
    adaptRenderers();
}

void Slider::loadProgressBarTexture(const std::string& file, TextureResType type) {
    progressFile_ = file;
    progressType_ = type;
    if (progress_) removeProtectedChild(progress_);
    progress_ = picture::make(file, type, scale9_, capInsets_);
    progressSize_ = Size();
    progressRect_ = Rect();
    if (progress_) {
        progressSize_ = picture::naturalSize(progress_);
        // Keeps the uncut rectangle: updateVisualSlider() narrows the sprite's own one, and
        // cutting from that again would shrink the picture with each update.
        if (auto* s = dynamic_cast<Sprite*>(progress_)) progressRect_ = s->getTextureRect();
        // Anchored at the middle of its left edge, so the picture grows rightwards from x = 0.
        progress_->setAnchorPoint(Vec2(0, 0.5f));
        addProtectedChild(progress_, -1);
    }
    adaptRenderers();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType type) {
    loadSlidBallTextureNormal(normal, type);
    loadSlidBallTexturePressed(pressed, type);
    loadSlidBallTextureDisabled(disabled, type);
}

// Swaps one ball picture under the holder. The result is null if no Sprite could be made, and the
// caller must store it because old has left the holder.
static Sprite* loadBall(Node* holder, Sprite* old, const std::string& file, Widget::TextureResType type) {
    if (old) holder->removeChild(old);
    auto* s = dynamic_cast<Sprite*>(picture::make(file, type, false, Rect()));
    if (s) holder->addChild(s);
    return s;
}

void Slider::loadSlidBallTextureNormal(const std::string& file, TextureResType type) {
    ballFiles_[0] = file;
    ballTypes_[0] = type;
    ballNormal_ = loadBall(ball_, ballNormal_, file, type);
    updateVisualSlider();
}
void Slider::loadSlidBallTexturePressed(const std::string& file, TextureResType type) {
    ballFiles_[1] = file;
    ballTypes_[1] = type;
    ballPressed_ = loadBall(ball_, ballPressed_, file, type);
    updateVisualSlider();
}
void Slider::loadSlidBallTextureDisabled(const std::string& file, TextureResType type) {
    ballFiles_[2] = file;
    ballTypes_[2] = type;
    ballDisabled_ = loadBall(ball_, ballDisabled_, file, type);
    updateVisualSlider();
}

void Slider::setScale9Enabled(bool enabled) {
    if (enabled == scale9_) return;
    scale9_ = enabled;
    // The scale-9 choice is made when a picture is built, so both are built anew from their
    // remembered files.
    loadBarTexture(barFile_, barType_);
    loadProgressBarTexture(progressFile_, progressType_);
}

void Slider::setCapInsets(const Rect& insets) {
    // Stored even while scale-9 is off, for the pictures built after it is turned on.
    capInsets_ = insets;
    if (!scale9_) return;
    for (Node* n : {bar_, progress_})
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(n)) s9->setCapInsets(insets);
    adaptRenderers();
}

void Slider::setMaxPercent(int maxPercent) {
    // A maximum of at least 1 keeps the divisions in updateVisualSlider() from dividing by zero.
    // Lowering it pulls the value along: 80 of 100 becomes 50 when the maximum drops to 50.
    maxPercent_ = std::max(1, maxPercent);
    percent_ = std::min(percent_, maxPercent_);
    updateVisualSlider();
}

void Slider::setPercent(int percent) {
    percent_ = std::max(0, std::min(maxPercent_, percent));
    updateVisualSlider();
}

Size Slider::getVirtualRendererSize() const { return barSize_; }

void Slider::adaptRenderers() {
    const Size size = contentSize_;
    if (bar_) {
        picture::fit(bar_, size);
        bar_->setPosition(size.width / 2, size.height / 2);
    }
    updateVisualSlider();
}

// Places the progress edge and the ball's centre at the same x. With width 200 and 20 of 50, f is
// 0.4 and both come to x = 80.
void Slider::updateVisualSlider() {
    const float len = contentSize_.width;
    const float f = float(percent_) / float(maxPercent_);
    if (progress_) {
        progress_->setPosition(0, contentSize_.height / 2);
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(progress_)) {
            s9->setContentSize(Size(len * float(percent_) / float(maxPercent_), contentSize_.height));
        } else if (auto* s = dynamic_cast<Sprite*>(progress_)) {
            // A plain sprite is cut, then stretched by the uncut width. A picture 100 wide at 0.4
            // shows its left 40, and the scale of 200 / 100 makes that 80 points.
            Rect r = progressRect_;
            r.size.width = progressRect_.size.width * float(percent_) / float(maxPercent_);
            s->setTextureRect(r, s->isTextureRectRotated(), r.size);
            s->setScaleX(progressSize_.width > 0 ? len / progressSize_.width : 1.f);
            s->setScaleY(progressSize_.height > 0 ? contentSize_.height / progressSize_.height : 1.f);
        }
    }
    if (ball_) ball_->setPosition(len * f, contentSize_.height / 2);
    // A state without its own picture falls back to the normal ball, so these flags are true just
    // when there is something to show instead.
    const bool disabled = !enabled_ && ballDisabled_;
    const bool pressed = highlighted_ && enabled_ && ballPressed_;
    if (ballNormal_) ballNormal_->setVisible(!disabled && !pressed);
    if (ballPressed_) ballPressed_->setVisible(pressed);
    if (ballDisabled_) ballDisabled_->setVisible(disabled);
}

void Slider::onPressStateChangedToNormal() { updateVisualSlider(); }
void Slider::onPressStateChangedToPressed() { updateVisualSlider(); }
void Slider::onPressStateChangedToDisabled() { updateVisualSlider(); }

// Clamps to the bar's ends and rounds to the nearest step: at width 200 and maximum 10, x = 47
// gives 2.35 and so 2. A slider without width yields 0 instead of dividing by zero.
int Slider::getPercentWithBallPos(const Vec2& p) const {
    const float len = contentSize_.width;
    if (len <= 0) return 0;
    const float f = std::max(0.f, std::min(1.f, p.x / len));
    return int(std::lround(f * float(maxPercent_)));
}

bool Slider::hitTest(const Vec2& worldPoint) const {
    const Vec2 p = convertToNodeSpace(worldPoint);
    if (p.x >= 0 && p.y >= 0 && p.x <= contentSize_.width && p.y <= contentSize_.height) return true;
    // The ball may stand out of the bar.
    if (ballNormal_) {
        // Measured by the normal picture, whichever one is showing. At value 0 a ball 30 wide also
        // takes touches down to x = -15.
        const Size b = ballNormal_->getContentSize();
        const Vec2 c = ball_->getPosition();
        return std::fabs(p.x - c.x) <= b.width / 2 && std::fabs(p.y - c.y) <= b.height / 2;
    }
    return false;
}

void Slider::fire(EventType type) {
    if (!callback_) return;
    // The listener may release the slider or replace callback_ while it runs; the reference and
    // the copy keep both alive until the call returns.
    RefPtr<Slider> keep(this);
    auto cb = callback_;
    cb(this, type);
}

void Slider::setPercentFromTouch(Touch* touch) {
    const int p = getPercentWithBallPos(convertToNodeSpace(touch->getLocation()));
    // Moves within one step fire nothing. The value is stored before the event, so the listener
    // already finds the new one.
    if (p == percent_) return;
    setPercent(p);
    fire(EventType::ON_PERCENTAGE_CHANGED);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    if (!Widget::onTouchBegan(touch, event)) return false;
    // The press is announced before the value jumps to the touched place, so a listener gets
    // ON_SLIDEBALL_DOWN ahead of the first ON_PERCENTAGE_CHANGED.
    fire(EventType::ON_SLIDEBALL_DOWN);
    setPercentFromTouch(touch);
    return true;
}

void Slider::onTouchMoved(Touch* touch, Event* event) {
    Widget::onTouchMoved(touch, event);
    setHighlighted(true);  // the ball stays pressed while the finger drags, also off the bar
    setPercentFromTouch(touch);
}

// Leaves the value as the last press or move set it; the place where the finger lifts is not read.
void Slider::onTouchEnded(Touch* touch, Event* event) {
    Widget::onTouchEnded(touch, event);
    fire(EventType::ON_SLIDEBALL_UP);
}

// The value from before the press is not restored.
void Slider::onTouchCancelled(Touch* touch, Event* event) {
    Widget::onTouchCancelled(touch, event);
    fire(EventType::ON_SLIDEBALL_CANCEL);
}

Widget* Slider::createCloneInstance() { return Slider::create(); }

void Slider::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<Slider*>(model);
    if (!m) return;
    // Set before the loaders run, because they build the bar and progress pictures from these two.
    scale9_ = m->scale9_;
    capInsets_ = m->capInsets_;
    loadBarTexture(m->barFile_, m->barType_);
    loadProgressBarTexture(m->progressFile_, m->progressType_);
    loadSlidBallTextureNormal(m->ballFiles_[0], m->ballTypes_[0]);
    loadSlidBallTexturePressed(m->ballFiles_[1], m->ballTypes_[1]);
    loadSlidBallTextureDisabled(m->ballFiles_[2], m->ballTypes_[2]);
    // The maximum goes first because setPercent() clamps to it: 150 of 200 would be cut down if a
    // maximum of 100 were still in place.
    setMaxPercent(m->maxPercent_);
    setPercent(m->percent_);
    callback_ = m->callback_;
}

}  // namespace ui
}  // namespace engine
