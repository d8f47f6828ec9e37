// GL state between render commands: what one command leaves behind (a custom command's own GL state,
// deep clip nesting, very large quad commands) must not change how the next one draws.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "PictureWriter.h"
#include "engine/core/Node.h"
#include "engine/image/Image.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "support/GlPixels.h"
#include "support/SolidTexture.h"

using namespace engine;

namespace {

constexpr int W = 64, H = 64;

// GL set up, used and torn down on a thread of its own (the driver's thread state ends with it).
class DrawState : public gdtest::GlPixels<W, H> {
protected:
    Renderer& base() { return *renderer; }
    void begin() { renderer->beginFrame(Mat4::orthographic(0, W, 0, H, -1024, 1024)); }
    Image end() {
        renderer->endFrame();
        Image img;
        EXPECT_TRUE(renderer->readFrame(img));
        return img;
    }
    static Texture2D* solid(int w, int h, uint32_t rgba) { return gdtest::solidTexture(w, h, rgba); }
    // A sprite covering x0..x0+w, y0..y0+h.
    static Sprite* block(float x0, float y0, int w, int h, uint32_t rgba) {
        Sprite* s = Sprite::createWithTexture(solid(w, h, rgba));
        s->setPosition(x0 + w / 2.f, y0 + h / 2.f);
        return s;
    }
};

}  // namespace

TEST_F(DrawState, CustomCommandStateDoesNotReachLaterDrawing) {
    onGL([&] {
        // Each callback leaves one piece of GL state in a way the batched drawing does not set itself.
        const std::vector<std::function<void()>> leaks = {
            [] {
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, 0, 1, 1);
            },
            [] { glViewport(0, 0, 8, 8); },
            [] { glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); },
            [] {
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(GL_NEVER, 0, 0xFF);
            },
            [] {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_FRONT_AND_BACK);
            },
        };
        for (size_t i = 0; i < leaks.size(); ++i) {
            begin();
            renderer->addCustom(Mat4(), [&](Renderer&, const RenderCommand&) { leaks[i](); });
            Sprite* s = block(16, 16, 32, 32, 0xFF0000FF);
            s->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
            Image img = end();
            EXPECT_EQ(px(img, 20, 20), 0xFF0000FFu) << "leak " << i;
            EXPECT_EQ(px(img, 44, 44), 0xFF0000FFu) << "leak " << i;
            EXPECT_EQ(px(img, 8, 8), 0x000000FFu) << "leak " << i;
        }
    });
}

TEST_F(DrawState, CustomCommandInsideAClipKeepsTheClip) {
    onGL([&] {
        begin();
        Node* shape = block(0, 0, 32, 64, 0xFFFFFFFF);  // left half
        shape->retain();
        base().beginClip(false, 1.f);
        shape->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        base().clipContent();
        renderer->addCustom(Mat4(), [](Renderer&, const RenderCommand&) { glDisable(GL_STENCIL_TEST); });
        Sprite* s = block(0, 0, 64, 64, 0x00FF00FF);
        s->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        base().endClip();
        Image img = end();
        EXPECT_EQ(px(img, 10, 30), 0x00FF00FFu);
        EXPECT_EQ(px(img, 50, 30), 0x000000FFu);
        shape->release();
    });
}

TEST_F(DrawState, ShapesOfClipsDeeperThanTheStencilStayInvisible) {
    onGL([&] {
        begin();
        std::vector<Node*> keep;
        // Ten nested clips, each the whole frame; the shapes are white and must never show.
        for (int i = 0; i < 10; ++i) {
            Node* shape = block(0, 0, 64, 64, 0xFFFFFFFF);
            shape->retain();
            keep.push_back(shape);
            base().beginClip(false, 1.f);
            shape->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
            base().clipContent();
        }
        Sprite* s = block(16, 16, 16, 16, 0x0000FFFF);
        s->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        for (int i = 0; i < 10; ++i) base().endClip();
        Image img = end();
        EXPECT_EQ(px(img, 20, 20), 0x0000FFFFu);
        EXPECT_EQ(px(img, 50, 50), 0x000000FFu);
        for (Node* n : keep) n->release();
    });
}

TEST_F(DrawState, QuadCommandsLargerThanOneDrawCallAllDraw) {
    onGL([&] {
        // 20000 one-pixel quads: the first 16384 lie off the frame, the rest fill it row by row from the
        // bottom, so only quads past what 16-bit indices reach can colour it.
        Texture2D* tex = solid(2, 2, 0xFFFF00FF);
        tex->retain();
        std::vector<Quad> quads;
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            const int k = i - 16384;
            float x = k < 0 ? -10.f : float(k % W), y = k < 0 ? 0.f : float(k / W);
            Quad q;
            q.tl.position = Vec3(x, y + 1, 0);
            q.bl.position = Vec3(x, y, 0);
            q.tr.position = Vec3(x + 1, y + 1, 0);
            q.br.position = Vec3(x + 1, y, 0);
            q.tl.texCoords = Tex2F(0, 0);
            q.bl.texCoords = Tex2F(0, 1);
            q.tr.texCoords = Tex2F(1, 0);
            q.br.texCoords = Tex2F(1, 1);
            q.tl.color = q.bl.color = q.tr.color = q.br.color = Color4B(255, 255, 255, 255);
            quads.push_back(q);
        }
        RenderMaterial m;
        m.texture = tex->getId();
        m.program = kProgramPositionTextureColor;
        begin();
        renderer->addQuads(m, Mat4(), quads.data(), uint32_t(quads.size()), "many");
        Image img = end();
        EXPECT_EQ(px(img, 0, 0), 0xFFFF00FFu);
        EXPECT_EQ(px(img, 63, 55), 0xFFFF00FFu);  // the 3616 last quads fill rows 0..55 and part of 56
        EXPECT_EQ(px(img, 63, 60), 0x000000FFu);
        tex->release();
    });
}

TEST_F(DrawState, CaptureWaitsForAFrameThatDrawsTheSurface) {
    onGL([&] {
        renderer->captureNextFrame();
        // A frame of its own that only fills a render target (a screenshot taken during an update).
        uint32_t target = renderer->createRenderTarget(8, 8).target;
        ASSERT_NE(target, 0u);
        begin();
        renderer->pushRenderTarget(target, Mat4::orthographic(0, 8, 0, 8, -1024, 1024), true,
                                   Color4F(0, 0, 1, 1));
        renderer->popRenderTarget();
        renderer->endFrame();
        // The scene's frame then is the one captured.
        begin();
        block(0, 0, 64, 64, 0xFF0000FF)->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        renderer->endFrame();
        Image img;
        ASSERT_TRUE(renderer->takeCapturedFrame(img));
        EXPECT_EQ(px(img, 30, 30), 0xFF0000FFu);
        EXPECT_FALSE(renderer->takeCapturedFrame(img));
        renderer->destroyRenderTarget(target);
    });
}

TEST_F(DrawState, DrawNodesOfMoreTrianglesThanOneDrawCallAllDraw) {
    onGL([&] {
        // 11000 rectangles (22000 triangles, 66000 vertices): the first one lands in the first command.
        DrawNode* d = DrawNode::create();
        d->drawSolidRect(Vec2(0, 0), Vec2(32, 64), Color4F(1, 0, 0, 1));
        for (int i = 1; i < 11000; ++i) d->drawSolidRect(Vec2(40, 0), Vec2(41, 1), Color4F(0, 1, 0, 1));
        begin();
        d->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        Image img = end();
        EXPECT_EQ(px(img, 10, 30), 0xFF0000FFu);
        EXPECT_EQ(px(img, 40, 0), 0x00FF00FFu);
    });
}

TEST_F(DrawState, RenderTargetFilledWhileAClipShapeIsDrawn) {
    onGL([&] {
        uint32_t target = renderer->createRenderTarget(8, 8).target;
        ASSERT_NE(target, 0u);
        Node* shape = block(0, 0, 32, 64, 0xFFFFFFFF);  // the left half, never seen itself
        shape->retain();
        begin();
        base().beginClip(false, 1.f);
        // A node of the stencil that refreshes a render target of its own while it is visited.
        renderer->pushRenderTarget(target, Mat4::orthographic(0, 8, 0, 8, -1024, 1024), true, Color4F(0, 0, 0, 0));
        block(0, 0, 8, 8, 0xFF0000FF)->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        renderer->popRenderTarget();
        shape->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        base().clipContent();
        block(0, 0, 64, 64, 0x00FF00FF)->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        base().endClip();
        Image img = end();
        EXPECT_EQ(px(img, 10, 30), 0x00FF00FFu);
        EXPECT_EQ(px(img, 50, 30), 0x000000FFu);
        Image rt;
        ASSERT_TRUE(renderer->readRenderTarget(target, rt));
        EXPECT_EQ(rt.pixelAt(4, 4), 0xFF0000FFu);
        renderer->destroyRenderTarget(target);
        shape->release();
    });
}
