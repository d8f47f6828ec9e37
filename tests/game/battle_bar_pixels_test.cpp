// The level's score bar as drawn by the off-screen GL ES 2 renderer: three pieces of the demo pictures side
// by side, chained, with the score halfway through the second range.
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "level_screens/battle/ProgressManager.h"
#include "support/GlPixels.h"

namespace {

class ScoreBarPixels : public gdtest::GlPixels<300, 60> {};

TEST_F(ScoreBarPixels, HalfwayThroughTheSecondRangeTheFirstPieceIsFullTheSecondHalfAndTheThirdEmpty) {
    onGL([&] {
        engine::FileUtils::getInstance().setSearchPaths({GD_ASSETS_DIR});
        ProgressManager& bars = fw::SingletonT<ProgressManager>::getInstance();
        const char* images[3] = {"img/bar1.png", "img/bar2.png", "img/bar3.png"};
        fw::IProgress* previous = nullptr;
        std::vector<fw::IProgress*> pieces;
        for (int i = 0; i < 3; ++i) {
            fw::IProgress* p = bars.create(fw::PROGRESS_BAR, images[i], 1000 * i, 1000 * (i + 1), [] {}, nullptr);
            ASSERT_NE(p, nullptr);
            ASSERT_NE(p->progressTimer, nullptr) << images[i];
            p->initWithType(fw::PROGRESS_MID_ORIGIN, fw::PROGRESS_UNFOLD_X);
            // The timer's sprite is centred on the piece: piece i spans x = 10 + 90 i .. + 74.
            p->setPosition(10.f + 90.f * float(i) + 37.f, 30.f);
            root->addChild(p);
            if (previous) previous->setNextHandler(p);
            previous = p;
            pieces.push_back(p);
        }
        bars.setStartProgress(pieces[0]);
        bars.Run(1500);
        const engine::Image img = frame();
        auto lit = [&](int x) {
            const uint32_t p = px(img, x, 30);
            return ch(p, 0) + ch(p, 1) + ch(p, 2) > 120;
        };
        for (int x : {14, 47, 80}) EXPECT_TRUE(lit(x)) << "first piece at " << x;
        EXPECT_TRUE(lit(100 + 10));
        EXPECT_TRUE(lit(100 + 30));
        EXPECT_FALSE(lit(100 + 44));
        EXPECT_FALSE(lit(100 + 70));
        for (int x : {194, 227, 260}) EXPECT_FALSE(lit(x)) << "third piece at " << x;
        bars.setStartProgress(nullptr);
    });
}

}  // namespace
