// "mail_get" with five rewards over a blurred scene, drawn by the off-screen GL ES 2 renderer: the five
// pictures sit on their circle around the cell holder and the scene shows blurred around the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/AppServices.h"
#include "data/player/GameData.h"
#include "game/demo_ui_pixels.h"
#include "features/UIFormMailTip.h"

namespace {

class MailTipPixels : public gdtest::DemoUiPixels {};

int channel(uint32_t p, int shift) { return int((p >> shift) & 255); }

TEST_F(MailTipPixels, FiveCellsOnTheirCircleOverTheBlurredScene) {
    onGL([&] {
        gdtest::TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp));
        ASSERT_NO_FATAL_FAILURE(loadDemoData());
        ASSERT_NO_FATAL_FAILURE(startForms(false));
        qel::installRewardPopUps();
        engine::Scene* scene = engine::Scene::create();
        // The scene under the pop-up: red on the left half, blue on the right.
        scene->addChild(engine::LayerColor::create(engine::Color4B(220, 30, 30, 255), 360, 1280), -5);
        engine::LayerColor* right = engine::LayerColor::create(engine::Color4B(30, 30, 220, 255), 360, 1280);
        right->setPosition(360, 0);
        scene->addChild(right, -5);
        startScene(scene);
        GameData::getInstance()->gold = 1000;
        qel::UIFormMailTip* tip =
            qel::UIFormMailTip::fromPopUp(fw::UIManager::getInstance().popUpFormByName("mail_get", true));
        ASSERT_NE(tip, nullptr);
        tip->initWithRewardData({{ITEM_GOLD, 200}, {ITEM_PROP_HAMMER, 3}, {ITEM_BOUNDLESS_POWER, 90},
                                 {ITEM_PROP_CROSS, 1}, {ITEM_TURNTABLE_TICKET, 1}},
                                false, false, false);
        frames(40);
        const engine::Image img = shot(tmp, "GD_KEEP_MAILTIP_SHOT", "mail_get.png");
        auto at = [&](float x, float y) { return DemoUiPixels::at(img, x, y); };

        // The cells' holder: its origin is the circle's centre, where the panel shows.
        fw::UIBase* holder = tip->findChildByName("mail_get", "or6");
        ASSERT_NE(holder, nullptr);
        const engine::Vec2 centre = holder->convertToWorldSpace(engine::Vec2(0, 0));
        const uint32_t panel = at(centre.x, centre.y);
        // Each picture sits 28 above its cell's centre (the cell layout), on a circle of radius 140
        // (20 n + 40), 72 degrees apart, the first straight above the centre.
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const double a = i * 72 * M_PI / 180.0;
            const float x = centre.x + float(std::sin(a) * 140.0), y = centre.y + float(std::cos(a) * 140.0) + 28.f;
            int strongest = 0;  // the picture's ink near its centre
            for (int dx = -12; dx <= 12; dx += 4)
                for (int dy = -12; dy <= 12; dy += 4) strongest = std::max(strongest, distance(at(x + dx, y + dy), panel));
            EXPECT_GT(strongest, 120) << std::hex << panel;
        }
        // Nothing drawn half-way between two neighbours on the circle's inside.
        EXPECT_LT(distance(at(centre.x, centre.y + 40), panel), 40);
        // Around the panel the scene shows, blurred: red far left, blue far right, a blend at the seam.
        const uint32_t left = at(20, 100), right2 = at(700, 100), seam = at(360, 100);
        EXPECT_GT(channel(left, 24), channel(left, 8) + 80) << std::hex << left;
        EXPECT_GT(channel(right2, 8), channel(right2, 24) + 80) << std::hex << right2;
        EXPECT_GT(channel(seam, 24), 60) << std::hex << seam;
        EXPECT_GT(channel(seam, 8), 60) << std::hex << seam;
        tearDownUI();
    });
}

}  // namespace
