#pragma once
// The two step machines that both camera managers run once per update: the shake (a random offset redrawn
// every third call for a number of calls, and a decaying swing) and the zoom (ramp in, hold, ramp back to 1).
#include <cstdint>
#include <functional>

namespace fw {

// CameraScaleState: what the zoom machine is doing.
enum CameraScaleState : int32_t {
    CAMERA_SCALE_ZOOM_IN = 0,
    CAMERA_SCALE_HOLD = 1,
    CAMERA_SCALE_ZOOM_OUT = 2,
    CAMERA_SCALE_IDLE = 3,
};

struct CameraShake {
    int32_t swingOffset[2] = {0, 0};
    int32_t shakeCounter = 0;
    int32_t swingPeriod = 0;
    int32_t shakeAmplitude = 0;
    int32_t shakeOffset[2] = {0, 0};
    int32_t shakeFrames = -1;  // remaining random-shake calls; -1 none
    bool swinging = false;

    // A random shake of `frames` calls (it ends with no offset after frames + 1 calls) within +-amplitude.
    void startShake(int frames, int amplitude);
    // A swing from (x, y) that steps towards 0 on every `period`-th call (the counter starts again at 0).
    void startSwing(int x, int y, int period);
    // One call: the random shake, then the swing (the counter is the caller's).
    void step();
    // The term added to the camera's target: swing plus shake, per axis.
    int32_t term(int axis) const { return swingOffset[axis] + shakeOffset[axis]; }
};

struct CameraZoom {
    CameraScaleState scaleState = CAMERA_SCALE_IDLE;
    float currentScale = 1.f;
    float targetScale = 1.f;
    float startScale = 1.f;
    int32_t zoomInFrames = 0, holdFrames = 0, zoomOutFrames = 0, remainingFrames = 0;
    bool holdLocked = false;

    // Starts the zoom to `scale` over inFrames, held for holdFrames, back to 1 over outFrames, from `from`.
    // Returns true when inFrames < 1 (the caller sets the scale at once).
    bool start(float scale, int inFrames, int hold, int outFrames, float from);
    // Enters `state` held for good: state 0 zooms to `scale` over `frames`, state 2 zooms back over them.
    void startLocked(int state, int frames, float scale, float from);
    // One step. `get` reads the scale now, `set` applies one. True when a step of states 0, 1 or 2 ran (not
    // the locked hold): the caller's notification point.
    bool step(const std::function<float()>& get, const std::function<void(float)>& set);
};

}  // namespace fw
