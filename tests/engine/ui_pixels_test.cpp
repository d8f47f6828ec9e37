// Pixel tests of the widgets on the GL ES 2 backend (off-screen through EGL; a missing context fails
// them): scroll views clip their children (also nested and inside a render texture) and a loading bar
// at 30 % shows 30 % of its picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "PictureWriter.h"
#include "engine/core/Director.h"
#include "engine/image/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

using namespace engine;
using namespace engine::ui;

namespace {

constexpr int W = 128, H = 96;
constexpr uint32_t kBlack = 0x000000FFu, kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu;

class UiPixels : public gdtest::GlDirectorPixels<W, H> {
protected:
    static Sprite* solid(int w, int h, uint32_t rgba) {
        tools::Canvas c(w, h, rgba);
        return Sprite::createWithTexture(Texture2D::createWithRawRGBA(c.rgba.data(), w, h, false));
    }
    // A view of w x h at (x, y) (lower-left) over a 400 x 400 container filled red.
    static ScrollView* redView(float x, float y, float w, float h) {
        ScrollView* sv = ScrollView::create();
        sv->setDirection(ScrollView::Direction::BOTH);
        sv->setScrollBarEnabled(false);
        sv->setContentSize(Size(w, h));
        sv->setInnerContainerSize(Size(400, 400));
        sv->setPosition(x, y);
        Sprite* s = solid(400, 400, 0xFF0000FF);
        s->setAnchorPoint(Vec2(0, 0));
        sv->addChild(s);
        return sv;
    }
    // Every pixel red inside [x0, x1) x [y0, y1) and black outside.
    static void expectRedOnlyIn(const Image& img, int x0, int y0, int x1, int y1) {
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                if (px(img, x, y) != (in ? kRed : kBlack) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << (in ? " should be red" : " should be black");
            }
        EXPECT_EQ(wrong, 0);
    }

    gdtest::TempDir dir;
};

TEST_F(UiPixels, AScrollViewClipsItsChildren) {
    onGL([&] {
        root->addChild(redView(20, 10, 40, 30));
        expectRedOnlyIn(frame(), 20, 10, 60, 40);
    });
}

TEST_F(UiPixels, NestedScrollViewsClipToWhereBothShow) {
    onGL([&] {
        // An outer view at 10..90 x 10..60 holds an inner one that reaches out of it on the right and top.
        ScrollView* outer = ScrollView::create();
        outer->setDirection(ScrollView::Direction::BOTH);
        outer->setScrollBarEnabled(false);
        outer->setContentSize(Size(80, 50));
        outer->setPosition(10, 10);
        ScrollView* inner = redView(50, 20, 60, 60);  // in the outer container: 60..120 x 30..90 on screen
        inner->setPosition(50, 20 + (400 - 50));       // the outer container's top is shown
        outer->setInnerContainerSize(Size(400, 400));
        outer->addChild(inner);
        root->addChild(outer);
        expectRedOnlyIn(frame(), 60, 30, 90, 60);
        // A sibling drawn after the views is not clipped by them (the scissor ends with the view).
        Sprite* after = solid(10, 10, 0x00FF00FF);
        after->setPosition(110, 80);
        root->addChild(after);
        Image img = frame();
        EXPECT_EQ(px(img, 110, 80), kGreen);
        EXPECT_EQ(px(img, 89, 59), kRed);
        EXPECT_EQ(px(img, 90, 59), kBlack);
    });
}

TEST_F(UiPixels, AScrollViewInsideARenderTextureClipsInTheTexturesSpace) {
    onGL([&] {
        // The frame's own scissor (a clipping view around the render texture) must not cut the texture's
        // drawing, and the view inside the texture clips in the texture's coordinates.
        RefPtr<RenderTexture> rt(RenderTexture::create(64, 64));
        ASSERT_TRUE(rt);
        RefPtr<ScrollView> inside(redView(8, 16, 20, 24));  // texture pixels 8..28 x 16..40
        ScrollView* window = ScrollView::create();  // a frame scissor of 30..50 x 30..50 around the pass
        window->setScrollBarEnabled(false);
        window->setContentSize(Size(20, 20));
        window->setPosition(30, 30);
        root->addChild(window);
        renderer->beginFrame(Mat4::orthographic(0, W, 0, H, -1024, 1024));
        renderer->pushScissor(window->getNodeToWorldTransform(), Rect(0, 0, 20, 20));
        rt->beginWithClear(0, 0, 0, 1);
        rt->renderNode(inside.get());
        rt->end();
        renderer->popScissor();
        renderer->endFrame();
        Image tex;
        ASSERT_TRUE(rt->newImage(tex));
        // newImage rows run top to bottom.
        auto texPx = [&](int x, int y) { return tex.pixelAt(x, 63 - y); };
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool in = x >= 8 && x < 28 && y >= 16 && y < 40;
                if (texPx(x, y) != (in ? kRed : kBlack)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        // Shown on screen through a sprite at 60..124 x 16..80: the red part at 68..88 x 32..56.
        Sprite* shown = Sprite::createWithTexture(rt->getTexture());
        shown->setAnchorPoint(Vec2(0, 0));
        shown->setFlippedY(true);
        shown->setPosition(60, 16);
        root->removeAllChildren();
        root->addChild(shown);
        Image img = frame();
        EXPECT_EQ(px(img, 70, 34), kRed);
        EXPECT_EQ(px(img, 87, 55), kRed);
        EXPECT_EQ(px(img, 66, 34), kBlack);
        EXPECT_EQ(px(img, 90, 34), kBlack);
    });
}

TEST_F(UiPixels, ALoadingBarAtThirtyPercent) {
    const std::string file = dir.file("bar.png");
    tools::writePngFile(file, tools::Canvas(100, 10, 0x00FF00FF));
    onGL([&] {
        for (auto dir : {LoadingBar::Direction::LEFT, LoadingBar::Direction::RIGHT}) {
            root->removeAllChildren();
            LoadingBar* bar = LoadingBar::create(file, 30);
            ASSERT_NE(bar, nullptr);
            bar->setDirection(dir);
            bar->setAnchorPoint(Vec2(0, 0));
            bar->setPosition(10, 40);  // spans 10..110 x 40..50
            root->addChild(bar);
            Image img = frame();
            const int from = dir == LoadingBar::Direction::LEFT ? 10 : 80;
            for (int x = 5; x < 115; ++x) {
                const bool in = x >= from && x < from + 30;
                EXPECT_EQ(px(img, x, 45), in ? kGreen : kBlack) << x << (dir == LoadingBar::Direction::LEFT ? " left" : " right");
            }
            EXPECT_EQ(px(img, from + 15, 39), kBlack);
            EXPECT_EQ(px(img, from + 15, 50), kBlack);
        }
    });
}

}  // namespace
