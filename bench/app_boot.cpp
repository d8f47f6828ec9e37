// The game's boot on the demo content: GameApplication's launch, then frames until the title scene
// runs. Reports the CPU time of the slowest frame and of the launch-to-title run (goal: no preload frame
// over 4 ms, so the cover never stutters).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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
    double slowest[2] = {0, 0}, total[2] = {0, 0};
    int slowestStep[2] = {-1, -1}, runs = 0;
    for (auto _ : state) {
        const int k = runs == 0 ? 0 : 1;
        engine::Director& d = engine::Director::getInstance();
        d.reset();
        const double start = cpuMs();
        GameApplication app;
        app.launch();
        for (int frame = 1; frame < 200; ++frame) {
            auto* preload = dynamic_cast<qel::PreloadScene*>(d.getRunningScene());
            const int step = preload ? preload->getStepFrame() : -1;
            const double t0 = cpuMs();
            d.tick(1.f / 60);
            const double dt = cpuMs() - t0;
            // Every cold frame over the 4 ms goal is named.
            if (preload && k == 0 && dt > 4.0)
                state.counters["cold_step_" + std::to_string(step) + "_ms"] = dt;
            if (preload && dt > slowest[k]) {
                slowest[k] = dt;
                slowestStep[k] = step;
            }
            if (d.getRunningScene() && d.getRunningScene()->getName() == "CoverScene") break;
        }
        total[k] += cpuMs() - start;
        ++runs;
        d.reset();
    }
    state.counters["cold_slowest_frame_ms"] = slowest[0];
    state.counters["cold_slowest_step"] = slowestStep[0];
    state.counters["cold_launch_to_title_ms"] = total[0];
    state.counters["warm_slowest_frame_ms"] = slowest[1];
    state.counters["warm_slowest_step"] = slowestStep[1];
    state.counters["warm_launch_to_title_ms"] = runs > 1 ? total[1] / (runs - 1) : 0;
}
BENCHMARK(BM_BootToTitle)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
