// The cell guide (teach step type 7) as the off-screen GL ES 2 renderer draws it: on a board drawn at
// scale 1.08 the hole of a cell is the cell as drawn (76 x 1.08 design units), no smaller and no larger.
#include "TeachFileWriter.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "support/GlPixels.h"
#include "tutorial/GameTeachTypes.h"

namespace {

using tools::TeachField;

constexpr int W = 360, H = 640;

// A level whose current board is drawn at 1.08 with cell (3, 4) centred on (180, 320).
struct ScaledBoard : qel::TeachLevelHost {
    bool levelRunning() override { return true; }
    float boardScale() override { return 1.08f; }
    engine::Vec2 cellCentre(const IntPos& c) override { return engine::Vec2(180.f + 82.08f * float(c.col - 3), 320.f + 82.08f * float(c.row - 4)); }
};

class TeachCellPixels : public gdtest::GlDirectorPixels<W, H> {
protected:
    void TearDown() override {
        fw::TeachManager::getInstance().resetForTests();
        fw::TeachManager::data().clear();
        qel::TeachLevelHost::install(nullptr);
    }
    static bool dark(uint32_t p) { return ch(p, 0) < 40 && ch(p, 1) < 40 && ch(p, 2) < 40; }
    static bool light(uint32_t p) { return ch(p, 0) > 200 && ch(p, 1) > 180; }
    static int ch(uint32_t p, int i) { return int((p >> (24 - 8 * i)) & 255); }
};

TEST_F(TeachCellPixels, TheHoleOfACellUncoversExactlyTheCellAsDrawn) {
    onGL([&] {
        ScaledBoard board;
        qel::TeachLevelHost::install(&board);
        fw::GlobleConfig::getInstance().designSize = engine::Size(W, H);
        engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
        root->addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), W, H));
        tools::TeachFile f;
        for (int i = 0; i < 7; ++i) f.types.push_back({"t" + std::to_string(i), {6}});
        f.types.push_back({"cellGuide", {8, 1, 2, 4}});
        f.types.push_back({"unused", {}});
        f.types.back().kinds.resize(28, 6);
        f.types[7].kinds.resize(28, 6);
        f.types[7].kinds.push_back(2);
        f.types[7].kinds.push_back(2);
        tools::TeachStep s;
        s.sourceType = 7;
        // Mask on at full opacity, no hole picture (the plain square), alpha threshold 0.5, the cell (3, 4).
        s.fields = {TeachField::number(1), TeachField::number(255), TeachField::string(""), TeachField::number(50)};
        s.fields.resize(28, TeachField::number(-1));
        s.fields[10] = s.fields[11] = s.fields[12] = TeachField::number(0);
        s.fields.push_back(TeachField::string("battleui"));
        s.fields.push_back(TeachField::string("3_4"));
        f.teaches = {{s}};
        const std::vector<uint8_t> bytes = tools::buildTeachFile(f);
        ASSERT_TRUE(fw::TeachManager::data().initWithData(bytes.data(), bytes.size(), "pixels"));
        fw::TeachManager& runner = fw::TeachManager::getInstance();
        runner.resetForTests();
        qel::registerUICustomizeTeachType();
        fw::TeachUIServices services;
        services.topLayer = [this]() -> engine::Node* { return root; };
        runner.setUIServices(services);
        runner.runTeachByIndex(0);
        ASSERT_EQ(runner.getCurrentTeach(), 0);
        const engine::Image img = frame();
        // The cell spans x 138.96 .. 221.04 and y 278.96 .. 361.04.
        for (auto [x, y] : {std::pair{180, 320}, {141, 281}, {219, 359}, {141, 359}, {219, 281}})
            EXPECT_TRUE(light(px(img, x, y))) << x << "," << y << " " << std::hex << px(img, x, y);
        for (auto [x, y] : {std::pair{136, 320}, {224, 320}, {180, 276}, {180, 364}, {10, 10}})
            EXPECT_TRUE(dark(px(img, x, y))) << x << "," << y << " " << std::hex << px(img, x, y);
    });
}

}  // namespace
