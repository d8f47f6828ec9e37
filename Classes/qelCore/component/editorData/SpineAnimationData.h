#pragma once
// A skeletal animation as the animation players use it: the skeleton's atlas ("EFFECT/<name>.atlas") and
// skeleton ("EFFECT/<name>.json", read by the engine's skeletal runtime) plus the contents of
// "ANIMATION/<name>.sp": the action table that maps action numbers to animation names, an attack and a
// collision box per action, and the sounds to play at given times of named animations.
//
// ".sp" layout (big-endian; a string is a uint16 byte length + UTF-8):
//    int16 S; S x { string animation; int16 n; n x { string time (decimal text, seconds); int16 sound id } }
//    int16 A; A x { string animation; int16 attack left, top, right, bottom; int16 collision left, top,
//                   right, bottom }
// Action i (from 0, in file order) plays the record's animation; both boxes are kept as rectangles
// (left, top, right - left, bottom - top) under the animation's name. A time text that is not a number
// reads as 0. A negative count reads as none (nothing is read for it); bytes after the last record are
// ignored.
//
// The reader never trusts the file: a truncated record or a count that needs more bytes than are left
// refuses the whole file ("LoadFile :<path> Failed! (<reason>)"): no action and no sound is taken from
// it, as when the file is missing. The skeleton itself still plays (fw::Spine needs no ".sp").
//
// The sounds of an animation become a fw::SoundTimeline appended to that animation of the skeleton; a
// sound animation the skeleton does not have is dropped with a warning.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonData.h"

namespace fw {

class InputStream;

// The records of an ".sp" file, as stored.
struct SpFile {
    struct SoundFrame {
        std::string timeText;  // as stored
        float time = 0;        // its value (0 when it is not a number)
        int16_t soundId = -1;  // entry of the sound table
    };
    struct SoundAnimation {
        std::string animation;
        std::vector<SoundFrame> frames;
    };
    struct Action {
        std::string animation;
        int16_t attack[4] = {0, 0, 0, 0};     // left, top, right, bottom
        int16_t collision[4] = {0, 0, 0, 0};  // left, top, right, bottom
    };
    std::vector<SoundAnimation> sounds;
    std::vector<Action> actions;

    // Reads the layout above from the stream's cursor; false (with the reason, the records cleared) when
    // it is truncated or a count needs more bytes than are left.
    bool read(InputStream& in, std::string& reason);
    static bool parse(const unsigned char* data, size_t size, SpFile& out, std::string& reason);
};

// The sound time line of a skeletal animation (time line type 101): sounds of the sound table played at
// given times of the animation. Every sound whose time the animation went through in an update plays
// once: forwards (previous, current]; a wrap of a loop is (previous, end] and then [start, current];
// backwards the same mirrored ([current, previous)); an update that took the animation through a whole
// pass plays each sound of the pass once. The first update includes the animation's start.
class SoundTimeline : public engine::CustomTimeline {
public:
    static constexpr int kType = 101;
    static constexpr int kPropertyId = 0x4000000;
    struct Frame {
        float time = 0;
        int soundId = -1;
    };

    // The frames in any order (they are kept sorted by time; equal times keep their order).
    explicit SoundTimeline(std::vector<Frame> frames);
    int getType() const { return kType; }
    const std::vector<Frame>& getFrames() const { return frames_; }

    void applyWindow(const engine::TimeWindow& w) override;
    int getPropertyId() const override { return kPropertyId; }
    float getLastTime() const override { return frames_.empty() ? 0 : frames_.back().time; }

private:
    void play(size_t from, size_t to) const;
    // Frames with lo <(=) time <(=) hi.
    void playRange(float lo, bool loIncluded, float hi, bool hiIncluded) const;

    std::vector<Frame> frames_;
};

class SpineAnimationData {
public:
    // Atlas, skeleton and ".sp" of the file name; empty (logged) when the atlas is missing or the runtime
    // cannot read the atlas or the skeleton. A missing or refused ".sp" leaves the tables empty.
    static std::shared_ptr<SpineAnimationData> createWithFileName(const std::string& name);
    // Over a skeleton the caller built (tests and tools); empty without skeleton.
    static std::shared_ptr<SpineAnimationData> createWithSkeleton(std::shared_ptr<engine::SkeletonData> skeleton);

    // Reads the ".sp" file at the path and applies it; false (nothing applied) when it is missing or
    // refused (a refused file is logged).
    bool addSoundTimeLineData(const std::string& spPath);
    // The same from bytes; `where` names them in the log.
    bool addSpData(const unsigned char* data, size_t size, const std::string& where);
    // Takes the actions and appends the sound time lines of a read file.
    void apply(const SpFile& file);

    // The action's animation name; "" when the table has no such action.
    const std::string& getActionNameByIndex(int action) const;
    // The action that plays the animation; -1 when none does.
    int getActionIndexByName(const std::string& animation) const;
    int getActionCount() const { return static_cast<int>(actionNames.size()); }
    // The boxes kept under the action's animation name; the zero rectangle when there is none. The
    // second argument is not used.
    const engine::Rect& getAttackBox(int action, int = 0) const;
    const engine::Rect& getCollisionBox(int action, int = 0) const;
    // Seconds of the action's animation; -1 when the action or the animation does not exist.
    float getActionDuration(int action) const;

    std::shared_ptr<const engine::SkeletonAtlas> atlas;
    std::shared_ptr<engine::SkeletonData> skeletonData;
    std::unordered_map<int, std::string> actionNames;
    std::unordered_map<std::string, int> actionIndices;
    std::unordered_map<std::string, engine::Rect> collisionBoxes;
    std::unordered_map<std::string, engine::Rect> attackBoxes;
};

}  // namespace fw
