// The skeletal animation table (".sp"): reading and applying a table of N actions and N sound frames
// (the counts are 16-bit, so 32,767 is the largest table), and one sound timeline window over N frames
// that wraps a whole pass (every frame plays once; the sound table is empty, so nothing is heard).
#include <benchmark/benchmark.h>

#include "SkeletonJsonWriter.h"
#include "SpWriter.h"
#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonJson.h"
#include "qelCore/component/editorData/SpineAnimationData.h"

namespace {

std::shared_ptr<engine::SkeletonData> skeleton() {
    tools::SkeletonSpec s;
    s.name = "bench";
    tools::SkelBone root;
    root.name = "root";
    s.bones.push_back(root);
    tools::SkelAnimation a;
    a.name = "idle";
    a.duration = 1;
    s.animations.push_back(a);
    const std::string json = tools::writeSkeletonJson(s);
    return engine::readSkeletonJson(json.data(), json.size(), nullptr);
}

std::vector<uint8_t> table(int n) {
    fw::SpFile f;
    std::vector<std::pair<std::string, int16_t>> frames;
    for (int i = 0; i < n; ++i) frames.emplace_back(std::to_string(double(i) / n), int16_t(i % 8));
    f.sounds.push_back(tools::spSounds("idle", frames));
    for (int i = 0; i < n; ++i) f.actions.push_back(tools::spAction(i % 2 ? "idle" : "idle_" + std::to_string(i)));
    return tools::spBytes(f);
}

void BM_ReadAndApplySpTable(benchmark::State& state) {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    const std::vector<uint8_t> bytes = table(int(state.range(0)));
    for (auto _ : state) {
        auto data = fw::SpineAnimationData::createWithSkeleton(skeleton());
        benchmark::DoNotOptimize(data->addSpData(bytes.data(), bytes.size(), "bench.sp"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::setLogSink(nullptr);
}
BENCHMARK(BM_ReadAndApplySpTable)->Arg(1000)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_SoundTimelineWholePass(benchmark::State& state) {
    std::vector<fw::SoundTimeline::Frame> frames;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) frames.push_back({float(i) / float(n), -1});
    fw::SoundTimeline t(std::move(frames));
    engine::TimeWindow w;
    w.start = 0;
    w.end = 1;
    w.previousTime = 0.75f;
    w.currentTime = 0.25f;
    w.wraps = 1;
    for (auto _ : state) t.applyWindow(w);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SoundTimelineWholePass)->Arg(1000)->Arg(10000)->Arg(32767);

}  // namespace
