// Screenshots through the off-screen GL ES 2 renderer: the picture, the file and the callback.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "support/TempDir.h"
#include "qelCore/tools/Tools.h"

namespace {

// The off-screen surface is a tenth of the 720 by 1280 scene, so pixel (10, 64) shows scene x 100
// at half height, in the red layer. Pixel (60, 5) lies near the top, in the green one, and (60,
// 64) is covered by neither.
TEST(ScreenShot, RendersTheSceneIntoATextureAndAFile) {
    auto& d = engine::Director::getInstance();
    d.reset();
    EXPECT_EQ(fw::Tools::screenShot(false, nullptr), nullptr);  // the null renderer cannot read back

    auto gl = engine::Gles2Renderer::createOffscreen(72, 128);
    // Without an EGL context the pixel checks cannot run, so the test is skipped instead of
    // failing on such machines.
    if (!gl) GTEST_SKIP() << "no EGL off-screen context here";
    d.setRenderer(std::move(gl));
    gdtest::TempDir tmp;
    engine::FileUtils::getInstance().setWritablePath(tmp.path());

    auto* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 360, 1280));  // left half
    auto* top = engine::LayerColor::create(engine::Color4B(0, 255, 0, 255), 720, 320);        // top quarter
    top->setPosition(0, 960);
    scene->addChild(top);
    d.runWithScene(scene);
    d.tick(1.f / 60);

    // Starting from "unset" tells a callback that passed an empty name, as it does when no file is
    // saved, from one that was not called.
    std::string got = "unset";
    engine::Texture2D* seen = nullptr;
    engine::Texture2D* t = fw::Tools::screenShot(false, [&](engine::Texture2D* tex, const std::string& name) {
        seen = tex;
        got = name;
    });
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(seen, t);
    EXPECT_EQ(got, "");
    EXPECT_EQ(t->getPixelsWide(), 72);
    EXPECT_EQ(t->getPixelsHigh(), 128);

    // The counter belongs to the process and may already have moved, so the expected name is built
    // from its present value: after 6 shots the next file is ScreenShot_0007.png.
    int before = fw::Tools::getScreenShotCount();
    t = fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& name) { got = name; });
    ASSERT_NE(t, nullptr);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "ScreenShot_%04d.png", before + 1);
    EXPECT_EQ(got, expected);
    engine::Image png;
    ASSERT_TRUE(png.initWithImageFile(tmp.file(expected)));
    EXPECT_EQ(png.getWidth(), 72);
    EXPECT_EQ(png.pixelAt(10, 64), 0xFF0000FFu) << std::hex << png.pixelAt(10, 64);  // red, opaque
    // Only the alpha byte, the lowest one, is compared, because the colour of a fully transparent
    // pixel does not matter.
    EXPECT_EQ(png.pixelAt(60, 64) & 0xFFu, 0u) << std::hex << png.pixelAt(60, 64);   // transparent
    EXPECT_EQ(png.pixelAt(60, 5), 0x00FF00FFu) << std::hex << png.pixelAt(60, 5);    // rows top first

    // An opaque pixel format: what was transparent is black, and the file has no alpha channel.
    t = fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& name) { got = name; }, nullptr,
                              fw::Tools::PixelFormat::RGB888);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(png.initWithImageFile(tmp.file(got)));
    EXPECT_FALSE(png.hasAlpha());
    EXPECT_EQ(png.pixelAt(60, 64), 0x000000FFu) << std::hex << png.pixelAt(60, 64);
    EXPECT_EQ(png.pixelAt(10, 64), 0xFF0000FFu) << std::hex << png.pixelAt(10, 64);

    // Into a given render texture: a node drawn at the texture's pixel size.
    engine::RenderTexture* target = engine::RenderTexture::create(72, 128);
    ASSERT_NE(target, nullptr);
    // Here sizes are in pixels of the target, not in scene units: 36 of 72 columns are blue, so x
    // 10 is inside and x 60 outside.
    auto* blue = engine::LayerColor::create(engine::Color4B(0, 0, 255, 255), 36, 128);  // left half
    engine::RenderTexture* seenTarget = nullptr;
    // got still holds the last file name, so it is reset to make the empty name below meaningful.
    got = "unset";
    EXPECT_EQ(fw::Tools::screenShot(target, false,
                                    [&](engine::RenderTexture* rt, const std::string& name) {
                                        seenTarget = rt;
                                        got = name;
                                    },
                                    blue),
              target);
    EXPECT_EQ(seenTarget, target);
    EXPECT_EQ(got, "");
    engine::Image drawn;
    ASSERT_TRUE(target->newImage(drawn));
    EXPECT_EQ(drawn.pixelAt(10, 64), 0x0000FFFFu) << std::hex << drawn.pixelAt(10, 64);
    EXPECT_EQ(drawn.pixelAt(60, 64) & 0xFFu, 0u);
    before = fw::Tools::getScreenShotCount();
    fw::Tools::screenShot(target, true, [&](engine::RenderTexture*, const std::string& name) { got = name; }, blue);
    std::snprintf(expected, sizeof(expected), "ScreenShot_%04d.png", before + 1);
    EXPECT_EQ(got, expected);
    ASSERT_TRUE(png.initWithImageFile(tmp.file(expected)));
    EXPECT_EQ(png.pixelAt(10, 64), 0x0000FFFFu) << std::hex << png.pixelAt(10, 64);
    EXPECT_EQ(fw::Tools::screenShot(nullptr, false, nullptr), nullptr);
    d.reset();
    // This drops the writable path, which would otherwise still point into the temporary directory
    // after it is gone.
    engine::FileUtils::getInstance().reset();
}

}  // namespace
