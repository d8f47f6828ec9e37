// The host playing a level off-screen on the software GL renderer (`--headless --play-level 5`), as a
// process of its own: how many times faster than real time it runs (goal at least 4x, "goal_ratio" is 4
// over it: below 1 meets it) and whether its memory stays flat once the level plays (goal: no growth).
//
// Each iteration runs the level for kFrames and for twice as many frames. The long run gives the whole
// run's pace (start-up, every frame, the exit); the difference of the two gives the pace of the frames
// alone and the memory the extra frames took (peak resident size of the long run over the short one's).
// The host's own line at exit gives the longest frame's wall time and main-thread CPU.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr long kFrames = 180;

struct HostRun {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;  // the process's own CPU, every thread (the renderer's workers too)
    double peakRssMb = 0;
    double longestWallMs = 0, longestCpuMs = 0;
    std::string out;
};

// Runs the host with `frames` frames of level 5, its settings in a fresh folder under `dir`.
HostRun runHost(const std::string& dir, long frames) {
    HostRun r;
    const std::string writable = dir + "/w" + std::to_string(frames);
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
    std::filesystem::create_directories(writable, ec);
    const std::string outFile = dir + "/out.txt";
    const std::string framesText = std::to_string(frames);
    std::vector<std::string> args = {GD_HOST_PROGRAM, "--headless", "--play-level", "5", "--frames", framesText,
                                     "--assets", GD_ASSETS_DIR, "--writable", writable};
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return r;
    if (pid == 0) {
        std::FILE* f = std::freopen(outFile.c_str(), "w", stdout);
        if (f) ::dup2(::fileno(stdout), 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage use {};
    if (::wait4(pid, &status, 0, &use) != pid) return r;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpuSeconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                   double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
    r.peakRssMb = double(use.ru_maxrss) / 1024.0;
    if (std::FILE* f = std::fopen(outFile.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.out.append(buf, n);
        std::fclose(f);
    }
    // "drawing: longest frame W ms wall (frame N), C ms main-thread CPU (frame M)"
    const size_t at = r.out.find("drawing: longest frame ");
    if (at != std::string::npos) {
        long frame = 0;
        if (std::sscanf(r.out.c_str() + at, "drawing: longest frame %lf ms wall (frame %ld), %lf ms main-thread CPU",
                        &r.longestWallMs, &frame, &r.longestCpuMs) != 3)
            r.longestWallMs = r.longestCpuMs = 0;
    }
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           r.out.find("ran " + framesText + " frames") != std::string::npos;
    return r;
}

void BM_HeadlessLevelOnSoftwareGl(benchmark::State& state) {
    char tmpl[] = "/tmp/gd_bench_headless_XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string dir = made;
    std::vector<double> whole, steady, growth, peak, cpuPerFrame, longestWall, longestCpu;
    for (auto _ : state) {
        const HostRun shortRun = runHost(dir, kFrames);
        const HostRun longRun = runHost(dir, 2 * kFrames);
        if (!shortRun.ok || !longRun.ok) {
            state.SkipWithError((std::string("the host ") + GD_HOST_PROGRAM + " (built by the target glimmerdeep) did not run the level: " +
                                 longRun.out.substr(0, 400)).c_str());
            break;
        }
        whole.push_back(2 * kFrames / 60.0 / longRun.wallSeconds);
        const double extraWall = longRun.wallSeconds - shortRun.wallSeconds;
        steady.push_back(extraWall > 0 ? kFrames / 60.0 / extraWall : 0);
        growth.push_back(longRun.peakRssMb - shortRun.peakRssMb);
        peak.push_back(longRun.peakRssMb);
        cpuPerFrame.push_back((longRun.cpuSeconds - shortRun.cpuSeconds) / kFrames * 1e3);
        longestWall.push_back(longRun.longestWallMs);
        longestCpu.push_back(longRun.longestCpuMs);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (whole.empty()) return;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double x = median(whole);
    state.counters["times_real_time"] = x;
    state.counters["goal_ratio"] = x > 0 ? 4.0 / x : 0;
    state.counters["frames_times_real_time"] = median(steady);
    state.counters["frame_cpu_ms"] = median(cpuPerFrame);
    state.counters["peak_rss_mb"] = median(peak);
    state.counters["rss_growth_mb_per_180_frames"] = median(growth);
    state.counters["longest_frame_wall_ms"] = median(longestWall);
    state.counters["longest_frame_cpu_ms"] = median(longestCpu);
}
BENCHMARK(BM_HeadlessLevelOnSoftwareGl)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
