// Nodes, listeners, actions and timers that change the engine from inside their own callbacks.
#include "core_fixture.h"

namespace {
using namespace coretest;
using namespace engine;

class Reentry : public CoreTest {
protected:
    EventDispatcher& ed() { return *director().getEventDispatcher(); }
};

// A node that drops itself from the tree inside its own touch, key or custom-event callback may go on
// using itself until the callback returns.
TEST_F(Reentry, NodeRemovingItselfInsideItsListenerCallbackStaysAliveUntilItReturns) {
    auto* n = Node::create();
    n->setTag(7);
    scene->addChild(n);
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this, n](Touch*, Event*) {
        n->removeFromParent();
        log.push_back("began " + std::to_string(n->getTag()));
        return true;
    };
    ed().addEventListenerWithSceneGraphPriority(touch, n);
    auto* other = Node::create();
    other->setTag(8);
    scene->addChild(other);
    auto* custom = EventListenerCustom::create("bye", [this, other](EventCustom*) {
        other->removeFromParent();
        log.push_back("custom " + std::to_string(other->getTag()));
    });
    ed().addEventListenerWithSceneGraphPriority(custom, other);
    tick();  // the pool lets go of the created nodes: the scene holds the only references

    ed().touchBegan(1, Vec2());
    ed().touchEnded(1, Vec2());
    ed().dispatchCustomEvent("bye");
    EXPECT_EQ(join(log), "began 7, custom 8");
    EXPECT_TRUE(scene->getChildren().empty());
    EXPECT_EQ(ed().listenerCount(), 0u);
}

// The exit callback of a node that is being removed may remove the node itself again.
TEST_F(Reentry, ExitCallbackRemovingItsOwnNodeDuringRemoval) {
    auto* parent = Node::create();
    scene->addChild(parent);
    auto* n = Node::create();
    parent->addChild(n);
    n->setOnExitCallback([this, n] {
        log.push_back("exit");
        n->removeFromParent();
    });
    tick();
    parent->removeChild(n, true);
    EXPECT_EQ(join(log), "exit");
    EXPECT_TRUE(parent->getChildren().empty());
}

// One long step through a repeated sequence whose instant removes and cleans up its own node.
TEST_F(Reentry, LongStepThroughASequenceThatRemovesItsNode) {
    auto* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->runAction(Repeat::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&calls] { ++calls; }),
                          MoveBy::create(0.1f, Vec2(10.f, 0.f)), RemoveSelf::create(true),
                          CallFunc::create([&calls] { calls += 100; })}),
        3));
    tick();  // time 0
    director().tick(5.f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(scene->getChildren().empty());
    EXPECT_EQ(director().getActionManager()->getNumberOfRunningActions(), 0u);
    tick();
}

// A timer that unschedules everything (its own target's update included) and schedules the same key again.
TEST_F(Reentry, TimerClearingTheSchedulerAndSchedulingItsKeyAgain) {
    Scheduler& s = *director().getScheduler();
    int a = 0, b = 0, again = 0;
    int ta = 0, tb = 0;
    s.scheduleUpdate(&tb, 0, false, [&b](float) { ++b; });
    s.schedule(
        [&](float) {
            ++a;
            s.unscheduleAll();
            s.schedule([&again](float) { ++again; }, &ta, 0.f, false, "k");
        },
        &ta, 0.f, false, "k");
    s.schedule([&b](float) { b += 100; }, &tb, 0.f, false, "other");
    tick(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(again, 2);
    s.unscheduleAll();
}

// Listeners removed in bulk inside a dispatch are not called afterwards in that dispatch.
TEST_F(Reentry, AllListenersRemovedInsideADispatch) {
    for (int p : {-2, -1, 1, 2}) {
        ed().addEventListenerWithFixedPriority(EventListenerCustom::create("e",
                                                                           [this, p](EventCustom*) {
                                                                               log.push_back(std::to_string(p));
                                                                               ed().removeAllEventListeners();
                                                                           }),
                                               p);
    }
    ed().dispatchCustomEvent("e");
    ed().dispatchCustomEvent("e");
    EXPECT_EQ(join(log), "-2");
    EXPECT_EQ(ed().listenerCount(), 0u);
}

// A touch cancelled by a callback while its start is dispatched is claimed by no listener afterwards
// (a later listener that claims it must not hold on to the ended touch).
TEST_F(Reentry, TouchCancelledInsideItsOwnStartLeavesNoClaim) {
    auto* front = Node::create();
    scene->addChild(front, 2);
    auto* back = Node::create();
    scene->addChild(back, 1);
    auto* canceller = EventListenerTouchOneByOne::create();
    canceller->onTouchBegan = [this](Touch*, Event*) {
        ed().cancelAllTouches();
        return false;
    };
    ed().addEventListenerWithSceneGraphPriority(canceller, front);
    auto* claimer = EventListenerTouchOneByOne::create();
    claimer->onTouchBegan = [](Touch*, Event*) { return true; };
    ed().addEventListenerWithSceneGraphPriority(claimer, back);
    ed().touchBegan(1, Vec2());
    EXPECT_EQ(ed().activeTouchCount(), 0u);
    EXPECT_TRUE(claimer->getClaimedTouches().empty());
}

// An event first dispatched from inside another dispatch still reaches its listeners in priority order.
TEST_F(Reentry, EventDispatchedInsideATouchCallbackKeepsItsPriorityOrder) {
    auto* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        ed().dispatchCustomEvent("inner");
        return false;
    };
    ed().addEventListenerWithSceneGraphPriority(l, n);
    for (int p : {3, -2, 1}) {
        ed().addEventListenerWithFixedPriority(
            EventListenerCustom::create("inner", [this, p](EventCustom*) { log.push_back(std::to_string(p)); }), p);
    }
    auto* front = Node::create();
    scene->addChild(front, 5);
    auto* back = Node::create();
    scene->addChild(back, -5);
    ed().addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("inner", [this](EventCustom*) { log.push_back("back"); }), back);
    ed().addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("inner", [this](EventCustom*) { log.push_back("front"); }), front);
    ed().touchBegan(1, Vec2());
    ed().touchEnded(1, Vec2());
    EXPECT_EQ(join(log), "-2, front, back, 1, 3");
}

// Scenes changed from inside a touch, an action and a timer: the change comes at the end of the tick, and
// the touch that the scene below claimed ends quietly.
TEST_F(Reentry, ScenesChangedFromInsideCallbacks) {
    auto* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    Scene* second = Scene::create();
    l->onTouchBegan = [this, second](Touch*, Event*) {
        director().pushScene(second);
        return true;
    };
    l->onTouchEnded = [this](Touch*, Event*) { log.push_back("ended"); };
    ed().addEventListenerWithSceneGraphPriority(l, n);
    ed().touchBegan(1, Vec2());
    tick();
    ASSERT_EQ(director().getRunningScene(), second);
    ed().touchMoved(1, Vec2(1, 1));
    ed().touchEnded(1, Vec2());
    // The pushed-under scene keeps its listener, paused with its node: it hears nothing and keeps no claim.
    EXPECT_EQ(join(log), "");
    EXPECT_TRUE(l->getClaimedTouches().empty());

    auto* m = Node::create();
    second->addChild(m);
    m->scheduleOnce(
        [m](float) {
            m->removeFromParent();
            Director::getInstance().popScene();
        },
        0.1f, "pop");
    tick(10);
    ASSERT_EQ(director().getRunningScene(), scene);
    n->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([] {
                                       Director::getInstance().replaceScene(Scene::create());
                                   }),
                                   MoveBy::create(1.f, Vec2(5.f, 0.f))}));
    tick(10);
    EXPECT_NE(director().getRunningScene(), scene);
    tick();
}

// A callback may replace or clear itself (a one-shot handler) and still use what it captured.
TEST_F(Reentry, ListenerCallbackReplacingItselfKeepsItsCapturesUntilItReturns) {
    auto* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    const std::string name(40, 'b');  // longer than any in-place string: the capture lives on the heap
    l->onTouchBegan = [this, l, name](Touch*, Event*) {
        l->onTouchBegan = [](Touch*, Event*) { return false; };
        log.push_back(name);
        return true;
    };
    l->onTouchEnded = [this, l, name](Touch*, Event*) {
        l->onTouchEnded = nullptr;
        log.push_back(name + " ended");
    };
    ed().addEventListenerWithSceneGraphPriority(l, n);
    auto* key = EventListenerKeyboard::create();
    key->onKeyReleased = [this, key, name](KeyCode, Event*) {
        key->onKeyReleased = nullptr;
        log.push_back("key " + name);
    };
    ed().addEventListenerWithFixedPriority(key, 1);
    auto* custom = ed().addCustomEventListener("once", [](EventCustom*) {});
    custom->onEvent = [this, custom, name](EventCustom*) {
        custom->onEvent = [](EventCustom*) {};
        log.push_back("custom " + name);
    };
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this, all, name](const std::vector<Touch*>&, Event*) {
        all->onTouchesBegan = nullptr;
        log.push_back("all " + name);
    };
    ed().addEventListenerWithFixedPriority(all, 1);
    for (int i = 0; i < 2; ++i) {
        ed().touchBegan(1, Vec2());
        ed().touchEnded(1, Vec2());
        ed().keyReleased(KeyCode::Back);
        ed().dispatchCustomEvent("once");
    }
    EXPECT_EQ(join(log), name + ", all " + name + ", " + name + " ended, key " + name + ", custom " + name);
}

// A scene that asks for another one while the director is reset leaves nothing behind for the next run.
TEST_F(Reentry, SceneRequestedFromAnExitHookDuringResetIsDropped) {
    auto* n = Node::create();
    scene->addChild(n);
    n->setOnExitCallback([] { Director::getInstance().replaceScene(Scene::create()); });
    director().reset();
    tick();
    EXPECT_EQ(director().getRunningScene(), nullptr);
}

}  // namespace
