/*
 * Runs callbacks once per pass: first the updates, sorted by priority, then the interval timers,
 * grouped by target. Vectors own the entries, and two maps find the live ones by target address.
 * Removal only marks an entry dead; a vector shrinks while no pass is walking it, which inUpdates_
 * and inTimers_ tell. An update scheduled during the update pass waits in pendingUpdates_ until
 * that pass ends.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"

namespace engine {
namespace {
// Tolerance on timer intervals, so that a 0.5 s timer fires on the 30th pass of 1/60 s.
constexpr double kTimerEpsilon = 1e-6;
}  // namespace

Scheduler::Scheduler() = default;

void Scheduler::runOnMainThread(std::function<void()> fn) { MainThreadQueue::getInstance().post(std::move(fn)); }
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback fn, Ref* ref) {
    if (!target || !fn) return;
    auto it = updateByTarget_.find(target);
    if (it != updateByTarget_.end() && !it->second->dead) {
        UpdateEntry* e = it->second;
        if (e->priority == priority) {
            // The same priority keeps the entry and its place among equals. If a running callback
            // replaces itself, fn is empty at this moment, and filling it stops the pass from
            // putting the old one back.
            e->fn = std::move(fn);
            e->paused = paused;
            return;
        }
        // Re-file under the new priority.
        e->dead = true;
        e->fn = nullptr;
        ++deadUpdates_;
        updateByTarget_.erase(it);
    }
    auto e = std::make_unique<UpdateEntry>(UpdateEntry{{}, target, ref, priority, paused, false, nextOrder_++, std::move(fn)});
    updateByTarget_[target] = e.get();
    if (inUpdates_) {
        // An insert into updates_ would shift the entries under the index of the running pass.
        pendingUpdates_.push_back(std::move(e));
        return;
    }
    // Dead entries keep their priority and order until swept, so the list stays sorted and the
    // search holds.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), e, [](const auto& a, const auto& b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
    updates_.insert(pos, std::move(e));
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = updateByTarget_.find(target);
    if (it == updateByTarget_.end()) return;
    it->second->dead = true;
    it->second->fn = nullptr;  // drops captures now; a running callback keeps its own copy alive
    updateByTarget_.erase(it);
    ++deadUpdates_;
    if (!inUpdates_) compactUpdates(false);
}

bool Scheduler::isUpdateScheduled(void* target) const { return updateByTarget_.count(target) != 0; }

void Scheduler::compactUpdates(bool all) {
    // Entries re-filed or dropped while pending are dead too, but were never in updates_.
    if (deadUpdates_ > 0 && (all || deadUpdates_ * 2 >= updates_.size())) {
        // With all false, 3 dead of 10 stay (6 < 10), while 5 dead of 10 are swept (10 >= 10).
        updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& e) { return e->dead; }),
                       updates_.end());
        deadUpdates_ = 0;
    }
    if (pendingUpdates_.empty()) return;
    for (auto& e : pendingUpdates_) {
        if (e->dead) continue;
        auto pos = std::upper_bound(updates_.begin(), updates_.end(), e, [](const auto& a, const auto& b) {
            return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
        });
        updates_.insert(pos, std::move(e));
    }
    pendingUpdates_.clear();
}

Scheduler::TimerTarget* Scheduler::findTimerTarget(const void* target) const {
    auto it = timersByTarget_.find(target);
    return it == timersByTarget_.end() ? nullptr : it->second;
}

void Scheduler::schedule(Callback fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key, Ref* ref) {
    if (!target || !fn) {
        logError("Scheduler: schedule \"%s\" needs a target and a callback", key.c_str());
        return;
    }
    if (key.empty()) {
        logError("Scheduler: schedule needs a key");
        return;
    }
    TimerTarget* tt = findTimerTarget(target);
    if (!tt) {
        // ref and paused are read only for a new record; a target that already has one keeps its
        // own, whatever later calls pass.
        auto n = std::make_unique<TimerTarget>();
        n->target = target;
        n->ref = ref;
        n->paused = paused;
        tt = n.get();
        timersByTarget_[target] = tt;
        timerTargets_.push_back(std::move(n));
    }
    for (auto& t : tt->timers) {
        if (!t->dead && t->key == key) {
            // Elapsed time is kept: with no delay pending, a timer 0.4 s into a 1 s interval that
            // is cut to 0.3 s fires on its next pass.
            t->interval = interval < 0.f ? 0.0 : interval;
            return;
        }
    }
    auto t = std::make_unique<Timer>();
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval < 0.f ? 0.0 : interval;
    t->delay = delay < 0.f ? 0.0 : delay;
    // A delay replaces the first interval: delay 2 and interval 0.5 are due at 2 s, then 2.5 s,
    // then 3 s.
    t->useDelay = delay > 0.f;
    t->repeat = repeat;
    tt->timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    TimerTarget* tt = findTimerTarget(target);
    if (!tt) return;
    for (auto& t : tt->timers)
        if (!t->dead && t->key == key) killTimer(tt, t.get());
    if (!inTimers_) compactTimers(false);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    TimerTarget* tt = findTimerTarget(target);
    if (!tt) return false;
    for (auto& t : tt->timers)
        if (!t->dead && t->key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    unscheduleUpdate(target);
    unscheduleTimersForTarget(target);
}

void Scheduler::unscheduleTimersForTarget(void* target) {
    TimerTarget* tt = findTimerTarget(target);
    if (!tt) return;
    // The whole record goes, so killTimer and its holed list are not needed. The timers are still
    // marked, as timerCount also walks records that await the sweep.
    for (auto& t : tt->timers) t->dead = true;
    forgetTimerTarget(tt);
    if (!inTimers_) compactTimers(false);
}

void Scheduler::unscheduleAll() {
    for (auto& e : updates_) {
        if (!e->dead) ++deadUpdates_;
        e->dead = true;
    }
    for (auto& e : pendingUpdates_) e->dead = true;
    updateByTarget_.clear();
    for (auto& tt : timerTargets_) {
        for (auto& t : tt->timers) t->dead = true;
        if (tt->dead) continue;
        tt->dead = true;
        ++deadTimerTargets_;
    }
    timersByTarget_.clear();  // one sweep, not a look-up per target
    if (!inUpdates_) compactUpdates(true);
    if (!inTimers_) compactTimers(true);
}

void Scheduler::killTimer(TimerTarget* tt, Timer* t) {
    t->dead = true;
    // Lists a target once, however many of its timers die before the sweep.
    if (!tt->holes) {
        tt->holes = true;
        holedTargets_.push_back(tt);
    }
}

void Scheduler::forgetTimerTarget(TimerTarget* tt) {
    // A target dropped and scheduled again before the sweep has a new record in the map; returning
    // here keeps the old record from erasing it.
    if (tt->dead) return;
    tt->dead = true;
    timersByTarget_.erase(tt->target);
    ++deadTimerTargets_;
}

void Scheduler::compactTimers(bool all) {
    // Must come before the sweep of timerTargets_: holedTargets_ has raw pointers to records which
    // that sweep may free, and targets emptied here join the dead count it tests.
    for (size_t k = 0; k < holedTargets_.size(); ++k) {
        TimerTarget* tt = holedTargets_[k];
        tt->timers.erase(std::remove_if(tt->timers.begin(), tt->timers.end(), [](const auto& t) { return t->dead; }),
                         tt->timers.end());
        tt->holes = false;
        if (tt->timers.empty()) forgetTimerTarget(tt);
    }
    holedTargets_.clear();
    if (deadTimerTargets_ == 0 || (!all && deadTimerTargets_ * 2 < timerTargets_.size())) return;
    timerTargets_.erase(
        std::remove_if(timerTargets_.begin(), timerTargets_.end(), [](const auto& tt) { return tt->dead; }),
        timerTargets_.end());
    deadTimerTargets_ = 0;
}

void Scheduler::pauseTarget(void* target) {
    auto it = updateByTarget_.find(target);
    if (it != updateByTarget_.end()) it->second->paused = true;
    if (TimerTarget* tt = findTimerTarget(target)) tt->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = updateByTarget_.find(target);
    if (it != updateByTarget_.end()) it->second->paused = false;
    if (TimerTarget* tt = findTimerTarget(target)) tt->paused = false;
}

// The update's flag decides when there is one. The timers' flag can differ, as each is first set
// from the paused argument of its own schedule call.
bool Scheduler::isTargetPaused(void* target) const {
    auto it = updateByTarget_.find(target);
    if (it != updateByTarget_.end()) return it->second->paused;
    if (TimerTarget* tt = findTimerTarget(target)) return tt->paused;
    return false;
}

size_t Scheduler::updateCount() const { return updateByTarget_.size(); }

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (auto& tt : timerTargets_)
        for (auto& t : tt->timers)
            if (!t->dead) ++n;
    return n;
}

void Scheduler::update(float rawDt) {
    // The scale is read once, so a callback that changes it affects the next pass.
    const float dt = rawDt * timeScale_;

    // 1. Per-frame updates by priority.
    inUpdates_ = true;
    for (size_t i = 0, n = updates_.size(); i < n; ++i) {
        // Big scenes do not fit the caches: fetch the next entries and their targets early.
        if (i + 8 < n) __builtin_prefetch(updates_[i + 8].get());
        if (i + 4 < n) __builtin_prefetch(updates_[i + 4]->ref);
        UpdateEntry* e = updates_[i].get();
        if (e->dead || e->paused) continue;
        RefPtr<Ref> hold(e->ref);
        // Taken out while it runs: the callback may replace or drop its own entry. It goes back when the
        // entry is still there and was not given another.
        Callback fn;
        fn.swap(e->fn);
        fn(dt);
        if (!e->dead && !e->fn) e->fn.swap(fn);
    }
    inUpdates_ = false;
    // Merges the pending updates before the timers run; from here on a timer callback inserts
    // straight into updates_.
    compactUpdates(true);

    // 2. Interval timers.
    inTimers_ = true;
    for (size_t i = 0, n = timerTargets_.size(); i < n; ++i) {
        TimerTarget* tt = timerTargets_[i].get();
        if (tt->dead || tt->paused) continue;
        RefPtr<Ref> hold(tt->ref);
        // The count is fixed up front, so timers added by a callback wait. dead and paused are
        // tested again at each step because a callback may drop or pause its own target.
        for (size_t k = 0, m = tt->timers.size(); k < m && !tt->dead && !tt->paused; ++k) {
            Timer* t = tt->timers[k].get();
            if (t->dead) continue;
            t->elapsed += dt;
            t->sinceLast += dt;
            const double due = t->useDelay ? t->delay : t->interval;
            if (t->elapsed + kTimerEpsilon < due) continue;
            // Keeps the remainder so that calls do not drift: interval 0.5 with passes of 0.2
            // fires at 0.6 and leaves 0.1, so the next call comes two passes later with since =
            // 0.4.
            t->elapsed -= due;
            if (t->elapsed > t->interval) t->elapsed = 0.0;  // a long frame does not make a burst of calls
            t->useDelay = false;
            const float since = static_cast<float>(t->sinceLast);
            t->sinceLast = 0.0;
            // fired counts the earlier calls: with repeat 2, last is false at 0 and 1 and true at
            // 2, which makes three calls.
            const bool last = t->repeat != kRepeatForever && t->fired >= t->repeat;
            ++t->fired;
            // Killed before its call, so the callback can schedule the same key again and get a
            // fresh timer.
            if (last) killTimer(tt, t);
            Callback fn = t->fn;  // the callback may unschedule (and so destroy) its own timer
            fn(since);
        }
    }
    inTimers_ = false;
    compactTimers(true);
}

}  // namespace engine
