/*
 * Runs child actions inside one parent by turning the parent's progress t into a progress for each
 * child. RepeatForever instead steps its child directly, because it has no end to measure progress
 * against. Parents pass start and stop on, so that a started child is also stopped. A child may
 * stop its parent during an update, so the loops compare target_ with a copy taken on entry and
 * leave when it has changed.
 */
#include "engine/actions/ActionCompose.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/IntervalHelpers.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {
using namespace interval;

// ---- Sequence ----

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& in) {
    size_t n = 0;
    for (auto* a : in)
        if (a) ++n;
    if (n == 0) {
        logError("Sequence: no actions");
        return nullptr;
    }
    auto* s = new Sequence();
    if (n > static_cast<size_t>(kInline)) {
        // One block: the action pointers, then the end times.
        s->more_.reset(new unsigned char[n * (sizeof(FiniteTimeAction*) + sizeof(float))]);
        s->actions_ = reinterpret_cast<FiniteTimeAction**>(s->more_.get());
        // Pointers go first because they need the stricter alignment; the offset after n of them
        // also suits float.
        s->ends_ = reinterpret_cast<float*>(s->more_.get() + n * sizeof(FiniteTimeAction*));
    }
    float total = 0.f;
    for (auto* a : in) {
        if (!a) continue;
        total += a->getDuration();
        a->retain();
        s->actions_[s->count_] = a;
        // Running sums: durations 1, 0 and 2 give end times 1, 1 and 3. The destructor releases
        // once per entry, which matches the retains even for an action listed twice.
        s->ends_[s->count_] = total;
        ++s->count_;
    }
    return finish(s, total);
}

Sequence::~Sequence() {
    for (int i = 0; i < count_; ++i) actions_[i]->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> c;
    c.reserve(static_cast<size_t>(count_));
    for (auto* a : getActions()) c.push_back(a->clone());
    return create(c);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> r;
    r.reserve(static_cast<size_t>(count_));
    for (int i = count_ - 1; i >= 0; --i) {
        FiniteTimeAction* a = actions_[i]->reverse();
        // One child without a reverse makes the whole sequence irreversible.
        if (!a) return nullptr;
        r.push_back(a);
    }
    return create(r);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child starts here. update starts each when its turn comes, so a FadeTo in third place
    // reads the opacity its forerunners left.
    current_ = -1;
    finished_ = -1;
}

void Sequence::stop() {
    if (current_ >= 0) actions_[current_]->stop();
    current_ = -1;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = target_;
    if (!target) return;
    const int n = count_;
    const float total = duration_;
    // With total 0 the time can't tell before from after, so t decides: below 1 gives -1 and an
    // early return, from 1 on gives 0 and runs through to the last child.
    const float T = total > 0.f ? t * total : (t >= 1.f ? 0.f : -1.f);
    const float Tc = std::min(std::max(T, 0.f), total);
    // The action whose span holds the time: the first that ends after it, else the last.
    int k = n - 1;
    if (total > 0.f && T < total) {
        for (int i = 0; i < n; ++i) {
            // The strict comparison steps past instant actions: with end times 1, 1 and 3, time 1
            // picks index 2, and the forward pass runs index 1 on the way.
            if (Tc < ends_[static_cast<size_t>(i)]) {
                k = i;
                break;
            }
        }
    }
    if (total <= 0.f && T < 0.f) return;  // instant-only sequence before its time

    auto start = [&](int i) { actions_[static_cast<size_t>(i)]->startWithTarget(target); };
    auto at = [&](int i, float p) { actions_[static_cast<size_t>(i)]->update(p); };
    auto halt = [&](int i) { actions_[static_cast<size_t>(i)]->stop(); };

    if (k > current_) {
        // Forward: finish the running one, pass through the ones in between.
        for (int i = std::max(current_, 0); i < k; ++i) {
            // The running child was started earlier; only the ones jumped over need a start before
            // their final update.
            if (i != current_) start(i);
            at(i, 1.f);
            halt(i);
            finished_ = i;
            if (target_ != target) return;  // stopped from inside
        }
        start(k);
        current_ = k;
    } else if (k < current_) {
        // Backward (an ease that swings back): rewind to the start of the ones passed.
        for (int i = current_; i > k; --i) {
            // Those between k and the running one were stopped on the way forward, so they are
            // started again to be rewound.
            if (i != current_) start(i);
            at(i, 0.f);
            halt(i);
            if (target_ != target) return;
        }
        start(k);
        current_ = k;
    }
    const float begin = k > 0 ? ends_[static_cast<size_t>(k - 1)] : 0.f;
    const float d = actions_[static_cast<size_t>(k)]->getDuration();
    float local = 1.f;
    if (d > 0.f) {
        // With durations 1, 0 and 2 at time 2, the last child begins at 1 and gets (2 - 1) / 2 =
        // 0.5. T is used unclamped here so that overshoot isn't lost.
        local = (T - begin) / d;
        // Only the first and the last action see progress beyond 0..1 (eases that overshoot).
        if (!(k == 0 && local < 0.f) && !(k == n - 1 && local > 1.f))
            local = std::min(std::max(local, 0.f), 1.f);
    }
    at(k, local);
}

// ---- Spawn ----

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& in) {
    std::vector<FiniteTimeAction*> actions = withoutNulls(in);
    if (actions.empty()) {
        logError("Spawn: no actions");
        return nullptr;
    }
    auto* s = new Spawn();
    float d = 0.f;
    for (auto* a : actions) d = std::max(d, a->getDuration());
    s->actions_ = actions;
    s->done_.assign(actions.size(), false);
    retainAll(s->actions_);
    return finish(s, d);
}

Spawn::~Spawn() {
    releaseAll(actions_);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> c;
    for (auto* a : actions_) c.push_back(a->clone());
    return create(c);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> r;
    for (auto* a : actions_) {
        FiniteTimeAction* x = a->reverse();
        if (!x) return nullptr;
        r.push_back(x);
    }
    return create(r);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_.assign(actions_.size(), false);
    for (auto* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    if (target_)
        for (auto* a : actions_) a->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    Node* target = target_;
    if (!target) return;
    const float T = t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        const float d = actions_[i]->getDuration();
        // Durations 1 and 2 at t = 0.75 give T = 1.5: the short child would get 1.5 and is held at
        // 1, the long one gets 0.75. Instant children get 1 on the first update.
        float local = d > 0.f ? T / d : 1.f;
        if (d > 0.f && local > 1.f && t <= 1.f) local = 1.f;
        // A finished child is left alone, but if an ease swings back, its local falls below 1 and
        // it is updated again.
        if (done_[i] && local >= 1.f) continue;
        actions_[i]->update(local);
        done_[i] = local >= 1.f;
        if (target_ != target) return;
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    return finish(r, action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat() = default;

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    innerRunning_ = false;
    if (times_ > 0) {
        inner_->startWithTarget(target);
        innerRunning_ = true;
    }
}

void Repeat::stop() {
    // The flag keeps a child that update has already stopped from being stopped a second time.
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    Node* target = target_;
    if (!target || times_ == 0) return;
    const float cycles = t * static_cast<float>(times_);
    // Complete every run the time has passed (all of them at t = 1, also for instant actions).
    while (done_ < times_ && (cycles + kTimeEpsilon >= static_cast<float>(done_ + 1) || t >= 1.f)) {
        // Each run ends at exactly 1 before its stop. With times_ 3, t = 0.5 gives 1.5 cycles: one
        // run completes and the next continues at 0.5.
        inner_->update(1.f);
        inner_->stop();
        innerRunning_ = false;
        ++done_;
        if (target_ != target) return;
        if (done_ < times_) {
            inner_->startWithTarget(target);
            innerRunning_ = true;
        }
    }
    // The epsilon can complete a run slightly early, leaving cycles just below done_, hence the
    // floor at 0.
    if (done_ < times_) inner_->update(std::max(0.f, cycles - static_cast<float>(done_)));
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->inner_ = action;
    return finish(r, action->getDuration());
}

RepeatForever::~RepeatForever() = default;

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    Node* target = target_;
    if (!target) return;
    inner_->step(dt);
    // A long step may hold several whole runs (bounded, for very short inner actions).
    for (int runs = 0; runs < 1000 && target_ == target && inner_->isDone(); ++runs) {
        // Read before the restart, which begins a new elapsed time. An inner duration of 1 at
        // elapsed 1.25 leaves 0.25 for the next run.
        const float over = std::max(0.f, inner_->getElapsed() - inner_->getDuration());
        inner_->stop();
        inner_->startWithTarget(target);
        // Without this step the new run would take step(over) as its time 0 and lose the leftover.
        inner_->step(0.f);  // the first step of the new run, at time 0
        if (over <= 0.f || target_ != target) break;
        inner_->step(over);
    }
}

// ---- TargetedAction ----

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return nullptr;
    auto* a = new TargetedAction();
    a->forced_ = target;
    a->inner_ = action;
    return finish(a, action->getDuration());
}

TargetedAction::~TargetedAction() = default;

TargetedAction* TargetedAction::clone() const {
    return create(forced_.get(), inner_->clone());
}

// target_ keeps the node this was run on and only marks that the action runs; the child works on
// forced_.
void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(forced_.get());
}

void TargetedAction::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float t) {
    if (target_) inner_->update(t);
}

// ---- DelayTime ----

DelayTime* DelayTime::create(float d) {
    // Only the duration matters: in a sequence it holds back the next action.
    return finish(new DelayTime(), d);
}

}  // namespace engine
