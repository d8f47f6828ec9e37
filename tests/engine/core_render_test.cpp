// The render-command interface and the null backend.
#include "core_fixture.h"

namespace {
using namespace coretest;
using namespace engine;

// Draws what the test tells it to.
class ScriptedNode : public Node {
public:
    static ScriptedNode* create(std::function<void(Renderer&, const Mat4&)> fn) {
        auto* n = new ScriptedNode();
        n->fn_ = std::move(fn);
        n->autorelease();
        return n;
    }
    void draw(Renderer& r, const Mat4& t, uint32_t) override { fn_(r, t); }

private:
    std::function<void(Renderer&, const Mat4&)> fn_;
};

Quad unitQuad() {
    Quad q;
    q.bl.position = Vec3(0, 0, 0);
    q.br.position = Vec3(1, 0, 0);
    q.tl.position = Vec3(0, 1, 0);
    q.tr.position = Vec3(1, 1, 0);
    return q;
}

class RenderCommands : public CoreTest {};

TEST_F(RenderCommands, FrameRecordsCommandsInDrawOrderWithWorldVertices) {
    RenderMaterial texA;
    texA.texture = 7;
    texA.program = kProgramPositionTextureColor;
    RenderMaterial texB = texA;
    texB.texture = 8;
    auto* n = ScriptedNode::create([&](Renderer& r, const Mat4& t) {
        const Quad q = unitQuad();
        r.addQuads(texA, t, &q, 1, "a1");
        r.addQuads(texA, t, &q, 1, "a2");  // same material: one batch with a1
        r.beginClip(false, 0.5f, "clip");
        r.addQuads(texB, t, &q, 1, "stencil");
        r.clipContent();
        r.addQuads(texB, t, &q, 1, "inside");
        r.endClip();
        r.pushRenderTarget(3, Mat4(), true, Color4F(0, 0, 0, 0), "rt");
        const Vertex tri[3] = {};
        const uint16_t idx[3] = {0, 1, 2};
        r.addTriangles(texA, t, tri, 3, idx, 3, "tri");
        r.popRenderTarget();
        r.addCustom(t, [](Renderer&, const RenderCommand&) {}, "custom");
    });
    n->setPosition(100, 50);
    n->setScale(10);
    scene->addChild(n);
    tick();
    const auto& f = renderer().lastFrame();
    std::vector<std::string> kinds;
    for (size_t i = 0; i < f.commands.size(); ++i)
        kinds.push_back(std::string(renderCommandKindName(f.commands[i].kind)) + ":" + f.labels[i]);
    EXPECT_EQ(join(kinds),
              "quads:a1, quads:a2, begin-clip:clip, quads:stencil, clip-content:, quads:inside, end-clip:, "
              "push-target:rt, triangles:tri, pop-target:, custom:custom");
    EXPECT_EQ(f.stats.quads, 4u);
    EXPECT_EQ(f.stats.triangles, 4u * 2 + 1);
    EXPECT_EQ(f.stats.batches, 4u);  // a1+a2, stencil, inside, tri
    EXPECT_EQ(f.stats.customs, 1u);
    // Vertices are in world space: the unit quad scaled by 10 at (100, 50).
    const Vertex& tr = f.vertices[f.commands[0].firstVertex + 2];
    EXPECT_FLOAT_EQ(tr.position.x, 110.f);
    EXPECT_FLOAT_EQ(tr.position.y, 60.f);
    EXPECT_EQ(f.commands[1].firstVertex, 4u);
    EXPECT_EQ(f.indices.size(), 4u * 6 + 3);
    EXPECT_FLOAT_EQ(f.commands[2].alphaThreshold, 0.5f);
    EXPECT_EQ(f.commands[7].renderTarget, 3u);
}

TEST_F(RenderCommands, BadGeometryIsDroppedAndOpenBracketsAreClosed) {
    auto* n = ScriptedNode::create([](Renderer& r, const Mat4& t) {
        const Vertex v[2] = {};
        const uint16_t bad[3] = {0, 1, 2};  // index 2 of two vertices
        r.addTriangles(RenderMaterial(), t, v, 2, bad, 3, "bad");
        r.popRenderTarget();  // nothing pushed: refused
        r.beginClip(true, 1.f);
        r.pushRenderTarget(1, Mat4(), false, Color4F());
    });
    scene->addChild(n);
    tick();
    const auto& f = renderer().lastFrame();
    std::vector<std::string> kinds;
    for (auto& c : f.commands) kinds.push_back(renderCommandKindName(c.kind));
    // Balanced is what the backend sees, even if a node left brackets open: innermost first.
    EXPECT_EQ(join(kinds), "begin-clip, push-target, pop-target, end-clip");
    tick();
    EXPECT_EQ(renderer().framesRendered(), 3u);  // the set-up tick and the two above
}

TEST_F(RenderCommands, InvisibleSubtreesAddNothingAndCustomCallbacksCanRun) {
    int ran = 0;
    auto* parent = Node::create();
    auto* n = ScriptedNode::create([&](Renderer& r, const Mat4& t) {
        r.addCustom(t, [&](Renderer&, const RenderCommand& c) { ran += c.modelView.m[12] == 5.f ? 1 : 100; });
    });
    n->setPosition(5, 0);
    parent->addChild(n);
    scene->addChild(parent);
    renderer().setRunCustomCallbacks(true);
    tick();
    EXPECT_EQ(ran, 1);
    parent->setVisible(false);
    tick();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(renderer().lastFrame().commands.empty());
}

}  // namespace
