// The UI framework: building the largest demo form ("battleui_b" by element count is matched against the
// others at start-up) 100 times over (goal: under 2 ms a build), a frame with 5 stacked pop-ups (goal:
// under 1 ms CPU), and, where the size can grow, building and reading forms of 1k, 10k and 100k
// elements in all. Every widget type gets a stand-in that places itself from the layout (the real widget classes
// come with their own costs).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "UIFormWriter.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "NullDirector.h"

namespace {
using namespace engine;

// Times fw::UIManager building forms and running frames, and fw::UILayoutData reading form files.
// stage() resets the shared director and manager, registers Placed for every control type and
// opens a scene, so it has to come before any form data is loaded into the manager. Placed only
// takes its name and its place from the layout, which keeps real widget costs out of the build
// times. The demo benchmarks then use loadDemo(), while the growing ones use bytes made by
// writeBigForms().
class Placed : public fw::UIBase {
public:
    Placed(const std::string& form, const std::string& control, const fw::UISourceControlData&) {
        setUIElementName(form, control);
        placeFromLayout();
    }
};

fw::UIManager& stage() {
    auto& d = gdbench::resetToNullRenderer();
    setLogLevel(LogLevel::Error);
    fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
    auto& m = fw::UIManager::getInstance();
    m.resetForTests();
    // Covers every type index below the count, so whatever type a form names, the creater used is
    // the one for Placed.
    for (int t = 0; t < fw::kUISourceControlTypeCount; ++t) m.registerUIControlCreateFunc(t, fw::makeUIControlCreater<Placed>());
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    m.initUISystem(scene);
    // One frame is run here so that the new scene's first tick is not part of a measurement.
    d.tick(1.f / 60);
    return m;
}

void loadDemo(fw::UIManager& m) {
    // The action data sits in singletons that stage() does not reset, so once per process is
    // enough. The form files below are loaded on every call, because stage() has reset the
    // manager.
    static bool actions = [] {
        fw::TavoActionCreater::getInstance().init();
        return fw::TavoActionDataManager::getInstance().initWithFile(std::string(GD_ASSETS_DIR) + "/gameaction.bin");
    }();
    (void)actions;
    // The control file is not read if the layout fails. A failure is only logged, and the caller
    // goes on with whatever was loaded.
    if (!m.initUIDataWithFile(std::string(GD_ASSETS_DIR) + "/UI/uiform.bin") ||
        !m.initUIControlDataWithFile(std::string(GD_ASSETS_DIR) + "/UI/uicontrol.bin"))
        logError("bench: the demo forms are missing (build the assets)");
}

std::string largestDemoForm(fw::UIManager& m) {
    std::string best;
    size_t most = 0;
    for (const std::string& f : m.getFormNames()) {
        const fw::UIControlMap* c = m.getFormControls(f);
        // With equal sizes the first form in name-list order stays, because the comparison is
        // strict. Forms without controls are passed over, and with no forms at all the result is
        // an empty name.
        if (c && c->size() > most) {
            most = c->size();
            best = f;
        }
    }
    return best;
}

void BM_BuildLargestDemoForm(benchmark::State& state) {
    fw::UIManager& m = stage();
    loadDemo(m);
    const std::string name = largestDemoForm(m);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            fw::UIBase* form = m.createFormByName(name, true);
            benchmark::DoNotOptimize(form);
        }
        state.PauseTiming();
        // Frees what the 100 builds left in the autorelease pool while the clock is stopped, so
        // destruction does not count as build time.
        AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
    state.SetLabel(name + ", 100 builds an iteration");
    // The rate is 100 x iterations / time, and kInvert turns it into time per build: one iteration
    // of 0.15 s gives 0.0015 s, printed as 1.5m.
    state.counters["ms_per_build"] = benchmark::Counter(100, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildLargestDemoForm)->Unit(benchmark::kMillisecond);

void BM_FrameWithFiveStackedPopUps(benchmark::State& state) {
    fw::UIManager& m = stage();
    loadDemo(m);
    // The second argument is true only for "goal", the first one opened; the other four pass
    // false.
    for (const char* n : {"goal", "option_2", "more_5", "win_b", "mail_get"}) m.popUpFormByName(n, n[0] == 'g');
    auto& d = Director::getInstance();
    for (int i = 0; i < 60; ++i) d.tick(1.f / 60);  // enter actions and the blur's fade-in are over
    if (m.popUpFormStack.size() != 5 || !d.getRunningScene()) state.SkipWithError("the pop-ups are not up");
    size_t nodes = 0;
    // A std::function rather than auto, because the lambda has to call itself by name. It counts
    // the scene node as well and runs before the timed loop.
    std::function<void(Node*)> count = [&](Node* n) {
        ++nodes;
        for (Node* c : n->getChildren()) count(c);
    };
    count(d.getRunningScene());
    for (auto _ : state) d.tick(1.f / 60);
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_FrameWithFiveStackedPopUps)->Unit(benchmark::kMicrosecond);

// n elements in forms of at most 25,000 (a form's element count is a 16-bit number): "big0", "big1", ...
// each with 100 top-level groups and the rest spread below them.
int writeBigForms(int n, std::vector<uint8_t>& layout, std::vector<uint8_t>& controls) {
    tools::UILayoutFile lf;
    tools::UIControlFile cf;
    cf.schemas = {{"Box", {2, 2, 2}}};
    int forms = 0;
    // 100,000 elements make four forms of 25,000, and 1,000 make a single form of 1,000.
    for (int left = n; left > 0; left -= 25000, ++forms) {
        const int count = left < 25000 ? left : 25000;
        tools::UIFormRecord f;
        f.name = "big" + std::to_string(forms);
        tools::UIControlSection s;
        s.form = f.name;
        // Element 0 is the root and carries the form's name. It is part of count, which is why the
        // loop below starts at 1 and the forms add up to exactly n.
        f.elements.resize(1);
        f.elements[0].name = f.name;
        s.controls.push_back({f.name, 0, {}});
        for (int i = 1; i < count; ++i) {
            tools::UIElementRecord e;
            e.name = "e" + std::to_string(i);
            // e1 to e100 have no named parent; later ones are dealt out among them, so e101 goes
            // under e2, e200 under e1 and e250 under e51. A parent thus comes before its children
            // in the list, and nesting stays shallow at any size.
            e.parent = i <= 100 ? "" : "e" + std::to_string(1 + i % 100);
            e.values[5] = 1 | 8;
            // The remainders stay below 700 and 1200, so the casts to 16 bits lose nothing even
            // for i near 25,000.
            e.values[9] = static_cast<int16_t>(i % 700);
            e.values[10] = static_cast<int16_t>(i % 1200);
            e.values[11] = e.values[12] = 20;
            f.elements.push_back(e);
            // Controls carry the same names as the elements, and the three values match the three
            // kinds of the "Box" schema at index 0.
            s.controls.push_back({e.name, 0, {{2, "", 0}, {2, "", -1}, {2, "", -1}}});
        }
        lf.forms.push_back(f);
        cf.sections.push_back(s);
    }
    std::string error;
    if (!tools::writeUILayoutFile(lf, layout, error) || !tools::writeUIControlFile(cf, controls, error))
        logError("bench: %s", error.c_str());
    return forms;
}

void BM_ReadFormFiles(benchmark::State& state) {
    std::vector<uint8_t> layout, controls;
    writeBigForms(static_cast<int>(state.range(0)), layout, controls);
    setLogLevel(LogLevel::Error);
    for (auto _ : state) {
        // A new object on each pass, so loading starts from empty. The controls are read after the
        // layout, and not at all if the layout is refused.
        fw::UILayoutData d;
        const bool ok = d.loadLayout(layout.data(), layout.size(), "uiform.bin") &&
                        d.loadControls(controls.data(), controls.size(), "uicontrol.bin");
        if (!ok) state.SkipWithError("the files were refused");
        // "big0" exists at every size, so the same lookup works for all three arguments.
        benchmark::DoNotOptimize(d.getFormTree("big0"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadFormFiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildForm(benchmark::State& state) {
    fw::UIManager& m = stage();
    std::vector<uint8_t> layout, controls;
    const int forms = writeBigForms(static_cast<int>(state.range(0)), layout, controls);
    if (!m.loadLayout(layout.data(), layout.size(), "uiform.bin") ||
        !m.loadControls(controls.data(), controls.size(), "uicontrol.bin"))
        state.SkipWithError("the files were refused");
    for (auto _ : state) {
        // Builds every generated form, "big0" to "big3" for 100,000, so that one pass handles the
        // full element count reported as items.
        for (int f = 0; f < forms; ++f) {
            fw::UIBase* form = m.createFormByName("big" + std::to_string(f), true);
            if (!form) state.SkipWithError("no form built");
            benchmark::DoNotOptimize(form);
        }
        state.PauseTiming();
        AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildForm)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
