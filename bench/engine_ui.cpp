// A list view of N rows (each a layout with a coloured background and a label) scrolled every frame:
// the per-frame CPU time of a whole director tick on the null renderer (update, visit and command
// building of the rows inside the view), at 1k, 10k and 100k rows. Only the rows inside the view are
// visited, so the time should not grow with N. Goal: at most 0.3 ms a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;

static void BM_ListViewScrolledEveryFrame(benchmark::State& state) {
    const int rows = int(state.range(0));
    Director& d = Director::getInstance();
    d.reset();
    static_cast<NullRenderer*>(d.getRenderer())->setKeepFrames(false);
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    ListView* list = ListView::create();
    list->setContentSize(Size(720, 1280));
    list->setItemsMargin(4);
    list->setScrollBarEnabled(false);
    scene->addChild(list);  // held by the scene while the pool drains below
    for (int i = 0; i < rows; ++i) {
        Layout* row = Layout::create();
        row->setContentSize(Size(700, 96));
        row->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        row->setBackGroundColor(Color3B(uint8_t(40 + i % 80), 60, 120));
        if (Label* l = Label::createWithSystemFont("Row " + std::to_string(i), "Arial", 28)) {
            l->setPosition(350, 48);
            row->addChild(l);
        }
        list->pushBackCustomItem(row);
        if (i % 1000 == 999) AutoreleasePool::current().clear();
    }
    d.tick(1.f / 60);  // enters and lays out
    const float range = list->getInnerContainerSize().height - 1280;
    float y = -range;
    long frames = 0;
    size_t visited = 0;
    for (auto _ : state) {
        // A steady drag of 37 points a frame, wrapping at the end.
        y += 37;
        if (y > 0) y = -range;
        list->setInnerContainerPosition(Vec2(0, y));
        d.tick(1.f / 60);
        visited += list->getLastVisitedItemCount();
        ++frames;
    }
    state.counters["rows_visited_per_frame"] = frames ? double(visited) / double(frames) : 0;
    state.SetLabel(std::to_string(rows) + " rows");
    d.reset();
}
BENCHMARK(BM_ListViewScrolledEveryFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
