// The reward pop-up "mail_get" on the demo forms with the real widgets: popping it up and filling it with
// 10 rewards (goal: under 2 ms a build), and one frame while its coin counter and a home counter roll up
// after "collect" (goal: under 0.5 ms CPU).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/AppServices.h"
#include "app/UISystem.h"
#include "data/player/GameData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/null/NullRenderer.h"
#include "features/UIFormMailTip.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "ui/MoneyShowNode.h"

namespace {
using namespace engine;

// The demo content, the UI system with the game's forms and a running scene; a scratch settings store.
struct Stage {
    Stage() {
        char tmpl[] = "/tmp/gd_bench_mailtip_XXXXXX";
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
        fw::UIManager::getInstance().resetForTests();
        ok = qel::UISystem::start();
        qel::connectAppServices();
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

RewardList tenRewards() {
    return {{ITEM_GOLD, 200},          {ITEM_PROP_HAMMER, 3},     {ITEM_PROP_CROSS, 1, true}, {ITEM_PROP_COLOR, 2},
            {ITEM_BOUNDLESS_POWER, 90}, {ITEM_SECONDARY_GOLD, 50}, {ITEM_TURNTABLE_TICKET, 1}, {ITEM_PROP_PRE_LINE, 1},
            {ITEM_PROP_PRE_BOMB, 1},    {ITEM_POWER, 2}};
}

void BM_MailGetWithTenRewards(benchmark::State& state) {
    Stage s;
    if (!s.ok) state.SkipWithError("the demo forms are missing (build the assets)");
    fw::UIManager& m = fw::UIManager::getInstance();
    const RewardList rewards = tenRewards();
    for (auto _ : state) {
        qel::UIFormMailTip* tip = qel::UIFormMailTip::fromPopUp(m.popUpFormByName("mail_get", false));
        if (!tip) {
            state.SkipWithError("mail_get has no form class");
            break;
        }
        tip->initWithRewardData(rewards, false, false, false);
        state.PauseTiming();
        m.removeAllPopUpForm();
        Director::getInstance().tick(1.f / 60);
        AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MailGetWithTenRewards)->Unit(benchmark::kMillisecond);

void BM_RollingCounterFrame(benchmark::State& state) {
    Stage s;
    if (!s.ok) state.SkipWithError("the demo forms are missing (build the assets)");
    fw::UIManager& m = fw::UIManager::getInstance();
    GameData* data = GameData::getInstance();
    MoneyShowNode* home = MoneyShowNode::create(0, 0, true);
    s.scene->addChild(home);
    qel::UIFormMailTip* tip = qel::UIFormMailTip::fromPopUp(m.popUpFormByName("mail_get", false));
    if (!tip) state.SkipWithError("mail_get has no form class");
    else tip->initWithRewardData(tenRewards(), false, false, false);
    auto& d = Director::getInstance();
    for (int i = 0; i < 30; ++i) d.tick(1.f / 60);
    int frame = 0;
    for (auto _ : state) {
        // A new roll every 30 frames: the counters are always counting.
        if (frame++ % 30 == 0) {
            data->gold += 1000;
            m.callUIRefreshFunctionsWithName("updateCoinUI", true);
            m.callUIRefreshFunctionsWithName("UpdateSecondaryGoldUI", true);
        }
        d.tick(1.f / 60);
    }
}
BENCHMARK(BM_RollingCounterFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
