// Thousands of listeners, actions, timers and nodes removed (and some added back) at once, inside the
// callbacks that walk them: the removal bookkeeping (null slots closed later, dead entries swept once
// per pass, touches that remember their claimers) must keep the order and safety rules of single removals.
#include "core_fixture.h"
#include "engine/base/BulkFree.h"

namespace {
using namespace coretest;
using namespace engine;

constexpr int kMany = 3000;

class Bulk : public CoreTest {
protected:
    EventDispatcher& ed() { return *director().getEventDispatcher(); }
    ActionManager& am() { return *director().getActionManager(); }
    Scheduler& sched() { return *director().getScheduler(); }

    // A node with a one-by-one touch listener that counts its began calls into calls[i].
    EventListenerTouchOneByOne* counted(int i, std::vector<int>& calls, Node** out = nullptr) {
        auto* n = Node::create();
        scene->addChild(n);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&calls, i](Touch*, Event*) {
            ++calls[static_cast<size_t>(i)];
            return false;
        };
        // Never claims: must never hear a move or an end.
        l->onTouchMoved = [&calls, i](Touch*, Event*) { calls[static_cast<size_t>(i)] += 1000; };
        l->onTouchEnded = [&calls, i](Touch*, Event*) { calls[static_cast<size_t>(i)] += 1000; };
        ed().addEventListenerWithSceneGraphPriority(l, n);
        if (out) *out = n;
        return l;
    }
};

// One listener in the middle of the walk removes every other listener (those it already passed and
// those still to come) and adds a few new ones: nobody removed is called again, the new ones only join
// from the next event, and the removed listeners are all let go once the dispatch ends.
TEST_F(Bulk, ThousandsOfListenersRemovedAndSomeAddedInsideOneDispatch) {
    std::vector<int> calls(kMany, 0);
    std::vector<Node*> nodes(kMany);
    std::vector<EventListenerTouchOneByOne*> ls(kMany);
    for (int i = 0; i < kMany; ++i) ls[static_cast<size_t>(i)] = counted(i, calls, &nodes[static_cast<size_t>(i)]);
    tick();  // the pool lets go: the dispatcher holds the only reference on each listener
    std::vector<RefPtr<EventListener>> watch(ls.begin(), ls.end());  // to see them let go
    const size_t middle = kMany / 2;
    int late = 0;
    ls[middle]->onTouchBegan = [&, middle](Touch*, Event*) {
        ++calls[middle];
        for (size_t i = 0; i < ls.size(); ++i)
            if (i != middle) ed().removeEventListener(ls[i]);
        for (int k = 0; k < 5; ++k) {
            auto* l = EventListenerCustom::create("late", [](EventCustom*) {});
            ed().addEventListenerWithFixedPriority(l, 1);
            auto* t = EventListenerTouchOneByOne::create();
            t->onTouchBegan = [&late](Touch*, Event*) {
                ++late;
                return false;
            };
            ed().addEventListenerWithFixedPriority(t, -1);
        }
        return false;
    };
    ed().touchBegan(1, Vec2());
    ed().touchEnded(1, Vec2());
    // Front-most first: the nodes added after the middle one ran, then the middle one, nobody after it.
    for (size_t i = 0; i < calls.size(); ++i) ASSERT_EQ(calls[i], i >= middle ? 1 : 0) << "listener " << i;
    EXPECT_EQ(late, 0);
    EXPECT_EQ(ed().listenerCount(), 11u);
    for (size_t i = 0; i < watch.size(); ++i)
        if (i != middle) {
            ASSERT_EQ(watch[i]->getReferenceCount(), 1u) << "listener " << i << " is still held";
        }

    std::fill(calls.begin(), calls.end(), 0);
    ed().touchBegan(2, Vec2());
    ed().touchEnded(2, Vec2());
    EXPECT_EQ(calls[middle], 1);
    EXPECT_EQ(late, 5);
    int ran = 0;
    for (int c : calls) ran += c;
    EXPECT_EQ(ran, 1);
}

// Removing most listeners of a priority one by one (outside any dispatch) and adding one of them again:
// the survivors keep their order, the re-added one comes last among equal priorities, each is called once.
TEST_F(Bulk, SurvivorsKeepTheirOrderAndAReAddedListenerComesLast) {
    std::vector<EventListenerCustom*> ls;
    std::vector<int> order;
    for (int i = 0; i < kMany; ++i) {
        auto* l = EventListenerCustom::create("e", [&order, i](EventCustom*) { order.push_back(i); });
        ed().addEventListenerWithFixedPriority(l, i % 2 ? 2 : -2);
        ls.push_back(l);
    }
    RefPtr<EventListener> again(ls[4]);
    for (int i = 0; i < kMany; ++i)
        if (i % 10 != 0) ed().removeEventListener(ls[static_cast<size_t>(i)]);
    ed().addEventListenerWithFixedPriority(ls[4], -2);
    ed().dispatchCustomEvent("e");
    std::vector<int> want;
    for (int i = 0; i < kMany; i += 10) want.push_back(i);  // all even: priority -2
    want.push_back(4);
    EXPECT_EQ(order, want);
    EXPECT_EQ(ed().listenerCount(), want.size());
}

// Moves and ends go to the claimers only, in the dispatch order of the moment (the scene may be
// reordered while the touch is down); a claimer removed meanwhile, also one added back, gets nothing more.
TEST_F(Bulk, TouchEndReachesItsClaimersInTheCurrentOrder) {
    auto claimer = [this](const std::string& name, Node** out) {
        auto* n = Node::create();
        scene->addChild(n);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name + " began");
            return true;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        ed().addEventListenerWithSceneGraphPriority(l, n);
        *out = n;
        return l;
    };
    std::vector<int> calls(kMany, 0);
    for (int i = 0; i < kMany; ++i) counted(i, calls);  // asked on began only
    Node *a = nullptr, *b = nullptr, *c = nullptr;
    claimer("a", &a);
    claimer("b", &b);  // b is in front of a (added later)
    auto* lc = claimer("c", &c);
    ed().touchBegan(1, Vec2());
    EXPECT_EQ(join(log), "c began, b began, a began");
    for (int n : calls) ASSERT_EQ(n, 1);
    log.clear();
    b->setLocalZOrder(-1);  // b goes behind a
    RefPtr<EventListener> keep(lc);
    ed().removeEventListener(lc);
    ed().addEventListenerWithSceneGraphPriority(lc, c);
    ed().touchMoved(1, Vec2(1, 1));
    ed().touchEnded(1, Vec2(1, 1));
    EXPECT_EQ(join(log), "a moved, b moved, a ended, b ended");
    for (int n : calls) ASSERT_EQ(n, 1) << "a listener that did not claim heard the end";
    EXPECT_TRUE(lc->getClaimedTouches().empty());
}

// One action's step stops the actions of thousands of other targets (those already stepped and those
// to come) and starts new ones on some of them: none of the stopped ones steps again, the new ones
// step from the next pass, and the counts agree.
TEST_F(Bulk, ThousandsOfTargetsStoppedAndSomeRestartedInsideOneTick) {
    std::vector<Node*> nodes;
    std::vector<char> oldRan(kMany, 0), newRan(kMany, 0);
    for (int i = 0; i < kMany; ++i) {
        auto* n = Node::create();
        scene->addChild(n);
        nodes.push_back(n);
        n->runAction(RepeatForever::create(Sequence::create(
            {CallFunc::create([&oldRan, i] { oldRan[static_cast<size_t>(i)] = 1; }), DelayTime::create(kDt * 0.5f)})));
    }
    const size_t middle = kMany / 2;
    bool once = false;
    nodes[middle]->runAction(CallFunc::create([&, middle] {
        if (once) return;
        once = true;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (i != middle) nodes[i]->stopAllActions();
        for (size_t i = 0; i < nodes.size(); i += 100)
            nodes[i]->runAction(RepeatForever::create(Sequence::create(
                {CallFunc::create([&newRan, i] { newRan[i] = 1; }), DelayTime::create(kDt * 0.5f)})));
    }));
    tick();
    // Targets before the middle stepped; the middle's own sequence ran (it came before the call), those
    // after it not at all; the restarted ones wait for the next pass.
    for (size_t i = 0; i < nodes.size(); ++i) {
        ASSERT_EQ(oldRan[i], i <= middle ? 1 : 0) << "node " << i;
        ASSERT_EQ(newRan[i], 0) << "node " << i;
    }
    const size_t restarted = (nodes.size() + 99) / 100;  // the middle one among them
    EXPECT_EQ(am().getNumberOfRunningActions(), restarted + 1);
    std::fill(oldRan.begin(), oldRan.end(), 0);
    tick();
    for (size_t i = 0; i < nodes.size(); ++i) {
        ASSERT_EQ(newRan[i], i % 100 == 0 ? 1 : 0) << "node " << i;
        ASSERT_EQ(oldRan[i], i == middle ? 1 : 0) << "node " << i;
    }
}

// An action that removes its own target from the tree in the middle of a pass over thousands of
// targets, and every other target's node removed by it too: nothing steps on a removed node, and
// the pass goes on safely.
TEST_F(Bulk, ActionRemovingThousandsOfNodesMidPass) {
    auto* holder = Node::create();
    scene->addChild(holder);
    std::vector<char> steps(kMany, 0);
    for (int i = 0; i < kMany; ++i) {
        auto* n = Node::create();
        holder->addChild(n);
        n->runAction(RepeatForever::create(Sequence::create(
            {CallFunc::create([&steps, i] { steps[static_cast<size_t>(i)] = 1; }), DelayTime::create(kDt * 0.5f)})));
        if (i == 10) n->runAction(CallFunc::create([holder] { holder->removeAllChildrenWithCleanup(true); }));
    }
    tick();
    for (int i = 0; i < kMany; ++i) ASSERT_EQ(steps[static_cast<size_t>(i)], i <= 10 ? 1 : 0) << "node " << i;
    EXPECT_EQ(am().getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(holder->getChildren().empty());
    tick();
}

// One update unschedules the updates and timers of thousands of targets and schedules a few again:
// the dropped ones do not run, the re-added run from the next pass in priority order, and the survivors
// keep their order.
TEST_F(Bulk, ThousandsOfUpdatesAndTimersDroppedInsideOnePass) {
    std::vector<int> ids(kMany);
    std::vector<std::string> order;
    const size_t baseUpdates = sched().updateCount(), baseTimers = sched().timerCount();
    auto upd = [&order](int i) { return [&order, i](float) { order.push_back("u" + std::to_string(i)); }; };
    auto tim = [&order](int i) { return [&order, i](float) { order.push_back("t" + std::to_string(i)); }; };
    // The dropper comes first among priority 1.
    int dropper = 0;
    bool once = false;
    sched().scheduleUpdate(&dropper, 1, false, [&](float) {
        if (once) return;
        once = true;
        for (int i = 0; i < kMany; ++i)
            if (i % 500 != 0) sched().unscheduleAllForTarget(&ids[static_cast<size_t>(i)]);
        sched().scheduleUpdate(&ids[7], -1, false, upd(7));
        sched().schedule(tim(7), &ids[7], 0.f, false, "t");
    });
    for (int i = 0; i < kMany; ++i) {
        sched().scheduleUpdate(&ids[static_cast<size_t>(i)], i % 3, false, upd(i));
        sched().schedule(tim(i), &ids[static_cast<size_t>(i)], 0.f, false, "t");
    }
    tick();
    // Priority 0 ran in full before the dropper; of priorities 1 and 2 only the survivors (1000 and 2500,
    // 500 and 2000); u7 was re-filed during the pass. No dropped timer fired.
    size_t u = 0, t = 0;
    for (auto& s : order)
        if (s[0] == 'u')
            ++u;
        else if (s != "t7")
            ++t;
    EXPECT_EQ(u, static_cast<size_t>(kMany / 3 + 4));
    EXPECT_EQ(t, 6u);
    EXPECT_EQ(sched().updateCount(), baseUpdates + 8);  // six survivors, the dropper, the re-added
    EXPECT_EQ(sched().timerCount(), baseTimers + 7);
    order.clear();
    tick();
    std::vector<std::string> want = {"u7", "u0", "u1500", "u1000", "u2500", "u500", "u2000",
                                     "t0", "t500", "t1000", "t1500", "t2000", "t2500", "t7"};
    EXPECT_EQ(order, want);
}

// A whole scene of nodes with actions, updates, timers and listeners torn down at once, twice in a row:
// everything of it is gone from the director's services and nothing is touched after it is freed.
TEST_F(Bulk, SceneTornDownWithThousandsOfNodes) {
    for (int round = 0; round < 2; ++round) {
        auto* s = Scene::create();
        for (int i = 0; i < kMany; ++i) {
            auto* n = Node::create();
            s->addChild(n, i % 5);
            n->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(1, 0))));
            n->scheduleUpdate();
            n->schedule([](float) {}, 0.5f, "tick");
            auto* l = EventListenerTouchOneByOne::create();
            l->onTouchBegan = [](Touch*, Event*) { return true; };
            ed().addEventListenerWithSceneGraphPriority(l, n);
        }
        director().replaceScene(s);
        tick(2);
        ed().touchBegan(1, Vec2());  // claimed by every node while the scene goes
        ASSERT_EQ(ed().listenerCount(), static_cast<size_t>(kMany));
        director().replaceScene(Scene::create());
        tick(2);
        EXPECT_EQ(ed().listenerCount(), 0u);
        EXPECT_EQ(am().getNumberOfRunningActions(), 0u);
        EXPECT_EQ(sched().timerCount(), 0u);
        ed().touchEnded(1, Vec2());
    }
}

// Inside a bulk free (a scene that goes) only the memory waits: each object is still destroyed the
// moment its last reference goes, in the order its owners let go, nested bulk frees included, and
// objects made meanwhile are sound.
TEST(BulkFreeScope, ObjectsAreDestroyedAtOnceInsideNestedBulkFrees) {
    struct Probe : Ref {
        Probe(std::vector<int>* l, int i) : log(l), id(i) {}
        ~Probe() override { log->push_back(id); }
        std::vector<int>* log;
        int id;
    };
    std::vector<int> log;
    {
        const BulkFree outer;
        auto* a = new Probe(&log, 1);
        auto* child = new Probe(&log, 3);
        {
            const BulkFree inner;
            auto* b = new Probe(&log, 2);
            b->release();
            EXPECT_EQ(log, std::vector<int>({2}));
        }
        a->release();
        EXPECT_EQ(log, std::vector<int>({2, 1}));
        RefPtr<Probe> held(child);
        child->release();  // the RefPtr keeps it
        EXPECT_EQ(log.size(), 2u);
        for (int i = 0; i < 1000; ++i) {
            auto* p = new Probe(&log, 10 + i);
            EXPECT_EQ(p->id, 10 + i);
            p->release();
        }
        EXPECT_EQ(log.size(), 1002u);
    }
    EXPECT_EQ(log.size(), 1003u);  // `held` went with the scope, inside the bulk free
    EXPECT_EQ(log.back(), 3);
}

}  // namespace
