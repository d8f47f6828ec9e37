// The level entry form "standby_b" on the demo forms with the real widgets: the frame that opens it for a
// level (the pop-up, its panel with the level file's goals, the three booster slots, the stage gift bar,
// the energy widget and the coin counter, and one tick; goal: at most 4 ms CPU).
#include <benchmark/benchmark.h>

#include <string>

#include "app/AppServices.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/core/Engine.h"
#include "engine/nodes/SpriteFrame.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "qelCore/ui/UIManager.h"
#include "ui/CommonTools.h"
#include "FormsBenchSupport.h"

namespace {
using namespace engine;

struct Stage {
    Stage() : dir(gdbench::scratchDir("entry")) {
        ok = gdbench::startDemoForms(dir, true);
        SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        qel::connectAppServices();
        LevelManager::getInstance()->currentLevel = 5;  // the stage gift bar shows
        scene = gdbench::runFormScene();
    }
    ~Stage() { gdbench::stopDemoForms(dir); }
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
