// A clip animation file (".actor") from arbitrary bytes: the game's reader and its lookups; a file the
// reader accepts and the dump can print must compile back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ClipSource.h"
#include "engine/base/Log.h"
#include "qelCore/component/editorData/AnimationData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    auto d = fw::AnimationData::createWithData(data, size, "fuzz.actor");
    if (!d) return 0;
    // Every lookup stays inside the tables, for actions and sequences in and out of range.
    for (int a = -1; a <= d->actionCount; ++a)
        for (int s = -1; s <= d->getSequenceCount(a); ++s) {
            (void)d->getCollisionBox(a, s);
            (void)d->getAttackBox(a, s);
            (void)d->getKeyFrameBaseData(a, s, 1);
            (void)d->getKeyFrameCustomZoneData(a, s, 0);
            const int q = d->sequenceIndex(a, s);
            if (q >= 0) {
                const int pic = d->sequencePictures[size_t(q)];
                if (pic < 0 || pic >= d->pictureCount) __builtin_trap();
                for (int l = 0; l < d->pictureLayerCounts[size_t(pic)]; ++l) {
                    const size_t layer = size_t(d->pictureFirstLayers[size_t(pic)]) + size_t(l);
                    if (layer >= size_t(d->layerCount)) __builtin_trap();
                    const size_t clip = d->layerClips[layer];
                    if (clip >= size_t(d->clipCount) || d->clipImages[clip] < 0 || d->clipImages[clip] >= d->imageCount)
                        __builtin_trap();
                }
            }
        }
    std::vector<uint8_t> bytes(data, data + size), again;
    std::string json, error;
    if (tools::dumpClip(bytes, json, error)) {
        if (!tools::compileClipSource(json, "fuzz", again, error) || again != bytes) __builtin_trap();
    }
    return 0;
}
