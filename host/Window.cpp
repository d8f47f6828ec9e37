// Drawing for the host: OpenGL ES 2 off-screen through EGL (headless, the default without a display) or
// in an SDL2 window (with a display, or --window). The window's mouse is touch 0 and Escape the back key.
#include "Window.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "DrawDemo.h"
#include "Host.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/window/sdl/SdlGLView.h"
#include "engine/window/sdl/SdlWindow.h"
#include "engine/render/gles2/Gles2Renderer.h"

namespace host {

bool createDrawing(WindowMode mode, int width, int height, const std::string& title, DrawingSetup& out) {
    bool wantWindow = mode == WindowMode::Window ||
                      (mode == WindowMode::Auto && engine::SdlWindow::displayAvailable());
    if (wantWindow) {
        auto window = engine::SdlWindow::create(title, width, height);
        if (window) {
            engine::SdlWindow* raw = window.get();
            out.renderer = engine::Gles2Renderer::createWithContext(std::move(window));
            if (out.renderer) {
                out.renderer->warmUp();  // the driver's code for the programs is built before the first frame
                out.view = engine::SdlGLView::create(title, raw);
                out.window = raw;
                out.windowed = true;
                return true;
            }
        }
        if (mode == WindowMode::Window) {
            engine::logError("host: a window was asked for and cannot be opened");
            return false;
        }
        engine::logWarning("host: no window; drawing off-screen");
    }
    out.renderer = engine::Gles2Renderer::createOffscreen(width, height);
    if (!out.renderer) {
        engine::logError("host: no off-screen GL ES 2 context");
        return false;
    }
    out.renderer->warmUp();  // the driver's code for the programs is built before the first frame
    out.view = engine::GLView::create(title);
    out.view->setFrameSize(float(width), float(height));
    out.windowed = false;
    return true;
}

}  // namespace host

namespace gdhost {
namespace {

class DrawingExtension : public HostExtension {
public:
    const char* name() const override { return "drawing"; }
    int order() const override { return -50; }  // the renderer is there before screenshots and the game
    std::vector<OptionSpec> options() const override {
        return {{"headless", "", "draw off-screen with EGL even when a display is there", "drawing"},
                {"window", "", "open a window (SDL2); fails when none can be opened", "drawing"},
                {"null-renderer", "", "draw nothing (the null backend, no GL)", "drawing"},
                {"size", "WxH", "frame size in pixels, each side 1..8192 (default 480x854)"},
                {"draw-demo", "", "show the drawing demo scene (sprites, labels, clipping, timers)", "mode"}};
    }
    bool setUp(HostContext& ctx) override {
        if (ctx.options.has("null-renderer")) return true;
        long w = 480, h = 854;
        if (ctx.options.has("size") && !parseSize(ctx.options.get("size"), 1, 8192, w, h)) {
            std::fprintf(stderr, "glimmerdeep: --size wants WxH, each side 1..8192, not \"%s\"\n",
                         ctx.options.get("size").c_str());
            ctx.exitCode = 2;
            return false;
        }
        host::WindowMode mode = ctx.options.has("window")     ? host::WindowMode::Window
                                : ctx.options.has("headless") ? host::WindowMode::Headless
                                                              : host::WindowMode::Auto;
        host::DrawingSetup setup;
        if (!host::createDrawing(mode, int(w), int(h), "Glimmerdeep", setup)) return false;
        windowed_ = setup.windowed;
        view_ = setup.view;
        auto& d = engine::Director::getInstance();
        // The design size the game sets up at launch; the demos draw in it too.
        view_->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
        d.setOpenGLView(view_);
        d.setRenderer(std::move(setup.renderer));
        if (setup.window) d.setWindowBackend(setup.window);
        ctx.print(std::string("drawing: ") + (windowed_ ? "window " : "off-screen ") + std::to_string(w) + "x" +
                  std::to_string(h));
        next_ = std::chrono::steady_clock::now();
        return true;
    }
    void afterLaunch(HostContext& ctx) override {
        if (!ctx.options.has("draw-demo")) return;
        if (engine::Scene* s = host::createDrawDemoScene()) {
            s->setName("DrawDemo");
            auto& d = engine::Director::getInstance();
            if (d.getRunningScene()) d.replaceScene(s);
            else d.runWithScene(s);
        }
    }
    void beforeFrame(HostContext&) override {
        frameStart_ = std::chrono::steady_clock::now();
        frameCpuStart_ = threadCpuSeconds();
    }
    void afterFrame(HostContext& ctx) override {
        // Off-screen runs keep their longest frame (the tick with its drawing, finished in the frame by
        // the context's swap): wall time and this thread's CPU time, reported at the end.
        if (!windowed_ && view_) {
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart_).count();
            const double cpu = threadCpuSeconds() - frameCpuStart_;
            if (wall > longestWall_) {
                longestWall_ = wall;
                longestWallFrame_ = ctx.frame;
            }
            if (cpu > longestCpu_) {
                longestCpu_ = cpu;
                longestCpuFrame_ = ctx.frame;
            }
            if (cpu > kFrameBudget) overBudget_.push_back({ctx.frame, cpu, wall});
        }
        if (!windowed_) return;
        if (view_ && view_->windowShouldClose()) ctx.quit = true;
        // A window runs at the display's pace: one frame each 1/60 s.
        next_ += std::chrono::microseconds(16667);
        auto now = std::chrono::steady_clock::now();
        if (next_ < now) next_ = now;
        std::this_thread::sleep_until(next_);
    }

    void tearDown(HostContext& ctx) override {
        if (windowed_ || !view_ || longestWallFrame_ == 0) return;
        char line[160];
        std::snprintf(line, sizeof line,
                      "drawing: longest frame %.2f ms wall (frame %ld), %.2f ms main-thread CPU (frame %ld)",
                      longestWall_ * 1e3, longestWallFrame_, longestCpu_ * 1e3, longestCpuFrame_);
        ctx.print(line);
        // Each frame over the budget of 4 ms of main-thread CPU (the first ten), with its wall time.
        std::string over = "drawing: " + std::to_string(overBudget_.size()) + " frames over 4 ms of main-thread CPU";
        for (size_t i = 0; i < overBudget_.size() && i < 10; ++i) {
            std::snprintf(line, sizeof line, "%s frame %ld %.2f ms CPU %.2f ms wall", i ? ";" : ":",
                          overBudget_[i].frame, overBudget_[i].cpu * 1e3, overBudget_[i].wall * 1e3);
            over += line;
        }
        ctx.print(over);
    }

private:
    static constexpr double kFrameBudget = 0.004;
    struct FrameTime {
        long frame;
        double cpu, wall;
    };
    std::vector<FrameTime> overBudget_;
    static double threadCpuSeconds() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }

    bool windowed_ = false;
    engine::GLView* view_ = nullptr;
    std::chrono::steady_clock::time_point next_;
    std::chrono::steady_clock::time_point frameStart_;
    double frameCpuStart_ = 0;
    double longestWall_ = 0, longestCpu_ = 0;
    long longestWallFrame_ = 0, longestCpuFrame_ = 0;
};

GD_HOST_EXTENSION(DrawingExtension);

}  // namespace
}  // namespace gdhost
