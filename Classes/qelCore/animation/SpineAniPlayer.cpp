/*
 * Turns action numbers into animation names through the shared data and plays them on a skeleton
 * child. init and resetAnimation build that child with buildSkeleton, while setActionID restarts
 * it in place; both choose looping from playState_, so the state must be stored before they run.
 * Rate, flip, blend and skin are kept in the player and applied again to a newly built skeleton.
 * Completions come back through onComplete, and visit sets the skeleton's time scale on each drawn
 * frame. The skeleton may be missing, so the methods test for it.
 */
#include "qelCore/animation/SpineAniPlayer.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SpineAnimationData.h"

namespace fw {

namespace {
// What the player advances the skeleton by when it starts an animation, so that it shows moving at once.
constexpr float kFirstStep = 0.016f;
}  // namespace

SpineAniPlayer::SpineAniPlayer() : lifeToken_(std::make_shared<int>(0)) { aniID_ = 0; }

SpineAniPlayer::~SpineAniPlayer() { lifeToken_.reset(); }

SpineAniPlayer* SpineAniPlayer::createWithData(std::shared_ptr<SpineAnimationData> data, int action, bool selfUpdate,
                                               AniPlayState state) {
    // Tested before anything is allocated. Missing data is the caller's error and gives null,
    // whereas an action without a name still gives a player, only one without a skeleton.
    if (!data) return nullptr;
    SpineAniPlayer* p = engine::createInit(new SpineAniPlayer(), [&](SpineAniPlayer& n) {
        return n.init(std::move(data), action, state);
    });
    if (p) p->setSelfUpdate(selfUpdate);
    return p;
}

SpineAniPlayer* SpineAniPlayer::create(int aniID, int action, int, bool selfUpdate, AniPlayState state, AniPlayType) {
    return createWithData(EditorDataManager::getInstance().getSpineAnimationDataBy(aniID), action, selfUpdate, state);
}

SpineAniPlayer* SpineAniPlayer::create(const AnimationID& id) {
    return create(id.aniID, id.actionID, id.sequenceID, id.selfUpdate, id.playState, id.playType);
}

SpineAniPlayer* SpineAniPlayer::create(const std::string& name, int action, int, bool selfUpdate, AniPlayState state,
                                       AniPlayType) {
    return createWithData(EditorDataManager::getInstance().getSpineAnimationDataBy(name), action, selfUpdate, state);
}

bool SpineAniPlayer::init(std::shared_ptr<SpineAnimationData> data, int action, AniPlayState state) {
    if (!Node::init()) return false;
    actionID_ = resetActionID_ = action;
    playState_ = state;
    spineData_ = std::move(data);
    const std::string name = spineData_ ? spineData_->getActionNameByIndex(action) : std::string();
    // Without a name there is nothing to play, yet init succeeds: the player keeps its data and
    // still answers for boxes and action count.
    if (!name.empty()) buildSkeleton(name);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void SpineAniPlayer::buildSkeleton(const std::string& animation) {
    skeleton_ = SkeletonAnimation::createWithSpineData(spineData_);
    if (!skeleton_) return;
    skeleton_->setCascadeColorEnabled(true);
    skeleton_->setCascadeOpacityEnabled(true);
    // The listener captures a plain `this`, which is valid only while the player lives; the weak
    // token is what guards it.
    std::weak_ptr<int> life = lifeToken_;
    skeleton_->setCompleteListener([life, this](engine::TrackEntry* entry) {
        if (life.lock()) onComplete(entry);
    });
    // A skeleton built for other data shows what the player was told before.
    skeleton_->setTimeScale(playRate_);
    if (flippedX_) skeleton_->setFlippedX(true);
    if (useCustomBlend_) skeleton_->setBlendFunc(customBlendFunc_);
    // The skin may have been chosen for other data, so it is looked up first; when this data lacks
    // it, the skeleton keeps the skin it was built with.
    if (!skin_.empty() && spineData_->skeletonData->findSkin(skin_)) skeleton_->setSkin(skin_);
    // The loop flag is fixed when the animation starts: play once gives false, every other state
    // true. A later change of state therefore needs a restart, which setPlayState does.
    skeleton_->setAnimation(0, animation, playState_ != ANI_PLAY_ONCE);
    skeleton_->updateWorldTransform();
    skeleton_->update(kFirstStep);
    skeleton_->setPosition(engine::Vec2(0, 0));
    addChild(skeleton_);
}

void SpineAniPlayer::onComplete(engine::TrackEntry* entry) {
    engine::RefPtr<SpineAniPlayer> keep(this);  // the play-over function may remove the player
    if (playState_ == ANI_PLAY_ONCE) {
        if (playOverNotified_) return;
        // Set before the call, because the function may start another action. setActionID then
        // clears the flag for the new run, and setting it afterwards would mark that run as
        // already reported.
        playOverNotified_ = true;
        if (playOverFunction_) {
            // The function is called through a copy, since it may replace playOverFunction_ and
            // would otherwise destroy itself while running.
            PlayOverFunction fn = playOverFunction_;
            fn(nullptr);
        }
        return;
    }
    if (playOverFunction_) {
        PlayOverFunction fn = playOverFunction_;
        fn(entry);
    }
}

engine::GLProgramState* SpineAniPlayer::getBaseGLProgramState() {
    return skeleton_ ? skeleton_->getGLProgramState() : nullptr;
}

// The clone shares the data and starts the current action from its beginning. It updates itself
// whatever this player's setting is, and without data the result is null.
BaseAniPlayer* SpineAniPlayer::clone(bool) { return createWithData(spineData_, actionID_, true, playState_); }

// setActionID stores the reset action together with the current one, so this replays the action
// last set there. It has to be forced, as an unforced call with an unchanged number returns at
// once.
void SpineAniPlayer::reset() { setActionID(resetActionID_, true, 0); }

void SpineAniPlayer::resetAnimation(const AnimationID& id) {
    std::shared_ptr<SpineAnimationData> data = EditorDataManager::getInstance().getSpineAnimationDataBy(id.aniID);
    // Compares the pointers, not the contents. The same data keeps the skeleton and only restarts
    // it; two null pointers also match, and then setActionID merely stores the number.
    if (data == spineData_) {
        playState_ = id.playState;
        setActionID(id.actionID, true, 0);
        return;
    }
    if (skeleton_) {
        // The old skeleton disappears now and leaves the tree at the next tick; it no longer reports.
        engine::RefPtr<SkeletonAnimation> old(skeleton_);
        skeleton_ = nullptr;
        old->setCompleteListener(nullptr);
        old->setVisible(false);
        // This can run from the play-over function, inside the old skeleton's own update. The
        // captured reference keeps that skeleton alive until the queued removal, even if the
        // player is gone by then.
        engine::runOnMainThread([old] { old->removeFromParentAndCleanup(true); });
    }
    spineData_ = std::move(data);
    actionID_ = resetActionID_ = id.actionID;
    playState_ = id.playState;
    // This path does not go through setActionID, so the flag for the new run is cleared here.
    playOverNotified_ = false;
    const std::string name = spineData_ ? spineData_->getActionNameByIndex(id.actionID) : std::string();
    if (!name.empty()) buildSkeleton(name);
}

void SpineAniPlayer::setPlayState(AniPlayState state, bool) {
    playState_ = state;
    // Forced, because the action number is unchanged and only a restart applies the new loop flag.
    // The restart argument has no influence.
    setActionID(actionID_, true, 0);
}

void SpineAniPlayer::setActionID(int action, bool force, int track) {
    if (!force && action == actionID_) return;
    // Stored before the tests below, so the attack and collision boxes follow the new action even
    // when there is no skeleton or the action has no name. In the latter case the previous
    // animation goes on playing.
    actionID_ = resetActionID_ = action;
    playOverNotified_ = false;
    if (!skeleton_ || !spineData_) return;
    const std::string name = spineData_->getActionNameByIndex(action);
    if (name.empty()) return;
    engine::RefPtr<SpineAniPlayer> keep(this);  // a listener may remove the player
    engine::TrackEntry* entry = skeleton_->setAnimation(track, name, playState_ != ANI_PLAY_ONCE);
    // A listener run by setAnimation may have called resetAnimation, which can leave the player
    // without a skeleton.
    if (!skeleton_) return;
    skeleton_->update(0);
    if (entry) skeleton_->updateWorldTransform();
    skeleton_->update(kFirstStep);
    // The player and the skeleton take the size of the new action's collision box, so their
    // content size changes with the action.
    const engine::Size size = spineData_->getCollisionBox(action).size;
    setContentSize(size);
    skeleton_->setContentSize(size);
}

int SpineAniPlayer::getActionCount() { return spineData_ ? spineData_->getActionCount() : 0; }

void SpineAniPlayer::setFlippedX(bool flipped) {
    if (flipped == flippedX_) return;
    flippedX_ = flipped;
    if (skeleton_) skeleton_->setFlippedX(flipped);
}

void SpineAniPlayer::breakTrack(int track) {
    if (skeleton_) skeleton_->breakTrack(track);
}

const engine::Rect& SpineAniPlayer::getAttackBox() {
    // The result is a reference, so the fallback must be an object that outlives the call.
    return spineData_ ? spineData_->getAttackBox(actionID_) : zeroRect();
}

const engine::Rect& SpineAniPlayer::getCollisionBox() {
    return spineData_ ? spineData_->getCollisionBox(actionID_) : zeroRect();
}

void SpineAniPlayer::setCustomBlendFunc(const engine::BlendFunc& blend) {
    BaseAniPlayer::setCustomBlendFunc(blend);
    if (skeleton_) skeleton_->setBlendFunc(blend);
}

void SpineAniPlayer::setPlayRate(float rate) {
    // Kept as well as passed on, because visit writes the time scale again from playRate_ on each
    // drawn frame.
    playRate_ = rate;
    if (skeleton_) skeleton_->setTimeScale(rate);
}

void SpineAniPlayer::setI18nFunc(I18nFunction, const std::string& key) {
    // An empty key leaves the current skin in place; it does not go back to a default one.
    if (key.empty()) return;
    skin_ = key;
    if (skeleton_) skeleton_->setSkin(key);
}

std::vector<BaseAniPlayer::Polygon> SpineAniPlayer::getCollisionPolygons(const std::string& name) {
    std::vector<Polygon> out;
    if (!skeleton_) return out;
    engine::Skeleton* sk = skeleton_->getSkeleton();
    const engine::Bone* root = sk->getRootBone();
    if (!root) return out;
    std::vector<float> world;
    for (const engine::Slot& slot : sk->getSlots()) {
        const engine::Attachment* a = slot.getAttachment();
        if (!a || a->getType() != engine::AttachmentType::BoundingBox) continue;
        if (!name.empty() && a->getName() != name) continue;
        // The cast relies on the type test above.
        const auto* box = static_cast<const engine::BoundingBoxAttachment*>(a);
        Polygon polygon;
        if (box->bones.empty()) {
            // Unweighted: the box's own x, y pairs about the root bone's local position and scale (the
            // skeleton's flip is not applied: the root bone carries what the game set on it).
            for (size_t i = 0; i + 1 < box->vertices.size(); i += 2) {
                const float x = root->x + root->scaleX * (box->vertices[i] - root->x);
                const float y = root->y + root->scaleY * (box->vertices[i + 1] - root->y);
                polygon.emplace_back(x, y);
            }
        } else {
            // Weighted vertices have no x, y pairs of their own: where the bones put them (the skeleton
            // is already mirrored).
            sk->computeWorldVertices(slot, world);
            for (size_t i = 0; i + 1 < world.size(); i += 2) polygon.emplace_back(world[i], world[i + 1]);
        }
        out.push_back(std::move(polygon));
    }
    return out;
}

void SpineAniPlayer::setGLProgramState(engine::GLProgramState* state) {
    if (skeleton_) skeleton_->setGLProgramState(state);
}

const engine::Color3B& SpineAniPlayer::getAniColor() const {
    // Without a skeleton the returned reference needs something lasting to point to.
    static const engine::Color3B white = engine::Color3B::WHITE;
    return skeleton_ ? skeleton_->getColor() : white;
}

void SpineAniPlayer::setColor(const engine::Color3B& color) {
    if (skeleton_) skeleton_->setColor(color);
}

void SpineAniPlayer::onEnter() {
    BaseAniPlayer::onEnter();
    scheduleUpdate();
    updateScheduled_ = true;
}

void SpineAniPlayer::update(float) { updateScheduled_ = true; }

void SpineAniPlayer::visit(engine::Renderer& renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) {
    // Returning here also skips the player's other children, and a freeze is not counted down
    // while the player is hidden.
    if (!isVisible() || !spineData_ || !skeleton_) return;
    // Freeze frames: the skeleton's next update does not move.
    if (exDuration_ > 0) {
        // setExDuration(3) stores 6, so six visits set the scale to 0 and the seventh puts the
        // play rate back.
        --exDuration_;
        skeleton_->setTimeScale(0);
    } else {
        skeleton_->setTimeScale(playRate_);
    }
    // The dirty flag makes the children work out their transforms again on each visit, even when
    // the parent has not moved.
    BaseAniPlayer::visit(renderer, parentTransform, parentFlags | kFlagTransformDirty);
}

// ---- slot children ----------------------------------------------------------------------------------------

bool SpineAniPlayer::addSlotChild(const std::string& slotName, engine::Node* node) {
    // Slot children belong to the current skeleton, so they are not carried over when
    // resetAnimation builds another.
    return skeleton_ && skeleton_->addSlotChild(slotName, node);
}
engine::Node* SpineAniPlayer::getSlotChild(const std::string& slotName) {
    return skeleton_ ? skeleton_->getSlotChild(slotName) : nullptr;
}
engine::Node* SpineAniPlayer::shiftSlotChild(const std::string& slotName, bool cleanup) {
    return skeleton_ ? skeleton_->shiftSlotChild(slotName, cleanup) : nullptr;
}
std::vector<engine::Node*> SpineAniPlayer::getSlotChildren(const std::string& slotName) {
    return skeleton_ ? skeleton_->getSlotChildren(slotName) : std::vector<engine::Node*>();
}
void SpineAniPlayer::removeSlotAllChildren(const std::string& slotName, bool cleanup) {
    if (skeleton_) skeleton_->removeSlotAllChildren(slotName, cleanup);
}

}  // namespace fw
