/*
 * Turns elapsed time into progress and applies it to a node. ActionInterval::step adds up frame
 * times and calls update with t from 0 to 1; the moving, turning and colouring actions take start
 * values in startWithTarget and compute the node's state from those and t, so uneven frames don't
 * build up error. Sequence, Spawn, Repeat, RepeatForever and TargetedAction pass time on to
 * actions held as raw pointers, which they retain in create and release in the destructor.
 * startWithTarget has to come before step or update, and a restart reads the node afresh. An ease
 * may hand update a t outside 0 to 1.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {
namespace {
// Float sums of frame times land a hair off whole durations; this much counts as there.
constexpr float kTimeEpsilon = 1e-5f;

// The create functions set their fields and then end here, so the duration is checked in one
// place, by initWithDuration.
template <class T>
T* finish(T* a, float d) {
    return createInit(a, [d](T& x) { return x.initWithDuration(d); });
}

// One reference is taken per entry, so an action listed twice is retained twice here and released
// twice by releaseAll.
void retainAll(const std::vector<FiniteTimeAction*>& v) {
    for (auto* a : v) a->retain();
}
void releaseAll(std::vector<FiniteTimeAction*>& v) {
    for (auto* a : v) a->release();
    v.clear();
}
// Keeps the order and takes no references; the caller retains the result.
std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& v) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(v.size());
    for (auto* a : v)
        if (a) out.push_back(a);
    return out;
}

// fmod keeps the sign, so the result lies between -360 and 360, both excluded: 450 gives 90 and
// -450 gives -90.
float normalizeAngle(float a) {
    a = std::fmod(a, 360.f);
    return a;
}
// One full turn at most is added or taken off, so this is the short way round only for angles up
// to 540 apart. From 350 to 10 the difference is -340, which becomes 20.
float shortestDelta(float from, float to) {
    float d = to - from;
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}
}  // namespace

// ---- ActionInterval ----

bool ActionInterval::initWithDuration(float d) {
    // Written as !(d >= 0) so that NaN, which fails every ordered comparison, is refused along
    // with negative values. Zero is allowed.
    GD_FAIL_IF(!(d >= 0.f) || std::isinf(d), "ActionInterval: bad duration %f", static_cast<double>(d));
    duration_ = d;
    elapsed_ = 0.f;
    firstTick_ = true;
    return true;
}

// With a duration of 0 the time test holds from the start; firstTick_ makes sure that such an
// action still gets one step before it counts as done.
bool ActionInterval::isDone() const { return !firstTick_ && elapsed_ + kTimeEpsilon >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.f;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // The first step shows the state at time 0 and drops its dt, which may cover time from before
    // the action started. With a duration of 1 and steps of 0.5, t runs 0, 0.5, 1.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0.f;
    } else {
        elapsed_ += dt;
    }
    float t = 1.f;
    // A zero duration keeps t at 1, which avoids the division and finishes the action in its first
    // step.
    if (duration_ > 0.f) {
        // Within the tolerance t becomes exactly 1, so the end state is reached in full and not
        // just nearly. The lower bound covers a negative dt.
        t = elapsed_ + kTimeEpsilon >= duration_ ? 1.f : std::max(0.f, static_cast<float>(elapsed_ / duration_));
    }
    update(t);
}

// ---- Sequence ----

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& in) {
    std::vector<FiniteTimeAction*> actions = withoutNulls(in);
    if (actions.empty()) {
        logError("Sequence: no actions");
        return nullptr;
    }
    auto* s = new Sequence();
    float total = 0.f;
    for (auto* a : actions) {
        total += a->getDuration();
        // Running end times: durations 1, 0 and 2 give 1, 1 and 3. An action without duration ends
        // where it begins, so its span is empty.
        s->ends_.push_back(total);
    }
    s->actions_ = actions;
    retainAll(s->actions_);
    return finish(s, total);
}

Sequence::~Sequence() { releaseAll(actions_); }

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> c;
    // The children are cloned too, because each holds its own start values and can't serve two
    // running sequences at once.
    for (auto* a : actions_) c.push_back(a->clone());
    return create(c);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> r;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* a = (*it)->reverse();
        // One child that can't be reversed, such as Place, makes the whole sequence irreversible.
        if (!a) return nullptr;
        r.push_back(a);
    }
    return create(r);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 means that no child has been started yet; the first update starts one.
    current_ = -1;
    finished_ = -1;
}

void Sequence::stop() {
    // Only the current child can still be running, since update stops the ones it passes.
    if (current_ >= 0) actions_[static_cast<size_t>(current_)]->stop();
    current_ = -1;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = target_;
    if (!target) return;
    const int n = static_cast<int>(actions_.size());
    const float total = duration_;
    // Time in seconds, not clamped, so that overshoot can reach the first or last child. With no
    // total time there are two cases: 0 once t reaches 1, and -1 before.
    const float T = total > 0.f ? t * total : (t >= 1.f ? 0.f : -1.f);
    // The clamped copy is used to choose the child, while T itself goes into the local progress.
    const float Tc = std::min(std::max(T, 0.f), total);
    // The action whose span holds the time: the first that ends after it, else the last.
    int k = n - 1;
    // The comparison is strict, so a child with an empty span is never picked here but passed
    // over. With ends 1, 1 and 3, T = 1 picks the third child, and the loop below runs the second
    // on the way.
    if (total > 0.f && T < total) {
        for (int i = 0; i < n; ++i) {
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
            // The current child was started earlier; starting it again would make it read the node
            // halfway through and lose its start values.
            if (i != current_) start(i);
            // Children jumped over in a long frame also get their final update, so no callback or
            // end position is lost.
            at(i, 1.f);
            halt(i);
            finished_ = i;
            if (target_ != target) return;  // stopped from inside
        }
        // Started only after the earlier children have finished, because it takes its start values
        // from the state they leave on the node.
        start(k);
        current_ = k;
    } else if (k < current_) {
        // Backward (an ease that swings back): rewind to the start of the ones passed.
        for (int i = current_; i > k; --i) {
            if (i != current_) start(i);
            at(i, 0.f);
            halt(i);
            if (target_ != target) return;
        }
        start(k);
        current_ = k;
    }
    // Progress within the child: with ends 1 and 3, T = 2 falls in the second child, begin is 1, d
    // is 2 and local is 0.5.
    const float begin = k > 0 ? ends_[static_cast<size_t>(k - 1)] : 0.f;
    const float d = actions_[static_cast<size_t>(k)]->getDuration();
    float local = 1.f;
    if (d > 0.f) {
        local = (T - begin) / d;
        // Only the first and the last action see progress beyond 0..1 (eases that overshoot).
        if (!(k == 0 && local < 0.f) && !(k == n - 1 && local > 1.f)) local = std::min(std::max(local, 0.f), 1.f);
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
    // The children run side by side, so the longest one sets the duration.
    for (auto* a : actions) d = std::max(d, a->getDuration());
    s->actions_ = actions;
    s->done_.assign(actions.size(), false);
    retainAll(s->actions_);
    return finish(s, d);
}

Spawn::~Spawn() { releaseAll(actions_); }

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> c;
    for (auto* a : actions_) c.push_back(a->clone());
    return create(c);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> r;
    for (auto* a : actions_) {
        FiniteTimeAction* x = a->reverse();
        // As in Sequence, one child without a reverse makes the whole irreversible. The order is
        // kept, since the children run together.
        if (!x) return nullptr;
        r.push_back(x);
    }
    return create(r);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_.assign(actions_.size(), false);
    // The children all read their start values here, before one of them has changed the node.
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
    // Shared time in seconds, from which each child gets its own progress. With durations 1 and 2,
    // t = 0.75 gives T = 1.5: the first child is held at 1 and the second gets 0.75.
    const float T = t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        const float d = actions_[i]->getDuration();
        float local = d > 0.f ? T / d : 1.f;
        if (d > 0.f && local > 1.f && t <= 1.f) local = 1.f;
        // A finished child has had its update at 1 and is left alone, so a CallFunc in a spawn
        // fires once and not in each frame. If progress swings back below 1, the child is updated
        // again.
        if (done_[i] && local >= 1.f) continue;
        actions_[i]->update(local);
        done_[i] = local >= 1.f;
        // A child's callback may have stopped this spawn; the remaining children must not be
        // updated after that.
        if (target_ != target) return;
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner_ = action;
    action->retain();
    r->times_ = times;
    // With times 0 the duration is 0 and the inner action is never started.
    return finish(r, action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    innerRunning_ = false;
    // The first run starts here; update starts the later ones as it completes their predecessors.
    if (times_ > 0) {
        inner_->startWithTarget(target);
        innerRunning_ = true;
    }
}

void Repeat::stop() {
    // Between two runs, and after the last, the inner action has already been stopped, so the flag
    // keeps it from being stopped twice.
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    Node* target = target_;
    if (!target || times_ == 0) return;
    // Progress counted in runs: t = 0.625 with 4 runs gives 2.5, so two runs are completed and the
    // third is updated at 0.5.
    const float cycles = t * static_cast<float>(times_);
    // Complete every run the time has passed (all of them at t = 1, also for instant actions).
    while (done_ < times_ && (cycles + kTimeEpsilon >= static_cast<float>(done_ + 1) || t >= 1.f)) {
        inner_->update(1.f);
        inner_->stop();
        innerRunning_ = false;
        ++done_;
        if (target_ != target) return;
        if (done_ < times_) {
            // A new start reads the node again, which is why a repeated MoveBy goes on from where
            // the last run ended.
            inner_->startWithTarget(target);
            innerRunning_ = true;
        }
    }
    // The tolerance can complete a run slightly early, which leaves a tiny negative rest; the
    // lower bound turns it into 0.
    if (done_ < times_) inner_->update(std::max(0.f, cycles - static_cast<float>(done_)));
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->inner_ = action;
    action->retain();
    return finish(r, action->getDuration());
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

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

// Drives the inner action through step, not update, so the inner action keeps its own time and
// decides when a run is over.
void RepeatForever::step(float dt) {
    Node* target = target_;
    if (!target) return;
    inner_->step(dt);
    // A long step may hold several whole runs (bounded, for very short inner actions).
    for (int runs = 0; runs < 1000 && target_ == target && inner_->isDone(); ++runs) {
        // Time left over after the run: for a duration of 1 and an elapsed time of 1.3 it is 0.3.
        // Handing it to the next run keeps the loop from falling behind by part of a frame each
        // time. It must be read before the restart, which sets the elapsed time to 0.
        const float over = std::max(0.f, inner_->getElapsed() - inner_->getDuration());
        inner_->stop();
        inner_->startWithTarget(target);
        inner_->step(0.f);  // the first step of the new run, at time 0
        // With nothing left over, the new run simply waits for the next frame. The target check
        // ends the loop when a callback has stopped this action.
        if (over <= 0.f || target_ != target) break;
        // The zero step above has used up the first tick, so this time counts; as a first step it
        // would have been dropped.
        inner_->step(over);
    }
}

// ---- TargetedAction ----

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return nullptr;
    auto* a = new TargetedAction();
    a->forced_ = target;
    a->inner_ = action;
    action->retain();
    return finish(a, action->getDuration());
}

TargetedAction::~TargetedAction() {
    if (inner_) inner_->release();
}

// The clone acts on the same forced node, whatever node it is run on.
TargetedAction* TargetedAction::clone() const { return create(forced_.get(), inner_->clone()); }

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action works on forced_, while this action's own target remains the node it was
    // started on.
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

DelayTime* DelayTime::create(float d) { return finish(new DelayTime(), d); }

// ---- Moves ----

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->delta_ = delta;
    return finish(a, d);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // start_ is the origin of the path and previous_ the position last written here; a difference
    // between previous_ and the node's position shows a move made elsewhere.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    const Vec2 cur = target_->getPosition();
    // Example with a delta of 100: at t = 0.1 the node is put at 10 and another action adds 5. At
    // t = 0.2 start_ becomes 5 and the node goes to 25, so two moves on one node add up.
    start_ += cur - previous_;  // someone else moved the node too: keep their part
    const Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveTo* MoveTo::create(float d, const Vec2& position) {
    auto* a = new MoveTo();
    a->end_ = position;
    return finish(a, d);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Once the delta is known, the update of MoveBy does the rest. Moves from elsewhere still
    // shift the path, so with them the node ends that much away from end_.
    delta_ = end_ - target->getPosition();
}

// ---- Scale ----

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->endX_ = sx;
    a->endY_ = sy;
    return finish(a, d);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->endX_ = sx;
    a->endY_ = sy;
    return finish(a, d);
}

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no inverse.
    if (endX_ == 0.f || endY_ == 0.f) return nullptr;
    return create(duration_, 1.f / endX_, 1.f / endY_);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // Here endX_ and endY_ are factors, not final scales: a start of 2 and a factor of 3 give a
    // delta of 4 and an end scale of 6.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// ---- Rotate ----

RotateTo* RotateTo::create(float d, float angle) {
    auto* a = new RotateTo();
    a->end_ = Vec3(0, 0, angle);
    return finish(a, d);
}

RotateTo* RotateTo::create(float d, const Vec3& angles) {
    auto* a = new RotateTo();
    a->end_ = angles;
    a->is3D_ = true;
    return finish(a, d);
}

// The overload is chosen by is3D_, so that a clone of a flat rotation still leaves x and y alone.
RotateTo* RotateTo::clone() const { return is3D_ ? create(duration_, end_) : create(duration_, end_.z); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Vec3 cur = target->getRotation3D();
    // Brought within one turn first, because shortestDelta corrects by one turn only. A node at
    // 370 turning to 350 starts at 10 and gets a delta of -20; it ends at -10, the same direction
    // as 350.
    start_ = Vec3(normalizeAngle(cur.x), normalizeAngle(cur.y), normalizeAngle(cur.z));
    delta_ = Vec3(is3D_ ? shortestDelta(start_.x, end_.x) : 0.f, is3D_ ? shortestDelta(start_.y, end_.y) : 0.f,
                  shortestDelta(start_.z, end_.z));
    // A flat rotation writes x and y back with a delta of 0, so they need their raw values here or
    // the first update would change them.
    if (!is3D_) start_.x = cur.x, start_.y = cur.y;
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation3D(Vec3(start_.x + delta_.x * t, start_.y + delta_.y * t, start_.z + delta_.z * t));
}

RotateBy* RotateBy::create(float d, float angle) {
    auto* a = new RotateBy();
    a->delta_ = Vec3(0, 0, angle);
    return finish(a, d);
}

RotateBy* RotateBy::create(float d, const Vec3& deltas) {
    auto* a = new RotateBy();
    a->delta_ = deltas;
    a->is3D_ = true;
    return finish(a, d);
}

RotateBy* RotateBy::clone() const { return is3D_ ? create(duration_, delta_) : create(duration_, delta_.z); }

RotateBy* RotateBy::reverse() const {
    return is3D_ ? create(duration_, Vec3(-delta_.x, -delta_.y, -delta_.z)) : create(duration_, -delta_.z);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start angle isn't normalized and the delta isn't shortened, so a delta of 720 makes two
    // full turns.
    start_ = target->getRotation3D();
}

void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotation3D(Vec3(start_.x + delta_.x * t, start_.y + delta_.y * t, start_.z + delta_.z * t));
}

// ---- Skew ----

SkewTo* SkewTo::create(float d, float sx, float sy) {
    auto* a = new SkewTo();
    a->endX_ = sx;
    a->endY_ = sy;
    return finish(a, d);
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void SkewTo::update(float t) {
    if (!target_) return;
    target_->setSkewX(startX_ + deltaX_ * t);
    target_->setSkewY(startY_ + deltaY_ * t);
}

SkewBy* SkewBy::create(float d, float dx, float dy) {
    auto* a = new SkewBy();
    a->byX_ = dx;
    a->byY_ = dy;
    return finish(a, d);
}

void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    // The deltas don't depend on the start skew, so a repeated SkewBy adds the same amount in each
    // run.
    deltaX_ = byX_;
    deltaY_ = byY_;
    endX_ = startX_ + byX_;
    endY_ = startY_ + byY_;
}

// ---- Jump ----

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->delta_ = delta;
    a->height_ = height;
    // A negative count becomes 0, which keeps frac at 0 and leaves a straight move.
    a->jumps_ = jumps < 0 ? 0 : jumps;
    return finish(a, d);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Position within the current jump. The arc 4 * frac * (1 - frac) is 0 at both ends and 1 in
    // the middle: with 2 jumps and a height of 50, t = 0.25 gives frac 0.5 and a lift of 50. At t
    // = 1 frac is 0 again, so the node lands exactly on the delta.
    const float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
    const float y = height_ * 4.f * frac * (1.f - frac) + delta_.y * t;
    const float x = delta_.x * t;
    const Vec2 cur = target_->getPosition();
    // Takes over moves made elsewhere, as MoveBy does.
    start_ += cur - previous_;
    const Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

JumpTo* JumpTo::create(float d, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = jumps < 0 ? 0 : jumps;
    return finish(a, d);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Comes after the base start, which has set start_ to the same position, so start_ plus the
    // delta is the wanted end.
    delta_ = end_ - target->getPosition();
}

// ---- Bezier ----

namespace {
// Cubic Bezier for one coordinate: the weights add up to 1, t = 0 gives a and t = 1 gives d, while
// b and c pull the curve without lying on it in general.
float bezierAt(float a, float b, float c, float d, float t) {
    const float u = 1.f - t;
    return u * u * u * a + 3.f * t * u * u * b + 3.f * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    auto* a = new BezierBy();
    a->config_ = c;
    return finish(a, d);
}

BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    // The control points swap places and are measured from the old end, which is the new origin.
    // Points (0, 50) and (100, 50) with end (100, 0) become (0, 50) and (-100, 50) with end (-100,
    // 0).
    r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    r.endPosition = -config_.endPosition;
    return create(duration_, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const float x = bezierAt(0.f, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t);
    const float y = bezierAt(0.f, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t);
    const Vec2 cur = target_->getPosition();
    start_ += cur - previous_;
    const Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    auto* a = new BezierTo();
    a->absolute_ = c;
    return finish(a, d);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    const Vec2 s = target->getPosition();
    // BezierBy works with offsets from the start, so the absolute points are converted here.
    // absolute_ stays as given, so a later start from another position converts correctly again.
    config_.controlPoint1 = absolute_.controlPoint1 - s;
    config_.controlPoint2 = absolute_.controlPoint2 - s;
    config_.endPosition = absolute_.endPosition - s;
}

// ---- Splines ----

Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
    const float t2 = t * t, t3 = t2 * t;
    // The curve goes from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the tangents, which s
    // scales. A tension of 1 makes s 0 and the segment straight.
    const float s = (1.f - tension) / 2.f;
    const float b1 = s * ((-t3 + (2.f * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2.f * t3 - 3.f * t2 + 1.f);
    const float b3 = s * (t3 - 2.f * t2 + t) + (-2.f * t3 + 3.f * t2);
    const float b4 = s * (t3 - t2);
    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

CardinalSplineTo* CardinalSplineTo::create(float d, const std::vector<Vec2>& points, float tension) {
    if (points.empty()) {
        logError("CardinalSpline: no points");
        return nullptr;
    }
    auto* a = new CardinalSplineTo();
    a->points_ = points;
    a->tension_ = tension;
    return finish(a, d);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    std::vector<Vec2> r(points_.rbegin(), points_.rend());
    return create(duration_, r, tension_);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Share of progress per segment: 5 points have 4 segments, so 0.25. A single point has none,
    // and 1 avoids dividing by zero.
    deltaT_ = points_.size() > 1 ? 1.f / static_cast<float>(points_.size() - 1) : 1.f;
    previous_ = target->getPosition();
    accumulated_ = Vec2();
}

void CardinalSplineTo::update(float t) {
    if (!target_) return;
    const int n = static_cast<int>(points_.size());
    // Indexes past either end give the first or last point again, so the outer segments also have
    // the four points the formula needs.
    auto pt = [&](int i) { return points_[static_cast<size_t>(std::min(std::max(i, 0), n - 1))]; };
    int p;
    float lt;
    if (t >= 1.f) {
        // At the end the index clamps to the last point on both sides of the segment, which gives
        // that point exactly.
        p = n - 1;
        lt = 1.f;
    } else {
        // Segment number and progress within it: with 5 points, t = 0.6 gives p = 2 and lt = 0.4,
        // between points_[2] and points_[3].
        p = static_cast<int>(t / deltaT_);
        lt = (t - deltaT_ * static_cast<float>(p)) / deltaT_;
    }
    const Vec2 v = n == 1 ? points_[0] : cardinalSplineAt(pt(p - 1), pt(p), pt(p + 1), pt(p + 2), tension_, lt);
    // The points are absolute, so at t = 0 the node is put on the first point, wherever it was
    // before.
    place(v);
}

void CardinalSplineTo::place(const Vec2& p) {
    // Keep what other actions moved the node by since the last step.
    const Vec2 cur = target_->getPosition();
    // Kept as a separate sum, since p is computed from the point list in each update and knows
    // nothing of outside moves.
    accumulated_ += cur - previous_;
    const Vec2 np = p + accumulated_;
    target_->setPosition(np);
    previous_ = np;
}

CardinalSplineBy* CardinalSplineBy::create(float d, const std::vector<Vec2>& points, float tension) {
    if (points.empty()) {
        logError("CardinalSpline: no points");
        return nullptr;
    }
    auto* a = new CardinalSplineBy();
    a->points_ = points;
    a->tension_ = tension;
    return finish(a, d);
}

CardinalSplineBy* CardinalSplineBy::reverse() const {
    // The same path backwards, relative to where it ends.
    std::vector<Vec2> r;
    // The list can't be empty, because create refuses that. Points (0, 0), (50, 0) and (100, 50)
    // become (0, 0), (-50, -50) and (-100, -50).
    const Vec2 last = points_.back();
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) r.push_back(*it - last);
    return create(duration_, r, tension_);
}

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    start_ = target->getPosition();
}

// Shifts the relative point to where the node started; the base version then adds the outside
// moves.
void CardinalSplineBy::place(const Vec2& p) { CardinalSplineTo::place(p + start_); }

CatmullRomTo* CatmullRomTo::create(float d, const std::vector<Vec2>& points) {
    if (points.empty()) {
        logError("CatmullRom: no points");
        return nullptr;
    }
    auto* a = new CatmullRomTo();
    a->points_ = points;
    // The tension is fixed, which makes s in cardinalSplineAt 0.25.
    a->tension_ = 0.5f;
    return finish(a, d);
}

CatmullRomBy* CatmullRomBy::create(float d, const std::vector<Vec2>& points) {
    if (points.empty()) {
        logError("CatmullRom: no points");
        return nullptr;
    }
    auto* a = new CatmullRomBy();
    a->points_ = points;
    a->tension_ = 0.5f;
    return finish(a, d);
}

// ---- Fades and tints ----

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->to_ = opacity;
    return finish(a, d);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float v = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    // An overshooting ease can push the value out of range, and converting such a float to uint8_t
    // is undefined. The cast cuts off fractions: halfway from 0 to 255 is 127.
    v = clampf(v, 0.f, 255.f);
    target_->setOpacity(static_cast<uint8_t>(v));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    // Only the end is set; the fade begins at the opacity the node has when the action starts.
    a->to_ = 255;
    return finish(a, d);
}

FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->to_ = 0;
    return finish(a, d);
}

FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->to_ = Color3B(r, g, b);
    return finish(a, d);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    auto mix = [t](uint8_t a, uint8_t b) {
        // Clamped before the cast for the same reason as in FadeTo::update.
        return static_cast<uint8_t>(clampf(static_cast<float>(a) + (static_cast<float>(b) - a) * t, 0.f, 255.f));
    };
    target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return finish(a, d);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    auto add = [t](uint8_t a, int16_t d) {
        // Clamping can lose part of the change: 200 plus 100 stops at 255, and a later tint by
        // -100 then ends at 155, not at 200.
        return static_cast<uint8_t>(clampf(static_cast<float>(a) + static_cast<float>(d) * t, 0.f, 255.f));
    };
    target_->setColor(Color3B(add(from_.r, dr_), add(from_.g, dg_), add(from_.b, db_)));
}

// ---- Blink ----

Blink* Blink::create(float d, int times) {
    auto* a = new Blink();
    a->times_ = times < 0 ? 0 : times;
    return finish(a, d);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // An action stopped in a hidden phase must not leave the node hidden.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_ || times_ == 0) return;
    if (t >= 1.f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink is one slice, hidden in its first half and visible in the second. With 2 blinks
    // the slice is 0.5, so t = 0.1 hides the node and t = 0.3 shows it. The check for 0 above
    // protects this division.
    const float slice = 1.f / static_cast<float>(times_);
    const float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.f);
}

// ---- OrbitCamera ----

OrbitCamera* OrbitCamera::create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* a = new OrbitCamera();
    a->radius_ = radius;
    a->deltaRadius_ = deltaRadius;
    a->angleZ_ = angleZ;
    a->deltaAngleZ_ = deltaAngleZ;
    a->angleX_ = angleX;
    a->deltaAngleX_ = deltaAngleX;
    return finish(a, d);
}

OrbitCamera* OrbitCamera::clone() const {
    return create(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    currentRadius_ = radius_;
}

void OrbitCamera::update(float t) {
    if (!target_) return;
    currentRadius_ = radius_ + deltaRadius_ * t;
    // Read again in each update so that the z angle, which other actions may be changing, is
    // passed through untouched.
    const Vec3 r = target_->getRotation3D();
    target_->setRotation3D(Vec3(angleX_ + deltaAngleX_ * t, angleZ_ + deltaAngleZ_ * t, r.z));
}

}  // namespace engine
