// The level screen under its real HUD form "battleui_b" (qel::UIFormGame) on the demo content with the null
// renderer at the fixed 1/60 s step: four booster buttons counting down time-limited boosters, and a cell
// guide (teach step type 7: mask, two holes, finger and bubble) on the teach layer over the board:
//  - the busiest frame of the settlement (a full board of specials fired one by one at the win) with all
//    of that on screen (game CPU of one director tick), goal at most 0.5 ms; the first of the three runs,
//    which also pays for the first show of the settlement's pictures and texts, is reported apart.
// GD_BENCH_TRACE=1 prints the frames above 1 ms; GD_BENCH_NO_TEACH / GD_BENCH_NO_TIMED leave the teach
// layer / the counting buttons out, for comparison.
// The board is 9 x 9 whatever the level, so there is no size to scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "LevelBenchSupport.h"
#include "SettlementLevel.h"
#include "LevelSource.h"
#include "LevelWriter.h"
#include "TeachFileWriter.h"
#include "app/AppServices.h"
#include "app/RuntimeConfigManager.h"
#include "board/play/LevelController.h"
#include "data/player/GameData.h"
#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "level/Level.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/hud/UIFormGame.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/ui/UIManager.h"

namespace {

constexpr float kDt = 1.f / 60.f;
using gdbench::threadCpuMs;

void setUpOnce() { gdbench::setUpDemoLevelDrawing("hud", true); }

using gdbench::readLevel;
using gdbench::specialsLevel;

// One teach of one cell guide over cells (3, 4) and (5, 4): mask, holes, finger and bubble, no end.
void loadCellGuide() {
    using tools::TeachField;
    auto n = [](int v) { return TeachField::number(v); };
    auto s = [](const std::string& t) { return TeachField::string(t); };
    tools::TeachFile f;
    for (int i = 0; i < 7; ++i) f.types.push_back({"t" + std::to_string(i), {6}});
    f.types.push_back({"cellGuide", {8, 1, 2, 4, 6, 6, 5, 7, 6, 6, 1, 1, 8, 2, 3, 7, 2, 5, 7, 7, 7, 4, 6, 6, 8, 8, 2, 7, 2, 2}});
    tools::TeachStep st;
    st.sourceType = 7;
    st.fields = {n(1), n(160), s("demo/ui_ball.png"), n(50), n(-1), n(-1), TeachField::pair(3, 19), TeachField::pair(2000, -2000),
                 n(-1), n(-1), n(30), n(0), n(1), s("Tap a piece"), TeachField::rect(0, 300, 440, 90), TeachField::pair(0, 0),
                 s("demo/panel.png"), TeachField::pair(-1, -1), TeachField::pair(0, 0), TeachField::pair(0, 0),
                 TeachField::pair(1600, 1200), n(2800), n(-1), n(-1), n(1), n(0), s("demo/ui_ball.png"),
                 TeachField::pair(20000, -4000), s("battleui"), s("3_4,5_4")};
    f.teaches = {{st}};
    const std::vector<uint8_t> bytes = tools::buildTeachFile(f);
    fw::TeachManager::data().initWithData(bytes.data(), bytes.size(), "bench teach");
}

void BM_HudSettlementBusiestFrame(benchmark::State& state) {
    double busiest = 0, firstRun = 0, total = 0;
    long frames = 0;
    int run = 0;
    bool reached = true, teachOn = true;
    for (auto _ : state) {
        setUpOnce();
        engine::Scene* scene = gdbench::runLevelScene();
        fw::UIManager& ui = gdbench::readLevelForms();
        qel::RuntimeConfigManager::registerUI();
        fw::TeachManager::getInstance().resetForTests();
        qel::RuntimeConfigManager::registerTeachType();
        qel::installTeachLevelHost();
        ui.initUISystem(scene);
        GameData* data = GameData::getInstance();
        const int now = int(engine::WallClock::nowSeconds());
        for (GamePropsType k : {GAME_PROPS_HAMMER, GAME_PROPS_CROSS, GAME_PROPS_COLOR, GAME_PROPS_REFRESH}) {
            if (std::getenv("GD_BENCH_NO_TIMED")) break;
            data->timeLimitBoosters[k].clear();
            data->setTimeLimitPropByType(k, now - 100);
        }
        GamePlayLayer* layer = GamePlayLayer::createWithLevel(readLevel(specialsLevel()));
        ui.runWithFormByName("battleui_b", 0);
        qel::UIFormGame* hud = ui.getFormByName<qel::UIFormGame>("battleui_b", 0);
        if (!layer || !hud) {
            state.SkipWithError("no HUD or battle layer");
            return;
        }
        hud->findChildByName("battleui_b", "tb1")->addChild(layer, -1);
        layer->levelController->setRunSeed(77);
        while (!layer->levelController->isUpdateRunning()) engine::Director::getInstance().tick(kDt);
        ui.removePopUpFormByName("goal");
        engine::Director::getInstance().tick(kDt);
        loadCellGuide();
        if (!std::getenv("GD_BENCH_NO_TEACH")) fw::TeachManager::getInstance().runTeachByIndex(0);
        engine::Director::getInstance().tick(kDt);
        layer->levelController->movesLeft = 0;
        layer->showWin();
        long n = 0;
        while (!ui.isPopUpFormExit("win_b") && n < 60L * 60) {
            const bool settling = layer->levelController->isSuperTime && !layer->levelController->isSuperTimeOver;
            const double t0 = threadCpuMs();
            engine::Director::getInstance().tick(kDt);
            const double ms = threadCpuMs() - t0;
            ++n;
            if (!settling) continue;
            teachOn = teachOn && (std::getenv("GD_BENCH_NO_TEACH") || fw::TeachManager::getInstance().isTeachRunning());
            if (ms > 1.0 && std::getenv("GD_BENCH_TRACE")) std::fprintf(stderr, "frame %ld: %.3f ms\n", n, ms);
            (run == 0 ? firstRun : busiest) = std::max(run == 0 ? firstRun : busiest, ms);
            total += ms;
            ++frames;
        }
        reached = reached && ui.isPopUpFormExit("win_b");
        ++run;
        fw::TeachManager::getInstance().resetForTests();
        engine::Director::getInstance().reset();
        ui.resetForTests();
    }
    if (!reached) state.SkipWithError("the won form did not open");
    if (!teachOn) state.SkipWithError("the teach layer did not stay up");
    state.counters["busiest_frame_ms"] = busiest;
    // The first run also pays for the first show of what the settlement draws (reported apart).
    state.counters["first_run_busiest_ms"] = firstRun;
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
}
BENCHMARK(BM_HudSettlementBusiestFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
