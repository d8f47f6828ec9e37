// "option_1" with the music off and "language" after a switch, drawn by the off-screen GL ES 2 renderer.
#include <gtest/gtest.h>

#include <string>

#include "data/player/GameData.h"
#include "game/demo_ui_pixels.h"
#include "map/SettingsForms.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/widgets/UILabel.h"

namespace {

// Draws the settings forms off screen and judges them by pixels, so it covers what the checks on
// object state can't see. Each test runs its whole body inside the GL callback: it sets up the
// demo forms, brings the shared managers into a known state, opens a form, lets it settle for
// forty frames and then takes a shot. The managers outlive the test, so the body ends by putting
// the state back.
class SettingsPixels : public gdtest::DemoUiPixels {
protected:
    static void setUpUI(const gdtest::TempDir& tmp) {
        // The wrapper is needed because a fatal failure inside a called function ends only that
        // function. Without it the setup would go on with missing assets.
        ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp));
        ASSERT_NO_FATAL_FAILURE(startForms());
        startScene();
    }
    static engine::Image shot(const gdtest::TempDir& tmp, const char* keepAs) {
        return DemoUiPixels::shot(tmp, "GD_KEEP_SETTINGS_SHOT", keepAs);
    }
    static void tearDownUI() {
        // The base teardown runs first, then the language and the font flag are restored, as both
        // are global and were changed by the language test.
        DemoUiPixels::tearDownUI();
        fw::MultiLanguageManager::getInstance().changeLanguageByTag("en");
        fw::UILabelTTF::globalUseSystemFont = false;
    }
};

TEST_F(SettingsPixels, MusicOffShowsItsTickedBox) {
    onGL([&] {
        gdtest::TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(setUpUI(tmp));
        // The two switches get opposite states before the form opens, so one shot holds both looks
        // of the box.
        fw::SoundManager::getInstance().setSoundCanPlay(true);
        fw::SoundManager::getInstance().setMusicCanPlay(false);
        fw::UIBase* form = open<qel::UIFormOption>("option_1");
        ASSERT_NE(form, nullptr);
        frames(40);
        const engine::Image img = shot(tmp, "option_1.png");
        // Music off: the ticked look (red); sound on: the plain look (blue).
        const auto [mx, my] = centreOf(form, "bt2");
        const auto [sx, sy] = centreOf(form, "bt3");
        // Beside the centre, off the glyph drawn on the ticked look.
        const uint32_t music = img.pixelAt(mx - 18, my + 6), sound = img.pixelAt(sx - 18, sy + 6);
        // The margin of 60 asks for a clear colour and not a slight tint: red 200 over blue 100
        // passes, red 150 over blue 100 does not.
        EXPECT_GT(r(music), b(music) + 60) << std::hex << music;
        EXPECT_GT(b(sound), r(sound) + 60) << std::hex << sound;
        fw::SoundManager::getInstance().setMusicCanPlay(true);
        tearDownUI();
    });
}

TEST_F(SettingsPixels, LanguageTitleChangesOnScreen) {
    onGL([&] {
        gdtest::TempDir tmp;
        ASSERT_NO_FATAL_FAILURE(setUpUI(tmp));
        ASSERT_TRUE(fw::MultiLanguageManager::getInstance().initWithFile("i18n/i18n.bin"));
        GameData::getInstance()->currGameLanguage = 0;
        auto* form = open<qel::UIFormLanguage>("language");
        ASSERT_NE(form, nullptr);
        frames(40);
        auto* title = form->findChildByName<fw::UILabelTTF>("language", "tb1");
        ASSERT_NE(title, nullptr);
        // Taken once, before the switch, so both shots are counted over the same area even if the
        // new text has another width.
        const engine::Rect box = title->getTouchRectInWorldTransform();
        // Counts bright pixels inside the title's box. World y grows upwards and image rows grow
        // downwards, hence 1279 minus y: a box from y 1100 to 1200 covers rows 79 to 178. A pixel
        // counts when its top byte is above 200 and the next one above 180, so 0xFFE080FF counts
        // and 0xC8FFFFFF does not.
        auto inkOf = [&](const engine::Image& img) {
            int ink = 0;
            for (int y = static_cast<int>(1279 - box.getMaxY()); y < static_cast<int>(1279 - box.getMinY()); ++y)
                for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
                    ink += int(img.pixelAt(x, y) >> 24) > 200 && int((img.pixelAt(x, y) >> 16) & 255) > 180;
            return ink;
        };
        const int before = inkOf(shot(tmp, "language_en.png"));
        // The choice is made by a direct call with the code and its mark, so this test does not
        // depend on where the button lies.
        form->chooseLanguage(1, form->findChildByName("language", "or16"));
        frames(2);
        const engine::Image after = shot(tmp, "language_de.png");
        EXPECT_EQ(title->getString(), "Sprachen");
        // Both counts need a minimum of their own, because a blank title in one shot would also
        // make the two counts differ.
        EXPECT_GT(before, 50);
        EXPECT_GT(inkOf(after), 50);
        EXPECT_NE(inkOf(after), before);
        // The mark moved to the chosen language.
        const auto [x, y] = centreOf(form, "or16");
        EXPECT_NE(after.pixelAt(x, y), 0x000000FFu);
        tearDownUI();
    });
}

}  // namespace
