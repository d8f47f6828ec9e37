// Particle groups and layers, and the builders that make them from the editor records.
#include "qelCore/particle/ParticleNodes.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleSystemExtend.h"
#include "qelCore/tools/Tools.h"

namespace fw {

namespace {
// Does nothing while ParticleDebugShowOpacity is 0 or less. Larger values are capped at 255 before
// the cast to a byte, so 300 gives 255 instead of wrapping to 44.
void addDebugMarker(engine::Node* n, const engine::Color3B& c, float side) {
    if (ParticleSystemExtend::ParticleDebugShowOpacity <= 0) return;
    const int op = std::min(255, ParticleSystemExtend::ParticleDebugShowOpacity);
    auto* sq = engine::LayerColor::create(engine::Color4B(c.r, c.g, c.b, uint8_t(op)), side, side);
    // Moved back by half its side so that the square is centred on the node: a side of 60 starts
    // at -30.
    sq->setPosition(-side / 2, -side / 2);
    n->addChild(sq);
}
}  // namespace

// ---- layer ----------------------------------------------------------------------------------------------

ParticleLayer* ParticleLayer::create() { return engine::createNode<ParticleLayer>(); }

bool ParticleLayer::init() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Hooks the emitter's end callbacks to the layer's counters. The layer's own callbacks are looked
// up when they fire, so the group can still set them later in addLayer().
void ParticleLayer::addEmitter(ParticleSystemExtend* emitter, int32_t z) {
    addChild(emitter, z);
    emitters_[emitter->getName()] = emitter;
    emitter->removeCallback = [this, emitter]() {
        --aliveEmitters_;
        auto it = emitters_.find(emitter->getName());
        // A later emitter of the same name takes over the table entry. Comparing the pointer keeps
        // the removal of the earlier one from erasing it.
        if (it != emitters_.end() && it->second == emitter) emitters_.erase(it);
        if (aliveEmitters_ == 0 && removeCallback) removeCallback();
    };
    emitter->finishCallback = [this]() {
        --unfinishedEmitters_;
        if (unfinishedEmitters_ == 0 && finishCallback) finishCallback();
    };
    ++aliveEmitters_;
    // Brings the three counters level, so emitters belong in the layer before it plays: adding one
    // later would count emitters that have finished but are still alive as unfinished again.
    emitterCount_ = unfinishedEmitters_ = aliveEmitters_;
}

void ParticleLayer::reset() {
    // The old path action has to stop first, otherwise two of them would set the position of the
    // layer at the same time.
    stopActionByTag(ExtendParticleDataManager::kPathActionTag);
    if (!pathName.empty()) ExtendParticleDataManager::getInstance().runPathToNode(pathName, this);
    for (auto& e : emitters_) e.second->resetSystem();
    // aliveEmitters_ is left alone because a reset restarts the emitters still in the table and
    // does not bring back removed ones.
    unfinishedEmitters_ = emitterCount_;
}

void ParticleLayer::setPauseEmissions(bool pause) {
    for (auto& e : emitters_) {
        if (pause)
            e.second->pauseEmissions();
        else
            e.second->resumeEmissions();
    }
}

void ParticleLayer::setGLProgramState(engine::GLProgramState* state) {
    for (auto& e : emitters_) e.second->setGLProgramState(state);
}

// Takes the whole path, counted from the group. For {g, l, e, c} it looks up e and hands it {e, c}
// with index 0, so the emitter finds its own name first.
void ParticleLayer::setGLProgramState(std::vector<std::string> parts, engine::GLProgramState* state) {
    // parts: group, layer, emitter, children...
    if (parts.size() < 3) return;
    auto it = emitters_.find(parts[2]);
    if (it == emitters_.end()) return;
    std::vector<std::string> rest(parts.begin() + 2, parts.end());
    it->second->setGLProgramState(rest, 0, state);
}

// Here the group and layer names are already cut off. {e} refreshes the emitter itself, while {e,
// c} passes {c} down to it.
void ParticleLayer::refreshParticleSystemBaseOptions(std::vector<std::string> parts) {
    if (parts.empty()) return;
    auto it = emitters_.find(parts.front());
    if (it == emitters_.end()) return;
    if (parts.size() == 1) {
        it->second->refreshBaseOptionsFromExtendParticleData();
        return;
    }
    it->second->refreshBaseOptionsFromExtendParticleData(std::vector<std::string>(parts.begin() + 1, parts.end()));
}

// One part makes a new emitter in this layer, unless the name is taken. More parts go down to an
// existing emitter; if the first name is unknown nothing is added, as missing parents are not
// created.
void ParticleLayer::addParticleSystem(std::vector<std::string> parts, int32_t z) {
    if (parts.empty()) return;
    auto it = emitters_.find(parts.front());
    if (parts.size() == 1) {
        if (it != emitters_.end()) return;
        ParticleSystemQuadExtend* e = ParticleSystemQuadExtend::create();
        if (!e) return;
        e->setName(parts.front());
        e->namePath = namePath + '\\' + parts.front();
        e->owner = owner;
        e->initWithExtendParticalDataNamePath(e->namePath);
        addChild(e, z);
        emitters_[parts.front()] = e;
        return;
    }
    if (it == emitters_.end()) return;
    it->second->addParticleSystem(std::vector<std::string>(parts.begin() + 1, parts.end()), z);
}

// ---- group ----------------------------------------------------------------------------------------------

ParticleGroup* ParticleGroup::create() { return engine::createNode<ParticleGroup>(); }

ParticleGroup::~ParticleGroup() = default;

bool ParticleGroup::init() {
    owner = this;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// The name, z order and emitters of the layer must be set before this call, since all three are
// read here. With countFinish, one layer with emitters and one without give layerCount_ 2 but
// unfinishedLayers_ 1 and aliveLayers_ 1.
void ParticleGroup::addLayer(ParticleLayer* layer, bool countFinish) {
    addChild(layer, layer->getLocalZOrder());
    layers_[layer->getName()] = layer;
    // A layer without emitters has nothing to wait for: it counts as finished and removed.
    if (layer->getEmitterCount() == 0) {
        if (countFinish) ++layerCount_;
        return;
    }
    layer->removeCallback = [this]() {
        --aliveLayers_;
        doCheckAliveParticleLayerLogic();
    };
    if (countFinish) {
        layer->finishCallback = [this]() {
            --unfinishedLayers_;
            if (unfinishedLayers_ != 0) return;
            if (finishCallback) {
                // Called through a copy, so that the callback may replace or clear finishCallback
                // without destroying the function that is running.
                auto fn = finishCallback;
                fn(this);
            }
            // A group whose layers have all finished goes, also when its emitters stay on stage.
            aliveLayers_ = 0;
            // If layers lose their last emitter after this, the count goes below zero (-1, -2),
            // and the test for exactly zero keeps the end step from running again.
            doCheckAliveParticleLayerLogic();
        };
        ++unfinishedLayers_;
        ++layerCount_;
    }
    ++aliveLayers_;
}

ParticleLayer* ParticleGroup::getLayer(const std::string& name) const {
    auto it = layers_.find(name);
    return it == layers_.end() ? nullptr : it->second;
}

void ParticleGroup::finishIfEmpty() {
    if (aliveLayers_ == 0) doCheckAliveParticleLayerLogic();
}

// Hides the group and, where it is to go, posts its removal. In editor mode a group is only
// hidden, so that it can be shown again, unless it carries the tag of a spawned group;
// removeCallback is not called there.
void ParticleGroup::doCheckAliveParticleLayerLogic() {
    if (aliveLayers_ != 0) return;
    auto& mgr = ExtendParticleDataManager::getInstance();
    const bool remove = !mgr.isEditorMode() || getTag() == ExtendParticleDataManager::kSpawnedGroupTag;
    if (!mgr.isEditorMode() && removeCallback) {
        auto fn = removeCallback;
        fn(this);
    }
    Node::setVisible(false);
    if (!remove) return;
    // The removal waits because this can run inside a callback of an emitter or layer below, and
    // deleting the group at once would free objects whose code is still running. The token dies
    // with the group, so the weak pointer tells the posted function whether the group still
    // exists.
    std::weak_ptr<char> alive = lifeToken_;
    const uint32_t restarts = restarts_;
    engine::runOnMainThread([alive, restarts, this]() {
        // Must come before any member is read, as the group may have been deleted in the meantime.
        if (alive.expired()) return;
        // Restarted in between (reset or shown again) with emitters left: it runs on.
        if (restarts != restarts_ && aliveLayers_ > 0) return;
        if (getParent()) removeFromParentAndCleanup(true);
    });
}

// Stays false for a group built without finish counting, because its layerCount_ remains 0 even
// while emitters play.
bool ParticleGroup::isRunning() const { return layerCount_ >= 1 && unfinishedLayers_ > 0; }

void ParticleGroup::reset() {
    // Makes the number held by an already posted removal out of date, which is how that removal
    // notices the restart.
    ++restarts_;
    stopActionByTag(ExtendParticleDataManager::kPathActionTag);
    if (!pathName.empty()) ExtendParticleDataManager::getInstance().runPathToNode(pathName, this);
    int32_t withEmitters = 0, alive = 0;
    for (auto& l : layers_) {
        l.second->reset();
        if (l.second->getEmitterCount() > 0) ++withEmitters;
        if (l.second->getAliveEmitters() > 0) ++alive;
    }
    // A layerCount_ of 0 marks a group built without finish counting, or one with no layers;
    // nothing is waited for then.
    unfinishedLayers_ = layerCount_ > 0 ? withEmitters : 0;
    aliveLayers_ = alive;
}

void ParticleGroup::setVisible(bool v) {
    Node::setVisible(v);
    // Showing restarts the effect even if it was visible already. Hiding leaves the counters and
    // emitters as they are.
    if (v) reset();
}

void ParticleGroup::setPauseEmissions(bool pause) {
    if (pause == paused_) return;
    paused_ = pause;
    for (auto& l : layers_) l.second->setPauseEmissions(pause);
}

void ParticleGroup::setGLProgramState(engine::GLProgramState* state) {
    for (auto& l : layers_) l.second->setGLProgramState(state);
}


// Parts are separated by "/" here, not by the backslash of namePath. "g" sets the whole group and
// "g/l/e" one emitter; "g/l" changes nothing, because the layer wants at least three parts.
void ParticleGroup::setGLProgramState(const std::string& path, engine::GLProgramState* state) {
    std::vector<std::string> parts = Tools::split(path, "/");
    if (parts.size() == 1) {
        if (parts[0] == getName()) setGLProgramState(state);
        return;
    }
    if (ParticleLayer* l = getLayer(parts[1])) l->setGLProgramState(parts, state);
}

// Needs at least group, layer and emitter. The first two are used up here, so g\l\e\c reaches the
// layer as {e, c}.
void ParticleGroup::refreshParticleSystemBaseOptions(const std::string& namePath) {
    std::vector<std::string> parts = splitNamePath(namePath);
    if (parts.size() < 3 || parts[0] != getName()) return;
    if (ParticleLayer* l = getLayer(parts[1]))
        l->refreshParticleSystemBaseOptions(std::vector<std::string>(parts.begin() + 2, parts.end()));
}

void ParticleGroup::addParticleSystem(const std::string& namePath) {
    std::vector<std::string> parts = splitNamePath(namePath);
    if (parts.size() < 3 || parts[0] != getName()) return;
    const ParticleEmitterEditorData* rec = ExtendParticleDataManager::getInstance().getParticleEmitterEditorData(parts);
    // The z order comes from the editor record of the full path, or is 0 if there is no such
    // record.
    const int32_t z = rec ? rec->zOrder : 0;
    if (ParticleLayer* l = getLayer(parts[1])) l->addParticleSystem(std::vector<std::string>(parts.begin() + 2, parts.end()), z);
}

// ---- builders -------------------------------------------------------------------------------------------

ParticleSystemExtend* ParticleEmitterEditorData::createParticleEmitter(std::map<std::string, int32_t>& childTable,
                                                                       ParticleGroup* group, bool top) const {
    // Children make no node here. They only enter their path and z order in childTable, at all
    // depths, and the layer builder adds them once the top emitter exists.
    if (!top) {
        childTable.emplace(namePath, zOrder);
        for (const auto& c : children) c.second.createParticleEmitter(childTable, group, false);
        return nullptr;
    }
    ParticleSystemQuadExtend* e = ParticleSystemQuadExtend::create();
    if (!e) return nullptr;
    e->owner = group;
    e->setPosition(x, y);
    // Has to be set before the path runs, since runPathToNode() works out the start position from
    // origin. An emitter with no path name keeps the position set above.
    e->origin = engine::Vec3(x, y, 0.f);
    ExtendParticleDataManager::getInstance().runPathToNode(pathName, e);
    e->setName(name);
    e->namePath = namePath;
    e->setLocalZOrder(zOrder);
    e->initWithExtendParticalDataNamePath(namePath);
    for (const auto& c : children) c.second.createParticleEmitter(childTable, group, false);
    return e;
}

ParticleLayer* ParticleLayerEditorData::createParticleLayer(const std::string& groupName, ParticleGroup* group) const {
    ParticleLayer* layer = ParticleLayer::create();
    if (!layer) return nullptr;
    layer->setName(name);
    layer->namePath = groupName + '\\' + name;
    addDebugMarker(layer, engine::Color3B(0, 255, 0), 60.f);
    layer->setPosition(x, y);
    layer->setLocalZOrder(zOrder);
    layer->owner = group;
    layer->origin = engine::Vec3(x, y, 0.f);
    ExtendParticleDataManager::getInstance().runPathToNode(pathName, layer);
    for (const auto& rec : emitters) {
        // A fresh table for each top emitter, so that it receives its own descendants alone.
        std::map<std::string, int32_t> childTable;
        ParticleSystemExtend* e = rec.second.createParticleEmitter(childTable, group, true);
        if (!e) continue;
        // The table is sorted by path, and a parent's path is the beginning of its child's, so
        // parents are added before their children.
        for (const auto& child : childTable) {
            const std::string& full = child.first;
            const std::string prefix = rec.second.namePath + '\\';
            if (full.compare(0, prefix.size(), prefix) != 0) continue;
            e->addParticleSystem(splitNamePath(full.substr(prefix.size())), child.second);
        }
        layer->addEmitter(e, rec.second.zOrder);
    }
    return layer;
}

namespace {
// countFinish decides how the group ends: with it, when its layers have finished; without it, when
// their last emitters have been removed.
ParticleGroup* buildGroup(const ParticleGroupEditorData& rec, bool countFinish) {
    ParticleGroup* g = ParticleGroup::create();
    if (!g) return nullptr;
    g->setName(rec.name);
    g->spawnChain = {rec.name};
    addDebugMarker(g, engine::Color3B(255, 255, 255), 100.f);
    g->setPosition(rec.x, rec.y);
    g->setLocalZOrder(rec.zOrder);
    g->origin = engine::Vec3(rec.x, rec.y, 0.f);
    ExtendParticleDataManager::getInstance().runPathToNode(rec.pathName, g);
    for (const auto& l : rec.layers) {
        ParticleLayer* layer = l.second.createParticleLayer(rec.name, g);
        // The layer is complete at this point, which addLayer() relies on when it asks for the
        // emitter count.
        if (layer) g->addLayer(layer, countFinish);
    }
    return g;
}
}  // namespace

ParticleGroup* ParticleGroupEditorData::createParticleGroup() const {
    ParticleGroup* g = buildGroup(*this, true);
    // A group with nothing to play counts as finished: it goes on the next frame after it was added.
    if (g && g->getAliveLayers() == 0) g->doCheckAliveParticleLayerLogic();
    return g;
}

// For effects placed by the caller. Finishes are not counted, so finishCallback does not fire and
// isRunning() stays false; the position of the record is replaced by the given one.
ParticleGroup* ParticleGroupEditorData::createParticleGroup(const engine::Vec2& position) const {
    ParticleGroup* g = buildGroup(*this, false);
    if (!g) return nullptr;
    g->setPosition(position);
    if (g->getAliveLayers() == 0) g->doCheckAliveParticleLayerLogic();
    return g;
}

}  // namespace fw
