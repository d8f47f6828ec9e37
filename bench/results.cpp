// The level result forms on the demo content with the null renderer at the fixed 1/60 s step:
//  - the construction of the won form "win_b" with its saves (stars, score, unlock, the pay for new
//    stars, the player data), game CPU of the pop-up call, goal at most 4 ms;
//  - won and lost demo levels played by a bot through their forms (won: to "win_b" and its next button;
//    lost: to "more_5", its give-up and "retry_1"), reported as times faster than real time (the level's
//    set-up not counted), goal at least 100x.
// A form has no size to scale.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "LevelBenchSupport.h"
#include "app/RuntimeConfigManager.h"
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelController.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/results/UIFormLose_B.h"
#include "level_screens/results/UIFormMore.h"
#include "level_screens/results/UIFormWinCoin_B.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/ui/UIManager.h"
#include "ui/CommonTools.h"
#include "ui/UIHost.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.f / 60.f;

// The loading transition: the next scene is not built (the bench ends the round there).
struct EndingHost : qel::UIHost {
    bool enterToNextScene(std::function<void()>) override {
        ++left;
        return true;
    }
    int left = 0;
};
EndingHost host;

void setUpOnce() {
    gdbench::setUpDemoLevelDrawing("results", true);
    qel::CommonTools::get().setHost(&host);
}

void tick() { engine::Director::getInstance().tick(kDt); }
fw::UIManager& ui() { return fw::UIManager::getInstance(); }

// A demo level running under the level form, its goal form closed.
GamePlayLayer* startLevel(int number, int top) {
    setUpOnce();
    engine::Scene* scene = gdbench::runLevelScene();
    gdbench::readLevelForms();
    fw::registerUIDefaultCreater();
    qel::RuntimeConfigManager::registerUI<qel::UIFormWinCoin_B>("win_b");
    qel::RuntimeConfigManager::registerUI<qel::UIFormMore>("more_5");
    qel::RuntimeConfigManager::registerUI<qel::UIFormLose_B>("retry_1");
    ui().initUISystem(scene);
    ui().runWithFormByName("battleui_b", 0);
    tick();
    LevelManager* lm = LevelManager::getInstance();
    lm->currentLevel = top;
    lm->playingLevel = number;
    GamePlayLayer* layer = GamePlayLayer::create();
    if (!layer) return nullptr;
    gdbench::runUnderLevelForm(scene, layer, kDt);
    return layer;
}

// The bot's move when the board rests.
void botStep(GamePlayLayer* layer) {
    LevelController& lc = *layer->levelController;
    Board* b = lc.currentBoard();
    if (!b || ui().isPopUpFormExit() || !lc.isSettled || lc.isWaiting || lc.isLevelEnding || b->getBoardState() != 0 ||
        b->isTriggering() || !b->removingPieces.empty() || lc.result() != LevelController::Result::Playing)
        return;
    BoxSprite *p = nullptr, *q = nullptr;
    if (b->findHintPair(p, q)) lc.interactionController->onInteractionComplete(Interaction{p, q});
}

template <class T>
T* popUp(const std::string& name) {
    fw::UIBase* c = ui().getTopPopUpForm();
    return c && c->getFormName() == name ? ui().getPopUpForm<T>(name) : nullptr;
}

void BM_WinFormConstruction(benchmark::State& state) {
    double total = 0, worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setUpOnce();  // the store's file first: the resets below save
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        LevelManager::getInstance()->load();
        GamePlayLayer* layer = startLevel(5, 5);
        if (!layer) {
            state.SkipWithError("no battle layer");
            return;
        }
        layer->levelController->stars = 3;
        layer->levelController->score = 12345;
        state.ResumeTiming();
        const double t0 = gdbench::threadCpuMs();
        fw::UIBase* form = ui().popUpFormByName("win_b", false);
        const double ms = gdbench::threadCpuMs() - t0;
        benchmark::DoNotOptimize(form);
        total += ms;
        worst = std::max(worst, ms);
    }
    state.counters["construction_cpu_ms"] = total / double(state.iterations());
    state.counters["worst_cpu_ms"] = worst;
    state.SetLabel("goal: at most 4 ms CPU");
}
BENCHMARK(BM_WinFormConstruction)->Unit(benchmark::kMillisecond)->Iterations(20);

// One round: a level played to its result form, then through the forms' buttons: the won form's next
// button, or the out-of-moves form's give-up to the level-failed form. The frames and the wall time of
// the play (the level's set-up not counted); frames < 0 without a level.
std::pair<long, double> playThrough(bool win) {
    setUpOnce();  // the store's file first: the resets below save
    GameData::resetInstanceForTests();
    LevelManager::resetInstanceForTests();
    LevelManager::getInstance()->load();
    GameData::getInstance()->towerPower = 3;
    GamePlayLayer* layer = startLevel(1, 1);
    if (!layer) return {-1, 0.0};
    if (!win) layer->levelController->movesLeft = 2;  // too few to reach the goal
    const auto t0 = Clock::now();
    long frames = 0;
    bool gaveUp = false, done = false;
    while (!done && frames < 60L * 600) {
        tick();
        ++frames;
        if (auto* w = popUp<qel::UIFormWinCoin_B>("win_b")) {
            w->enterToNextScene();
            done = true;
        } else if (auto* m = popUp<qel::UIFormMore>("more_5")) {
            if (!gaveUp) m->onGiveUp();
            gaveUp = true;
        } else if (popUp<qel::UIFormLose_B>("retry_1")) {
            done = true;
        } else {
            botStep(layer);
        }
    }
    if (!done) engine::logError("results bench: the level did not reach its result form");
    return {frames, std::chrono::duration<double>(Clock::now() - t0).count()};
}

void BM_LevelsThroughTheirForms(benchmark::State& state) {
    const bool win = state.range(0) == 1;
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        const auto [frames, wall] = playThrough(win);
        if (frames < 0) {
            state.SkipWithError("no battle layer");
            return;
        }
        gameSeconds += double(frames) * kDt;
        wallSeconds += wall;
    }
    state.counters["times_real_time"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["game_seconds"] = gameSeconds / double(state.iterations());
    state.SetLabel(std::string(win ? "won" : "lost") + " level; goal: at least 100x real time");
}
BENCHMARK(BM_LevelsThroughTheirForms)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
