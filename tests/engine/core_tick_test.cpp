// The director's tick order, the main-thread queue, and the scheduler's timers.
#include <memory>
#include <thread>

#include "core_fixture.h"

namespace {
using namespace coretest;
using engine::Scheduler;

// An action that records its steps.
class RecordingAction : public engine::ActionInterval {
public:
    // The 100-second duration keeps the action running through the few ticks of a test, so each
    // step adds an entry. The log is borrowed and has to outlive the action.
    static RecordingAction* create(std::vector<std::string>* log) {
        auto* a = new RecordingAction();
        a->initWithDuration(100.f);
        a->log_ = log;
        a->autorelease();
        return a;
    }
    RecordingAction* clone() const override { return create(log_); }
    void update(float) override { log_->push_back("action"); }

private:
    std::vector<std::string>* log_ = nullptr;
};

// Turns the moment of its destruction into a log entry. Created with new and autoreleased at once,
// it is owned by the pool alone, so "pool" appears when the pool lets go of it.
class DrainMarker : public engine::Ref {
public:
    explicit DrainMarker(std::vector<std::string>* log) : log_(log) {}
    ~DrainMarker() override { log_->push_back("pool"); }

private:
    std::vector<std::string>* log_;
};

class TickOrder : public CoreTest {};

TEST_F(TickOrder, QueueActionsUpdatesTimersDrawPool) {
    auto* node = LoggingNode::create("n", &log);
    scene->addChild(node);
    node->runAction(RecordingAction::create(&log));
    // Only the addresses of these ints matter: each serves as the key of a scheduler target. A
    // separate key per callback is needed because one target has one update entry.
    int a = 0, b = 0, c = 0;
    auto* s = director().getScheduler();
    // Scheduled out of priority order on purpose.
    s->scheduleUpdate(&b, 0, false, [&](float) { log.push_back("update 0"); });
    s->scheduleUpdate(&c, 5, false, [&](float) { log.push_back("update 5"); });
    s->scheduleUpdate(&a, -1, false, [&](float) { log.push_back("update -1"); });
    s->schedule([&](float) { log.push_back("timer"); }, &a, 0.f, false, "t");
    tick();  // the action's first step happens here too
    log.clear();
    // Posted between ticks, so it waits for the drain at the start of the next one. The marker is
    // created inside it to land in the pool that the same tick empties last.
    engine::runOnMainThread([&] {
        log.push_back("queue");
        (new DrainMarker(&log))->autorelease();
    });
    tick();
    EXPECT_EQ(join(log), "queue, action, update -1, update 0, update 5, timer, draw n, pool");
    // The scheduler knows these targets by address, and they are locals. Their entries have to go
    // before the function returns.
    s->unscheduleAllForTarget(&a);
    s->unscheduleAllForTarget(&b);
    s->unscheduleAllForTarget(&c);
}

TEST_F(TickOrder, PostedWhileDrainingRunsNextTickAndPostingIsThreadSafe) {
    // The inner post happens while the queue is being drained. It must wait for the next tick;
    // otherwise a callback that keeps posting itself could hold a tick forever.
    engine::runOnMainThread([&] {
        log.push_back("first");
        engine::runOnMainThread([&] { log.push_back("posted inside"); });
    });
    std::atomic<int> fromThreads{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 250; ++k) engine::runOnMainThread([&] { ++fromThreads; });
        });
    // Joining before the tick guarantees that all 4 * 250 = 1000 callbacks are queued when the
    // drain starts, so the count can be checked exactly after one tick.
    for (auto& t : threads) t.join();
    tick();
    EXPECT_EQ(join(log), "first");
    EXPECT_EQ(fromThreads.load(), 1000);
    tick();
    EXPECT_EQ(join(log), "first, posted inside");
}

TEST_F(TickOrder, PausedDirectorSkipsActionsAndSchedulesButDrainsTheQueue) {
    auto* n = engine::Node::create();
    scene->addChild(n);
    n->runAction(engine::MoveBy::create(1.f, engine::Vec2(60, 0)));
    int updates = 0, queued = 0;
    n->schedule([&](float) { ++updates; }, "u");
    tick(2);
    const float x = n->getPositionX();
    director().pause();
    engine::runOnMainThread([&] { ++queued; });
    tick(5);
    // Exact comparison of floats is right here: a paused director must not step the action at all,
    // so the position is the very same value.
    EXPECT_EQ(n->getPositionX(), x);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(queued, 1);
    director().resume();
    tick();
    EXPECT_GT(n->getPositionX(), x);
    EXPECT_EQ(updates, 3);
}

TEST_F(TickOrder, StoppedAnimationOnlyDrainsQueueAndPool) {
    int updates = 0, queued = 0;
    scene->schedule([&](float) { ++updates; }, "u");
    director().mainLoop();
    EXPECT_EQ(updates, 1);
    director().stopAnimation();
    engine::runOnMainThread([&] { ++queued; });
    // Taken after the stop, so an unchanged count after the next mainLoop() proves that it drew
    // nothing, although the queued callback did run.
    const auto frames = renderer().framesRendered();
    director().mainLoop();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(renderer().framesRendered(), frames);
    director().startAnimation();
    director().mainLoop();
    EXPECT_EQ(updates, 2);
}

TEST_F(TickOrder, UpdatePrioritiesKeepSchedulingOrderWithinOnePriority) {
    std::string order;
    int t[5];
    auto* s = director().getScheduler();
    s->scheduleUpdate(&t[0], 2, false, [&](float) { order += "a"; });
    s->scheduleUpdate(&t[1], 1, false, [&](float) { order += "b"; });
    s->scheduleUpdate(&t[2], 2, false, [&](float) { order += "c"; });
    s->scheduleUpdate(&t[3], -3, false, [&](float) { order += "d"; });
    s->scheduleUpdate(&t[4], 1, false, [&](float) { order += "e"; });
    s->update(kDt);
    // Lower numbers run first, and ties keep the order of scheduling: d (-3), then b and e (1),
    // then a and c (2).
    EXPECT_EQ(order, "dbeac");
    // Re-scheduling with a new priority moves the entry.
    s->scheduleUpdate(&t[0], -10, false, [&](float) { order += "A"; });
    order.clear();
    s->update(kDt);
    EXPECT_EQ(order, "Adbec");
    for (auto& x : t) s->unscheduleAllForTarget(&x);
}

// An update callback that changes its own entry while it runs (gives it another callback, drops it, or
// drops it and schedules again) runs to its end with its captures alive; the next pass sees what it left,
// and the callback it gave up lets go of its captures once it has returned.
TEST_F(TickOrder, UpdateCallbackChangingItsOwnEntryWhileItRuns) {
    // "next" is what the second pass must log, and "oldKept" tells whether the first callback
    // still owns its captures after the first pass.
    struct Case {
        const char* name;
        int change;  // 0 nothing, 1 replaced, 2 dropped, 3 dropped and scheduled again
        const char* next;
        bool oldKept;
    };
    const Case cases[] = {{"kept", 0, "A", true},
                          {"replaced", 1, "B", false},
                          {"dropped", 2, "", false},
                          {"dropped and scheduled again", 3, "B", false}};
    auto* s = director().getScheduler();
    for (const Case& c : cases) {
        int target = 0;
        std::string log;
        auto tag = std::make_shared<std::string>("A");  // a capture that lives on the heap
        std::weak_ptr<std::string> watch = tag;
        auto other = [&log](float) { log += "B"; };
        // c and tag are captured by value: the callback holds its own share of the string, so
        // reading it after the entry has changed shows whether the running callback was kept
        // alive.
        s->scheduleUpdate(&target, 0, false, [&, c, tag](float) {
            if (c.change == 1) s->scheduleUpdate(&target, 0, false, other);
            if (c.change >= 2) s->unscheduleUpdate(&target);
            if (c.change == 3) s->scheduleUpdate(&target, 0, false, other);
            log += *tag;  // its captures are still there
        });
        // Drops the test's own share. From here the string lives only as long as the scheduler
        // keeps the callback, which is what watch reports.
        tag.reset();
        s->update(kDt);
        EXPECT_EQ(log, "A") << c.name;
        EXPECT_EQ(!watch.expired(), c.oldKept) << c.name;
        log.clear();
        s->update(kDt);
        EXPECT_EQ(log, c.next) << c.name;
        EXPECT_EQ(s->isUpdateScheduled(&target), c.change != 2) << c.name;
        s->unscheduleAllForTarget(&target);
        EXPECT_TRUE(watch.expired()) << c.name;
    }
}

// ---- Timers ----

struct TimerCase {
    const char* name;
    float interval;
    // Counts the calls after the first one: 2 gives three calls, 0 gives one.
    unsigned repeat;
    // When set, it takes the place of the first interval: delay 0.1 and interval 0.05 fire on
    // frames 6, 9 and 12.
    float delay;
    int frames;
    std::vector<int> expectFrames;  // 1-based frames at which the timer fires
    float firstFrame = kDt;         // the length of frame 1 (a long frame after a stall); later ones are kDt
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TimerCase. Reports then show the case name instead of raw bytes.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class Timers : public CoreTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(Timers, FireOnTheExpectedFrames) {
    const TimerCase& c = GetParam();
    std::vector<int> fired;
    int frame = 0;
    int target = 0;
    auto* s = director().getScheduler();
    // frame is captured by reference, so each call records the number the loop below has reached.
    // A call made during scheduling itself would show up as frame 0.
    s->schedule([&](float) { fired.push_back(frame); }, &target, c.interval, c.repeat, c.delay, false, "k");
    for (frame = 1; frame <= c.frames; ++frame) s->update(frame == 1 ? c.firstFrame : kDt);
    EXPECT_EQ(fired, c.expectFrames) << c.name;
    s->unscheduleAllForTarget(&target);
}

// The expected frames take kDt as 1/60 s: 0.05 s is 3 frames and 0.1 s is 6. A first frame of 1 s
// spans ten intervals of 0.1 s, yet it gives one call and the missed ones are not made up; the
// next follow on frames 7 and 13.
INSTANTIATE_TEST_SUITE_P(
    Scheduler, Timers,
    ::testing::Values(
        TimerCase{"every frame", 0.f, Scheduler::kRepeatForever, 0.f, 4, {1, 2, 3, 4}},
        TimerCase{"every 0.05 s", 0.05f, Scheduler::kRepeatForever, 0.f, 9, {3, 6, 9}},
        TimerCase{"0.5 s exactly on frame 30", 0.5f, Scheduler::kRepeatForever, 0.f, 61, {30, 60}},
        TimerCase{"repeat 2 fires three times", 0.f, 2, 0.f, 6, {1, 2, 3}},
        TimerCase{"once after a delay", 0.f, 0, 0.1f, 12, {6}},
        TimerCase{"delay then interval", 0.05f, 2, 0.1f, 20, {6, 9, 12}},
        TimerCase{"repeat 0 is one call", 0.05f, 0, 0.f, 12, {3}},
        TimerCase{"one call after a 1 s frame, then its pace", 0.1f, Scheduler::kRepeatForever, 0.f, 13, {1, 7, 13}, 1.f},
        TimerCase{"delay met by a 1 s frame, then its pace", 0.1f, Scheduler::kRepeatForever, 0.5f, 7, {1, 7}, 1.f}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here, and names must stay unique
        // after the replacement. "every 0.05 s" becomes "every_0_05_s".
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

class TimerSafety : public CoreTest {};

TEST_F(TimerSafety, PlainObjectTargetsPauseAndResume) {
    struct Plain {
        int calls = 0;
    } obj;
    auto* s = director().getScheduler();
    s->schedule([&](float) { ++obj.calls; }, &obj, 0.f, false, "k");
    // The timer and the update entry share one target, so a pass adds 2 to the count, and pausing
    // the target has to silence both.
    s->scheduleUpdate(&obj, 0, false, [&](float) { ++obj.calls; });
    s->update(kDt);
    EXPECT_EQ(obj.calls, 2);
    s->pauseTarget(&obj);
    EXPECT_TRUE(s->isTargetPaused(&obj));
    s->update(kDt);
    EXPECT_EQ(obj.calls, 2);
    s->resumeTarget(&obj);
    s->update(kDt);
    EXPECT_EQ(obj.calls, 4);
    s->unscheduleAllForTarget(&obj);
    s->update(kDt);
    EXPECT_EQ(obj.calls, 4);
}

TEST_F(TimerSafety, ReschedulingAKeyReplacesItsIntervalOnly) {
    int target = 0, calls = 0, otherCalls = 0;
    auto* s = director().getScheduler();
    s->schedule([&](float) { ++calls; }, &target, 0.1f, false, "k");
    s->schedule([&](float) { ++otherCalls; }, &target, 0.f, false, "k");  // same key: interval now 0
    EXPECT_EQ(s->timerCount(), 1u);
    // Three frames are about 0.05 s, too short for the old interval of 0.1 s. Three calls
    // therefore show that the new interval took effect.
    for (int i = 0; i < 3; ++i) s->update(kDt);
    EXPECT_EQ(calls, 3);       // the first callback stays, every frame now
    EXPECT_EQ(otherCalls, 0);
    s->unscheduleAllForTarget(&target);
}

TEST_F(TimerSafety, UnscheduleSelfAndOthersInsideCallbacks) {
    int a = 0, b = 0;
    std::string log;
    auto* s = director().getScheduler();
    s->schedule([&](float) {
        log += "1";
        s->unschedule("one", &a);     // itself
        s->unschedule("three", &a);   // a later timer of the same target
        s->unscheduleAllForTarget(&b);  // a later target
    }, &a, 0.f, false, "one");
    s->schedule([&](float) { log += "2"; }, &a, 0.f, false, "two");
    s->schedule([&](float) { log += "3"; }, &a, 0.f, false, "three");
    s->schedule([&](float) { log += "B"; }, &b, 0.f, false, "b");
    s->update(kDt);
    s->update(kDt);
    // The first pass logs 1 and 2, since "three" and "b" were dropped before their turn. The
    // second finds only "two", the one timer still counted below.
    EXPECT_EQ(log, "122");
    EXPECT_EQ(s->timerCount(), 1u);
    s->unscheduleAll();
}

TEST_F(TimerSafety, TimerAddedInsideACallbackFiresFromTheNextPass) {
    int a = 0, inner = 0;
    auto* s = director().getScheduler();
    s->schedule([&](float) {
        // The check keeps later passes from scheduling "inner" again. Adding a timer while the
        // pass is running must not disturb that pass, hence the 0 after the first update.
        if (!s->isScheduled("inner", &a)) s->schedule([&](float) { ++inner; }, &a, 0.f, false, "inner");
    }, &a, 0.f, false, "outer");
    s->update(kDt);
    EXPECT_EQ(inner, 0);
    s->update(kDt);
    EXPECT_EQ(inner, 1);
    s->unscheduleAll();
}

TEST_F(TimerSafety, PausedTargetsWaitAndNodeTimersFollowTheNodeLife) {
    // This reference keeps the node alive across both removals; the scene's reference alone would
    // not, and n.get() is still used afterwards.
    engine::RefPtr<engine::Node> n(engine::Node::create());
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "k");
    tick();
    EXPECT_EQ(calls, 0);  // not running yet: paused
    scene->addChild(n.get());
    tick(2);
    EXPECT_EQ(calls, 2);
    // Passing false skips the clean-up, so the timer stays registered and resumes when the node is
    // added again, without another schedule().
    n->removeFromParentAndCleanup(false);  // kept, paused
    tick();
    EXPECT_EQ(calls, 2);
    scene->addChild(n.get());
    tick();
    EXPECT_EQ(calls, 3);
    n->removeFromParent();  // with clean-up: gone for good
    EXPECT_FALSE(director().getScheduler()->isScheduled("k", n.get()));
}

TEST_F(TimerSafety, NodeRemovingItselfInsideItsTimerIsSafe) {
    auto* n = engine::Node::create();
    scene->addChild(n);
    int calls = 0;
    // Captures the raw pointer on purpose for this test: the callback adds no reference, so
    // removing the node really gives up the last one. Three ticks with one call show that the
    // timer went with it.
    n->schedule([n, &calls](float) {
        ++calls;
        n->removeFromParent();  // drops the last reference while the callback runs
    }, "bye");
    tick(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(TimerSafety, NodeScheduledDirectlyOnTheSchedulerIsHeldWhileItsCallbackRuns) {
    auto* n = engine::Node::create();
    scene->addChild(n);
    std::string seen;
    auto* s = director().getScheduler();
    // Goes to the scheduler directly instead of through the node's own schedule(), so the
    // protection during the callback has to come from the scheduler.
    s->schedule([n, &seen](float) {
        n->removeFromParent();   // the scene's reference goes
        seen = n->getName() + "still here";  // the scheduler's hold keeps the node alive
        // Uses the node once more after its removal, so the hold has to last until the callback
        // returns, not just until the name is read.
        n->unscheduleAllCallbacks();
    }, n, 0.f, false, "raw");
    tick(2);
    EXPECT_EQ(seen, "still here");
}

}  // namespace
