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

// Scrolling "ranking" (the demo layout) over N ranking rows: one frame of a list moving by about one
// slot, refills and the director's tick included (the goal: at most 0.3 ms per frame, flat in N).
#include "FormsBenchSupport.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ListView.h"
#include "online/RankManager.h"
#include "online/RankingForms.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"

namespace {

void BM_ScrollRankingList(benchmark::State& state) {
    if (!gdbench::startDemoLayouts()) {
        state.SkipWithError("no demo forms");
        return;
    }
    engine::Director& d = engine::Director::getInstance();
    fw::UIManager& m = fw::UIManager::getInstance();
    std::vector<qel::RankInfo> rows(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].userId = "u" + std::to_string(i);
        rows[i].rankIdx = static_cast<int16_t>(i + 1);
        rows[i].nickname = "P" + std::to_string(i);
    }
    qel::RankManager::getInstance().setRankList(std::move(rows));
    engine::Scene* scene = engine::Scene::create();
    m.initUISystem(scene);
    d.runWithScene(scene);
    d.tick(1.f / 60);
    fw::UIBase* f = m.popUpFormByName("ranking", false);
    auto* form = dynamic_cast<qel::UIFormRanking*>(f);
    if (!form && f && !f->getChildren().empty()) form = dynamic_cast<qel::UIFormRanking*>(f->getChildren().front());
    if (!form || !form->listView()) {
        state.SkipWithError("no ranking form");
        return;
    }
    float percent = 0, step = 1;
    for (auto _ : state) {
        percent += step;
        if (percent >= 100 || percent <= 0) step = -step;
        form->listView()->jumpToPercentVertical(percent);
        d.tick(1.f / 60);
    }
    m.resetForTests();
    qel::RankManager::getInstance().reset();
    d.reset();
}
BENCHMARK(BM_ScrollRankingList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
