#pragma once
// The engine's particle system driven by a particle description (property list): continuous emission at
// maxParticles / life per second for `duration` seconds (-1: for ever), gravity or radius mode, colour,
// size and spin from start to finish values with variances. Particles are drawn as one quad command of
// the live quads.
//
// Position types: free (particles stay where they were born in the world), relative (born relative to the
// parent) and grouped (they move with the emitter).
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/particle/ParticleDescription.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class PlistValue;
class Texture2D;

class ParticleSystemQuad : public Node {
public:
    enum class PositionType { Free, Relative, Grouped };

    // From a description file (search paths apply); texture names are relative to its folder.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // From a parsed description; directory is the base of a relative texture name.
    static ParticleSystemQuad* createWithDictionary(const PlistValue& map, const std::string& directory);

    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const PlistValue& map, const std::string& directory, const std::string& key = "");

    void update(float dt) override;
    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;

    void resetSystem();
    void stopSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return count_; }
    int getTotalParticles() const { return int(particles_.size()); }
    float getEmissionRate() const { return emissionRate_; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(const BlendFunc& b) { description_.blendFunc = b; }
    const BlendFunc& getBlendFunc() const { return description_.blendFunc; }
    const ParticleDescription& getDescription() const { return description_; }

private:
    struct Particle {
        Vec2 pos, startPos, dir;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0, timeToLive = 0;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    void emit();
    Vec2 birthPosition() const;

    ParticleDescription description_;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    int count_ = 0;
    float emissionRate_ = 0.f, emitCounter_ = 0.f, elapsed_ = 0.f;
    bool active_ = false;
    bool autoRemove_ = false;
    PositionType positionType_ = PositionType::Free;
    RefPtr<Texture2D> texture_;
};

}  // namespace engine
