// The reward pop-up "mail_get" on the demo forms with the real widgets: popping it up and filling it with
// 10 rewards (goal: under 2 ms a build), and one frame while its coin counter and a home counter roll up
// after "collect" (goal: under 0.5 ms CPU).
#include <benchmark/benchmark.h>

#include <string>

#include "app/AppServices.h"
#include "data/player/GameData.h"
#include "engine/core/Engine.h"
#include "features/UIFormMailTip.h"
#include "qelCore/ui/UIManager.h"
#include "ui/MoneyShowNode.h"
#include "FormsBenchSupport.h"

namespace {
using namespace engine;

// The demo content, the UI system with the game's forms and a running scene; a scratch settings store.
struct Stage {
    Stage() : dir(gdbench::scratchDir("mailtip")) {
        ok = gdbench::startDemoForms(dir, false);
        qel::connectAppServices();
        scene = gdbench::runFormScene();
    }
    ~Stage() { gdbench::stopDemoForms(dir); }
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
