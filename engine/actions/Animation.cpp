/*
 * Plays a list of frames on a node by turning an action's progress into a frame index.
 * Animate::create works out splits_, the start of each frame as a fraction of one loop, in the
 * order of the frame list. startWithTarget rewinds and may save the frame the node shows; update
 * folds progress into the present loop and shows the latest frame due; stop puts the saved frame
 * back.
 */
#include "engine/actions/Animation.h"

#include <cmath>

#include "engine/actions/ActionTargets.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

Animation* Animation::create() {
    auto* a = new Animation();
    return autoreleased(a);
}

Animation* Animation::create(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops) {
    auto* a = create();
    for (Ref* f : frames) a->addFrame(f, 1.f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

void Animation::addFrame(Ref* frame, float units) {
    // Null frames are dropped, so the list can be shorter than the vector given to create.
    if (!frame) return;
    // A negative length counts as 0, which keeps the frame starts from running backwards.
    frames_.push_back(Frame{RefPtr<Ref>(frame), units < 0.f ? 0.f : units});
}

float Animation::getTotalDelayUnits() const {
    float u = 0.f;
    for (auto& f : frames_) u += f.delayUnits;
    return u;
}

Animation* Animation::clone() const {
    auto* a = create();
    // Copies the list but shares the frame objects it refers to.
    a->frames_ = frames_;
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restore_ = restore_;
    return a;
}

Animate* Animate::create(Animation* animation) {
    if (!animation || animation->getFrames().empty()) {
        logError("Animate: no animation or no frames");
        return nullptr;
    }
    return createInit(new Animate(), [animation](Animate& a) {
        // Covers all loops: 4 units of 0.1 s played 3 times take 1.2 s.
        if (!a.initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops())))
            return false;
        a.animation_ = animation;
        const float total = animation->getTotalDelayUnits();
        float acc = 0.f;
        for (auto& f : animation->getFrames()) {
            // Units 1, 2, 1 give starts 0, 0.25 and 0.75. With a total of 0 every frame starts at
            // 0.
            a.splits_.push_back(total > 0.f ? acc / total : 0.f);
            acc += f.delayUnits;
        }
        return true;
    });
}

// The Animation is cloned as well, so later changes to its settings do not reach the copy.
Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
    Animation* r = Animation::create();
    const auto& fr = animation_->getFrames();
    for (auto it = fr.rbegin(); it != fr.rend(); ++it) r->addFrame(it->frame.get(), it->delayUnits);
    r->setDelayPerUnit(animation_->getDelayPerUnit());
    r->setLoops(animation_->getLoops());
    r->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(r);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A frame saved by an earlier run must not be restored by this one.
    original_.reset();
    if (animation_->getRestoreOriginalFrame()) original_ = targets::currentFrame(target);
    next_ = 0;
    current_ = -1;
    executedLoops_ = 0;
}

void Animate::stop() {
    if (target_ && original_) targets::showFrame(target_, original_.get());
    original_.reset();
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!target_) return;
    const unsigned loops = animation_->getLoops() ? animation_->getLoops() : 1;
    // At 1 the folding is left out, as fmod would wrap to 0; no frame starts later than 1, so the
    // last one is reached.
    if (t < 1.f) {
        t *= static_cast<float>(loops);
        const unsigned loop = static_cast<unsigned>(t);
        // With 3 loops t = 0.5 becomes 1.5: loop 1, at 0.5 of its length. The search then begins
        // again at frame 0.
        if (loop > executedLoops_) {
            next_ = 0;
            executedLoops_ = loop;
        }
        t = std::fmod(t, 1.f);
    }
    const auto& frames = animation_->getFrames();
    const int n = static_cast<int>(frames.size());
    int show = -1;
    // Goes on from next_, so a long tick passes over several frames and shows only the latest one
    // due.
    for (int i = next_; i < n; ++i) {
        if (splits_[static_cast<size_t>(i)] <= t) {
            show = i;
            next_ = i + 1;
        } else {
            break;
        }
    }
    // A single-frame animation finds index 0 again in each loop and need not set it again.
    if (show >= 0 && show != current_) {
        current_ = show;
        if (!targets::showFrame(target_, frames[static_cast<size_t>(show)].frame.get()) && !warned_) {
            // One warning per Animate, not one per frame.
            warned_ = true;
            logWarning("Animate: the node cannot show frames");
        }
    } else if (show >= 0) {
        current_ = show;
    }
}

}  // namespace engine
