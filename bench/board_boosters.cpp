// The boosters on a full board with the demo content and the null renderer at the fixed 1/60 s step,
// measured as the worst frame (game CPU of one director tick on this thread), goal at most 0.5 ms each:
//  - the colour booster on a board of 81 pieces of one colour (every piece struck, lifted and removed);
//  - the shuffle booster on 81 plain pieces (every piece scaled out, moved and scaled back).
// The board is 9 x 9 whatever the level, so there is no size to scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "LevelBenchSupport.h"
#include "LevelSource.h"
#include "LevelWriter.h"
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelController.h"
#include "data/player/GameData.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "level/Level.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"

namespace {

constexpr float kDt = 1.f / 60.f;

// The demo content, and what the boosters draw: the clip animations and the particle groups.
void setUpOnce() { gdbench::setUpDemoLevelDrawing("boosters", false); }

using gdbench::threadCpuMs;

// A one-board level of 81 pieces: `oneColour` all red, else three colours without a line.
std::unique_ptr<Level> fullBoard(bool oneColour) {
    std::ostringstream s;
    s << "level 1\nmoves 20\nstars 100 200 300\nseed 5\ntarget red 99\n"
         "weight 1 20\nweight 2 20\nweight 3 20\nboard 0\n";
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) s << (c ? " " : "") << (oneColour ? 1 : 1 + (r + c) % 3);
        s << "\n";
    }
    tools::LevelSourceResult r = tools::parseLevelSource(s.str(), "bench");
    const std::vector<uint8_t> bytes = tools::levelBytes(r.level);
    fw::InputStream in(bytes.data(), bytes.size());
    auto lv = std::make_unique<Level>();
    if (!lv->initWithLevelNumber(1, in)) return nullptr;
    return lv;
}

// The level built and held (no cascade before the booster), its booster aimed.
struct Run {
    std::unique_ptr<LevelController> level;
    explicit Run(bool oneColour) {
        setUpOnce();
        engine::Scene* scene = gdbench::runLevelScene();
        level = std::make_unique<LevelController>(fullBoard(oneColour), scene);
        level->setRunSeed(7);
        level->startLevel();
        level->stopUpdate();
        for (int i = 0; i < 240; ++i) tick();  // the camera tour
        GameData::getInstance()->setProp(GAME_PROPS_COLOR, 9);
        GameData::getInstance()->setProp(GAME_PROPS_REFRESH, 9);
    }
    ~Run() {
        level.reset();
        engine::Director::getInstance().reset();
    }
    static void tick() { engine::Director::getInstance().tick(kDt); }
    static void timedTick(double& worst, double& total, long& frames) {
        const double t0 = threadCpuMs();
        tick();
        const double ms = threadCpuMs() - t0;
        worst = std::max(worst, ms);
        total += ms;
        ++frames;
    }
    BaseInteraction& aim(GamePropsType type) {
        level->currentPropType = type;
        level->interactionController->setInteraction(type);
        return *level->interactionController->getCurrentInteraction();
    }
};

// One use outside the timing: the clips, pictures and particle data are loaded once, as the game's
// resource warm-up does before the first level.
void warmUp() {
    static bool done = false;
    if (done) return;
    done = true;
    Run run(true);
    BaseInteraction& mode = run.aim(GAME_PROPS_COLOR);
    engine::Vec2 p = cellCenter(4, 4);
    mode.handleTouchBegin(p);
    mode.useProp();
    for (int i = 0; i < 60 * 5; ++i) Run::tick();
}

void BM_ColourBoosterOnOneColourWorstFrame(benchmark::State& state) {
    warmUp();
    double worst = 0, total = 0, aimMs = 0;
    long frames = 0;
    for (auto _ : state) {
        Run run(true);
        BaseInteraction& mode = run.aim(GAME_PROPS_COLOR);
        engine::Vec2 p = cellCenter(4, 4);
        const double t0 = threadCpuMs();
        mode.handleTouchBegin(p);  // the marks on 81 cells
        mode.useProp();
        aimMs = std::max(aimMs, threadCpuMs() - t0);
        // The use animation, the 3 s strike and the removal of all 81 pieces.
        for (int i = 0; i < 60 * 5; ++i) Run::timedTick(worst, total, frames);
    }
    state.counters["worst_frame_ms"] = std::max(worst, aimMs);
    state.counters["aim_and_use_ms"] = aimMs;
    state.counters["worst_effect_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
}
BENCHMARK(BM_ColourBoosterOnOneColourWorstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RefreshOf81PiecesWorstFrame(benchmark::State& state) {
    warmUp();
    double worst = 0, total = 0;
    long frames = 0;
    for (auto _ : state) {
        Run run(false);
        BaseInteraction& mode = run.aim(GAME_PROPS_REFRESH);
        const double t0 = threadCpuMs();
        mode.useProp();
        worst = std::max(worst, threadCpuMs() - t0);
        for (int i = 0; i < 80; ++i) Run::timedTick(worst, total, frames);
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
}
BENCHMARK(BM_RefreshOf81PiecesWorstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
