/*
 * Decodes a binary animation file into parallel tables that refer to each other by index: an
 * action covers a run of sequences, a sequence shows a picture, a picture covers a run of layers,
 * and a layer names a clip of an image and possibly an effect. initWithStream reads the sections
 * strictly in file order, checks counts against the bytes left, and checks cross references once
 * the table they point into is known. The queries turn an action and a sequence within it into one
 * file-wide sequence index and look up key-frame values or boxes with it. They rely on those load
 * checks and answer bad arguments with a neutral value.
 */
#include "qelCore/component/editorData/AnimationData.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/file/FileEncryptManager.h"

namespace fw {

namespace {

// True when `count` records of `recordSize` bytes can still be read.
bool fits(const InputStream& in, uint64_t count, uint64_t recordSize) {
    // The product is 64-bit, so large counts cannot wrap. Callers test signed counts for negative
    // values first, since the cast would make them huge. Where a section has a fixed tail, they
    // pass the whole byte total with a record size of 1.
    return count * recordSize <= in.remaining();
}

// Returned by reference for boxes that do not exist, so it has to outlive the calls.
const engine::Rect kEmptyRect;

}  // namespace

// Marks a missing zone. The sizes of stored zones are not checked at load, so
// isKeyFrameCustomZoneDataExist is the sure test, not a comparison with this value.
const engine::Rect& AnimationData::absentRect() {
    static const engine::Rect r(-1.f, -1.f, -1.f, -1.f);
    return r;
}

// Returns null on failure and drops the partly filled object with it. The reason string is local,
// so the caller learns only that the load failed.
std::shared_ptr<AnimationData> AnimationData::createWithFileName(const std::string& path) {
    InputStream in(path);
    if (in.invalid()) {
        engine::logError("LoadFile :%s Failed! (missing or unreadable)", path.c_str());
        return nullptr;
    }
    auto data = std::make_shared<AnimationData>();
    std::string reason;
    if (!data->initWithStream(in, reason, path)) return nullptr;
    return data;
}

// Same path as for a file, but over bytes in memory; `where` only names the source in failure
// messages.
std::shared_ptr<AnimationData> AnimationData::createWithData(const unsigned char* bytes, size_t size,
                                                            const std::string& where) {
    InputStream in(bytes, static_cast<unsigned long>(size));
    auto data = std::make_shared<AnimationData>();
    std::string reason;
    if (!data->initWithStream(in, reason, where)) return nullptr;
    return data;
}

// The object is first reset to a new one, because images, effects and key-frame maps are filled by
// adding and maxLayerCount only grows. On false the tables hold whatever was read up to that
// point, so the object should not be used. The order of reads is the file format: a field skipped
// or moved shifts everything after it.
bool AnimationData::initWithStream(InputStream& in, std::string& reason, const std::string& where) {
    const std::string failed = "LoadFile :" + where + " Failed!";
    const GlobleConfig& config = GlobleConfig::getInstance();
    *this = AnimationData();
    auto truncated = [&](const char* section) {
        return GD_FAIL_KEEP(failed, &reason, "truncated in the %s", section);
    };

    // images
    header = in.ReadInt8();
    imageCount = in.ReadUInt8();
    // Image records vary in length, so there is no size check up front; the stream is tested after
    // each string instead.
    for (int i = 0; i < imageCount; ++i) {
        std::string image = in.ReadStringUTF8();
        int suits = in.ReadInt8();
        if (in.failed()) return truncated("images");
        // Names come from the file and are turned into paths below, so one that is not relative to
        // the package refuses the whole file.
        if (!FileEncryptManager::isPackageRelativePath(image))
            return GD_FAIL_KEEP(failed, &reason, "image %d name \"%s\" leaves the assets", i, image.c_str());
        if (suits < 0)
            return GD_FAIL_KEEP(failed, &reason, "image %d has a negative suit count %d", i, suits);
        std::vector<std::string> paths;
        for (int s = 0; s < suits; ++s) {
            std::string suit = in.ReadStringUTF8();
            if (in.failed()) return truncated("images");
            if (!FileEncryptManager::isPackageRelativePath(suit))
                return GD_FAIL_KEEP(failed, &reason, "image %d suit \"%s\" leaves the assets", i,
                                    suit.c_str());
            // Suit names get the extension added here, while image names are used as they stand in
            // the file.
            paths.push_back(config.getAnimationImagePath(suit + ".png"));
        }
        // The path must be built before the next line moves the name away. The three lists grow
        // together, so one image index serves them all.
        imagePaths.push_back(config.getAnimationImagePath(image));
        imageNames.push_back(std::move(image));
        suitPaths.push_back(std::move(paths));
    }

    // clips
    clipCount = in.ReadJUInt16();
    // A clip takes 9 bytes: 1 for the image index and four 2-byte values. 10 clips need 90 bytes,
    // and passing this test means the loop cannot run out of input.
    if (in.failed() || !fits(in, uint64_t(clipCount), 9)) return truncated("clips");
    clipImages.resize(size_t(clipCount));
    clipRects.resize(size_t(clipCount));
    for (int c = 0; c < clipCount; ++c) {
        clipImages[size_t(c)] = in.ReadInt8();
        const float x = in.ReadJInt16(), y = in.ReadJInt16(), w = in.ReadJInt16(), h = in.ReadJInt16();
        // The images are already known, so the index is checked at once and users of the clip need
        // no test of their own.
        if (clipImages[size_t(c)] < 0 || clipImages[size_t(c)] >= imageCount)
            return GD_FAIL_KEEP(failed, &reason, "clip %d names image %d of %d", c, clipImages[size_t(c)],
                                imageCount);
        if (w < 0 || h < 0) return GD_FAIL_KEEP(failed, &reason, "clip %d has a negative size", c);
        clipRects[size_t(c)] = engine::Rect(x, y, w, h);
    }

    // reserved blocks A and B
    reservedCountA = in.ReadJInt16();
    // Block A holds n bytes and then n + 1 two-byte entries, 3n + 2 in all: n = 4 gives 4 + 10 =
    // 14, the amount skipped below. Only the count is kept, but the skip must be exact for the
    // next section to line up.
    if (in.failed() || reservedCountA < 0 || !fits(in, uint64_t(reservedCountA) * 3 + 2, 1))
        return GD_FAIL_KEEP(failed, &reason, "reserved block A (%d) does not fit", reservedCountA);
    in.Skip(reservedCountA + 2 * (reservedCountA + 1));
    reservedCountB = in.ReadJInt16();
    if (in.failed() || reservedCountB < 0 || !fits(in, uint64_t(reservedCountB), 4))
        return GD_FAIL_KEEP(failed, &reason, "reserved block B (%d) does not fit", reservedCountB);
    in.Skip(4 * reservedCountB);

    // pictures
    pictureCount = in.ReadJUInt16();
    // Each picture takes 5 bytes: two box indices, a layer count and a 2-byte first layer. The
    // extra 2 are for the one additional first-layer entry, so 3 pictures need 17 bytes.
    if (in.failed() || !fits(in, uint64_t(pictureCount) * 5 + 2, 1)) return truncated("pictures");
    // Two entries for each picture: the collision box index at 2p and the attack box index at 2p +
    // 1, as boxOf reads them.
    pictureBoxes.resize(size_t(pictureCount) * 2);
    in.read(pictureBoxes.data(), pictureCount * 2);
    pictureLayerCounts.resize(size_t(pictureCount));
    in.read(pictureLayerCounts.data(), pictureCount);
    // The file has one entry more than there are pictures. It must be read to stay in step, though
    // the range check below uses the layer counts and not the difference of neighbouring entries.
    pictureFirstLayers.resize(size_t(pictureCount) + 1);
    for (uint16_t& f : pictureFirstLayers) f = in.ReadJUInt16();
    for (uint8_t n : pictureLayerCounts) maxLayerCount = std::max(maxLayerCount, int(n));

    // layers
    layerCount = in.ReadJUInt16();
    // 15 bytes a layer: 1 for the transform and seven 2-byte values.
    if (in.failed() || !fits(in, uint64_t(layerCount), 15)) return truncated("layers");
    layerTransforms.resize(size_t(layerCount));
    layerClips.resize(size_t(layerCount));
    layerPositions.resize(size_t(layerCount));
    layerReserved1.resize(size_t(layerCount));
    layerReserved2.resize(size_t(layerCount));
    layerEffects.resize(size_t(layerCount));
    layerReserved3.resize(size_t(layerCount));
    for (size_t l = 0; l < size_t(layerCount); ++l) {
        layerTransforms[l] = in.ReadInt8();
        layerClips[l] = in.ReadJUInt16();
        const int16_t x = in.ReadJInt16(), y = in.ReadJInt16();
        // The sign of y is flipped while loading, so (10, 20) in the file is kept as (10, -20).
        // Clip rectangles and boxes keep y as stored.
        layerPositions[l] = engine::Vec2(float(x), -float(y));
        layerReserved1[l] = in.ReadJInt16();
        layerReserved2[l] = in.ReadJInt16();
        layerEffects[l] = in.ReadJInt16();
        layerReserved3[l] = in.ReadJInt16();
        // The clip index is unsigned, so only the upper end needs a test. The effect index has to
        // wait, since the effects come last in the file.
        if (layerClips[l] >= clipCount)
            return GD_FAIL_KEEP(failed, &reason, "layer %zu names clip %d of %d", l, int(layerClips[l]),
                                clipCount);
    }
    // This can only run now that the layer count is known. First layer 5 with 3 layers uses layers
    // 5 to 7 and needs a layer count of at least 8.
    for (int p = 0; p < pictureCount; ++p) {
        if (int(pictureFirstLayers[size_t(p)]) + pictureLayerCounts[size_t(p)] > layerCount)
            return GD_FAIL_KEEP(failed, &reason, "picture %d layers %d+%d pass the %d layers", p,
                                int(pictureFirstLayers[size_t(p)]), int(pictureLayerCounts[size_t(p)]),
                                layerCount);
    }

    // actions
    actionCount = in.ReadJInt16();
    // 4 bytes an action (a reserved byte, a sequence count and a 2-byte first sequence), plus 2
    // for the additional first-sequence entry.
    if (in.failed() || actionCount < 0 || !fits(in, uint64_t(actionCount) * 4 + 2, 1))
        return GD_FAIL_KEEP(failed, &reason, "action count %d does not fit", actionCount);
    actionReserved.resize(size_t(actionCount));
    in.read(actionReserved.data(), actionCount);
    actionSequenceCounts.resize(size_t(actionCount));
    in.read(actionSequenceCounts.data(), actionCount);
    actionFirstSequences.resize(size_t(actionCount) + 1);
    for (int16_t& f : actionFirstSequences) f = in.ReadJInt16();

    // sequences
    sequenceCount = in.ReadJInt16();
    // 21 is the size of a sequence without custom values or zones: four 2-byte base values, a
    // 1-byte duration, four more 2-byte values and two 2-byte counts. The variable parts are
    // checked again when their counts are read.
    if (in.failed() || sequenceCount < 0 || !fits(in, uint64_t(sequenceCount), 21))
        return GD_FAIL_KEEP(failed, &reason, "sequence count %d does not fit", sequenceCount);
    sequenceDurations.resize(size_t(sequenceCount));
    sequencePictures.resize(size_t(sequenceCount));
    sequenceSounds.resize(size_t(sequenceCount));
    sequenceReserved4.resize(size_t(sequenceCount));
    sequenceReserved5.resize(size_t(sequenceCount));
    hasKeyFrame.assign(size_t(sequenceCount), false);
    for (int s = 0; s < sequenceCount; ++s) {
        const size_t i = size_t(s);
        bool any = false;
        for (int t = 0; t < 4; ++t) {
            const int16_t v = in.ReadJInt16();
            // A zero base value is not stored. The getter returns 0 for it anyway, and
            // isKeyFrameBaseDataExist reports it as absent.
            if (v != 0) {
                keyFrameBase[keyFrameKey(s, t)] = v;
                any = true;
            }
        }
        sequenceDurations[i] = in.ReadUInt8();
        sequencePictures[i] = in.ReadJInt16();
        sequenceSounds[i] = in.ReadJInt16();
        sequenceReserved4[i] = in.ReadJInt16();
        sequenceReserved5[i] = in.ReadJInt16();
        const int customs = in.ReadJInt16();
        if (in.failed() || customs < 0 || !fits(in, uint64_t(customs), 4))
            return GD_FAIL_KEEP(failed, &reason, "sequence %d custom values (%d) do not fit", s, customs);
        for (int c = 0; c < customs; ++c) {
            const int16_t id = in.ReadJInt16();
            // Unlike base values, a custom value of 0 is stored and counts as present. If an id
            // occurs twice in a sequence, the later value replaces the earlier; the same goes for
            // zones.
            keyFrameCustom[keyFrameKey(s, id)] = in.ReadJInt16();
        }
        const int zones = in.ReadJInt16();
        if (in.failed() || zones < 0 || !fits(in, uint64_t(zones), 10))
            return GD_FAIL_KEEP(failed, &reason, "sequence %d zones (%d) do not fit", s, zones);
        for (int z = 0; z < zones; ++z) {
            const int16_t id = in.ReadJInt16();
            const float x = in.ReadJInt16(), y = in.ReadJInt16(), w = in.ReadJInt16(), h = in.ReadJInt16();
            keyFrameZones[keyFrameKey(s, id)] = engine::Rect(x, y, w, h);
        }
        hasKeyFrame[i] = any || customs > 0 || zones > 0;
        // boxOf and other users index the pictures with this value, so it must name an existing
        // one.
        if (sequencePictures[i] < 0 || sequencePictures[i] >= pictureCount)
            return GD_FAIL_KEEP(failed, &reason, "sequence %d shows picture %d of %d", s, sequencePictures[i],
                                pictureCount);
    }
    // sequenceIndex adds the first sequence and the offset without a further test, so the whole
    // run must lie inside the table. First 2 with 3 sequences covers 2, 3 and 4 and passes when
    // there are 5.
    for (int a = 0; a < actionCount; ++a) {
        const int first = actionFirstSequences[size_t(a)];
        if (first < 0 || first + actionSequenceCounts[size_t(a)] > sequenceCount)
            return GD_FAIL_KEEP(failed, &reason, "action %d sequences %d+%d pass the %d sequences", a, first,
                                int(actionSequenceCounts[size_t(a)]), sequenceCount);
    }

    // boxes
    const int collisions = in.ReadJInt16();
    const int attacks = in.ReadJInt16();
    if (in.failed() || collisions < 0 || attacks < 0 || !fits(in, uint64_t(collisions) + uint64_t(attacks), 8))
        return GD_FAIL_KEEP(failed, &reason, "box counts %d/%d do not fit", collisions, attacks);
    auto readBoxes = [&](std::vector<engine::Rect>& out, int n) {
        out.resize(size_t(n));
        for (engine::Rect& r : out) {
            // Boxes are stored as left, top, right and bottom edges, unlike clips and zones, which
            // store a size: 10, 20, 50, 80 becomes a box at (10, 20) of 40 by 60.
            const float l = in.ReadJInt16(), t = in.ReadJInt16(), rr = in.ReadJInt16(), b = in.ReadJInt16();
            r = engine::Rect(l, t, rr - l, b - t);
        }
    };
    readBoxes(collisionBoxes, collisions);
    readBoxes(attackBoxes, attacks);

    // reserved block C
    const int reserved = in.ReadJInt16();
    if (in.failed() || reserved < 0 || !fits(in, uint64_t(reserved), 5))
        return GD_FAIL_KEEP(failed, &reason, "reserved block C (%d) does not fit", reserved);
    // Kept as raw bytes, 5 for each entry, without interpretation.
    reservedC.resize(size_t(reserved) * 5);
    in.read(reservedC.data(), reserved * 5);

    // layer effects
    effectCount = in.ReadJInt16();
    // 14 bytes an effect: a 2-byte rotation, two 4-byte scales and a 4-byte colour.
    if (in.failed() || effectCount < 0 || !fits(in, uint64_t(effectCount), 14))
        return GD_FAIL_KEEP(failed, &reason, "effect count %d does not fit", effectCount);
    for (int e = 0; e < effectCount; ++e) {
        effectRotations.push_back(in.ReadJInt16());
        // Scales are stored in hundredths, so 150 becomes 1.5.
        effectScaleX.push_back(float(in.ReadJInt32()) / 100.f);
        effectScaleY.push_back(float(in.ReadJInt32()) / 100.f);
        const uint32_t argb = in.ReadJUInt32();
        // Alpha is the top byte, then red, green and blue: 0x80FF4000 gives alpha 128 and colour
        // (255, 64, 0). The casts cut off the higher bits.
        effectAlphas.push_back(uint8_t(argb >> 24));
        effectColors.emplace_back(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
    }
    for (size_t l = 0; l < size_t(layerCount); ++l) {
        // -1 is accepted although it is no index into the effect tables, so code that draws a
        // layer must test for it before looking up an effect.
        if (layerEffects[l] < -1 || layerEffects[l] >= effectCount)
            return GD_FAIL_KEEP(failed, &reason, "layer %zu names effect %d of %d", l, layerEffects[l],
                                effectCount);
    }
    if (in.failed()) return truncated("file");
    return true;
}

// Turns a sequence number within an action into the file-wide index, or -1 when either argument is
// out of range. With first sequence 10 and 4 sequences, 2 gives 12 and 4 gives -1.
int AnimationData::sequenceIndex(int action, int sequence) const {
    if (action < 0 || action >= actionCount) return -1;
    if (sequence < 0 || sequence >= actionSequenceCounts[size_t(action)]) return -1;
    return actionFirstSequences[size_t(action)] + sequence;
}

int AnimationData::getSequenceCount(int action) const {
    if (action < 0 || action >= actionCount) return 0;
    return actionSequenceCounts[size_t(action)];
}

int16_t AnimationData::getKeyFrameBaseData(int action, int sequence, KeyFrameBaseType type) const {
    const int s = sequenceIndex(action, sequence);
    if (s < 0) return 0;
    auto it = keyFrameBase.find(keyFrameKey(s, type));
    return it == keyFrameBase.end() ? int16_t(0) : it->second;
}

// 0 is returned for a bad position, for a missing id and for a stored 0; isKeyFrameCustomDataExist
// separates the last case from the others.
int16_t AnimationData::getKeyFrameCustomData(int action, int sequence, int id) const {
    const int s = sequenceIndex(action, sequence);
    if (s < 0) return 0;
    auto it = keyFrameCustom.find(keyFrameKey(s, id));
    return it == keyFrameCustom.end() ? int16_t(0) : it->second;
}

const engine::Rect& AnimationData::getKeyFrameCustomZoneData(int action, int sequence, int id) const {
    const int s = sequenceIndex(action, sequence);
    if (s < 0) return absentRect();
    auto it = keyFrameZones.find(keyFrameKey(s, id));
    return it == keyFrameZones.end() ? absentRect() : it->second;
}

bool AnimationData::isKeyFrameBaseDataExist(int action, int sequence, KeyFrameBaseType type) const {
    const int s = sequenceIndex(action, sequence);
    return s >= 0 && keyFrameBase.count(keyFrameKey(s, type)) != 0;
}

bool AnimationData::isKeyFrameCustomDataExist(int action, int sequence, int id) const {
    const int s = sequenceIndex(action, sequence);
    return s >= 0 && id >= 0 && keyFrameCustom.count(keyFrameKey(s, id)) != 0;
}

bool AnimationData::isKeyFrameCustomZoneDataExist(int action, int sequence, int id) const {
    const int s = sequenceIndex(action, sequence);
    return s >= 0 && keyFrameZones.count(keyFrameKey(s, id)) != 0;
}

// The two kinds of bad argument differ: an action out of range falls back to picture 0, while a
// valid action with a bad sequence gives the empty rectangle. `which` is 0 for the collision box
// and 1 for the attack box.
const engine::Rect& AnimationData::boxOf(int action, int sequence, int which) const {
    int picture = 0;
    if (action >= 0 && action < actionCount) {
        const int s = sequenceIndex(action, sequence);
        if (s < 0) return kEmptyRect;
        picture = sequencePictures[size_t(s)];
    }
    // Still needed for the fallback, as picture 0 does not exist when the file has no pictures.
    if (picture < 0 || picture >= pictureCount) return kEmptyRect;
    const size_t box = pictureBoxes[size_t(picture) * 2 + size_t(which)];
    const std::vector<engine::Rect>& boxes = which == 0 ? collisionBoxes : attackBoxes;
    // Box indices are not checked while loading, so an index past the list is legal and means no
    // box: index 255 with 3 boxes gives the empty rectangle.
    return box < boxes.size() ? boxes[box] : kEmptyRect;
}

const engine::Rect& AnimationData::getCollisionBox(int action, int sequence) const { return boxOf(action, sequence, 0); }
const engine::Rect& AnimationData::getAttackBox(int action, int sequence) const { return boxOf(action, sequence, 1); }

}  // namespace fw
