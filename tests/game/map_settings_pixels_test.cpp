// "option_1" with the music off and "language" after a switch, drawn by the off-screen GL ES 2 renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/player/GameData.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "map/SettingsForms.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

namespace {

class SettingsPixels : public gdtest::GlDirectorPixels<720, 1280> {
protected:
    void setUpUI(const gdtest::TempDir& tmp) {
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({GD_ASSETS_DIR});
        files.setWritablePath(tmp.path());
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        fw::UIManager::getInstance().resetForTests();
        ASSERT_TRUE(qel::UISystem::start());
        qel::RuntimeConfigManager::registerUI();
        engine::Scene* scene = engine::Scene::create();
        fw::UIManager::getInstance().initUISystem(scene);
        engine::Director::getInstance().runWithScene(scene);
        engine::Director::getInstance().tick(1.f / 60);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(1.f / 60);
    }
    engine::Image shot(const gdtest::TempDir& tmp, const char* keepAs) {
        std::string file;
        EXPECT_NE(fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& n) { file = n; }), nullptr);
        engine::Image img;
        EXPECT_TRUE(img.initWithImageFile(tmp.file(file)));
        if (const char* keep = std::getenv("GD_KEEP_SETTINGS_SHOT")) img.saveToPNG(std::string(keep) + "/" + keepAs, true);
        return img;
    }
    // The centre of an element in the top-down picture.
    static std::pair<int, int> centreOf(fw::UIBase* form, const char* element) {
        fw::UIBase* e = form->findChildByName(form->getFormName(), element);
        EXPECT_NE(e, nullptr) << element;
        if (!e) return {0, 0};
        const engine::Rect r = e->getTouchRectInWorldTransform();
        return {static_cast<int>(r.getMidX()), 1279 - static_cast<int>(r.getMidY())};
    }
    void tearDownUI() {
        fw::UIManager::getInstance().resetForTests();
        fw::MultiLanguageManager::getInstance().changeLanguageByTag("en");
        fw::UILabelTTF::globalUseSystemFont = false;
        engine::FileUtils::getInstance().reset();
    }
};

TEST_F(SettingsPixels, MusicOffShowsItsTickedBox) {
    onGL([&] {
        gdtest::TempDir tmp;
        setUpUI(tmp);
        fw::SoundManager::getInstance().setSoundCanPlay(true);
        fw::SoundManager::getInstance().setMusicCanPlay(false);
        fw::UIBase* f = fw::UIManager::getInstance().popUpFormByName("option_1", false);
        ASSERT_NE(f, nullptr);
        fw::UIBase* form = dynamic_cast<qel::UIFormOption*>(f);
        if (!form && !f->getChildren().empty()) form = dynamic_cast<qel::UIFormOption*>(f->getChildren().front());
        ASSERT_NE(form, nullptr);
        frames(40);
        const engine::Image img = shot(tmp, "option_1.png");
        // Music off: the ticked look (red); sound on: the plain look (blue).
        const auto [mx, my] = centreOf(form, "bt2");
        const auto [sx, sy] = centreOf(form, "bt3");
        // Beside the centre, off the glyph drawn on the ticked look.
        const uint32_t music = img.pixelAt(mx - 18, my + 6), sound = img.pixelAt(sx - 18, sy + 6);
        auto r = [](uint32_t p) { return int(p >> 24); };
        auto b = [](uint32_t p) { return int((p >> 8) & 255); };
        EXPECT_GT(r(music), b(music) + 60) << std::hex << music;
        EXPECT_GT(b(sound), r(sound) + 60) << std::hex << sound;
        fw::SoundManager::getInstance().setMusicCanPlay(true);
        tearDownUI();
    });
}

TEST_F(SettingsPixels, LanguageTitleChangesOnScreen) {
    onGL([&] {
        gdtest::TempDir tmp;
        setUpUI(tmp);
        ASSERT_TRUE(fw::MultiLanguageManager::getInstance().initWithFile("i18n/i18n.bin"));
        GameData::getInstance()->currGameLanguage = 0;
        fw::UIBase* f = fw::UIManager::getInstance().popUpFormByName("language", false);
        ASSERT_NE(f, nullptr);
        auto* form = dynamic_cast<qel::UIFormLanguage*>(f);
        if (!form && !f->getChildren().empty()) form = dynamic_cast<qel::UIFormLanguage*>(f->getChildren().front());
        ASSERT_NE(form, nullptr);
        frames(40);
        auto* title = form->findChildByName<fw::UILabelTTF>("language", "tb1");
        ASSERT_NE(title, nullptr);
        const engine::Rect box = title->getTouchRectInWorldTransform();
        auto inkOf = [&](const engine::Image& img) {
            int ink = 0;
            for (int y = static_cast<int>(1279 - box.getMaxY()); y < static_cast<int>(1279 - box.getMinY()); ++y)
                for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
                    ink += int(img.pixelAt(x, y) >> 24) > 200 && int((img.pixelAt(x, y) >> 16) & 255) > 180;
            return ink;
        };
        const int before = inkOf(shot(tmp, "language_en.png"));
        form->chooseLanguage(1, form->findChildByName("language", "or16"));
        frames(2);
        const engine::Image after = shot(tmp, "language_de.png");
        EXPECT_EQ(title->getString(), "Sprachen");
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
