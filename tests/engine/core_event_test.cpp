// Touch, keyboard and custom event dispatch.
#include <algorithm>

#include "core_fixture.h"

namespace {
using namespace coretest;
using namespace engine;

class Events : public CoreTest {
protected:
    EventDispatcher& ed() { return *director().getEventDispatcher(); }

    // A node with a one-by-one listener that logs "<name> <phase>" and claims when `claim`.
    EventListenerTouchOneByOne* touchNode(Node* parent, const std::string& name, int z, bool claim, bool swallow,
                                          Node** out = nullptr) {
        auto* n = Node::create();
        parent->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + " began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        ed().addEventListenerWithSceneGraphPriority(l, n);
        if (out) *out = n;
        return l;
    }
};

TEST_F(Events, SceneGraphOrderIsFrontToBackAndFixedPrioritiesGoAroundIt) {
    touchNode(scene, "back", -1, false, false);
    touchNode(scene, "front", 5, false, false);
    touchNode(scene, "middle", 0, false, false);
    auto fixed = [this](const std::string& name, int prio) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name);
            return false;
        };
        ed().addEventListenerWithFixedPriority(l, prio);
    };
    fixed("fixed +2", 2);
    fixed("fixed -1", -1);
    fixed("fixed +1", 1);
    fixed("fixed -5", -5);
    ed().touchBegan(1, Vec2(10, 10));
    EXPECT_EQ(join(log), "fixed -5, fixed -1, front began, middle began, back began, fixed +1, fixed +2");
    // A parent is drawn before (behind) its children.
    log.clear();
    ed().touchEnded(1, Vec2(10, 10));
    ed().removeAllEventListeners();
    Node* parent = nullptr;
    touchNode(scene, "parent", 0, false, false, &parent);
    touchNode(parent, "child", 0, false, false);
    touchNode(parent, "child below", -1, false, false);
    ed().touchBegan(2, Vec2(0, 0));
    EXPECT_EQ(join(log), "child began, parent began, child below began");
}

TEST_F(Events, ClaimedTouchGetsItsMovesAndEndAndSwallowingStopsLaterListeners) {
    touchNode(scene, "a", 3, true, true);
    touchNode(scene, "b", 2, true, false);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) {
        log.push_back("all began " + std::to_string(t.size()));
    };
    ed().addEventListenerWithSceneGraphPriority(all, scene);
    ed().touchBegan(1, Vec2(1, 1));
    ed().touchMoved(1, Vec2(2, 2));
    ed().touchEnded(1, Vec2(3, 3));
    EXPECT_EQ(join(log), "a began, a moved, a ended");
    EXPECT_EQ(ed().activeTouchCount(), 0u);
}

TEST_F(Events, SwallowFlagIsReadAgainAfterEachCallback) {
    EventListenerTouchOneByOne* front = touchNode(scene, "front", 2, true, false);
    touchNode(scene, "back", 1, true, false);
    // The front listener starts swallowing from inside its began callback.
    auto began = front->onTouchBegan;
    front->onTouchBegan = [front, began](Touch* t, Event* e) {
        front->setSwallowTouches(true);
        return began(t, e);
    };
    ed().touchBegan(1, Vec2());
    EXPECT_EQ(join(log), "front began");
    // ... and stops swallowing inside its moved callback: the moves then reach the back listener too
    // (it never claimed the touch, so it gets nothing).
    front->onTouchMoved = [front, this](Touch*, Event*) {
        log.push_back("front moved");
        front->setSwallowTouches(false);
    };
    log.clear();
    ed().touchMoved(1, Vec2(1, 1));
    ed().touchEnded(1, Vec2(1, 1));
    EXPECT_EQ(join(log), "front moved, front ended");
    // A second touch: nobody swallows now, both claim.
    log.clear();
    front->onTouchBegan = began;
    ed().touchBegan(2, Vec2());
    ed().touchEnded(2, Vec2());
    EXPECT_EQ(join(log), "front began, back began, front ended, back ended");
}

TEST_F(Events, StopPropagationAndListenersOfNodesThatAreNotRunning) {
    auto* l = touchNode(scene, "stopper", 2, false, false);
    l->onTouchBegan = [this](Touch*, Event* e) {
        log.push_back("stopper");
        e->stopPropagation();
        return false;
    };
    touchNode(scene, "behind", 1, true, false);
    ed().touchBegan(1, Vec2());
    EXPECT_EQ(join(log), "stopper");
    ed().touchCancelled(1, Vec2());
    log.clear();
    ed().removeEventListener(l);
    // A node removed without clean-up keeps its listener, paused.
    Node* n = nullptr;
    touchNode(scene, "detached", 3, true, true, &n);
    RefPtr<Node> keep(n);
    n->removeFromParentAndCleanup(false);
    ed().touchBegan(2, Vec2());
    ed().touchEnded(2, Vec2());
    EXPECT_EQ(join(log), "behind began, behind ended");
    log.clear();
    scene->addChild(n, 3);
    ed().touchBegan(3, Vec2());
    EXPECT_EQ(join(log), "detached began");
    ed().touchEnded(3, Vec2());
    // Removed with clean-up: the listener is gone.
    n->removeFromParent();
    log.clear();
    ed().touchBegan(4, Vec2());
    EXPECT_EQ(join(log), "behind began");
    ed().touchEnded(4, Vec2());
}

TEST_F(Events, ListenersAddedOrRemovedDuringDispatchAndNodeRemovingItself) {
    Node* victimNode = nullptr;
    touchNode(scene, "victim", 1, true, false, &victimNode);
    auto* first = touchNode(scene, "first", 3, false, false);
    Node* selfNode = nullptr;
    auto* self = touchNode(scene, "self", 2, true, false, &selfNode);
    first->onTouchBegan = [this, victimNode](Touch*, Event*) {
        log.push_back("first");
        victimNode->removeFromParent();  // a later listener goes away mid-dispatch
        auto* late = EventListenerTouchOneByOne::create();
        late->onTouchBegan = [this](Touch*, Event*) {
            log.push_back("late");
            return false;
        };
        ed().addEventListenerWithFixedPriority(late, -1);  // joins from the next event
        return false;
    };
    self->onTouchBegan = [this, selfNode](Touch*, Event*) {
        log.push_back("self");
        selfNode->removeFromParent();  // drops its own node and listener inside the callback
        return true;
    };
    ed().touchBegan(1, Vec2());
    ed().touchEnded(1, Vec2());
    EXPECT_EQ(join(log), "first, self");
    log.clear();
    first->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("first");
        return false;
    };
    ed().touchBegan(2, Vec2());
    EXPECT_EQ(join(log), "late, first");
    ed().touchEnded(2, Vec2());
}

// A node's listeners are a list of its own: taking one out of the front, the middle or the end keeps the
// others (in their order) and their pausing with the node; the node's clean-up and its destruction take
// all that are left.
TEST_F(Events, SeveralListenersOfOneNodeComeAndGoInAnyOrder) {
    auto* n = Node::create();
    scene->addChild(n);
    const size_t before = ed().listenerCount();
    std::vector<EventListenerTouchOneByOne*> ls;
    auto add = [&](const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name);
            return false;
        };
        ed().addEventListenerWithSceneGraphPriority(l, n);
        ls.push_back(l);
        return l;
    };
    struct Case {
        std::vector<int> removed;  // indexes into the five added, in removal order
        const char* left;
    };
    const Case cases[] = {
        {{0}, "b, c, d, e"}, {{2}, "a, b, d, e"}, {{4}, "a, b, c, d"},
        {{4, 0}, "b, c, d"}, {{1, 3, 0}, "c, e"}, {{0, 1, 2, 3, 4}, ""},
    };
    for (const Case& c : cases) {
        ls.clear();
        for (const char* name : {"a", "b", "c", "d", "e"}) add(name);
        for (int i : c.removed) ed().removeEventListener(ls[static_cast<size_t>(i)]);
        // Paused with the node and back with it.
        n->removeFromParentAndCleanup(false);
        log.clear();
        ed().touchBegan(1, Vec2());
        ed().touchEnded(1, Vec2());
        EXPECT_EQ(join(log), "") << c.left;
        scene->addChild(n);
        log.clear();
        ed().touchBegan(2, Vec2());
        ed().touchEnded(2, Vec2());
        std::vector<std::string> got = log;
        std::sort(got.begin(), got.end());  // one node: no order among them
        EXPECT_EQ(join(got), c.left);
        // A listener added after the removals joins the rest, and clean-up takes them all.
        add("late");
        EXPECT_EQ(ed().listenerCount(), before + 6 - c.removed.size());
        ed().removeEventListenersForTarget(n, false);
        EXPECT_EQ(ed().listenerCount(), before);
        log.clear();
        ed().touchBegan(3, Vec2());
        ed().touchEnded(3, Vec2());
        EXPECT_EQ(join(log), "");
    }
    // The node's destruction lets go of the listeners it still has.
    RefPtr<EventListenerTouchOneByOne> kept(add("kept"));
    add("other");
    n->removeFromParentAndCleanup(false);  // no clean-up: the node goes with its listeners bound
    AutoreleasePool::current().clear();
    EXPECT_EQ(ed().listenerCount(), before);
    EXPECT_FALSE(kept->isRegistered());
    EXPECT_EQ(kept->getAssociatedNode(), nullptr);
}

TEST_F(Events, ListenerRemovedAndAddedAgainInsideADispatchIsCalledOnce) {
    auto* l = EventListenerCustom::create("ping", [this](EventCustom*) { log.push_back("ping"); });
    ed().addEventListenerWithFixedPriority(l, 5);
    auto* juggler = ed().addCustomEventListener("ping", [this, l](EventCustom*) {
        log.push_back("juggle");
        RefPtr<EventListener> keep(l);
        ed().removeEventListener(l);
        ed().addEventListenerWithFixedPriority(l, 5);
        ed().dispatchCustomEvent("nested");  // a nested dispatch leaves the outer one alone
    });
    ed().dispatchCustomEvent("ping");
    EXPECT_EQ(join(log), "juggle");  // removed before its turn
    ed().removeEventListener(juggler);
    log.clear();
    ed().dispatchCustomEvent("ping");
    EXPECT_EQ(join(log), "ping");
    EXPECT_EQ(l->getReferenceCount(), 2u);  // the dispatcher's and the pool's
}

TEST_F(Events, AllAtOnceGetsTheTouchesNotSwallowed) {
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this](const std::vector<Touch*>& ts, Event*) {
        for (auto* t : ts) log.push_back("all " + std::to_string(t->getId()));
    };
    all->onTouchesEnded = [this](const std::vector<Touch*>& ts, Event*) {
        for (auto* t : ts) log.push_back("all end " + std::to_string(t->getId()));
    };
    ed().addEventListenerWithSceneGraphPriority(all, scene);
    auto* one = touchNode(scene, "one", 1, true, true);
    one->onTouchBegan = [](Touch* t, Event*) { return t->getId() == 7; };  // swallows touch 7 only
    ed().touchBegan(7, Vec2());
    ed().touchBegan(8, Vec2(4, 5));
    ed().touchEnded(8, Vec2(6, 5));
    ed().touchEnded(7, Vec2());
    EXPECT_EQ(join(log), "all 8, all end 8, one ended");
}

TEST_F(Events, TouchLocationsAndBadSequences) {
    Vec2 start, prev, loc;
    auto* l = touchNode(scene, "t", 0, true, true);
    l->onTouchEnded = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        prev = t->getPreviousLocation();
        loc = t->getLocation();
    };
    ed().touchMoved(9, Vec2());   // never began: ignored
    ed().touchEnded(9, Vec2());
    ed().touchBegan(1, Vec2(1, 2));
    ed().touchMoved(1, Vec2(3, 4));
    ed().touchEnded(1, Vec2(5, 6));
    EXPECT_EQ(start, Vec2(1, 2));
    EXPECT_EQ(prev, Vec2(3, 4));
    EXPECT_EQ(loc, Vec2(5, 6));
    EXPECT_EQ(join(log), "t began, t moved");
}

TEST_F(Events, KeyboardBackKeyAndCustomEvents) {
    auto* n = Node::create();
    scene->addChild(n);
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [this](KeyCode c, Event*) { log.push_back("released " + std::to_string(static_cast<int>(c))); };
    ed().addEventListenerWithSceneGraphPriority(k, n);
    ed().keyPressed(KeyCode::Back);
    ed().keyReleased(KeyCode::Back);
    EXPECT_EQ(join(log), "released 6");
    log.clear();
    int value = 5;
    auto* c = ed().addCustomEventListener("event_renderer_recreated", [this](EventCustom* e) {
        log.push_back(e->getEventName() + " " + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    ed().dispatchCustomEvent("event_renderer_recreated", &value);
    ed().dispatchCustomEvent("other", &value);
    ed().removeEventListener(c);
    ed().dispatchCustomEvent("event_renderer_recreated", &value);
    EXPECT_EQ(join(log), "event_renderer_recreated 5");
}

TEST_F(Events, ScreenTouchesGoThroughTheDesignResolution) {
    auto* view = GLView::create("test");
    view->setFrameSize(360, 640);
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
    director().setOpenGLView(view);
    Vec2 got;
    auto* l = touchNode(scene, "t", 0, true, true);
    l->onTouchBegan = [&](Touch* t, Event*) {
        got = t->getLocation();
        return true;
    };
    Vec2 inView;
    l->onTouchEnded = [&](Touch* t, Event*) { inView = t->getLocationInView(); };
    view->handleTouchBegan(1, 90, 160);  // a quarter in from the top-left
    view->handleTouchEnded(1, 90, 160);
    EXPECT_TRUE(got.fuzzyEquals(Vec2(180, 960), 1e-3f));
    EXPECT_TRUE(inView.fuzzyEquals(Vec2(90, 160), 1e-3f));
    // A letterboxed frame: the bars are outside the design area.
    view->setFrameSize(720, 1480);  // 100 px bars above and below
    view->handleTouchBegan(2, 0, 100);
    view->handleTouchEnded(2, 0, 100);
    EXPECT_TRUE(got.fuzzyEquals(Vec2(0, 1280), 1e-3f));
}

}  // namespace
