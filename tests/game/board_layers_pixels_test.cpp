// The board's layers drawn by the off-screen GL ES 2 renderer: on a cell with ice (or a layered floor),
// a piece and a cover, the floor draws under the piece and the cover over it.
#include <string>

#include "board/play/Board.h"
#include "data/rundata/RunDataManager.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "support/GlPixels.h"

namespace {

// One row of nine cells, drawn at scale 1 from the lower-left corner.
class BoardLayerPixels : public gdtest::GlPixels<684, 76> {
protected:
    static void loadData() {
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.addSearchPath(GD_ASSETS_DIR);
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile(std::string(GD_ASSETS_DIR) + "/gamedata.bin"));
        qel::RunDataManager::getInstance().clear();
        qel::RunDataManager::getInstance().initDatas();
    }
    // A board whose bottom row holds (piece, floor, cover) per column; every other cell is a hole.
    static Board* rowBoard(const int (&kinds)[9][3]) {
        LevelBoard record;
        for (int i = 0; i < kBoardCells; ++i) {
            const int r = cellIndexRow(i), c = cellIndexCol(i);
            const bool used = r == 0;
            record.cell(r, c).initCellInfo(0, r, c, !used, used ? kinds[c][1] : 0, used ? kinds[c][2] : 0,
                                           used ? kinds[c][0] : 0, 204);
        }
        Board* b = Board::createFromRecord(record);
        if (b) b->initBoard(nullptr, nullptr);
        return b;
    }
    static int brightness(uint32_t p) { return ch(p, 0) + ch(p, 1) + ch(p, 2); }
    static bool near(uint32_t a, uint32_t b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(ch(a, i) - ch(b, i)) > 12) return false;
        return true;
    }
};

TEST_F(BoardLayerPixels, FloorUnderPieceUnderCover) {
    onGL([&] {
        loadData();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        // Columns: 0 ice, piece, cover; 1 layered floor, piece, cover; 2 the piece alone; 3 ice alone;
        // 4 the layered floor alone; 5 ice and the piece; 6 the layered floor and the piece.
        const int kinds[9][3] = {{1, 40, 110}, {1, 22, 110}, {1, 0, 0}, {-1, 40, 0}, {-1, 22, 0},
                                 {1, 40, 0},   {1, 22, 0},   {-1, 0, 0}, {-1, 0, 0}};
        Board* b = rowBoard(kinds);
        ASSERT_NE(b, nullptr);
        root->addChild(b);
        const engine::Image img = frame();
        auto at = [&](int col, int dx, int dy) { return px(img, col * 76 + 38 + dx, 38 + dy); };

        // The centre of a cell lies between the cover's lines: the piece shows over the floor, as on
        // the piece alone, and not as the floor alone.
        for (int col : {0, 1, 5, 6}) {
            EXPECT_TRUE(near(at(col, 0, 0), at(2, 0, 0))) << "column " << col << std::hex << " " << at(col, 0, 0)
                                                          << " vs " << at(2, 0, 0);
        }
        EXPECT_FALSE(near(at(3, 0, 0), at(2, 0, 0)));
        EXPECT_FALSE(near(at(4, 0, 0), at(2, 0, 0)));
        // Beyond the round piece, in the corner of the cell, the floor shows as it does alone.
        EXPECT_TRUE(near(at(5, 31, 31), at(3, 31, 31))) << std::hex << at(5, 31, 31) << " vs " << at(3, 31, 31);
        EXPECT_TRUE(near(at(6, 31, 31), at(4, 31, 31))) << std::hex << at(6, 31, 31) << " vs " << at(4, 31, 31);
        // On a line of the cover, over the piece: lighter than the piece alone (the cover is on top).
        for (int col : {0, 1})
            EXPECT_GT(brightness(at(col, -3, 0)), brightness(at(2, -3, 0)) + 40) << "column " << col;

        root->removeAllChildren();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::FileUtils::getInstance().reset();
    });
}

}  // namespace
