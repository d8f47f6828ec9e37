// Load times of "gamedata.bin": a generated file of 100 tables x 1,000 rows x 10 columns (every cell kind,
// one link per row, pools well filled) and the demo file of the assets folder; plus building the runtime
// tables from the demo data.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameDataWriter.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "data/rundata/RunDataManager.h"

namespace {

// The file is built once and each call returns a copy, so callers take it before their timed loop.
std::vector<uint8_t> generated() {
    static const std::vector<uint8_t> bytes = [] {
        tools::GameDataFile f;
        // The column kinds shared by all tables. The branches below write kind 0 as text, 2 and 3
        // as a pair, and the rest as an integer.
        const int16_t kinds[10] = {0, 1, 2, 4, 1, 0, 3, 5, 6, 1};
        for (int t = 0; t < 100; ++t) {
            tools::GameDataTable table;
            table.name = "Table" + std::to_string(t);
            for (int16_t k : kinds) table.columns.push_back(tools::GameDataColumn{k, 0, ""});
            for (int r = 0; r < 1000; ++r) {
                tools::GameDataRow row;
                // The modulo keeps the first number within the 100 tables: t = 99 wraps to 0.
                row.links.push_back(tools::GameDataLink{static_cast<int16_t>((t + 1) % 100), static_cast<int16_t>(r), 1, 0});
                for (int c = 0; c < 10; ++c) {
                    const int k = kinds[c];
                    // For t = 99, r = 999, c = 9 this is 108999 % 60000 = 48999. Kind 1 stores
                    // three times that, 146997, which needs more than 16 bits, while kinds 4 to 6
                    // are reduced below 30000 and fit in 16.
                    const int v = (t * 1000 + r * 10 + c) % 60000;
                    // Texts repeat on purpose of the formula: the number never exceeds 19,971,
                    // while the two text columns hold 200,000 cells.
                    if (k == 0) row.cells.push_back(tools::GameDataCell::Text("text_" + std::to_string((t * 131 + r * 7 + c) % 30000)));
                    else if (k == 1) row.cells.push_back(tools::GameDataCell::Int(v * 3));
                    else if (k == 2 || k == 3) row.cells.push_back(tools::GameDataCell::Pair(r % 250, (t + c) % 200));
                    else row.cells.push_back(tools::GameDataCell::Int(v % 30000));
                }
                table.rows.push_back(std::move(row));
            }
            f.tables.push_back(std::move(table));
        }
        return tools::buildGameData(f);
    }();
    return bytes;
}

// Reads the whole file as raw bytes. If it can't be opened the result is an empty vector, not an
// error, so the caller has to notice.
std::vector<uint8_t> demo() {
    std::ifstream in(std::string(GD_ASSETS_DIR) + "/gamedata.bin", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_LoadGenerated100x1000x10(benchmark::State& state) {
    const std::vector<uint8_t> bytes = generated();
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    for (auto _ : state) {
        if (!edm.initGameDataWithData(bytes.data(), bytes.size(), "generated")) state.SkipWithError("load failed");
        // Reads the last cell of the last table, written as 146997, so each iteration also
        // includes one lookup.
        benchmark::DoNotOptimize(edm.getValue<int>(99, 999, 9));
    }
    // The counters are read after the loop and describe the tables left by the last load.
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["ints"] = static_cast<double>(edm.getIntPoolSize());
    state.counters["texts"] = static_cast<double>(edm.getStringPoolSize());
    state.counters["pairs"] = static_cast<double>(edm.getPairPoolSize());
}
BENCHMARK(BM_LoadGenerated100x1000x10)->Unit(benchmark::kMillisecond);

// Unlike the generated case, each timed load starts from the path, so file access is part of the
// result.
void BM_LoadDemoFromFile(benchmark::State& state) {
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    const std::string path = std::string(GD_ASSETS_DIR) + "/gamedata.bin";
    for (auto _ : state)
        if (!edm.initGameDataWithFile(path)) state.SkipWithError("demo gamedata.bin missing");
    // Reads the file once more, outside the timing, just for its size.
    state.counters["bytes"] = static_cast<double>(demo().size());
}
BENCHMARK(BM_LoadDemoFromFile)->Unit(benchmark::kMicrosecond);

void BM_DemoRuntimeTables(benchmark::State& state) {
    const std::vector<uint8_t> bytes = demo();
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    // The manager is a shared instance that may still hold another benchmark's tables, so the demo
    // data is loaded again before the loop.
    if (!edm.initGameDataWithData(bytes.data(), bytes.size())) {
        state.SkipWithError("demo gamedata.bin missing");
        return;
    }
    for (auto _ : state) {
        // Clearing comes first so that each iteration builds the tables anew; its cost is part of
        // the measured time.
        qel::RunDataManager::getInstance().clear();
        qel::RunDataManager::getInstance().initDatas();
    }
}
BENCHMARK(BM_DemoRuntimeTables)->Unit(benchmark::kMicrosecond);

}  // namespace
