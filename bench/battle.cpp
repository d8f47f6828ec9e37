// The battle layer on the demo content (editor data, UI forms, particles) with the null renderer at the
// fixed 1/60 s step, under the level form "battleui_b":
//  - the busiest frame of the settlement: a full board of specials left at the win, fired one by one
//    0.15 s apart, until the won form opens (game CPU of one director tick), goal at most 0.5 ms; the
//    busiest frames of the clear celebration before it and of the won form after it are reported apart
//    (the first show of their clip, skeleton and form);
//  - a demo level played by a bot from the goal form to the won form "win_b", reported as times faster
//    than real time, goal at least 100x.
// The board is 9 x 9 whatever the level, so there is no size to scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>

#include "LevelSource.h"
#include "LevelWriter.h"
#include "LevelBenchSupport.h"
#include "SettlementLevel.h"
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelController.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "level/Level.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.f / 60.f;

void setUpOnce() { gdbench::setUpDemoLevelDrawing("battle", false); }

using gdbench::threadCpuMs;

using gdbench::readLevel;
using gdbench::specialsLevel;

struct Battle {
    engine::Scene* scene = nullptr;
    GamePlayLayer* layer = nullptr;

    explicit Battle(std::unique_ptr<Level> level) {
        setUpOnce();
        scene = gdbench::runLevelScene();
        fw::UIManager& ui = gdbench::readLevelForms();
        fw::registerUIDefaultCreater();
        ui.initUISystem(scene);
        ui.runWithFormByName("battleui_b", 0);
        tick();
        layer = level ? GamePlayLayer::createWithLevel(std::move(level)) : GamePlayLayer::create();
        if (!layer) return;
        gdbench::runUnderLevelForm(scene, layer, kDt);
    }
    ~Battle() {
        engine::Director::getInstance().reset();
        fw::UIManager::getInstance().resetForTests();
    }
    static void tick() { engine::Director::getInstance().tick(kDt); }
    static bool won() { return fw::UIManager::getInstance().isPopUpFormExit("win_b"); }
    LevelController& lc() { return *layer->levelController; }
    bool ready() {
        Board* b = lc().currentBoard();
        return b && lc().isSettled && !lc().isWaiting && b->getBoardState() == 0 && !b->isTriggering() &&
               b->removingPieces.empty() && lc().result() == LevelController::Result::Playing;
    }
    bool move() {
        BoxSprite *p = nullptr, *q = nullptr;
        if (!lc().currentBoard()->findHintPair(p, q)) return false;
        lc().interactionController->onInteractionComplete(Interaction{p, q});
        return true;
    }
};

void BM_SettlementBusiestFrame(benchmark::State& state) {
    double busiest = 0, total = 0, before = 0, after = 0;
    long frames = 0;
    bool reached = true;
    for (auto _ : state) {
        Battle b(readLevel(specialsLevel()));
        if (!b.layer) {
            state.SkipWithError("no battle layer");
            return;
        }
        b.lc().movesLeft = 0;
        b.layer->showWin();
        long n = 0;
        while (!Battle::won() && n < 60L * 60) {
            // The settlement starts when the clear celebration has played; the frames before it (the
            // celebration's first show) are reported apart.
            const bool settling = b.lc().isSuperTime && !b.lc().isSuperTimeOver;
            const bool over = b.lc().isSuperTimeOver;
            const double t0 = threadCpuMs();
            Battle::tick();
            const double ms = threadCpuMs() - t0;
            ++n;
            if (!settling) {
                (over ? after : before) = std::max(over ? after : before, ms);
                continue;
            }
            if (ms > busiest && std::getenv("GD_BENCH_TRACE")) std::fprintf(stderr, "frame %ld: %.3f ms\n", n, ms);
            busiest = std::max(busiest, ms);
            total += ms;
            ++frames;
        }
        reached = reached && Battle::won();
    }
    if (!reached) state.SkipWithError("the won form did not open");
    state.counters["busiest_frame_ms"] = busiest;
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
    state.counters["celebration_busiest_ms"] = before;
    state.counters["won_form_busiest_ms"] = after;
}
BENCHMARK(BM_SettlementBusiestFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BotPlaysToTheWonForm(benchmark::State& state) {
    const int number = int(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    bool reached = true;
    for (auto _ : state) {
        LevelManager::getInstance()->playingLevel = number;
        Battle b(nullptr);
        if (!b.layer) {
            state.SkipWithError("no battle layer");
            return;
        }
        const auto t0 = Clock::now();
        long frames = 0;
        while (!Battle::won() && frames < 60L * 60 * 20) {
            if (b.ready()) b.move();
            Battle::tick();
            ++frames;
        }
        wallSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        gameSeconds += double(frames) * kDt;
        reached = reached && Battle::won();
    }
    if (!reached) state.SkipWithError("the bot did not reach the won form");
    state.counters["times_real_time"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["game_seconds"] = gameSeconds / double(state.iterations());
}
BENCHMARK(BM_BotPlaysToTheWonForm)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
