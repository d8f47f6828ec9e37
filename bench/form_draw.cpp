// The home screen "map_b" as the game builds it (the demo content, the real player data, the UI manager
// and the home screen's own class), drawn on the off-screen GL ES 2 backend at 720x1280: the frame's
// geometry commands, its draw calls (goal: at most 4 for the form's own widgets) and the frame time.
// GD_BENCH_DUMP=1 prints each geometry command once (label, texture, bounds) with the draw order.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FormsBenchSupport.h"
#include "app/AppServices.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "map/ScrollMap.h"
#include "map/UIFormMainMenu_B.h"
#include "qelCore/ui/UIManager.h"

namespace {
using namespace engine;

constexpr int kGoalDrawCalls = 4;

std::string g_scratch;  // the run's writable folder

Gles2Renderer* setUp() {
    auto r = Gles2Renderer::createOffscreen(720, 1280);
    if (!r) return nullptr;
    Gles2Renderer* gl = r.get();
    g_scratch = gdbench::scratchDir("form");
    if (!gdbench::startDemoForms(g_scratch, true, std::move(r))) return nullptr;
    qel::connectAppServices();
    GameData::resetInstanceForTests();
    LevelManager::resetInstanceForTests();
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    LevelManager::getInstance()->currentLevel = 10;
    LevelManager::getInstance()->playingLevel = 10;
    UserDefault::getInstance().setBoolForKey(qel::UIFormMainMenu_B::dailyCoinsKey(), true);
    return gl;
}

void tearDown() {
    gdbench::stopDemoForms(g_scratch);
    LevelManager::resetInstanceForTests();
}

struct FormFrame {
    int commands = 0;
    int drawCallsInOrder = 0;  // consecutive draws of one material merged only
    int drawCalls = 0;         // what the backend drew
};

// Draws only `node`'s subtree (with its transform in the scene) into the renderer and counts.
FormFrame drawSubtree(Gles2Renderer& r, Node* node, bool dump) {
    const Mat4 proj = Mat4::orthographic(0, 720, 0, 1280, -1024, 1024);
    r.beginFrame(proj);
    Node* parent = node->getParent();
    node->visit(r, parent ? parent->getNodeToWorldTransform() : Mat4(), Node::kFlagTransformDirty);
    r.endFrame();
    glFinish();
    FormFrame f;
    f.commands = int(r.stats().commands);
    f.drawCallsInOrder = int(r.stats().batchesInOrder);
    f.drawCalls = r.lastFrameTiming().drawCalls;
    if (dump) {
        const auto& cmds = r.commands();
        std::fprintf(stderr, "%zu commands; drawn in the order:\n", cmds.size());
        for (uint32_t i : r.drawOrder()) {
            const RenderCommand& c = cmds[i];
            std::string tex;
            if (Texture2D* t = c.material.texture ? Texture2D::findById(c.material.texture) : nullptr)
                tex = TextureCache::getInstance().getKeyForTexture(t);
            const Renderer::Bounds& b = r.commandBounds(i);
            std::fprintf(stderr, "  #%u %-12s %-16s tex %u %s prog %u blend %x/%x state %p [%.0f %.0f %.0f %.0f]\n", i,
                         renderCommandKindName(c.kind), c.label ? c.label : "", c.material.texture, tex.c_str(),
                         c.material.program, c.material.blend.src, c.material.blend.dst, c.material.programState,
                         b.x0, b.y0, b.x1, b.y1);
        }
    }
    return f;
}

void BM_HomeScreenDrawCalls(benchmark::State& state) {
    Gles2Renderer* gl = setUp();
    if (!gl) {
        state.SkipWithError("no EGL context, or the demo forms are missing (build the assets)");
        return;
    }
    Scene* scene = Scene::create();
    fw::UIManager& m = fw::UIManager::getInstance();
    m.initUISystem(scene);
    Director::getInstance().replaceScene(scene);
    m.runWithFormByName("map_b", 0);
    for (int i = 0; i < 120; ++i) Director::getInstance().tick(1.f / 60);  // the entry actions end
    auto* home = m.getFormByName<qel::UIFormMainMenu_B>("map_b", 0);
    if (!home || !home->getWorldMap()) {
        state.SkipWithError("the home screen or its world map was not built");
        tearDown();
        return;
    }
    const bool dump = std::getenv("GD_BENCH_DUMP") != nullptr;
    // The form's widgets without the world map under them, then the whole frame.
    const bool mapShown = home->getWorldMap()->isVisible();
    home->getWorldMap()->setVisible(false);
    const FormFrame form = drawSubtree(*gl, home, dump);
    home->getWorldMap()->setVisible(mapShown);
    const FormFrame whole = drawSubtree(*gl, Director::getInstance().getRunningScene(), dump);
    double ms = 0;
    int frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Director::getInstance().tick(1.f / 60);
        glFinish();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    state.counters["form_commands"] = form.commands;
    state.counters["form_draw_calls_in_order"] = form.drawCallsInOrder;
    state.counters["form_draw_calls"] = form.drawCalls;
    state.counters["form_goal_ratio"] = double(form.drawCalls) / kGoalDrawCalls;
    state.counters["frame_commands"] = whole.commands;
    state.counters["frame_draw_calls_in_order"] = whole.drawCallsInOrder;
    state.counters["frame_draw_calls"] = whole.drawCalls;
    state.counters["frame_ms"] = frames ? ms / frames : 0;
    tearDown();
}
BENCHMARK(BM_HomeScreenDrawCalls)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
