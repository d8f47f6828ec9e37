// The skeleton node on the null renderer: what it submits per slot, the per-slot hook, the first pose,
// its update schedule, colour and opacity, flips, blend and program state.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/render/GLProgram.h"
#include "engine/skeleton/SkeletonNode.h"
#include "skeleton_fixture.h"

using namespace engine;
using namespace skeltest;
using coretest::CoreTest;

namespace {

// Slots back to front: "back" (normal), "glow" (additive), "empty" (no attachment), "clear" (alpha 0),
// "front" (normal); all regions 10 x 10 on bones of their own.
tools::SkeletonSpec fiveSlots() {
    tools::SkeletonSpec s;
    s.name = "five";
    s.bones = {bone("root"), bone("b", "root", 20, 0), bone("g", "root", 40, 0), bone("f", "root", 60, 0)};
    s.slots = {slot("back", "b", "red"), slot("glow", "g", "green", "additive"), slot("empty", "root", ""),
               slot("clear", "root", "red"), slot("front", "f", "red")};
    s.slots[3].color = "ffffff00";
    tools::SkelSkin skin;
    skin.name = "default";
    skin.attachments = {region("back", "red", 10, 10), region("glow", "green", 10, 10), region("clear", "red", 10, 10),
                        region("front", "red", 10, 10)};
    s.skins = {skin};
    tools::SkelDrawOrderKey order;
    order.time = 0.5f;
    order.order = {"front", "glow", "empty", "clear", "back"};
    auto slide = animation("slide", {timeline("b", "translate", {key(0, 50, 7), key(1, 100, 7)})});
    slide.drawOrder = {order};
    s.animations = {slide};
    return s;
}

class SkeletonNodeTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        atlas = makeAtlas({{"red", 4, 4, 0xFF0000FF}, {"green", 4, 4, 0x00FF00FF}});
        data = load(fiveSlots(), atlas);
        ASSERT_TRUE(data);
    }
    std::vector<const RenderCommand*> skeletonCommands() {
        std::vector<const RenderCommand*> out;
        const auto& f = renderer().lastFrame();
        for (size_t i = 0; i < f.commands.size(); ++i)
            if (f.labels[i] == "skeleton") out.push_back(&f.commands[i]);
        return out;
    }
    std::shared_ptr<SkeletonAtlas> atlas;
    std::shared_ptr<SkeletonData> data;
};

// Records the hook's calls (slot names) and what had been submitted at each.
class HookNode : public SkeletonNode {
public:
    std::vector<std::string> calls;
    void drowSlotNode(Renderer& r, const Mat4&, uint32_t, Slot* slot) override {
        calls.push_back(slot->getData().name + ":" + std::to_string(r.commands().size()));
    }
};

TEST_F(SkeletonNodeTest, DrawsEachSlotWithItsBlendAndCallsTheHookAfterEverySlot) {
    auto* node = new HookNode();
    ASSERT_TRUE(node->initWithData(data.get()));
    node->autorelease();
    node->setPosition(100, 200);
    scene->addChild(node);
    tick();
    auto cmds = skeletonCommands();
    // "empty" has no attachment and "clear" is transparent: three submissions.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0]->material.blend, BlendFunc::ALPHA_PREMULTIPLIED);  // textures hold premultiplied colour
    EXPECT_EQ(cmds[1]->material.blend, (BlendFunc{1, 1}));               // additive
    EXPECT_EQ(cmds[2]->material.blend, BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(cmds[0]->material.texture, atlas->getPageTexture(0)->getId());
    // One hook call per slot in draw order, each after that slot's own triangles.
    ASSERT_EQ(node->calls.size(), 5u);
    auto at = [&](size_t i) { return std::stoi(node->calls[i].substr(node->calls[i].find(':') + 1)); };
    EXPECT_EQ(node->calls[0].substr(0, 5), "back:");
    EXPECT_EQ(at(1), at(0) + 1);  // glow drew
    EXPECT_EQ(at(2), at(1));      // empty: nothing
    EXPECT_EQ(at(3), at(2));      // clear: nothing
    EXPECT_EQ(at(4), at(3) + 1);  // front drew
    EXPECT_EQ(node->calls[4].substr(0, 6), "front:");

    // Vertices are where the pose puts them: "back" is a 10 x 10 square on its bone at (20, 0), plus the
    // node's position (the null frame keeps world positions).
    const auto& f = renderer().lastFrame();
    const Vertex& bl = f.vertices[cmds[0]->firstVertex];
    EXPECT_NEAR(bl.position.x, 100 + 20 - 5, 1e-3f);
    EXPECT_NEAR(bl.position.y, 200 - 5, 1e-3f);
    EXPECT_EQ(cmds[0]->indexCount, 6u);
}

TEST_F(SkeletonNodeTest, SetAnimationShowsTheFirstPoseAtOnceAndUpdatesRunOnlyInTheScene) {
    SkeletonNode* node = SkeletonNode::createWithData(data.get());
    ASSERT_NE(node, nullptr);
    node->retain();
    TrackEntry* e = node->setAnimation(0, "slide", true);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(node->findBone("b")->getWorldX(), 70);  // 20 + 50 before any frame
    EXPECT_EQ(node->setAnimation(0, "nope", true), nullptr);
    tick(3);  // not in a scene: nothing moves
    EXPECT_FLOAT_EQ(e->getTrackTime(), 0);
    scene->addChild(node);
    tick(30);
    EXPECT_NEAR(e->getTrackTime(), 30.f / 60, 1e-4f);
    EXPECT_NEAR(node->findBone("b")->getWorldX(), 20 + 50 + 50 * 30.f / 60, 1e-3f);
    EXPECT_EQ(node->getSkeleton()->getDrawOrder()[0]->getData().name, "front");  // keyed at 0.5
    node->removeFromParentAndCleanup(false);
    tick(10);
    EXPECT_NEAR(e->getTrackTime(), 30.f / 60, 1e-4f);  // paused while out
    scene->addChild(node);
    tick(2);
    EXPECT_NEAR(e->getTrackTime(), 32.f / 60, 1e-4f);
    node->setTimeScale(2);
    tick();
    EXPECT_NEAR(e->getTrackTime(), 34.f / 60, 1e-4f);
    EXPECT_NEAR(node->getSkeleton()->getTime(), 34.f / 60, 1e-4f);
    node->release();
}

TEST_F(SkeletonNodeTest, ColourOpacityFlipBlendAndProgramStateReachTheVertices) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    scene->addChild(parent);
    SkeletonNode* node = SkeletonNode::createWithData(data);  // shares the data
    parent->addChild(node);
    node->setColor(Color3B(255, 0, 255));
    node->findSlot("back")->color.r = 0.5f;
    tick();
    auto cmds = skeletonCommands();
    ASSERT_EQ(cmds.size(), 3u);
    const auto& f = renderer().lastFrame();
    const Color4B c = f.vertices[cmds[0]->firstVertex].color;
    EXPECT_EQ(int(c.a), 128);
    EXPECT_EQ(int(c.r), 64);  // slot red 0.5 x node red 1, premultiplied by the alpha 128
    EXPECT_EQ(int(c.g), 0);
    EXPECT_EQ(int(c.b), 128);

    // Flipped: "back" lands left of the origin.
    node->setFlippedX(true);
    tick();
    cmds = skeletonCommands();
    float minX = 1e9f, maxX = -1e9f;
    for (uint32_t i = 0; i < 4; ++i) {
        minX = std::min(minX, f.vertices[cmds[0]->firstVertex + i].position.x);
        maxX = std::max(maxX, f.vertices[cmds[0]->firstVertex + i].position.x);
    }
    EXPECT_NEAR(minX, -25, 1e-3f);
    EXPECT_NEAR(maxX, -15, 1e-3f);
    EXPECT_TRUE(node->isFlippedX());
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), -65, 1e-3f);
    EXPECT_NEAR(box.getMaxX(), 5, 1e-3f);  // the transparent slot at the origin counts

    // A custom blend replaces the normal one only; a program state is drawn with.
    node->setBlendFunc(BlendFunc::ADDITIVE);
    GLProgramState* ps = GLProgramState::create(GLProgram::createWithByteArrays("void main(){}", "void main(){}"));
    ASSERT_NE(ps, nullptr);
    node->setGLProgramState(ps);
    EXPECT_EQ(node->getGLProgramState(), ps);
    tick();
    cmds = skeletonCommands();
    EXPECT_EQ(cmds[0]->material.blend, BlendFunc::ADDITIVE);
    EXPECT_EQ(cmds[0]->material.programState, ps);
    EXPECT_EQ(cmds[1]->material.blend, (BlendFunc{1, 1}));
}

TEST_F(SkeletonNodeTest, ListenersMayRemoveTheNode) {
    SkeletonNode* node = SkeletonNode::createWithData(data.get());
    scene->addChild(node);
    int completes = 0;
    node->setCompleteListener([&](TrackEntry*) {
        ++completes;
        node->removeFromParent();  // the node goes inside its own update
    });
    node->setAnimation(0, "slide", false);
    tick(70);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);

    // Also from a call outside the engine's callbacks: the scene holds the only reference.
    SkeletonNode* other = SkeletonNode::createWithData(data.get());
    scene->addChild(other);
    tick();  // the pool lets go
    int starts = 0;
    other->setStartListener([&](TrackEntry*) {
        ++starts;
        other->removeFromParent();
    });
    EXPECT_EQ(other->setAnimation(0, "slide", true), nullptr);  // the node went with it
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
