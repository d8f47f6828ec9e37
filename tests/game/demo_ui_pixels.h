#pragma once
// Pixel tests of the game's forms on the demo content: the off-screen GL ES 2 renderer as the director's at
// the design size (720 x 1280), the demo assets, layouts and editor data, and a fresh save in the test's
// temporary folder. A test calls the set-up steps it needs (each under ASSERT_NO_FATAL_FAILURE), shows its
// forms, reads the frame with shot() and ends with tearDownUI().
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/demo_ui.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

namespace gdtest {

class DemoUiPixels : public GlDirectorPixels<720, 1280> {
protected:
    static constexpr int kHeight = 1280;

    // The design size, the demo assets (after `firstPaths`), writes and the settings file in `tmp`, the
    // packed pictures and the scene config.
    static void useDemoAssets(const TempDir& tmp, std::vector<std::string> firstPaths = {}) {
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        auto& files = engine::FileUtils::getInstance();
        firstPaths.push_back(GD_ASSETS_DIR);
        files.setSearchPaths(firstPaths);
        files.setWritablePath(tmp.path());
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
    }
    static void loadGameData() {
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin"));
    }
    static void loadActions() {
        ASSERT_TRUE(fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin"));
        fw::TavoActionCreater::getInstance().init();
    }
    static void loadRunData() { ASSERT_TRUE(qel::RunDataManager::getInstance().initDatas()); }
    // The pieces' pictures, for forms that show a level's goals.
    static void loadPieces() { engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist"); }
    // The editor data, the UI animations and the run data: what most forms draw from.
    static void loadDemoData() {
        ASSERT_NO_FATAL_FAILURE(loadGameData());
        ASSERT_NO_FATAL_FAILURE(loadActions());
        ASSERT_NO_FATAL_FAILURE(loadRunData());
    }
    // A fresh UI manager with the demo layouts read; `registerForms` registers the game's form classes too.
    static void startForms(bool registerForms = true) { demoui::startForms(registerForms); }
    // The UI system on `scene` (a new one when null), run by the director; `tickOnce` draws its first frame.
    static engine::Scene* startScene(engine::Scene* scene = nullptr, bool tickOnce = true) {
        return demoui::runScene(scene, tickOnce);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(1.f / 60);
    }
    // Pops the form `name` up and returns it as T (the pop-up itself or its first child); null when missing.
    template <class T>
    static T* open(const std::string& name, bool blur = false) {
        fw::UIBase* f = fw::UIManager::getInstance().popUpFormByName(name, blur);
        auto* form = dynamic_cast<T*>(f);
        if (!form && f && !f->getChildren().empty()) form = dynamic_cast<T*>(f->getChildren().front());
        return form;
    }
    // The director's screen shot, top-down; kept as `$keepEnv/keepAs` when that variable names a folder.
    static engine::Image shot(const TempDir& tmp, const char* keepEnv, const std::string& keepAs) {
        return shotIn(tmp.path(), keepEnv, keepAs);
    }
    static engine::Image shotIn(const std::string& dir, const char* keepEnv, const std::string& keepAs) {
        std::string file;
        EXPECT_NE(fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& n) { file = n; }), nullptr);
        engine::Image img;
        EXPECT_TRUE(img.initWithImageFile(dir + file));
        if (const char* keep = std::getenv(keepEnv)) {
            engine::Image copy = img;
            copy.saveToPNG(std::string(keep) + "/" + keepAs, true);
        }
        return img;
    }
    // The pixel at a world point (y up), rounded to the nearest pixel.
    static uint32_t at(const engine::Image& img, float x, float y) {
        return img.pixelAt(int(std::lround(x)), kHeight - 1 - int(std::lround(y)));
    }
    // A point of a widget in the top-down picture: (fx, fy) of its box from its top-left corner.
    static std::pair<int, int> pointOf(fw::UIBase* e, float fx, float fy) {
        EXPECT_NE(e, nullptr);
        if (!e) return {0, 0};
        const engine::Rect rc = e->getTouchRectInWorldTransform();
        return {static_cast<int>(rc.getMinX() + fx * rc.size.width),
                kHeight - 1 - static_cast<int>(rc.getMaxY() - fy * rc.size.height)};
    }
    // The centre of a form's element in the top-down picture.
    static std::pair<int, int> centreOf(fw::UIBase* form, const char* element) {
        fw::UIBase* e = form->findChildByName(form->getFormName(), element);
        EXPECT_NE(e, nullptr) << element;
        if (!e) return {0, 0};
        const engine::Rect rc = e->getTouchRectInWorldTransform();
        return {static_cast<int>(rc.getMidX()), kHeight - 1 - static_cast<int>(rc.getMidY())};
    }
    // Everything the set-up steps changed, back as a fresh test finds it.
    static void tearDownUI() {
        fw::UIManager::getInstance().resetForTests();
        qel::RunDataManager::getInstance().clear();
        fw::GlobleConfig::getInstance().usePackedImages = false;
        engine::FileUtils::getInstance().reset();
    }

    // Channels of 0xRRGGBBAA and the summed distance of two colours.
    static int r(uint32_t p) { return int(p >> 24); }
    static int g(uint32_t p) { return int((p >> 16) & 255); }
    static int b(uint32_t p) { return int((p >> 8) & 255); }
    static int distance(uint32_t a, uint32_t c) { return std::abs(r(a) - r(c)) + std::abs(g(a) - g(c)) + std::abs(b(a) - b(c)); }
};

}  // namespace gdtest
