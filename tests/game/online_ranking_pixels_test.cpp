// "ranking" with a page of rows, drawn by the off-screen GL ES 2 renderer: each visible row shows its
// player's flag, and rows scrolled out of the list are not drawn over the form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ListView.h"
#include "game/demo_ui_pixels.h"
#include "online/RankManager.h"
#include "online/RankingForms.h"

namespace {

class RankingPixels : public gdtest::DemoUiPixels {};

TEST_F(RankingPixels, APageOfRowsWithTheirFlags) {
    onGL([&] {
        gdtest::TempDir tmp;
        // The UI animations' pictures, as the preload loads them.
        ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp));
        ASSERT_NO_FATAL_FAILURE(startForms());
        std::vector<qel::RankInfo> rows;
        const char* codes[] = {"SE", "DE", "NO"};
        for (int i = 0; i < 30; ++i) {
            qel::RankInfo r;
            r.userId = "u" + std::to_string(i);
            r.rankIdx = static_cast<int16_t>(i + 1);
            r.nickname = "P" + std::to_string(i);
            r.country = codes[i % 3];
            rows.push_back(r);
        }
        qel::RankManager::getInstance().setRankList(rows);
        startScene();
        auto* form = open<qel::UIFormRanking>("ranking");
        ASSERT_NE(form, nullptr);
        frames(40);  // the enter action is over
        const engine::Image shot = DemoUiPixels::shot(tmp, "GD_KEEP_RANKING_SHOT", "ranking.png");

        // The flag of the rows in slots 1 to 3: the middle band of SE, DE, NO at its centre.
        const float viewTop = form->listView()->convertToWorldSpace(engine::Vec2(0, form->listView()->getContentSize().height)).y;
        const float viewBottom = form->listView()->convertToWorldSpace(engine::Vec2(0, 0)).y;
        int seen = 0;
        for (RankingItem* row : form->pool()) {
            if (row->index() < 1 || row->index() > 3) continue;
            fw::UIBase* holder = row->getControl()->findChildByName("ranking", "or33");
            ASSERT_NE(holder, nullptr);
            engine::Node* flag = holder->getChildByName("country");
            ASSERT_NE(flag, nullptr) << row->index();
            const engine::Vec2 c = flag->convertToWorldSpace(
                engine::Vec2(flag->getContentSize().width / 2, flag->getContentSize().height / 2));
            if (c.y > viewTop || c.y < viewBottom) continue;
            const uint32_t p = shot.pixelAt(static_cast<int>(c.x), 1279 - static_cast<int>(c.y));
            const int r = int(p >> 24), g = int((p >> 16) & 255), b = int((p >> 8) & 255);
            SCOPED_TRACE("slot " + std::to_string(row->index()));
            switch (row->index() % 3) {
                case 1: EXPECT_TRUE(r > 180 && g < 60 && b < 60) << std::hex << p; break;    // DE: red
                case 2: EXPECT_TRUE(r > 220 && g > 220 && b > 220) << std::hex << p; break;  // NO: white
                default: EXPECT_TRUE(r > 200 && g > 160 && b < 60) << std::hex << p; break;  // SE: yellow
            }
            ++seen;
        }
        EXPECT_EQ(seen, 3);
        tearDownUI();
        qel::RankManager::getInstance().reset();
    });
}

}  // namespace
