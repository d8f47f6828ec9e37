/*
 * Sorts the device frame into one of four shape classes by its height-to-width ratio, and from
 * that class derives the scaling policy, a window size and the conversions between design and
 * frame coordinates. init has to run before the conversions, because they read the frame size and
 * class it stores.
 */
#include "app/StartupConfig.h"

#include "config/GlobleConfig.h"

StartupConfig& StartupConfig::getInstance() {
    static StartupConfig instance;
    return instance;
}

bool StartupConfig::classify(float frameWidth, float frameHeight, ResolutonType& out) {
    const float r = frameHeight / frameWidth;  // 0/0 is NaN and fails every test below
    // Tested from tallest to widest, so the first match wins: 1920 / 1080 is about 1.78 and gives
    // kResolution0. Below 1.3, out stays untouched.
    if (r >= 2.0f) {
        out = kResolution2;
    } else if (r >= 1.7f) {
        out = kResolution0;
    } else if (r >= 1.6f) {
        out = kResolution1;
    } else if (r >= 1.3f) {
        out = kResolution3;
    } else {
        return false;
    }
    return true;
}

void StartupConfig::init(float frameWidth, float frameHeight) {
    frameSize_ = SizeF{frameWidth, frameHeight};
    ResolutonType t;
    // An unmatched ratio keeps the previous class, although the new frame size is already stored.
    if (classify(frameWidth, frameHeight, t)) resolutionType = t;
}

StartupConfig::Policy StartupConfig::policyFor(ResolutonType t) {
    return (t == kResolution1 || t == kResolution3) ? Policy::FixedHeight : Policy::FixedWidth;
}

StartupConfig::SizeF StartupConfig::windowSizeFor(ResolutonType t) {
    switch (t) {
        case kResolution2: return {480.f, 960.f};
        case kResolution1: return {480.f, 768.f};
        case kResolution3: return {640.f, 854.f};
        // Covers kResolution0; like the sizes above, 854 / 480 classifies back to its own type.
        default: return {480.f, 854.f};
    }
}

StartupConfig::RectF StartupConfig::convertToAdaptiveRect(const RectF& r) const {
    const auto& d = fw::GlobleConfig::getInstance().designSize;
    const float fw_ = frameSize_.width, fh = frameSize_.height;
    if (policyFor(resolutionType) == Policy::FixedHeight) {
        float s = fh / d.height;
        return {s * r.x + (fw_ - s * d.width) / 2.f, s * r.y, r.width * s, r.height * s};
    }
    // With a 480 x 854 design on a 1080 x 2160 frame, s is 2.25 and y shifts by (2160 - 1921.5) /
    // 2 = 119.25.
    float s = fw_ / d.width;
    return {s * r.x, s * r.y + (fh - s * d.height) / 2.f, r.width * s, r.height * s};
}

StartupConfig::Vec2F StartupConfig::convertToAdaptivePos(const SizeF& size) const {
    const auto& d = fw::GlobleConfig::getInstance().designSize;
    const float fw_ = frameSize_.width, fh = frameSize_.height;
    float vw, vh;
    if (policyFor(resolutionType) == Policy::FixedHeight) {
        vw = fw_ / (fh / d.height);
        vh = d.height;
    } else {
        vw = d.width;
        // The frame height in design units: 2160 / 2.25 = 960, so a size 854 high returns y = -53.
        vh = fh / (fw_ / d.width);
    }
    return {(size.width - vw) / 2.f, (size.height - vh) / 2.f};
}
