// ParticleSystemExtend: the particle store, time lines, binding to a description, emission, child
// emitters, the create-zone display and the dictionary path. The frame step is in ParticleSystemStep.cpp.
#include "qelCore/particle/ParticleSystemExtend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Plist.h"
#include "engine/particle/ParticleDescription.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "qelCore/file/FileEncryptManager.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleRandom.h"

using fw::ExtendParticleData;
using fw::ExtendParticleDataManager;

namespace {
constexpr float kDegToRad = 0.017453292f;

// Zero counts as positive, so a draw of exactly 0 still picks a side and never collapses to the
// middle.
inline float sgn(float v) { return v >= 0.f ? 1.f : -1.f; }
inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
// Rounding can push an argument slightly below zero, where std::sqrt would give NaN; that case,
// and NaN itself, read as 0.
inline float safeSqrt(float v) { return v > 0.f ? std::sqrt(v) : 0.f; }
// A change per second over a life; a life of 0 (or less) changes nothing.
inline float perSecond(float delta, float life) { return life > 0.f ? delta / life : 0.f; }
}  // namespace

// ---- time lines -----------------------------------------------------------------------------------------

float ExtendParticleData::TimeLineChecker::searchValue(float t, float span) {
    // The x of a point is a percentage of the span and y is the value there; the result is
    // interpolated linearly between two neighbours. A missing or empty line reads as 0, so a
    // caller cannot tell it from a line whose value is 0.
    if (!line || line->points.empty()) return 0.f;
    const auto& pts = line->points;
    const int n = int(pts.size());
    if (n == 1) return pts[0].y;
    if (n == 2 && pts[0].y == pts[1].y) return pts[0].y;
    if (!(span > 0.f) || !std::isfinite(span)) return pts[size_t(n - 1)].y;  // a zero span reads the last point
    // With t = 0.5 and span = 2 this gives p = 25; between the points (0, 10) and (50, 20) the
    // result is 10 + 10 * 25 / 50 = 15.
    const float p = t * 100.f / span;
    if (!std::isfinite(p)) return pts[size_t(n - 1)].y;
    if (n == 2) {  // one segment (the common case): no search
        const auto& a = pts[0];
        const auto& b = pts[1];
        if (p < a.x) return a.y;
        const float w = b.x - a.x;
        // Only the left side is clamped. Past the second point the slope simply continues: (0, 10)
        // and (50, 20) read at p = 100 give 30. Two points at the same x would divide by zero, so
        // the later value is taken.
        return w != 0.f ? a.y + (b.y - a.y) * (p - a.x) / w : b.y;
    }
    auto search = [&]() {
        // Finds the first point to the right of p, which is the right end of the segment; this
        // needs the points sorted by x. A p at or beyond the last point is put back onto the last
        // segment, which then extrapolates. The result is kept in lastIndex for the next call.
        auto it = std::upper_bound(pts.begin(), pts.end(), p,
                                   [](float v, const TimeLinePropertyData& d) { return v < d.x; });
        int k = int(it - pts.begin());
        if (k >= n) k = n - 1;
        lastIndex = k;
        return k;
    };
    int k;
    // Successive reads mostly stay in one segment, so the index of the last search is tried first.
    // A time of 0 or an index outside 1..n-1, such as the -1 set at binding, forces a new search.
    if (t == 0.f || lastIndex < 1 || lastIndex >= n)
        k = search();
    else
        k = lastIndex;
    // The kept index is only a guess and must still enclose p. With points at 0, 40 and 100 and a
    // kept index of 1, p = 55 is no longer below 40, so the search runs and gives 2.
    if (k >= 1 && (p >= pts[size_t(k)].x || p < pts[size_t(k - 1)].x)) k = search();
    if (k < 1) return pts[0].y;  // before the first point: its value
    const auto& a = pts[size_t(k - 1)];
    const auto& b = pts[size_t(k)];
    const float w = b.x - a.x;
    // With sorted points only the last segment can have no width here, when p has passed two
    // points that share an x; the later one wins.
    if (!(w != 0.f)) return b.y;
    return a.y + (b.y - a.y) * (p - a.x) / w;
}

const ExtendParticleData::TimeLine* ExtendParticleData::getTimeLineByType(int32_t type) const {
    // The pointer leads into timeLines, so it must not outlive that entry; the checkers hold on to
    // it between reads.
    auto it = timeLines.find(type);
    return it == timeLines.end() ? nullptr : &it->second;
}

// ---- particle store -------------------------------------------------------------------------------------

bool ParticleDataExtend::init(int32_t n) {
    // Releasing first means that a rejected negative count leaves an empty store and not the old
    // one. A count of 0 is accepted.
    release();
    if (n < 0) return false;
    maxCount = n;
    const size_t count = size_t(n);
    // All attributes share one zeroed block of 32-bit words, one run of count words per attribute.
    // The extra word keeps the block from being empty when the count is 0.
    block_.assign(count * kArrays + 1, 0u);
    uint32_t* base = block_.data();
    size_t at = 0;
    // Each call hands out the next run, so the order of the assignments below is the memory
    // layout. For 100 particles posX is the third array and starts at word 200.
    auto f = [&]() { return reinterpret_cast<float*>(base + (at++) * count); };
    auto i = [&]() { return reinterpret_cast<int32_t*>(base + (at++) * count); };
    prevX = f(); prevY = f(); posX = f(); posY = f(); startPosX = f(); startPosY = f();
    colorR = f(); colorG = f(); colorB = f(); colorA = f();
    deltaColorR = f(); deltaColorG = f(); deltaColorB = f(); deltaColorA = f();
    sizeX = f(); sizeY = f(); deltaSizeX = f(); deltaSizeY = f();
    size = f(); deltaSize = f(); rotation = f(); deltaRotation = f();
    timeToLive = f(); lastTimeToLive = f(); lifeTime = f();
    atlasIndex = i(); frameIndex = i(); frameTicks = i();
    dirX = f(); dirY = f(); radialAccel = f(); tangentialAccel = f();
    orbitAngle = f(); orbitSpeed = f(); orbitRadius = f(); deltaOrbitRadius = f();
    // The number of arrays handed out must match kArrays, which sized the block. An attribute
    // added above without raising the constant would point past the end, and init then reports
    // failure.
    return at == size_t(kArrays);
}

void ParticleDataExtend::release() {
    // clear() alone would keep the memory; shrink_to_fit() asks for it to be given back. The
    // attribute pointers lead into this block, so they all have to be reset with it.
    block_.clear();
    block_.shrink_to_fit();
    maxCount = 0;
    prevX = prevY = posX = posY = startPosX = startPosY = nullptr;
    colorR = colorG = colorB = colorA = deltaColorR = deltaColorG = deltaColorB = deltaColorA = nullptr;
    sizeX = sizeY = deltaSizeX = deltaSizeY = size = deltaSize = rotation = deltaRotation = nullptr;
    timeToLive = lastTimeToLive = lifeTime = nullptr;
    atlasIndex = frameIndex = frameTicks = nullptr;
    dirX = dirY = radialAccel = tangentialAccel = orbitAngle = orbitSpeed = orbitRadius = deltaOrbitRadius = nullptr;
}

void ParticleDataExtend::copyParticle(int32_t to, int32_t from) {
    // Both indices must lie in 0..maxCount-1; they are not checked here. Since every attribute is
    // a 32-bit word, floats and integers can be copied alike: with 100 slots, copying 99 to 3
    // moves word 299 to word 203 for posX.
    if (to == from || maxCount <= 0) return;
    const size_t count = size_t(maxCount);
    uint32_t* base = block_.data();
    for (size_t a = 0; a < size_t(kArrays); ++a) base[a * count + size_t(to)] = base[a * count + size_t(from)];
}

// ---- statics --------------------------------------------------------------------------------------------

float ParticleSystemExtend::totalParticleCountFactor_ = 1.f;
float ParticleSystemExtend::globleTimeScale_ = 1.f;
bool ParticleSystemExtend::allPause_ = false;
int32_t ParticleSystemExtend::pauseStepTime_ = 0;
int32_t ParticleSystemExtend::ParticleDebugShowOpacity = 50;
std::vector<ParticleSystemExtend*> ParticleSystemExtend::allInstances_;

ParticleSystemExtend::ParticleSystemExtend() {
    startColor_ = startColorVar_ = endColor_ = endColorVar_ = engine::Color4F(0, 0, 0, 0);
}

ParticleSystemExtend::~ParticleSystemExtend() {
    // Gives back the references that setTexture and setGLProgramState took.
    if (texture_) texture_->release();
    texture_ = nullptr;
    if (programState_) programState_->release();
}

ParticleSystemExtend* ParticleSystemExtend::createWithExtendParticalDataNamePath(const std::string& path) {
    auto* s = new ParticleSystemExtend();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    // The result of the binding is not looked at: an unknown path still returns a system, only
    // without a description. Null comes back only when init() fails.
    s->initWithExtendParticalDataNamePath(path);
    return engine::autoreleased(s);
}

ParticleSystemExtend* ParticleSystemExtend::createWithTotalParticles(int32_t n) {
    return engine::createInit(new ParticleSystemExtend(),
                              [&](ParticleSystemExtend& p) { return p.initWithTotalParticles(n); });
}

ParticleSystemExtend* ParticleSystemExtend::create(const std::string& file) {
    return engine::createInit(new ParticleSystemExtend(),
                              [&](ParticleSystemExtend& p) { return p.initWithFile(file); });
}

bool ParticleSystemExtend::initWithTotalParticles(int32_t n) {
    if (n < 0) n = 0;
    totalParticles_ = n;
    if (!particles_.init(n)) return false;
    // This is the limit addParticles clamps to, so it has to match the size of the store just
    // made.
    allocatedParticles_ = n;
    active_ = true;
    // Set directly and not through setBlendFunc. Whether it suits the texture is decided later,
    // when setTexture calls updateBlendFunc.
    blendFunc_ = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    positionType_ = Free;
    emitterMode_ = 0;
    autoRemoveOnFinish_ = false;
    transformSystemDirty_ = false;
    return true;
}

void ParticleSystemExtend::releaseStore() { particles_.release(); }

// ---- binding --------------------------------------------------------------------------------------------

bool ParticleSystemExtend::initWithExtendParticalDataNamePath(const std::string& path) {
    dataNamePath_ = path;
    extendData_ = ExtendParticleDataManager::getInstance().getParticleDataByNamePath(path);
    // The path is remembered even when no description is found, but the rest of the setup is
    // skipped and the system stays unbound.
    if (!extendData_) return false;
    positionType_ = Free;
    for (int k = 0; k < ExtendParticleData::TimeLineTypeCount; ++k) {
        // Each checker borrows its line from the description, and null stands for a line it does
        // not have. The index from an earlier description means nothing for the new points, hence
        // the -1.
        checkers_[size_t(k)].line = extendData_->getTimeLineByType(k);
        checkers_[size_t(k)].lastIndex = -1;
    }
    refreshBaseOptionsFromExtendParticleData();
    // Has to follow the refresh, which sets duration_, and the loop above, which connects the
    // lines.
    life_ = lineValue(ExtendParticleData::Life, 0.f, duration_);
    return true;
}

namespace {
engine::Texture2D* loadDataTexture(const std::string& name, const char* what) {
    if (name.empty()) return nullptr;
    // Names come from the particle data, so only paths inside the package are loaded. An empty
    // name is not an error and returns null without a log entry. The texture is not retained here;
    // setTexture does that.
    if (!fw::FileEncryptManager::isPackageRelativePath(name)) {
        engine::logError("particle: %s \"%s\" is not a path inside the assets; not loaded", what, name.c_str());
        return nullptr;
    }
    return engine::TextureCache::getInstance().addImage(name);
}
}  // namespace

void ParticleSystemExtend::refreshBaseOptionsFromExtendParticleData() {
    if (!extendData_) return;
    const ExtendParticleData& d = *extendData_;
    auto& mgr = ExtendParticleDataManager::getInstance();
    emitterMode_ = d.emitterMode;
    // The blend function is checked against the present texture here and once more by setTexture
    // below if the texture changes.
    setBlendFunc(engine::BlendFunc{d.blendSrc, d.blendDst});
    setTotalParticles(d.totalParticles);
    duration_ = d.duration;
    loopForever_ = d.loopForever;
    loopCount_ = d.loopCount;
    separateSizeXY_ = d.separateSizeXY;
    setRotationIsDir(d.rotationIsDir);
    continuousEmission_ = d.continuousEmission;
    positionType_ = d.positionType;

    // This points into the packed data of the previous description, so it is cleared first. It is
    // set again only for an animated texture whose clip image has an entry in the pack.
    packedFrameRects_ = nullptr;
    const fw::ParticleDynamicTextrueData* dyn =
        d.dynamicTextureName.empty() ? nullptr : mgr.getParticleDynamicTextrueData(d.dynamicTextureName);
    // The clip is reached through the animation, so a description without an animated texture, or
    // with an unknown one, has none.
    const fw::ParticleClipTextureData* clip = dyn ? mgr.getParticleClipTextureData(dyn->clipName) : nullptr;
    // Without a pack the clip image is tried first and the plain texture is the fallback. With a
    // pack its image is used in both cases, and only the rectangles differ. A pack name that is
    // not found leaves the current texture in place.
    if (d.packedDataName.empty()) {
        engine::Texture2D* t = nullptr;
        if (clip) t = loadDataTexture(clip->imagePath, "clip texture");
        if (!t) t = loadDataTexture(d.textureName, "texture");
        setTexture(t);
    } else if (const fw::PackedInfo* packed = mgr.getPackedData(d.packedDataName)) {
        engine::Texture2D* image = loadDataTexture(packed->imagePath, "packed image");
        if (!d.dynamicTextureName.empty()) {
            setTexture(image);
            if (clip) {
                auto it = packed->frames.find(clip->imagePath);
                if (it != packed->frames.end()) packedFrameRects_ = &it->second;
            }
        } else {
            // A still texture uses the first rectangle of its entry; with no entry or an empty one
            // the whole packed image is taken.
            auto it = packed->frames.find(d.textureName);
            if (it != packed->frames.end() && !it->second.empty()) {
                const fw::PackedRect& r = it->second.front();
                setTextureWithRect(image, engine::Rect(r.x, r.y, r.width, r.height));
            } else {
                setTexture(image);
            }
        }
    }
    resetSystem();
}

void ParticleSystemExtend::refreshBaseOptionsFromExtendParticleData(std::vector<std::string> path) {
    // The path names child emitters from this system downwards, and the refresh reaches all
    // emitters stored under the last name. For {a, b} each a refreshes its own b. An unknown name
    // ends the walk quietly. The path is taken by value because its front is removed at each
    // level.
    if (path.empty()) return;
    auto it = childEmitters_.find(path.front());
    if (it == childEmitters_.end()) return;
    if (path.size() == 1) {
        for (auto* c : it->second) c->refreshBaseOptionsFromExtendParticleData();
        return;
    }
    path.erase(path.begin());
    for (auto* c : it->second) c->refreshBaseOptionsFromExtendParticleData(path);
}

// ---- texture and blending -------------------------------------------------------------------------------

void ParticleSystemExtend::setTexture(engine::Texture2D* t) {
    // The system owns one reference to its texture. Setting the same one again changes nothing,
    // and null drops the current one. The blend function is checked afterwards because it depends
    // on whether the new texture has premultiplied alpha.
    if (t == texture_) return;
    if (t) t->retain();
    if (texture_) texture_->release();
    texture_ = t;
    updateBlendFunc();
}

void ParticleSystemExtend::setTextureWithRect(engine::Texture2D* t, const engine::Rect&) { setTexture(t); }

void ParticleSystemExtend::setBlendFunc(const engine::BlendFunc& bf) {
    if (bf == blendFunc_) return;
    blendFunc_ = bf;
    updateBlendFunc();
}

void ParticleSystemExtend::updateBlendFunc() {
    // Without a texture the alpha format is unknown, so the check waits until setTexture runs it.
    if (!texture_) return;
    opacityModifyRGB_ = false;
    // Premultiplied blending fits only a texture with premultiplied alpha. Such a pair lets
    // opacity scale the colour channels too; for other textures the function is switched to the
    // non-premultiplied one. Other blend functions are left as they are.
    if (blendFunc_ == engine::BlendFunc::ALPHA_PREMULTIPLIED) {
        if (texture_->hasPremultipliedAlpha())
            opacityModifyRGB_ = true;
        else
            blendFunc_ = engine::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool ParticleSystemExtend::isBlendAdditive() const { return blendFunc_ == engine::BlendFunc::ADDITIVE; }

void ParticleSystemExtend::setBlendAdditive(bool additive) {
    // Switching additive blending off does not restore the earlier function but picks one by the
    // texture; no texture counts as premultiplied.
    if (additive)
        blendFunc_ = engine::BlendFunc::ADDITIVE;
    else if (!texture_ || texture_->hasPremultipliedAlpha())
        blendFunc_ = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    else
        blendFunc_ = engine::BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void ParticleSystemExtend::setScaleX(float s) {
    transformSystemDirty_ = true;
    Node::setScaleX(s);
}
void ParticleSystemExtend::setScaleY(float s) {
    transformSystemDirty_ = true;
    Node::setScaleY(s);
}
void ParticleSystemExtend::setScale(float s) {
    transformSystemDirty_ = true;
    Node::setScale(s);
}
void ParticleSystemExtend::setRotation(float degrees) {
    transformSystemDirty_ = true;
    Node::setRotation(degrees);
}

void ParticleSystemExtend::setGLProgramState(engine::GLProgramState* state) {
    // Retaining before releasing is needed only for a real change. The children below are given
    // the state even when this system already has it, so a repeated call also reaches children
    // that were added since.
    if (state != programState_) {
        if (state) state->retain();
        if (programState_) programState_->release();
        programState_ = state;
    }
    for (auto& e : childEmitters_)
        for (auto* c : e.second) c->setGLProgramState(state);
}

int ParticleSystemExtend::setGLProgramState(std::vector<std::string> path, int32_t depth,
                                            engine::GLProgramState* state) {
    // Here path[depth] stands for this system and path[depth + 1] for the child to go on with. For
    // {root, spark} at depth 0, root passes the call to its spark children at depth 1, and these
    // apply the state to themselves and everything below them. Only the last name is compared with
    // getName(). The result is 0 in all cases.
    if (depth < 0 || size_t(depth) >= path.size()) return 0;
    if (size_t(depth) + 1 == path.size()) {
        if (getName() == path[size_t(depth)]) setGLProgramState(state);
        return 0;
    }
    auto it = childEmitters_.find(path[size_t(depth) + 1]);
    if (it == childEmitters_.end()) return 0;
    for (auto* c : it->second) c->setGLProgramState(path, depth + 1, state);
    return 0;
}

engine::Vec2 ParticleSystemExtend::currentPosition() const {
    // emitBirthPosition stores this with the particles: the world position for Free, the position
    // within the parent for Relative, and the origin for other types.
    switch (positionType_) {
        case Free: return convertToWorldSpace(engine::Vec2(0.f, 0.f));
        case Relative: return getPosition();
        default: return engine::Vec2(0.f, 0.f);
    }
}

// ---- emission -------------------------------------------------------------------------------------------

void ParticleSystemExtend::addParticles(int32_t count) {
    if (paused_ || count <= 0) return;
    // Live particles fill the slots from 0 without gaps, so new ones go behind them and the
    // request is cut to what is free. With 100 slots and 95 in use, a request for 10 adds 5.
    if (particleCount_ + count > allocatedParticles_) count = allocatedParticles_ - particleCount_;
    if (count <= 0) return;
    const int32_t s = particleCount_;
    const int32_t e = s + count;

    // 1. Angle, the seed, the slots, life.
    {
        angle_ = emitterLine(ExtendParticleData::Angle);
        angleVar_ = emitterLine(ExtendParticleData::AngleVar);
    }
    // One value from the shared source starts the generator for the whole batch. Start frames and
    // custom zone pixels are still drawn from ParticleRandom directly, so these also move the
    // shared sequence on.
    EmitRandom R{fw::ParticleRandom::next()};
    particleCount_ = e;
    {
        life_ = emitterLine(ExtendParticleData::Life);
        lifeVar_ = emitterLine(ExtendParticleData::LifeVar);
    }
    // The stages draw from R in this order; each writes its attributes of slots s..e-1.
    emitLife(s, e, R);
    // Life has to be set before the stages from here on, because colour, size, spin and radius
    // turn their total change into a change per second by dividing by timeToLive.
    emitSpawnOffsets(s, e, R);
    emitColors(s, e, R);
    emitSizes(s, e, R);
    emitSpin(s, e, R);
    emitBirthPosition(s, e);
    if (emitterMode_ != 0)
        emitRadiusMode(s, e, R);
    else
        emitGravityMode(s, e, R);
    // Comes last because children copy the finished position and colours of their particle.
    startChildrenWithParticles(s, e);
}

// Steps 2-3 of an emission: life and the animated texture's start frame.
void ParticleSystemExtend::emitLife(int32_t s, int32_t e, EmitRandom& R) {
    auto& mgr = ExtendParticleDataManager::getInstance();
    const ExtendParticleData* d = extendData_;
    ParticleDataExtend& P = particles_;
    const fw::ParticleDynamicTextrueData* dyn = nullptr;
    if (d && !d->dynamicTextureName.empty()) {
        dyn = mgr.getParticleDynamicTextrueData(d->dynamicTextureName);
        // An animation without frames is treated as no animation, so the frame lookup below stays
        // in range.
        if (dyn && dyn->frames.empty()) dyn = nullptr;
    }
    for (int32_t i = s; i < e; ++i) {
        // The variance may push life below zero: life 1 with variance 2 and a draw of -0.8 gives
        // -0.6, stored as 0. NaN becomes 0 here as well, so the next check is left with infinity,
        // which would never run out.
        float t = std::max(0.f, life_ + lifeVar_ * R());
        if (!std::isfinite(t)) t = 0.f;
        P.timeToLive[i] = P.lastTimeToLive[i] = P.lifeTime[i] = t;
        if (dyn) {
            int f = dyn->randomStartFrame ? fw::ParticleRandom::index(int(dyn->frames.size())) : 0;
            P.frameIndex[i] = f;
            // The counter starts with the steps of the chosen frame, so a random start frame also
            // gets its own duration.
            P.frameTicks[i] = dyn->frames[size_t(f)].steps;
        } else {
            P.frameIndex[i] = 0;
            P.frameTicks[i] = 0;
        }
    }
}

// Steps 4-5 of an emission: spawn offsets.
void ParticleSystemExtend::emitSpawnOffsets(int32_t s, int32_t e, EmitRandom& R) {
    auto& mgr = ExtendParticleDataManager::getInstance();
    const ExtendParticleData* d = extendData_;
    ParticleDataExtend& P = particles_;
    {
        // Halved because offsets are applied to both sides of the centre: a zone 300 wide gives
        // 150.
        posVar_.x = emitterLine(ExtendParticleData::ZoneWidth) * 0.5f;
        posVar_.y = emitterLine(ExtendParticleData::ZoneHeight) * 0.5f;
    }
    const float w = posVar_.x, h = posVar_.y, cx = sourcePosition_.x, cy = sourcePosition_.y;
    // The share of the horizontal sides in the outline, compared with a draw to choose between the
    // two pairs of sides. Half sizes 150 and 50 give q = 0.75, so the longer sides get more
    // particles. A zone without size would divide by zero and uses 1.
    const float q = (w + h) != 0.f ? w / (w + h) : 1.f;
    int shape = d ? d->createZoneShape : 0;
    const fw::ParticleCustomCreateZoneData* zone = nullptr;
    if (shape == 2) {
        zone = d->customCreateZoneName.empty() ? nullptr : mgr.getParticleCustomCreateZoneData(d->customCreateZoneName);
        // The emptiness test also protects the pixel lookup, since index() returns 0 for an empty
        // list.
        if (!zone || zone->pixels.empty()) shape = 0;  // a missing zone falls back to the rectangle
    }
    const bool edge = d && d->createOnZoneEdge;
    // A coordinate that is not finite is replaced by the centre. The previous position starts
    // equal to the current one, so a new particle has no movement behind it.
    auto put = [&](int32_t i, float x, float y) {
        if (!std::isfinite(x)) x = cx;
        if (!std::isfinite(y)) y = cy;
        P.posX[i] = P.prevX[i] = x;
        P.posY[i] = P.prevY[i] = y;
    };
    if (shape == 2) {
        for (int32_t i = s; i < e; ++i) {
            // Each entry packs x in the upper and y in the lower 16 bits: 0x000A0014 is x = 10, y
            // = 20. Both are taken relative to the anchor, and y is subtracted so that a larger y
            // in the zone lands lower. The zone size only scatters particles around the chosen
            // pixel.
            uint32_t px = zone->pixels[size_t(fw::ParticleRandom::index(int(zone->pixels.size())))];
            float x = cx + (float(px >> 16) - zone->anchorX) + w * R();
            float y = cy - (float(px & 0xFFFFu) - zone->anchorY) + h * R();
            put(i, x, y);
        }
    } else if (shape == 1) {
        for (int32_t i = s; i < e; ++i) {
            // Drawn before the branch, so a particle uses the same number of draws whichever side
            // it lands on, and the ones after it keep their values.
            float a = R(), b = R(), c = R();
            float x, y;
            if (edge) {
                if (std::fabs(a) <= q) {
                    x = cx + b * w;
                    y = w != 0.f ? sgn(c) * h * safeSqrt(1.f - x * x / (w * w)) : c * h;
                } else {
                    y = cy + b * h;
                    x = h != 0.f ? sgn(c) * w * safeSqrt(1.f - y * y / (h * h)) : 0.f;
                }
            } else {
                float dd = R();
                if (std::fabs(a) <= q) {
                    float x0 = cx + b * w;
                    float y0 = w != 0.f ? sgn(c) * h * safeSqrt(1.f - x0 * x0 / (w * w)) : c * h;
                    x = dd * x0;
                    y = x0 != 0.f ? y0 * dd : y0;
                } else {
                    float y0 = cy + b * h;
                    float x0 = h != 0.f ? sgn(c) * w * safeSqrt(1.f - y0 * y0 / (h * h)) : c * w;
                    y = dd * y0;
                    x = y0 != 0.f ? x0 * dd : x0;
                }
            }
            put(i, x, y);
        }
    } else if (edge) {
        for (int32_t i = s; i < e; ++i) {
            float a = R(), b = R(), c = R();
            // One coordinate runs along the side and the other is pinned to it. With half sizes
            // 150 and 50, a = 0.6 is within q = 0.75, so y is 50 above or below the centre and x
            // is spread over the width.
            if (std::fabs(a) <= q)
                put(i, cx + b * w, cy + sgn(c) * h);
            else
                put(i, cx + sgn(b) * w, cy + c * h);
        }
    } else {
        // All x values are drawn before the first y. Merging the two loops would hand the draws to
        // other coordinates and change the effect for a given seed.
        for (int32_t i = s; i < e; ++i) P.posX[i] = P.prevX[i] = cx + w * R();
        for (int32_t i = s; i < e; ++i) P.posY[i] = P.prevY[i] = cy + h * R();
    }
}

// Steps 6-7 of an emission: start colours and their change.
void ParticleSystemExtend::emitColors(int32_t s, int32_t e, EmitRandom& R) {
    const ExtendParticleData* d = extendData_;
    ParticleDataExtend& P = particles_;
    {
        // The red start line decides for the whole group: without it particles are plain white
        // with no variance, whatever other colour lines exist. Lines hold 0 to 255 and are scaled
        // to 0 to 1. Adding 1 to 3 to the base relies on the R, G, B and A types following each
        // other.
        if (hasLine(ExtendParticleData::StartColorR)) {
            auto col = [&](int base) {
                return engine::Color4F(emitterLine(base) / 255.f, emitterLine(base + 1) / 255.f,
                                       emitterLine(base + 2) / 255.f, emitterLine(base + 3) / 255.f);
            };
            startColor_ = col(ExtendParticleData::StartColorR);
            startColorVar_ = col(ExtendParticleData::StartColorVarR);
            endColor_ = col(ExtendParticleData::EndColorR);
            endColorVar_ = col(ExtendParticleData::EndColorVarR);
        } else {
            startColor_ = endColor_ = engine::Color4F(1, 1, 1, 1);
            startColorVar_ = endColorVar_ = engine::Color4F(0, 0, 0, 0);
        }
    }
    const bool sameColor = d && d->sameStartColor;
    float* colors[4] = {P.colorR, P.colorG, P.colorB, P.colorA};
    float* deltas[4] = {P.deltaColorR, P.deltaColorG, P.deltaColorB, P.deltaColorA};
    const float sc[4] = {startColor_.r, startColor_.g, startColor_.b, startColor_.a};
    const float scv[4] = {startColorVar_.r, startColorVar_.g, startColorVar_.b, startColorVar_.a};
    const float ec[4] = {endColor_.r, endColor_.g, endColor_.b, endColor_.a};
    const float ecv[4] = {endColorVar_.r, endColorVar_.g, endColorVar_.b, endColorVar_.a};
    for (int ch = 0; ch < 4; ++ch) {
        for (int32_t i = s; i < e; ++i) {
            // Later particles copy the first one of this batch and draw nothing, so the option
            // also shifts the draws of the following stages. Another batch gets a new colour.
            if (sameColor && i > s)
                colors[ch][i] = colors[ch][s];
            else
                colors[ch][i] = clamp01(sc[ch] + scv[ch] * R());
        }
    }
    // 7. Colour change.
    const int mode = d ? d->colorChangeMode : 0;
    for (int ch = 0; ch < 4; ++ch) {
        // Mode 0 changes all four channels, 2 only alpha and 3 only red, green and blue; other
        // modes keep the start colour. A channel that does not change takes no draw.
        const bool changes = mode == 0 || (mode == 2 && ch == 3) || (mode == 3 && ch < 3);
        for (int32_t i = s; i < e; ++i) {
            if (!changes) {
                deltas[ch][i] = 0.f;
                continue;
            }
            float end = clamp01(ec[ch] + ecv[ch] * R());
            // A channel going from 0.2 to 1 over a life of 2 changes by 0.4 per second. The end is
            // clamped before the subtraction, so the rate leads to a valid colour.
            deltas[ch][i] = perSecond(end - colors[ch][i], P.timeToLive[i]);
        }
    }
    // A child emitter that takes its colour from a parent particle replaces the results only now,
    // so the draws, and with them the later stages, are the same as without the override. Entries
    // 0 to 3 are the colour and 4 to 7 its change per second, as startChildrenWithParticles filled
    // them.
    if (colorOverridden) {
        for (int32_t i = s; i < e; ++i)
            for (int ch = 0; ch < 4; ++ch) {
                colors[ch][i] = overrideColor[size_t(ch)];
                deltas[ch][i] = overrideColor[size_t(ch + 4)];
            }
    }
}

// Step 8 of an emission: size.
void ParticleSystemExtend::emitSizes(int32_t s, int32_t e, EmitRandom& R) {
    const ExtendParticleData* d = extendData_;
    ParticleDataExtend& P = particles_;
    const bool sameSize = d && d->sameStartSize;
    const bool keepSize = d && d->keepStartSize;
    // Separate mode fills only the width and height arrays, the other mode only the single size;
    // the unused arrays are left untouched.
    if (separateSizeXY_) {
        const float w0 = emitterLine(ExtendParticleData::StartWidth), w0v = emitterLine(ExtendParticleData::StartWidthVar);
        const float w1 = emitterLine(ExtendParticleData::EndWidth), w1v = emitterLine(ExtendParticleData::EndWidthVar);
        const float h0 = emitterLine(ExtendParticleData::StartHeight),
                    h0v = emitterLine(ExtendParticleData::StartHeightVar);
        const float h1 = emitterLine(ExtendParticleData::EndHeight), h1v = emitterLine(ExtendParticleData::EndHeightVar);
        for (int32_t i = s; i < e; ++i) {
            if (sameSize && i > s) {
                P.sizeX[i] = P.sizeX[s];
                P.sizeY[i] = P.sizeY[s];
            } else {
                P.sizeX[i] = std::max(0.f, w0 + w0v * R());
                P.sizeY[i] = std::max(0.f, h0 + h0v * R());
            }
        }
        for (int32_t i = s; i < e; ++i) {
            if (keepSize) {
                P.deltaSizeX[i] = P.deltaSizeY[i] = 0.f;
            } else {
                // The end size is limited to 0 before the rate is formed, so the target is never
                // negative: from 10 to 40 in 2 seconds gives 15 per second.
                P.deltaSizeX[i] = perSecond(std::max(0.f, w1 + w1v * R()) - P.sizeX[i], P.timeToLive[i]);
                P.deltaSizeY[i] = perSecond(std::max(0.f, h1 + h1v * R()) - P.sizeY[i], P.timeToLive[i]);
            }
        }
    } else {
        {
            startSize_ = emitterLine(ExtendParticleData::StartSize);
            startSizeVar_ = emitterLine(ExtendParticleData::StartSizeVar);
            endSize_ = emitterLine(ExtendParticleData::EndSize);
            endSizeVar_ = emitterLine(ExtendParticleData::EndSizeVar);
        }
        for (int32_t i = s; i < e; ++i)
            P.size[i] = (sameSize && i > s) ? P.size[s] : std::max(0.f, startSize_ + startSizeVar_ * R());
        for (int32_t i = s; i < e; ++i) {
            // An end size of exactly -1 is a marker for keeping the start size and not a size.
            // Neither this nor keepSize takes a draw.
            if (endSize_ == -1.f || keepSize)
                P.deltaSize[i] = 0.f;
            else
                P.deltaSize[i] = perSecond(std::max(0.f, endSize_ + endSizeVar_ * R()) - P.size[i], P.timeToLive[i]);
        }
    }
}

// Step 9 of an emission: spin.
void ParticleSystemExtend::emitSpin(int32_t s, int32_t e, EmitRandom& R) {
    ParticleDataExtend& P = particles_;
    {
        startSpin_ = emitterLine(ExtendParticleData::StartSpin);
        startSpinVar_ = emitterLine(ExtendParticleData::StartSpinVar);
        endSpin_ = emitterLine(ExtendParticleData::EndSpin);
        endSpinVar_ = emitterLine(ExtendParticleData::EndSpinVar);
    }
    const float b0 = emitterLine(ExtendParticleData::BaseRotation), bv = emitterLine(ExtendParticleData::BaseRotationVar);
    for (int32_t i = s; i < e; ++i) {
        // The random base is part of both the start and the end angle, so it cancels out of the
        // rate. A base of 30, spins of 0 and 90 and a life of 3 give a rotation of 30 and a change
        // of (120 - 30) / 3 = 30 per second.
        float r0 = b0 + bv * R();
        P.rotation[i] = r0 + startSpin_ + startSpinVar_ * R();
        P.deltaRotation[i] = perSecond(r0 + endSpin_ + endSpinVar_ * R() - P.rotation[i], P.timeToLive[i]);
    }
}

// Step 10 of an emission: birth position.
void ParticleSystemExtend::emitBirthPosition(int32_t s, int32_t e) {
    ParticleDataExtend& P = particles_;
    // Read once, so the whole batch shares one birth position. It is kept apart from posX and
    // posY, which hold the offset from the spawn zone.
    const engine::Vec2 birth = currentPosition();
    for (int32_t i = s; i < e; ++i) {
        P.startPosX[i] = birth.x;
        P.startPosY[i] = birth.y;
    }
}

// Step 11 of an emission: radius mode.
void ParticleSystemExtend::emitRadiusMode(int32_t s, int32_t e, EmitRandom& R) {
    ParticleDataExtend& P = particles_;
    {
        startRadius_ = emitterLine(ExtendParticleData::StartRadius);
        startRadiusVar_ = emitterLine(ExtendParticleData::StartRadiusVar);
        endRadius_ = emitterLine(ExtendParticleData::EndRadius);
        endRadiusVar_ = emitterLine(ExtendParticleData::EndRadiusVar);
        rotatePerSecond_ = emitterLine(ExtendParticleData::RotatePerSecond);
        rotatePerSecondVar_ = emitterLine(ExtendParticleData::RotatePerSecondVar);
    }
    // Each attribute has its own loop, so all radii are drawn first, then all angles, then all
    // speeds. Angles and speeds are given in degrees and stored in radians.
    for (int32_t i = s; i < e; ++i) P.orbitRadius[i] = startRadius_ + startRadiusVar_ * R();
    for (int32_t i = s; i < e; ++i) P.orbitAngle[i] = (angle_ + angleVar_ * R()) * kDegToRad;
    for (int32_t i = s; i < e; ++i) P.orbitSpeed[i] = (rotatePerSecond_ + rotatePerSecondVar_ * R()) * kDegToRad;
    for (int32_t i = s; i < e; ++i) {
        // As with the end size, exactly -1 means that the radius stays constant.
        if (endRadius_ == -1.f)
            P.deltaOrbitRadius[i] = 0.f;
        else
            P.deltaOrbitRadius[i] = perSecond(endRadius_ + endRadiusVar_ * R() - P.orbitRadius[i], P.timeToLive[i]);
    }
    // Slots are reused, so values left by an earlier particle are cleared from the fields this
    // mode does not use.
    for (int32_t i = s; i < e; ++i) P.dirX[i] = P.dirY[i] = P.radialAccel[i] = P.tangentialAccel[i] = 0.f;
}

// Step 12 of an emission: gravity mode.
void ParticleSystemExtend::emitGravityMode(int32_t s, int32_t e, EmitRandom& R) {
    const ExtendParticleData* d = extendData_;
    ParticleDataExtend& P = particles_;
    const int32_t count = e - s;
    {
        speed_ = emitterLine(ExtendParticleData::Speed);
        speedVar_ = emitterLine(ExtendParticleData::SpeedVar);
        radialAccel_ = emitterLine(ExtendParticleData::RadialAccel);
        radialAccelVar_ = emitterLine(ExtendParticleData::RadialAccelVar);
        tangentialAccel_ = emitterLine(ExtendParticleData::TangentialAccel);
        tangentialAccelVar_ = emitterLine(ExtendParticleData::TangentialAccelVar);
    }
    for (int32_t i = s; i < e; ++i) {
        P.radialAccel[i] = radialAccel_ + radialAccelVar_ * R();
        P.tangentialAccel[i] = tangentialAccel_ + tangentialAccelVar_ * R();
    }
    const bool spread = d && d->spreadAngle;
    float first = 0.f, step = 0.f, jitter = 0.f;
    if (spread) {
        // Spread takes one random angle for the whole batch and fans the particles out around it
        // at equal steps. With a half angle of 180 and 4 particles the step is 90 and the offsets
        // are -180, -90, 0 and 90. The far end is left out, since on a full circle it would
        // coincide with the first direction.
        float a0 = angle_ + angleVar_ * R();
        float half = emitterLine(ExtendParticleData::SpreadHalfAngle);
        if (half > 0.f && count >= 1) {
            step = 2.f * half / float(count);
            first = a0 - half;
        } else {
            first = a0;
        }
        jitter = emitterLine(ExtendParticleData::SpreadJitter);
    }
    for (int32_t i = s; i < e; ++i) {
        float theta, v;
        if (spread) {
            // The jitter is drawn anew for each particle on top of its even place in the fan.
            theta = (first + float(i - s) * step) * kDegToRad + jitter * kDegToRad * R();
            v = speed_ + speedVar_ * R();
        } else {
            // Both values are drawn even when an override replaces them, so the sequence does not
            // depend on the override. In spread mode, angle and speed handed down by a parent are
            // not used.
            float ra = R(), rv = R();
            theta = angleOverridden ? overrideAngle : (angle_ + angleVar_ * ra) * kDegToRad;
            v = speedOverridden ? overrideSpeed : speed_ + speedVar_ * rv;
        }
        P.dirX[i] = std::cos(theta) * v;
        P.dirY[i] = std::sin(theta) * v;
        // Replaces the angle that emitSpin set, which is why spin has to run earlier. The sign is
        // turned over: a particle moving straight up, at 90 degrees, gets a rotation of -90.
        if (rotationIsDir_) P.rotation[i] = std::atan2(P.dirY[i], P.dirX[i]) * -57.29578f;
        forEachChildAt(i, [&](ParticleSystemExtend* c) {
            const ExtendParticleData* cd = c->extendData_;
            if (!cd) return;
            // The child keeps the final direction in radians and the final speed, and its own
            // emitGravityMode uses them in place of its lines. This must happen before the
            // children are started.
            if (cd->childTakesAngle) {
                c->angleOverridden = true;
                c->overrideAngle = theta;
            }
            if (cd->childTakesSpeed) {
                c->speedOverridden = true;
                c->overrideSpeed = v;
            }
        });
    }
}

// Step 13 of an emission: children start with their particle.
void ParticleSystemExtend::startChildrenWithParticles(int32_t s, int32_t e) {
    ParticleDataExtend& P = particles_;
    for (int32_t i = s; i < e; ++i) {
        forEachChildAt(i, [&](ParticleSystemExtend* c) {
            // makeChildren leaves children paused; one begins to emit only when its particle is
            // born, and it is moved there at once.
            c->resumeEmissions();
            c->setPosition(P.posX[i], P.posY[i]);
            if (c->extendData_ && c->extendData_->childTakesColor) {
                c->colorOverridden = true;
                c->overrideColor = {P.colorR[i], P.colorG[i], P.colorB[i], P.colorA[i],
                                    P.deltaColorR[i], P.deltaColorG[i], P.deltaColorB[i], P.deltaColorA[i]};
            }
        });
    }
}

// ---- child emitters -------------------------------------------------------------------------------------

int32_t ParticleSystemExtend::childSystemBudget() const {
    // Systems already hanging below this one, counted through the tree.
    int32_t n = 0;
    // Counts each child and everything below it: 10 children with 5 of their own make 10 * (1 + 5)
    // = 60.
    for (const auto& e : childEmitters_)
        for (const auto* c : e.second) n += 1 + c->childSystemBudget();
    return n;
}

std::vector<ParticleSystemExtend*> ParticleSystemExtend::makeChildren(const std::string& name,
                                                                      const std::string& fullPath, int32_t z,
                                                                      int32_t count, bool bind) {
    std::vector<ParticleSystemExtend*> list;
    // A negative count would turn into a huge size_t, so it is raised to 0; the loop then makes
    // nothing.
    list.reserve(size_t(std::max(0, count)));
    for (int32_t i = 0; i < count; ++i) {
        ParticleSystemQuadExtend* c = ParticleSystemQuadExtend::create();
        // A failed creation ends the loop, so the list can be shorter than count.
        if (!c) break;
        c->setName(name);
        c->namePath = fullPath;
        c->owner = owner;
        if (bind) c->initWithExtendParticalDataNamePath(fullPath);
        // Paused until startChildrenWithParticles resumes it, since the particle it belongs to may
        // not exist yet.
        c->pauseEmissions();
        addChild(c, z);
        list.push_back(c);
    }
    return list;
}

namespace {
// Child systems in the tree that a system with the given capacity and path would make.
int64_t treeCost(int64_t capacity, const std::vector<std::string>& path, const std::string& base) {
    int64_t total = 0, level = capacity;
    std::string full = base;
    for (const auto& part : path) {
        full += '\\';
        full += part;
        const fw::ExtendParticleData* d = ExtendParticleDataManager::getInstance().getParticleDataByNamePath(full);
        // Each level multiplies the number of systems. A capacity of 10 and the path a, b, where a
        // holds 5 particles, give 10 for a and 50 for b, 60 in all. The last level's own particles
        // add no systems. A level without a description counts as a factor of 1.
        total += level;
        // The sum is now beyond what an int budget could allow, so further levels cannot change
        // the answer.
        if (total > (int64_t(1) << 40)) break;
        level *= d ? std::max<int64_t>(0, d->totalParticles) : 1;
    }
    return total;
}
}  // namespace

void ParticleSystemExtend::addParticleSystem(std::vector<std::string> path, int32_t z) {
    if (path.empty()) return;
    const std::string c = path.front();
    // Descriptions are looked up by the full path from the root, joined with backslashes, while
    // childEmitters_ uses the short name.
    const std::string full = namePath + '\\' + c;
    auto it = childEmitters_.find(c);
    // A system keeps its whole tree of child systems within a budget: every particle of a parent carries
    // a child, so nested capacities multiply.
    auto withinBudget = [&]() {
        // New systems are added to those already present: 20 particles and the path {a}, with 30
        // systems below this one, give 50. Nothing has been created yet, so a refusal leaves the
        // tree as it was.
        int64_t cost = treeCost(totalParticles_, path, namePath) + childSystemBudget();
        if (cost > ExtendParticleDataManager::kMaxChildSystemsPerEmitter) {
            return GD_FAIL(
                "particle: child emitter \"%s\" would make %lld child systems (more than %d); not built",
                full.c_str(), static_cast<long long>(cost),
                ExtendParticleDataManager::kMaxChildSystemsPerEmitter);
        }
        return true;
    };
    if (path.size() == 1) {
        // A child that already exists is kept, so repeating the call does not build it twice. A
        // path without a description builds nothing.
        if (it != childEmitters_.end()) return;
        if (!ExtendParticleDataManager::getInstance().getParticleDataByNamePath(full)) return;
        if (!withinBudget()) return;
        childEmitters_.emplace(c, makeChildren(c, full, z, totalParticles_, true));
        return;
    }
    std::vector<std::string> rest(path.begin() + 1, path.end());
    // Needed even when the first level exists, because a new level below it is built once for each
    // of its children.
    if (!withinBudget()) return;
    if (it != childEmitters_.end()) {
        for (auto* child : it->second) child->addParticleSystem(rest, z);
        return;
    }
    // A level that is missing on the way is built and bound first, so that the next one can take
    // its count from each child's own capacity.
    auto list = makeChildren(c, full, z, totalParticles_, true);
    auto& stored = childEmitters_.emplace(c, std::move(list)).first->second;
    // Each child adds to its own map, so the reference into this one stays valid during the loop.
    for (auto* child : stored) child->addParticleSystem(rest, z);
}

// ---- editor display of the create zone ------------------------------------------------------------------

void ParticleSystemExtend::createAndUpdateCreateZoneShow(int32_t key) {
    if (!extendData_) return;
    const bool visible = key != 0;
    // Zero hides the shapes. Only 119 draws them anew; other non-zero values show and rescale the
    // ones that exist.
    const bool build = key == 119;
    auto& mgr = ExtendParticleDataManager::getInstance();
    // The preview position is a percentage of the duration: 25 with a duration of 4 reads the
    // lines at 1 second.
    const float previewT = mgr.previewPercent * duration_ / 100.f;
    // The rectangle is drawn 100 units wide, so a zone width of 250 becomes a scale of 2.5. A size
    // of zero or less still gets a small scale, so that the shape can be seen.
    auto scaleOf = [](float v) {
        float s = v / 100.f;
        return s <= 0.f ? 0.03f : s;
    };
    const engine::Color4F grey(0.7f, 0.7f, 0.7f, 0.4f), red(0.7f, 0.f, 0.f, 0.4f);
    auto ensure = [&](int i) {
        // Nodes are made once and then reused, with the earlier drawing cleared. Even ones are
        // grey at 100 and odd ones red at 101, so red lies on top.
        if (!zoneShowNodes_[size_t(i)]) {
            engine::DrawNode* n = engine::DrawNode::create(2.f);
            addChild(n, (i % 2 == 0) ? 100 : 101, kZoneShowTag);
            zoneShowNodes_[size_t(i)] = n;
        }
        zoneShowNodes_[size_t(i)]->clear();
    };
    if (emitterMode_ != 0) {
        if (build) {
            for (int i = 0; i < 4; ++i) {
                ensure(i);
                zoneShowNodes_[size_t(i)]->drawSolidCircle(engine::Vec2(0, 0), 50.f, 360.f, 50, (i % 2 == 0) ? grey : red);
            }
        }
        // Start radius and end radius each have a pair of circles, grey for the preview time and
        // red for the value emitterLine gives.
        const float scales[4] = {scaleOf(lineValue(ExtendParticleData::StartRadius, previewT, duration_)),
                                 scaleOf(emitterLine(ExtendParticleData::StartRadius)),
                                 scaleOf(lineValue(ExtendParticleData::EndRadius, previewT, duration_)),
                                 scaleOf(emitterLine(ExtendParticleData::EndRadius))};
        for (int i = 0; i < 4; ++i) {
            // Before the first build there are no nodes, so an update without one has nothing to
            // change.
            if (!zoneShowNodes_[size_t(i)]) continue;
            zoneShowNodes_[size_t(i)]->setScale(scales[i]);
            zoneShowNodes_[size_t(i)]->setVisible(visible);
        }
        return;
    }
    if (build) {
        for (int i = 0; i < 2; ++i) {
            ensure(i);
            const engine::Color4F& col = i == 0 ? grey : red;
            // A custom zone, shape 2, draws nothing: its nodes exist but stay empty.
            if (extendData_->createZoneShape == 1)
                zoneShowNodes_[size_t(i)]->drawSolidCircle(engine::Vec2(0, 0), 50.f, 360.f, 50, col);
            else if (extendData_->createZoneShape == 0)
                zoneShowNodes_[size_t(i)]->drawSolidRect(engine::Vec2(-50, -50), engine::Vec2(50, 50), col);
        }
    }
    for (int i = 0; i < 2; ++i) {
        engine::DrawNode* n = zoneShowNodes_[size_t(i)];
        if (!n) continue;
        // The grey shape follows the preview time and the red one the elapsed time of the emitter.
        const float t = i == 0 ? previewT : elapsed_;
        n->setScaleX(scaleOf(lineValue(ExtendParticleData::ZoneWidth, t, duration_)));
        n->setScaleY(scaleOf(lineValue(ExtendParticleData::ZoneHeight, t, duration_)));
        n->setVisible(visible);
    }
}

// ---- dictionary path ------------------------------------------------------------------------------------

bool ParticleSystemExtend::initWithFile(const std::string& file) {
    plistFile_ = engine::FileUtils::getInstance().fullPathForFilename(file);
    engine::PlistValue map;
    if (!engine::loadParticleDescriptionFile(file, map)) return false;
    size_t slash = file.rfind('/');
    // The directory keeps its slash, so a texture name can be appended: fx/fire.plist gives fx/,
    // and a name without a slash gives an empty string.
    return initWithDictionary(map, slash == std::string::npos ? std::string() : file.substr(0, slash + 1));
}

bool ParticleSystemExtend::initWithDictionary(const engine::PlistValue& map, const std::string& directory) {
    engine::ParticleDescription desc;
    if (!engine::ParticleDescription::fromDictionary(map, desc)) return false;
    // Must come before the copying below, because it resets the blend function and the emitter
    // mode to defaults.
    if (!initWithTotalParticles(desc.maxParticles)) return false;
    configName_ = desc.configName;
    angle_ = desc.angle;
    angleVar_ = desc.angleVar;
    duration_ = desc.duration;
    blendFunc_ = desc.blendFunc;
    startColor_ = desc.startColor;
    startColorVar_ = desc.startColorVar;
    endColor_ = desc.endColor;
    endColorVar_ = desc.endColorVar;
    startSize_ = desc.startSize;
    startSizeVar_ = desc.startSizeVar;
    endSize_ = desc.endSize;
    endSizeVar_ = desc.endSizeVar;
    // The source position of the description moves the node itself; sourcePosition_, the centre of
    // the spawn zone, is not touched.
    setPosition(desc.sourcePosition);
    posVar_ = desc.posVar;
    startSpin_ = desc.startSpin;
    startSpinVar_ = desc.startSpinVar;
    endSpin_ = desc.endSpin;
    endSpinVar_ = desc.endSpinVar;
    emitterMode_ = desc.emitterMode;
    startRadius_ = desc.startRadius;
    startRadiusVar_ = desc.startRadiusVar;
    endRadius_ = desc.endRadius;
    endRadiusVar_ = desc.endRadiusVar;
    rotatePerSecond_ = desc.rotatePerSecond;
    rotatePerSecondVar_ = desc.rotatePerSecondVar;
    gravity_ = desc.gravity;
    speed_ = desc.speed;
    speedVar_ = desc.speedVar;
    radialAccel_ = desc.radialAccel;
    radialAccelVar_ = desc.radialAccelVar;
    tangentialAccel_ = desc.tangentialAccel;
    tangentialAccelVar_ = desc.tangentialAccelVar;
    rotationIsDir_ = desc.rotationIsDir;
    life_ = desc.life;
    lifeVar_ = desc.lifeVar;
    yCoordFlipped_ = desc.yCoordFlipped;
    // At this rate the particles born during one life just fill the store: 100 particles with a
    // life of 2 give 50 per second. A life of 0 gives no emission instead of a division by zero.
    emissionRate_ = life_ > 0.f ? float(totalParticles_) / life_ : 0.f;
    // Cleared before the texture is set, since setTexture may turn it on for premultiplied alpha.
    opacityModifyRGB_ = false;
    engine::Texture2D* tex = engine::loadParticleDescriptionTexture(desc, directory, plistFile_);
    // A description that carries its texture data but yields no texture is a failure. Without such
    // data a missing texture is accepted and the system simply has none.
    if (!tex && desc.hasTextureData) return false;
    if (tex) setTexture(tex);
    // Without a description of time lines the system stays unbound and does not step.
    return true;
}
