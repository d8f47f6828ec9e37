/*
 * Advances animation entries on numbered tracks, crossfades between them and reports what happened
 * through listeners. update moves the track times and turns each stretch of time played into notes
 * in queue_; apply reads the resulting times and poses a skeleton, so it normally follows update.
 * Each track slot holds its current entry, which links forward to queued entries through next_ and
 * back to entries fading out through mixingFrom_. The calls that change tracks finish their
 * changes before drain runs the listeners, so a listener can safely call back into the state.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// More passes of a looping animation in one update are skipped (their notes are not reported).
constexpr int kMaxPassesPerUpdate = 64;

// Wraps t into 0 <= r < dur; dur must be above 0. fmod keeps the sign of t, so with dur 2 a time
// of -0.5 becomes 1.5. A tiny negative remainder plus dur can round to dur itself, which the last
// test turns into 0.
float passTime(float t, float dur) {
    float r = std::fmod(t, dur);
    if (r < 0) r += dur;
    if (r >= dur) r = 0;
    return r;
}

}  // namespace

void TrackEntry::setTrackTime(float t) {
    trackTime_ = t;
    // The next window then starts just after t instead of including time 0, and setAnimation
    // treats the entry as already shown, so it can be mixed from.
    firstWindow_ = false;
}

// Looping wraps and non-looping clamps: with start 1 and duration 2, track time 5 gives 1 + 1 = 2
// when looping and 1 + 2 = 3 when not. An empty range stays at its start.
static float animationTimeAt(const TrackEntry& e, float trackTime) {
    const float dur = e.getDuration(), start = e.getAnimationStart();
    if (dur <= 0) return start;
    if (e.getLoop()) return start + passTime(trackTime, dur);
    return start + std::min(dur, std::max(0.f, trackTime));
}

float TrackEntry::getAnimationTime() const { return animationTimeAt(*this, trackTime_); }

// ---- AnimationStateData ----

bool AnimationStateData::setMix(const std::string& from, const std::string& to, float duration) {
    const SkeletalAnimation* a = data_.findAnimation(from);
    const SkeletalAnimation* b = data_.findAnimation(to);
    if (!a || !b) {
        return GD_FAIL("skeleton %s: cannot mix %s to %s: no such animation", data_.name.c_str(),
                       from.c_str(), to.c_str());
    }
    setMix(a, b, duration);
    return true;
}

void AnimationStateData::setMix(const SkeletalAnimation* from, const SkeletalAnimation* to, float duration) {
    // The pair is ordered, so a mix from a to b says nothing about b to a.
    mixes_[std::make_pair(from, to)] = duration < 0 ? 0 : duration;
}

float AnimationStateData::getMix(const SkeletalAnimation* from, const SkeletalAnimation* to) const {
    auto it = mixes_.find(std::make_pair(from, to));
    // A stored 0 counts as set and wins over the default.
    return it == mixes_.end() ? defaultMix_ : it->second;
}

// ---- AnimationState ----

AnimationState::~AnimationState() = default;  // listeners are not called: their owners may be going too

bool AnimationState::trackOk(int track) const {
    if (track >= 0 && track < kMaxTracks) return true;
    return GD_FAIL("skeleton %s: track %d is outside 0..%d", data_.getSkeletonData().name.c_str(), track,
                   kMaxTracks - 1);
}

// The entry returned may still be waiting out its delay.
TrackEntry* AnimationState::getCurrent(int track) const {
    return track >= 0 && size_t(track) < tracks_.size() ? tracks_[size_t(track)].get() : nullptr;
}

// Returns an owning raw pointer, which each caller hands to RefPtr::adopt.
TrackEntry* AnimationState::newEntry(int track, SkeletalAnimation* animation, bool loop) {
    auto* e = new TrackEntry();
    e->track_ = track;
    e->animation_ = animation;
    e->loop_ = loop;
    e->animationEnd_ = animation->getDuration();
    return e;
}

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    SkeletalAnimation* a = data_.getSkeletonData().findAnimation(name);
    if (!a) {
        logError("skeleton %s has no animation \"%s\"", data_.getSkeletonData().name.c_str(), name.c_str());
        return nullptr;
    }
    return setAnimation(track, a, loop);
}

TrackEntry* AnimationState::setAnimation(int track, SkeletalAnimation* animation, bool loop) {
    if (!animation || !trackOk(track)) return nullptr;
    if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
    auto entry = RefPtr<TrackEntry>::adopt(newEntry(track, animation, loop));
    // This reference keeps the old entry alive after its slot is overwritten below.
    RefPtr<TrackEntry> cur = tracks_[size_t(track)];
    if (cur) {
        disposeQueued(cur.get());
        queue(Note::Interrupt, cur.get());
        queue(Note::End, cur.get());
        // Example: B is mixing in from A when C replaces it before any update. C then takes over A
        // with B's mix time and duration, and only B is disposed.
        if (cur->firstWindow_) {
            // Replaced before it was ever shown: nothing to mix from; its own mix carries on.
            entry->mixingFrom_ = cur->mixingFrom_;
            entry->mixTime_ = cur->mixTime_;
            entry->mixDuration_ = cur->mixDuration_;
            cur->mixingFrom_.reset();
            queue(Note::Dispose, cur.get());
        } else {
            entry->mixDuration_ = data_.getMix(cur->animation_, animation);
            if (entry->mixDuration_ > 0) {
                entry->mixingFrom_ = cur;
            } else {
                disposeChain(cur.get());
            }
        }
    }
    tracks_[size_t(track)] = entry;
    entry->started_ = true;
    queue(Note::Start, entry.get());
    // When called from a listener this returns at once, and the drain already running delivers the
    // new notes.
    drain();
    // A listener may have cleared or replaced it already: then it is gone.
    return entry->getReferenceCount() > 1 ? entry.get() : nullptr;
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay) {
    SkeletalAnimation* a = data_.getSkeletonData().findAnimation(name);
    if (!a) {
        logError("skeleton %s has no animation \"%s\"", data_.getSkeletonData().name.c_str(), name.c_str());
        return nullptr;
    }
    return addAnimation(track, a, loop, delay);
}

TrackEntry* AnimationState::addAnimation(int track, SkeletalAnimation* animation, bool loop, float delay) {
    if (!animation || !trackOk(track)) return nullptr;
    if (tracks_.size() <= size_t(track)) tracks_.resize(size_t(track) + 1);
    TrackEntry* last = tracks_[size_t(track)].get();
    if (!last) {
        if (delay <= 0) return setAnimation(track, animation, loop);
        auto entry = RefPtr<TrackEntry>::adopt(newEntry(track, animation, loop));
        entry->delay_ = delay;
        // The entry is current but not started; update counts the delay down and then queues
        // Start.
        tracks_[size_t(track)] = entry;
        return entry.get();
    }
    while (last->next_) last = last->next_.get();
    last->next_ = RefPtr<TrackEntry>::adopt(newEntry(track, animation, loop));
    TrackEntry* e = last->next_.get();
    // Counts from the end of the previous entry's first pass: duration 2 and delay -0.5 give a
    // takeover at 1.5. A delay of -3 would give -1, which is raised to 0 below.
    if (delay <= 0) delay += last->getDuration();
    e->delay_ = delay < 0 ? 0 : delay;
    // Looked up now, so a later setMix does not change entries already queued.
    e->mixDuration_ = data_.getMix(last->animation_, animation);
    return e;
}

void AnimationState::clearTrack(int track) {
    TrackEntry* cur = getCurrent(track);
    if (!cur) return;
    RefPtr<TrackEntry> keep(cur);
    disposeQueued(cur);
    queue(Note::End, cur);
    disposeChain(cur);
    // Emptied before the notes go out, so a listener sees a free track and may set a new animation
    // on it.
    tracks_[size_t(track)].reset();
    drain();
}

void AnimationState::clearTracks() {
    // Inside a listener the flag is already set and must stay set; the outer drain then delivers
    // these notes.
    const bool outer = !draining_;
    draining_ = true;  // one delivery after all tracks are cleared
    for (size_t i = 0; i < tracks_.size(); ++i) clearTrack(int(i));
    tracks_.clear();
    if (outer) {
        draining_ = false;
        drain();
    }
}

// Cuts the list link by link, so a disposed entry that a listener retains does not keep the later
// ones alive.
void AnimationState::disposeQueued(TrackEntry* e) {
    RefPtr<TrackEntry> n = e->next_;
    e->next_.reset();
    while (n) {
        queue(Note::Dispose, n.get());
        RefPtr<TrackEntry> after = n->next_;
        n->next_.reset();
        n = after;
    }
}

// Goes from the newest entry to the oldest, cutting each link after queuing its note.
void AnimationState::disposeChain(TrackEntry* e) {
    RefPtr<TrackEntry> cur(e);
    while (cur) {
        queue(Note::Dispose, cur.get());
        RefPtr<TrackEntry> from = cur->mixingFrom_;
        cur->mixingFrom_.reset();
        cur = from;
    }
}

// Fraction of the incoming entry: 0.1 s into a 0.4 s mix gives 0.25. Without a mix it is 1, which
// also avoids dividing by zero.
float AnimationState::mixAlpha(const TrackEntry* e) {
    if (!e->mixingFrom_ || e->mixDuration_ <= 0) return 1.f;
    const float a = e->mixTime_ / e->mixDuration_;
    return a >= 1 ? 1.f : a;
}

void AnimationState::update(float dt) {
    dt *= timeScale_;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        RefPtr<TrackEntry> cur = tracks_[i];
        if (!cur) continue;
        float stateDt = dt;  // state time still to play on this track
        if (cur->delay_ > 0) {
            cur->delay_ -= stateDt;
            if (cur->delay_ > 0) continue;
            // The overshoot is played in this same update: delay 0.1 with a step of 0.25 leaves
            // 0.15.
            stateDt = -cur->delay_;
            cur->delay_ = 0;
        }
        if (!cur->started_) {
            cur->started_ = true;
            queue(Note::Start, cur.get());
        }
        advanceMixingFrom(cur.get(), stateDt);
        // One step may pass through several short or zero-delay entries; the hop limit bounds the
        // work.
        for (int hops = 0; cur && hops < 1024; ++hops) {
            const float delta = stateDt * cur->timeScale_;
            TrackEntry* next = cur->next_.get();
            const float target = cur->trackTime_ + delta;
            // An entry playing backwards does not hand over to the next one.
            if (!next || delta < 0 || target < next->delay_) {
                advance(cur.get(), delta);
                break;
            }
            // The queued entry takes over at its delay; the rest of the step is played by it.
            const float switchAt = next->delay_;
            advance(cur.get(), switchAt - cur->trackTime_);
            // Converts the unused track time back to state time, since the next entry has its own
            // scale. At scale 2, a step of 0.5 from 1.5 reaches 2.5; a switch at 2 leaves 0.5 / 2
            // = 0.25.
            stateDt = cur->timeScale_ != 0 ? (target - switchAt) / cur->timeScale_ : 0.f;
            RefPtr<TrackEntry> n(next);
            cur->next_.reset();
            // From here on a positive delay would mean "not playing yet" to update and apply.
            n->delay_ = 0;
            queue(Note::End, cur.get());
            if (n->mixDuration_ > 0) {
                n->mixingFrom_ = cur;
            } else {
                disposeChain(cur.get());
            }
            tracks_[i] = n;
            n->started_ = true;
            queue(Note::Start, n.get());
            // Entries queued after the one that ended now follow the new one.
            cur = n;
        }
    }
    drain();
}

// Recurses first, so the oldest mix in the chain advances before the newer ones. Track time is
// scaled by the entry, but mix time runs on state time. No window is reported, which is why
// entries fading out stay silent.
void AnimationState::advanceMixingFrom(TrackEntry* to, float dt) {
    TrackEntry* from = to->mixingFrom_.get();
    if (!from) return;
    advanceMixingFrom(from, dt);
    from->trackTime_ += dt * from->timeScale_;
    from->firstWindow_ = false;
    to->mixTime_ += dt;
    if (to->mixTime_ >= to->mixDuration_) {
        // Resetting the link could free the entry before disposeChain uses it.
        RefPtr<TrackEntry> keep(from);
        to->mixingFrom_.reset();
        disposeChain(from);
    }
}

void AnimationState::advance(TrackEntry* e, float delta) {
    const float from = e->trackTime_;
    e->trackTime_ += delta;
    reportWindow(e, from, e->trackTime_);
    // Cleared only after reportWindow has read it.
    e->firstWindow_ = false;
}

// Reports the stretch from t0 to t1 with t0 excluded and t1 included, so neighbouring updates do
// not fire a key twice. The first window also includes its starting time and is reported even when
// no time passed, which lets keys at time 0 fire.
void AnimationState::reportWindow(TrackEntry* e, float t0, float t1) {
    const bool first = e->firstWindow_;
    if (!first && t0 == t1) return;
    SkeletalAnimation* anim = e->animation_;
    const float dur = e->getDuration(), start = e->animationStart_;
    const auto& eventTimelines = anim->getEventTimelines();
    // Custom timelines: one window in animation time, with the passes it crossed and its direction.
    if (!anim->getWindowTimelines().empty()) {
        TimeWindow w;
        w.previousTime = first ? -1.f : animationTimeAt(*e, t0);
        w.currentTime = animationTimeAt(*e, t1);
        w.start = start;
        w.end = start + dur;
        w.backward = t1 < t0;
        if (e->loop_ && dur > 0) {
            // The pass index the same way animationTimeAt finds the time inside the pass.
            auto pass = [dur](float t) { return std::round((t - passTime(t, dur)) / dur); };
            // With duration 2, going from 1 to 5 moves from pass 0 to pass 2, giving 2 wraps.
            // Rounding absorbs float error in the division.
            const float n = std::fabs(pass(t1) - pass(t0));
            w.wraps = n > float(kMaxPassesPerUpdate) ? kMaxPassesPerUpdate : int(n);
        }
        for (Timeline* t : anim->getWindowTimelines()) t->fireWindow(w, scratch_);
        scratch_.clear();
    }
    // p and c are relative to the animation start. A p outside the range, -1 going forwards or dur
    // + 1 going backwards, makes the first key of the pass count.
    auto events = [&](float p, float c) {
        scratch_.clear();
        for (EventTimeline* t : eventTimelines) t->fire(start + p, start + c, scratch_);
        for (SkeletonEvent& ev : scratch_) queue_.push_back({Note::Event, e, std::move(ev)});
        scratch_.clear();
    };
    // SkeletalAnimation times below are relative to the animation start.
    if (!e->loop_ || dur <= 0) {
        const float c0 = std::min(dur, std::max(0.f, t0)), c1 = std::min(dur, std::max(0.f, t1));
        if (t1 >= t0) {
            if (first || c1 > c0) events(first ? -1.f : c0, c1);
            // Fires once, on the step that reaches the end: with duration 2, 1.9 to 2.1 completes,
            // while 2.1 to 2.3 does not. An entry of zero length completes in its first window.
            if ((first || t0 < dur) && t1 >= dur) queue(Note::Complete, e);
        } else {
            if (c1 < c0) events(c0, c1);
            if (t0 > 0 && t1 <= 0) queue(Note::Complete, e);
        }
        return;
    }
    if (t1 >= t0) {
        // Walks pass by pass. With duration 2, going from 1.5 to 4.5 reports 1.5 to 2, a whole
        // pass, then up to 0.5, with two Completes.
        float k = std::floor(std::max(t0, 0.f) / dur);
        float prev = first ? -1.f : t0 - k * dur;
        // Beyond the limit it jumps to the pass holding t1; the passes skipped get neither events
        // nor Complete.
        if (t1 / dur - k > kMaxPassesPerUpdate) {
            k = std::floor(t1 / dur);
            prev = -1.f;
        }
        for (int guard = 0; guard <= kMaxPassesPerUpdate + 1; ++guard) {
            const float passEnd = (k + 1) * dur;
            if (t1 >= passEnd) {
                events(prev, dur);
                queue(Note::Complete, e);
                k += 1;
                prev = -1.f;  // the next pass starts with its time 0 included
            } else {
                events(prev, t1 - k * dur);
                break;
            }
        }
    } else {
        // ceil - 1 puts a time exactly on a boundary into the pass below it, the one about to be
        // played backwards. With duration 2, going from 2.5 to 1.5 starts in pass 1 at 0.5, runs
        // to 0, completes, then plays pass 0 from its end down to 1.5.
        float k = std::ceil(t0 / dur) - 1;
        float prev = first ? dur + 1 : t0 - k * dur;
        if (k - t1 / dur > kMaxPassesPerUpdate) {
            k = std::ceil(t1 / dur) - 1;
            prev = dur + 1;
        }
        for (int guard = 0; guard <= kMaxPassesPerUpdate + 1; ++guard) {
            const float passStart = k * dur;
            if (t1 <= passStart) {
                events(prev, 0);
                queue(Note::Complete, e);
                k -= 1;
                prev = dur + 1;  // the pass below starts with its end included
            } else {
                events(prev, t1 - k * dur);
                break;
            }
        }
    }
}

namespace {

// Puts one property back to the setup pose.
void resetProperty(Skeleton& sk, int id) {
    // The id holds the kind above the low 24 bits and a bone or slot index in them: (4 << 24) | 3
    // is the colour of slot 3.
    const int kind = id >> 24, index = id & 0xFFFFFF;
    if (kind <= 3) {
        if (size_t(index) >= sk.getBones().size()) return;
        Bone& b = sk.getBones()[size_t(index)];
        const BoneData& d = b.getData();
        switch (kind) {
            case 0: b.rotation = d.rotation; break;
            case 1: b.x = d.x; b.y = d.y; break;
            case 2: b.scaleX = d.scaleX; b.scaleY = d.scaleY; break;
            default: b.shearX = d.shearX; b.shearY = d.shearY; break;
        }
        return;
    }
    // Handled before the slot range check because draw order concerns the whole skeleton, not one
    // index.
    if (kind == 6) {
        for (size_t i = 0; i < sk.getSlots().size(); ++i) sk.getDrawOrder()[i] = &sk.getSlots()[i];
        return;
    }
    if (size_t(index) >= sk.getSlots().size()) return;
    Slot& s = sk.getSlots()[size_t(index)];
    if (kind == 4) {
        s.color = s.getData().color;
    } else if (kind == 5) {
        const std::string& n = s.getData().attachmentName;
        s.setAttachment(n.empty() ? nullptr : sk.getAttachment(index, n));
    }
}

}  // namespace

// Resets the keyed properties first and then poses the tracks in rising order, so the result does
// not build on the previous call's pose. Entries still in their delay take no part.
void AnimationState::apply(Skeleton& skeleton) {
    // What is keyed now, and what was keyed last time, starts from the setup pose.
    touched_.clear();
    for (const auto& t : tracks_)
        for (TrackEntry* e = t.get(); e && e->delay_ <= 0; e = e->mixingFrom_.get()) {
            const std::vector<int>& p = e->animation_->getProperties();
            touched_.insert(touched_.end(), p.begin(), p.end());
        }
    // Sorting lets unique drop repeats and is required by the binary search below.
    std::sort(touched_.begin(), touched_.end());
    touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
    for (int id : touched_) resetProperty(skeleton, id);
    // A property keyed last time but no longer keyed goes back once; after the swap it is in
    // neither list, so the caller's own value then holds.
    for (int id : lastTouched_)
        if (!std::binary_search(touched_.begin(), touched_.end(), id)) resetProperty(skeleton, id);
    lastTouched_.swap(touched_);

    for (const auto& t : tracks_) {
        TrackEntry* cur = t.get();
        if (!cur || cur->delay_ > 0) continue;
        // The outgoing poses go down first, so the current entry blends over them.
        if (cur->mixingFrom_) applyMixingFrom(cur, skeleton);
        const float w = mixAlpha(cur) * cur->alpha_;
        const float time = cur->getAnimationTime();
        for (Timeline* tl : cur->animation_->getPoseTimelines()) tl->pose(skeleton, time, w);
    }
}

// Needs to->mixingFrom_ to be set, which both callers check. Recurses so that the oldest entry is
// posed first.
void AnimationState::applyMixingFrom(TrackEntry* to, Skeleton& skeleton) {
    TrackEntry* from = to->mixingFrom_.get();
    if (from->mixingFrom_) applyMixingFrom(from, skeleton);
    const float a = mixAlpha(to);
    const float time = from->getAnimationTime();
    for (Timeline* tl : from->animation_->getPoseTimelines()) {
        const bool both = to->animation_->hasProperty(tl->getPropertyId());
        if (tl->isDiscrete()) {
            // The new animation sets it anyway; otherwise the old value holds for the first half.
            if (!both && (1 - a) * from->alpha_ >= 0.5f) tl->pose(skeleton, time, 1);
            continue;
        }
        // For a shared property the old pose goes in without the fade, since the new one is then
        // laid over it with weight a. At a = 0.25 an old-only property gets 0.75; fading a shared
        // one as well would let the setup pose show through mid-mix.
        tl->pose(skeleton, time, (both ? 1.f : 1.f - a) * from->alpha_);
    }
}

// Only the outermost call delivers. The loop rereads the queue size each time, so notes added by
// listeners are handled in the same run, after those already waiting.
void AnimationState::drain() {
    if (draining_) return;
    draining_ = true;
    for (size_t i = 0; i < queue_.size(); ++i) {
        // Copied out: a listener may queue more (the vector may grow).
        Queued q = queue_[i];
        TrackEntry* e = q.entry.get();
        auto call = [e](const Listener& a, const Listener& b) {
            if (a) a(e);
            if (b) b(e);
        };
        switch (q.note) {
            case Note::Start: call(e->onStart_, onStart_); break;
            case Note::Interrupt: call(e->onInterrupt_, onInterrupt_); break;
            case Note::End: call(e->onEnd_, onEnd_); break;
            case Note::Complete: call(e->onComplete_, onComplete_); break;
            case Note::Dispose: {
                // Moved out so that the entry drops the listener, and whatever it captured, once
                // this call is over.
                Listener own = std::move(e->onDispose_);
                call(own, onDispose_);
                // A disposed entry keeps no listeners (they may hold what owns the state).
                e->onStart_ = e->onInterrupt_ = e->onEnd_ = e->onComplete_ = nullptr;
                e->onEvent_ = nullptr;
                break;
            }
            case Note::Event:
                if (e->onEvent_) e->onEvent_(e, q.event);
                if (onEvent_) onEvent_(e, q.event);
                break;
        }
    }
    // Releases the notes' references; an entry held nowhere else is freed here.
    queue_.clear();
    draining_ = false;
}

}  // namespace engine
