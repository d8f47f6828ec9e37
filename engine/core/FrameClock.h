#pragma once
// Where the director's frame time comes from. Tests and the headless host use the fixed step, so a run
// is the same frame for frame; a windowed host uses the steady clock.
#include <chrono>

namespace engine {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds since the previous call (the first call gives one nominal step).
    virtual double nextDelta() = 0;
    // Forget the time that passed (after a pause), so the next delta is one nominal step.
    virtual void reset() {}
};

class FixedStepClock : public FrameClock {
public:
    explicit FixedStepClock(double step = 1.0 / 60.0) : step_(step) {}
    double nextDelta() override { return step_; }
    void setStep(double s) { step_ = s; }
    double getStep() const { return step_; }

private:
    double step_;
};

class SteadyClock : public FrameClock {
public:
    explicit SteadyClock(double nominal = 1.0 / 60.0) : nominal_(nominal) {}
    double nextDelta() override;
    void reset() override { started_ = false; }

private:
    double nominal_;
    bool started_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace engine
