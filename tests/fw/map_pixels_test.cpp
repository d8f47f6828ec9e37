// Pixel tests of the framework's map ground layer, ripple sprite and light-shadow layer on the off-screen
// GL ES 2 renderer (Mesa's software rasteriser where there is no GPU). A missing EGL context fails them.
#include <gtest/gtest.h>

#include <string>

#include "PictureWriter.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "qelCore/camera/GameCameraManager.h"
#include "qelCore/component/map/MapGroundLayerCheckDirty.h"
#include "qelCore/component/map/MapManager.h"
#include "qelCore/effect/LayerLightShadow.h"
#include "qelCore/effect/PhysicsRippleSprite.h"
#include "support/GlPixels.h"

using namespace engine;

namespace {

constexpr int W = 128, H = 96;

bool near(uint32_t p, int r, int g, int b, int tol) {
    auto ch = [&](int i) { return int((p >> (24 - 8 * i)) & 255); };
    return std::abs(ch(0) - r) <= tol && std::abs(ch(1) - g) <= tol && std::abs(ch(2) - b) <= tol;
}

class MapPixels : public gdtest::GlPixels<W, H> {};
class LightPixels : public gdtest::GlDirectorPixels<W, H> {};

// The demo map's ground layer: its top-left corner shifted to show columns 17 .. 20 (sand, then the river)
// and rows 0 .. 2; the cells are drawn upright where their tiles say.
TEST_F(MapPixels, DemoMapGroundLayer) {
    onGL([&] {
        FileUtils::getInstance().reset();
        FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
        fw::MapManager& mm = fw::MapManager::getInstance();
        ASSERT_TRUE(mm.initWithFile("MAP/demo.map"));
        Node* ground = mm.createMapLayerByIndex(0);
        ASSERT_NE(ground, nullptr);
        ground->setPosition(-17 * 32, float(H) - 50 * 32);
        root->addChild(ground);
        Image img = frame();
        // Row 0 (the top 32 pixels): column 17 sand, 18 .. 20 water.
        EXPECT_TRUE(near(px(img, 16, 80), 215, 190, 120, 24)) << std::hex << px(img, 16, 80);
        EXPECT_TRUE(near(px(img, 48, 80), 40, 90, 190, 24)) << std::hex << px(img, 48, 80);
        EXPECT_TRUE(near(px(img, 112, 80), 40, 90, 190, 24)) << std::hex << px(img, 112, 80);
        // Row 2: the river has moved one column right: column 17 grass or sand, 21 sand.
        const uint32_t row2 = px(img, 16, 16);
        EXPECT_FALSE(near(row2, 40, 90, 190, 24)) << std::hex << row2;
        // Only the visible cells went to the renderer.
        auto* g = static_cast<fw::MapGroundLayerCheckDirty*>(ground);
        EXPECT_LE(g->getVisibleQuadCount(), 5u * 4u);
        EXPECT_GT(g->getTotalQuadCount(), 1000u);
        mm.clear();
        FileUtils::getInstance().reset();
    });
}

// A striped picture through the ripple mesh: undisturbed it shows as it is; one step after a ripple in the
// middle the stripes bend there, while the corners stay as they were.
TEST_F(MapPixels, RippleAfterOneStep) {
    onGL([&] {
        tools::Canvas c(W, H, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) c.set(x, y, (x / 8) % 2 ? 0x2040E0FFu : 0xE04020FFu);
        Texture2D* t = Texture2D::createWithRawRGBA(c.rgba.data(), W, H, false);
        fw::PhysicsRippleSpriteConfig cfg;
        cfg.quadCountX = 32;
        cfg.quadCountY = 24;
        cfg.touchRadius = 4;
        fw::PhysicsRippleSprite* s = fw::PhysicsRippleSprite::create(t, cfg);
        ASSERT_NE(s, nullptr);
        root->addChild(s);
        const Image calm = frame();
        for (int x : {3, 12, 60, 100})
            EXPECT_EQ(px(calm, x, 40), (x / 8) % 2 ? 0x2040E0FFu : 0xE04020FFu) << x;
        s->addRipple(Vec2(64, 48), 1.f);
        s->step();
        const Image bent = frame();
        int changed = 0, farChanged = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool differs = px(calm, x, y) != px(bent, x, y);
                const bool inMiddle = std::abs(x - 64) < 32 && std::abs(y - 48) < 32;
                if (differs && inMiddle) ++changed;
                if (differs && !inMiddle) ++farChanged;
            }
        EXPECT_GT(changed, 40);
        EXPECT_EQ(farChanged, 0);
    });
}

// Two point lights in the darkness layer over a white backdrop: white where the lights are, black elsewhere
// (the second light sits low, so a picture upside down would show).
TEST_F(LightPixels, LightLayerWithTwoLights) {
    onGL([&] {
        fw::GameCameraManager::getInstance().clear();
        tools::Canvas light(8, 8, 0xFFFFFFFFu);
        TextureCache::getInstance().addTexture(Texture2D::createWithRawRGBA(light.rgba.data(), 8, 8, false),
                                               "light8.png");
        root->addChild(LayerColor::create(Color4B(255, 255, 255, 255), float(W), float(H)));
        fw::LayerLightShadow* l = fw::LayerLightShadow::create(Size(W, H), "light8.png");
        ASSERT_NE(l, nullptr);
        root->addChild(l);
        ASSERT_TRUE(l->addPointLight(Vec2(24, 48)));
        ASSERT_TRUE(l->addPointLight(Vec2(104, 30)));
        l->update(0.1f);  // 5.05 x 9.05 of 8 pixels: about 40 x 72
        Image img = frame();
        EXPECT_TRUE(near(px(img, 24, 48), 255, 255, 255, 4)) << std::hex << px(img, 24, 48);
        EXPECT_TRUE(near(px(img, 104, 20), 255, 255, 255, 4)) << std::hex << px(img, 104, 20);
        EXPECT_TRUE(near(px(img, 64, 48), 0, 0, 0, 4)) << std::hex << px(img, 64, 48);
        EXPECT_TRUE(near(px(img, 104, 80), 0, 0, 0, 4)) << std::hex << px(img, 104, 80);
        EXPECT_TRUE(near(px(img, 24, 92), 0, 0, 0, 4)) << std::hex << px(img, 24, 92);
    });
}

}  // namespace
