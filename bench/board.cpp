// The level run on the demo content with the null renderer at the fixed 1/60 s step:
//  - the busiest frame of a cascade on a full board (game CPU of one director tick: actions, the level
//    pass, drawing into the null renderer), goal at most 0.5 ms;
//  - the worst frame of the two-colour-bomb combination on a full board (demo level 23: every piece and
//    ice floor hit after the 2.8 s build-up, the highlight of the whole board, the refill), goal at most
//    0.5 ms;
//  - every demo level played by a bot (it takes the first playable pair as soon as the board rests)
//    until it is won or out of moves, reported as times faster than real time, goal 100x;
//  - the obstacle turn of a move on a full board of ice, rock and infection with 20 collect floors
//    (game CPU of the turn), goal at most 0.5 ms;
//  - the turn of a closed conveyor loop of 64 belts, every frame from the start of the turn to the end
//    of the carry, goal at most 0.5 ms per frame;
//  - six butterflies taking off together (their target search) and flying, every frame until they
//    have landed, goal at most 0.5 ms per frame;
//  - the mixed demo level 39 (belts, elves, a charge box, add-moves pieces, butterflies) is one of the
//    levels the bot plays, goal 100x real time.
// The board is 9 x 9 whatever the level, so there is no size to scale.
//  - reading a level record whose colour weights add up to 1k, 10k, 100k and 1M: the drop table is kept
//    as runs, so time and memory stay flat as the total grows (goal: no growth with the total).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>

#include "LevelBenchSupport.h"
#include "board/play/Board.h"
#include "board/play/InteractionController.h"
#include "level/Level.h"
#include "board/play/LevelController.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "LevelWriter.h"
#include "board/pieces/PieceKinds.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/sound/SoundManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.f / 60.f;

void setUpOnce() {
    gdbench::setUpDemoLevels("board");
}

using gdbench::threadCpuMs;

struct Run {
    std::unique_ptr<LevelController> level;
    engine::Scene* scene = nullptr;

    explicit Run(int number) {
        setUpOnce();
        engine::Director::getInstance().reset();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        level = std::make_unique<LevelController>(number, scene);
        level->setRunSeed(1000u + uint32_t(number));
        level->startLevel();
        while (!level->isUpdateRunning()) tick();
    }
    ~Run() {
        level.reset();
        engine::Director::getInstance().reset();
    }
    static void tick() { engine::Director::getInstance().tick(kDt); }
    // One timed tick: the slowest and the sum of the frames so far grow by its CPU time on this thread
    // (what the game spends, whatever else the machine runs).
    static void timedTick(double& slowest, double& total, long& frames) {
        const double t0 = threadCpuMs();
        tick();
        const double ms = threadCpuMs() - t0;
        slowest = std::max(slowest, ms);
        total += ms;
        ++frames;
    }
    Board& board() { return *level->currentBoard(); }
    bool ready() {
        return level->isSettled && !level->isWaiting && board().getBoardState() == 0 && !board().isTriggering() &&
               board().removingPieces.empty() && level->result() == LevelController::Result::Playing;
    }
    bool move() {
        BoxSprite *p = nullptr, *q = nullptr;
        if (!board().findHintPair(p, q)) return false;
        level->interactionController->onInteractionComplete(Interaction{p, q});
        return true;
    }
};

void BM_CascadeBusiestFrame(benchmark::State& state) {
    double busiest = 0, total = 0;
    long frames = 0;
    for (auto _ : state) {
        Run run(5);  // six colours on a full 9 x 9 board
        // Ten moves with every frame of their cascades timed.
        for (int moves = 0; moves < 10 && run.level->result() == LevelController::Result::Playing;) {
            if (run.ready()) {
                if (!run.move()) break;
                ++moves;
            }
            Run::timedTick(busiest, total, frames);
        }
    }
    state.counters["busiest_frame_ms"] = busiest;
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
}
BENCHMARK(BM_CascadeBusiestFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BotPlaysDemoLevel(benchmark::State& state) {
    const int number = int(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        Run run(number);
        const auto t0 = Clock::now();
        long frames = 0;
        while (run.level->result() == LevelController::Result::Playing && frames < 60L * 60 * 20) {
            if (run.ready() && !run.move()) {
                // No pair: the level run shuffles on its next pass.
            }
            Run::tick();
            ++frames;
        }
        wallSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        gameSeconds += double(frames) * kDt;
    }
    state.counters["times_real_time"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["game_seconds"] = gameSeconds / double(state.iterations());
}
// The worst frame of the first pair in a fresh process: this program run again with only this benchmark,
// so that its first run meets every picture and effect for the first time whatever ran before it here.
// -1 when it cannot be run (or when this is that run).
constexpr const char* kFreshRunEnv = "GD_BENCH_FRESH_PROCESS";
double freshProcessFirstPairMs() {
    if (std::getenv(kFreshRunEnv)) return -1;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    const std::string cmd = std::string(kFreshRunEnv) + "=1 '" + self +
                            "' --benchmark_filter='^BM_ColourBombPairWorstFrame' --benchmark_format=json 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    if (::pclose(p) != 0) return -1;
    const std::string key = "\"first_run_worst_frame_ms\": ";
    const size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::strtod(out.c_str() + at + key.size(), nullptr);
}

// The first run of this process is reported apart ("first_run_worst_frame_ms": a fresh process's only
// when nothing ran before it), and the first pair of a fresh process ("fresh_process_worst_frame_ms"),
// with "goal_ratio" over the 0.5 ms goal.
void BM_ColourBombPairWorstFrame(benchmark::State& state) {
    double worst = 0, total = 0, score = 0, firstWorst = -1;
    long frames = 0;
    for (auto _ : state) {
        Run run(23);  // two colour bombs side by side on row 4
        while (!run.ready()) Run::tick();
        BoxSprite* a = run.board().getCandy(4, 3);
        BoxSprite* b = run.board().getCandy(4, 4);
        if (!a || !b || a->type != 80 || b->type != 80) {
            state.SkipWithError("level 23 has no colour-bomb pair on (4, 3), (4, 4)");
            return;
        }
        run.level->interactionController->onInteractionComplete(Interaction{a, b});
        // The swap, the 2.8 s build-up, the clear of the board and the refill after it.
        for (int i = 0; i < 60 * 8; ++i) Run::timedTick(worst, total, frames);
        score = run.level->score;
        if (firstWorst < 0) firstWorst = worst;
    }
    const double fresh = freshProcessFirstPairMs();
    state.counters["first_run_worst_frame_ms"] = firstWorst;
    if (fresh >= 0) state.counters["fresh_process_worst_frame_ms"] = fresh;
    state.counters["goal_ratio"] = (fresh >= 0 ? fresh : firstWorst) / 0.5;
    state.counters["worst_frame_ms"] = worst;
    state.counters["score"] = score;  // the board was cleared: thousands of points
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
}
BENCHMARK(BM_ColourBombPairWorstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BotPlaysDemoLevel)->DenseRange(1, 39)->Iterations(3)->Unit(benchmark::kMillisecond);

// A full board of growing obstacles: ice under 40 pieces, 20 collect floors, rocks and infection blocks
// with coloured pieces around them, and the obstacle turn of one move on it.
std::unique_ptr<Level> obstacleBoard() {
    tools::LevelDesc d;
    d.moves = 30;
    d.stars = {100, 200, 300};
    d.targets = {{40, 60}, {90, 30}, {1, 50}};
    d.weights = {{1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}};
    tools::LevelBoardDesc& b = d.plainBoard(0, 0);
    for (int i = 0; i < 81; ++i) {
        tools::LevelCellDesc& c = b.cells[static_cast<size_t>(i)];
        c.candy = int16_t(1 + (i * 7 + i / 9) % 5);
        if (i % 4 == 1) c.bottom = int16_t(170 + i % 5);
        else if (i % 13 == 6) c.candy = 280;
        else if (i % 11 == 3) c.candy = 90;
        else c.bottom = 40;
    }
    int collect = 0;
    for (auto& c : b.cells)
        if (c.bottom >= 170 && c.bottom <= 175 && ++collect > 20) c.bottom = 40;
    const std::vector<uint8_t> bytes = tools::levelBytes(d);
    fw::InputStream in(bytes.data(), bytes.size());
    auto lv = std::make_unique<Level>();
    if (!lv->initWithLevelNumber(1, in)) return nullptr;
    return lv;
}

void BM_ObstacleTurnFullBoard(benchmark::State& state) {
    setUpOnce();
    double worst = 0, total = 0;
    long turns = 0;
    for (auto _ : state) {
        engine::Director::getInstance().reset();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        engine::Scene* scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        std::unique_ptr<Level> lv = obstacleBoard();
        if (!lv) {
            state.SkipWithError("the obstacle board was refused");
            return;
        }
        LevelController level(std::move(lv), scene);
        level.setRunSeed(5);
        level.startLevel();
        level.stopUpdate();
        Board& board = *level.currentBoard();
        // Ten moves' turns, each on the board the last one left.
        for (int move = 0; move < 10; ++move) {
            board.isMoveMade = true;
            const double t0 = threadCpuMs();
            board.doSpecilBoxSpriteLogic();
            const double ms = threadCpuMs() - t0;
            worst = std::max(worst, ms);
            total += ms;
            ++turns;
            for (int i = 0; i < 90; ++i) Run::tick();
        }
    }
    engine::Director::getInstance().reset();
    state.counters["worst_turn_ms"] = worst;
    state.counters["mean_turn_ms"] = turns ? total / double(turns) : 0;
}
BENCHMARK(BM_ObstacleTurnFullBoard)->Iterations(5)->Unit(benchmark::kMillisecond);

// A full board of plain pieces; `cell` may change each cell's desc.
template <class F>
std::unique_ptr<Level> fullBoard(F cell) {
    tools::LevelDesc d;
    d.moves = 30;
    d.stars = {100, 200, 300};
    d.targets = {{1, 500}};
    d.weights = {{1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}};
    tools::LevelBoardDesc& b = d.plainBoard(0, 0);
    for (int i = 0; i < 81; ++i) {
        tools::LevelCellDesc& c = b.cells[static_cast<size_t>(i)];
        // Colours in a pattern without three in a line.
        c.candy = int16_t(1 + ((i % 9) + 2 * ((i / 9) % 2) + (i / 18)) % 5);
        cell(i / 9, i % 9, c);
    }
    const std::vector<uint8_t> bytes = tools::levelBytes(d);
    fw::InputStream in(bytes.data(), bytes.size());
    auto lv = std::make_unique<Level>();
    if (!lv->initWithLevelNumber(1, in)) return nullptr;
    return lv;
}

// The belt kind of every cell of one closed loop through the 8 x 8 cells of rows and columns 0..7.
std::vector<std::vector<int16_t>> loopOf64() {
    std::vector<std::pair<int, int>> path;
    for (int c = 0; c < 8; ++c) path.emplace_back(0, c);
    for (int r = 1; r < 8; ++r)
        for (int k = 0; k < 7; ++k) path.emplace_back(r, r % 2 ? 7 - k : 1 + k);
    for (int r = 7; r >= 1; --r) path.emplace_back(r, 0);
    std::vector<std::vector<int16_t>> kind(9, std::vector<int16_t>(9, 0));
    for (size_t i = 0; i < path.size(); ++i) {
        const auto [r, c] = path[i];
        const auto [nr, nc] = path[(i + 1) % path.size()];
        kind[size_t(r)][size_t(c)] = nc > c ? 291 : nc < c ? 295 : nr > r ? 297 : 293;
    }
    return kind;
}

// Plays one board built from `lv` with its per-frame pass held, so only what the benchmark starts runs.
struct HeldBoard {
    engine::Scene* scene = nullptr;
    std::unique_ptr<LevelController> level;
    explicit HeldBoard(std::unique_ptr<Level> lv) {
        setUpOnce();
        engine::Director::getInstance().reset();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        level = std::make_unique<LevelController>(std::move(lv), scene);
        level->setRunSeed(9);
        level->startLevel();
        level->stopUpdate();
        // The camera tour is over before the timing starts.
        for (int i = 0; i < 60; ++i) Run::tick();
    }
    ~HeldBoard() {
        level.reset();
        engine::Director::getInstance().reset();
    }
    Board& board() { return *level->currentBoard(); }
};

void BM_ConveyorLoopTurn(benchmark::State& state) {
    const std::vector<std::vector<int16_t>> loop = loopOf64();
    double worst = 0, total = 0;
    long frames = 0;
    int belts = 0, moved = 0;
    for (auto _ : state) {
        HeldBoard held(fullBoard([&](int r, int c, tools::LevelCellDesc& cell) { cell.bottom = loop[size_t(r)][size_t(c)]; }));
        Board& b = held.board();
        belts = int(b.conveyors.size());
        BoxSprite* first = b.getCandy(0, 0);
        // The turn and every frame of the pause and the carry (0.35 s + 0.6 s).
        const double t0 = threadCpuMs();
        b.convoyersRun();
        const double ms = threadCpuMs() - t0;
        worst = std::max(worst, ms);
        total += ms;
        ++frames;
        for (int i = 0; i < 60; ++i) Run::timedTick(worst, total, frames);
        moved = first && first->col == 1 ? 1 : 0;
    }
    state.counters["belts"] = belts;
    state.counters["carried"] = moved;
    state.counters["worst_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
}
BENCHMARK(BM_ConveyorLoopTurn)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SixButterfliesInFlight(benchmark::State& state) {
    double worst = 0, total = 0;
    long frames = 0;
    int landed = 0;
    for (auto _ : state) {
        HeldBoard held(fullBoard([](int r, int c, tools::LevelCellDesc& cell) {
            if (r == 4 && c >= 1 && c <= 6) cell.candy = int16_t(420 + c - 1);
        }));
        Board& b = held.board();
        std::vector<BoxSprite*> flyers;
        for (int c = 1; c <= 6; ++c) flyers.push_back(b.getCandy(4, c));
        // Take-off of all six in one frame (with their target searches), then every frame of the flights.
        const double t0 = threadCpuMs();
        for (BoxSprite* f : flyers)
            if (f) b.deleteBoxSprite(f, -1, true, -1, true, true, false);
        const double ms = threadCpuMs() - t0;
        worst = std::max(worst, ms);
        total += ms;
        ++frames;
        for (int i = 0; i < 150; ++i) Run::timedTick(worst, total, frames);
        landed = 0;
        for (BoxSprite* p : b.candies) landed += candy::isButterfly(p->type) ? 0 : 1;
        landed = 81 - landed;
    }
    state.counters["cells_emptied"] = landed;  // six take-off cells and six targets
    state.counters["worst_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
}
BENCHMARK(BM_SixButterfliesInFlight)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ReadLevelByWeightTotal(benchmark::State& state) {
    tools::LevelDesc d;
    d.moves = 20;
    d.targets = {{1, 10}};
    const int total = static_cast<int>(state.range(0));
    // Six colours sharing the total (a weight is a 16-bit word: the largest totals take more kinds).
    const int kinds = std::max(6, (total + 32766) / 32767);
    for (int k = 0; k < kinds; ++k) d.weights.emplace_back(int16_t(1 + k), int16_t(total / kinds));
    d.plainBoard(0, 0);
    const std::vector<uint8_t> bytes = tools::levelBytes(d);
    size_t entries = 0;
    for (auto _ : state) {
        fw::InputStream in(bytes.data(), bytes.size());
        Level level;
        if (!level.initWithLevelNumber(1, in)) state.SkipWithError("the level was refused");
        entries = level.dropTable.size();
        benchmark::DoNotOptimize(level.getDropBoxSpriteId());
    }
    state.counters["table_entries"] = double(entries);
}
BENCHMARK(BM_ReadLevelByWeightTotal)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
