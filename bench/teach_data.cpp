// Tutorial data: loading "teachData.bin" of 1k, 10k and 100k type-0 steps (24 fields each, values that
// repeat as an editor's do), and the typed getters the step types call every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "TeachFileWriter.h"
#include "qelCore/teach/TeachDataManager.h"

namespace {

using tools::TeachField;

// Builds a tutorial file in memory and times TeachDataManager on it. BM_TeachLoad parses the bytes
// on every pass, while BM_TeachGetters parses them once and then reads values by teach, step and
// field index. teachFile() cuts the steps into teaches of 100, and the getter loop counts on that
// size when it walks through them.
std::vector<uint8_t> teachFile(int steps) {
    tools::TeachFile f;
    // One kind for each of the 24 entries of s.fields below, in the same order: kind 3 at 0 and 15
    // stands over the two rects, kind 2 at 3, 14 and 16 over the strings. Adding or moving a field
    // means changing both lists.
    f.types.push_back({"tap", {3, 8, 1, 2, 4, 6, 6, 5, 7, 6, 6, 1, 1, 8, 2, 3, 2, 7, 7, 7, 4, 6, 6, 8}});
    std::vector<tools::TeachStep> teach;
    for (int i = 0; i < steps; ++i) {
        tools::TeachStep s;
        s.sourceType = 0;
        // Values repeat every 97 steps, which is out of phase with the teaches of 100: step 100
        // has k = 3, so the second teach does not start like the first.
        const int k = i % 97;
        s.fields = {TeachField::rect(k * 7, k * 11, 120, 120),
                    TeachField::number(1),
                    TeachField::number(160),
                    TeachField::string("img/hole.png"),
                    TeachField::number(50),
                    TeachField::number(3),
                    TeachField::number(19),
                    TeachField::pair(0, 0),
                    TeachField::pair(4000, k * 100),
                    TeachField::number(3),
                    TeachField::number(19),
                    TeachField::number(0),
                    TeachField::number(i % 300),
                    TeachField::number(1),
                    TeachField::string("Tap here " + std::to_string(k)),
                    TeachField::rect(160, 700, 400, 120),
                    TeachField::string("img/panel.png"),
                    TeachField::pair(0, 0),
                    TeachField::pair(0, 0),
                    TeachField::pair(1600, 1200),
                    TeachField::number(2800),
                    TeachField::number(3),
                    TeachField::number(19),
                    TeachField::number(i & 1)};
        teach.push_back(std::move(s));
        if (teach.size() == 100) {
            f.teaches.push_back(std::move(teach));
            // A moved-from vector has no guaranteed content, so it is cleared before the next
            // teach is collected.
            teach.clear();
        }
    }
    // Keeps a last, shorter teach: 250 steps would give 100, 100 and 50. The registered sizes
    // divide evenly and leave nothing here.
    if (!teach.empty()) f.teaches.push_back(std::move(teach));
    return tools::buildTeachFile(f);
}

void BM_TeachLoad(benchmark::State& state) {
    const std::vector<uint8_t> bytes = teachFile(int(state.range(0)));
    fw::TeachDataManager m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.initWithData(bytes.data(), bytes.size(), "bench"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_TeachLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TeachGetters(benchmark::State& state) {
    const std::vector<uint8_t> bytes = teachFile(int(state.range(0)));
    fw::TeachDataManager m;
    m.initWithData(bytes.data(), bytes.size(), "bench");
    int t = 0, s = 0;
    for (auto _ : state) {
        // The field indexes follow the order in teachFile(): 0 is the first rect, 12 holds i %
        // 300, 23 holds i & 1 and 4 holds 50.
        benchmark::DoNotOptimize(m.getTeachRectDataBy(t, s, 0));
        benchmark::DoNotOptimize(m.getTeachIntDataBy(t, s, 12));
        benchmark::DoNotOptimize(m.getTeachListDataBy(t, s, 23));
        benchmark::DoNotOptimize(m.getTeachFloatDataBy(t, s, 4));
        // Goes to the next teach after step 99 and back to the first after the last. This fits
        // only because every teach is full at the registered sizes.
        if (++s == 100) {
            s = 0;
            if (++t == m.getTeachDataCount()) t = 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_TeachGetters)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
