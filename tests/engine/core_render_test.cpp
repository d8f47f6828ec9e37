// The render-command interface and the null backend.
#include <cstdio>
#include <random>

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

// Draws of one material meet in one draw call when the commands between them do not overlap them; what
// covers what stays as the commands say, and nothing moves past a state command or a draw whose own
// program may put its vertices elsewhere. Each case is a list of draws "material:x0,y0,x1,y1" (or "|"
// for a scissor bracket, which closes the run) and the draw order the backend gets.
TEST(RenderDrawOrder, DrawsOfOneMaterialMeetUnlessSomethingBetweenCoversThem) {
    struct Case {
        const char* what;
        std::vector<std::string> draws;
        const char* order;
        uint32_t drawCalls;
    } cases[] = {
        {"apart: the later A joins the first", {"A:0,0,10,10", "B:20,0,30,10", "A:40,0,50,10"}, "0 2 1", 2},
        {"over the B between: stays after it", {"A:0,0,10,10", "B:20,0,30,10", "A:25,5,35,15"}, "0 1 2", 3},
        {"sharing an edge is not overlapping", {"A:0,0,10,10", "B:10,0,20,10", "A:20,0,30,10"}, "0 2 1", 2},
        {"two sheets alternating by widget", {"A:0,0,10,10", "B:2,2,8,8", "A:20,0,30,10", "B:22,2,28,8"}, "0 2 1 3", 2},
        {"stops at the first draw it overlaps",
         {"A:0,0,10,10", "B:20,0,30,10", "C:40,0,50,10", "A:45,0,55,10"}, "0 1 2 3", 4},
        {"joins the latest draw of its material, never an older one",
         {"A:0,0,10,10", "B:20,0,30,10", "A:25,0,35,10", "C:60,0,70,10", "A:0,0,10,10"}, "0 1 2 4 3", 4},
        {"each command of a draw is tested, not the span of the draw",
         {"A:0,0,10,10", "B:20,0,30,10", "B:50,0,60,10", "A:35,0,45,10"}, "0 3 1 2", 2},
        {"a command under one of a draw's commands stays after it",
         {"A:0,0,10,10", "B:20,0,30,10", "B:50,0,60,10", "A:55,0,65,10"}, "0 1 2 3", 3},
        {"a scissor bracket ends the run", {"A:0,0,10,10", "B:20,0,30,10", "|", "A:40,0,50,10"},
         "0 1 2 3 4", 3},
        {"nothing passes a draw with its own program", {"A:0,0,10,10", "P:20,0,30,10", "A:40,0,50,10"}, "0 1 2", 3},
        {"a draw with its own program does not move", {"P:0,0,10,10", "B:20,0,30,10", "P:40,0,50,10"}, "0 1 2", 3},
        {"but follows straight on in its draw", {"P:0,0,10,10", "P:20,0,30,10", "B:40,0,50,10"}, "0 1 2", 2},
    };
    static const int programState = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NullRenderer r;
        uint32_t inOrder = 0;
        auto draw = [&](bool regroup) {
            r.setRegroupDraws(regroup);
            r.beginFrame(Mat4());
            char last = 0;
            inOrder = 0;
            for (const std::string& d : c.draws) {
                if (d == "|") {
                    r.pushScissor(Mat4(), Rect(0, 0, 100, 100));
                    r.popScissor();
                    last = 0;
                    continue;
                }
                float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                EXPECT_EQ(std::sscanf(d.c_str() + 2, "%f,%f,%f,%f", &x0, &y0, &x1, &y1), 4);
                RenderMaterial m;
                m.program = kProgramPositionTextureColor;
                m.texture = uint32_t(d[0]);
                if (d[0] == 'P') m.programState = &programState;
                Quad q;
                q.bl.position = Vec3(x0, y0, 0);
                q.br.position = Vec3(x1, y0, 0);
                q.tl.position = Vec3(x0, y1, 0);
                q.tr.position = Vec3(x1, y1, 0);
                r.addQuads(m, Mat4(), &q, 1);
                if (d[0] != last) ++inOrder;
                last = d[0];
            }
            r.endFrame();
            std::string order;
            for (uint32_t i : r.lastFrame().drawOrder) order += (order.empty() ? "" : " ") + std::to_string(i);
            return order;
        };
        EXPECT_EQ(draw(true), c.order);
        EXPECT_EQ(r.lastFrame().stats.batches, c.drawCalls);
        EXPECT_EQ(r.lastFrame().stats.batchesInOrder, inOrder);
        // Turned off, the backend draws in command order.
        std::string identity;
        for (size_t i = 0; i < r.lastFrame().commands.size(); ++i)
            identity += (identity.empty() ? "" : " ") + std::to_string(i);
        EXPECT_EQ(draw(false), identity);
        EXPECT_EQ(r.lastFrame().stats.batches, inOrder);
    }
}

// Over many random draws (four sheets, a few with a program of their own, brackets between), what the
// regrouping may never do: draw a command before an earlier one it overlaps, move a draw with its own
// program against anything of its run, or move anything across a bracket.
TEST(RenderDrawOrder, RandomDrawsKeepWhatCoversWhat) {
    static const int programState = 0;
    std::mt19937 rng(58);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        NullRenderer r;
        r.beginFrame(Mat4());
        const int n = 1500;
        for (int i = 0; i < n; ++i) {
            if (rng() % 200 == 0) {
                r.pushScissor(Mat4(), Rect(0, 0, 400, 400));
                r.popScissor();
            }
            RenderMaterial m;
            m.program = kProgramPositionTextureColor;
            m.texture = 1 + rng() % 4;
            if (rng() % 100 == 0) m.programState = &programState;
            const float x = float(rng() % 400), y = float(rng() % 400);
            const float w = float(1 + rng() % (round == 3 ? 200 : 24)), h = float(1 + rng() % 24);
            Quad q;
            q.bl.position = Vec3(x, y, 0);
            q.br.position = Vec3(x + w, y, 0);
            q.tl.position = Vec3(x, y + h, 0);
            q.tr.position = Vec3(x + w, y + h, 0);
            r.addQuads(m, Mat4(), &q, 1);
        }
        r.endFrame();
        const auto& f = r.lastFrame();
        ASSERT_EQ(f.drawOrder.size(), f.commands.size());
        std::vector<size_t> at(f.commands.size());
        for (size_t k = 0; k < f.drawOrder.size(); ++k) at[f.drawOrder[k]] = k;
        auto geometry = [&](size_t i) { return f.commands[i].kind == RenderCommandKind::Quads; };
        int wrong = 0;
        for (size_t i = 0; i < f.commands.size(); ++i) {
            if (!geometry(i)) {
                EXPECT_EQ(at[i], i);  // a bracket keeps its place, so nothing crosses it
                continue;
            }
            for (size_t j = i + 1; j < f.commands.size() && geometry(j); ++j) {
                const bool fixed = f.commands[i].material.programState || f.commands[j].material.programState;
                if ((fixed || r.commandBounds(uint32_t(i)).overlaps(r.commandBounds(uint32_t(j)))) && at[i] > at[j])
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_LT(f.stats.batches * 2, f.stats.batchesInOrder);
    }
}

}  // namespace
