/*
 * Draws percentages as bars and lets them change over time. A progress bar reads its form fields
 * once, builds either stretched-texture bars or progress timers, and from then on setPercent()
 * moves the base at once while update() walks the track towards the same target, one step per
 * call. The texture bar turns a percentage into a cropped sprite or a resized nine-slice, anchored
 * at the edge where the fill starts. The slider wraps the engine's control, and the two actions
 * drive a single timer or a chain of timers that share one total. Which set of child pointers is
 * filled depends on the mode, so the methods test them for null before use.
 */
#include "qelCore/ui/widgets/UIProgressBar.h"

#include <algorithm>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/WidgetSupport.h"

namespace fw {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using namespace widget;

// ---------------------------------------------------------------- LoadingBarExtend

LoadingBarExtend* LoadingBarExtend::create() {
    return engine::createInit(new LoadingBarExtend(), [](LoadingBarExtend& b) { return b.init(); });
}

LoadingBarExtend* LoadingBarExtend::create(const std::string& texture, float percent) {
    return create(texture, TextureResType::LOCAL, percent);
}

LoadingBarExtend* LoadingBarExtend::create(const std::string& texture, TextureResType type, float percent) {
    LoadingBarExtend* b = create();
    if (!b) return nullptr;
    b->loadTexture(texture, type);
    b->setPercent(percent);
    return b;
}

// Anchor, flip and position all depend on the direction and are set in setupBarTexture(), so the
// current texture is loaded again instead of repeating that work here. An unchanged direction
// skips the reload.
void LoadingBarExtend::setDirection(Direction d) {
    if (d == dir_) return;
    dir_ = d;
    loadTexture(textureFile_, resType_);
}

void LoadingBarExtend::setOpacity(uint8_t opacity) {
    engine::ui::LoadingBar::setOpacity(opacity);
    if (barRenderer_) barRenderer_->setOpacity(opacity);
}

// Falls back to the widget's own opacity while there is no renderer.
uint8_t LoadingBarExtend::getBarOpacity() const { return barRenderer_ ? barRenderer_->getOpacity() : getOpacity(); }

engine::ui::Widget* LoadingBarExtend::createCloneInstance() { return LoadingBarExtend::create(); }

// The base part is copied first because setDirection() reloads textureFile_. A model of another
// class leaves the direction as it is.
void LoadingBarExtend::copySpecialProperties(engine::ui::Widget* model) {
    engine::ui::LoadingBar::copySpecialProperties(model);
    if (auto* m = dynamic_cast<LoadingBarExtend*>(model)) setDirection(m->dir_);
}

void LoadingBarExtend::adaptRenderers() { barRendererScaleChangedWithSize(); }

// Pins the renderer at the edge where the fill begins, so that shrinking it pulls in only the far
// end. For RightToLeft the anchor is the middle of the right edge.
void LoadingBarExtend::setupBarTexture() {
    if (!barRenderer_) return;
    auto* sprite = scale9_ ? nullptr : dynamic_cast<engine::Sprite*>(barRenderer_);
    switch (dir_) {
        case LeftToRight: barRenderer_->setAnchorPoint(Vec2(0, 0.5f)); break;
        case RightToLeft: barRenderer_->setAnchorPoint(Vec2(1, 0.5f)); break;
        case TopToBottom: barRenderer_->setAnchorPoint(Vec2(0.5f, 1)); break;
        case BottomToTop: barRenderer_->setAnchorPoint(Vec2(0.5f, 0)); break;
    }
    // updateProgressBar() crops a sprite from the origin of its texture rectangle. The flip brings
    // that kept part to the starting edge for the two reversed directions. A nine-slice is
    // resized, not cropped, and needs no flip.
    if (sprite) {
        sprite->setFlippedX(dir_ == RightToLeft);
        sprite->setFlippedY(dir_ == BottomToTop);
    }
    // The qualified call bypasses virtual dispatch, so only the plain node size is set and no
    // widget override runs.
    if (ignoreSize_) Node::setContentSize(textureSize_);
    barRendererScaleChangedWithSize();
}

// Recomputes length, scale and position from the current size, then redraws the fill. totalLength_
// is the extent along the fill axis, so it has to be set before the position switch and
// updateProgressBar(), which both read it.
void LoadingBarExtend::barRendererScaleChangedWithSize() {
    if (!barRenderer_) return;
    const Size size = ignoreSize_ ? textureSize_ : contentSize_;
    totalLength_ = vertical() ? size.height : size.width;
    // A nine-slice gets its size from setPreferredSize(), so a scale on top would stretch it
    // twice.
    if (ignoreSize_ || scale9_) {
        barRenderer_->setScale(1);
    } else {
        // A 200 wide texture in a 100 wide bar gets scale 0.5; at 50 percent the crop is 100
        // texture pixels, shown 50 wide. A texture with no width or height keeps scale 1 instead
        // of dividing by zero.
        barRenderer_->setScaleX(textureSize_.width > 0 ? size.width / textureSize_.width : 1.f);
        barRenderer_->setScaleY(textureSize_.height > 0 ? size.height / textureSize_.height : 1.f);
    }
    switch (dir_) {
        case LeftToRight: barRenderer_->setPosition(0, size.height / 2); break;
        case RightToLeft: barRenderer_->setPosition(totalLength_, size.height / 2); break;
        case TopToBottom: barRenderer_->setPosition(size.width / 2, totalLength_); break;
        case BottomToTop: barRenderer_->setPosition(size.width / 2, 0); break;
    }
    updateProgressBar();
}

void LoadingBarExtend::updateProgressBar() {
    if (!barRenderer_) return;
    const Size size = ignoreSize_ ? textureSize_ : contentSize_;
    // With a length of 200 and 25 percent the nine-slice becomes 50 long; the other side keeps its
    // full size.
    if (auto* s9 = getBarScale9()) {
        if (vertical()) s9->setPreferredSize(Size(size.width, totalLength_ * percent_ / 100.f));
        else s9->setPreferredSize(Size(totalLength_ * percent_ / 100.f, size.height));
        return;
    }
    if (auto* s = getBarSprite()) {
        // Starts from the full rectangle each time, so successive crops do not add up.
        Rect r = getFullTextureRect();
        if (vertical()) r.size.height = r.size.height * percent_ / 100.f;
        else r.size.width = r.size.width * percent_ / 100.f;
        s->setTextureRect(r, false, r.size);
    }
}

// ---------------------------------------------------------------- UIProgressBar

UIProgressBar::UIProgressBar(const std::string& form, const std::string& element,
                             const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

// On false, out is left untouched. "10|2|3|4" has exactly 8 characters and passes, while "1|2|3|4"
// has 7 and is refused.
bool UIProgressBar::parseCapInsets(const std::string& text, Rect& out) {
    if (text.size() < 8) return false;
    std::vector<std::string> parts;
    Tools::split(text, "|", parts);
    if (parts.size() != 4) return false;
    out = Rect(float(Tools::toInt(parts[0])), float(Tools::toInt(parts[1])), float(Tools::toInt(parts[2])),
               float(Tools::toInt(parts[3])));
    return true;
}

// Builds the children first, then applies nine-slice, direction and start percentage, since those
// steps act on children that already exist. Fields used: 3 to 6 are base texture, start
// percentage, base colour and direction; 9 to 12 are track switch, texture, colour and step count;
// 13 is the animation's layer, 14 the timer mode and 17 the cap insets.
bool UIProgressBar::initFromForm() {
    const UISourceControlData& d = data_;
    if (layoutValue(this, 2) >= 0) {
        // With the last argument true, a given sequence is created in the finished state and an
        // unset one (-1) loops.
        player_ = playerOf(layoutValue(this, 2), layoutValue(this, 3), layoutValue(this, 4), true);
        if (player_) addChild(player_);
    }
    placeFromLayout();
    setAnchorType(static_cast<UIAnchorType>(fieldInt(d, 0)));
    setEnterActionId(fieldInt(d, 1, -1));
    setOutActionId(fieldInt(d, 2, -1));
    // Read after placeFromLayout() because the children are sized and centred by it.
    const Size cs = getContentSize();
    const std::string baseTex = fieldString(d, 3);
    const uint32_t baseColour = fieldUInt(d, 5, 0xFFFFFFFFu);
    const bool track = fieldInt(d, 9) == 1;
    const uint32_t trackColour = fieldUInt(d, 11, 0xFFFFFFFFu);
    baseColour_ = rgbOf(baseColour);
    trackColour_ = rgbOf(trackColour);
    timerMode_ = fieldInt(d, 14) != 0;
    // Timer mode with an empty base texture creates neither timers nor bars, because the other
    // branch requires timer mode to be off. The steps below cope with that by testing the
    // pointers.
    if (timerMode_ && !baseTex.empty()) {
        auto timer = [&](const std::string& tex, uint32_t colour, int z) -> engine::ProgressTimer* {
            engine::Sprite* s = engine::Sprite::create(tex);
            if (!s) return nullptr;
            engine::ProgressTimer* t = engine::ProgressTimer::create(s);
            if (!t) return nullptr;
            t->setType(engine::ProgressTimer::Type::Bar);
            // Midpoint at the left edge and change rate along x only: the fill grows from left to
            // right at full height.
            t->setMidpoint(Vec2(0, 0.5f));
            t->setBarChangeRate(Vec2(1, 0));
            t->setColor(rgbOf(colour));
            t->setOpacity(alphaOf(colour));
            t->setCascadeColorEnabled(true);
            t->setCascadeOpacityEnabled(true);
            t->setPosition(Vec2(cs.width / 2, cs.height / 2));
            addChild(t, z);
            return t;
        };
        baseTimer_ = timer(baseTex, baseColour, 0);
        if (track) {
            // Layer -1 puts the track behind the base at 0, so only the part that sticks out past
            // the base is seen.
            trackTimer_ = timer(fieldString(d, 10), trackColour, -1);
            trackSteps_ = fieldInt(d, 12);
            // Updates are scheduled here only for a bar with a track, as the base needs no work
            // per frame.
            scheduleUpdate();
        }
    } else if (!timerMode_) {
        auto bar = [&](const std::string& tex, uint32_t colour, int z) -> LoadingBarExtend* {
            LoadingBarExtend* b = LoadingBarExtend::create(tex, engine::ui::Widget::TextureResType::LOCAL, 0);
            if (!b) return nullptr;
            b->setColor(rgbOf(colour));
            b->setOpacity(alphaOf(colour));
            // Must be off for the form's size to count: while the size is ignored, the bar
            // measures itself by its texture.
            b->ignoreContentAdaptWithSize(false);
            b->setContentSize(cs);
            b->setPosition(Vec2(cs.width / 2, cs.height / 2));
            addChild(b, z);
            return b;
        };
        baseBar_ = bar(baseTex, baseColour, 0);
        if (track) {
            trackBar_ = bar(fieldString(d, 10), trackColour, -1);
            trackSteps_ = fieldInt(d, 12);
            scheduleUpdate();
        }
    }
    if (player_) {
        // -2 lies behind both track (-1) and base (0); 1 lies in front of them.
        player_->setLocalZOrder(fieldInt(d, 13) == 1 ? -2 : 1);
        player_->setPosition(Vec2(cs.width / 2, cs.height / 2));
    }
    Rect insets;
    // Index 17 exists only from 18 fields on; shorter records stay plain bars.
    if (d.fieldCount() >= 18 && parseCapInsets(fieldString(d, 17), insets)) {
        nineSlice_ = true;
        if (baseBar_) {
            baseBar_->setScale9Enabled(true);
            baseBar_->setOpacityModifyRGB(true);
            baseBar_->setOpacity(120);
        }
        if (trackBar_) trackBar_->setScale9Enabled(true);
        setCapInsets(insets);
    }
    direction_ = fieldInt(d, 6);
    if (!timerMode_) {
        // Timers know only normal or reversed, so in timer mode any direction other than 0 counts
        // as reversed.
        setDirection(static_cast<LoadingBarExtend::Direction>(direction_));
    } else if (direction_ != 0) {
        if (baseTimer_) baseTimer_->setReverseDirection(true);
        if (trackTimer_) trackTimer_->setReverseDirection(true);
    }
    targetPercent_ = -1;  // the first setPercent always applies
    // Jumping places the track on the start value as well, so it does not creep up from zero when
    // the form opens.
    setPercent(float(fieldInt(d, 4)), true);
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

// Converts to a percentage: 30 of 120 becomes 25, and a max of 0 gives 0. The max needs the third
// argument beside it: a call with two numbers picks the other overload and turns the second into
// jump.
void UIProgressBar::setPercent(float value, float max, bool jump) {
    setPercent(max != 0 ? value * 100.f / max : 0.f, jump);
}

// Sets the base at once and restarts the track's countdown. A repeat of the current target returns
// early, even with jump set, so a track already on its way is not disturbed. targetPercent_ keeps
// the raw value, and clamping to 0..100 is done only for the texture bars.
void UIProgressBar::setPercent(float percent, bool jump) {
    if (percent == targetPercent_) return;
    targetPercent_ = percent;
    const float clamped = std::max(0.f, std::min(100.f, percent));
    if (!timerMode_) {
        if (baseBar_) baseBar_->setPercent(clamped);
        if (trackBar_) {
            trackTicksLeft_ = trackSteps_;
            if (jump) {
                trackBar_->setPercent(clamped);
                // With start and target equal, the countdown that was just restarted yields the
                // same value on each tick, so the track stays put.
                trackFrom_ = percent;
            } else {
                // Starts from where the track stands now, so a new value in the middle of a
                // catch-up continues without a jump.
                trackFrom_ = trackBar_->getPercent();
            }
        }
        return;
    }
    if (baseTimer_) baseTimer_->setPercentage(percent);
    if (trackTimer_) {
        trackTicksLeft_ = trackSteps_;
        trackFrom_ = jump ? percent : trackTimer_->getPercentage();
        if (jump) trackTimer_->setPercentage(percent);
    }
}

// Runs the callback first, so a percentage set in it already counts for this step. The time
// argument is ignored: the catch-up lasts trackSteps_ calls, not a fixed time.
void UIProgressBar::update(float) {
    if (updateCallback_) updateCallback_(this);
    if (trackTicksLeft_ <= 0 || trackSteps_ <= 0) return;
    --trackTicksLeft_;
    // Linear blend from trackFrom_ to the target. From 80 to 40 in 10 steps the first tick gives
    // 40 + 40 * 9 / 10 = 76, and the last, with no ticks left, gives exactly 40.
    const float value = targetPercent_ + (trackFrom_ - targetPercent_) * float(trackTicksLeft_) / float(trackSteps_);
    if (!timerMode_) {
        if (trackBar_) trackBar_->setPercent(std::max(0.f, std::min(100.f, value)));
    } else if (trackTimer_) {
        trackTimer_->setPercentage(value);
    }
}

// Reaches only the texture bars; timers get their reversal once, in initFromForm().
void UIProgressBar::setDirection(LoadingBarExtend::Direction d) {
    direction_ = d;
    if (baseBar_) baseBar_->setDirection(d);
    if (trackBar_) trackBar_->setDirection(d);
}

void UIProgressBar::setScale9Enabled(bool on) {
    nineSlice_ = on;
    if (baseBar_) baseBar_->setScale9Enabled(on);
    if (trackBar_) trackBar_->setScale9Enabled(on);
}

// Also gives both bars the widget's own size again, which replaces a size set earlier through
// resetBarSize().
void UIProgressBar::setCapInsets(const Rect& insets) {
    for (LoadingBarExtend* b : {baseBar_, trackBar_}) {
        if (!b) continue;
        b->setCapInsets(insets);
        b->setContentSize(getContentSize());
    }
}

// Resizes what is drawn and leaves the widget's own content size alone. Texture bars are switched
// to nine-slice so that their caps keep their shape.
void UIProgressBar::resetBarSize(const Size& size) {
    if (!timerMode_) {
        for (LoadingBarExtend* b : {baseBar_, trackBar_}) {
            if (!b) continue;
            b->setScale9Enabled(true);
            b->setContentSize(size);
        }
        nineSlice_ = true;
        return;
    }
    for (engine::ProgressTimer* t : {baseTimer_, trackTimer_}) {
        if (!t || !t->getSprite()) continue;
        // Timers can only be scaled: a 50 wide sprite asked to be 100 wide gets scale 2. A side of
        // zero is skipped to avoid dividing by it.
        const Size px = t->getSprite()->getContentSize();
        if (px.width > 0) t->setScaleX(size.width / px.width);
        if (px.height > 0) t->setScaleY(size.height / px.height);
    }
}

void UIProgressBar::setBaseLoadingBarTexture(const std::string& file) {
    if (baseBar_) baseBar_->loadTexture(file);
}

void UIProgressBar::setTrackLoadingBarTexture(const std::string& file) {
    if (trackBar_) trackBar_->loadTexture(file);
}

// The base call has to come first, because getDisplayedOpacity() must already include the parent's
// value when it is handed on to the bars.
void UIProgressBar::updateDisplayedOpacity(uint8_t parentOpacity) {
    UIBase::updateDisplayedOpacity(parentOpacity);
    const uint8_t o = getDisplayedOpacity();
    if (baseBar_) baseBar_->updateDisplayedOpacity(o);
    if (trackBar_) trackBar_->updateDisplayedOpacity(o);
    if (baseTimer_) baseTimer_->updateDisplayedOpacity(o);
    if (trackTimer_) trackTimer_->updateDisplayedOpacity(o);
}

// ---------------------------------------------------------------- UISlider

UISlider::UISlider(const std::string& form, const std::string& element, const UISourceControlData& data)
    : CreateSimpleT(form, element), data_(data) {}

bool UISlider::initFromForm() {
    const UISourceControlData& d = data_;
    placeFromLayout();
    setAnchorType(static_cast<UIAnchorType>(fieldInt(d, 0)));
    setEnterActionId(fieldInt(d, 1, -1));
    setOutActionId(fieldInt(d, 2, -1));
    slider_ = engine::ui::Slider::create();
    // Still reports success: the element stays in the form without a control, and
    // setEnableUserTouch() allows for the null slider_.
    if (!slider_) return true;
    slider_->loadBarTexture(fieldString(d, 3));
    slider_->setCascadeColorEnabled(true);
    slider_->setCascadeOpacityEnabled(true);
    const uint32_t colour = fieldUInt(d, 4);
    if (engine::Node* bar = slider_->getVirtualRenderer()) {
        // Colour 0 means that no bar is drawn, rather than a black one.
        if (colour == 0) bar->setVisible(false);
        else bar->setColor(rgbOf(colour));
    }
    slider_->loadSlidBallTextureNormal(fieldString(d, 6));
    slider_->loadProgressBarTexture(fieldString(d, 5));
    // The maximum goes in before the start value, so that the value is set against the right
    // range.
    slider_->setMaxPercent(fieldInt(d, 7, 100));
    slider_->setPercent(fieldInt(d, 8));
    slider_->setTouchEnabled(true);
    const Size cs = getContentSize();
    slider_->setPosition(Vec2(cs.width / 2, cs.height / 2));
    addChild(slider_);
    if (layoutValue(this, kLayoutHidden) == 1) setVisible(false);
    return true;
}

void UISlider::setEnableUserTouch(bool on) {
    UIBase::setEnableUserTouch(on);
    if (slider_) {
        slider_->setEnabled(on);
        slider_->setTouchEnabled(on);
    }
}

// ---------------------------------------------------------------- actions and the chained bar

uiProgressFromTo* uiProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = new uiProgressFromTo();
    a->from_ = fromPercent;
    a->to_ = toPercent;
    return engine::createInit(a, [duration](uiProgressFromTo& x) { return x.initWithDuration(duration); });
}

uiProgressFromTo* uiProgressFromTo::clone() const { return create(duration_, from_, to_); }
// Same duration with the two ends swapped.
uiProgressFromTo* uiProgressFromTo::reverse() const { return create(duration_, to_, from_); }

// t is the action's progress. From 20 to 80 at t = 0.5 the timer shows 50, and on a 200 high timer
// the marker child moves to y = 100. Only the marker's y changes, so it suits a vertical bar. A
// target that is no ProgressTimer is left alone.
void uiProgressFromTo::update(float t) {
    auto* timer = dynamic_cast<engine::ProgressTimer*>(getTarget());
    if (!timer) return;
    const float p = from_ + (to_ - from_) * t;
    timer->setPercentage(p);
    if (engine::Node* marker = timer->getChildByTag(kMarkerTag))
        marker->setPositionY(timer->getContentSize().height * p / 100.f);
}

MultiProgressFromTo* MultiProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = new MultiProgressFromTo();
    a->from_ = fromPercent;
    a->to_ = toPercent;
    return engine::createInit(a, [duration](MultiProgressFromTo& x) { return x.initWithDuration(duration); });
}

MultiProgressFromTo* MultiProgressFromTo::clone() const { return create(duration_, from_, to_); }
MultiProgressFromTo* MultiProgressFromTo::reverse() const { return create(duration_, to_, from_); }

void MultiProgressFromTo::update(float t) {
    // Each step goes through the chain's setPercentage(), which spreads the total over the parts.
    if (auto* m = dynamic_cast<MultiProgressTimer*>(getTarget())) m->setPercentage(from_ + (to_ - from_) * t);
}

// Places the timers end to end in list order; the direction chooses the axis here and the filling
// order later. Widths of 100 and 50 put the second timer at x = 100 and make the node 150 long, as
// thick as its thickest part.
MultiProgressTimer* MultiProgressTimer::create(const std::vector<SubProgressConfig>& parts, Direction d,
                                               engine::Node* marker) {
    auto* m = engine::createInit(new MultiProgressTimer(), [](MultiProgressTimer& x) { return x.init(); });
    if (!m) return nullptr;
    m->parts_ = parts;
    m->direction_ = d;
    const bool vertical = isVertical(d);
    float along = 0, across = 0;
    for (const SubProgressConfig& c : parts) {
        engine::Sprite* s = engine::Sprite::create(c.image);
        // A part whose image cannot be loaded still gets a timer with a white picture, because
        // parts_ and timers_ are read with the same index.
        if (!s) s = engine::Sprite::createWithTexture(whiteTexture());
        engine::ProgressTimer* t = engine::ProgressTimer::create(s);
        t->setType(engine::ProgressTimer::Type::Bar);
        t->setMidpoint(vertical ? Vec2(0.5f, 0) : Vec2(0, 0.5f));
        t->setBarChangeRate(vertical ? Vec2(0, 1) : Vec2(1, 0));
        t->setPercentage(0);
        const Size sz = s->getContentSize();
        t->setAnchorPoint(Vec2(0, 0));
        t->setPosition(vertical ? Vec2(0, along) : Vec2(along, 0));
        along += vertical ? sz.height : sz.width;
        across = std::max(across, vertical ? sz.width : sz.height);
        m->addChild(t);
        m->timers_.push_back(t);
    }
    m->setContentSize(vertical ? Size(across, along) : Size(along, across));
    m->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (marker) {
        m->marker_ = marker;
        m->addChild(marker, 1);
    }
    return m;
}

// Spends p part by part in filling order. With shares 30 and 70 and p = 50, the first part is
// full, 20 remains, and the second shows 20 * 100 / 70, about 28.6. percentage_ is stored first
// because the loop uses p up.
void MultiProgressTimer::setPercentage(float p) {
    percentage_ = p;
    // Clears all parts up front, as the loop returns at the part that holds the end of the fill
    // and never reaches those after it.
    for (engine::ProgressTimer* t : timers_) t->setPercentage(0);
    const bool forward = isPositiveSequence(direction_), vertical = isVertical(direction_);
    const int n = int(timers_.size());
    for (int k = 0; k < n; ++k) {
        const int i = forward ? k : n - 1 - k;
        engine::ProgressTimer* t = timers_[size_t(i)];
        const float s = parts_[size_t(i)].share;
        // An exact fit ends here too: p = 30 with a share of 30 shows 100 and puts the marker at
        // that part's end. A share of 0 shows 0 rather than dividing by zero.
        if (s >= p) {
            const float part = s > 0 ? p * 100.f / s : 0.f;
            t->setPercentage(part);
            if (marker_) {
                const Size sz = t->getContentSize();
                marker_->setPosition(vertical ? Vec2(sz.width / 2, t->getPositionY() + sz.height * part / 100.f)
                                              : Vec2(t->getPositionX() + sz.width * part / 100.f, sz.height / 2));
            }
            return;
        }
        t->setPercentage(100);
        p -= s;
    }
}

}  // namespace fw
