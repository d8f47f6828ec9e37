#pragma once
// The nodes of a particle effect on screen: a group (the effect) holds layers, a layer holds emitter
// systems (ParticleSystemQuadExtend). The group counts its layers and emitters as they finish and, in the
// game, removes itself from its parent on the next frame after the last one is gone.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"

class ParticleSystemExtend;

namespace engine {
class GLProgramState;
}

namespace fw {

class ParticleGroup;

// Base of groups, layers and emitters.
class ParticleNode : public engine::Node {
public:
    // The editor position (x, y, 0) from which motion paths start.
    engine::Vec3 origin;
    // The effect this node belongs to (a group is its own owner).
    ParticleGroup* owner = nullptr;
};

class ParticleLayer : public ParticleNode {
public:
    static ParticleLayer* create();
    bool init() override;

    std::function<void()> removeCallback;  // the last emitter was removed
    std::function<void()> finishCallback;  // every emitter has finished
    std::string namePath;                  // group name + "\" + layer name
    std::string pathName;                  // run again by reset() when not empty

    void reset();
    void setPauseEmissions(bool pause);
    void setGLProgramState(engine::GLProgramState* state);
    void setGLProgramState(std::vector<std::string> parts, engine::GLProgramState* state);
    void refreshParticleSystemBaseOptions(std::vector<std::string> parts);
    void addParticleSystem(std::vector<std::string> parts, int32_t z);

    // Builder bookkeeping.
    void addEmitter(ParticleSystemExtend* emitter, int32_t z);
    const std::map<std::string, ParticleSystemExtend*>& getEmitters() const { return emitters_; }
    int32_t getAliveEmitters() const { return aliveEmitters_; }
    int32_t getEmitterCount() const { return emitterCount_; }
    int32_t getUnfinishedEmitters() const { return unfinishedEmitters_; }

private:
    std::map<std::string, ParticleSystemExtend*> emitters_;
    int32_t aliveEmitters_ = 0;
    int32_t emitterCount_ = 0;
    int32_t unfinishedEmitters_ = 0;
    friend struct ParticleLayerEditorData;
};

class ParticleGroup : public ParticleNode {
public:
    static ParticleGroup* create();
    ~ParticleGroup() override;
    bool init() override;

    std::string pathName;  // run again by reset() when not empty
    std::function<void(ParticleGroup*)> removeCallback;  // just before a finished group hides and goes
    std::function<void(ParticleGroup*)> finishCallback;  // every layer has finished

    // Restarts the effect (paths, emitters, counters).
    void reset();
    void setVisible(bool v) override;
    // True while the group has layers and one of them has not finished. (Hides the node's on-stage test;
    // use isOnStage() for that.)
    bool isRunning() const;
    bool isOnStage() const { return engine::Node::isRunning(); }
    // Pauses or resumes every emitter, only when the value changes.
    void setPauseEmissions(bool pause);
    bool isPauseEmissions() const { return paused_; }
    void setGLProgramState(engine::GLProgramState* state);
    void setGLProgramState(const std::string& path, engine::GLProgramState* state);
    void refreshParticleSystemBaseOptions(const std::string& namePath);
    void addParticleSystem(const std::string& namePath);

    // The end-of-effect step, run whenever a layer has lost its last emitter.
    void doCheckAliveParticleLayerLogic();

    // Builder bookkeeping.
    void addLayer(ParticleLayer* layer, bool countFinish);
    ParticleLayer* getLayer(const std::string& name) const;
    int32_t getAliveLayers() const { return aliveLayers_; }
    int32_t getLayerCount() const { return layerCount_; }
    int32_t getUnfinishedLayers() const { return unfinishedLayers_; }
    // How many spawns lie between this group and an effect that game code created (0), and the names of
    // the groups on that way, this one last.
    int32_t spawnDepth = 0;
    std::vector<std::string> spawnChain;

private:
    void finishIfEmpty();

    int32_t aliveLayers_ = 0;
    int32_t layerCount_ = 0;
    int32_t unfinishedLayers_ = 0;
    std::unordered_map<std::string, ParticleLayer*> layers_;
    bool paused_ = false;
    uint32_t restarts_ = 0;  // counts resets, so that a removal posted before one is called off
    std::shared_ptr<char> lifeToken_ = std::make_shared<char>(0);
};

}  // namespace fw
