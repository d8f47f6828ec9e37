#include "qelCore/animation/BaseAniPlayer.h"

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
    static BaseAniPlayer::Kind k = builtInSkeletalKind();
    return k;
}

// A clip whose description is loaded needs no look at the disk: an effect made in a frame of play then
// asks the file system nothing.
bool clipFileExists(const std::string& name) {
    if (EditorDataManager::getInstance().hasCachedAnimationData(name)) return true;
    return engine::FileUtils::getInstance().isFileExist(GlobleConfig::getInstance().getAnimationDataPath(name));
}

bool skeletalFileExists(const std::string& name) {
    return engine::FileUtils::getInstance().isFileExist(GlobleConfig::getInstance().getSpineAnimationDataPath(name));
}

void logNoSkeletalKind(const std::string& name) {
    engine::logWarning("animation %s: only a skeletal animation (.sp) exists and the skeletal kind in place "
                       "cannot build it; no player",
                       name.c_str());
}

}  // namespace

// ---- BaseAniPlayer --------------------------------------------------------------------------------------

void BaseAniPlayer::registerSkeletalKind(Kind kind) {
    skeletalKind() = kind.createById || kind.createByName ? std::move(kind) : builtInSkeletalKind();
}

bool BaseAniPlayer::hasSkeletalKind() { return static_cast<bool>(skeletalKind().createById); }

const engine::Rect& BaseAniPlayer::zeroRect() {
    static const engine::Rect r;
    return r;
}

BaseAniPlayer* BaseAniPlayer::create(const AnimationID& id) {
    return create(id.aniID, id.actionID, id.sequenceID, id.selfUpdate, id.playState, id.playType);
}

BaseAniPlayer* BaseAniPlayer::create(int aniID, int action, int sequence, bool selfUpdate, AniPlayState state,
                                     AniPlayType type) {
    const std::string& name = SceneCommonDataManager::getInstance().getAniFileNameByClassID(aniID);
    if (clipFileExists(name)) return ClipAniPlayer::create(aniID, action, sequence, selfUpdate, state, type);
    if (skeletalFileExists(name)) {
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
    if (clipFileExists(name)) return ClipAniPlayer::create(name, action, sequence, selfUpdate, state, type);
    if (skeletalFileExists(name)) {
        if (!skeletalKind().createByName) {
            logNoSkeletalKind(name);
            return nullptr;
        }
        return skeletalKind().createByName(name, action, sequence, selfUpdate, state, type);
    }
    return nullptr;
}

int BaseAniPlayer::getPlayerTypeByName(const std::string& name) {
    if (clipFileExists(name)) return kClipPlayer;
    if (skeletalFileExists(name)) return kSkeletalPlayer;
    return kNoPlayer;
}

int BaseAniPlayer::getPlayerType(const AnimationID& id) {
    return getPlayerTypeByName(SceneCommonDataManager::getInstance().getAniFileNameByClassID(id.aniID));
}

void BaseAniPlayer::setFlippedX(bool flipped) {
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
    player_ = player;
    if (player_) addChild(player_);
}

AniPlayer* AniPlayer::create(BaseAniPlayer* player) {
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
    if (BaseAniPlayer::getPlayerType(id) == player_->getPlayerType()) {
        player_->resetAnimation(id);
        return;
    }
    // Another kind: the old player disappears now and leaves the tree at the next tick.
    engine::RefPtr<BaseAniPlayer> old(player_);
    old->setVisible(false);
    engine::runOnMainThread([old] { old->removeFromParentAndCleanup(true); });
    player_ = nullptr;
    adopt(BaseAniPlayer::create(id));
}

AniPlayer* AniPlayer::clone(bool) {
    if (!player_) return nullptr;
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
    if (player_) player_->update(dt);
}

const engine::Color3B& AniPlayer::getColor() const {
    static const engine::Color3B white = engine::Color3B::WHITE;
    return player_ ? player_->getAniColor() : white;
}

void AniPlayer::setColor(const engine::Color3B& color) {
    if (player_) player_->setColor(color);
}

}  // namespace fw
