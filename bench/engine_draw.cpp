// 2,000 sprites from one sheet at 720x1280 on the off-screen GL ES 2 backend: draw calls, frame time
// (with the rasteriser, glFinish) and the backend's own CPU time per frame (command walk, batching and
// vertex copies, apart from the time inside GL calls).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "PictureWriter.h"
#include "SpriteSheetWriter.h"
#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/gles2/Gles2Renderer.h"

using namespace engine;

static void BM_TwoThousandSpritesOneSheet(benchmark::State& state) {
    auto renderer = Gles2Renderer::createOffscreen(720, 1280);
    if (!renderer) {
        state.SkipWithError("no EGL context");
        return;
    }
    char dir[] = "/tmp/gd_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temp dir");
        return;
    }
    std::vector<tools::SheetPicture> pics;
    for (int i = 0; i < 16; ++i) {
        tools::Canvas c(48, 48, 0);
        c.fillCircle(24, 24, 22, 0x2040FFFFu + (uint32_t(i * 13) << 24));
        pics.push_back({"piece_" + std::to_string(i) + ".png", c, i % 3 == 0});
    }
    SpriteSheetData sheet;
    tools::Canvas tex = tools::packSpriteSheet(pics, 256, "bench_sheet.png", sheet);
    tools::writePngFile(std::string(dir) + "/bench_sheet.png", tex);
    tools::writeText(std::string(dir) + "/bench_sheet.plist", tools::writeSpriteSheetPlist(sheet));
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(std::string(dir) + "/bench_sheet.plist");

    RefPtr<Node> root(Node::create());
    for (int i = 0; i < 2000; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName("piece_" + std::to_string(i % 16) + ".png");
        s->setPosition(float((i * 37) % 720), float((i * 53) % 1280));
        s->setRotation(float(i % 360));
        root->addChild(s);
    }
    AutoreleasePool::current().clear();
    Mat4 proj = Mat4::orthographic(0, 720, 0, 1280, -1024, 1024);
    double backendCpu = 0, visitMs = 0;
    int drawCalls = 0;
    int frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        renderer->beginFrame(proj);
        root->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        auto t1 = std::chrono::steady_clock::now();
        renderer->endFrame();
        glFinish();
        visitMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        backendCpu += renderer->lastFrameTiming().backendCpuMs();
        drawCalls = renderer->lastFrameTiming().drawCalls;
        ++frames;
    }
    state.counters["draw_calls"] = drawCalls;
    state.counters["backend_cpu_ms"] = backendCpu / frames;
    state.counters["visit_ms"] = visitMs / frames;
    root.reset();
    SpriteFrameCache::getInstance().removeSpriteFrames();
    std::string cmd = std::string("rm -rf ") + dir;
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir);
}
BENCHMARK(BM_TwoThousandSpritesOneSheet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
