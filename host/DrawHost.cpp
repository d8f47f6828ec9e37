/*
 * Reads the options, creates the drawing surface, then runs the demo scene one director tick at a
 * time and writes the screenshots asked for. A capture must be requested before the frame is drawn
 * and fetched after the tick: numbered frames are requested ahead of the tick, scene changes by an
 * observer inside it. The result is 0 after a run or the help text, 1 when the surface or the
 * scene cannot be made, and 2 for a bad option value.
 */
#include "DrawHost.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "DemoScene.h"
#include "Screenshots.h"
#include "Window.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/render/GLDevice.h"
#include "engine/render/gles2/Gles2Renderer.h"

namespace host {

namespace {
// Accepts sizes such as 480x854 with both sides from 1 to 8192. A failed parse may already have
// changed w or h, so the caller must not go on with them.
bool parseSize(const char* s, int& w, int& h) {
    return s && std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}
}  // namespace

int runDrawHost(int argc, char** argv) {
    WindowMode mode = WindowMode::Auto;
    // Negative means no count was given; the default is chosen once it is known whether there is a
    // window.
    long frames = -1;
    int width = 480, height = 854;
    Screenshots shots;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Null at the last argument, so an option that needs a value matches only when something
        // follows it.
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--headless") mode = WindowMode::Headless;
        else if (a == "--window") mode = WindowMode::Window;
        else if (a == "--frames" && next) {
            frames = std::strtol(next, nullptr, 10);
            ++i;
        } else if (a == "--size" && next) {
            if (!parseSize(next, width, height)) {
                std::fprintf(stderr, "bad --size %s (want WxH)\n", next);
                return 2;
            }
            ++i;
        } else if (a == "--screenshot" && next) {
            if (!shots.addSpec(next)) {
                std::fprintf(stderr, "bad --screenshot %s (want every=N or at=name,...)\n", next);
                return 2;
            }
            ++i;
        } else if (a == "--out" && next) {
            shots.setOutputFolder(next);
            ++i;
        } else if (a == "--help") {
            std::printf(
                "glimmerdeep [--headless|--window] [--frames N] [--size WxH] [--screenshot every=N|at=a,b] "
                "[--out DIR]\n");
            return 0;
        }
    }
    // Must come before the scene is built, since its sheet, images and fonts are found by relative
    // names.
    engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
    DrawingSetup setup;
    if (!createDrawing(mode, width, height, "Glimmerdeep", setup)) return 1;
    if (frames < 0) frames = setup.windowed ? 0 : 120;  // 0: until the window closes
    // Taken before ownership moves to the director below, which leaves setup.renderer empty; the
    // observer and the loop capture through this pointer.
    engine::Gles2Renderer* renderer = setup.renderer.get();
    engine::Director& d = engine::Director::getInstance();
    setup.view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
    d.setOpenGLView(setup.view);
    d.setRenderer(std::move(setup.renderer));
    int sceneNo = 0;
    std::string pendingMoment;
    // Registered before the first scene runs, so that scene is reported too. The lambda refers to
    // locals of this function and must not be called after it returns.
    d.addSceneObserver([&](engine::Scene*, engine::Scene* cur) {
        if (!cur) return;
        ++sceneNo;
        // The counter includes named scenes, so an unnamed scene that comes third is "scene-3".
        std::string name = cur->getName().empty() ? "scene-" + std::to_string(sceneNo) : cur->getName();
        engine::log("scene %s", name.c_str());
        if (shots.wantsMoment(name)) {
            pendingMoment = name;
            renderer->captureNextFrame();  // the scene is drawn later in the same tick
        }
    });
    engine::Scene* scene = createDrawDemoScene();
    if (!scene) {
        d.reset();
        return 1;
    }
    // Named before it runs, because the observer compares this name with the requested moments.
    scene->setName("demo");
    d.runWithScene(scene);
    engine::log("glimmerdeep: %s %dx%d, %s", setup.windowed ? "window" : "off-screen", width, height,
                frames > 0 ? (std::to_string(frames) + " frames").c_str() : "until closed");
    const auto frameTime = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    uint64_t frame = 0;
    bool lastWritten = false;
    while (!d.isEndRequested() && !setup.view->windowShouldClose() && (frames == 0 || frame < uint64_t(frames))) {
        // Frames are numbered from 1, and n is the one about to be drawn: with 120 frames, n = 120
        // is the last.
        const uint64_t n = frame + 1;
        const bool first = n == 1 && shots.wantsMoment("first");
        const bool last = frames > 0 && n == uint64_t(frames) && shots.wantsMoment("last");
        if (shots.wantsFrame(n) || first || last) renderer->captureNextFrame();
        d.mainLoop();
        frame = n;
        engine::Image img;
        // One image can serve several requests, for example frame 1 as "first" and as the scene
        // "demo".
        if (renderer->takeCapturedFrame(img)) {
            if (shots.wantsFrame(n)) shots.writeFrame(n, img);
            if (first) shots.writeMoment("first", img);
            if (!pendingMoment.empty()) shots.writeMoment(pendingMoment, img);
            if (last) lastWritten = shots.writeMoment("last", img);
        }
        // Dropped even when no image came, so that the name cannot end up on a later frame.
        pendingMoment.clear();
        if (setup.windowed) {
            // The deadline moves by a fixed step instead of starting from the current time, so
            // small oversleeps do not add up. Off-screen runs are not paced.
            next += frameTime;
            std::this_thread::sleep_until(next);
        }
    }
    // A run that ends by closing or by the back key does not know its last frame beforehand, so
    // the picture is read back here, before the reset.
    if (!lastWritten && shots.wantsMoment("last")) {
        engine::Image img;
        if (renderer->readFrame(img)) shots.writeMoment("last", img);
    }
    engine::log("glimmerdeep: %llu frames, %d screenshots", static_cast<unsigned long long>(frame), shots.written());
    d.reset();
    return 0;
}

}  // namespace host
