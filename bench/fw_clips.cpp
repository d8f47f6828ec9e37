// Clip animation players: N players of 8 layers each stepping and drawing once per frame (the null
// renderer records the commands; "draw_calls" counts them after batching), and reading ".actor" files
// of growing size. Goal: 200 players in at most 1 ms of CPU per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ActorWriter.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullRenderer.h"
#include "qelCore/animation/ClipAniPlayer.h"
#include "qelCore/component/editorData/AnimationData.h"

namespace {

// An animation of 8-layer pictures over one sheet, one action of `sequences` sequences of 4 steps.
std::vector<uint8_t> clipBytes(int sequences) {
    tools::ActorBuilder b;
    const int image = b.image("bench.png");
    for (int c = 0; c < 8; ++c) b.clip(image, c * 16, 0, 16, 16);
    std::vector<tools::ActorSequence> seqs;
    for (int p = 0; p < 4; ++p) {
        std::vector<tools::ActorLayer> layers;
        for (int l = 0; l < 8; ++l) layers.push_back(tools::actorLayer((l + p) % 8, l * 6 - 24, p * 2 - 8, (l + p) % 8));
        b.picture(layers);
    }
    for (int s = 0; s < sequences; ++s) seqs.push_back(tools::actorSequence(s % 4, 4));
    for (size_t at = 0; at < seqs.size(); at += 255)
        b.action(std::vector<tools::ActorSequence>(seqs.begin() + long(at), seqs.begin() + long(std::min(seqs.size(), at + 255))));
    return b.bytes();
}

void BM_ClipPlayersFrame(benchmark::State& state) {
    auto& d = engine::Director::getInstance();
    d.reset();
    engine::TextureCache::getInstance().addTexture(engine::Texture2D::createWhite(128, 16), "vfs/bench.png");
    const std::vector<uint8_t> bytes = clipBytes(8);
    auto data = fw::AnimationData::createWithData(bytes.data(), bytes.size(), "bench");
    engine::Scene* scene = engine::Scene::create();
    d.runWithScene(scene);
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        fw::ClipAniPlayer* p =
            fw::ClipAniPlayer::createWithData(data, -1, 0, i % 8, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
        p->setPosition(float(40 + (i * 37) % 640), float(40 + (i * 53) % 1200));
        scene->addChild(p);
    }
    d.tick(1.f / 60);
    for (auto _ : state) d.tick(1.f / 60);
    const engine::RenderStats& stats = d.getRenderer()->stats();
    state.counters["draw_calls"] = stats.batches;
    state.counters["layer_commands"] = stats.commands;
    state.counters["players"] = n;
    d.reset();
    engine::TextureCache::getInstance().removeAllTextures();
}
BENCHMARK(BM_ClipPlayersFrame)->Arg(200)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ActorRead(benchmark::State& state) {
    const std::vector<uint8_t> bytes = clipBytes(int(state.range(0)));
    for (auto _ : state) {
        auto d = fw::AnimationData::createWithData(bytes.data(), bytes.size(), "bench");
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["sequences"] = double(state.range(0));
}
BENCHMARK(BM_ActorRead)->Arg(1000)->Arg(10000)->Arg(32000)->Unit(benchmark::kMicrosecond);

}  // namespace
