// The widgets: a pooled list of 1k, 10k and 100k rows scrolled from top to bottom over 600 frames
// (goal at 10k: at most 0.5 ms CPU a frame, the whole tick included, with the number of item nodes
// bounded by the rows that fit the view plus one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "UIFormWriter.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "qelCore/ui/widgets/UIWidgets.h"
#include "NullDirector.h"

namespace {
using namespace engine;

// Measures frame time while a pooled UIListView is scrolled from end to end. stageList() resets
// the shared director and manager, writes a form with one root and one list in memory, loads it
// with the real widget creaters and returns the list, or null if it was not built. The benchmark
// then switches the list to pool mode with two callbacks, one making an empty row node and one
// filling it for a row number, and moves the container before each tick.
fw::UIListView* stageList() {
    auto& d = gdbench::resetToNullRenderer();
    setLogLevel(LogLevel::Error);
    fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
    auto& m = fw::UIManager::getInstance();
    m.resetForTests();
    fw::addUIWidgetCreaters();
    fw::registerUIDefaultCreater();
    tools::UILayoutFile lf;
    tools::UIFormRecord form;
    form.name = "bench";
    tools::UIElementRecord root;
    root.name = "bench";
    tools::UIElementRecord list;
    list.name = "ls";
    list.values[5] = -1;
    list.values[9] = 60;
    list.values[10] = 100;
    list.values[11] = 600;
    // The scroll formula in the benchmark uses this same 1000 as the height of the view, so the
    // two must change together.
    list.values[12] = 1000;
    form.elements = {root, list};
    lf.forms.push_back(form);
    tools::UIControlFile cf;
    // Nine entries because the list's control below refers to index 8; the root uses index 0. The
    // values given there must match these kinds in number and order, twelve for the list with the
    // single 5 in seventh place.
    cf.schemas.resize(9);
    for (auto& s : cf.schemas) s.typeName = "T";
    cf.schemas[0].kinds = {2, 2, 2};
    cf.schemas[8].kinds = {2, 2, 2, 2, 2, 2, 5, 2, 2, 2, 2, 2};
    tools::UIControlSection sec;
    sec.form = "bench";
    sec.controls.push_back({"bench", 0, {{2, "", 0}, {2, "", -1}, {2, "", -1}}});
    sec.controls.push_back({"ls", 8, {{2, "", 0}, {2, "", -1}, {2, "", -1}, {2, "", 1}, {2, "", 0}, {2, "", 2},
                                      {5, "", 0}, {2, "", 1}, {2, "", 0}, {2, "", 0}, {2, "", 0}, {2, "", 0}}});
    cf.sections.push_back(sec);
    std::vector<uint8_t> lb, cb;
    std::string err;
    tools::writeUILayoutFile(lf, lb, err);
    tools::writeUIControlFile(cf, cb, err);
    m.loadLayout(lb.data(), lb.size(), "bench");
    m.loadControls(cb.data(), cb.size(), "bench");
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    m.initUISystem(scene);
    m.runWithFormByName("bench", 0);
    d.tick(1.f / 60);
    fw::UIBase* f = m.getCurrentForm(0);
    // The cast also gives null when "ls" is another kind of widget, so the caller needs just one
    // check.
    return f ? dynamic_cast<fw::UIListView*>(f->findChildByName("bench", "ls")) : nullptr;
}

void BM_PooledListScroll600Frames(benchmark::State& state) {
    const int rows = int(state.range(0));
    fw::UIListView* l = stageList();
    if (!l) {
        state.SkipWithError("the list was not built");
        return;
    }
    int filled = 0;
    l->setUseItemPoolMode(
        true, true, 1, rows,
        [] {
            Node* n = Node::create();
            n->setContentSize(Size(600, 80));
            if (Sprite* s = Sprite::create()) {
                s->setContentSize(Size(580, 70));
                n->addChild(s);
            }
            return n;
        },
        [&](Node* item, int row) {
            // Counts how often a row is filled, from the moment pool mode is set and not only
            // during the timed frames.
            ++filled;
            item->setTag(row);
        },
        0);
    Director& d = Director::getInstance();
    // Read after pool mode is set, since the length depends on the number of rows.
    const float L = l->getLengthOfListview();
    double frameSeconds = 0;
    int frames = 0, maxNodes = 0;
    for (auto _ : state) {
        for (int f = 0; f < 600; ++f) {
            // Top to bottom over the 600 frames.
            const float y = (1000 - L) + (L - 1000) * float(f) / 599.f;
            // y goes from 1000 - L at frame 0 to 0 at frame 599. With L = 80,000 that is about 132
            // points a frame; with L = 8,000,000 it is about 13,354, more than a whole view, so no
            // row stays visible from one frame to the next.
            l->getListView()->setInnerContainerPosition(Vec2(0, y));
            // Only the tick falls between the two clock reads. The position change above shows in
            // the benchmark's own time but not in ms_per_frame.
            const auto t0 = std::chrono::steady_clock::now();
            d.tick(1.f / 60);
            frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++frames;
            // The peak over all frames is kept, because the bound on pooled nodes has to hold at
            // every scroll position.
            maxNodes = std::max(maxNodes, l->getPoolItemNodeCount());
        }
    }
    // max(1, frames) avoids a division by zero when no frame was run.
    state.counters["ms_per_frame"] = frameSeconds * 1000.0 / std::max(1, frames);
    state.counters["item_nodes"] = maxNodes;
    state.counters["rows_filled_per_frame"] = double(filled) / std::max(1, frames);
}
BENCHMARK(BM_PooledListScroll600Frames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
