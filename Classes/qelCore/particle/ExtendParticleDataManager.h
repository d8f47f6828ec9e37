#pragma once
// Every particle effect of the game, read once at start-up from "ParticleEx/particle.bin": the effect
// (group) builders, the emitter descriptions by name path, motion paths, textures and event handlers.
//
// Game code shows an effect with createParticleGroupByName(name), places the node and adds it to a parent;
// the group removes itself once every emitter has finished. playParticleGroupOnNode does all three.
//
// GL thread only. Reached through ExtendParticleDataManager::getInstance() (lives until exit).
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qelCore/particle/ExtendParticleData.h"
#include "qelCore/particle/ParticleFile.h"

namespace engine {
class ActionInterval;
class Node;
}  // namespace engine

namespace fw {

class ParticleNode;
class ParticleGroup;

class ExtendParticleDataManager {
public:
    // (event id, text1, value, value2, text2, the firing node, the effect node that owns it, x, y)
    using EventHandler = std::function<void(int, const std::string&, int, float, const std::string&, engine::Node*,
                                            engine::Node*, float, float)>;

    // Tag of groups made by events and death effects, and of the running motion-path action.
    static constexpr int kSpawnedGroupTag = 678;
    static constexpr int kPathActionTag = 345;
    // Groups spawned by groups (death effects, spawn events) nest at most this deep, and never spawn a
    // group of their own chain again: such spawns are refused with a log line, so an effect that spawns
    // itself cannot multiply without end.
    static constexpr int kMaxSpawnDepth = 4;
    // Child systems made for one top emitter (every particle of a parent carries a child system).
    static constexpr int kMaxChildSystemsPerEmitter = 4096;

    static ExtendParticleDataManager& getInstance();

    // Loads the file (through the file layer). A missing file leaves every table empty without a message;
    // a damaged one is a logged error and also leaves every table empty. Either way editor mode goes off.
    bool initWithFile(const std::string& path);
    bool initWithData(const uint8_t* data, size_t size, const std::string& name);
    // Back to the state after construction (editor mode on, nothing loaded); for tests and reloads.
    void reset();

    int32_t getVersion() const { return version_; }
    const std::string& getContentName() const { return contentName_; }
    bool isEditorMode() const { return editorMode_; }
    void setEditorMode(bool on) { editorMode_ = on; }

    // Effects.
    ParticleGroup* createParticleGroupByName(const std::string& name);
    ParticleGroup* createParticleGroupByName(const std::string& name, const engine::Vec2& position);
    // Creates the named group, puts it at position with z order z and adds it to parent; the group
    // removes itself when it has finished. Null (nothing added) for an unknown name or a null parent.
    ParticleGroup* playParticleGroupOnNode(const std::string& name, engine::Node* parent, const engine::Vec2& position,
                                           int z = 0);
    // Spawns a group for an effect node (death effects, spawn events): refused past kMaxSpawnDepth or when
    // the name is already on the spawner's chain.
    ParticleGroup* spawnParticleGroup(const std::string& name, const engine::Node* spawner);
    bool hasParticleGroup(const std::string& name) const { return groups_.count(name) != 0; }
    const std::map<std::string, ParticleGroupEditorData>& getParticleGroups() const { return groups_; }
    // The pictures the loaded descriptions draw with (textures, clip pictures, packed images), each
    // once, in name order: what a screen that plays effects loads ahead of them.
    std::vector<std::string> getTexturePaths() const;

    // Descriptions and tables; null when absent.
    ExtendParticleData* getParticleDataByNamePath(const std::string& namePath);
    const PathData& getPathData(const std::string& name) const;
    void addPathData(PathData path);
    bool isPackedDataExist(const std::string& name) const { return packed_.count(name) != 0; }
    const PackedInfo* getPackedData(const std::string& name) const;
    const ParticleDynamicTextrueData* getParticleDynamicTextrueData(const std::string& name) const;
    const ParticleClipTextureData* getParticleClipTextureData(const std::string& name) const;
    const ParticleCustomCreateZoneData* getParticleCustomCreateZoneData(const std::string& name) const;

    // Motion paths.
    static engine::ActionInterval* createEaseAction(EaseType ease, engine::ActionInterval* action);
    static engine::ActionInterval* createEaseAction(int32_t ease, engine::ActionInterval* action);
    // One pass of the named path with fresh random values; null for a null node, an unknown path or a
    // path without points.
    engine::ActionInterval* getPathAction(const std::string& name, engine::Node* node);
    // Places the node at its path start and runs the path (tag kPathActionTag); nothing for an empty or
    // unknown name, a path without points, or a null node.
    void runPathToNode(const std::string& name, ParticleNode* node);

    // Events.
    void setEventHandler(int id, EventHandler fn);
    const EventHandler* getEventHandler(int id) const;
    // Runs the handler of the event's id (nothing when none): the arguments listed for EventHandler.
    void fireEvent(const EventData& e, engine::Node* node, engine::Node* owner, float x, float y);

    // Editor support.
    void DeleteParticleGroupEditorDataByName(const std::string& name);
    void DeleteExtendParticleDataByPath(const std::string& namePath);
    void DeleteParticleEditorDataByPath(const std::string& namePath);
    const ParticleEmitterEditorData* getParticleEmitterEditorData(const std::vector<std::string>& parts) const;
    void initTestData();
    std::string selectedName;  // the emitter whose create zone the editor shows
    int32_t displayKey = 0;    // negative: no display; 119: build it
    float previewPercent = 0.f;

private:
    ExtendParticleDataManager();
    void install(ParticleFileContent& content);
    void registerDefaultHandlers();

    int32_t version_ = 0;
    std::string contentName_;
    bool editorMode_ = true;
    std::map<std::string, ExtendParticleData> descriptions_;
    std::map<std::string, ParticleGroupEditorData> groups_;
    std::map<std::string, ParticleCustomCreateZoneData> zones_;
    std::map<std::string, ParticleClipTextureData> clips_;
    std::map<std::string, ParticleDynamicTextrueData> dynamicTextures_;
    std::map<std::string, PathData> paths_;
    std::map<std::string, PackedInfo> packed_;
    std::map<int, EventHandler> handlers_;
    std::set<std::string> refusedSpawns_;  // names already logged as refused
};

// Splits a name path on the backslash.
std::vector<std::string> splitNamePath(const std::string& namePath);

}  // namespace fw
