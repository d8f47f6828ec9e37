// Text in a fresh process-like state (no glyph atlas, no font file read yet), on the off-screen GL ES 2
// backend at the host's 480x854: label creation and the first draw, timed in this thread's CPU time with
// the drawing finished (glFinish). "text_cpu_ms" leaves out what the same frame costs once its labels
// are made and drawn (the frame's own drawing: clearing and rasterising on the software renderer).
//   TitleLabels      - the title's labels as the form builds them (the version line, "fonts/arial.ttf"
//                      at 24, laid out once per setting the way the form's label widget sets it up).
//                      Goal: 4 ms, the whole title frame's budget ("goal_ratio" = time / 4 ms).
//   LabelsFirstDraw  - 1k, 10k and 100k glyphs of first-seen strings in labels of about 24 characters,
//                      created and drawn in one frame. Goal: the text's share of the frame within 4 ms
//                      per 1k glyphs ("goal_ratio" = text_cpu_ms / (4 ms x glyphs / 1k)).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "engine/text/FontAtlas.h"

using namespace engine;

namespace {
constexpr int kW = 480, kH = 854;
constexpr double kGoalMs = 4.0;
const char* const kTitleFont = "fonts/arial.ttf";

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

std::unique_ptr<Gles2Renderer> setUp() {
    FileUtils::getInstance().setSearchPaths({std::string(GD_ASSETS_DIR) + "/"});
    return Gles2Renderer::createOffscreen(kW, kH);
}

void drawFrame(Gles2Renderer& r, Node* root) {
    r.beginFrame(Mat4::orthographic(0, float(kW), 0, float(kH), -1024, 1024));
    root->visit(r, Mat4(), Node::kFlagTransformDirty);
    r.endFrame();
    glFinish();
}

// The drawing backend's own first use (its programs built, the software renderer's code for them
// compiled) is the host's before its title: one label drawn, then no atlas and no font file read.
void warmUpDrawing(Gles2Renderer& r) {
    RefPtr<Node> root(Node::create());
    if (Label* l = Label::createWithTTF("warm", "DejaVuSans.ttf", 24)) root->addChild(l);
    drawFrame(r, root.get());
    root.reset();
    AutoreleasePool::current().clear();
    FontAtlasCache::clear();
}

// The label widget's build: an empty label of the form's font and size, its settings one by one, then
// its text.
Label* formLabel(const std::string& text, float size) {
    Label* l = Label::createWithTTF(TTFConfig(kTitleFont, size), "", TextHAlignment::LEFT);
    if (!l) return nullptr;
    l->setAdditionalKerning(0);
    l->setLineSpacing(0);
    l->setTextColor(Color4B(0xB0, 0xB8, 0xD0, 0xFF));
    l->setString(text);
    return l;
}

struct FirstFrames {
    double ms = 0;      // label creation and the first frame
    double warmMs = 0;  // the same frame drawn again
};

// The benchmark's iterations, each from no atlas and no font file read: `build` makes the labels under
// the root (false: no font), then the frame is drawn; the frame drawn again is timed apart.
template <class Build>
FirstFrames firstFrames(benchmark::State& state, Gles2Renderer& r, Build build) {
    warmUpDrawing(r);
    FirstFrames f;
    for (auto _ : state) {
        state.PauseTiming();
        FontAtlasCache::clear();
        RefPtr<Node> root(Node::create());
        AutoreleasePool::current().clear();
        state.ResumeTiming();
        const double t0 = threadCpuMs();
        if (!build(root.get())) {
            state.SkipWithError("no title font (build the assets)");
            break;
        }
        drawFrame(r, root.get());
        f.ms += threadCpuMs() - t0;
        state.PauseTiming();
        const double t1 = threadCpuMs();
        drawFrame(r, root.get());
        f.warmMs += threadCpuMs() - t1;
        root.reset();
        AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
    const double n = state.iterations() ? double(state.iterations()) : 1;
    f.ms /= n;
    f.warmMs /= n;
    state.counters["cpu_ms"] = f.ms;
    state.counters["text_cpu_ms"] = f.ms - f.warmMs;
    FontAtlasCache::clear();
    return f;
}

void BM_TitleLabels(benchmark::State& state) {
    auto r = setUp();
    if (!r) {
        state.SkipWithError("no EGL context");
        return;
    }
    const FirstFrames f = firstFrames(state, *r, [](Node* root) {
        Label* version = formLabel("Ver:2.0.0", 24);
        if (!version) return false;
        version->setPosition(240, 40);
        root->addChild(version);
        return true;
    });
    state.counters["goal_ratio"] = f.ms / kGoalMs;
}
BENCHMARK(BM_TitleLabels)->Unit(benchmark::kMillisecond)->Iterations(40);

// Texts of about 24 characters, each a new string: words, numbers and signs.
std::vector<std::string> texts(int glyphs) {
    static const char* words[] = {"Level", "coins", "Gems!", "boost", "Moves:", "Stars", "x3", "bonus",
                                  "Daily", "GIFT",  "road",  "Sign-in", "(new)", "Quest", "energy", "+50%"};
    std::vector<std::string> out;
    int total = 0;
    for (int i = 0; total < glyphs; ++i) {
        std::string s = std::string(words[i % 16]) + " " + std::to_string(i * 7919 % 100000) + " " +
                        words[(i / 16 + 5) % 16] + " " + std::to_string(i);
        if (int(s.size()) > glyphs - total) s.resize(size_t(glyphs - total));
        total += int(s.size());
        out.push_back(std::move(s));
    }
    return out;
}

void BM_LabelsFirstDraw(benchmark::State& state) {
    const int glyphs = int(state.range(0));
    auto r = setUp();
    if (!r) {
        state.SkipWithError("no EGL context");
        return;
    }
    const std::vector<std::string> strings = texts(glyphs);
    const FirstFrames f = firstFrames(state, *r, [&](Node* root) {
        for (size_t i = 0; i < strings.size(); ++i) {
            Label* l = formLabel(strings[i], float(18 + 6 * (i % 3)));
            if (!l) return false;
            l->setPosition(float(20 + (i * 37) % 440), float(20 + (i * 53) % 814));
            root->addChild(l);
        }
        return true;
    });
    const double textMs = f.ms - f.warmMs;
    state.counters["ns_per_glyph"] = textMs * 1e6 / glyphs;
    state.counters["goal_ratio"] = textMs / (kGoalMs * glyphs / 1000.0);
}
BENCHMARK(BM_LabelsFirstDraw)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("glyphs")->Unit(benchmark::kMillisecond);

}  // namespace
