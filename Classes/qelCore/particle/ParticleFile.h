#pragma once
// "ParticleEx/particle.bin" in the order the file holds it, and its bounded reader. The manager
// (ExtendParticleDataManager) turns this into its lookup tables; the content tools write and dump it.
//
// Layout (big-endian, decimals as scale byte + int32 mantissa, strings with a 16-bit length; v = version,
// a section or field marked v >= N exists only from that version on):
//   int16 v (100..106); v>=105 string content name
//   v>=106 packed images: int32 n { name, image path, int32 frames { name, int32 rects { int32 a, int32 b } } }
//          (x = a >> 16, y = a & 0xFFFF, width = b >> 16, height = b & 0xFFFF)
//   groups: int32 n { name, string (unused), float x, float y, int32 z, v>=103 path, int32 layers
//          { name, string (unused), float x, float y, int32 z, v>=103 path, emitter list } }
//          emitter list: int32 n { name, float x, float y, int32 z, v>=103 path, emitter list (children) }
//   descriptions: int32 n { emitter name, editor name, path, texture, v>=106 packed name, death effect,
//          v>=101 zone name, flags rotationIsDir loopForever, byte mode, byte position type, int32 total,
//          float duration, int32 loops, byte zone shape, flags onEdge autoRemove separateXY, int16 blend src,
//          int16 blend dst, flag continuous, v>=101 byte colour mode, v>=105 seven flags, v>=102 animated
//          texture name + emitter events + particle events, int16 time lines { int16 type, float, float,
//          int32 points { float x, float y } } }
//   v>=101 zones: int16 n { name, int16 anchor x, int16 anchor y, int32 pixels, little-endian uint32 each }
//   v>=102 clips: int16 n { name, image, int32 columns, int32 rows }
//   v>=102 animated textures: int16 n { name, clip name, byte mode, flag random start, int32 frames
//          { int16 frame, int16 steps } }
//   v>=103 paths: int16 n { name, 6 floats, flag loop, int32 repeats, byte ease, v>=104 flag new values,
//          int32 points { byte kind, float d, float dv, byte ease, 18 floats, rotate/scale blocks (flag, flag,
//          byte, 6 floats), skew block (flag, flag, byte, 4 floats), int16 events { int32 id, text1,
//          little-endian int32 value, float value2, text2 } } }
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qelCore/particle/ExtendParticleData.h"

namespace fw {

struct ParticleEmitterFileRecord {
    std::string name;
    float x = 0.f, y = 0.f;
    int32_t zOrder = 0;
    std::string pathName;
    std::vector<ParticleEmitterFileRecord> children;
};

struct ParticleLayerFileRecord {
    std::string name;
    std::string unused;  // a second name the file carries; the game never reads it
    float x = 0.f, y = 0.f;
    int32_t zOrder = 0;
    std::string pathName;
    std::vector<ParticleEmitterFileRecord> emitters;
};

struct ParticleGroupFileRecord {
    std::string name;
    std::string unused;
    float x = 0.f, y = 0.f;
    int32_t zOrder = 0;
    std::string pathName;
    std::vector<ParticleLayerFileRecord> layers;
};

struct PackedFileRecord {
    std::string name;
    std::string imagePath;
    std::vector<std::pair<std::string, std::vector<PackedRect>>> frames;
};

struct ParticleFileContent {
    int32_t version = 106;
    std::string contentName;
    std::vector<PackedFileRecord> packed;
    std::vector<ParticleGroupFileRecord> groups;
    std::vector<ExtendParticleData> descriptions;
    std::vector<ParticleCustomCreateZoneData> zones;
    std::vector<ParticleClipTextureData> clips;
    std::vector<ParticleDynamicTextrueData> dynamicTextures;
    std::vector<PathData> paths;
};

// What the reader accepts; beyond these a file is refused as damaged.
struct ParticleFileLimits {
    static constexpr int kMinVersion = 100;
    static constexpr int kMaxVersion = 106;
    static constexpr int kMaxEmitterDepth = 8;  // a top emitter and up to 7 levels of children
    static constexpr int32_t kMaxParticlesPerEmitter = 10000;  // larger capacities are capped on load
};

// Parses the bytes. False (with the reason in error) for a version outside 100..106, a truncated file or a
// negative or impossible count. Nothing partial: out is left empty on failure. An effect whose emitter tree
// is nested deeper than kMaxEmitterDepth is left out with a logged error; the others are kept.
bool readParticleFile(const uint8_t* data, size_t size, ParticleFileContent& out, std::string& error);

}  // namespace fw
