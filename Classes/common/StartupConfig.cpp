/*
 * Sorts the device frame into a screen class by its height to width ratio, then uses that class
 * and the kept frame size to turn design coordinates into frame pixels. init comes before the
 * conversions; until then they work with the default frame size and type. The design size is read
 * from fw::GlobleConfig on each conversion and must not be zero, since it is a divisor.
 */
#include "common/StartupConfig.h"

#include "qelCore/config/GlobleConfig.h"
#include "engine/core/Director.h"

StartupConfig& StartupConfig::getInstance() {
    static StartupConfig instance;
    return instance;
}

bool StartupConfig::classify(float frameWidth, float frameHeight, ResolutonType& out) {
    const float r = frameHeight / frameWidth;  // 0/0 is NaN and fails every test below
    // The bands are tested from the tallest down, so each test needs only its lower bound.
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

void StartupConfig::init() {
    engine::GLView* view = engine::Director::getInstance().getOpenGLView();
    if (!view) return;
    engine::Size s = view->getFrameSize();
    init(s.width, s.height);
}

void StartupConfig::init(float frameWidth, float frameHeight) {
    frameSize_ = engine::Size(frameWidth, frameHeight);
    ResolutonType t;
    // A frame outside the bands keeps the earlier type, though frameSize_ has already taken the
    // new size.
    if (classify(frameWidth, frameHeight, t)) resolutionType = t;
}

engine::ResolutionPolicy StartupConfig::policyFor(ResolutonType t) {
    return (t == kResolution1 || t == kResolution3) ? engine::ResolutionPolicy::FixedHeight
                                                    : engine::ResolutionPolicy::FixedWidth;
}

// Each size classifies back to its own type; 768 / 480, for example, is 1.6, the lower bound of
// type 1.
engine::Size StartupConfig::windowSizeFor(ResolutonType t) {
    switch (t) {
        case kResolution2:
            return {480.f, 960.f};
        case kResolution1:
            return {480.f, 768.f};
        case kResolution3:
            return {640.f, 854.f};
        default:
            return {480.f, 854.f};
    }
}

// The design is scaled by the side the policy keeps and centred along the other. With a 720x1280
// design and a 1080x2400 frame (type 2), s is 1.5 and the offset (2400 - 1920) / 2 = 240, so the
// design origin lands at (0, 240).
engine::Rect StartupConfig::convertToAdaptiveRect(const engine::Rect& r) const {
    const auto& d = fw::GlobleConfig::getInstance().designSize;
    const float fw_ = frameSize_.width, fh = frameSize_.height;
    if (policyFor(resolutionType) == engine::ResolutionPolicy::FixedHeight) {
        float s = fh / d.height;
        return engine::Rect(s * r.origin.x + (fw_ - s * d.width) / 2.f, s * r.origin.y, r.size.width * s,
                            r.size.height * s);
    }
    float s = fw_ / d.width;
    return engine::Rect(s * r.origin.x, s * r.origin.y + (fh - s * d.height) / 2.f, r.size.width * s,
                        r.size.height * s);
}

engine::Vec2 StartupConfig::convertToAdaptivePos(const engine::Size& size) const {
    const auto& d = fw::GlobleConfig::getInstance().designSize;
    const float fw_ = frameSize_.width, fh = frameSize_.height;
    float vw, vh;
    if (policyFor(resolutionType) == engine::ResolutionPolicy::FixedHeight) {
        vw = fw_ / (fh / d.height);
        vh = d.height;
    } else {
        vw = d.width;
        vh = fh / (fw_ / d.width);
    }
    // The result is in design units. The same 1080x2400 frame shows 720x1600 of them, so a size of
    // 720x1280 gives (0, -160).
    return engine::Vec2((size.width - vw) / 2.f, (size.height - vh) / 2.f);
}
