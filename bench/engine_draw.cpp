// 2,000 sprites from one sheet at 720x1280 on the off-screen GL ES 2 backend: draw calls, frame time
// (with the rasteriser, glFinish) and the backend's own CPU time per frame (command walk, batching and
// vertex copies, apart from the time inside GL calls).
// Widgets of two sheets (a panel under an icon, as clip layers alternate sheets) at 1k, 10k and 100k
// sprites, drawn with the draws regrouped by material (regroup=1) and in command order (regroup=0):
// draw calls (the least is one per sheet: "calls_ratio" is the draw calls over 2), the frame time and
// the regrouping's own CPU time ("regroup_ms").
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "engine/render/null/NullRenderer.h"

using namespace engine;

namespace {
// A sheet of 16 pictures 48x48 named <prefix>_<i>.png, written into dir and loaded into the frame cache.
void loadSheet(const std::string& dir, const std::string& prefix, uint32_t colour) {
    std::vector<tools::SheetPicture> pics;
    for (int i = 0; i < 16; ++i) {
        tools::Canvas c(48, 48, 0);
        c.fillCircle(24, 24, 22, colour + (uint32_t(i * 13) << 24));
        pics.push_back({prefix + "_" + std::to_string(i) + ".png", c, i % 3 == 0});
    }
    SpriteSheetData sheet;
    tools::Canvas tex = tools::packSpriteSheet(pics, 256, prefix + ".png", sheet);
    tools::writePngFile(dir + "/" + prefix + ".png", tex);
    tools::writeText(dir + "/" + prefix + ".plist", tools::writeSpriteSheetPlist(sheet));
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(dir + "/" + prefix + ".plist");
}
}  // namespace

static void BM_WidgetsOfTwoSheets(benchmark::State& state) {
    const int sprites = int(state.range(0));
    const bool regroup = state.range(1) != 0;
    auto renderer = Gles2Renderer::createOffscreen(720, 1280);
    if (!renderer) {
        state.SkipWithError("no EGL context");
        return;
    }
    renderer->setRegroupDraws(regroup);
    char dir[] = "/tmp/gd_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temp dir");
        return;
    }
    loadSheet(dir, "panels", 0x2040FFFFu);
    loadSheet(dir, "icons", 0xF0A020FFu);
    // Widgets on a grid over the screen, each a panel and an icon over it.
    const int widgets = sprites / 2;
    const float cell = std::sqrt(720.f * 1280.f / float(widgets));
    const int columns = std::max(1, int(720.f / cell));
    RefPtr<Node> root(Node::create());
    for (int i = 0; i < widgets; ++i) {
        Node* w = Node::create();
        w->setPosition((float(i % columns) + 0.5f) * cell, (float(i / columns) + 0.5f) * cell);
        Sprite* panel = Sprite::createWithSpriteFrameName("panels_" + std::to_string(i % 16) + ".png");
        panel->setScale(cell * 0.9f / 48.f);
        Sprite* icon = Sprite::createWithSpriteFrameName("icons_" + std::to_string(i % 16) + ".png");
        icon->setScale(cell * 0.5f / 48.f);
        w->addChild(panel);
        w->addChild(icon);
        root->addChild(w);
    }
    AutoreleasePool::current().clear();
    Mat4 proj = Mat4::orthographic(0, 720, 0, 1280, -1024, 1024);
    double backendCpu = 0;
    int drawCalls = 0, inOrder = 0, regrouped = 0, frames = 0;
    for (auto _ : state) {
        renderer->beginFrame(proj);
        root->visit(*renderer, Mat4(), Node::kFlagTransformDirty);
        renderer->endFrame();
        glFinish();
        backendCpu += renderer->lastFrameTiming().backendCpuMs();
        drawCalls = renderer->lastFrameTiming().drawCalls;
        inOrder = int(renderer->stats().batchesInOrder);
        regrouped = int(renderer->stats().batches);
        ++frames;
    }
    // The regrouping's own cost: the null backend's frame end (the draw order, nothing drawn) with and
    // without it.
    double endMs[2] = {0, 0};
    for (int on = 0; on < 2; ++on) {
        NullRenderer null;
        null.setKeepFrames(false);
        null.setRegroupDraws(on != 0);
        for (int f = 0; f < 5; ++f) {
            null.beginFrame(proj);
            root->visit(null, Mat4(), Node::kFlagTransformDirty);
            auto t0 = std::chrono::steady_clock::now();
            null.endFrame();
            endMs[on] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 5;
        }
    }
    state.counters["draw_calls"] = drawCalls;
    state.counters["draw_calls_in_order"] = inOrder;
    state.counters["draws_regrouped"] = regrouped;  // before the backend splits draws at 65,532 vertices
    state.counters["calls_ratio"] = double(drawCalls) / 2;
    state.counters["regroup_ms"] = endMs[1] - endMs[0];
    state.counters["backend_cpu_ms"] = frames ? backendCpu / frames : 0;
    root.reset();
    SpriteFrameCache::getInstance().removeSpriteFrames();
    std::string cmd = std::string("rm -rf ") + dir;
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir);
}
BENCHMARK(BM_WidgetsOfTwoSheets)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"sprites", "regroup"})
    ->Unit(benchmark::kMillisecond);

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
