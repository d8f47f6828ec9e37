// The player's save and the level reader: a whole-store save with its atomic replace, one mission
// progress report (the hottest path: every destroyed piece), and reading a six-board level.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "LevelWriter.h"
#include "level/Level.h"
#include "data/rundata/EditorTables.h"
#include "data/player/GameData.h"
#include "data/player/MissionSystem.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/base/InputStream.h"

namespace {

// The static initialiser runs once, so the benchmarks of one process share a single folder, made
// on the first call. If mkdtemp fails, the path is plain "/tmp/". The trailing slash lets callers
// append a file name directly.
std::string scratchDir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/gd_bench_player_XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        return std::string(d ? d : "/tmp") + "/";
    }();
    return dir;
}

// Called at the head of a benchmark, ahead of the singletons it uses, so that saves land in the
// scratch folder.
void useScratchStore() {
    engine::FileUtils::getInstance().setWritablePath(scratchDir());
    engine::UserDefault::getInstance().setFilePath(scratchDir() + "UserDefault.txt");
}

void BM_SaveAll(benchmark::State& state) {
    useScratchStore();
    GameData* gd = GameData::getInstance();
    int i = 0;
    for (auto _ : state) {
        gd->gold = ++i;  // a change, so every save really writes
        gd->saveAll();
    }
}
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMicrosecond);

void BM_CollectReportWithoutChange(benchmark::State& state) {
    useScratchStore();
    auto tables = std::make_shared<MemoryEditorTables>();
    auto& row = tables->addRow(MissionSystem::kMissionTable);
    MemoryEditorTables::setValue(row, 0, MissionSystem::MISSION_COLLECT);
    MemoryEditorTables::setValue(row, 4, 1000000);
    // Set before load() below, so that the one-row table is the current one when the missions
    // load.
    EditorTables::setCurrent(tables);
    MissionSystem& ms = MissionSystem::getInstance();
    ms.setIsCanCollectMission(true);
    ms.load();
    for (auto _ : state) {
        ms.collectEle(MissionSystem::MISSION_COLLECT, 9, 1);  // not the mission's piece
        ms.changeMissionTypeFinish(MissionSystem::MISSION_COLLECT, MissionSystem::MISSION_INDEX_COLLECT, 1);
    }
    // The table setting is global, so it is cleared for whatever runs next in this process.
    EditorTables::setCurrent(nullptr);
}
BENCHMARK(BM_CollectReportWithoutChange);

void BM_ReadSixBoardLevel(benchmark::State& state) {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    tools::LevelDesc d;
    d.moves = 30;
    d.stars = {1, 2, 3};
    d.targets = {{1, 10}, {40, 20}};
    d.weights = {{1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}};
    for (int s = 0; s < 6; ++s) d.plainBoard(s, static_cast<int16_t>(s));
    // Five links chain the six boards: s = 0 gives {0, 4, 0, 1, 4, 8} and s = 4 gives {4, 4, 0, 5,
    // 4, 8}, so board 5 has no onward link.
    for (int s = 0; s < 5; ++s) d.portals[static_cast<size_t>(s)].links = {{int16_t(s), 4, 0, int16_t(s + 1), 4, 8}};
    const std::vector<uint8_t> bytes = tools::levelBytes(d);
    for (auto _ : state) {
        // Reading moves the stream forward, so each pass needs a new one over the same bytes, and
        // a new Level to fill. Both constructions count in the time; building the bytes does not.
        fw::InputStream in(bytes.data(), bytes.size());
        Level level;
        benchmark::DoNotOptimize(level.initWithLevelNumber(1, in));
    }
    // Total bytes over all passes, from which the library reports a rate per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadSixBoardLevel);

}  // namespace
