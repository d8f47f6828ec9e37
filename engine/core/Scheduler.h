#pragma once
// The scheduler: per-frame updates with a priority and keyed interval timers, for any target.
//
// A target is any object address (a Node or a plain object). When the target is also a Ref, pass it as
// `ref`: the scheduler then holds a reference on it while its callbacks run, so a callback may remove
// (and so release) its own target safely. The scheduler never keeps a lasting reference: a Node
// unschedules everything of its own when it is destroyed; plain objects must do the same.
//
// One pass (update(dt)), in this order:
//   1. per-frame updates, lower priority first; equal priorities in the order they were scheduled;
//   2. interval timers, targets in the order they first scheduled, timers of a target in key order of
//      scheduling.
// Paused targets are skipped. Updates and timers added during a pass take part from the next pass on.
// Unscheduling (anything, also the running callback itself) is safe at any time, inside callbacks too.
//
// Timers: `interval` seconds between calls (0 = every pass); `repeat` further calls after the first
// (kRepeatForever = no end), so a timer fires repeat + 1 times; `delay` seconds before the first call
// (0 = the first call comes after one interval). A timer fires at most once per pass and is called with
// the time since its previous call. Scheduling a key that the target already has changes that timer's
// interval only (its callback, count and phase stay).
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/BulkFree.h"
#include "engine/base/PtrMap.h"

namespace engine {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max() - 1;
    static constexpr int kPrioritySystem = std::numeric_limits<int>::min();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Per-frame update. Scheduling again for the same target replaces the callback and priority.
    void scheduleUpdate(void* target, int priority, bool paused, Callback fn, Ref* ref = nullptr);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    void schedule(Callback fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key, Ref* ref = nullptr);
    void schedule(Callback fn, void* target, float interval, bool paused, const std::string& key,
                  Ref* ref = nullptr) {
        schedule(std::move(fn), target, interval, kRepeatForever, 0.f, paused, key, ref);
    }
    // The same for Ref targets (nodes): the reference while callbacks run is taken automatically.
    void scheduleUpdate(Ref* target, int priority, bool paused, Callback fn) {
        scheduleUpdate(static_cast<void*>(target), priority, paused, std::move(fn), target);
    }
    void schedule(Callback fn, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key) {
        schedule(std::move(fn), static_cast<void*>(target), interval, repeat, delay, paused, key, target);
    }
    void schedule(Callback fn, Ref* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(fn), static_cast<void*>(target), interval, kRepeatForever, 0.f, paused, key, target);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Drops the target's update and timers.
    void unscheduleAllForTarget(void* target);
    // Drops the target's timers (its update stays).
    void unscheduleTimersForTarget(void* target);
    // Drops everything.
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Multiplies every dt handed to callbacks (1 = normal speed).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

    // Runs fn on the main (GL) thread at the start of the next tick; safe from any thread
    // (the director's main-thread queue).
    static void runOnMainThread(std::function<void()> fn);

    size_t updateCount() const;
    size_t timerCount() const;

private:
    // Made when the target schedules (so it lies next to the target in memory, where a pass reads them
    // together); its memory goes back through BulkFree.
    struct UpdateEntry : BulkFreed {
        void* target;
        Ref* ref;
        int priority;
        bool paused;
        bool dead;
        uint64_t order;
        Callback fn;
    };
    struct Timer {
        std::string key;
        Callback fn;
        double interval;
        double elapsed = 0.0;
        double sinceLast = 0.0;
        double delay;
        unsigned repeat;
        unsigned fired = 0;
        bool useDelay;
        bool dead = false;
    };
    struct TimerTarget {
        void* target;
        Ref* ref;
        bool paused;
        bool dead = false;   // forgotten (no longer in timersByTarget_); dropped by the next sweep
        bool holes = false;  // has dead timers; listed in holedTargets_
        std::vector<std::unique_ptr<Timer>> timers;
    };
    struct TargetState {
        bool paused = false;
        bool hasState = false;
    };

    // Both sweeps drop dead entries all at once when `all` (after a pass, which walked them anyway), else
    // once the dead are half of the list, so that removing n entries one by one costs O(n) in all.
    void compactUpdates(bool all);
    void compactTimers(bool all);
    void killTimer(TimerTarget* tt, Timer* t);
    void forgetTimerTarget(TimerTarget* tt);
    TimerTarget* findTimerTarget(const void* target) const;

    std::vector<std::unique_ptr<UpdateEntry>> updates_;  // sorted by (priority, order)
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates_;
    PtrMap<const void*, UpdateEntry*> updateByTarget_;
    std::vector<std::unique_ptr<TimerTarget>> timerTargets_;  // in first-scheduled order
    PtrMap<const void*, TimerTarget*> timersByTarget_;
    std::vector<TimerTarget*> holedTargets_;
    size_t deadUpdates_ = 0;
    size_t deadTimerTargets_ = 0;
    uint64_t nextOrder_ = 0;
    float timeScale_ = 1.f;
    bool inUpdates_ = false;
    bool inTimers_ = false;
};

}  // namespace engine
