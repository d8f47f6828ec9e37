// The level entry form "standby_b" on the demo forms with the real widgets: the frame that opens it for a
// level (the pop-up, its panel with the level file's goals, the three booster slots, the stage gift bar,
// the energy widget and the coin counter, and one tick; goal: at most 4 ms CPU).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/AppServices.h"
#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/null/NullRenderer.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "ui/CommonTools.h"

namespace {
using namespace engine;

struct Stage {
    Stage() {
        char tmpl[] = "/tmp/gd_bench_entry_XXXXXX";
        dir = ::mkdtemp(tmpl);
        setLogLevel(LogLevel::Error);
        auto& files = FileUtils::getInstance();
        files.setSearchPaths({GD_ASSETS_DIR});
        files.setWritablePath(dir + "/");
        UserDefault::getInstance().setFilePath(dir + "/UserDefault.txt");
        auto& d = Director::getInstance();
        d.reset();
        auto r = std::make_unique<NullRenderer>();
        r->setKeepFrames(false);
        d.setRenderer(std::move(r));
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        fw::GlobleConfig::getInstance().usePackedImages = true;
        fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin");
        fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config");
        fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin");
        fw::TavoActionCreater::getInstance().init();
        qel::RunDataManager::getInstance().initDatas();
        SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        fw::UIManager::getInstance().resetForTests();
        ok = qel::UISystem::start();
        qel::RuntimeConfigManager::registerUI();
        qel::connectAppServices();
        LevelManager::getInstance()->currentLevel = 5;  // the stage gift bar shows
        scene = Scene::create();
        d.runWithScene(scene);
        fw::UIManager::getInstance().initUISystem(scene);
        d.tick(1.f / 60);
    }
    ~Stage() {
        fw::UIManager::getInstance().resetForTests();
        Director::getInstance().reset();
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) {}
    }
    std::string dir;
    Scene* scene = nullptr;
    bool ok = false;
};

// The frame that opens the form for level 13 (four goals) as the level button does.
void BM_OpenStandbyFrame(benchmark::State& state) {
    Stage s;
    if (!s.ok) state.SkipWithError("the demo forms are missing (build the assets)");
    fw::UIManager& m = fw::UIManager::getInstance();
    auto& d = Director::getInstance();
    for (auto _ : state) {
        fw::UIBase* popUp = m.popUpFormByName("standby_b", false);
        qel::UIHost& host = qel::CommonTools::get().host();
        if (!popUp || (!host.initLevelEntry(popUp, 13) &&
                       (popUp->getElements().empty() || !host.initLevelEntry(popUp->getElements().front(), 13)))) {
            state.SkipWithError("standby_b has no level entry form class");
            break;
        }
        d.tick(1.f / 60);
        state.PauseTiming();
        m.removeAllPopUpForm();
        d.tick(1.f / 60);
        AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenStandbyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
