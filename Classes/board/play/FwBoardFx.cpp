/*
 * Turns the board's effect calls into framework nodes and loads. Nodes go out as plain
 * engine::Node pointers and come back the same way, so a call that works on an existing node first
 * casts it to the framework type, and does nothing or returns false when the cast fails. Pictures
 * take two steps: preloadPictures queues the loads and records each skeleton's atlas pages in
 * skeletonPictures_, and preloadSkeleton later reads that record to hold back while a page is
 * still loading.
 */
#include "board/play/FwBoardFx.h"

#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/animation/Spine.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"

namespace {
// A dynamic_cast of null gives null, so one test in the caller covers both a missing node and a
// node of another kind.
fw::AniPlayer* asPlayer(engine::Node* n) { return dynamic_cast<fw::AniPlayer*>(n); }
fw::Spine* asSpine(engine::Node* n) { return dynamic_cast<fw::Spine*>(n); }
}  // namespace

FwBoardFx& FwBoardFx::instance() {
    static FwBoardFx fx;
    return fx;
}

engine::Node* FwBoardFx::createAnimation(const fw::AnimationID& id) {
    // A negative aniID yields no node, so callers must be ready for null.
    if (id.aniID < 0) return nullptr;
    return fw::AniPlayer::create(id);
}

engine::Node* FwBoardFx::createAnimation(const std::string& name, int action, int sequence, bool selfUpdate,
                                         fw::AniPlayState state, fw::AniPlayType type) {
    return fw::AniPlayer::create(name, action, sequence, selfUpdate, state, type);
}

void FwBoardFx::setPlayState(engine::Node* animation, fw::AniPlayState state) {
    fw::AniPlayer* p = asPlayer(animation);
    if (p && p->getPlayer()) p->getPlayer()->setPlayState(state, true);
}

void FwBoardFx::resetAnimation(engine::Node* animation, const fw::AnimationID& id) {
    if (fw::AniPlayer* p = asPlayer(animation)) p->resetAnimation(id);
}

void FwBoardFx::setPlayOverFunction(engine::Node* animation, std::function<void()> fn) {
    fw::AniPlayer* p = asPlayer(animation);
    // An empty fn is dropped, since calling an empty std::function throws; passing one therefore
    // does not clear a callback set earlier.
    if (!p || !fn) return;
    p->setPlayOverFunction([fn](void*) { fn(); });
}

engine::Node* FwBoardFx::createParticle(const std::string& name) {
    return fw::ExtendParticleDataManager::getInstance().createParticleGroupByName(name);
}

void FwBoardFx::preloadPictures(const std::vector<std::string>& skeletons) {
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    for (const std::string& path : fw::ExtendParticleDataManager::getInstance().getTexturePaths())
        textures.addImageAsync(path);
    const fw::GlobleConfig& config = fw::GlobleConfig::getInstance();
    for (const std::string& name : skeletons) {
        auto known = skeletonPictures_.find(name);
        // The page paths are worked out once per name; a later call reuses the list but still
        // queues the pages again.
        if (known == skeletonPictures_.end())
            known = skeletonPictures_.emplace(name, engine::SkeletonAtlas::pagePaths(config.getSpineAtlasDataPath(name))).first;
        for (const std::string& page : known->second) textures.addImageAsync(page);
    }
}

bool FwBoardFx::preloadSkeleton(const std::string& name) {
    // A name that preloadPictures has not seen has no record, so it goes straight to the data load
    // without waiting. False means ask again later.
    auto known = skeletonPictures_.find(name);
    if (known != skeletonPictures_.end()) {
        engine::TextureCache& textures = engine::TextureCache::getInstance();
        for (const std::string& page : known->second)
            if (textures.isLoading(page)) return false;
    }
    fw::EditorDataManager::getInstance().getSpineAnimationDataBy(name);  // cached for the effects' nodes
    return true;
}

engine::Node* FwBoardFx::createSpine(const std::string& name) { return fw::Spine::create(name); }

bool FwBoardFx::setSpineAnimation(engine::Node* spine, int track, const std::string& name, bool loop) {
    fw::Spine* s = asSpine(spine);
    return s && s->setAnimation(track, name, loop) != nullptr;
}

void FwBoardFx::setSpineCompleteListener(engine::Node* spine, std::function<void()> fn) {
    fw::Spine* s = asSpine(spine);
    if (!s || !fn) return;
    // The skeleton reports on the next tick, and not at all once the node is gone.
    s->setCompleteListener([fn](const fw::SpineTrackInfo&) { fn(); });
}

bool FwBoardFx::findBone(engine::Node* spine, const std::string& bone, engine::Vec2& position) {
    fw::Spine* s = asSpine(spine);
    engine::Bone* b = s ? s->findBone(bone) : nullptr;
    // On failure position is left as the caller set it.
    if (!b) return false;
    // Spine's world coordinates belong to the skeleton, not to the scene, so the caller still has
    // to convert them.
    position = engine::Vec2(b->getWorldX(), b->getWorldY());
    return true;
}
