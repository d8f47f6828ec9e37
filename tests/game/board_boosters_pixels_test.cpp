// The cross booster's aiming marks drawn by the off-screen GL ES 2 renderer: they light exactly the cells
// of the aimed row and column.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "LevelSource.h"
#include "LevelWriter.h"
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelController.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "level/Level.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "support/GlPixels.h"

namespace {

// The whole board at one pixel per unit: 9 cells of 76 make 684 both ways.
class BoosterMarkPixels : public gdtest::GlDirectorPixels<684, 684> {};

// Builds a level from source text, turns it into level bytes and reads those back through Level,
// so the test runs on the binary form. All 81 cells hold a piece, so each one could carry a mark.
std::unique_ptr<Level> fullBoard() {
    std::ostringstream s;
    s << "level 1\nmoves 20\nstars 100 200 300\nseed 5\ntarget red 99\n"
         "weight 1 20\nweight 2 20\nweight 3 20\nweight 4 20\nweight 5 20\nboard 0\n";
    // Each row is the one before it shifted by one, so neighbours differ both across and down and
    // the board starts without a match.
    const char* rows[9] = {"1 2 3 1 2 3 1 2 3", "3 1 2 3 1 2 3 1 2", "2 3 1 2 3 1 2 3 1",
                           "1 2 3 1 2 3 1 2 3", "3 1 2 3 1 2 3 1 2", "2 3 1 2 3 1 2 3 1",
                           "1 2 3 1 2 3 1 2 3", "3 1 2 3 1 2 3 1 2", "2 3 1 2 3 1 2 3 1"};
    for (const char* r : rows) s << r << "\n";
    tools::LevelSourceResult r = tools::parseLevelSource(s.str(), "fixture");
    const std::vector<uint8_t> bytes = tools::levelBytes(r.level);
    fw::InputStream in(bytes.data(), bytes.size());
    auto lv = std::make_unique<Level>();
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(lv->initWithLevelNumber(1, in)) << lv->error;
    return lv;
}

TEST_F(BoosterMarkPixels, TheCrossMarksCoverExactlyTheAimedRowAndColumn) {
    onGL([&] {
        engine::Director& d = engine::Director::getInstance();
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({GD_ASSETS_DIR});
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile(std::string(GD_ASSETS_DIR) + "/gamedata.bin"));
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        qel::RunDataManager::getInstance().clear();
        qel::RunDataManager::getInstance().initDatas();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        engine::Scene* scene = engine::Scene::create();
        d.runWithScene(scene);
        {
            // The inner block destroys the controller before the last tick and before the shared
            // settings are put back.
            LevelController level(fullBoard(), scene);
            level.startLevel();
            Board& board = *level.currentBoard();
            level.currentPropType = GAME_PROPS_CROSS;
            // Selects the cross booster by hand, as no button is clicked here. It has to come
            // before the touch, which goes to whichever interaction is current.
            level.interactionController->setInteraction(GAME_PROPS_CROSS);
            // Row 4, column 6; the expectation below uses the same pair.
            engine::Vec2 p = cellCenter(4, 6);
            level.interactionController->getCurrentInteraction()->handleTouchBegin(p);
            d.tick(1.f / 60);
            // Only the marks: the aiming layer alone, in board units (one pixel each).
            renderer->beginFrame(engine::Mat4::orthographic(0, 684, 0, 684, -1024, 1024));
            board.aimLayer->visit(*renderer, engine::Mat4(), engine::Node::kFlagTransformDirty);
            renderer->endFrame();
            engine::Image img;
            ASSERT_TRUE(renderer->readFrame(img));
            if (const char* keep = std::getenv("GD_KEEP_BOOSTER_SHOT")) img.saveToPNG(keep, true);
            // The mean brightness of the inner part of each cell.
            auto lit = [&](int row, int col) {
                long sum = 0, n = 0;
                for (int y = row * 76 + 10; y < row * 76 + 66; y += 2)
                    for (int x = col * 76 + 10; x < col * 76 + 66; x += 2) {
                        const uint32_t px = img.pixelAt(x, 683 - y);
                        sum += int((px >> 24) & 255) + int((px >> 16) & 255) + int((px >> 8) & 255);
                        ++n;
                    }
                return double(sum) / double(n);
            };
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < 9; ++c) {
                    // 9 cells in the row and 9 in the column share one, so 17 must be lit and the
                    // other 64 dark. The wide gap between the limits, 20 and 1, keeps small
                    // rendering differences from deciding the result.
                    const bool aimed = r == 4 || c == 6;
                    if (aimed) EXPECT_GT(lit(r, c), 20.0) << "cell " << r << "," << c << " has its mark";
                    else EXPECT_LT(lit(r, c), 1.0) << "cell " << r << "," << c << " has no mark";
                }
        }
        d.tick(1.f / 60);
        fw::GlobleConfig::getInstance().usePackedImages = false;
        files.reset();
    });
}

}  // namespace
