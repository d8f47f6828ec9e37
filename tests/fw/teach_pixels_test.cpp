// The teach layer on the off-screen GL renderer: the mask darkens everything but the hole, and the hole
// takes the shape of its picture (only texels above the alpha threshold cut it).
#include "TeachFileWriter.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/teach/TeachStepHelpers.h"
#include "support/GlPixels.h"

namespace {

using tools::TeachField;

constexpr int W = 360, H = 640;

class TeachPixels : public gdtest::GlDirectorPixels<W, H> {
protected:
    // A white screen under a teach whose one step highlights (100, 100, 120, 120) with a black mask at
    // full opacity and the given hole picture.
    void showHighlight(const std::string& picture) {
        fw::GlobleConfig::getInstance().designSize = engine::Size(W, H);
        engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
        root->addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), W, H));
        tools::TeachFile f;
        f.types.push_back({"tap", {3, 8, 1, 2, 4}});
        tools::TeachStep s;
        s.sourceType = 0;
        s.fields = {TeachField::rect(100, 100, 120, 120), TeachField::number(1), TeachField::number(255),
                    TeachField::string(picture), TeachField::number(50)};
        f.teaches = {{s}};
        const std::vector<uint8_t> bytes = tools::buildTeachFile(f);
        ASSERT_TRUE(fw::TeachManager::data().initWithData(bytes.data(), bytes.size(), "pixels"));
        fw::TeachManager& runner = fw::TeachManager::getInstance();
        runner.resetForTests();
        fw::registerUIDefaultTeachType();
        fw::TeachUIServices services;
        services.topLayer = [this]() -> engine::Node* { return root; };
        runner.setUIServices(services);
        runner.runTeachByIndex(0);
        ASSERT_EQ(runner.getCurrentTeach(), 0);
    }
    void TearDown() override {
        fw::TeachManager::getInstance().resetForTests();
        fw::TeachManager::data().clear();
    }
    static bool dark(uint32_t p) { return ch(p, 0) < 40 && ch(p, 1) < 40 && ch(p, 2) < 40; }
    static bool light(uint32_t p) { return ch(p, 0) > 200 && ch(p, 1) > 180; }
    static int ch(uint32_t p, int i) { return int((p >> (24 - 8 * i)) & 255); }
};

TEST_F(TeachPixels, TheMaskDarkensEverythingButThePlainHole) {
    onGL([&] {
        showHighlight("");  // no picture: the hole is the plain rectangle
        const engine::Image img = frame();
        // The rectangle spans x 100..220 and, from the bottom, y 420..540.
        for (auto [x, y] : {std::pair{160, 480}, {104, 424}, {216, 536}})
            EXPECT_TRUE(light(px(img, x, y))) << x << "," << y << " " << std::hex << px(img, x, y);
        for (auto [x, y] : {std::pair{10, 10}, {96, 480}, {224, 480}, {160, 416}, {160, 544}, {350, 630}})
            EXPECT_TRUE(dark(px(img, x, y))) << x << "," << y << " " << std::hex << px(img, x, y);
    });
}

TEST_F(TeachPixels, TheHoleTakesTheShapeOfItsPicture) {
    onGL([&] {
        showHighlight("demo/ui_ball.png");  // a disc with transparent corners
        const engine::Image img = frame();
        EXPECT_TRUE(light(px(img, 160, 480))) << std::hex << px(img, 160, 480);
        EXPECT_TRUE(dark(px(img, 103, 423))) << "a transparent corner of the picture cuts nothing";
        EXPECT_TRUE(dark(px(img, 217, 537)));
        EXPECT_TRUE(dark(px(img, 20, 20)));
    });
}

}  // namespace
