// Skeletons of 30 bones and 30 slots (one atlas page, two additive slots in the middle), each playing a
// looping animation that keys every bone: per frame every skeleton is updated (state, pose, world
// transforms) and drawn into the null renderer (draw submission). Goal: 100 skeletons in at most 1 ms
// per frame. Counters: the frame's draw calls after merging (one per page and blend-mode run) and the
// submitted commands; skeletons per second (items) stay flat as the count grows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "SkeletonAtlasWriter.h"
#include "SkeletonJsonWriter.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonNode.h"

using namespace engine;

namespace {

std::shared_ptr<const SkeletonData> makeData() {
    tools::SkeletonSpec s;
    s.name = "bench";
    tools::SkelAnimation anim;
    anim.name = "loop";
    tools::SkelSkin skin;
    skin.name = "default";
    std::vector<tools::AtlasPicture> pictures;
    for (int i = 0; i < 30; ++i) {
        tools::SkelBone b;
        b.name = "b" + std::to_string(i);
        if (i > 0) b.parent = "b" + std::to_string(i < 3 ? 0 : i - 3);  // three chains of ten
        b.x = i == 0 ? 0 : 12;
        b.rotation = float(i % 3) * 120;
        b.length = 12;
        s.bones.push_back(b);
        tools::SkelSlot sl;
        sl.name = "s" + std::to_string(i);
        sl.bone = b.name;
        sl.attachment = "r" + std::to_string(i % 6);
        if (i == 14 || i == 15) sl.blend = "additive";
        s.slots.push_back(sl);
        tools::SkelAttachment a;
        a.slot = sl.name;
        a.name = sl.attachment;
        a.width = 16;
        a.height = 10;
        skin.attachments.push_back(a);
        tools::SkelTimeline rot;
        rot.target = b.name;
        rot.kind = "rotate";
        tools::SkelKey k0, k1, k2;
        k0.time = 0;
        k0.curve.kind = "bezier";
        k0.curve.cx1 = 0.3f;
        k0.curve.cx2 = 0.7f;
        k1.time = 1;
        k1.x = 20;
        k1.curve = k0.curve;
        k2.time = 2;
        rot.keys = {k0, k1, k2};
        anim.timelines.push_back(rot);
        tools::SkelTimeline tr = rot;
        tr.kind = "translate";
        tr.keys[1].x = 3;
        tr.keys[1].y = 2;
        anim.timelines.push_back(tr);
    }
    for (int i = 0; i < 6; ++i)
        pictures.push_back({"r" + std::to_string(i), tools::Canvas(16, 10, 0xFFFFFFFF), false});
    s.skins = {skin};
    s.animations = {anim};
    tools::PackedAtlas packed;
    tools::packSkeletonAtlas(pictures, "bench", 256, 256, packed);
    std::vector<RefPtr<Texture2D>> tex;
    for (const auto& c : packed.pages) tex.emplace_back(Texture2D::createWithRawRGBA(c.rgba.data(), c.width, c.height, false));
    auto atlas = SkeletonAtlas::createWithData(packed.data, tex);
    const std::string json = tools::writeSkeletonJson(s);
    return readSkeletonJson(json.data(), json.size(), atlas);
}

void BM_SkeletonsUpdateAndDraw(benchmark::State& state) {
    static std::shared_ptr<const SkeletonData> data = makeData();
    const int count = int(state.range(0));
    NullRenderer renderer;
    renderer.setKeepFrames(false);
    RefPtr<Node> root(Node::create());
    std::vector<SkeletonNode*> nodes;
    for (int i = 0; i < count; ++i) {
        SkeletonNode* n = SkeletonNode::createWithData(data.get());
        n->setPosition(float(i % 20) * 30, float(i / 20) * 30);
        n->setAnimation(0, "loop", true)->setTrackTime(float(i) * 0.01f);
        root->addChild(n);
        nodes.push_back(n);
    }
    AutoreleasePool::current().clear();
    const Mat4 proj = Mat4::orthographic(0, 720, 0, 1280, -1024, 1024);
    for (auto _ : state) {
        for (SkeletonNode* n : nodes) n->update(1.f / 60);
        renderer.beginFrame(proj);
        root->visit(renderer, Mat4(), 0);
        renderer.endFrame();
    }
    state.counters["draw_calls"] = renderer.stats().batches;
    state.counters["commands"] = renderer.stats().commands;
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

}  // namespace

BENCHMARK(BM_SkeletonsUpdateAndDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
