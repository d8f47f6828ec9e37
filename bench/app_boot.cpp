// The game's boot on the demo content: GameApplication's launch, then frames until the title scene has
// run 40 frames. Reports the main-thread CPU time of the slowest frame, the longest wall-time block of a
// frame (what a frame waited for: the disk, a lock) and the launch-to-title run. Goals: no preload frame
// over 4 ms of main-thread CPU and none blocked over 4 ms, so the cover never stutters ("goal_ratio_cpu"
// and "goal_ratio_block" of the cold run, below 1 meets them), and no title frame over 4 ms either
// ("goal_ratio_title_cpu"). Frames come at the display's pace (one each 1/60 s, as on a phone), so the
// loader threads work between frames as they would there.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/GameApplication.h"
#include "app/PreloadScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_BootToTitle(benchmark::State& state) {
    engine::setLogLevel(engine::LogLevel::Warning);
    char tmpl[] = "/tmp/gd_bench_boot_XXXXXX";
    const std::string dir = std::string(::mkdtemp(tmpl)) + "/";
    auto& fu = engine::FileUtils::getInstance();
    fu.setSearchPaths({std::string(GD_ASSETS_DIR) + "/"});
    fu.setWritablePath(dir);
    engine::UserDefault::getInstance().setFilePath(dir + "UserDefault.txt");
    // The first run reads every file cold (decodes its pictures); later runs find caches warm.
    double slowest[2] = {0, 0}, total[2] = {0, 0}, longestBlock[2] = {0, 0};
    int slowestStep[2] = {-1, -1}, blockStep[2] = {-1, -1}, runs = 0;
    // The frames of the title scene measured after the preload (the cover's resource list takes one a
    // frame, about ten).
    constexpr int kTitleFrames = 40;
    double titleSlowest = 0;
    int titleSlowestFrame = -1, titleFrames = 0;
    for (auto _ : state) {
        const int k = runs == 0 ? 0 : 1;
        engine::Director& d = engine::Director::getInstance();
        d.reset();
        const double start = cpuMs();
        GameApplication app;
        app.launch();
        titleFrames = 0;
        for (int frame = 1; frame < 240; ++frame) {
            auto* preload = dynamic_cast<qel::PreloadScene*>(d.getRunningScene());
            const int step = preload ? preload->getStepFrame() : -1;
            const double t0 = cpuMs();
            const auto w0 = std::chrono::steady_clock::now();
            d.tick(1.f / 60);
            const double dt = cpuMs() - t0;
            const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
            // The time the frame spent not running: waiting (on a shared machine also descheduled).
            const double block = wall > dt ? wall - dt : 0.0;
            std::this_thread::sleep_until(w0 + std::chrono::microseconds(16667));
            if (preload && block > 4.0)
                state.counters[std::string(k == 0 ? "cold" : "warm") + "_block_step_" + std::to_string(step) + "_ms"] =
                    std::max(block, state.counters[std::string(k == 0 ? "cold" : "warm") + "_block_step_" +
                                                   std::to_string(step) + "_ms"].value);
            if (preload && block > longestBlock[k]) {
                longestBlock[k] = block;
                blockStep[k] = step;
            }
            // Every cold frame over the 4 ms goal is named.
            if (preload && k == 0 && dt > 4.0)
                state.counters["cold_step_" + std::to_string(step) + "_ms"] = dt;
            if (preload && dt > slowest[k]) {
                slowest[k] = dt;
                slowestStep[k] = step;
            }
            // The title's first frames (the resources' frames, the start button's appearance)
            // are start-up frames too.
            if (!preload && k == 0 && dt > titleSlowest) {
                titleSlowest = dt;
                titleSlowestFrame = titleFrames;
            }
            if (!preload && titleFrames == 0) total[k] += t0 - start;  // the launch to the title's first tick
            if (!preload) ++titleFrames;
            if (titleFrames >= kTitleFrames) break;
        }
        ++runs;
        d.reset();
    }
    state.counters["cold_slowest_frame_ms"] = slowest[0];
    state.counters["cold_longest_block_ms"] = longestBlock[0];
    state.counters["cold_longest_block_step"] = blockStep[0];
    state.counters["goal_ratio_cpu"] = slowest[0] / 4.0;
    state.counters["goal_ratio_block"] = longestBlock[0] / 4.0;
    state.counters["warm_longest_block_ms"] = longestBlock[1];
    state.counters["cold_slowest_step"] = slowestStep[0];
    state.counters["cold_launch_to_title_ms"] = total[0];
    // The title's frames in the cold run: main-thread CPU of the slowest, counted from its first tick (the
    // title is built in step 60's frame).
    state.counters["cold_title_slowest_frame_ms"] = titleSlowest;
    state.counters["cold_title_slowest_frame"] = titleSlowestFrame;
    state.counters["goal_ratio_title_cpu"] = titleSlowest / 4.0;
    state.counters["warm_slowest_frame_ms"] = slowest[1];
    state.counters["warm_slowest_step"] = slowestStep[1];
    state.counters["warm_launch_to_title_ms"] = runs > 1 ? total[1] / (runs - 1) : 0;
}
BENCHMARK(BM_BootToTitle)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
