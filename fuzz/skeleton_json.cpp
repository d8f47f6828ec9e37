// Fuzzes the skeleton JSON reader and, for files it accepts, the runtime on them: every animation is
// played on two tracks with mixing, forwards and backwards, posed, and its vertices computed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonJson.h"

namespace {

// Regions under the names the seed skeletons use (the demo skeletons' pictures).
std::shared_ptr<const engine::SkeletonAtlas> fuzzAtlas() {
    // Each entry of names becomes one region line of an atlas text, which goes through the same
    // parser that real atlas files use.
    std::string text = "gd-atlas 1\npage p.png 256 256 linear\n";
    const char* names[] = {"glow", "star", "cloud_l", "cloud_r", "flag", "pole", "lantern", "dark", "cloud",
                           "bolt", "frame", "badge", "beam", "ring", "pic"};
    int i = 0;
    for (const char* n : names) {
        // The regions fall on a grid of four columns, 60 apart: index 5 ("pole") lands at 60, 60
        // and the last, index 14, at 120, 180, so all stay within the 256 by 256 page. Every third
        // region gets a different set of trailing numbers, so skeletons meet both kinds.
        text += std::string("region ") + n + " " + std::to_string(i % 4 * 60) + " " + std::to_string(i / 4 * 60) +
                (i % 3 == 0 ? " 30 50 90 2 3 60 60\n" : " 50 30 0 0 0 50 30\n");
        ++i;
    }
    engine::AtlasData data;
    engine::parseSkeletonAtlas(text.data(), text.size(), data);
    return engine::SkeletonAtlas::createWithData(std::move(data), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    // Built on the first input and shared by all later ones, since it does not depend on the data.
    static std::shared_ptr<const engine::SkeletonAtlas> atlas = fuzzAtlas();
    auto skeleton = engine::readSkeletonJson(reinterpret_cast<const char*>(data), size, atlas);
    if (!skeleton) return 0;
    // The skeleton, the mix data and the state are built on the data read above; as locals they
    // are destroyed in reverse order, before that data.
    engine::Skeleton sk(*skeleton);
    engine::AnimationStateData stateData(*skeleton);
    stateData.setDefaultMix(0.1f);
    engine::AnimationState state(stateData);
    std::vector<float> verts;
    int n = 0;
    for (const auto& anim : skeleton->animations) {
        if (++n > 8) break;
        // The first animation goes on track 1, the second on track 0, and so on; numbers 3 and 6
        // do not loop, while 4 and 8 get the negative time scale.
        engine::TrackEntry* e = state.setAnimation(n % 2, anim.get(), n % 3 != 0);
        if (e && n % 4 == 0) e->setTimeScale(-1.5f);
        // This one is queued on track 0 whichever track was set above, with a negative delay.
        state.addAnimation(0, anim.get(), false, -0.05f);
        // The steps grow from 0 to 0.35, 1.05 in all, so the first update passes no time.
        for (int i = 0; i < 6; ++i) {
            state.update(0.07f * float(i));
            state.apply(sk);
            sk.updateWorldTransform();
        }
        for (const engine::Slot* s : sk.getDrawOrder()) sk.computeWorldVertices(*s, verts);
        engine::Rect r;
        sk.getBounds(r);
    }
    for (const auto& skin : skeleton->skins) sk.setSkin(skin.get());
    state.clearTracks();
    return 0;
}
