// A pop-up over the blurred screenshot of the scene under it, drawn by the off-screen GL ES 2 renderer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "qelCore/tools/Tools.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

class UIBlurPixels : public gdtest::GlDirectorPixels<72, 128> {};

// The pop-up's content: a green square in the middle of the screen.
class GreenForm : public fw::UICustomBase {
public:
    explicit GreenForm(fw::CustomControlCreateFuncParameters&& p) {
        initWith(std::move(p));
        engine::Node::addChild(engine::LayerColor::create(engine::Color4B(0, 255, 0, 255), 200, 200), 0);
        setPosition(260, 540);
        setHomePosition(getPosition());
    }
};

TEST_F(UIBlurPixels, APopUpOverTheBlurredSceneUnderIt) {
    onGL([&] {
        engine::Director& d = engine::Director::getInstance();
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        gdtest::TempDir tmp;
        engine::FileUtils::getInstance().setWritablePath(tmp.path());
        fw::UIManager& m = fw::UIManager::getInstance();
        m.resetForTests();
        std::vector<uint8_t> layout, controls;
        buildFiles({{"pop", {{"pop", ""}}}}, layout, controls);
        ASSERT_TRUE(m.loadLayout(layout.data(), layout.size(), "uiform.bin"));
        ASSERT_TRUE(m.loadControls(controls.data(), controls.size(), "uicontrol.bin"));
        m.registUICustomControlCreateFunc("pop", "pop", fw::makeUIFormCreater<GreenForm>());

        // The scene: red above, blue below.
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 255, 255), 720, 640), -5);
        auto* top = engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 720, 640);
        top->setPosition(0, 640);
        scene->addChild(top, -5);
        m.initUISystem(scene);
        d.runWithScene(scene);
        d.tick(1.f / 60);
        ASSERT_NE(m.popUpFormByName("pop", true), nullptr);
        for (int i = 0; i < 30; ++i) d.tick(1.f / 60);  // the blur's fade-in (0.3 s) is over
        ASSERT_NE(m.getBlurHolder(), nullptr);

        std::string file;
        ASSERT_NE(fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& n) { file = n; }), nullptr);
        engine::Image png;
        ASSERT_TRUE(png.initWithImageFile(tmp.file(file)));
        if (const char* keep = std::getenv("GD_KEEP_BLUR_SHOT")) {
            png.saveToPNG(std::string(keep) + "/frame.png", true);
            m.getBlurShotTexture()->saveToFile(std::string(keep) + "/shot.png");
            m.getBlurTexture()->saveToFile(std::string(keep) + "/blur.png");
        }
        auto at = [&](int x, int yFromTop) { return png.pixelAt(x, yFromTop); };
        auto r = [](uint32_t p) { return int(p >> 24); };
        auto g = [](uint32_t p) { return int((p >> 16) & 255); };
        auto b = [](uint32_t p) { return int((p >> 8) & 255); };
        // The pop-up itself, sharp.
        EXPECT_EQ(at(36, 64), 0x00FF00FFu) << std::hex << at(36, 64);
        // The blurred scene the right way up: red above, blue below, no green of the pop-up in it.
        EXPECT_GT(r(at(5, 5)), 200) << std::hex << at(5, 5);
        EXPECT_LT(b(at(5, 5)), 40) << std::hex << at(5, 5);
        EXPECT_GT(b(at(5, 122)), 200) << std::hex << at(5, 122);
        EXPECT_LT(g(at(10, 50)), 30) << std::hex << at(10, 50);
        // Blurred: across the edge at the middle both colours mix.
        const uint32_t edge = at(5, 63);
        EXPECT_GT(r(edge), 30) << std::hex << edge;
        EXPECT_GT(b(edge), 30) << std::hex << edge;
        // Two targets: the screenshot and the blurred picture.
        EXPECT_NE(m.getBlurShotTexture()->getTexture(), m.getBlurTexture()->getTexture());
        m.resetForTests();
        engine::FileUtils::getInstance().reset();
        fw::GlobleConfig::getInstance().resetToDefaults();
    });
}

}  // namespace
}  // namespace uitest
