/*
 * Changes a node's opacity, colour or visibility by progress t. Starting an action captures the
 * node's current value, and the fades and tints compute each new value from that capture rather
 * than from the last frame, so rounding doesn't add up. Updates do nothing once the target is
 * null.
 */
#include "engine/actions/ActionColor.h"

#include <cmath>

#include "engine/actions/IntervalHelpers.h"
#include "engine/core/Node.h"

namespace engine {
using namespace interval;

// ---- Fades and tints ----

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->to_ = opacity;
    return finish(a, d);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float v = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    // An ease may push t beyond 0..1, and a float outside the uint8_t range must not be cast. The
    // cast truncates: 0 to 255 at t = 0.5 gives 127.5, stored as 127.
    v = clampf(v, 0.f, 255.f);
    target_->setOpacity(static_cast<uint8_t>(v));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->to_ = 255;
    return finish(a, d);
}

// Ends at opacity 0, whatever the opacity was before the fade in.
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->to_ = 0;
    return finish(a, d);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->to_ = Color3B(r, g, b);
    return finish(a, d);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    auto mix = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(
            clampf(static_cast<float>(a) + (static_cast<float>(b) - a) * t, 0.f, 255.f));
    };
    target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return finish(a, d);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    auto add = [t](uint8_t a, int16_t d) {
        return static_cast<uint8_t>(clampf(static_cast<float>(a) + static_cast<float>(d) * t, 0.f, 255.f));
    };
    target_->setColor(Color3B(add(from_.r, dr_), add(from_.g, dg_), add(from_.b, db_)));
}

// ---- Blink ----

Blink* Blink::create(float d, int times) {
    auto* a = new Blink();
    a->times_ = times < 0 ? 0 : times;
    return finish(a, d);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Must come before the base stop, which clears the target. It also restores a node whose blink
    // is cut short while hidden.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_ || times_ == 0) return;
    if (t >= 1.f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each slice is one blink, hidden in its first half and shown in its second: with times_ 2 a
    // slice is 0.5, so t = 0.1 hides and t = 0.3 shows.
    const float slice = 1.f / static_cast<float>(times_);
    const float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.f);
}

}  // namespace engine
