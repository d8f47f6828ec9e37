#pragma once
// A clip animation ("ANIMATION/<name>.actor"): pictures cut from a few images and arranged in layers,
// played as actions made of timed sequences. Images -> clips (rectangles of an image) -> layers (a clip
// placed, turned and tinted) -> pictures (a run of layers with a collision and an attack box) ->
// sequences (one picture for a number of steps, a sound, key-frame data) -> actions (a run of sequences).
//
// File layout (big-endian; a string is a uint16 byte length + UTF-8; "bytes" have no count of their own):
//    int8 header
//    uint8 I; I x { string image name; int8 s; s x string suit name (no extension) }
//    uint16 clips; each { int8 image; int16 x, y, width, height }
//    int16 n; n x int8; (n + 1) x int16           reserved, skipped
//    int16 m; m x int32                           reserved, skipped
//    int16 P (unsigned); 2P bytes (collision box, attack box per picture); P bytes (layer count per
//        picture); (P + 1) x uint16 (first layer per picture, entry P the end)
//    uint16 L; L x { int8 transform; uint16 clip; int16 x, y; int16 r1, r2; int16 effect (-1 none); int16 r3 }
//    int16 A; A bytes (reserved per action); A bytes (sequence count per action); (A + 1) x int16 (first
//        sequence per action)
//    int16 S; S x { 4 x int16 base key-frame values (0 absent); uint8 duration; int16 picture; int16 sound
//        (-1 none); int16 r4, r5; int16 c; c x (int16 id, int16 value); int16 z; z x (int16 id, x, y, w, h) }
//    int16 C; int16 K; C x 4 int16 collision boxes; K x 4 int16 attack boxes (left, top, right, bottom)
//    int16 r; 5r bytes                            reserved, kept
//    int16 E; E x { int16 rotation; int32 scale x * 100; int32 scale y * 100; uint32 ARGB colour }
//
// The reader never trusts the file: every count is checked against the bytes left, every index that a
// player follows (a clip's image, a layer's clip and effect, a picture's layer run, a sequence's picture,
// an action's sequence run) against its table, and image and suit names must stay inside the assets
// (no absolute path, no ".." step, no backslash). A file that breaks any of this is refused whole
// ("LoadFile :<path> Failed! (<reason>)") and gives no description. A box index past its table reads as
// an empty box. Bytes after the last section are ignored.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace fw {

class InputStream;

class AnimationData {
public:
    // The four base key-frame values of a sequence (their meaning belongs to the game code).
    using KeyFrameBaseType = int;

    // Reads the file at path; empty (logged) when it is missing, unreadable or corrupt.
    static std::shared_ptr<AnimationData> createWithFileName(const std::string& path);
    // Parses bytes; `where` names them in the log. Empty when corrupt.
    static std::shared_ptr<AnimationData> createWithData(const unsigned char* data, size_t size,
                                                        const std::string& where);
    // Reads the layout above from the stream's cursor; false (with the reason, logged under `where`) when
    // the data is corrupt, the description then holds nothing usable.
    bool initWithStream(InputStream& in, std::string& reason, const std::string& where = "<stream>");

    // ---- lookups (the sequence index is the action's first sequence plus sequence) -------------------
    // Global sequence index of (action, sequence), or -1 when either is outside its table.
    int sequenceIndex(int action, int sequence) const;
    int getSequenceCount(int action) const;
    int16_t getKeyFrameBaseData(int action, int sequence, KeyFrameBaseType type) const;
    int16_t getKeyFrameCustomData(int action, int sequence, int id) const;
    // The zone, or the shared rectangle (-1, -1, -1, -1) when absent.
    const engine::Rect& getKeyFrameCustomZoneData(int action, int sequence, int id) const;
    bool isKeyFrameBaseDataExist(int action, int sequence, KeyFrameBaseType type) const;
    bool isKeyFrameCustomDataExist(int action, int sequence, int id) const;
    bool isKeyFrameCustomZoneDataExist(int action, int sequence, int id) const;
    // The box of the picture of (action, sequence); picture 0 when the action is outside the table.
    // An empty rectangle when there is no such picture or box.
    const engine::Rect& getCollisionBox(int action, int sequence) const;
    const engine::Rect& getAttackBox(int action, int sequence) const;
    // Whether sequence index s carries any key-frame data.
    bool sequenceHasKeyFrameData(int s) const { return s >= 0 && s < sequenceCount && hasKeyFrame[size_t(s)]; }

    static const engine::Rect& absentRect();  // (-1, -1, -1, -1)
    static int64_t keyFrameKey(int sequenceIndex, int typeOrId) { return int64_t(sequenceIndex) * 65536 + typeOrId; }

    // ---- the description (read-only once loaded) ---------------------------------------------------
    std::string name;  // the file name it was cached under
    int8_t header = 0;

    int imageCount = 0;
    std::vector<std::string> imageNames;               // extension included
    std::vector<std::string> imagePaths;               // "vfs/" + name
    std::vector<std::vector<std::string>> suitPaths;   // "vfs/" + suit + ".png" per image

    int clipCount = 0;
    std::vector<int8_t> clipImages;
    std::vector<engine::Rect> clipRects;  // texture pixels, y down

    int16_t reservedCountA = 0, reservedCountB = 0;

    int pictureCount = 0;
    std::vector<uint8_t> pictureBoxes;        // 2 per picture: collision, attack
    std::vector<uint8_t> pictureLayerCounts;
    std::vector<uint16_t> pictureFirstLayers;  // pictureCount + 1
    int maxLayerCount = 0;

    int layerCount = 0;
    std::vector<int8_t> layerTransforms;
    std::vector<uint16_t> layerClips;
    std::vector<engine::Vec2> layerPositions;  // (x, -y): y up
    std::vector<int16_t> layerReserved1, layerReserved2, layerReserved3;
    std::vector<int16_t> layerEffects;         // -1 none

    int actionCount = 0;
    std::vector<uint8_t> actionReserved;
    std::vector<uint8_t> actionSequenceCounts;
    std::vector<int16_t> actionFirstSequences;  // actionCount + 1

    int sequenceCount = 0;
    std::vector<uint8_t> sequenceDurations;
    std::vector<int16_t> sequencePictures;
    std::vector<int16_t> sequenceSounds;  // -1 none
    std::vector<int16_t> sequenceReserved4, sequenceReserved5;
    std::vector<bool> hasKeyFrame;
    std::unordered_map<int64_t, int16_t> keyFrameBase;        // keyFrameKey(sequence, type)
    std::unordered_map<int64_t, int16_t> keyFrameCustom;      // keyFrameKey(sequence, id)
    std::unordered_map<int64_t, engine::Rect> keyFrameZones;  // keyFrameKey(sequence, id)

    std::vector<engine::Rect> collisionBoxes;  // (left, top, right - left, bottom - top)
    std::vector<engine::Rect> attackBoxes;
    std::vector<uint8_t> reservedC;            // 5 bytes per entry

    int effectCount = 0;
    std::vector<int16_t> effectRotations;
    std::vector<float> effectScaleX, effectScaleY;
    std::vector<uint8_t> effectAlphas;
    std::vector<engine::Color3B> effectColors;

private:
    const engine::Rect& boxOf(int action, int sequence, int which) const;
};

}  // namespace fw
