// The scripted win road (content/scripts/main_road_win.txt: the title, the home screen, the pre-level
// form, level 10 played by the host's bot to "win_b") run by the host program at the fixed 1/60 s step
// without drawing, from the demo save at level 10 (goal: at least 100 times real time, "x_realtime").
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr double kRoadFrames = 4000;  // the script's last frame

void BM_MainRoadWinScript(benchmark::State& state) {
    char tmpl[] = "/tmp/gd_bench_road_XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    double seconds = 0;
    int run = 0;
    for (auto _ : state) {
        // A fresh save each time: the road starts with the day's first entry.
        const std::string cmd = std::string("GLIMMERDEEP_NO_JVM=1 ") + GD_HOST_PROGRAM + " --null-renderer --assets " +
                                GD_ASSETS_DIR + " --writable " + dir + "/w" + std::to_string(++run) +
                                " --demo-save level10 --script " + GD_SOURCE_DIR +
                                "/content/scripts/main_road_win.txt --trace-forms 2>&1";
        const auto t0 = std::chrono::steady_clock::now();
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("the host cannot be started");
            break;
        }
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int st = ::pclose(p);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (st != 0 || out.find("top form: win_b") == std::string::npos) {
            state.SkipWithError("the win road did not reach \"win_b\"");
            break;
        }
    }
    if (seconds > 0)
        state.counters["x_realtime"] = static_cast<double>(state.iterations()) * kRoadFrames / 60.0 / seconds;
}
BENCHMARK(BM_MainRoadWinScript)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
