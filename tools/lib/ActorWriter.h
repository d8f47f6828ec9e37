#pragma once
// Writes clip animation files (".actor") exactly as fw::AnimationData reads them (see AnimationData.h for
// the layout). ActorFile holds every field of the file in file order, reserved ones included, so any file
// can be described and written back byte for byte. layOut() fills the first-layer and first-sequence
// tables for the usual layout (each picture's layers, each action's sequences one after another).
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct ActorImage {
    std::string name;                // extension included
    std::vector<std::string> suits;  // without extension
};

struct ActorClip {
    int8_t image = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
};

struct ActorLayer {
    int8_t transform = 0;
    uint16_t clip = 0;
    int16_t x = 0, y = 0;  // left and top edges, y down
    int16_t reserved1 = 0, reserved2 = 0;
    int16_t effect = -1;
    int16_t reserved3 = 0;
};

struct ActorPicture {
    uint8_t collisionBox = 0, attackBox = 0;
    uint8_t layerCount = 0;
    uint16_t firstLayer = 0;
};

struct ActorZone {
    int16_t id = 0, x = 0, y = 0, width = 0, height = 0;
};

struct ActorSequence {
    std::array<int16_t, 4> base{{0, 0, 0, 0}};
    uint8_t duration = 1;
    int16_t picture = 0;
    int16_t sound = -1;
    int16_t reserved4 = 0, reserved5 = 0;
    std::vector<std::pair<int16_t, int16_t>> custom;  // (id, value)
    std::vector<ActorZone> zones;
};

struct ActorAction {
    uint8_t reserved = 0;
    uint8_t sequenceCount = 0;
    int16_t firstSequence = 0;
};

struct ActorBox {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};

struct ActorEffect {
    int16_t rotation = 0;
    int32_t scaleX = 100, scaleY = 100;  // x 100
    uint32_t color = 0xFFFFFFFFu;        // ARGB
};

struct ActorFile {
    int8_t header = 0;
    std::vector<ActorImage> images;
    std::vector<ActorClip> clips;
    std::vector<int8_t> reservedA1;    // n entries
    std::vector<int16_t> reservedA2;   // n + 1 entries (writeActor pads or cuts to that)
    std::vector<int32_t> reservedB;
    std::vector<ActorPicture> pictures;
    uint16_t pictureEnd = 0;           // entry P of the first-layer table
    std::vector<ActorLayer> layers;
    std::vector<ActorAction> actions;
    int16_t actionEnd = 0;             // entry A of the first-sequence table
    std::vector<ActorSequence> sequences;
    std::vector<ActorBox> collisionBoxes, attackBoxes;
    std::vector<uint8_t> reservedC;    // 5 bytes per entry (writeActor pads to a multiple of 5)
    std::vector<ActorEffect> effects;
};

// Sets firstLayer / firstSequence and the end entries for consecutive runs (layerCount and
// sequenceCount as given).
void layOut(ActorFile& file);
// Whether every picture's and action's run starts where the previous one ended and the end entries
// close the tables (the layout layOut makes).
bool isLaidOut(const ActorFile& file);

// The file's bytes. Counts come from the vectors' sizes; false (error set) when one does not fit its
// field or a string is too long.
bool writeActor(const ActorFile& file, std::vector<uint8_t>& out, std::string& error);
std::vector<uint8_t> writeActor(const ActorFile& file);  // empty when it cannot be written

// Reads bytes back into an ActorFile (the dump's reader: it keeps the reserved fields the game skips).
// Checks only that the bytes hold what the counts announce.
bool readActor(const std::vector<uint8_t>& bytes, ActorFile& out, std::string& error);

// A small builder for tests and tools: one image, clips, and pictures of one layer each.
struct ActorBuilder {
    ActorFile file;
    int image(const std::string& name, std::vector<std::string> suits = {});
    int clip(int image, int x, int y, int w, int h);
    // A picture of the given layers (their clip, position, transform, effect); returns its index.
    int picture(const std::vector<ActorLayer>& layers, uint8_t collisionBox = 0, uint8_t attackBox = 0);
    // An action of sequences; returns its index.
    int action(const std::vector<ActorSequence>& sequences);
    int effect(int16_t rotation, int32_t scaleX, int32_t scaleY, uint32_t argb);
    std::vector<uint8_t> bytes();  // lays out and writes
};

ActorSequence actorSequence(int picture, int duration, int sound = -1);
ActorLayer actorLayer(int clip, int x, int y, int transform = 0, int effect = -1);

}  // namespace tools
