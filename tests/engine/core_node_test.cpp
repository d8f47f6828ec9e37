// Node life, tree, z order, transforms, colour cascading.
#include "core_fixture.h"

namespace {
using namespace coretest;
using engine::Node;
using engine::Vec2;

class NodeLife : public CoreTest {};

TEST_F(NodeLife, EnterGoesParentsFirstAndExitCallsTheExitCallback) {
    // The three nodes write to one shared log, so the joined string shows the order of events
    // across nodes and not just within one.
    auto* a = LoggingNode::create("a", &log);
    auto* b = LoggingNode::create("b", &log);
    auto* c = LoggingNode::create("c", &log);
    // The tree is built before it joins the scene, so nothing is logged until the root of the
    // three is added and the enter calls run down it.
    a->addChild(b);
    b->addChild(c);
    a->setOnExitCallback([this] { log.push_back("exit-callback a"); });
    scene->addChild(a);
    EXPECT_EQ(join(log), "enter a, enter b, enter c");
    EXPECT_TRUE(c->isRunning());
    log.clear();
    a->removeFromParent();
    // Removal makes two passes. Exits go down the tree first, with the callback of a running
    // between its own exit and that of b, and the clean-up calls start once the last node has
    // exited.
    EXPECT_EQ(join(log), "exit a, exit-callback a, exit b, exit c, cleanup a, cleanup b, cleanup c");
}

TEST_F(NodeLife, ReparentingWithoutCleanupKeepsARunningSequence) {
    auto* n = Node::create();
    scene->addChild(n);
    auto* other = Node::create();
    scene->addChild(other);
    int done = 0;
    n->runAction(engine::Sequence::create(
        {engine::MoveBy::create(0.5f, Vec2(30, 0)), engine::CallFunc::create([&] { ++done; })}));
    tick(16);  // first step at t = 0, then 15 frames = 0.25 s
    // The move covers 30 units in 0.5 s, so 0.25 s puts the node halfway, at 15.
    EXPECT_NEAR(n->getPositionX(), 15.f, 1e-3);
    // The pool has let go of the node during the ticks, so the parent holds the last reference.
    // Without this retain the removal would destroy the node before it reaches its new parent.
    n->retain();
    n->removeFromParentAndCleanup(false);
    tick(10);  // not running: the sequence waits
    EXPECT_NEAR(n->getPositionX(), 15.f, 1e-3);
    other->addChild(n);
    // The new parent now owns the node, so the temporary reference can go. Releasing before the
    // addChild would leave nothing holding it.
    n->release();
    // These 15 frames supply the remaining 0.25 s. The 10 frames spent outside the tree must not
    // count, and the sequence must go on from where it paused and not start over.
    tick(15);
    EXPECT_NEAR(n->getPositionX(), 30.f, 1e-3);
    EXPECT_EQ(done, 1);
}

TEST_F(NodeLife, RemovalWithCleanupStopsActionsAndSchedulesOfTheSubtree) {
    auto* n = Node::create();
    auto* child = Node::create();
    n->addChild(child);
    scene->addChild(n);
    int calls = 0;
    child->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.f, 90.f)));
    // With no interval given, the callback fires once per tick, so the two ticks below bring calls
    // to 2.
    child->schedule([&](float) { ++calls; }, "k");
    tick(2);
    // Keeps the subtree alive past the removal: n holds child, and both are used again below.
    n->retain();
    n->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("k"));
    scene->addChild(n);  // back, but nothing restarts
    tick(3);
    // Still the 2 calls from before the removal. A schedule that came back with the node would
    // have made it 5.
    EXPECT_EQ(calls, 2);
    n->release();
}

TEST_F(NodeLife, ANodeRemovingItselfFromItsOwnActionIsSafe) {
    auto* n = LoggingNode::create("n", &log);
    scene->addChild(n);
    n->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.05f), engine::RemoveSelf::create(), engine::CallFunc::create([this] {
             log.push_back("after");
         })}));
    // The first tick steps the delay at time 0 and the next two bring it to 2/60 s, so the node is
    // drawn three times. The fourth reaches 0.05 s and removes the node before that tick's
    // drawing, hence no fourth draw in the log.
    tick(5);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The node left with clean-up, which stopped the sequence: the call after it never runs.
    EXPECT_EQ(join(log), "enter n, draw n, draw n, draw n, exit n, cleanup n");
}

TEST_F(NodeLife, ChildRemovingASiblingDuringEnterIsSafe) {
    auto* parent = Node::create();
    auto* a = Node::create();
    auto* b = LoggingNode::create("b", &log);
    parent->addChild(a);
    parent->addChild(b);
    // The callback of a runs while the parent is still walking its children to enter them, so the
    // list shrinks in the middle of that walk and b, the next one in line, must be skipped.
    a->setOnEnterCallback([parent, b] { parent->removeChild(b); });
    scene->addChild(parent);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    // Clean-up still runs for a child that was never running, but without an exit, since exits
    // pair with enters.
    EXPECT_EQ(join(log), "cleanup b");  // b never entered
}

class NodeTree : public CoreTest {};

TEST_F(NodeTree, VisitDrawsNegativeZFirstThenSelfThenByZAndArrival) {
    auto* root = LoggingNode::create("root", &log);
    struct C {
        const char* name;
        int z;
    } cases[] = {{"p1", 1}, {"m1", -1}, {"zero_a", 0}, {"m2", -2}, {"zero_b", 0}, {"p1_b", 1}};
    // The children arrive in an order that differs from their z order, and two z values occur
    // twice, so both the sort and its tie-break by arrival are exercised.
    for (auto& c : cases) root->addChild(LoggingNode::create(c.name, &log), c.z);
    scene->addChild(root);
    log.clear();
    tick();
    EXPECT_EQ(join(log), "draw m2, draw m1, draw root, draw zero_a, draw zero_b, draw p1, draw p1_b");
    log.clear();
    // Setting the z a node already has must not count as a new arrival, or zero_a would be drawn
    // after zero_b.
    root->getChildByName("zero_a")->setLocalZOrder(0);  // same z: unchanged
    // Going from -2 to 5 moves m2 from behind the root's own draw to after its other children.
    root->getChildByName("m2")->setLocalZOrder(5);      // to the front
    root->getChildByName("m2")->setVisible(true);
    root->getChildByName("p1")->setVisible(false);
    tick();
    EXPECT_EQ(join(log), "draw m1, draw root, draw zero_a, draw zero_b, draw p1_b, draw m2");
}

TEST_F(NodeTree, TagsNamesAndBadAdditions) {
    auto* p = Node::create();
    auto* c = Node::create();
    p->addChild(c, 3, 42);
    auto* d = Node::create();
    p->addChild(d, 0, "dee");
    EXPECT_EQ(p->getChildByTag(42), c);
    EXPECT_EQ(p->getChildByName("dee"), d);
    EXPECT_EQ(c->getLocalZOrder(), 3);
    EXPECT_EQ(c->getParent(), p);
    auto* q = Node::create();
    q->addChild(c);  // has a parent already: refused
    EXPECT_EQ(q->getChildrenCount(), 0u);
    // Here p has no parent, so the check that refused c above cannot catch this one; the refusal
    // has to come from seeing that p is an ancestor of c.
    c->addChild(p);  // would make a cycle: refused
    EXPECT_EQ(c->getChildrenCount(), 0u);
    // This works because the refused addition to q left c where it was, as a child of p.
    p->removeChildByTag(42);
    p->removeChildByName("dee");
    EXPECT_EQ(p->getChildrenCount(), 0u);
    EXPECT_EQ(c->getParent(), nullptr);
}

// Removal leaves the list in order whatever the order of removals and additions between them, never
// shows a removed child to a reader, and a node found through its remembered slot is that node.
TEST_F(NodeTree, RemovalsInAnyOrderKeepTheOthersInOrder) {
    auto* p = Node::create();
    scene->addChild(p);
    std::vector<Node*> kids;
    for (int i = 0; i < 12; ++i) {
        kids.push_back(Node::create());
        kids.back()->setTag(i);
        // The z values repeat 0, 1, 2, so sorting splits the tags into three groups: 0 3 6 9, then
        // 1 4 7 10, then 2 5 8 11.
        p->addChild(kids.back(), i % 3);
    }
    auto tags = [&] {
        std::string s;
        for (Node* c : p->getChildren()) s += std::to_string(c->getTag()) + " ";
        return s;
    };
    // Adding a child appends it. The list stays in arrival order until something sorts it.
    EXPECT_EQ(tags(), "0 1 2 3 4 5 6 7 8 9 10 11 ");
    p->sortAllChildren();
    EXPECT_EQ(tags(), "0 3 6 9 1 4 7 10 2 5 8 11 ");
    for (int t : {6, 0, 11, 4}) p->removeChild(kids[size_t(t)]);
    // The pointer is still good because no tick has run since the node was created, so the pool
    // has not let go of it.
    p->removeChild(kids[6]);  // no longer a child: nothing happens
    EXPECT_EQ(p->getChildrenCount(), 8u);
    auto* late = Node::create();
    late->setTag(20);
    p->addChild(late, 0);
    for (int t : {9, 2}) p->removeChild(kids[size_t(t)]);
    kids[10]->setLocalZOrder(-1);
    // Neither the late child with z 0 nor tag 10 with its new z of -1 has moved yet: a z change
    // takes effect in the list at the next sort.
    EXPECT_EQ(tags(), "3 1 7 10 5 8 20 ");
    tick();  // the visit sorts
    // Tag 10 now leads with z -1, tag 20 comes after 3 as the later arrival of z 0, and the rest
    // keep their places.
    EXPECT_EQ(tags(), "10 3 20 1 7 5 8 ");
    p->removeChild(kids[1]);
    kids[3]->removeFromParent();
    EXPECT_EQ(tags(), "10 20 7 5 8 ");
    // Looked up by tag and not through kids, as the node has left the tree.
    EXPECT_EQ(p->getChildByTag(3), nullptr);
    EXPECT_EQ(p->getChildByTag(5), kids[5]);
}

// A node whose draw removes a later sibling: the visit skips the removed one and draws the rest.
TEST_F(NodeTree, ADrawRemovingALaterSiblingSkipsIt) {
    // Removes its victim during the first draw and then forgets it, so later draws do not touch a
    // node that may be gone.
    struct Remover : engine::Node {
        engine::Node* victim = nullptr;
        int draws = 0;
        void draw(engine::Renderer&, const engine::Mat4&, uint32_t) override {
            ++draws;
            if (victim) victim->removeFromParent();
            victim = nullptr;
        }
    };
    auto* root = Node::create();
    // This local type has no create function, so the test hands the new node to the pool itself;
    // the parent's reference then keeps it alive.
    auto* a = new Remover();
    a->autorelease();
    auto* b = LoggingNode::create("b", &log);
    auto* c = LoggingNode::create("c", &log);
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    a->victim = b;
    scene->addChild(root);
    log.clear();
    tick();
    EXPECT_EQ(a->draws, 1);
    // The removal happens in the middle of the visit: b logs its exit and clean-up but no draw,
    // and c is not lost when the list closes up.
    EXPECT_EQ(join(log), "exit b, cleanup b, draw c");
    EXPECT_EQ(root->getChildrenCount(), 2u);
}

class NodeGeometry : public CoreTest {};

TEST_F(NodeGeometry, WorldAndNodeSpaceConversionRoundTrips) {
    auto* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.f);
    auto* n = Node::create();
    n->setContentSize(engine::Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(10, 10);
    parent->addChild(n);
    scene->addChild(parent);
    // The node's centre is its position in the parent: (10, 10) -> world (120, 220).
    EXPECT_TRUE(n->convertToWorldSpaceAR(Vec2()).fuzzyEquals(Vec2(120, 220), 1e-3f));
    // The bottom-left corner lies half the size from the centre, doubled by the parent's scale: 20
    // * 2 = 40 across and 10 * 2 = 20 down.
    EXPECT_TRUE(n->convertToWorldSpace(Vec2()).fuzzyEquals(Vec2(120 - 40, 220 - 20), 1e-3f));
    // Node space starts at the bottom-left corner, so the centre is (20, 10); the AR variant below
    // measures from the anchor and gives zero.
    EXPECT_TRUE(n->convertToNodeSpace(Vec2(120, 220)).fuzzyEquals(Vec2(20, 10), 1e-3f));
    EXPECT_TRUE(n->convertToNodeSpaceAR(Vec2(120, 220)).fuzzyEquals(Vec2(0, 0), 1e-3f));
    // The box is in the parent's space, so the parent's scale does not enter: 10 - 20 = -10 and 10
    // - 10 = 0, with the size still 40 by 20.
    const engine::Rect bb = n->getBoundingBox();
    EXPECT_FLOAT_EQ(bb.origin.x, -10.f);
    EXPECT_FLOAT_EQ(bb.origin.y, 0.f);
    EXPECT_FLOAT_EQ(bb.size.width, 40.f);
    EXPECT_FLOAT_EQ(bb.size.height, 20.f);
}

// One row of the table below. The expected point is in parent space, so it includes the node
// position (50, 50) that the test sets.
struct TransformCase {
    const char* name;
    float rotation, skewX, skewY, scaleX, scaleY;
    Vec2 local;
    Vec2 expectedInParent;
};

class NodeTransforms : public CoreTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(NodeTransforms, LocalPointLandsWhereExpected) {
    const auto& c = GetParam();
    auto* n = Node::create();
    n->setPosition(50, 50);
    n->setRotation(c.rotation);
    n->setSkewX(c.skewX);
    n->setSkewY(c.skewY);
    n->setScale(c.scaleX, c.scaleY);
    const Vec2 p = n->getNodeToParentTransform().transformPoint(c.local);
    // The case name goes into the failure message, since the numbers alone would not tell which
    // row failed.
    EXPECT_NEAR(p.x, c.expectedInParent.x, 1e-3) << c.name;
    EXPECT_NEAR(p.y, c.expectedInParent.y, 1e-3) << c.name;
}

// The last row pins the order of steps: (0, 10) skews to (10, 10), which a clockwise quarter turn
// takes to (10, -10), giving (60, 40). Rotating first would give (10, 0), which the skew leaves
// alone, and so (60, 50).
INSTANTIATE_TEST_SUITE_P(Node, NodeTransforms,
                         ::testing::Values(
                             TransformCase{"plain", 0, 0, 0, 1, 1, Vec2(10, 0), Vec2(60, 50)},
                             TransformCase{"rotation is clockwise", 90, 0, 0, 1, 1, Vec2(10, 0), Vec2(50, 40)},
                             TransformCase{"scale x and y", 0, 0, 0, 2, 3, Vec2(10, 10), Vec2(70, 80)},
                             TransformCase{"skew x 45 shears x by y", 0, 45, 0, 1, 1, Vec2(0, 10), Vec2(60, 60)},
                             TransformCase{"skew y 45 shears y by x", 0, 0, 45, 1, 1, Vec2(10, 0), Vec2(60, 60)},
                             TransformCase{"rotate after scale", 180, 0, 0, 2, 1, Vec2(10, 5), Vec2(30, 45)},
                             TransformCase{"skew then rotate", 90, 45, 0, 1, 1, Vec2(0, 10), Vec2(60, 40)}));

TEST_F(NodeGeometry, RotationAboutXTiltsTheNode) {
    auto* n = Node::create();
    n->setRotation3D(engine::Vec3(60, 0, 0));  // cos 60 = 0.5: heights halve
    const Vec2 p = n->getNodeToParentTransform().transformPoint(Vec2(10, 10));
    EXPECT_NEAR(p.x, 10.f, 1e-4);
    EXPECT_NEAR(p.y, 5.f, 1e-4);
}

TEST_F(NodeGeometry, VisitHandsTheWorldTransformToDraw) {
    auto* layer = engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 10, 10);
    auto* parent = Node::create();
    parent->setPosition(100, 0);
    parent->addChild(layer);
    layer->setPosition(5, 5);
    scene->addChild(parent);
    tick();
    const auto& v = renderer().lastFrame().vertices;
    // An assertion that stops the test, because the next check indexes into the vertices.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[1].position.x, 105.f);  // bottom-left
    parent->setPositionX(200);                 // only the parent moves
    tick();
    // The layer itself was not touched, so its world transform has to follow the parent's move:
    // 200 + 5 = 205.
    EXPECT_FLOAT_EQ(renderer().lastFrame().vertices[1].position.x, 205.f);
}

class NodeColour : public CoreTest {};

TEST_F(NodeColour, OpacityAndColourCascadeOnlyWhenEnabled) {
    auto* parent = Node::create();
    auto* child = Node::create();
    auto* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    parent->setColor(engine::Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedOpacity(), 255);  // no cascading yet
    // Switching the cascade on applies the values set earlier to the child at once, with no new
    // setOpacity or setColor call.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B(255, 0, 128));
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child does not cascade
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);  // 128 * 128 / 255
    // The node's own opacity stays as set; the product with the parent goes into the displayed
    // value alone.
    EXPECT_EQ(child->getOpacity(), 128);
    parent->setCascadeOpacityEnabled(false);
    // With the parent out of the product, the child shows its own 128 again, and the change
    // travels on to the grandchild, from 64 up to 255 * 128 / 255 = 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    // A child added later picks the cascade up.
    auto* late = Node::create();
    parent->addChild(late);
    // The parent's colour cascade is still on, unlike its opacity cascade, so colour is what the
    // new child can inherit.
    EXPECT_EQ(late->getDisplayedColor(), engine::Color3B(255, 0, 128));
}

}  // namespace
