#pragma once
// The game's own particle emitter: simulates up to a fixed number of particles under the time lines and
// base options of one emitter description of "ParticleEx/particle.bin".
//
// One frame (update): the emission schedule (a continuous rate or bursts), the cycle with its loops, the
// emitter and particle events, deaths (the last live particle moves into the dead one's slot, so live
// particles stay packed in slots 0..count-1) with their death effects, motion in gravity or radius mode,
// colour, size and rotation; then the quads are written (updateParticleQuads, ParticleSystemQuadExtend).
//
// Events and emission windows are half-open (p0, p1]: an event at percent p fires on the step whose time
// passes p; an event at 0 fires once on the first step of each cycle. Nothing fires twice.
//
// Children: a nested description gives every particle slot its own child system, which follows the
// particle, emits while the particle lives and is paused when it dies.
//
// Random draws come from fw::ParticleRandom.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderCommand.h"
#include "qelCore/particle/ExtendParticleData.h"
#include "qelCore/particle/ParticleNodes.h"

namespace engine {
class DrawNode;
class GLProgramState;
class PlistValue;
class SpriteFrame;
class Texture2D;
}  // namespace engine

// The particle store: one array per attribute, 144 bytes per particle.
struct ParticleDataExtend {
    float *prevX = nullptr, *prevY = nullptr, *posX = nullptr, *posY = nullptr;
    float *startPosX = nullptr, *startPosY = nullptr;
    float *colorR = nullptr, *colorG = nullptr, *colorB = nullptr, *colorA = nullptr;
    float *deltaColorR = nullptr, *deltaColorG = nullptr, *deltaColorB = nullptr, *deltaColorA = nullptr;
    float *sizeX = nullptr, *sizeY = nullptr, *deltaSizeX = nullptr, *deltaSizeY = nullptr;
    float *size = nullptr, *deltaSize = nullptr, *rotation = nullptr, *deltaRotation = nullptr;
    float *timeToLive = nullptr, *lastTimeToLive = nullptr, *lifeTime = nullptr;
    int32_t *atlasIndex = nullptr, *frameIndex = nullptr, *frameTicks = nullptr;
    float *dirX = nullptr, *dirY = nullptr, *radialAccel = nullptr, *tangentialAccel = nullptr;
    float *orbitAngle = nullptr, *orbitSpeed = nullptr, *orbitRadius = nullptr, *deltaOrbitRadius = nullptr;
    int32_t maxCount = 0;

    static constexpr int kArrays = 36;
    bool init(int32_t n);
    void release();
    void copyParticle(int32_t to, int32_t from);
    ~ParticleDataExtend() { release(); }

private:
    std::vector<uint32_t> block_;
};

class ParticleSystemExtend : public fw::ParticleNode {
public:
    using TimeLineChecker = fw::ExtendParticleData::TimeLineChecker;
    static constexpr int kZoneShowTag = 100;

    enum PositionType { Free = 0, Relative = 1, Grouped = 2 };

    // Process-wide switches.
    static void setTotalParticleCountFactor(float f) { totalParticleCountFactor_ = f; }
    static float getTotalParticleCountFactor() { return totalParticleCountFactor_; }
    static float globleTimeScale_;
    static bool allPause_;
    static int32_t pauseStepTime_;
    static int32_t ParticleDebugShowOpacity;
    // Systems between their onEnter and onExit.
    static const std::vector<ParticleSystemExtend*>& getAllParticleSystems() { return allInstances_; }

    static ParticleSystemExtend* createWithExtendParticalDataNamePath(const std::string& path);
    static ParticleSystemExtend* createWithTotalParticles(int32_t n);
    static ParticleSystemExtend* create(const std::string& file);

    ParticleSystemExtend();
    ~ParticleSystemExtend() override;
    bool init() override { return initWithTotalParticles(1); }
    virtual bool initWithTotalParticles(int32_t n);

    // Binds the system to a description (false when the manager has none; the system then stays empty).
    bool initWithExtendParticalDataNamePath(const std::string& path);
    void refreshBaseOptionsFromExtendParticleData();
    void refreshBaseOptionsFromExtendParticleData(std::vector<std::string> path);

    // The dictionary path: a particle description (property list) file or its value map.
    bool initWithFile(const std::string& file);
    bool initWithDictionary(const engine::PlistValue& map, const std::string& directory = std::string());

    // Emits count particles (the frame step keeps count within the free slots).
    void addParticles(int32_t count);
    bool isFull() const { return particleCount_ == totalParticles_; }

    // Frame step and lifecycle.
    void update(float dt) override;
    void updateWithNoTime() { update(0.f); }
    void resetSystem();
    void stopSystem();
    void start() { resetSystem(); }
    void stop() { stopSystem(); }
    void pauseEmissions();
    void resumeEmissions();
    bool isPaused() const { return paused_; }
    bool isActive() const { return active_; }
    void onEnter() override;
    void onExit() override;
    void visit(engine::Renderer& renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;

    // Child emitters.
    void addParticleSystem(std::vector<std::string> path, int32_t z);
    int setGLProgramState(std::vector<std::string> path, int32_t depth, engine::GLProgramState* state);
    virtual void setGLProgramState(engine::GLProgramState* state);
    engine::GLProgramState* getGLProgramState() const { return programState_; }
    const std::unordered_map<std::string, std::vector<ParticleSystemExtend*>>& getChildEmitters() const {
        return childEmitters_;
    }

    // Editor display of the create zone (grey: at the preview time; red: now).
    void createAndUpdateCreateZoneShow(int32_t key);
    engine::DrawNode* getZoneShowNode(int i) const { return zoneShowNodes_[size_t(i)]; }

    // Transform setters mark the system dirty.
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s) override;
    void setRotation(float degrees) override;

    // Texture and blending.
    engine::Texture2D* getTexture() const { return texture_; }
    virtual void setTexture(engine::Texture2D* texture);
    virtual void setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect);
    void setBlendFunc(const engine::BlendFunc& bf);
    const engine::BlendFunc& getBlendFunc() const { return blendFunc_; }
    void updateBlendFunc();
    bool isBlendAdditive() const;
    void setBlendAdditive(bool additive);
    void setOpacityModifyRGB(bool on) override { opacityModifyRGB_ = on; }
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

    // Plain accessors.
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    const engine::Vec2& getGravity() const { return gravity_; }
    void setGravity(const engine::Vec2& g) { gravity_ = g; }
    float getSpeed() const { return speed_; }
    void setSpeed(float v) { speed_ = v; }
    float getSpeedVar() const { return speedVar_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    float getTangentialAccelVar() const { return tangentialAccelVar_; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    float getRadialAccel() const { return radialAccel_; }
    void setRadialAccel(float v) { radialAccel_ = v; }
    float getRadialAccelVar() const { return radialAccelVar_; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    bool getRotationIsDir() const { return emitterMode_ != 0 ? radiusRotationIsDir_ : rotationIsDir_; }
    void setRotationIsDir(bool on) { (emitterMode_ != 0 ? radiusRotationIsDir_ : rotationIsDir_) = on; }
    float getStartRadius() const { return startRadius_; }
    void setStartRadius(float v) { startRadius_ = v; }
    float getStartRadiusVar() const { return startRadiusVar_; }
    void setStartRadiusVar(float v) { startRadiusVar_ = v; }
    float getEndRadius() const { return endRadius_; }
    void setEndRadius(float v) { endRadius_ = v; }
    float getEndRadiusVar() const { return endRadiusVar_; }
    void setEndRadiusVar(float v) { endRadiusVar_ = v; }
    float getRotatePerSecond() const { return rotatePerSecond_; }
    void setRotatePerSecond(float v) { rotatePerSecond_ = v; }
    float getRotatePerSecondVar() const { return rotatePerSecondVar_; }
    void setRotatePerSecondVar(float v) { rotatePerSecondVar_ = v; }
    int32_t getTotalParticles() const { return totalParticles_; }
    virtual void setTotalParticles(int32_t n) { totalParticles_ = n; }
    int32_t getParticleCount() const { return particleCount_; }
    int32_t getAllocatedParticles() const { return allocatedParticles_; }
    float getEmissionRate() const { return emissionRate_; }
    float getElapsed() const { return elapsed_; }
    int32_t getLoopsDone() const { return loopsDone_; }
    float getDuration() const { return duration_; }
    float getLife() const { return life_; }
    int32_t getEmitterMode() const { return emitterMode_; }
    int32_t getPositionType() const { return positionType_; }
    void setPositionType(int32_t t) { positionType_ = t; }
    void setSourcePosition(const engine::Vec2& p) { sourcePosition_ = p; }
    const engine::Vec2& getPosVar() const { return posVar_; }
    void setYCoordFlipped(int32_t f) { yCoordFlipped_ = f; }
    const std::string& getDataNamePath() const { return dataNamePath_; }
    const fw::ExtendParticleData* getExtendData() const { return extendData_; }
    const ParticleDataExtend& getParticles() const { return particles_; }
    const std::string& getConfigName() const { return configName_; }

    std::function<void()> removeCallback;
    std::function<void()> finishCallback;
    std::string namePath;

    // Values a child takes from its parent particle.
    bool angleOverridden = false, speedOverridden = false, colorOverridden = false;
    float overrideAngle = 0.f, overrideSpeed = 0.f;
    std::array<float, 8> overrideColor{};

protected:
    virtual void updateParticleQuads() {}
    virtual void postStep() {}
    float lineValue(int type, float t, float span) { return checkers_[size_t(type)].getTimeLineValue(t, span); }
    float emitterLine(int type) { return lineValue(type, elapsed_, duration_); }
    bool hasLine(int type) const { return checkers_[size_t(type)].line != nullptr; }
    float ageLine(int type, int32_t i);
    // Where particle i is drawn, in this node's space (its offset corrected for the emitter's movement
    // since its birth, by position type). The frame is computed once per step.
    struct DrawFrame {
        int32_t type = 0;
        engine::Vec2 cp;
        engine::Mat4 worldToNode;
        engine::Vec2 p1;
    };
    DrawFrame drawFrame() const;
    engine::Vec2 drawnPosition(const DrawFrame& f, int32_t i) const;
    // The node's origin in world space, its position, or (0, 0) by position type.
    engine::Vec2 currentPosition() const;
    void fireEvents(const std::vector<fw::EventData>& events, float p0, float p1, bool firstOfCycle, float x,
                    float y);
    void spawnDeathEffect(int32_t slot, bool tagged);
    template <class F>
    void forEachChildAt(int32_t slot, F&& fn) {
        for (auto& entry : childEmitters_)
            if (slot >= 0 && size_t(slot) < entry.second.size()) fn(entry.second[size_t(slot)]);
    }
    std::vector<ParticleSystemExtend*> makeChildren(const std::string& name, const std::string& fullPath, int32_t z,
                                                    int32_t count, bool bind);
    int32_t childSystemBudget() const;
    void releaseStore();

    // The emission draw: a linear congruential generator seeded once per emission call, giving values in
    // [-1, 1) from its low 15 bits.
    struct EmitRandom {
        uint32_t seed;
        float operator()() {
            seed = seed * 134775813u + 1u;
            uint32_t bits = ((seed & 0x7FFFu) << 8) | 0x40000000u;
            float f;
            std::memcpy(&f, &bits, 4);
            return f - 3.0f;
        }
    };
    // The stages of addParticles, in the order it runs them; each fills its attributes of the new slots
    // s..e-1 and draws from R in turn (so the order of the stages is the order of the draws).
    void emitLife(int32_t s, int32_t e, EmitRandom& R);           // life, the animated texture's frame
    void emitSpawnOffsets(int32_t s, int32_t e, EmitRandom& R);   // where in the create zone
    void emitColors(int32_t s, int32_t e, EmitRandom& R);         // start colours and their change
    void emitSizes(int32_t s, int32_t e, EmitRandom& R);
    void emitSpin(int32_t s, int32_t e, EmitRandom& R);
    void emitBirthPosition(int32_t s, int32_t e);
    void emitRadiusMode(int32_t s, int32_t e, EmitRandom& R);
    void emitGravityMode(int32_t s, int32_t e, EmitRandom& R);   // direction and speed; children's overrides
    void startChildrenWithParticles(int32_t s, int32_t e);

    static float totalParticleCountFactor_;
    static std::vector<ParticleSystemExtend*> allInstances_;

    bool autoRemoveOnFinish_ = false;
    std::string plistFile_;
    float elapsed_ = 0.f, lastElapsed_ = 0.f;
    engine::Vec2 gravity_;
    float speed_ = 0.f, speedVar_ = 0.f;
    float tangentialAccel_ = 0.f, tangentialAccelVar_ = 0.f;
    float radialAccel_ = 0.f, radialAccelVar_ = 0.f;
    bool rotationIsDir_ = false;
    float startRadius_ = 0.f, startRadiusVar_ = 0.f, endRadius_ = 0.f, endRadiusVar_ = 0.f;
    float rotatePerSecond_ = 0.f, rotatePerSecondVar_ = 0.f;
    bool radiusRotationIsDir_ = false;
    ParticleDataExtend particles_;
    std::string configName_;
    float emitCounter_ = 0.f;
    bool transformSystemDirty_ = false;
    int32_t allocatedParticles_ = 0;
    bool active_ = true;
    int32_t particleCount_ = 0;
    float duration_ = 0.f;
    bool loopForever_ = true;
    int32_t loopCount_ = 1;
    int32_t loopsDone_ = 0;
    bool separateSizeXY_ = false;
    engine::Vec2 sourcePosition_;
    engine::Vec2 posVar_;
    float life_ = 0.f, lifeVar_ = 0.f;
    float angle_ = 0.f, angleVar_ = 0.f;
    int32_t emitterMode_ = 0;
    float startSize_ = 0.f, startSizeVar_ = 0.f, endSize_ = 0.f, endSizeVar_ = 0.f;
    engine::Color4F startColor_, startColorVar_, endColor_, endColorVar_;
    float startSpin_ = 0.f, startSpinVar_ = 0.f, endSpin_ = 0.f, endSpinVar_ = 0.f;
    float emissionRate_ = 0.f;
    int32_t totalParticles_ = 0;
    engine::Texture2D* texture_ = nullptr;
    engine::BlendFunc blendFunc_ = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    bool opacityModifyRGB_ = false;
    int32_t yCoordFlipped_ = 1;
    bool continuousEmission_ = true;
    float burstTimer_ = 0.f;
    int32_t positionType_ = 0;
    bool paused_ = false;
    bool finished_ = false;
    std::string dataNamePath_;
    fw::ExtendParticleData* extendData_ = nullptr;
    std::array<TimeLineChecker, fw::ExtendParticleData::TimeLineTypeCount> checkers_{};
    std::unordered_map<std::string, std::vector<ParticleSystemExtend*>> childEmitters_;
    std::array<engine::DrawNode*, 4> zoneShowNodes_{};
    const std::vector<fw::PackedRect>* packedFrameRects_ = nullptr;
    engine::GLProgramState* programState_ = nullptr;
    bool cycleStart_ = true;  // the next step is the first of a cycle (events at 0 are due)
};

class ParticleSystemQuadExtend : public ParticleSystemExtend {
public:
    static ParticleSystemQuadExtend* create();
    static ParticleSystemQuadExtend* create(const std::string& file);
    static ParticleSystemQuadExtend* create(const engine::PlistValue& dictionary);
    static ParticleSystemQuadExtend* createWithTotalParticles(int32_t n);

    bool initWithTotalParticles(int32_t n) override;
    void setTotalParticles(int32_t n) override;
    void setTexture(engine::Texture2D* texture) override;
    void setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect) override;
    void setDisplayFrame(engine::SpriteFrame* frame);
    void initTexCoordsWithRect(const engine::Rect& rect);
    void updateTexCoords();
    void draw(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t flags) override;
    std::string getDescription() const;

    const std::vector<engine::Quad>& getQuads() const { return quads_; }
    // Bytes of quads handed to the renderer by the last draw (live quads only).
    size_t getLastSubmittedBytes() const { return lastSubmittedBytes_; }

protected:
    void updateParticleQuads() override;
    bool allocMemory();

private:
    std::vector<engine::Quad> quads_;
    size_t lastSubmittedBytes_ = 0;
};
