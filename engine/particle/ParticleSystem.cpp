/*
 * Simulates particles in a fixed array and draws each live one as a textured quad. Initialising
 * reads a description, sizes the particle and quad arrays to its capacity and sets the texture;
 * entering the scene schedules update, which emits, ages and moves particles, and draw then
 * rebuilds corners and colours. The live particles are the first count_ entries, and a dead one is
 * overwritten by the last, so their order is not kept. Texture coordinates are written only by
 * setTexture, which therefore has to run after the arrays are sized.
 */
#include "engine/particle/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/nodes/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
constexpr float kDegToRad = 0.017453292f;
float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
// Spreads a change over a lifetime: growing from 10 to 30 in 4 seconds gives 5 per second. A zero
// lifetime gives 0 instead of a division by zero.
float perSecond(float delta, float life) { return life > 0.f ? delta / life : 0.f; }
uint8_t byte(float v) {
    // The negated test also catches NaN, whose conversion to an integer would be undefined.
    // Fractions are cut, so 127.5 becomes 127.
    if (!(v > 0.f)) return 0;
    return v >= 255.f ? 255 : uint8_t(v);
}
}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    return createInit(new ParticleSystemQuad(),
                      [&](ParticleSystemQuad& p) { return p.initWithFile(plistFile); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithDictionary(const PlistValue& map, const std::string& directory) {
    return createInit(new ParticleSystemQuad(),
                      [&](ParticleSystemQuad& p) { return p.initWithDictionary(map, directory); });
}

bool ParticleSystemQuad::initWithFile(const std::string& plistFile) {
    PlistValue map;
    if (!loadParticleDescriptionFile(plistFile, map)) return false;
    size_t slash = plistFile.rfind('/');
    // The folder keeps its trailing slash because the texture loader joins by plain concatenation:
    // "fx/fire.plist" gives "fx/", a bare file name gives an empty string. The full path becomes
    // the base of the cache key, which keeps the embedded pictures of different files apart.
    return initWithDictionary(map, slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1),
                              FileUtils::getInstance().fullPathForFilename(plistFile));
}

bool ParticleSystemQuad::initWithDictionary(const PlistValue& map, const std::string& directory,
                                            const std::string& key) {
    if (!ParticleDescription::fromDictionary(map, description_)) return false;
    // All slots are made here and emit never grows the array, so references into it stay valid
    // while particles are born.
    particles_.assign(size_t(description_.maxParticles), Particle());
    quads_.assign(particles_.size(), Quad());
    count_ = 0;
    // Capacity divided by lifetime keeps the array about full: 100 particles living 2 seconds need
    // 50 births per second. A lifetime of 0 gives rate 0, and update then emits nothing.
    emissionRate_ = description_.life > 0.f ? float(particles_.size()) / description_.life : 0.f;
    setPosition(description_.sourcePosition);
    Texture2D* t = loadParticleDescriptionTexture(description_, directory, key);
    // A missing picture is a failure only if the description embeds one; otherwise the system runs
    // on without a texture.
    if (!t && description_.hasTextureData) return false;
    setTexture(t);
    active_ = true;
    return true;
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    texture_ = texture;
    // Covers every slot, not just the live ones, because emit and draw do not touch texture
    // coordinates. Vertical coordinate 0 belongs to the top corners.
    for (auto& q : quads_) {
        q.tl.texCoords = Tex2F(0, 0);
        q.bl.texCoords = Tex2F(0, 1);
        q.tr.texCoords = Tex2F(1, 0);
        q.br.texCoords = Tex2F(1, 1);
    }
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystemQuad::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystemQuad::resetSystem() {
    active_ = true;
    elapsed_ = 0.f;
    emitCounter_ = 0.f;
    // Drops all live particles at once; their slots are simply reused by later births.
    count_ = 0;
}

// Ends only the births. Live particles play out in update, which can remove the node once the last
// one is gone.
void ParticleSystemQuad::stopSystem() {
    active_ = false;
    elapsed_ = description_.duration;
    emitCounter_ = 0.f;
}

// Called at birth, when the result is stored with the particle, and again in draw. The difference
// between the two is how far the emitter has moved since, which draw subtracts so that particles
// stay behind.
Vec2 ParticleSystemQuad::birthPosition() const {
    switch (positionType_) {
        case PositionType::Free: return convertToWorldSpace(Vec2(0.f, 0.f));
        case PositionType::Relative: return getPosition();
        default: return Vec2(0.f, 0.f);
    }
}

void ParticleSystemQuad::emit() {
    if (count_ >= int(particles_.size())) return;
    const ParticleDescription& d = description_;
    // The slot can still hold a dead particle's values, so each field that update or draw reads in
    // the current mode has to be written below.
    Particle& p = particles_[size_t(count_++)];
    // Set before the rates, since they divide by it.
    p.timeToLive = std::max(0.f, d.life + d.lifeVar * randomMinus1To1());
    p.pos = Vec2(d.posVar.x * randomMinus1To1(), d.posVar.y * randomMinus1To1());
    auto col = [](const Color4F& c, const Color4F& v) {
        return Color4F(clamp01(c.r + v.r * randomMinus1To1()), clamp01(c.g + v.g * randomMinus1To1()),
                       clamp01(c.b + v.b * randomMinus1To1()), clamp01(c.a + v.a * randomMinus1To1()));
    };
    p.color = col(d.startColor, d.startColorVar);
    Color4F end = col(d.endColor, d.endColorVar);
    p.deltaColor = Color4F(perSecond(end.r - p.color.r, p.timeToLive), perSecond(end.g - p.color.g, p.timeToLive),
                           perSecond(end.b - p.color.b, p.timeToLive), perSecond(end.a - p.color.a, p.timeToLive));
    p.size = std::max(0.f, d.startSize + d.startSizeVar * randomMinus1To1());
    // An end size of exactly -1 is a marker for keeping the birth size; the end size variance is
    // then ignored.
    if (d.endSize == -1.f)
        p.deltaSize = 0.f;
    else
        p.deltaSize = perSecond(std::max(0.f, d.endSize + d.endSizeVar * randomMinus1To1()) - p.size, p.timeToLive);
    p.rotation = d.startSpin + d.startSpinVar * randomMinus1To1();
    p.deltaRotation = perSecond(d.endSpin + d.endSpinVar * randomMinus1To1() - p.rotation, p.timeToLive);
    p.startPos = birthPosition();
    // In gravity mode this is the direction of flight, in radius mode the starting angle around
    // the emitter.
    const float a = (d.angle + d.angleVar * randomMinus1To1()) * kDegToRad;
    if (d.emitterMode == 0) {
        const float v = d.speed + d.speedVar * randomMinus1To1();
        p.dir = Vec2(std::cos(a) * v, std::sin(a) * v);
        p.radialAccel = d.radialAccel + d.radialAccelVar * randomMinus1To1();
        p.tangentialAccel = d.tangentialAccel + d.tangentialAccelVar * randomMinus1To1();
        // Replaces the start spin chosen above. The result is in degrees, with the sign draw
        // expects: flying straight up gives -90.
        if (d.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
    } else {
        p.radius = d.startRadius + d.startRadiusVar * randomMinus1To1();
        const float endR = d.endRadius + d.endRadiusVar * randomMinus1To1();
        p.deltaRadius = perSecond(endR - p.radius, p.timeToLive);
        p.angle = a;
        // Holds radians per second despite its name, to match p.angle.
        p.degreesPerSecond = (d.rotatePerSecond + d.rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
    }
}

void ParticleSystemQuad::update(float dt) {
    // A NaN here would spread into every timer and position, and a negative step would make
    // particles younger.
    if (!std::isfinite(dt) || dt < 0.f) dt = 0.f;
    const ParticleDescription& d = description_;
    if (active_ && emissionRate_ > 0.f) {
        const float interval = 1.f / emissionRate_;
        // Time is not saved up while the array is full; otherwise the first free slots would be
        // met by a burst of births.
        if (count_ < int(particles_.size())) emitCounter_ += dt;
        // The remainder carries over to the next call. At 50 births per second the interval is
        // 0.02, so a step of 0.05 from an empty counter emits two particles and leaves 0.01.
        while (count_ < int(particles_.size()) && emitCounter_ > interval) {
            emit();
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        // A negative duration never ends the emission.
        if (d.duration >= 0.f && elapsed_ > d.duration) stopSystem();
    }
    for (int i = 0; i < count_;) {
        Particle& p = particles_[size_t(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last live particle fills the gap, and i is not advanced, so the moved particle
            // still gets its step in this call.
            particles_[size_t(i)] = particles_[size_t(count_ - 1)];
            --count_;
            continue;
        }
        if (d.emitterMode == 0) {
            Vec2 radial;
            const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // A particle exactly at the centre has no outward direction, and dividing by its
            // length would give NaN.
            if (len > 0.f) radial = Vec2(p.pos.x / len, p.pos.y / len);
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            const Vec2 tangential(-radial.y, radial.x);
            p.dir.x += dt * (d.gravity.x + radial.x * p.radialAccel + tangential.x * p.tangentialAccel);
            p.dir.y += dt * (d.gravity.y + radial.y * p.radialAccel + tangential.y * p.tangentialAccel);
            p.pos.x += p.dir.x * dt;
            // The flip factor acts on the position only; with -1 the vertical movement is mirrored
            // while p.dir keeps its sign.
            p.pos.y += p.dir.y * dt * float(d.yCoordFlipped);
            if (d.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Recomputed from angle and radius each time, so the random offset from emit does not
            // last in this mode. Angle 0 with radius 10 lies at (-10, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius * float(d.yCoordFlipped));
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Removal can release this node, so it comes last and no member is used after it.
    if (!active_ && count_ == 0 && autoRemove_) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystemQuad::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
    if (count_ <= 0) return;
    const Vec2 here = birthPosition();
    const Mat4 toNode = positionType_ == PositionType::Free ? getWorldToNodeTransform() : Mat4();
    const Vec2 hereLocal = positionType_ == PositionType::Free ? toNode.transformPoint(here) : here;
    const bool premultiply = texture_ && texture_->hasPremultipliedAlpha();
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[size_t(i)];
        Vec2 c = p.pos;
        if (positionType_ == PositionType::Free) {
            // The birth point was stored in world space and is brought into node space, where the
            // quads are built, so turned or scaled parents are accounted for.
            Vec2 born = toNode.transformPoint(p.startPos);
            c = Vec2(p.pos.x - (hereLocal.x - born.x), p.pos.y - (hereLocal.y - born.y));
        } else if (positionType_ == PositionType::Relative) {
            // If the emitter moved from x 100 to 130 since the birth, a particle with offset 5 is
            // drawn at 5 - 30 = -25 from it. For an unscaled, unrotated node that is 105, where it
            // would have been without the move.
            c = Vec2(p.pos.x - (here.x - p.startPos.x), p.pos.y - (here.y - p.startPos.y));
        }
        // The minus sign makes positive rotation clockwise with y up: at 90 degrees the top right
        // corner (h, h) goes to (h, -h).
        const float h = p.size * 0.5f, th = -p.rotation * kDegToRad, cs = std::cos(th), sn = std::sin(th);
        Quad& q = quads_[size_t(i)];
        auto corner = [&](Vertex& v, float ox, float oy) {
            v.position = Vec3(c.x + ox * cs - oy * sn, c.y + ox * sn + oy * cs, 0.f);
        };
        corner(q.bl, -h, -h);
        corner(q.br, h, -h);
        corner(q.tl, -h, h);
        corner(q.tr, h, h);
        const float a = clamp01(p.color.a);
        // A premultiplied texture needs its tint scaled by alpha too: full red at alpha 0.5 is
        // written as 127 instead of 255.
        const float k = premultiply ? a : 1.f;
        Color4B col(byte(clamp01(p.color.r) * k * 255.f), byte(clamp01(p.color.g) * k * 255.f),
                    byte(clamp01(p.color.b) * k * 255.f), byte(a * float(getDisplayedOpacity())));
        q.tl.color = q.bl.color = q.tr.color = q.br.color = col;
    }
    RenderMaterial m;
    m.texture = texture_ ? texture_->getId() : 0;
    m.program = kProgramPositionTextureColor;
    m.blend = description_.blendFunc;
    // Quads past count_ can hold corners from earlier frames, so only the live part of the array
    // is submitted.
    renderer.addQuads(m, transform, quads_.data(), uint32_t(count_), "particles");
}

}  // namespace engine
