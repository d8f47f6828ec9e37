// "qiandao" on day 3 of a run and "daily_task" with one claimable row, on the demo layouts and the demo
// editor data, drawn by the off-screen GL ES 2 renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "common/TimeSystem.h"
#include "data/player/GameData.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "features/DailySignInForms.h"
#include "features/SignInManager.h"
#include "features/UIFormDailyTask.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

namespace {

class DailyPixels : public gdtest::GlDirectorPixels<720, 1280> {
protected:
    void setUpUI(const gdtest::TempDir& tmp) {
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({GD_ASSETS_DIR});
        files.setWritablePath(tmp.path());
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin"));
        ASSERT_TRUE(qel::RunDataManager::getInstance().initDatas());
        fw::UIManager::getInstance().resetForTests();
        ASSERT_TRUE(qel::UISystem::start());
        qel::RuntimeConfigManager::registerUI();
        GameData::resetInstanceForTests();
        MissionSystem::resetInstanceForTests();
        SignInManager::resetInstanceForTests();
    }
    void startScene() {
        engine::Scene* scene = engine::Scene::create();
        fw::UIManager::getInstance().initUISystem(scene);
        engine::Director::getInstance().runWithScene(scene);
        engine::Director::getInstance().tick(1.f / 60);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(1.f / 60);
    }
    template <class T>
    static T* open(const std::string& name) {
        fw::UIBase* f = fw::UIManager::getInstance().popUpFormByName(name, false);
        auto* form = dynamic_cast<T*>(f);
        if (!form && f && !f->getChildren().empty()) form = dynamic_cast<T*>(f->getChildren().front());
        frames(40);
        return form;
    }
    engine::Image shot(const gdtest::TempDir& tmp, const char* keepAs) {
        std::string file;
        EXPECT_NE(fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& n) { file = n; }), nullptr);
        engine::Image img;
        EXPECT_TRUE(img.initWithImageFile(tmp.file(file)));
        if (const char* keep = std::getenv("GD_KEEP_DAILY_SHOT")) img.saveToPNG(std::string(keep) + "/" + keepAs, true);
        return img;
    }
    // A point of a widget in the top-down picture: (fx, fy) of its box from its top-left corner.
    static std::pair<int, int> pointOf(fw::UIBase* e, float fx, float fy) {
        EXPECT_NE(e, nullptr);
        if (!e) return {0, 0};
        const engine::Rect rc = e->getTouchRectInWorldTransform();
        return {static_cast<int>(rc.getMinX() + fx * rc.size.width),
                1279 - static_cast<int>(rc.getMaxY() - fy * rc.size.height)};
    }
    void tearDownUI() {
        fw::UIManager::getInstance().resetForTests();
        engine::FileUtils::getInstance().reset();
    }
    static int r(uint32_t p) { return int(p >> 24); }
    static int g(uint32_t p) { return int((p >> 16) & 255); }
    static int b(uint32_t p) { return int((p >> 8) & 255); }
};

TEST_F(DailyPixels, SignInOnDayThreeShowsTwoTakenAndTodayLit) {
    onGL([&] {
        gdtest::TempDir tmp;
        setUpUI(tmp);
        auto& ud = engine::UserDefault::getInstance();
        const int today = TimeSystem::getInstance()->getDays();
        ud.setIntegerForKey("CurSignIn7DaysProgress", 2);
        ud.setIntegerForKey("SignIn7DaysNextDays", today);
        ud.setIntegerForKey("SignIn7DaysLastDays", today - 1);
        SignInManager::getInstance().load();
        startScene();
        auto* form = open<qel::UIFormDailySignIn>("qiandao");
        ASSERT_NE(form, nullptr);
        const engine::Image img = shot(tmp, "qiandao_day3.png");
        auto cellOf = [&](int d) -> fw::UIBase* {
            fw::UIBase* holder = form->findChildByName("qiandao", "or" + std::to_string(24 + d));
            if (!holder) return nullptr;
            for (engine::Node* c : holder->getChildren())
                if (auto* n = dynamic_cast<qel::SignInItemNode*>(c)) return n->getControl();
            return nullptr;
        };
        // A corner of each cell, off its animation, icons and labels.
        auto corner = [&](int d) {
            const auto [x, y] = pointOf(cellOf(d), 0.12f, 0.9f);
            return img.pixelAt(x, y);
        };
        for (int d : {0, 1}) {  // taken: the green mark
            const uint32_t p = corner(d);
            EXPECT_GT(g(p), r(p) + 40) << d << " " << std::hex << p;
        }
        const uint32_t lit = corner(2);  // today: the warm highlight
        EXPECT_GT(r(lit), b(lit) + 80) << std::hex << lit;
        EXPECT_GT(r(lit), g(lit)) << std::hex << lit;
        for (int d : {3, 6}) {  // later days: neither
            const uint32_t p = corner(d);
            EXPECT_FALSE(g(p) > r(p) + 40) << d << " " << std::hex << p;
            EXPECT_FALSE(r(p) > b(p) + 80) << d << " " << std::hex << p;
        }
        tearDownUI();
    });
}

TEST_F(DailyPixels, DailyTaskShowsTheClaimOnTheFinishedRowOnly) {
    onGL([&] {
        gdtest::TempDir tmp;
        setUpUI(tmp);
        GameData::getInstance()->load();
        MissionSystem& ms = MissionSystem::getInstance();
        ms.load();
        const auto first = ms.getMissionByGroupIndes(0);
        ms.refreshMissionFinish(static_cast<MissionSystem::MissionType>(first.config.type), 0, first.config.target);
        startScene();
        auto* form = open<qel::UIFormDailyTask>("daily_task");
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->getRows().size(), 3u);
        const engine::Image img = shot(tmp, "daily_task.png");
        auto claim = [&](int row) {
            fw::UIBase* e = form->getRows()[static_cast<size_t>(row)]->findChildByName("task_list", "bt1");
            const auto [x, y] = pointOf(e, 0.1f, 0.5f);
            return img.pixelAt(x, y);
        };
        const uint32_t shown = claim(0), hidden = claim(1);
        auto diff = [](uint32_t a, uint32_t c) {
            return std::abs(r(a) - r(c)) + std::abs(g(a) - g(c)) + std::abs(b(a) - b(c));
        };
        EXPECT_GT(diff(shown, hidden), 90) << std::hex << shown << " " << hidden;
        EXPECT_EQ(diff(hidden, claim(2)), 0) << std::hex << hidden;
        tearDownUI();
    });
}

}  // namespace
