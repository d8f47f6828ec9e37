// A conveyor belt's step drawn by the off-screen GL ES 2 renderer: the picture of the piece on the belt
// stands on the belt's cell before the turn and one cell on after it.
#include <gtest/gtest.h>

#include <string>

#include "board/pieces/PieceKinds.h"
#include "board/play/Board.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "support/GlPixels.h"

namespace {

// One board row at one pixel per unit: 9 cells of 76 make 684 wide, and the height is a single
// cell.
class BeltPixels : public gdtest::GlDirectorPixels<684, 76> {};

TEST_F(BeltPixels, ABeltStepMovesThePiecePictureOneCell) {
    onGL([&] {
        engine::Director& d = engine::Director::getInstance();
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({GD_ASSETS_DIR});
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile(std::string(GD_ASSETS_DIR) + "/gamedata.bin"));
        qel::RunDataManager::getInstance().clear();
        qel::RunDataManager::getInstance().initDatas();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        engine::Scene* scene = engine::Scene::create();
        d.runWithScene(scene);
        // The bottom row: a red piece on a belt to the right, then an empty cell; the rest are holes.
        LevelBoard record;
        for (int i = 0; i < kBoardCells; ++i) {
            const int r = cellIndexRow(i), c = cellIndexCol(i);
            const bool used = r == 0 && c < 2;
            // Column 0 gets 291 and piece 1, column 1 gets 0 and -1 for no piece, so the step has
            // a free cell to move into. All 81 cells are filled in, the holes as well.
            record.cell(r, c).initCellInfo(0, r, c, !used, used && c == 0 ? 291 : 0, 0,
                                           !used ? 0 : c == 0 ? 1 : -1, 204);
        }
        Board* board = Board::createFromRecord(record);
        ASSERT_NE(board, nullptr);
        scene->addChild(board);
        board->initBoard(nullptr, nullptr);
        d.tick(1.f / 60);
        auto shot = [&] {
            renderer->beginFrame(engine::Mat4::orthographic(0, 684, 0, 76, -1024, 1024));
            // Draws the piece layer alone, so light from other layers cannot be mistaken for the
            // piece.
            board->candyLayer->visit(*renderer, engine::Mat4(), engine::Node::kFlagTransformDirty);
            renderer->endFrame();
            engine::Image img;
            EXPECT_TRUE(renderer->readFrame(img));
            return img;
        };
        // Mean brightness around the middle of a cell: a 20 by 20 pixel square read at every
        // second pixel gives 10 x 10 samples, hence the division by 100. Three colour channels are
        // added, so the result lies between 0 and 765. The image counts rows from the top, so y is
        // turned over with 75 - y.
        auto lit = [](const engine::Image& img, int col) {
            long sum = 0;
            for (int y = 28; y < 48; y += 2)
                for (int x = col * 76 + 28; x < col * 76 + 48; x += 2) {
                    const uint32_t p = img.pixelAt(x, 75 - y);
                    sum += int((p >> 24) & 255) + int((p >> 16) & 255) + int((p >> 8) & 255);
                }
            return sum / 100;
        };
        const engine::Image before = shot();
        EXPECT_GT(lit(before, 0), 60);
        EXPECT_LT(lit(before, 1), 5);
        board->convoyersRun();
        // One second of frames, so the move has ended before the second picture; a shot taken
        // halfway would light parts of both cells.
        for (int i = 0; i < 60; ++i) d.tick(1.f / 60);
        const engine::Image after = shot();
        if (const char* keep = std::getenv("GD_KEEP_BELT_SHOT")) after.saveToPNG(keep, true);
        EXPECT_LT(lit(after, 0), 5);
        EXPECT_GT(lit(after, 1), 60);
        // The same picture should arrive, not just some light: a brightness of 200 before allows
        // 180 to 220 after.
        EXPECT_NEAR(double(lit(after, 1)), double(lit(before, 0)), double(lit(before, 0)) * 0.1);
        d.tick(1.f / 60);
        // The configuration and file singletons outlive this test, so later tests would otherwise
        // inherit its settings.
        fw::GlobleConfig::getInstance().usePackedImages = false;
        files.reset();
    });
}

}  // namespace
