#pragma once
// The screen class chosen at launch, the level scene's root form, and the conversions from design
// coordinates to frame pixels.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/core/GLView.h"

class StartupConfig {
public:
    // The screen class by r = frame height / frame width (single precision):
    // 2 for r >= 2.0, 0 for 1.7 <= r < 2.0, 1 for 1.6 <= r < 1.7, 3 for 1.3 <= r < 1.6;
    // below 1.3 (and for a ratio that is not a number) the type stays as it was (0 at launch).
    enum ResolutonType { kResolution0 = 0, kResolution1 = 1, kResolution2 = 2, kResolution3 = 3 };

    static StartupConfig& getInstance();
    static constexpr float kDesignWidth = 720.f;
    static constexpr float kDesignHeight = 1280.f;

    // Classifies the frame of the director's GL view (nothing happens without a view).
    void init();
    // Classifies the given frame and keeps it for the conversions.
    void init(float frameWidth, float frameHeight);
    void initResolutionType() { init(); }
    void initFormName() {}

    // The band of a frame, or false when no band matches (r below 1.3, or not a number).
    static bool classify(float frameWidth, float frameHeight, ResolutonType& out);
    // Types 1 and 3 keep the whole design height; 0 and 2 the whole design width.
    static engine::ResolutionPolicy policyFor(ResolutonType t);
    // The window to open when the engine has no GL view: 480x960, 480x854, 480x768 or 640x854.
    static engine::Size windowSizeFor(ResolutonType t);

    void setResolutionType(ResolutonType t) { resolutionType = t; }
    ResolutonType getResolutionType() const { return resolutionType; }

    // The frame size the conversions use (set by init).
    void setFrameSize(const engine::Size& s) { frameSize_ = s; }
    engine::Size getFrameSize() const { return frameSize_; }
    // A rectangle in design coordinates as frame pixels (the design size of fw::GlobleConfig).
    engine::Rect convertToAdaptiveRect(const engine::Rect& designRect) const;
    // Half the difference between size and the visible design area.
    engine::Vec2 convertToAdaptivePos(const engine::Size& size) const;

    ResolutonType resolutionType = kResolution0;
    std::string levelFormName = "battleui_b";

private:
    StartupConfig() = default;
    engine::Size frameSize_{480.f, 854.f};
};
