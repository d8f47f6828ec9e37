// "ranking" with a page of rows, drawn by the off-screen GL ES 2 renderer: each visible row shows its
// player's flag, and rows scrolled out of the list are not drawn over the form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ListView.h"
#include "online/RankManager.h"
#include "online/RankingForms.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

namespace {

class RankingPixels : public gdtest::GlDirectorPixels<720, 1280> {};

TEST_F(RankingPixels, APageOfRowsWithTheirFlags) {
    onGL([&] {
        engine::Director& d = engine::Director::getInstance();
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        gdtest::TempDir tmp;
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({GD_ASSETS_DIR});
        files.setWritablePath(tmp.path());
        fw::UIManager& m = fw::UIManager::getInstance();
        m.resetForTests();
        // The UI animations' pictures, as the preload loads them.
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        ASSERT_TRUE(qel::UISystem::start());
        qel::RuntimeConfigManager::registerUI();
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
        engine::Scene* scene = engine::Scene::create();
        m.initUISystem(scene);
        d.runWithScene(scene);
        d.tick(1.f / 60);
        fw::UIBase* f = m.popUpFormByName("ranking", false);
        ASSERT_NE(f, nullptr);
        auto* form = dynamic_cast<qel::UIFormRanking*>(f);
        if (!form && !f->getChildren().empty()) form = dynamic_cast<qel::UIFormRanking*>(f->getChildren().front());
        ASSERT_NE(form, nullptr);
        for (int i = 0; i < 40; ++i) d.tick(1.f / 60);  // the enter action is over

        std::string file;
        ASSERT_NE(fw::Tools::screenShot(true, [&](engine::Texture2D*, const std::string& n) { file = n; }), nullptr);
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(tmp.file(file)));
        if (const char* keep = std::getenv("GD_KEEP_RANKING_SHOT")) shot.saveToPNG(std::string(keep) + "/ranking.png", true);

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
        m.resetForTests();
        qel::RankManager::getInstance().reset();
        files.reset();
    });
}

}  // namespace
