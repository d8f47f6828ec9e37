/*
 * Parses the binary sound and action records that accompany a skeletal animation and joins them to
 * its loaded skeleton. Bytes go through SpFile::read into a plain SpFile, and only a fully read
 * one reaches apply, which turns the sounds into timelines on the skeleton's animations and the
 * actions into lookup tables. Each timeline then plays, through applyWindow, the frames that an
 * update passed. The skeleton has to be set before records are added, since the sounds attach to
 * its animations.
 */
#include "qelCore/component/editorData/SpineAnimationData.h"

#include <algorithm>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/SkeletonJson.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"

namespace fw {

namespace {

// The fewest bytes a record can take: an empty name and its counts or values.
constexpr uint64_t kMinSoundAnimationBytes = 2 + 2;
constexpr uint64_t kMinSoundFrameBytes = 2 + 2;
constexpr uint64_t kMinActionBytes = 2 + 8 * 2;

// Bounds a count by the bytes left before a loop relies on it. Callers pass positive counts only,
// as a negative one would turn into a huge unsigned number. For example, 3 actions need 3 x 18 =
// 54 bytes, so 53 left gives false and a reason.
bool needs(InputStream& in, int count, uint64_t perRecord, const char* what, std::string& reason) {
    if (uint64_t(count) * perRecord <= in.remaining()) return true;
    reason = std::string(what) + " count " + std::to_string(count) + " needs more than the " +
             std::to_string(in.remaining()) + " bytes left";
    return false;
}

// Corners become origin plus size: 10, -40, 60, 0 gives x 10, y -40, width 50, height 40. Corners
// stored in reverse order give a negative size, which is kept.
engine::Rect box(const int16_t b[4]) {
    return engine::Rect(float(b[0]), float(b[1]), float(b[2]) - float(b[0]), float(b[3]) - float(b[1]));
}

}  // namespace

// ---- SpFile -----------------------------------------------------------------------------------------------

bool SpFile::read(InputStream& in, std::string& reason) {
    *this = SpFile();
    auto refuse = [&](const std::string& why) {
        *this = SpFile();
        reason = why;
        return false;
    };
    const int soundCount = in.ReadJInt16();
    if (in.failed()) return refuse("truncated before the sound animations");
    // A zero or negative count skips both this check and the loop, and the action count is read
    // from the next bytes.
    if (soundCount > 0 && !needs(in, soundCount, kMinSoundAnimationBytes, "sound animation", reason))
        return refuse(reason);
    for (int i = 0; i < soundCount; ++i) {
        SoundAnimation a;
        a.animation = in.ReadStringUTF8();
        const int frames = in.ReadJInt16();
        if (in.failed()) return refuse("truncated in sound animation " + std::to_string(i));
        if (frames > 0 && !needs(in, frames, kMinSoundFrameBytes, "sound frame", reason)) return refuse(reason);
        for (int f = 0; f < frames; ++f) {
            SoundFrame frame;
            frame.timeText = in.ReadStringUTF8();
            frame.soundId = in.ReadJInt16();
            if (in.failed())
                return refuse("truncated in frame " + std::to_string(f) + " of sound animation " + std::to_string(i));
            frame.time = Tools::toFloat(frame.timeText);
            a.frames.push_back(std::move(frame));
        }
        sounds.push_back(std::move(a));
    }
    const int actionCount = in.ReadJInt16();
    if (in.failed()) return refuse("truncated before the actions");
    if (actionCount > 0 && !needs(in, actionCount, kMinActionBytes, "action", reason)) return refuse(reason);
    for (int i = 0; i < actionCount; ++i) {
        Action a;
        a.animation = in.ReadStringUTF8();
        for (int16_t& v : a.attack) v = in.ReadJInt16();
        for (int16_t& v : a.collision) v = in.ReadJInt16();
        if (in.failed()) return refuse("truncated in action " + std::to_string(i));
        actions.push_back(std::move(a));
    }
    return true;
}

bool SpFile::parse(const unsigned char* data, size_t size, SpFile& out, std::string& reason) {
    InputStream in(data, static_cast<unsigned long>(size));
    return out.read(in, reason);
}

// ---- SoundTimeline ----------------------------------------------------------------------------------------

SoundTimeline::SoundTimeline(std::vector<Frame> frames) : frames_(std::move(frames)) {
    // playRange finds its frames by binary search, which needs this order; the stable sort keeps
    // sounds of the same time in the order given.
    std::stable_sort(frames_.begin(), frames_.end(), [](const Frame& a, const Frame& b) { return a.time < b.time; });
}

void SoundTimeline::play(size_t from, size_t to) const {
    SoundManager& sm = SoundManager::getInstance();
    for (size_t i = from; i < to; ++i) sm.playSound(frames_[i].soundId, false);
}

// An included low end starts at the first frame not before it, an excluded one after all frames
// equal to it, and the high end mirrors this. With frames at 0, 0.5, 0.5 and 1, the range (0, 0.5]
// gives indices 1 up to but not including 3, so both sounds at 0.5 play.
void SoundTimeline::playRange(float lo, bool loIncluded, float hi, bool hiIncluded) const {
    if (hi < lo) return;
    auto below = [](const Frame& f, float t) { return f.time < t; };
    auto above = [](float t, const Frame& f) { return t < f.time; };
    const auto first = loIncluded ? std::lower_bound(frames_.begin(), frames_.end(), lo, below)
                                  : std::upper_bound(frames_.begin(), frames_.end(), lo, above);
    const auto last = hiIncluded ? std::upper_bound(first, frames_.end(), hi, above)
                                 : std::lower_bound(first, frames_.end(), hi, below);
    if (first < last) play(size_t(first - frames_.begin()), size_t(last - frames_.begin()));
}

void SoundTimeline::applyWindow(const engine::TimeWindow& w) {
    if (frames_.empty()) return;
    const float start = w.start, end = w.end, cur = w.currentTime;
    // The first update of an entry starts at (and includes) the animation's start.
    const bool fromStart = w.previousTime < start;
    // Moved up to the start, and included as a range end below, so that a sound placed exactly
    // there plays.
    const float prev = fromStart ? start : w.previousTime;
    if (w.wraps >= 2) return playRange(start, true, end, true);  // whole passes lay in between
    if (!w.backward) {
        if (w.wraps == 0) return playRange(prev, fromStart, cur, true);
        // After one wrap, a current time at or beyond the previous one would make the two parts
        // below overlap, so the whole pass plays once instead.
        if (cur >= prev) return playRange(start, true, end, true);  // one whole pass or more
        // Going from 0.8 to 0.2 in an animation of 0 to 1 plays (0.8, 1] and then [0, 0.2].
        playRange(prev, false, end, true);
        playRange(start, true, cur, true);
        return;
    }
    // Backwards, the current time is the low end; frames inside one range still play in rising
    // time, as play counts up.
    if (w.wraps == 0) return playRange(cur, true, prev, fromStart);
    if (cur <= prev) return playRange(start, true, end, true);
    // Going backwards from 0.2 to 0.8 over 0 to 1 plays [0, 0.2) and then [0.8, 1].
    playRange(start, true, prev, fromStart);
    playRange(cur, true, end, true);
}

// ---- SpineAnimationData -----------------------------------------------------------------------------------

std::shared_ptr<SpineAnimationData> SpineAnimationData::createWithFileName(const std::string& name) {
    const GlobleConfig& config = GlobleConfig::getInstance();
    const std::string atlasPath = config.getSpineAtlasDataPath(name);
    // Tested separately so that a missing atlas is logged with its path; the atlas must be loaded
    // before the skeleton, which is read against it.
    if (!engine::FileUtils::getInstance().isFileExist(atlasPath)) {
        GD_FAIL("skeletal animation %s: no atlas %s", name.c_str(), atlasPath.c_str());
        return nullptr;
    }
    std::shared_ptr<engine::SkeletonAtlas> atlas = engine::SkeletonAtlas::createFromFile(atlasPath);
    if (!atlas) return nullptr;  // logged by the runtime
    std::shared_ptr<engine::SkeletonData> skeleton = engine::readSkeletonFile(config.getSpineJsonDataPath(name), atlas);
    if (!skeleton) return nullptr;  // logged by the runtime
    auto data = std::make_shared<SpineAnimationData>();
    data->atlas = std::move(atlas);
    data->skeletonData = std::move(skeleton);
    // Needs skeletonData, set just above. The result is not used, so an animation without usable
    // records is still returned.
    data->addSoundTimeLineData(config.getSpineAnimationDataPath(name));
    return data;
}

std::shared_ptr<SpineAnimationData> SpineAnimationData::createWithSkeleton(
    std::shared_ptr<engine::SkeletonData> skeleton) {
    if (!skeleton) return nullptr;
    auto data = std::make_shared<SpineAnimationData>();
    // Taken before the next line moves the skeleton away and leaves the pointer null.
    data->atlas = skeleton->atlas;
    data->skeletonData = std::move(skeleton);
    return data;
}

bool SpineAnimationData::addSoundTimeLineData(const std::string& spPath) {
    if (!skeletonData) return false;
    InputStream in(spPath);
    if (in.invalid()) return false;  // no ".sp": no actions
    SpFile file;
    std::string reason;
    // Read into a local record set first, so a refusal leaves the tables and timelines as they
    // were.
    if (!file.read(in, reason)) {
        return GD_FAIL("LoadFile :%s Failed! (%s)", spPath.c_str(), reason.c_str());
    }
    apply(file);
    return true;
}

bool SpineAnimationData::addSpData(const unsigned char* bytes, size_t size, const std::string& where) {
    if (!skeletonData) return false;
    SpFile file;
    std::string reason;
    if (!SpFile::parse(bytes, size, file, reason)) {
        return GD_FAIL("LoadFile :%s Failed! (%s)", where.c_str(), reason.c_str());
    }
    apply(file);
    return true;
}

// Timelines are appended while table entries are overwritten, so a second call over the same
// skeleton adds its sounds to those already there.
void SpineAnimationData::apply(const SpFile& file) {
    for (const SpFile::SoundAnimation& s : file.sounds) {
        if (s.frames.empty()) continue;
        engine::SkeletalAnimation* animation = skeletonData ? skeletonData->findAnimation(s.animation) : nullptr;
        if (!animation) {
            engine::logWarning("skeletal animation %s has no animation \"%s\" for its sounds; they are dropped",
                               skeletonData ? skeletonData->name.c_str() : "", s.animation.c_str());
            continue;
        }
        std::vector<SoundTimeline::Frame> frames;
        frames.reserve(s.frames.size());
        for (const SpFile::SoundFrame& f : s.frames) frames.push_back({f.time, f.soundId});
        animation->addTimeline(std::make_unique<SoundTimeline>(std::move(frames)));
    }
    // Actions are numbered by position but boxes are keyed by animation name, so records that
    // share a name share the last one's boxes. If records 0 and 3 both name "walk", looking up
    // "walk" gives 3, and both actions use the boxes of record 3.
    for (size_t i = 0; i < file.actions.size(); ++i) {
        const SpFile::Action& a = file.actions[i];
        actionNames[int(i)] = a.animation;
        actionIndices[a.animation] = int(i);
        attackBoxes[a.animation] = box(a.attack);
        collisionBoxes[a.animation] = box(a.collision);
    }
}

const std::string& SpineAnimationData::getActionNameByIndex(int action) const {
    static const std::string none;
    auto it = actionNames.find(action);
    return it == actionNames.end() ? none : it->second;
}

int SpineAnimationData::getActionIndexByName(const std::string& animation) const {
    auto it = actionIndices.find(animation);
    return it == actionIndices.end() ? -1 : it->second;
}

namespace {
const engine::Rect& boxOf(const std::unordered_map<std::string, engine::Rect>& boxes, const std::string& name) {
    static const engine::Rect zero;
    // An unknown action arrives here as an empty name, so it gets the zero rectangle even if a
    // record with an empty name stored a box.
    if (name.empty()) return zero;
    auto it = boxes.find(name);
    return it == boxes.end() ? zero : it->second;
}
}  // namespace

const engine::Rect& SpineAnimationData::getAttackBox(int action, int) const {
    return boxOf(attackBoxes, getActionNameByIndex(action));
}

const engine::Rect& SpineAnimationData::getCollisionBox(int action, int) const {
    return boxOf(collisionBoxes, getActionNameByIndex(action));
}

// Goes from number to name to the skeleton's animation; a gap on the way gives -1, which stays
// distinct from a length of 0.
float SpineAnimationData::getActionDuration(int action) const {
    const std::string& name = getActionNameByIndex(action);
    if (name.empty() || !skeletonData) return -1.0f;
    const engine::SkeletalAnimation* a = skeletonData->findAnimation(name);
    return a ? a->getDuration() : -1.0f;
}

}  // namespace fw
