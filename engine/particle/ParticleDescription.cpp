/*
 * Fills a ParticleDescription from a property-list dictionary and finds the picture that belongs
 * to it. The usual path is loadParticleDescriptionFile for the dictionary, fromDictionary for the
 * fields, then loadParticleDescriptionTexture, which needs the texture name and embedded data
 * those fields carry. These functions keep no state of their own; pictures go through the shared
 * TextureCache, so a repeated request for embedded data can skip the decoding.
 */
#include "engine/particle/ParticleDescription.h"

#include <algorithm>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/nodes/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/util/Base64.h"
#include "engine/util/Inflate.h"

namespace engine {

namespace {
float num(const PlistValue& m, const char* key, float fallback = 0.f) {
    return m.has(key) ? float(m[key].asDouble(fallback)) : fallback;
}
// Joins the prefix with a channel name, so "startColor" reads "startColorRed", "startColorGreen"
// and so on. An absent channel is 0, alpha included.
Color4F color(const PlistValue& m, const char* prefix) {
    const std::string p(prefix);
    return Color4F(num(m, (p + "Red").c_str()), num(m, (p + "Green").c_str()), num(m, (p + "Blue").c_str()),
                   num(m, (p + "Alpha").c_str()));
}
// A texture named by a description stays below the description's folder.
bool insideFolder(const std::string& p) {
    // Backslashes are refused outright because the loop below splits at '/' only and would not see
    // a ".." set off by them.
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    // Compares whole path segments, so "a/../b.png" is refused while "a..b/c.png" passes. For the
    // last segment find gives npos, min turns that into the length, and start then moves past the
    // end and stops the loop.
    for (size_t start = 0; start <= p.size();) {
        size_t end = std::min(p.find('/', start), p.size());
        if (p.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

bool ParticleDescription::fromDictionary(const PlistValue& m, ParticleDescription& d) {
    // Cleared first so that a reused object keeps no values from an earlier description.
    d = ParticleDescription();
    if (!m.isDict()) return false;
    // Held as long long so that the cap applies before the cast to int. A negative count becomes
    // 0, which gives a system without particle slots.
    long long maxParticles = m["maxParticles"].asInt(0);
    if (maxParticles < 0) maxParticles = 0;
    if (maxParticles > kMaxParticles) {
        logWarning("particle description: %lld particles asked for; capped at %d", maxParticles, kMaxParticles);
        maxParticles = kMaxParticles;
    }
    d.maxParticles = int(maxParticles);
    d.configName = m["configName"].asString();
    d.angle = num(m, "angle");
    d.angleVar = num(m, "angleVariance");
    d.duration = num(m, "duration", -1.f);
    const bool named = !d.configName.empty();
    // A non-empty configName changes how some numbers are read: the blend source goes through a
    // float and loses its fraction here, and the radius values that use maybeInt below are read as
    // integers.
    d.blendFunc.src = uint32_t(named ? static_cast<long long>(num(m, "blendFuncSource", 1)) : m["blendFuncSource"].asInt(1));
    d.blendFunc.dst = uint32_t(m["blendFuncDestination"].asInt(0x0303));
    d.startColor = color(m, "startColor");
    d.startColorVar = color(m, "startColorVariance");
    d.endColor = color(m, "finishColor");
    d.endColorVar = color(m, "finishColorVariance");
    d.startSize = num(m, "startParticleSize");
    d.startSizeVar = num(m, "startParticleSizeVariance");
    d.endSize = num(m, "finishParticleSize");
    d.endSizeVar = num(m, "finishParticleSizeVariance");
    d.sourcePosition = Vec2(num(m, "sourcePositionx"), num(m, "sourcePositiony"));
    d.posVar = Vec2(num(m, "sourcePositionVariancex"), num(m, "sourcePositionVariancey"));
    d.startSpin = num(m, "rotationStart");
    d.startSpinVar = num(m, "rotationStartVariance");
    d.endSpin = num(m, "rotationEnd");
    d.endSpinVar = num(m, "rotationEndVariance");
    d.emitterMode = int(m["emitterType"].asInt(0));
    // Only the keys of the chosen mode are read; the fields of the other mode keep their defaults.
    if (d.emitterMode == 1) {
        auto maybeInt = [&](const char* key) { return named ? float(m[key].asInt(0)) : num(m, key); };
        // The life of a particle runs from maxRadius to minRadius, so values of 100 and 0 make it
        // travel inwards.
        d.startRadius = maybeInt("maxRadius");
        d.startRadiusVar = num(m, "maxRadiusVariance");
        d.endRadius = maybeInt("minRadius");
        d.endRadiusVar = num(m, "minRadiusVariance");
        d.rotatePerSecond = maybeInt("rotatePerSecond");
        d.rotatePerSecondVar = num(m, "rotatePerSecondVariance");
    } else if (d.emitterMode == 0) {
        d.gravity = Vec2(num(m, "gravityx"), num(m, "gravityy"));
        d.speed = num(m, "speed");
        d.speedVar = num(m, "speedVariance");
        d.radialAccel = num(m, "radialAcceleration");
        d.radialAccelVar = num(m, "radialAccelVariance");
        d.tangentialAccel = num(m, "tangentialAcceleration");
        d.tangentialAccelVar = num(m, "tangentialAccelVariance");
        d.rotationIsDir = m["rotationIsDir"].asBool(false);
    } else {
        return GD_FAIL("particle description: unknown emitter type %d", d.emitterMode);
    }
    d.life = num(m, "particleLifespan");
    d.lifeVar = num(m, "particleLifespanVariance");
    d.textureFileName = m["textureFileName"].asString();
    // Records that the key is present, even with an empty string. The particle system relies on
    // this to tell a description without a picture from one whose picture failed to load.
    d.hasTextureData = m.has("textureImageData");
    if (d.hasTextureData) d.textureImageData = m["textureImageData"].asString();
    // Used later as a factor on vertical movement, hence 1 and not 0 when the key is absent.
    d.yCoordFlipped = m.has("yCoordFlipped") ? int(m["yCoordFlipped"].asInt(1)) : 1;
    return true;
}

bool loadParticleDescriptionFile(const std::string& file, PlistValue& out) {
    out = PlistValue();
    std::string text = FileUtils::getInstance().getStringFromFile(file);
    GD_FAIL_IF(text.empty(), "particle description %s: cannot be read", file.c_str());
    if (!parsePlist(text.data(), text.size(), out) || !out.isDict()) {
        logError("particle description %s: not a property-list dict", file.c_str());
        // A failed parse may leave something in out, so it is emptied again and callers get no
        // half-read dictionary.
        out = PlistValue();
        return false;
    }
    return true;
}

// Tries the named file first and the embedded data second. A refused name, a missing file or a
// failed load falls through to the embedded data instead of ending the call.
Texture2D* loadParticleDescriptionTexture(const ParticleDescription& d, const std::string& directory,
                                          const std::string& cacheKeyBase) {
    std::string name = d.textureFileName;
    if (!name.empty()) {
        size_t slash = name.rfind('/');
        if (slash != std::string::npos) {
            // Only the last part of the name is kept and moved into directory, unless the name
            // already starts with exactly that folder. With directory "fx/", "img/a.png" becomes
            // "fx/a.png" and "fx/a.png" stays as it is.
            if (!directory.empty() && directory != name.substr(0, slash + 1)) name = directory + name.substr(slash + 1);
        } else if (!directory.empty()) {
            name = directory + name;
        }
        // Tests the name as the description wrote it, not the joined path, so an absolute
        // directory passed by the caller does not cause a refusal.
        if (!insideFolder(d.textureFileName)) {
            logError("particle description: texture \"%s\" is not inside the description's folder",
                     d.textureFileName.c_str());
            name.clear();
        }
    }
    if (!name.empty() && FileUtils::getInstance().isFileExist(name))
        if (Texture2D* t = TextureCache::getInstance().addImage(name)) return t;
    if (!d.hasTextureData || d.textureImageData.empty()) return nullptr;
    // Looked up before any decoding, so base64 and inflation are skipped on a hit. Descriptions
    // with the same texture name but different embedded pictures need different values of
    // cacheKeyBase.
    const std::string key = cacheKeyBase + d.textureFileName;
    if (Texture2D* cached = TextureCache::getInstance().getTextureForKey(key)) return cached;
    Bytes packed, raw;
    if (!base64Decode(d.textureImageData, packed)) {
        logError("particle description: the embedded texture is not base64");
        return nullptr;
    }
    // The packed length says little about the unpacked one, so the output is limited to 4194304
    // bytes.
    if (!inflateBytes(packed, raw, ParticleDescription::kMaxInflatedTexture)) {
        logError("particle description: the embedded texture does not inflate within %zu bytes",
                 ParticleDescription::kMaxInflatedTexture);
        return nullptr;
    }
    Image image;
    if (!image.initWithImageData(raw.data(), raw.size())) {
        logError("particle description: the embedded texture is not a picture");
        return nullptr;
    }
    return TextureCache::getInstance().addImage(image, key);
}

}  // namespace engine
