#pragma once
// Frame animation: an Animation is a list of frames with delays, Animate plays it on a Sprite (frames
// are SpriteFrames) or on any node that is a FrameDisplay (frames of its own class).
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

class Animation : public Ref {
public:
    struct Frame {
        RefPtr<Ref> frame;
        float delayUnits = 1.f;
    };
    static Animation* create();
    // Every frame one unit long.
    static Animation* create(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops = 1);
    void addFrame(Ref* frame, float delayUnits = 1.f);
    const std::vector<Frame>& getFrames() const { return frames_; }
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned n) { loops_ = n; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool on) { restore_ = on; }
    bool getRestoreOriginalFrame() const { return restore_; }
    float getTotalDelayUnits() const;
    // One loop's length in seconds.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    Animation* clone() const;

private:
    std::vector<Frame> frames_;
    float delayPerUnit_ = 0.1f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }
    // The index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return current_; }

private:
    RefPtr<Animation> animation_;
    std::vector<float> splits_;  // start of each frame, 0..1 of one loop
    RefPtr<Ref> original_;
    int next_ = 0;
    int current_ = -1;
    unsigned executedLoops_ = 0;
    bool warned_ = false;
};

}  // namespace engine
