// Pixel tests of the GL ES 2 backend: scenes drawn off-screen through EGL (Mesa's software rasteriser
// where there is no GPU) and probed at known pixels. A missing EGL context fails these tests.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "PictureWriter.h"
#include "SpriteSheetWriter.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/SpriteFrame.h"
#include "support/GlPixels.h"
#include "support/SolidTexture.h"
#include "support/TempDir.h"
#include <GLES2/gl2.h>
#include "engine/image/Image.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLDevice.h"
#include "engine/render/GLProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles2/Gles2Renderer.h"

using namespace engine;

namespace {

constexpr int W = 128, H = 96;

// Each test sets GL up, runs and tears GL down on a thread of its own, so the GL driver's thread-local
// state ends with that thread (the leak checker then never reads the driver's dynamic thread-local
// storage of the main thread at exit).
class DrawPixels : public gdtest::GlPixels<W, H> {
protected:
    static Texture2D* solid(int w, int h, uint32_t rgba) { return gdtest::solidTexture(w, h, rgba); }
};

TEST_F(DrawPixels, RedSpriteWhereItShouldBeAndNothingOutside) {
    onGL([&] {
        Sprite* s = Sprite::createWithTexture(solid(20, 10, 0xFF0000FF));
        s->setPosition(40, 30);  // centre: covers x 30..50, y 25..35
        root->addChild(s);
        Image img = frame();
        EXPECT_EQ(px(img, 40, 30), 0xFF0000FFu);
        EXPECT_EQ(px(img, 30, 25), 0xFF0000FFu);
        EXPECT_EQ(px(img, 49, 34), 0xFF0000FFu);
        for (auto [x, y] : {std::pair{29, 30}, {50, 30}, {40, 24}, {40, 35}, {5, 5}, {100, 80}})
            EXPECT_EQ(px(img, x, y), 0x000000FFu) << x << "," << y;
        EXPECT_EQ(renderer->lastFrameTiming().drawCalls, 1);
    });
}

TEST_F(DrawPixels, OverlappingSpritesBlendByTheFormula) {
    onGL([&] {
        // Blue below, half-transparent red above: result = red * a + blue * (1 - a) over an opaque frame.
        Sprite* below = Sprite::createWithTexture(solid(40, 40, 0x0000FFFF));
        below->setPosition(40, 40);
        Sprite* above = Sprite::createWithTexture(solid(40, 40, 0xFF000080));  // straight alpha 128
        above->setPosition(60, 40);
        root->addChild(below);
        root->addChild(above);
        Image img = frame();
        const float a = 128.f / 255.f;
        uint32_t both = px(img, 50, 40);
        EXPECT_NEAR(ch(both, 0), 255 * a, 2);
        EXPECT_NEAR(ch(both, 2), 255 * (1 - a), 2);
        uint32_t onlyAbove = px(img, 75, 40);  // over the black frame
        EXPECT_NEAR(ch(onlyAbove, 0), 255 * a, 2);
        EXPECT_EQ(ch(onlyAbove, 2), 0);
        EXPECT_EQ(px(img, 25, 40), 0x0000FFFFu);
        // Node opacity multiplies in the same way.
        above->setOpacity(0);
        img = frame();
        EXPECT_EQ(px(img, 50, 40), 0x0000FFFFu);
    });
}

TEST_F(DrawPixels, ClippingNodeHidesOutsideItsStencilAndInvertedHidesInside) {
    onGL([&] {
        for (bool inverted : {false, true}) {
            root->removeAllChildren();
            auto* stencil = DrawNode::create();
            stencil->drawSolidRect(Vec2(20, 20), Vec2(60, 60), Color4F(1, 1, 1, 1));
            auto* clip = ClippingNode::create(stencil);
            clip->setInverted(inverted);
            Sprite* content = Sprite::createWithTexture(solid(100, 80, 0x00FF00FF));
            content->setPosition(50, 40);  // covers 0..100 x 0..80
            clip->addChild(content);
            root->addChild(clip);
            Image img = frame();
            uint32_t inside = px(img, 40, 40), outside = px(img, 80, 70);
            EXPECT_EQ(inside, inverted ? 0x000000FFu : 0x00FF00FFu) << "inverted=" << inverted;
            EXPECT_EQ(outside, inverted ? 0x00FF00FFu : 0x000000FFu) << "inverted=" << inverted;
            EXPECT_EQ(px(img, 110, 40), 0x000000FFu);  // never drawn
        }
    });
}

TEST_F(DrawPixels, AlphaThresholdStencilKeepsOnlyOpaqueTexels) {
    onGL([&] {
        // Stencil picture: left half opaque, right half alpha 50.
        tools::Canvas c(40, 40, 0xFFFFFFFF);
        c.fillRect(20, 0, 20, 40, 0xFFFFFF32);
        Sprite* stencil = Sprite::createWithTexture(Texture2D::createWithRawRGBA(c.rgba.data(), 40, 40, false));
        stencil->setPosition(40, 40);  // 20..60
        auto* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(0.5f);
        Sprite* content = Sprite::createWithTexture(solid(100, 80, 0xFFFF00FF));
        content->setPosition(50, 40);
        clip->addChild(content);
        root->addChild(clip);
        Image img = frame();
        EXPECT_EQ(px(img, 30, 40), 0xFFFF00FFu);
        EXPECT_EQ(px(img, 50, 40), 0x000000FFu);
        EXPECT_EQ(px(img, 70, 40), 0x000000FFu);
    });
}

TEST_F(DrawPixels, RotatedAndScaledSpriteCorners) {
    onGL([&] {
        // A 20x10 picture, each corner marked: scaled by 2 and turned 90 degrees clockwise about its centre.
        tools::Canvas c(20, 10, 0x808080FF);
        c.fillRect(0, 0, 4, 4, 0xFF0000FF);    // top-left: red
        c.fillRect(16, 0, 4, 4, 0x00FF00FF);   // top-right: green
        c.fillRect(0, 6, 4, 4, 0x0000FFFF);    // bottom-left: blue
        c.fillRect(16, 6, 4, 4, 0xFFFFFFFF);   // bottom-right: white
        Sprite* s = Sprite::createWithTexture(Texture2D::createWithRawRGBA(c.rgba.data(), 20, 10, false));
        s->getTexture()->setAliasTexParameters();
        s->setPosition(64, 48);
        s->setScale(2);
        s->setRotation(90);  // clockwise: the top edge now faces right
        root->addChild(s);
        Image img = frame();
        // Turned clockwise the box is 20 wide (x 54..74) and 40 high (y 28..68). Top-left goes to top-right.
        EXPECT_EQ(px(img, 72, 66), 0xFF0000FFu);  // red at top-right
        EXPECT_EQ(px(img, 72, 30), 0x00FF00FFu);  // green at bottom-right
        EXPECT_EQ(px(img, 56, 66), 0x0000FFFFu);  // blue at top-left
        EXPECT_EQ(px(img, 56, 30), 0xFFFFFFFFu);  // white at bottom-left
        EXPECT_EQ(px(img, 64, 48), 0x808080FFu);
        EXPECT_EQ(px(img, 52, 48), 0x000000FFu);
        EXPECT_EQ(px(img, 64, 70), 0x000000FFu);
    });
}

TEST_F(DrawPixels, RadialProgressTimerAtAQuarter) {
    onGL([&] {
        Sprite* s = Sprite::createWithTexture(solid(60, 60, 0xFFFFFFFF));
        auto* pt = ProgressTimer::create(s);
        pt->setType(ProgressTimer::Type::Radial);
        pt->setPercentage(25);
        pt->setPosition(64, 48);  // 34..94 x 18..78
        root->addChild(pt);
        Image img = frame();
        EXPECT_EQ(px(img, 80, 64), 0xFFFFFFFFu);  // top-right quarter: shown
        EXPECT_EQ(px(img, 48, 64), 0x000000FFu);  // top-left
        EXPECT_EQ(px(img, 80, 32), 0x000000FFu);  // bottom-right
        EXPECT_EQ(px(img, 48, 32), 0x000000FFu);  // bottom-left
        pt->setReverseDirection(true);
        img = frame();
        EXPECT_EQ(px(img, 48, 64), 0xFFFFFFFFu);
        EXPECT_EQ(px(img, 80, 64), 0x000000FFu);
        // A left-to-right bar at 50 %.
        pt->setReverseDirection(false);
        pt->setType(ProgressTimer::Type::Bar);
        pt->setMidpoint(Vec2(0, 0.5f));
        pt->setBarChangeRate(Vec2(1, 0));
        pt->setPercentage(50);
        img = frame();
        EXPECT_EQ(px(img, 40, 30), 0xFFFFFFFFu);
        EXPECT_EQ(px(img, 62, 70), 0xFFFFFFFFu);
        EXPECT_EQ(px(img, 66, 48), 0x000000FFu);
    });
}

TEST_F(DrawPixels, SpritesOfOneTextureBatchIntoOneDrawCall) {
    onGL([&] {
        Texture2D* t = solid(8, 8, 0xFFFFFFFF);
        for (int i = 0; i < 50; ++i) {
            Sprite* s = Sprite::createWithTexture(t);
            s->setPosition(float(5 + i * 2), 40);
            root->addChild(s);
        }
        frame();
        EXPECT_EQ(renderer->lastFrameTiming().drawCalls, 1);
        // Another texture in the middle splits the run into three.
        Sprite* other = Sprite::createWithTexture(solid(8, 8, 0xFF0000FF));
        root->addChild(other);
        root->reorderChild(other, 0);
        Sprite* last = Sprite::createWithTexture(t);
        root->addChild(last);
        frame();
        EXPECT_EQ(renderer->lastFrameTiming().drawCalls, 3);
    });
}

// Widgets of two sheets (a half-transparent panel under an icon, as a clip's layers alternate) regroup
// into one draw per sheet where they lie apart; where one widget covers another, or an additive glow
// lies between, the draws keep their order. The picture is the same pixel for pixel as drawn in command
// order.
TEST_F(DrawPixels, RegroupedDrawsGiveThePictureOfTheCommandOrder) {
    onGL([&] {
        Texture2D* panel = solid(16, 16, 0x30C03080);
        Texture2D* icon = solid(8, 8, 0xF0A000C0);
        Texture2D* glow = solid(12, 12, 0x4060FFFF);
        const struct {
            float x, y;
            bool glowUnder;
        } widgets[] = {{12, 12, false}, {34, 12, false}, {56, 12, true}, {62, 18, false},  // the 4th covers the 3rd
                       {12, 50, false}, {34, 50, true}, {90, 50, false}, {96, 54, false}};
        for (const auto& w : widgets) {
            Node* widget = Node::create();
            widget->setPosition(w.x, w.y);
            if (w.glowUnder) {
                Sprite* g = Sprite::createWithTexture(glow);
                g->setBlendFunc(BlendFunc::ADDITIVE);
                widget->addChild(g);
            }
            widget->addChild(Sprite::createWithTexture(panel));
            Sprite* i = Sprite::createWithTexture(icon);
            i->setPosition(3, 2);
            widget->addChild(i);
            root->addChild(widget);
        }
        renderer->setRegroupDraws(false);
        const Image inOrder = frame();
        const int inOrderCalls = renderer->lastFrameTiming().drawCalls;
        renderer->setRegroupDraws(true);
        const Image regrouped = frame();
        const int calls = renderer->lastFrameTiming().drawCalls;
        EXPECT_EQ(inOrderCalls, 18);
        EXPECT_EQ(calls, 9);  // two panels and an icon cover what lies under them
        ASSERT_EQ(inOrder.getData().size(), regrouped.getData().size());
        int differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) differing += px(inOrder, x, y) != px(regrouped, x, y);
        EXPECT_EQ(differing, 0);
    });
}

// Two sprites of one texture whose material differs in one part only are two draws, each with its own.
// The texture is kept premultiplied (red 128, alpha 128); the lower sprite keeps the default blend (ONE, 1 - a).
TEST_F(DrawPixels, DrawsThatDifferInOnePartOfTheirMaterialAreNotMerged) {
    auto clearProgram = [] {
        auto* prog = GLProgram::createWithByteArrays(GLProgram::builtinVertexShaderNoMVP(),
                                                     "void main() { gl_FragColor = vec4(0.0); }\n");
        return GLProgramState::create(prog);
    };
    struct Case {
        const char* what;
        std::function<void(Sprite*)> change;
        int overlapRed;  // upper over the lower sprite; one merged draw gives 128 + 128 * (1 - a) = 192
        int upperRed;    // upper alone over the black frame; merged: 128
    } cases[] = {
        {"blend destination (additive)", [](Sprite* s) { s->setBlendFunc(BlendFunc{GL_ONE, GL_ONE}); }, 255, 128},
        {"blend source (straight alpha)", [](Sprite* s) { s->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED); }, 128, 64},
        {"program state (draws nothing)", [&](Sprite* s) { s->setGLProgramState(clearProgram()); }, 128, 0},
    };
    onGL([&] {
        Texture2D* t = solid(20, 20, 0xFF000080);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            root->removeAllChildren();
            Sprite* lower = Sprite::createWithTexture(t);
            lower->setPosition(40, 40);  // x 30..50
            Sprite* upper = Sprite::createWithTexture(t);
            c.change(upper);
            upper->setPosition(50, 40);  // x 40..60
            root->addChild(lower);
            root->addChild(upper);
            Image img = frame();
            EXPECT_EQ(renderer->lastFrameTiming().drawCalls, 2);
            EXPECT_NEAR(ch(px(img, 35, 40), 0), 128, 2);
            EXPECT_NEAR(ch(px(img, 45, 40), 0), c.overlapRed, 2);
            EXPECT_NEAR(ch(px(img, 55, 40), 0), c.upperRed, 2);
        }
    });
}

TEST_F(DrawPixels, ProgramStateUniformsAndRecreatedGLObjects) {
    onGL([&] {
        auto* prog = GLProgram::createWithByteArrays(GLProgram::builtinVertexShaderNoMVP(),
                                                     "varying vec4 v_color;\nvarying vec2 v_texCoord;\n"
                                                     "uniform sampler2D u_texture;\nuniform vec4 u_tint;\n"
                                                     "void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * u_tint; }\n");
        auto* state = GLProgramState::create(prog);
        state->setUniformVec4("u_tint", 0, 1, 0, 1);
        Sprite* s = Sprite::createWithTexture(solid(20, 20, 0xFFFFFFFF));
        s->setGLProgramState(state);
        s->setPosition(30, 30);
        root->addChild(s);
        Image img = frame();
        EXPECT_EQ(px(img, 30, 30), 0x00FF00FFu);
        // After the GL objects are made again the same frame comes out.
        int hooked = 0;
        renderer->setRecreatedHook([&] { ++hooked; });
        renderer->recreateGLObjects();
        EXPECT_EQ(hooked, 1);
        img = frame();
        EXPECT_EQ(px(img, 30, 30), 0x00FF00FFu);
        // A program that does not compile draws nothing and says why.
        auto* bad = GLProgram::createWithByteArrays(GLProgram::builtinVertexShader(), "void main() { nonsense; }");
        EXPECT_FALSE(bad->link());
        EXPECT_TRUE(bad->hasBuildError());
        EXPECT_FALSE(bad->getBuildLog().empty());
    });
}

TEST_F(DrawPixels, RotatedSheetFrameDrawsUpright) {
    onGL([&] {
        // A 6x4 picture (left half red, right half blue) stored turned clockwise in the sheet.
        gdtest::TempDir tmp;
        tools::Canvas pic(6, 4, 0xFF0000FF);
        pic.fillRect(3, 0, 3, 4, 0x0000FFFF);
        SpriteSheetData sheet;
        tools::Canvas tex = tools::packSpriteSheet({{"p.png", pic, true}}, 16, "s.png", sheet);
        ASSERT_TRUE(tools::writePngFile(tmp.file("s.png"), tex));
        ASSERT_TRUE(tools::writeText(tmp.file("s.plist"), tools::writeSpriteSheetPlist(sheet)));
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(tmp.file("s.plist")));
        Sprite* s = Sprite::createWithSpriteFrameName("p.png");
        ASSERT_NE(s, nullptr);
        s->getTexture()->setAliasTexParameters();
        s->setScale(5);  // 30 x 20 around (40, 40)
        s->setPosition(40, 40);
        root->addChild(s);
        Image img = frame();
        EXPECT_EQ(px(img, 28, 40), 0xFF0000FFu);
        EXPECT_EQ(px(img, 52, 40), 0x0000FFFFu);
        EXPECT_EQ(px(img, 40, 52), 0x000000FFu);  // 20 high, not 30
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
    });
}

TEST_F(DrawPixels, RepeatWrapFillsALargerRectangle) {
    onGL([&] {
        // A 4x4 texture, left half white: shown through an 8x4 rectangle it repeats with REPEAT, and its
        // edge texels stretch with CLAMP_TO_EDGE.
        tools::Canvas c(4, 4, 0x000000FF);
        c.fillRect(0, 0, 2, 4, 0xFFFFFFFF);
        for (int wrap : {Texture2D::kRepeat, Texture2D::kClampToEdge, Texture2D::kClampToBorder}) {
            root->removeAllChildren();
            Texture2D* t = Texture2D::createWithRawRGBA(c.rgba.data(), 4, 4, false);
            Texture2D::TexParams p;
            p.minFilter = p.magFilter = Texture2D::kNearest;
            p.wrapS = p.wrapT = wrap;
            t->setTexParameters(p);
            t->setBorderColor(1, 0, 0, 1);  // used by the border wrap only
            Sprite* s = Sprite::createWithTexture(t, Rect(0, 0, 8, 4));
            s->setScale(4);  // 32 x 16, from x 24 to 56
            s->setPosition(40, 40);
            root->addChild(s);
            Image img = frame();
            EXPECT_EQ(px(img, 26, 40), 0xFFFFFFFFu);
            EXPECT_EQ(px(img, 34, 40), 0x000000FFu);
            uint32_t beyond = wrap == Texture2D::kRepeat ? 0xFFFFFFFFu
                              : wrap == Texture2D::kClampToEdge ? 0x000000FFu
                                                                : 0xFF0000FFu;
            EXPECT_EQ(px(img, 42, 40), beyond) << wrap;
        }
    });
}

TEST_F(DrawPixels, NestedClipsIntersect) {
    onGL([&] {
        auto* outerStencil = DrawNode::create();
        outerStencil->drawSolidRect(Vec2(10, 10), Vec2(70, 70), Color4F(1, 1, 1, 1));
        auto* outer = ClippingNode::create(outerStencil);
        auto* innerStencil = DrawNode::create();
        innerStencil->drawSolidRect(Vec2(40, 40), Vec2(100, 90), Color4F(1, 1, 1, 1));
        auto* inner = ClippingNode::create(innerStencil);
        Sprite* content = Sprite::createWithTexture(solid(W, H, 0xFF00FFFF));
        content->setAnchorPoint(Vec2(0, 0));
        inner->addChild(content);
        outer->addChild(inner);
        root->addChild(outer);
        Image img = frame();
        EXPECT_EQ(px(img, 55, 55), 0xFF00FFFFu);  // in both
        EXPECT_EQ(px(img, 20, 20), 0x000000FFu);  // outer only
        EXPECT_EQ(px(img, 85, 80), 0x000000FFu);  // inner only
        // A sibling drawn after the clips is not clipped.
        Sprite* after = Sprite::createWithTexture(solid(10, 10, 0x00FF00FF));
        after->setPosition(120, 10);
        root->addChild(after);
        img = frame();
        EXPECT_EQ(px(img, 120, 10), 0x00FF00FFu);
    });
}

TEST_F(DrawPixels, DrawNodeShapes) {
    onGL([&] {
        auto* d = DrawNode::create(4);
        d->drawSolidCircle(Vec2(30, 30), 20, 0, 64, Color4F(1, 0, 0, 1));
        const Vec2 l[6] = {Vec2(70, 10), Vec2(110, 10), Vec2(110, 20), Vec2(80, 20), Vec2(80, 50), Vec2(70, 50)};
        d->drawSolidPoly(l, 6, Color4F(0, 1, 0, 1));
        d->drawLine(Vec2(0, 80), Vec2(127, 80), Color4F(0, 0, 1, 1));
        d->drawRect(Vec2(5, 60), Vec2(60, 75), Color4F(1, 1, 1, 1));
        root->addChild(d);
        Image img = frame();
        EXPECT_EQ(px(img, 30, 30), 0xFF0000FFu);
        EXPECT_EQ(px(img, 30, 48), 0xFF0000FFu);
        EXPECT_EQ(px(img, 45, 45), 0x000000FFu);   // outside the circle
        EXPECT_EQ(px(img, 75, 45), 0x00FF00FFu);   // the L's upright
        EXPECT_EQ(px(img, 100, 40), 0x000000FFu);  // the L's hollow
        EXPECT_EQ(px(img, 64, 80), 0x0000FFFFu);   // 4-pixel line
        EXPECT_EQ(px(img, 64, 84), 0x000000FFu);
        EXPECT_EQ(px(img, 5, 67), 0xFFFFFFFFu);    // rectangle outline
        EXPECT_EQ(px(img, 30, 67), 0x000000FFu);
    });
}

TEST_F(DrawPixels, CustomCommandDrawsFromItsOwnBuffers) {
    onGL([&] {
        // What a particle renderer does: its own vertex and index buffers, drawn inside a custom command.
        struct V {
            float x, y, z;
            uint8_t r, g, b, a;
            float u, v;
        };
        const V verts[4] = {{20, 60, 0, 255, 255, 0, 255, 0, 0},
                            {20, 20, 0, 255, 255, 0, 255, 0, 1},
                            {60, 60, 0, 255, 255, 0, 255, 1, 0},
                            {60, 20, 0, 255, 255, 0, 255, 1, 1}};
        const uint16_t idx[6] = {0, 1, 2, 3, 2, 1};
        GLuint buffers[2] = {0, 0};
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof verts, verts, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof idx, idx, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        int calls = 0;
        renderer->beginFrame(Mat4::orthographic(0, W, 0, H, -1024, 1024));
        // Moved 50 to the right by the command's model-view.
        renderer->addCustom(Mat4::translation(50, 0, 0), [&](Renderer& r, const RenderCommand& c) {
            auto& gl = static_cast<Gles2Renderer&>(r);
            RenderMaterial m;
            m.program = kProgramPositionTextureColor;
            ASSERT_TRUE(gl.useMaterial(m, c.modelView));
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glEnableVertexAttribArray(GLProgram::kAttribPosition);
            glEnableVertexAttribArray(GLProgram::kAttribColor);
            glEnableVertexAttribArray(GLProgram::kAttribTexCoord);
            glVertexAttribPointer(GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
            glVertexAttribPointer(GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                                  reinterpret_cast<void*>(12));
            glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                                  reinterpret_cast<void*>(16));
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            ++calls;
    });
    // Batched drawing after the custom command still works.
    Sprite* s = Sprite::createWithTexture(solid(10, 10, 0x00FFFFFF));
    s->setPosition(10, 90);
    s->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
    renderer->endFrame();
    Image img;
    ASSERT_TRUE(renderer->readFrame(img));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(px(img, 90, 40), 0xFFFF00FFu);
    EXPECT_EQ(px(img, 40, 40), 0x000000FFu);
    EXPECT_EQ(px(img, 10, 90), 0x00FFFFFFu);
    glDeleteBuffers(2, buffers);
    });
}

TEST_F(DrawPixels, UniformKindsAndTheRecreatedEvent) {
    onGL([&] {
        // A second texture, a matrix and an int drive the colour.
        auto* prog = GLProgram::createWithByteArrays(
            GLProgram::builtinVertexShaderNoMVP(),
            "varying vec4 v_color;\nvarying vec2 v_texCoord;\nuniform sampler2D u_texture;\n"
            "uniform sampler2D u_mask;\nuniform mat4 u_swap;\nuniform int u_on;\nuniform vec2 u_k;\n"
            "void main() {\n  vec4 c = texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord);\n"
            "  gl_FragColor = u_on == 1 ? u_swap * c * u_k.x : c;\n}\n");
        auto* state = GLProgramState::create(prog);
        state->setUniformTexture("u_mask", solid(4, 4, 0xFF00FFFF));  // keeps red and blue
        const float swap[16] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};  // red <-> blue
        state->setUniformMat4("u_swap", swap);
        state->setUniformInt("u_on", 1);
        state->setUniformVec2("u_k", 1, 0);
        Sprite* s = Sprite::createWithTexture(solid(20, 20, 0xFF8000FF));
        s->setGLProgramState(state);
        s->setPosition(30, 30);
        root->addChild(s);
        Image img = frame();
        EXPECT_EQ(px(img, 30, 30), 0x0000FFFFu);  // red moved to blue, green masked out
        state->setUniformInt("u_on", 0);
        img = frame();
        EXPECT_EQ(px(img, 30, 30), 0xFF0000FFu);
        // GL objects made again: the director's dispatcher tells listeners, the frame is the same.
        auto* disp = Director::getInstance().getEventDispatcher();
        int heard = 0;
        auto* l = disp->addCustomEventListener(kEventRendererRecreated, [&](EventCustom*) { ++heard; });
        renderer->recreateGLObjects();
        EXPECT_EQ(heard, 1);
        img = frame();
        EXPECT_EQ(px(img, 30, 30), 0xFF0000FFu);
        disp->removeEventListener(l);
    });
}

}  // namespace
