#pragma once
// Plays animations on tracks and mixes them.
//
// A track has a current entry and, behind it, entries queued with addAnimation. Each update advances
// the entries' track times (by dt x the state's time scale x the entry's time scale), starts queued
// entries when their delay is reached, and reports what happened; apply() then poses a skeleton from its
// setup pose, track 0 first, each higher track mixed over the result with its entry's alpha. Only what
// the animations key is posed: a property no applied animation keys keeps what the caller set (and goes
// back to the setup pose once, when the last animation keying it stops).
//
// Replacing a current entry crossfades from it when a mix duration is set for the pair (or a default):
// during the mix, properties that both animations key go from the old pose to the new one with the mix
// fraction; properties only the old one keys fade back to what lies below. The old entry keeps playing
// meanwhile but fires no more events or completions.
//
// Notifications, each to the entry's own listener and then to the state's:
//   start      the entry became the track's current entry and plays (after its delay)
//   interrupt  the entry was replaced (setAnimation) while current
//   end        the entry is no longer the current entry (replaced, cleared, or followed by a queued one)
//   dispose    the state let go of the entry (after end, and after any mix out)
//   complete   the animation reached its end: once for a non-looping entry, at every pass when looping
//              (its start when playing backwards)
//   event      an event key was passed; a key exactly on an update's time fires in that update, once
// They are delivered after the state finished the call that caused them, in the order they happened;
// a listener may set, add or clear animations. TrackEntry is reference counted: a listener that keeps
// an entry past the call retains it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {

class AnimationState;

class TrackEntry : public Ref {
public:
    using Listener = std::function<void(TrackEntry*)>;
    using EventListener = std::function<void(TrackEntry*, const SkeletonEvent&)>;

    int getTrackIndex() const { return track_; }
    SkeletalAnimation* getAnimation() const { return animation_; }
    bool getLoop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    // Seconds (of the state's time) before the entry plays; for a queued entry, the previous entry's
    // track time at which it takes over.
    float getDelay() const { return delay_; }
    void setDelay(float d) { delay_ = d; }
    // Seconds the entry has played (scaled by its time scale). Setting it jumps without reporting the
    // events or completions in between.
    float getTrackTime() const { return trackTime_; }
    void setTrackTime(float t);
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }
    float getAnimationStart() const { return animationStart_; }
    void setAnimationStart(float t) { animationStart_ = t; }
    float getAnimationEnd() const { return animationEnd_; }
    void setAnimationEnd(float t) { animationEnd_ = t; }
    // The length of one pass (animation end - start).
    float getDuration() const { return animationEnd_ > animationStart_ ? animationEnd_ - animationStart_ : 0.f; }
    // The animation time the pose is taken at.
    float getAnimationTime() const;
    // True once a non-looping entry has played to its end.
    bool isComplete() const { return trackTime_ >= getDuration(); }
    float getAlpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = a; }
    float getMixDuration() const { return mixDuration_; }
    void setMixDuration(float d) { mixDuration_ = d; }
    float getMixTime() const { return mixTime_; }
    // The entry being mixed out under this one, or null.
    TrackEntry* getMixingFrom() const { return mixingFrom_.get(); }
    // The entry queued after this one, or null.
    TrackEntry* getNext() const { return next_.get(); }

    void setStartListener(Listener fn) { onStart_ = std::move(fn); }
    void setInterruptListener(Listener fn) { onInterrupt_ = std::move(fn); }
    void setEndListener(Listener fn) { onEnd_ = std::move(fn); }
    void setDisposeListener(Listener fn) { onDispose_ = std::move(fn); }
    void setCompleteListener(Listener fn) { onComplete_ = std::move(fn); }
    void setEventListener(EventListener fn) { onEvent_ = std::move(fn); }

private:
    friend class AnimationState;
    TrackEntry() = default;

    int track_ = 0;
    SkeletalAnimation* animation_ = nullptr;
    bool loop_ = false;
    float delay_ = 0;
    float trackTime_ = 0;
    bool firstWindow_ = true;  // the next window includes time 0 (nothing played yet)
    bool started_ = false;
    float timeScale_ = 1;
    float animationStart_ = 0, animationEnd_ = 0;
    float alpha_ = 1;
    float mixDuration_ = 0, mixTime_ = 0;
    RefPtr<TrackEntry> mixingFrom_;
    RefPtr<TrackEntry> next_;
    Listener onStart_, onInterrupt_, onEnd_, onDispose_, onComplete_;
    EventListener onEvent_;
};

// Mix durations by pair of animations, and the default for other pairs.
class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : data_(data) {}
    const SkeletonData& getSkeletonData() const { return data_; }
    void setDefaultMix(float d) { defaultMix_ = d; }
    float getDefaultMix() const { return defaultMix_; }
    // False (logged) when either animation is unknown.
    bool setMix(const std::string& from, const std::string& to, float duration);
    void setMix(const SkeletalAnimation* from, const SkeletalAnimation* to, float duration);
    float getMix(const SkeletalAnimation* from, const SkeletalAnimation* to) const;

private:
    const SkeletonData& data_;
    float defaultMix_ = 0;
    std::map<std::pair<const SkeletalAnimation*, const SkeletalAnimation*>, float> mixes_;
};

class AnimationState {
public:
    static constexpr int kMaxTracks = 64;
    using Listener = TrackEntry::Listener;
    using EventListener = TrackEntry::EventListener;

    // The data must outlive the state.
    explicit AnimationState(const AnimationStateData& data) : data_(data) {}
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const AnimationStateData& getData() const { return data_; }
    void update(float dt);
    // Poses the skeleton; world transforms are left to the caller.
    void apply(Skeleton& skeleton);

    // Null (logged) for an unknown animation or a track outside 0..kMaxTracks-1.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* setAnimation(int track, SkeletalAnimation* animation, bool loop);
    // Queues after the track's last entry: it takes over `delay` seconds after that entry started, or,
    // for a delay of 0 or less, when that entry's pass ends plus the delay. On an empty track it plays
    // after `delay` seconds.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int track, SkeletalAnimation* animation, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();
    TrackEntry* getCurrent(int track) const;
    size_t getTrackCount() const { return tracks_.size(); }

    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }

    void setStartListener(Listener fn) { onStart_ = std::move(fn); }
    void setInterruptListener(Listener fn) { onInterrupt_ = std::move(fn); }
    void setEndListener(Listener fn) { onEnd_ = std::move(fn); }
    void setDisposeListener(Listener fn) { onDispose_ = std::move(fn); }
    void setCompleteListener(Listener fn) { onComplete_ = std::move(fn); }
    void setEventListener(EventListener fn) { onEvent_ = std::move(fn); }

private:
    enum class Note : uint8_t { Start, Interrupt, End, Dispose, Complete, Event };
    struct Queued {
        Note note;
        RefPtr<TrackEntry> entry;
        SkeletonEvent event;
    };

    TrackEntry* newEntry(int track, SkeletalAnimation* animation, bool loop);
    void queue(Note n, TrackEntry* e) { queue_.push_back({n, e, SkeletonEvent()}); }
    void drain();
    void disposeChain(TrackEntry* from);  // dispose notes for an entry and its mixing-from chain
    void disposeQueued(TrackEntry* e);    // for the entries queued after e
    void advance(TrackEntry* e, float delta);  // moves the track time and reports the window
    void reportWindow(TrackEntry* e, float from, float to);
    void advanceMixingFrom(TrackEntry* to, float dt);
    void applyMixingFrom(TrackEntry* to, Skeleton& skeleton);
    static float mixAlpha(const TrackEntry* e);
    bool trackOk(int track) const;

    const AnimationStateData& data_;
    std::vector<RefPtr<TrackEntry>> tracks_;
    std::vector<Queued> queue_;
    bool draining_ = false;
    float timeScale_ = 1;
    std::vector<SkeletonEvent> scratch_;
    std::vector<int> touched_, lastTouched_;  // properties posed by this and the last apply()
    Listener onStart_, onInterrupt_, onEnd_, onDispose_, onComplete_;
    EventListener onEvent_;
};

}  // namespace engine
