#include "qelCore/camera/CameraMotion.h"

#include <random>

#include "engine/base/Random.h"

namespace fw {

void CameraShake::startShake(int frames, int amplitude) {
    shakeFrames = frames < 0 ? -1 : frames;
    shakeAmplitude = amplitude < 0 ? -amplitude : amplitude;
}

void CameraShake::startSwing(int x, int y, int period) {
    swingOffset[0] = x;
    swingOffset[1] = y;
    swingPeriod = period;
    shakeCounter = 0;
    swinging = true;
}

void CameraShake::step() {
    if (shakeFrames >= 0) {
        if (shakeFrames % 3 == 0) {
            std::uniform_int_distribution<int> d(0, 2 * shakeAmplitude);
            std::mt19937& mt = engine::RandomGenerator::getInstance().engine();
            shakeOffset[0] = d(mt) - shakeAmplitude;
            shakeOffset[1] = d(mt) - shakeAmplitude;
        }
        if (shakeFrames-- == 0) shakeOffset[0] = shakeOffset[1] = 0;
    }
    if (swinging) {
        const bool onBeat = swingPeriod == 0 ? shakeCounter == 0 : shakeCounter % swingPeriod == 0;
        if (onBeat) {
            for (int32_t& v : swingOffset) {
                if (v > 0) v = 1 - v;
                else if (v < 0) v = -v - 1;
            }
            if (swingOffset[0] == 0 && swingOffset[1] == 0) swinging = false;
        }
    }
}

bool CameraZoom::start(float scale, int inFrames, int hold, int outFrames, float from) {
    holdLocked = false;
    scaleState = CAMERA_SCALE_ZOOM_IN;
    targetScale = scale;
    zoomInFrames = inFrames;
    holdFrames = hold;
    zoomOutFrames = outFrames;
    remainingFrames = inFrames;
    startScale = from;
    if (inFrames < 1) {
        currentScale = scale;
        return true;
    }
    return false;
}

void CameraZoom::startLocked(int state, int frames, float scale, float from) {
    scaleState = static_cast<CameraScaleState>(state);
    startScale = from;
    holdLocked = true;
    if (state == CAMERA_SCALE_ZOOM_OUT) {
        zoomOutFrames = remainingFrames = frames;
    } else if (state == CAMERA_SCALE_ZOOM_IN) {
        targetScale = scale;
        zoomInFrames = remainingFrames = frames;
    }
}

bool CameraZoom::step(const std::function<float()>& get, const std::function<void(float)>& set) {
    auto apply = [&](float s) {
        set(s);
        currentScale = s;
    };
    switch (scaleState) {
    case CAMERA_SCALE_ZOOM_IN:
        if (remainingFrames >= 1) {
            apply(startScale + (targetScale - startScale) * float(zoomInFrames - remainingFrames) / float(zoomInFrames));
            --remainingFrames;
        } else {
            scaleState = CAMERA_SCALE_HOLD;
            remainingFrames = holdFrames;
            apply(targetScale);
            startScale = get();
        }
        return true;
    case CAMERA_SCALE_HOLD:
        if (remainingFrames >= 1) {
            --remainingFrames;
        } else if (holdLocked) {
            return false;
        } else {
            scaleState = CAMERA_SCALE_ZOOM_OUT;
            remainingFrames = zoomOutFrames;
        }
        return true;
    case CAMERA_SCALE_ZOOM_OUT:
        if (remainingFrames > 0) {
            apply(startScale + (1.f - startScale) * float(zoomOutFrames - remainingFrames) / float(zoomOutFrames));
            --remainingFrames;
        } else {
            scaleState = CAMERA_SCALE_IDLE;
            remainingFrames = 0;
            apply(1.f);
        }
        return true;
    default:
        return false;
    }
}

}  // namespace fw
