/*
 * Turns an animation number or file name into a player of the right kind and wraps it in a node
 * that can change players later. One file lookup, fileKindOf, serves both the create overloads and
 * the kind queries, so a caller that compares kinds before switching gets the same answer that
 * creation would act on. Its results are shared by the whole process and dropped when the search
 * paths change. The wrapper keeps no play state itself: it forwards to its player, and copes with
 * having none.
 */
#include "qelCore/animation/BaseAniPlayer.h"

#include <mutex>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/animation/ClipAniPlayer.h"
#include "qelCore/animation/SpineAniPlayer.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"

namespace fw {

namespace {

BaseAniPlayer::Kind builtInSkeletalKind() {
    BaseAniPlayer::Kind k;
    // The lambdas pick the matching overload of the player's create and turn its result into the
    // base pointer that Kind expects.
    k.createById = [](int aniID, int action, int sequence, bool selfUpdate, AniPlayState state,
                      AniPlayType type) -> BaseAniPlayer* {
        return SpineAniPlayer::create(aniID, action, sequence, selfUpdate, state, type);
    };
    k.createByName = [](const std::string& name, int action, int sequence, bool selfUpdate, AniPlayState state,
                        AniPlayType type) -> BaseAniPlayer* {
        return SpineAniPlayer::create(name, action, sequence, selfUpdate, state, type);
    };
    return k;
}

BaseAniPlayer::Kind& skeletalKind() {
    // Built at the first call, so a kind can be registered at any point of start-up without
    // depending on the order of static objects.
    static BaseAniPlayer::Kind k = builtInSkeletalKind();
    return k;
}

enum class FileKind { None, Clip, Skeletal };

// Which files a name has: a clip's (first), a skeleton's or none. A clip whose description is loaded
// needs no look at the disk, and a pair of paths is looked up once while the search paths stay the same:
// a board fills with a few animations (some with no files in a given content set) asked for many times in
// one frame, so play asks the file system nothing.
FileKind fileKindOf(const std::string& name) {
    // Loaded data settles the question before the paths are even built.
    if (EditorDataManager::getInstance().hasCachedAnimationData(name)) return FileKind::Clip;
    const GlobleConfig& config = GlobleConfig::getInstance();
    const std::string clip = config.getAnimationDataPath(name);
    const std::string skeleton = config.getSpineAnimationDataPath(name);
    struct Known {
        uint64_t version;
        FileKind kind;
    };
    static std::mutex m;
    static std::unordered_map<std::string, Known> known;
    auto& files = engine::FileUtils::getInstance();
    // Read before the existence checks: if the search paths change while they run, the entry is
    // stored under the older version and the next call looks again.
    const uint64_t version = files.pathsVersion();
    // The line break keeps the two paths apart, so two different pairs do not run together into
    // one key.
    const std::string key = clip + '\n' + skeleton;
    {
        std::lock_guard<std::mutex> l(m);
        auto it = known.find(key);
        // An outdated entry is not erased; the lookup falls through and overwrites it below.
        if (it != known.end() && it->second.version == version) return it->second.kind;
    }
    // The lock is not held during the disk checks. Two threads may check the same pair at once,
    // which costs time but leaves one entry for it.
    const FileKind kind = files.isFileExist(clip)       ? FileKind::Clip
                          : files.isFileExist(skeleton) ? FileKind::Skeletal
                                                        : FileKind::None;
    std::lock_guard<std::mutex> l(m);
    // Kind None is stored too, so an absent animation costs its disk checks once per version of
    // the paths.
    known[key] = Known{version, kind};
    return kind;
}

void logNoSkeletalKind(const std::string& name) {
    engine::logWarning("animation %s: only a skeletal animation (.sp) exists and the skeletal kind in place "
                       "cannot build it; no player",
                       name.c_str());
}

}  // namespace

// ---- BaseAniPlayer --------------------------------------------------------------------------------------

void BaseAniPlayer::registerSkeletalKind(Kind kind) {
    // One creator is enough to replace the built-in kind; each create overload tests for the
    // creator it needs.
    skeletalKind() = kind.createById || kind.createByName ? std::move(kind) : builtInSkeletalKind();
}

bool BaseAniPlayer::hasSkeletalKind() { return static_cast<bool>(skeletalKind().createById); }

const engine::Rect& BaseAniPlayer::zeroRect() {
    // A static object, because the getters return it by reference and the reference has to outlive
    // the call.
    static const engine::Rect r;
    return r;
}

BaseAniPlayer* BaseAniPlayer::create(const AnimationID& id) {
    return create(id.aniID, id.actionID, id.sequenceID, id.selfUpdate, id.playState, id.playType);
}

BaseAniPlayer* BaseAniPlayer::create(int aniID, int action, int sequence, bool selfUpdate, AniPlayState state,
                                     AniPlayType type) {
    const std::string& name = SceneCommonDataManager::getInstance().getAniFileNameByClassID(aniID);
    // The name only decides the kind. The number itself goes on to the creator, so the player can
    // record it.
    const FileKind kind = fileKindOf(name);
    if (kind == FileKind::Clip) return ClipAniPlayer::create(aniID, action, sequence, selfUpdate, state, type);
    if (kind == FileKind::Skeletal) {
        if (!skeletalKind().createById) {
            logNoSkeletalKind(name);
            return nullptr;
        }
        return skeletalKind().createById(aniID, action, sequence, selfUpdate, state, type);
    }
    return nullptr;
}

BaseAniPlayer* BaseAniPlayer::create(const std::string& name, int action, int sequence, bool selfUpdate,
                                     AniPlayState state, AniPlayType type) {
    const FileKind kind = fileKindOf(name);
    if (kind == FileKind::Clip) return ClipAniPlayer::create(name, action, sequence, selfUpdate, state, type);
    if (kind == FileKind::Skeletal) {
        if (!skeletalKind().createByName) {
            logNoSkeletalKind(name);
            return nullptr;
        }
        return skeletalKind().createByName(name, action, sequence, selfUpdate, state, type);
    }
    return nullptr;
}

int BaseAniPlayer::getPlayerTypeByName(const std::string& name) {
    const FileKind kind = fileKindOf(name);
    if (kind == FileKind::Clip) return kClipPlayer;
    if (kind == FileKind::Skeletal) return kSkeletalPlayer;
    return kNoPlayer;
}

int BaseAniPlayer::getPlayerType(const AnimationID& id) {
    return getPlayerTypeByName(SceneCommonDataManager::getInstance().getAniFileNameByClassID(id.aniID));
}

void BaseAniPlayer::setFlippedX(bool flipped) {
    // An unchanged flag must not mark the player dirty, or repeated calls would cause needless
    // redraws.
    if (flipped == flippedX_) return;
    flippedX_ = flipped;
    dirty_ = true;
}

void BaseAniPlayer::setSelfUpdate(bool selfUpdate) {
    selfUpdate_ = selfUpdate;
    if (selfUpdate) scheduleUpdate();
    else unscheduleUpdate();
}

void BaseAniPlayer::setCustomBlendFunc(const engine::BlendFunc& blend) {
    // A clip player reads these two values while it redraws a layer; images listed as additive
    // take precedence over them.
    customBlendFunc_ = blend;
    useCustomBlend_ = true;
}

void BaseAniPlayer::setI18nFunc(I18nFunction fn, const std::string&) { i18nFunc_ = std::move(fn); }

// ---- AniPlayer --------------------------------------------------------------------------------------------

bool AniPlayer::initWithPlayer(BaseAniPlayer* player) {
    adopt(player);
    if (!Node::init()) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void AniPlayer::adopt(BaseAniPlayer* player) {
    // The pointer is plain; being a child is what keeps the player alive. Null is accepted and
    // leaves the wrapper empty.
    player_ = player;
    if (player_) addChild(player_);
}

AniPlayer* AniPlayer::create(BaseAniPlayer* player) {
    // Refusing null here lets the overloads below pass on the result of BaseAniPlayer::create
    // unchecked.
    if (!player) return nullptr;
    return engine::createInit(new AniPlayer(), [&](AniPlayer& a) { return a.initWithPlayer(player); });
}

AniPlayer* AniPlayer::create(const AnimationID& id) { return create(BaseAniPlayer::create(id)); }

AniPlayer* AniPlayer::create(int aniID, int action, int sequence, bool selfUpdate, AniPlayState state,
                             AniPlayType type) {
    return create(BaseAniPlayer::create(aniID, action, sequence, selfUpdate, state, type));
}

AniPlayer* AniPlayer::create(const std::string& name, int action, int sequence, bool selfUpdate, AniPlayState state,
                             AniPlayType type) {
    return create(BaseAniPlayer::create(name, action, sequence, selfUpdate, state, type));
}

void AniPlayer::resetAnimation(const AnimationID& id) {
    if (!player_) {
        adopt(BaseAniPlayer::create(id));
        return;
    }
    // An animation without files has kind 0, which differs from a clip player's 1, so it takes the
    // replacement path below and leaves the wrapper empty.
    if (BaseAniPlayer::getPlayerType(id) == player_->getPlayerType()) {
        player_->resetAnimation(id);
        return;
    }
    // Another kind: the old player disappears now and leaves the tree at the next tick.
    engine::RefPtr<BaseAniPlayer> old(player_);
    old->setVisible(false);
    // The captured reference keeps the old player alive until the queued removal has run. The
    // play-over function, blend and language function live in the player, so they have to be set
    // again after a change of kind.
    engine::runOnMainThread([old] { old->removeFromParentAndCleanup(true); });
    player_ = nullptr;
    adopt(BaseAniPlayer::create(id));
}

AniPlayer* AniPlayer::clone(bool) {
    if (!player_) return nullptr;
    // The argument is ignored and the player decides what its copy takes over. A player that
    // cannot be cloned gives null, which create passes on.
    AniPlayer* copy = create(player_->clone(false));
    if (!copy) return nullptr;
    copy->setScaleX(getScaleX());
    copy->setScaleY(getScaleY());
    copy->setRotation(getRotation());
    return copy;
}

void AniPlayer::setCheckI18nFunc(BaseAniPlayer::I18nFunction fn, const std::string& key) {
    if (player_) player_->setI18nFunc(std::move(fn), key);
}

int AniPlayer::getPlayerType() { return player_ ? player_->getPlayerType() : BaseAniPlayer::kNoPlayer; }

void AniPlayer::setPlayOverFunction(BaseAniPlayer::PlayOverFunction fn) {
    if (player_) player_->setPlayOverFunction(std::move(fn));
}

void AniPlayer::setCustomBlendFunc(const engine::BlendFunc& blend) {
    if (player_) player_->setCustomBlendFunc(blend);
}

void AniPlayer::update(float dt) {
    // A clip player steps here only when its self-update is off; otherwise it steps while being
    // drawn.
    if (player_) player_->update(dt);
}

const engine::Color3B& AniPlayer::getColor() const {
    static const engine::Color3B white = engine::Color3B::WHITE;
    return player_ ? player_->getAniColor() : white;
}

void AniPlayer::setColor(const engine::Color3B& color) {
    // The colour is stored in the player and not in the wrapper, which is why getColor asks the
    // player as well.
    if (player_) player_->setColor(color);
}

}  // namespace fw
