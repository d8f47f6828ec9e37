#pragma once
// Particle descriptions in the standard property-list format ("maxParticles", "angle", "startColorRed",
// "textureFileName", ...): one parser and one texture loader, shared by the engine's particle system and
// by other systems that take their options from such a file.
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class PlistValue;
class Texture2D;

struct ParticleDescription {
    int maxParticles = 0;
    std::string configName;
    float angle = 0.f, angleVar = 0.f;
    float duration = -1.f;  // -1: emits for ever
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Color4F startColor, startColorVar, endColor, endColorVar;
    float startSize = 0.f, startSizeVar = 0.f, endSize = 0.f, endSizeVar = 0.f;
    Vec2 sourcePosition, posVar;
    float startSpin = 0.f, startSpinVar = 0.f, endSpin = 0.f, endSpinVar = 0.f;
    int emitterMode = 0;  // 0 gravity, 1 radius
    float startRadius = 0.f, startRadiusVar = 0.f, endRadius = 0.f, endRadiusVar = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;
    Vec2 gravity;
    float speed = 0.f, speedVar = 0.f;
    float radialAccel = 0.f, radialAccelVar = 0.f, tangentialAccel = 0.f, tangentialAccelVar = 0.f;
    bool rotationIsDir = false;
    float life = 0.f, lifeVar = 0.f;
    int yCoordFlipped = 1;
    std::string textureFileName;
    std::string textureImageData;  // base64 of zlib/gzip-compressed picture bytes
    bool hasTextureData = false;

    // Largest capacity and embedded-picture size a description may ask for.
    static constexpr int kMaxParticles = 10000;
    static constexpr size_t kMaxInflatedTexture = 4 * 1024 * 1024;

    // Reads the keys of a description dict. False for a value that is not a dict, or an emitter type other
    // than 0 and 1. A capacity beyond kMaxParticles is capped (logged).
    static bool fromDictionary(const PlistValue& map, ParticleDescription& out);
};

// Reads a description file (search paths apply) into out; false (logged) when unreadable.
bool loadParticleDescriptionFile(const std::string& file, PlistValue& out);

// The texture of a description: "textureFileName" taken relative to directory (the description file's
// folder; names that are absolute or climb out with ".." are refused), else the embedded
// "textureImageData" (inflation capped at kMaxInflatedTexture, decoding at the picture limits), cached
// under cacheKeyBase + the name. Null when neither gives a picture.
Texture2D* loadParticleDescriptionTexture(const ParticleDescription& d, const std::string& directory,
                                          const std::string& cacheKeyBase);

}  // namespace engine
