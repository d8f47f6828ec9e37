// Parsing ranking replies of 1k, 10k and 100k rows (the goal: a 10,000-row reply in at most 20 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "qelCore/online/ServerFunction.h"

namespace {

std::string rankingReply(int rows) {
    std::string s = "{\"status\":1,\"error\":\"\",\"data\":[";
    for (int i = 0; i < rows; ++i) {
        if (i) s += ',';
        s += "{\"r\":" + std::to_string(i + 1) + ",\"u\":\"user" + std::to_string(i) + "\",\"s\":\"" +
             std::to_string(100000 - i) + "\",\"i\":{\"countryCode\":\"DE\",\"nick\":\"Player" + std::to_string(i) +
             "\",\"extraData\":{\"lv\":" + std::to_string(i % 300) + "}}}";
    }
    return s + "]}";
}

void BM_ParseRankingReply(benchmark::State& state) {
    const std::string body = rankingReply(static_cast<int>(state.range(0)));
    size_t rows = 0;
    for (auto _ : state) {
        auto parsed = fw::serverjson::parseLeaderBoard(body);
        rows = parsed.size();
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["bytes"] = static_cast<double>(body.size());
    if (state.range(0) == 10000) {
        // The goal's ratio: the time of one parse over 20 ms (below 1 meets it).
        state.counters["goal_ratio"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * 0.020, benchmark::Counter::kIsRate |
                                                                                    benchmark::Counter::kInvert);
    }
}
BENCHMARK(BM_ParseRankingReply)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
