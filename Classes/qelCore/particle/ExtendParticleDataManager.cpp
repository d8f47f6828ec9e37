/*
 * Holds the particle effect tables in memory and turns them into live groups on request. A load
 * parses the file into a temporary content, install moves its records into maps keyed by name, and
 * the default event handlers are registered whether or not the parsing worked. Playing an effect
 * looks up its group record and lets that record build the node tree. An event fired later is
 * routed by its id to a handler, and the handler for id 1 comes back here to spawn another group,
 * with the chain of spawned names kept on the group to stop endless nesting. The lookups hand out
 * pointers into the maps, so a record must not be deleted or reset while somebody still uses it.
 */
#include "qelCore/particle/ExtendParticleDataManager.h"

#include <algorithm>
#include <set>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/file/FileEncryptManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/particle/ParticleSystemExtend.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"

namespace fw {

std::vector<std::string> splitNamePath(const std::string& namePath) { return Tools::split(namePath, "\\"); }

ExtendParticleDataManager& ExtendParticleDataManager::getInstance() {
    static ExtendParticleDataManager* instance = new ExtendParticleDataManager();  // lives until exit
    return *instance;
}

ExtendParticleDataManager::ExtendParticleDataManager() = default;

// Drops the handlers too, the default ones included, so events do nothing until the next load or
// setEventHandler. Pointers and references handed out earlier by the table lookups dangle
// afterwards. The editor mode goes back on here and is switched off by either init method, even
// when the load fails.
void ExtendParticleDataManager::reset() {
    version_ = 0;
    contentName_.clear();
    editorMode_ = true;
    descriptions_.clear();
    groups_.clear();
    zones_.clear();
    clips_.clear();
    dynamicTextures_.clear();
    paths_.clear();
    packed_.clear();
    handlers_.clear();
    refusedSpawns_.clear();
    selectedName.clear();
    displayKey = 0;
    previewPercent = 0.f;
}

bool ExtendParticleDataManager::initWithFile(const std::string& path) {
    editorMode_ = false;
    ParticleSystemExtend::ParticleDebugShowOpacity = 0;
    engine::Bytes bytes;
    if (!engine::FileUtils::getInstance().getDataFromFile(path, bytes) || bytes.empty()) {
        // The defaults are registered even without a file, so events of records added by hand
        // still find the sound and spawn handlers.
        registerDefaultHandlers();
        // Every table stays empty.
        return GD_FAIL("LoadFile :%s Failed! (missing or empty); no particle effect is loaded", path.c_str());
    }
    return initWithData(bytes.data(), bytes.size(), path);
}

// Parsing fills a local content first and install runs only after it succeeded, so a damaged file
// never leaves half of its records in the tables. Nothing is cleared before installing: a second
// load adds to what is there, and where a name already exists the earlier record stays.
bool ExtendParticleDataManager::initWithData(const uint8_t* data, size_t size, const std::string& name) {
    editorMode_ = false;
    ParticleSystemExtend::ParticleDebugShowOpacity = 0;
    ParticleFileContent content;
    std::string error;
    bool ok = readParticleFile(data, size, content, error);
    if (!ok)
        engine::logError("%s: damaged particle file (%s); no particle effect is loaded", name.c_str(), error.c_str());
    else
        install(content);
    registerDefaultHandlers();
    return ok;
}

namespace {
// Walks the emitter list depth first and builds each full name path on the way down: parent
// "fire\smoke" and emitter "puff" give "fire\smoke\puff", which is in turn the parent path for the
// children of "puff".
void addEmitterRecords(const std::vector<ParticleEmitterFileRecord>& in, const std::string& parentPath,
                       std::map<std::string, ParticleEmitterEditorData>& out) {
    for (const auto& e : in) {
        ParticleEmitterEditorData rec;
        rec.name = e.name;
        rec.namePath = parentPath + '\\' + e.name;
        rec.pathName = e.pathName;
        rec.zOrder = e.zOrder;
        rec.x = e.x;
        rec.y = e.y;
        // The children must be filled in before the record is moved into the map on the next step.
        addEmitterRecords(e.children, rec.namePath, rec.children);
        out.emplace(e.name, std::move(rec));  // the first of a name stays
    }
}
}  // namespace

// Consumes the content: frames, descriptions, zones, clips, animated textures and paths are moved
// out, so the caller must not read it afterwards. Tables are filled with emplace, which ignores a
// name already present, while the version and the content name are overwritten by each load.
void ExtendParticleDataManager::install(ParticleFileContent& c) {
    version_ = c.version;
    contentName_ = c.contentName;
    for (auto& p : c.packed) {
        PackedInfo info;
        info.name = p.name;
        info.imagePath = p.imagePath;
        for (auto& f : p.frames) info.frames.emplace(f.first, std::move(f.second));
        packed_.emplace(p.name, std::move(info));
    }
    for (const auto& g : c.groups) {
        ParticleGroupEditorData rec;
        rec.name = g.name;
        rec.pathName = g.pathName;
        rec.x = g.x;
        rec.y = g.y;
        rec.zOrder = g.zOrder;
        for (const auto& l : g.layers) {
            ParticleLayerEditorData lr;
            lr.name = l.name;
            lr.namePath = g.name + '\\' + l.name;
            lr.pathName = l.pathName;
            lr.x = l.x;
            lr.y = l.y;
            lr.zOrder = l.zOrder;
            addEmitterRecords(l.emitters, lr.namePath, lr.emitters);
            rec.layers.emplace(l.name, std::move(lr));
        }
        groups_.emplace(g.name, std::move(rec));
    }
    for (auto& d : c.descriptions) {
        // Descriptions are keyed by their editor name, and getParticleDataByNamePath searches this
        // same key, so the editor name has to equal the emitter's name path for the two to meet.
        std::string key = d.editorName;
        descriptions_.emplace(std::move(key), std::move(d));
    }
    // Reading the name and moving the record in one call works because emplace passes references
    // and a pair builds its key before its value.
    for (auto& z : c.zones) zones_.emplace(z.name, std::move(z));
    for (auto& k : c.clips) clips_.emplace(k.name, std::move(k));
    for (auto& d : c.dynamicTextures) dynamicTextures_.emplace(d.name, std::move(d));
    for (auto& p : c.paths) paths_.emplace(p.name, std::move(p));
}

// Fills only the ids that have no handler yet, so one set before a load survives it. The other
// side of this is that a default removed with setEventHandler returns with the next load.
void ExtendParticleDataManager::registerDefaultHandlers() {
    if (!handlers_.count(0)) {
        handlers_[0] = [](int, const std::string&, int, float, const std::string& text2, engine::Node*, engine::Node*,
                          float, float) { SoundManager::getInstance().playSound(text2, false, 1.0f, nullptr); };
    }
    if (!handlers_.count(1)) {
        // The closure keeps a pointer to this manager, so a copy of it must not be called after
        // the manager is gone.
        handlers_[1] = [this](int id, const std::string& text1, int, float, const std::string&, engine::Node* node,
                              engine::Node* owner, float x, float y) {
            if (!hasParticleGroup(text1)) return;
            // Without an owner on stage there is no parent to add the effect to: nothing happens.
            if (!owner || !owner->getParent()) return;
            // The particle node is preferred as the spawner because the spawn chain is read from
            // it; the owner stands in when the event came without a node.
            ParticleGroup* g = spawnParticleGroup(text1, node ? node : owner);
            if (!g) return;
            g->setTag(kSpawnedGroupTag);
            g->setPosition(x, y);
            // The new group becomes a sibling of the owner, so x and y count in the parent's space
            // and the group does not follow the owner. With id 1 and an owner at z order 5 it is
            // added at 6.
            owner->getParent()->addChild(g, id + owner->getLocalZOrder());
        };
    }
}

// ---- effects --------------------------------------------------------------------------------------------

std::vector<std::string> ExtendParticleDataManager::getTexturePaths() const {
    // A set removes duplicates among emitters sharing a picture and makes the result sorted by
    // name.
    std::set<std::string> names;
    for (const auto& [path, d] : descriptions_) {
        if (!d.textureName.empty()) names.insert(d.textureName);
        if (!d.dynamicTextureName.empty()) {
            auto dyn = dynamicTextures_.find(d.dynamicTextureName);
            // An animated texture names a clip, and the clip names the picture. A break at either
            // step ends in clips_.end(), so one check covers both and the emitter just adds no
            // path.
            auto clip = dyn == dynamicTextures_.end() ? clips_.end() : clips_.find(dyn->second.clipName);
            if (clip != clips_.end() && !clip->second.imagePath.empty()) names.insert(clip->second.imagePath);
        }
        if (!d.packedDataName.empty()) {
            auto packed = packed_.find(d.packedDataName);
            if (packed != packed_.end() && !packed->second.imagePath.empty()) names.insert(packed->second.imagePath);
        }
    }
    std::vector<std::string> out;
    // Names that are not package-relative paths are left out of the result without a message.
    for (const std::string& n : names)
        if (FileEncryptManager::isPackageRelativePath(n)) out.push_back(n);
    return out;
}

ParticleGroup* ExtendParticleDataManager::createParticleGroupByName(const std::string& name) {
    auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second.createParticleGroup();
}

ParticleGroup* ExtendParticleDataManager::createParticleGroupByName(const std::string& name,
                                                                   const engine::Vec2& position) {
    auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second.createParticleGroup(position);
}

ParticleGroup* ExtendParticleDataManager::playParticleGroupOnNode(const std::string& name, engine::Node* parent,
                                                                 const engine::Vec2& position, int z) {
    // Checked before anything is built, so no group is created that would have no parent.
    if (!parent) return nullptr;
    ParticleGroup* g = createParticleGroupByName(name);
    if (!g) {
        engine::logWarning("particle: no effect named \"%s\"", name.c_str());
        return nullptr;
    }
    // Replaces the editor position that the group got when it was created.
    g->setPosition(position);
    parent->addChild(g, z);
    return g;
}

// Builds a group on behalf of a running effect and refuses it if its name is already among its
// ancestors. The ancestors are copied from the owner of the spawning particle node; any other kind
// of node counts as having none. With the chain {a, b}, spawning c gives c the chain {a, b, c} and
// depth 2, while spawning a again returns null. The caller still has to add the group to a parent.
ParticleGroup* ExtendParticleDataManager::spawnParticleGroup(const std::string& name, const engine::Node* spawner) {
    std::vector<std::string> chain;
    if (auto* pn = dynamic_cast<const ParticleNode*>(spawner))
        if (pn->owner) chain = pn->owner->spawnChain;
    const bool cycle = std::find(chain.begin(), chain.end(), name) != chain.end();
    // The chain length before the push equals the depth of the new group, so a depth of exactly
    // kMaxSpawnDepth is still allowed.
    if (cycle || int32_t(chain.size()) > kMaxSpawnDepth) {
        // An emitter may repeat the refused event for each particle, so each name is logged once
        // only, until reset empties the set.
        if (refusedSpawns_.insert(name).second)
            engine::logError("particle: effect \"%s\" %s; it is not spawned", name.c_str(),
                             cycle ? "would spawn itself again" : "is spawned too many levels deep");
        return nullptr;
    }
    ParticleGroup* g = createParticleGroupByName(name);
    if (!g) return nullptr;
    chain.push_back(name);
    g->spawnDepth = int32_t(chain.size()) - 1;
    g->spawnChain = std::move(chain);
    return g;
}

// ---- tables ---------------------------------------------------------------------------------------------

ExtendParticleData* ExtendParticleDataManager::getParticleDataByNamePath(const std::string& namePath) {
    // Map entries keep their address when others are added, so the pointer stays valid until this
    // record is erased or the tables are reset. The record is shared and writable: a change shows
    // to everyone who holds it.
    auto it = descriptions_.find(namePath);
    return it == descriptions_.end() ? nullptr : &it->second;
}

const PathData& ExtendParticleDataManager::getPathData(const std::string& name) const {
    // An unknown name answers with a shared path without points, so callers need no null check but
    // cannot tell a missing path from an empty one.
    static const PathData empty;
    auto it = paths_.find(name);
    return it == paths_.end() ? empty : it->second;
}

// Does not replace: when a path of that name exists, the new one is dropped silently.
void ExtendParticleDataManager::addPathData(PathData path) {
    std::string key = path.name;
    paths_.emplace(std::move(key), std::move(path));
}

const PackedInfo* ExtendParticleDataManager::getPackedData(const std::string& name) const {
    auto it = packed_.find(name);
    return it == packed_.end() ? nullptr : &it->second;
}

// The clipName of the result is the key to pass to getParticleClipTextureData for the picture and
// its grid.
const ParticleDynamicTextrueData* ExtendParticleDataManager::getParticleDynamicTextrueData(
    const std::string& name) const {
    auto it = dynamicTextures_.find(name);
    return it == dynamicTextures_.end() ? nullptr : &it->second;
}

const ParticleClipTextureData* ExtendParticleDataManager::getParticleClipTextureData(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

const ParticleCustomCreateZoneData* ExtendParticleDataManager::getParticleCustomCreateZoneData(
    const std::string& name) const {
    auto it = zones_.find(name);
    return it == zones_.end() ? nullptr : &it->second;
}

// ---- events ---------------------------------------------------------------------------------------------

void ExtendParticleDataManager::setEventHandler(int id, EventHandler fn) {
    // An empty function removes the handler, so the map never holds one that would throw when
    // called.
    if (fn)
        handlers_[id] = std::move(fn);
    else
        handlers_.erase(id);
}

const ExtendParticleDataManager::EventHandler* ExtendParticleDataManager::getEventHandler(int id) const {
    auto it = handlers_.find(id);
    return it == handlers_.end() ? nullptr : &it->second;
}

void ExtendParticleDataManager::fireEvent(const EventData& e, engine::Node* node, engine::Node* owner, float x,
                                          float y) {
    // The cast cuts off the fraction, so 1.0 finds handler 1, but a value slightly below 1 would
    // find handler 0. Ids without a handler are ignored.
    const int id = static_cast<int>(e.id);
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return;
    EventHandler fn = it->second;  // a handler may replace itself
    fn(id, e.text1, e.value, e.value2, e.text2, node, owner, x, y);
}

// ---- editor support -------------------------------------------------------------------------------------

void ExtendParticleDataManager::DeleteParticleGroupEditorDataByName(const std::string& name) { groups_.erase(name); }

// Removes the description only; the emitter's record in the editor tree stays, just as
// DeleteParticleEditorDataByPath leaves the description.
void ExtendParticleDataManager::DeleteExtendParticleDataByPath(const std::string& namePath) {
    descriptions_.erase(namePath);
}

// The number of parts decides what goes: one part removes a group, two a layer, three or more an
// emitter at that nesting level. Records hold their children by value, so everything below goes
// with them. A path that breaks off at an unknown name changes nothing.
void ExtendParticleDataManager::DeleteParticleEditorDataByPath(const std::string& namePath) {
    std::vector<std::string> parts = splitNamePath(namePath);
    if (parts.empty()) return;
    auto g = groups_.find(parts[0]);
    if (g == groups_.end()) return;
    if (parts.size() == 1) {
        groups_.erase(g);
        return;
    }
    auto l = g->second.layers.find(parts[1]);
    if (l == g->second.layers.end()) return;
    if (parts.size() == 2) {
        g->second.layers.erase(l);
        return;
    }
    std::map<std::string, ParticleEmitterEditorData>* level = &l->second.emitters;
    for (size_t i = 2; i < parts.size(); ++i) {
        auto e = level->find(parts[i]);
        if (e == level->end()) return;
        // Only the last part is erased, and the return must follow at once because the iterator is
        // no longer valid for the step down.
        if (i + 1 == parts.size()) {
            level->erase(e);
            return;
        }
        level = &e->second.children;
    }
}

const ParticleEmitterEditorData* ExtendParticleDataManager::getParticleEmitterEditorData(
    const std::vector<std::string>& parts) const {
    // Fewer than three parts name a group or a layer at most, never an emitter. This also ensures
    // that the loop runs at least once, so found is set when it ends.
    if (parts.size() < 3) return nullptr;
    auto g = groups_.find(parts[0]);
    if (g == groups_.end()) return nullptr;
    auto l = g->second.layers.find(parts[1]);
    if (l == g->second.layers.end()) return nullptr;
    const std::map<std::string, ParticleEmitterEditorData>* level = &l->second.emitters;
    const ParticleEmitterEditorData* found = nullptr;
    for (size_t i = 2; i < parts.size(); ++i) {
        auto e = level->find(parts[i]);
        if (e == level->end()) return nullptr;
        found = &e->second;
        level = &e->second.children;
    }
    return found;
}

// Adds one sample description under "test1" without a file. No group record is made, so it can be
// found by getParticleDataByNamePath but not played by name. Types not set here, such as the
// radius and separate width and height lines, read as missing. An existing "test1" is kept.
void ExtendParticleDataManager::initTestData() {
    ExtendParticleData d;
    d.emitterName = d.editorName = "test1";
    d.totalParticles = 20;
    // Two points of equal value make a line that reads v at any time of the span. Both helpers
    // write into d, so they must not be called after d is moved at the end.
    auto constant = [&](int type, float v) {
        ExtendParticleData::TimeLine line;
        line.points = {{0.f, v}, {100.f, v}};
        d.timeLines[type] = line;
    };
    auto ramp = [&](int type, float a, float b) {
        ExtendParticleData::TimeLine line;
        line.points = {{0.f, a}, {100.f, b}};
        d.timeLines[type] = line;
    };
    using T = ExtendParticleData;
    constant(T::EmissionCount, 289.f);
    constant(T::Life, 1.f);
    constant(T::LifeVar, 0.2f);
    constant(T::Angle, 360.f);
    constant(T::AngleVar, 360.f);
    constant(T::GravityX, 0.f);
    constant(T::GravityY, 0.f);
    constant(T::Speed, 100.f);
    constant(T::SpeedVar, 20.f);
    constant(T::SpeedScale, 100.f);
    constant(T::ZoneWidth, 10.f);
    constant(T::ZoneHeight, 10.f);
    constant(T::RadialAccel, 0.f);
    constant(T::RadialAccelVar, 0.f);
    constant(T::TangentialAccel, 0.f);
    constant(T::TangentialAccelVar, 0.f);
    constant(T::RadialAccelScale, 100.f);
    constant(T::TangentialAccelScale, 100.f);
    constant(T::StartSize, 30.f);
    constant(T::StartSizeVar, 5.f);
    constant(T::EndSize, 10.f);
    constant(T::EndSizeVar, 2.f);
    constant(T::SizeScale, 100.f);
    constant(T::StartSpin, 0.f);
    constant(T::StartSpinVar, 0.f);
    constant(T::EndSpin, 90.f);
    constant(T::EndSpinVar, 0.f);
    // These loops rely on the enum listing R, G, B and A of each color one after another.
    for (int k = T::StartColorR; k <= T::StartColorA; ++k) constant(k, 255.f);
    for (int k = T::StartColorVarR; k <= T::StartColorVarA; ++k) constant(k, 0.f);
    // Stops at blue because the end alpha differs: it is 0, so the end color is fully transparent.
    for (int k = T::EndColorR; k <= T::EndColorB; ++k) constant(k, 255.f);
    constant(T::EndColorA, 0.f);
    for (int k = T::EndColorVarR; k <= T::EndColorVarA; ++k) constant(k, 0.f);
    constant(T::BaseRotation, 0.f);
    constant(T::BaseRotationVar, 0.f);
    // Falls evenly over the span: halfway through, the line reads 255 + (0 - 255) * 50 / 100 =
    // 127.5.
    ramp(T::AlphaOverLife, 255.f, 0.f);
    descriptions_.emplace("test1", std::move(d));
}

}  // namespace fw
