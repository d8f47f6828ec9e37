// Pixel tests of the clip player and the blur sprite on the off-screen GL ES 2 renderer (Mesa's
// software rasteriser where there is no GPU). A missing EGL context fails these tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "ActorWriter.h"
#include "PictureWriter.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/image/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "qelCore/animation/ClipAniPlayer.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/shader/SpriteBlur.h"
#include "SceneConfigWriter.h"
#include "support/GlPixels.h"
#include "support/SolidTexture.h"

using namespace engine;

namespace {

constexpr int W = 128, H = 96;

class ClipPixels : public gdtest::GlPixels<W, H> {
protected:
    static Texture2D* solid(int w, int h, uint32_t rgba) { return gdtest::solidTexture(w, h, rgba); }
};

// Two layers from one picture: a red clip and a green clip (tinted to half-transparent blue by its
// effect), placed where the layers say; a third layer of an additive image adds onto the first.
TEST_F(ClipPixels, TwoLayerClipDrawsWhereItsLayersSay) {
    tools::SceneConfigFile cfg;
    cfg.images = {{"add.png", true}};
    std::vector<uint8_t> sc = tools::buildSceneConfig(cfg);
    ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithData(sc.data(), sc.size()));
    onGL([&] {
        // One sheet: red square at (0,0), white square at (16,0); an additive grey picture.
        tools::Canvas sheet(32, 16, 0);
        sheet.fillRect(0, 0, 16, 16, 0xFF0000FFu);
        sheet.fillRect(16, 0, 16, 16, 0xFFFFFFFFu);
        TextureCache::getInstance().addTexture(
            Texture2D::createWithRawRGBA(sheet.rgba.data(), 32, 16, false), "vfs/sheet.png");
        TextureCache::getInstance().addTexture(solid(16, 16, 0x404040FFu), "vfs/add.png");

        tools::ActorBuilder b;
        const int s = b.image("sheet.png");
        const int a = b.image("add.png");
        const int red = b.clip(s, 0, 0, 16, 16);
        const int white = b.clip(s, 16, 0, 16, 16);
        const int grey = b.clip(a, 0, 0, 16, 16);
        const int blue = b.effect(0, 100, 100, 0x800000FFu);  // alpha 128, colour (0, 0, 255)
        // file y is down: the red layer's top edge at 0 spans y 0..-16 upwards-negative
        const int pic = b.picture({tools::actorLayer(red, -40, -8), tools::actorLayer(white, 20, -8, 0, blue),
                                   tools::actorLayer(grey, -40, -8)});
        b.action({tools::actorSequence(pic, 1)});
        std::vector<uint8_t> bytes = b.bytes();
        auto data = fw::AnimationData::createWithData(bytes.data(), bytes.size(), "pixels");
        ASSERT_TRUE(data);
        fw::ClipAniPlayer* p =
            fw::ClipAniPlayer::createWithData(data, -1, 0, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
        p->setPosition(64, 48);
        root->addChild(p);
        Image img = frame();
        // red + additive grey at x 24..40, y 40..56
        uint32_t r = px(img, 32, 48);
        EXPECT_EQ(ch(r, 0), 255);
        EXPECT_NEAR(ch(r, 1), 64, 2);
        EXPECT_NEAR(ch(r, 2), 64, 2);
        // the tinted layer at x 84..100: white x blue at half opacity over black
        uint32_t t = px(img, 92, 48);
        EXPECT_NEAR(ch(t, 0), 0, 2);
        EXPECT_NEAR(ch(t, 1), 0, 2);
        EXPECT_NEAR(ch(t, 2), 128, 3);
        // nothing between them, above or below
        for (auto pt : {std::make_pair(64, 48), std::make_pair(32, 60), std::make_pair(32, 36), std::make_pair(80, 48)})
            EXPECT_EQ(px(img, pt.first, pt.second) & 0xFFFFFF00u, 0u) << pt.first << "," << pt.second;
        // mirrored: the red layer (-40..-24) moves to 24..40, on screen 88..104; the tinted one to 28..44
        p->setFlippedX(true);
        img = frame();
        EXPECT_EQ(ch(px(img, 96, 48), 0), 255);
        EXPECT_EQ(ch(px(img, 32, 48), 0), 0);
        EXPECT_NEAR(ch(px(img, 32, 48), 2), 128, 3);
    });
    fw::SceneCommonDataManager::getInstance().clear();
}

// A white 32x32 square in a 96x96 texture blurred with radius 8 (sample step 1): full white well inside,
// black well outside, and a ramp of about 2 x radius pixels across each edge.
TEST_F(ClipPixels, BlurTurnsAWhiteSquareIntoAGradient) {
    onGL([&] {
        tools::Canvas c(96, 96, 0x000000FFu);
        c.fillRect(32, 32, 32, 32, 0xFFFFFFFFu);
        Texture2D* tex = Texture2D::createWithRawRGBA(c.rgba.data(), 96, 96, false);
        fw::SpriteBlur* blur = fw::SpriteBlur::createWithTexture(tex, 8.f, 8.f);
        ASSERT_NE(blur, nullptr);
        blur->setPosition(48, 48);
        root->addChild(blur);
        Image img = frame();
        auto red = [&](int x) { return ch(px(img, x, 48), 0); };
        EXPECT_GE(red(48), 250);  // centre
        EXPECT_LE(red(20), 3);    // far outside (edge at x 32)
        EXPECT_NEAR(red(32), 128, 20);  // on the edge: about half
        // monotonic ramp from fully dark to fully bright within radius of the edge
        int first = -1, last = -1;
        for (int x = 16; x <= 48; ++x) {
            if (x > 16) {
                EXPECT_GE(red(x) + 1, red(x - 1)) << x;
            }
            if (first < 0 && red(x) > 3) first = x;
            if (last < 0 && red(x) >= 250) last = x;
        }
        EXPECT_GE(last - first, 12);  // about 2 x radius = 16 wide
        EXPECT_LE(last - first, 18);
        // radius 0 and sample count 1 draw the texture unchanged
        blur->setBlurRadius(0.f);
        img = frame();
        EXPECT_EQ(red(31), 0);
        EXPECT_EQ(red(32), 255);
        blur->setBlurRadius(8.f);
        blur->setBlurSampleNum(1.f);
        img = frame();
        EXPECT_EQ(red(32), 255);
    });
}

}  // namespace
