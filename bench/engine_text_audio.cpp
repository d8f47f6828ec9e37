// Label layout with the glyph atlas, and the device audio mixer.
//   LabelFirstLayout  - a 500-character text wrapped at 300 points, laid out with an empty glyph atlas
//                       (every glyph rendered by FreeType and packed into the atlas).
//   LabelRelayout     - the same label given the other of two 500-character texts, atlas warm.
//   MixerSecond       - 16 looping voices (44.1 kHz mono and stereo clips) mixed into one second of
//                       48 kHz stereo output, in 512-frame device buffers.
//   PlainSumSecond    - the baseline: the same sample count summed with a volume, no resampling.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/device/SdlAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/nodes/Label.h"
#include "engine/text/FontAtlas.h"

namespace {
using namespace engine;

std::string text500(int seed) {
    static const char* words[] = {"gem",   "cascade", "swap",  "glimmer", "deep", "board",  "combo",
                                  "chain", "crystal", "shard", "moves",   "star", "bonus",  "level"};
    std::string s;
    for (int i = 0; s.size() < 500; ++i) {
        s += words[(i * 7 + seed) % 14];
        s += (i % 9 == 8) ? ". " : " ";
    }
    s.resize(500);
    return s;
}

void BM_LabelFirstLayout(benchmark::State& state) {
    Director::getInstance().reset();
    FontAtlasCache::clear();
    const std::string text = text500(0);
    for (auto _ : state) {
        Label* l = Label::createWithTTF(text, "DejaVuSans.ttf", 24, Size(300, 0));
        if (!l) {
            state.SkipWithError("no font");
            break;
        }
        benchmark::DoNotOptimize(l->getStringNumLines());
        state.PauseTiming();
        AutoreleasePool::current().clear();
        FontAtlasCache::clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 500);
    AutoreleasePool::current().clear();
}
BENCHMARK(BM_LabelFirstLayout)->Unit(benchmark::kMillisecond);

void BM_LabelRelayout(benchmark::State& state) {
    Director::getInstance().reset();
    const std::string a = text500(0), b = text500(3);
    RefPtr<Label> l(Label::createWithTTF(a, "DejaVuSans.ttf", 24, Size(300, 0)));
    if (!l) {
        state.SkipWithError("no font");
        return;
    }
    l->setString(b);  // both texts' glyphs in the atlas
    bool flip = false;
    for (auto _ : state) {
        l->setString(flip ? a : b);
        flip = !flip;
        benchmark::DoNotOptimize(l->getStringNumLines());
    }
    state.SetItemsProcessed(state.iterations() * 500);
    l = nullptr;
    AutoreleasePool::current().clear();
}
BENCHMARK(BM_LabelRelayout)->Unit(benchmark::kMicrosecond);

constexpr int kVoices = 16;
constexpr int kOutRate = 48000;
constexpr int kBuffer = 512;

std::shared_ptr<AudioClip> clip(int channels, int seed) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = 44100;
    c->channels = channels;
    c->frames = 44100 / 2 + seed * 97;
    c->samples.resize(static_cast<size_t>(c->frames) * static_cast<size_t>(channels));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = static_cast<int16_t>((static_cast<int>(i) * (seed + 3) * 37) % 20000 - 10000);
    return c;
}

void BM_MixerSecond(benchmark::State& state) {
    SdlAudioBackend dev(false);
    for (int v = 0; v < kVoices; ++v) dev.startVoice(v + 1, clip(v % 2 + 1, v), true, 0.5f);
    std::vector<float> out(2 * kBuffer);
    for (auto _ : state) {
        for (int done = 0; done < kOutRate; done += kBuffer) dev.mix(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kOutRate * kVoices);  // voice-frames
}
BENCHMARK(BM_MixerSecond)->Unit(benchmark::kMillisecond);

void BM_PlainSumSecond(benchmark::State& state) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int v = 0; v < kVoices; ++v) clips.push_back(clip(2, v));
    std::vector<float> out(2 * kBuffer);
    for (auto _ : state) {
        size_t pos = 0;
        for (int done = 0; done < kOutRate; done += kBuffer) {
            std::fill(out.begin(), out.end(), 0.f);
            for (auto& c : clips) {
                const int16_t* s = c->samples.data();
                const size_t n = c->samples.size();
                for (size_t i = 0; i < out.size(); ++i) out[i] += 0.5f * static_cast<float>(s[(pos + i) % n]) / 32768.f;
            }
            pos += out.size();
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kOutRate * kVoices);
}
BENCHMARK(BM_PlainSumSecond)->Unit(benchmark::kMillisecond);

}  // namespace
