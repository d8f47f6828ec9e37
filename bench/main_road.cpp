// The scripted win road (content/scripts/main_road_win.txt: the title, the home screen, the pre-level
// form, level 10 played by the host's bot to "win_b") run by the host program at the fixed 1/60 s step
// without drawing, from the demo save at level 10 (goal: at least 100 times real time, "x_realtime").
// The road's game time is the frames the host reports it ran ("ran N frames"): the bot's play takes its
// own number of frames, so the script's last frame number does not say how long the road was.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The frame count of the host's last line "glimmerdeep: ran N frames"; 0 when it is missing.
long ranFrames(const std::string& out) {
    const std::string tag = "glimmerdeep: ran ";
    const size_t at = out.rfind(tag);
    return at == std::string::npos ? 0 : std::strtol(out.c_str() + at + tag.size(), nullptr, 10);
}

void BM_MainRoadWinScript(benchmark::State& state) {
    char tmpl[] = "/tmp/gd_bench_road_XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    double seconds = 0;
    double frames = 0;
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
        const long ran = ranFrames(out);
        if (st != 0 || out.find("top form: win_b") == std::string::npos || ran <= 0) {
            state.SkipWithError("the win road did not reach \"win_b\"");
            break;
        }
        frames += static_cast<double>(ran);
    }
    if (seconds > 0) {
        state.counters["x_realtime"] = frames / 60.0 / seconds;
        state.counters["frames"] = frames / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_MainRoadWinScript)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
