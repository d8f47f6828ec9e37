#pragma once
// Two shake actions that jitter the target's position around where it stood when the action started and
// put it back there when they stop (at their end or when stopped early).
//  - Shake: a new random offset in [-strength, strength) per axis on every update, or, with a frequency,
//    `frequency` new offsets per second of the duration (drawn from the engine's random generator).
//  - TvShake: a new offset on every update from the C library's rand(), growing linearly from nothing at
//    the start to the full strength at the end.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"

class Shake : public engine::ActionInterval {
public:
    // Autoreleased; null when the duration is not valid. Without a frequency (or with one of 0 or less)
    // the offset changes on every update.
    static Shake* create(float duration, float strengthX, float strengthY, float frequency = -1.f);
    static Shake* create(float duration, float strength) { return create(duration, strength, strength); }

    // The x strength is kept as its absolute value, the y strength with its sign.
    Shake(float duration, float strength);
    Shake(float duration, float strengthX, float strengthY);
    Shake(float duration, float strengthX, float strengthY, float frequency);
    bool initWithDuration(float duration, float strengthX, float strengthY, float frequency);

    Shake* clone() const override;
    Shake* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(float t) override;

    float getStrengthX() const { return strengthX_; }
    float getStrengthY() const { return strengthY_; }
    float getFrequency() const { return frequency_; }
    float getShakeInterval() const { return shakeInterval_; }
    const engine::Vec2& getStartPosition() const { return startPosition_; }

private:
    engine::Vec2 startPosition_;
    float strengthX_ = 0.f;
    float strengthY_ = 0.f;
    float elapsedSinceShake_ = 0.f;
    float shakeInterval_ = -1.f;  // progress between two new offsets; 0 or less: every update
    float frequency_ = -1.f;      // new offsets per second; -1: none asked for
    float lastProgress_ = 0.f;
};

class TvShake : public engine::ActionInterval {
public:
    // Autoreleased; null when the duration is not valid.
    static TvShake* create(float duration, float strength);
    static TvShake* createWithStrength(float duration, float strengthX, float strengthY);
    TvShake() = default;
    bool initWithDuration(float duration, float strengthX, float strengthY);

    // A copy with the same duration and strengths; the jitter has no direction, so the reverse is a copy.
    TvShake* clone() const override;
    TvShake* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(float t) override;

    float getStrengthX() const { return strengthX_; }
    float getStrengthY() const { return strengthY_; }

private:
    engine::Vec2 startPosition_;
    float strengthX_ = 0.f;
    float strengthY_ = 0.f;
};
