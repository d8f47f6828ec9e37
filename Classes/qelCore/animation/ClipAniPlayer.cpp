/*
 * Plays clip animations: each sequence of an action shows one picture, built from several image
 * layers, for a given duration. A step redraws the layer sprites when something changed, moves the
 * time on, and then refreshes the debug outlines. Methods that change the play position only set
 * flags, and the next step turns them into pictures and sound. The animation data has to be in
 * place before an action is set or the sprites are built, since it supplies the sequence and layer
 * counts. Work that runs later checks a life token before it touches the player.
 */
#include "qelCore/animation/ClipAniPlayer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/file/EncryptManager.h"
#include "qelCore/file/FileEncryptManager.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/shader/ShaderManager.h"
#include "qelCore/sound/SoundManager.h"

namespace fw {

bool ClipAniPlayer::sUseAntialiasTextures_ = true;

namespace {

// Layer sprites use their slot number as z-order, so the outlines lie above them as long as there
// are no more than 1000 slots.
constexpr int kBoxZOrder = 1000;
constexpr float kBoxLineWidth = 2.f;
// Returned in place of a time when no attack box lies ahead.
constexpr int kNoAttackSequence = 10000;

// Sprite mirror flag and rotation (degrees) of an orientation code; codes outside 0..7 draw as 0.
struct Orientation {
    bool mirror;
    int rotation;
    bool quarterTurn;  // drawn width and height swap
};
// A quarter turn changes the space a picture takes: with code 1 a picture of 30 by 10 is drawn 10
// wide and 30 high.
Orientation orientationOf(int code) {
    switch (code) {
        case 1: return {false, 270, true};
        case 2: return {false, 180, false};
        case 3: return {false, 90, true};
        case 4: return {true, 0, false};
        case 5: return {true, 180, false};
        case 6: return {true, 90, true};
        case 7: return {true, 270, true};
        default: return {false, 0, false};
    }
}

// A box without a positive width and height counts as no box.
bool nonEmpty(const engine::Rect& r) { return r.size.width > 0 && r.size.height > 0; }

}  // namespace

// Gives the code of the same picture seen in a mirror. The mirror flag toggles and the turn
// reverses: code 1 (270 degrees, plain) becomes 6 (90 degrees, mirrored). Applying it twice gives
// the first code back, and a quarter turn stays a quarter turn.
int ClipAniPlayer::mirroredCode(int code) {
    switch (code) {
        case 0: return 4;
        case 1: return 6;
        case 2: return 5;
        case 3: return 7;
        case 4: return 0;
        case 5: return 2;
        case 6: return 1;
        case 7: return 3;
        default: return code;
    }
}

// The token's value is unused. Callbacks hold weak references to it and learn from them whether
// the player still exists.
ClipAniPlayer::ClipAniPlayer() : lifeToken_(std::make_shared<int>(0)) {}

ClipAniPlayer::~ClipAniPlayer() {
    // First of all: a pending switch to another animation finds the token gone and does nothing.
    lifeToken_.reset();
    // The exit callbacks erase entries from this map, so they are detached before the outlines and
    // the map are torn down.
    for (auto& z : customZoneBoxes_)
        if (z.second.node) z.second.node->setOnExitCallback(nullptr);
}

// ---- creation ---------------------------------------------------------------------------------------------

ClipAniPlayer* ClipAniPlayer::createWithData(std::shared_ptr<AnimationData> data, int aniID, int action, int sequence,
                                             bool selfUpdate, AniPlayState state, AniPlayType type) {
    if (!data) return nullptr;
    return engine::createInit(new ClipAniPlayer(), [&](ClipAniPlayer& c) {
        return c.initWithData(std::move(data), aniID, action, sequence, selfUpdate, state, type);
    });
}

ClipAniPlayer* ClipAniPlayer::create(int aniID, int action, int sequence, bool selfUpdate, AniPlayState state,
                                     AniPlayType type) {
    return createWithData(EditorDataManager::getInstance().getAnimationDataBy(aniID), aniID, action, sequence,
                          selfUpdate, state, type);
}

ClipAniPlayer* ClipAniPlayer::create(const AnimationID& id) {
    return create(id.aniID, id.actionID, id.sequenceID, id.selfUpdate, id.playState, id.playType);
}

ClipAniPlayer* ClipAniPlayer::create(const std::string& name, int action, int sequence, bool selfUpdate,
                                     AniPlayState state, AniPlayType type) {
    // The number is looked up only to be recorded; the data comes from the name.
    return createWithData(EditorDataManager::getInstance().getAnimationDataBy(name),
                          SceneCommonDataManager::getInstance().getClassIDByAniFileName(name), action, sequence,
                          selfUpdate, state, type);
}

bool ClipAniPlayer::initWithData(std::shared_ptr<AnimationData> data, int aniID, int action, int sequence,
                                 bool selfUpdate, AniPlayState state, AniPlayType type) {
    if (!Node::init()) return false;
    aniID_ = aniID;
    aniData_ = std::move(data);
    // Needs aniData_, because restarting an action asks for its number of sequences.
    setActionID(action, true, 0);
    setSequenceID(sequence);
    setPlayState(state, true);
    // The restart has to follow the assignment of the play type: a backward play of 5 sequences
    // then starts at sequence 4, a forward one at 0.
    setPlayType(type, true);
    // Creates as many sprites as the data's largest picture needs, so the data must be set by now.
    initAllPlayerAniChildren();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setSelfUpdate(selfUpdate);
    return true;
}

// The copy shares the loaded data rather than duplicating it, and its current sequence begins
// again at time 0. The play-over function, custom blend, language function and shader are not
// taken over.
BaseAniPlayer* ClipAniPlayer::clone(bool) {
    auto* c = new ClipAniPlayer();
    c->Node::init();
    c->aniData_ = aniData_;
    c->aniID_ = aniID_;
    c->setActionID(actionID_, true, 0);
    c->setPlayState(playState_, true);
    c->setPlayType(playType_, true);
    c->initAllPlayerAniChildren();
    c->setCascadeColorEnabled(true);
    c->setCascadeOpacityEnabled(true);
    c->setFlippedX(flippedX_);
    c->setSelfUpdate(selfUpdate_);
    // Has to come after the calls with restart set, which move the position back to the start of
    // the action.
    c->setSequenceID(sequenceID_);
    c->setRotation(getRotation());
    c->setScaleX(getScaleX());
    c->setScaleY(getScaleY());
    c->suitChangeMap_ = suitChangeMap_;
    // The caller has to retain the copy or add it to a parent if it is to outlast the autorelease
    // pool.
    return engine::autoreleased(c);
}

// ---- play position ----------------------------------------------------------------------------------------

void ClipAniPlayer::enterSequence() {
    dirty_ = true;
    soundPending_ = true;
}

// Position in the data's per-sequence arrays. A negative result means there is nothing to show,
// and callers have to test for it before indexing or using aniData_.
int ClipAniPlayer::currentSequenceIndex() const {
    return aniData_ ? aniData_->sequenceIndex(actionID_, sequenceID_) : -1;
}

// setActionID sets both action numbers together, so this restarts the action that was set last.
void ClipAniPlayer::reset() { setActionID(resetActionID_, true, 0); }

void ClipAniPlayer::setPlayState(AniPlayState state, bool restart) {
    playState_ = state;
    dirty_ = true;
    if (restart) autoSetSequenceID();
    // Cleared even without a restart, so that a single play can report its end again.
    playOverNotified_ = false;
}

void ClipAniPlayer::setPlayType(AniPlayType type, bool restart) {
    playType_ = type;
    dirty_ = true;
    if (restart) autoSetSequenceID();
    playOverNotified_ = false;
}

void ClipAniPlayer::autoSetSequenceID() {
    // The start depends on the direction: with 4 sequences a backward play begins at 3.
    sequenceID_ = playType_ == ANI_PLAY_BACKWARD ? getSequenceCount() - 1 : 0;
    sequenceTime_ = 0.f;
    enterSequence();
}

void ClipAniPlayer::setActionID(int action, bool force, int) {
    // Without force, setting the running action again leaves its position alone, so callers may
    // repeat the call while it plays.
    if (!force && action == actionID_) return;
    actionID_ = resetActionID_ = action;
    autoSetSequenceID();
    playOverNotified_ = false;
    dirty_ = true;
}

int ClipAniPlayer::getActionCount() { return aniData_ ? aniData_->actionCount : 0; }
int ClipAniPlayer::getSequenceCount() { return getSequenceCount(actionID_); }
int ClipAniPlayer::getSequenceCount(int action) { return aniData_ ? aniData_->getSequenceCount(action) : 0; }

void ClipAniPlayer::setSequenceID(int sequence) {
    // The number is not checked here. When it leads to a negative currentSequenceIndex, redraw
    // hides the layers and advance stands still.
    sequenceID_ = sequence;
    sequenceTime_ = 0.f;
    playOverNotified_ = false;
    enterSequence();
}

void ClipAniPlayer::resetAnimation(const AnimationID& id) {
    std::shared_ptr<AnimationData> data = EditorDataManager::getInstance().getAnimationDataBy(id.aniID);
    // When the data cannot be had, the present animation simply goes on.
    if (!data) return;
    auto apply = [](ClipAniPlayer* p, const AnimationID& i) {
        p->setActionID(i.actionID, true, 0);
        p->setSequenceID(i.sequenceID);
        p->setPlayState(i.playState, true);
        p->setPlayType(i.playType, true);
    };
    // The same data object needs no new sprites, so the switch takes effect at once.
    if (data == aniData_) {
        apply(this, id);
        return;
    }
    std::weak_ptr<int> life = lifeToken_;
    ClipAniPlayer* self = this;
    // Other data needs the children rebuilt, which waits for the main-thread queue. Until then the
    // old animation keeps playing and the getters answer for it. The captured data pointer keeps
    // the new description loaded, and the token covers a player destroyed in the meantime.
    engine::runOnMainThread([self, life, data, id, apply] {
        if (life.expired()) return;
        self->aniData_ = data;
        self->aniID_ = id.aniID;
        apply(self, id);
        // The new data may have another layer count, so the sprites are made anew after the
        // switch.
        self->initAllPlayerAniChildren();
    });
}

// ---- suits and key-frame data -----------------------------------------------------------------------------

int ClipAniPlayer::getSuitChangeID(int image) {
    auto it = suitChangeMap_.find(image);
    // Suit 0 is a valid choice, so -1 stands for no change.
    return it == suitChangeMap_.end() ? -1 : it->second;
}

void ClipAniPlayer::setSuitChange(int image, int suit) {
    // A negative suit brings the normal image back. Redraw reads the map, so a change shows with
    // the next redraw.
    if (suit < 0) suitChangeMap_.erase(image);
    else suitChangeMap_[image] = suit;
}

void ClipAniPlayer::clearSuitChangeData() { suitChangeMap_.clear(); }

bool ClipAniPlayer::isKeyFrameDataNeedToDeal() {
    return aniData_ && aniData_->sequenceHasKeyFrameData(currentSequenceIndex());
}

int16_t ClipAniPlayer::getKeyFrameBaseData(AnimationData::KeyFrameBaseType type) {
    // The overloads without an action and sequence ask about the current position, so their
    // answers change as the animation advances.
    return getKeyFrameBaseData(actionID_, sequenceID_, type);
}
int16_t ClipAniPlayer::getKeyFrameBaseData(int action, int sequence, AnimationData::KeyFrameBaseType type) {
    return aniData_ ? aniData_->getKeyFrameBaseData(action, sequence, type) : int16_t(0);
}
int16_t ClipAniPlayer::getKeyFrameCustomData(int id) { return getKeyFrameCustomData(actionID_, sequenceID_, id); }
int16_t ClipAniPlayer::getKeyFrameCustomData(int action, int sequence, int id) {
    return aniData_ ? aniData_->getKeyFrameCustomData(action, sequence, id) : int16_t(0);
}
const engine::Rect& ClipAniPlayer::getKeyFrameCustomZoneData(int id) {
    return getKeyFrameCustomZoneData(actionID_, sequenceID_, id);
}
const engine::Rect& ClipAniPlayer::getKeyFrameCustomZoneData(int action, int sequence, int id) {
    // Without data the answer is the shared absent rectangle, the value that drawZones compares
    // with to skip a zone.
    return aniData_ ? aniData_->getKeyFrameCustomZoneData(action, sequence, id) : AnimationData::absentRect();
}
bool ClipAniPlayer::isKeyFrameBaseDataExist(AnimationData::KeyFrameBaseType type) {
    return isKeyFrameBaseDataExist(actionID_, sequenceID_, type);
}
bool ClipAniPlayer::isKeyFrameCustomDataExist(int id) { return isKeyFrameCustomDataExist(actionID_, sequenceID_, id); }
bool ClipAniPlayer::isKeyFrameCustomZoneDataExist(int id) {
    return isKeyFrameCustomZoneDataExist(actionID_, sequenceID_, id);
}
bool ClipAniPlayer::isKeyFrameBaseDataExist(int action, int sequence, AnimationData::KeyFrameBaseType type) {
    return aniData_ && aniData_->isKeyFrameBaseDataExist(action, sequence, type);
}
bool ClipAniPlayer::isKeyFrameCustomDataExist(int action, int sequence, int id) {
    return aniData_ && aniData_->isKeyFrameCustomDataExist(action, sequence, id);
}
bool ClipAniPlayer::isKeyFrameCustomZoneDataExist(int action, int sequence, int id) {
    return aniData_ && aniData_->isKeyFrameCustomZoneDataExist(action, sequence, id);
}
const engine::Rect& ClipAniPlayer::getAttackBox() {
    return aniData_ ? aniData_->getAttackBox(actionID_, sequenceID_) : AnimationData::absentRect();
}
const engine::Rect& ClipAniPlayer::getCollisionBox() {
    return aniData_ ? aniData_->getCollisionBox(actionID_, sequenceID_) : AnimationData::absentRect();
}

// Time left until the next sequence with an attack box starts, or 0 when the current one has such
// a box. With a time unit of 2, durations 3, 4 and 5, 1 already elapsed in sequence 0 and the box
// in sequence 2, it gives 2*3-1+2*4 = 13. The search runs upwards to the last sequence and does
// not wrap round.
int ClipAniPlayer::getGoAttackSequenceFrame() {
    const int s = currentSequenceIndex();
    // Also covers a player without data, so the reference below is valid.
    if (s < 0) return kNoAttackSequence;
    const AnimationData& d = *aniData_;
    if (nonEmpty(d.getAttackBox(actionID_, sequenceID_))) return 0;
    const float unit = GlobleConfig::getInstance().clipFrameTimeUnit;
    float t = unit * float(d.sequenceDurations[size_t(s)]) - sequenceTime_;
    const int count = getSequenceCount();
    for (int q = sequenceID_ + 1; q < count; ++q) {
        if (nonEmpty(d.getAttackBox(actionID_, q))) return int(t);
        t += unit * float(d.sequenceDurations[size_t(d.sequenceIndex(actionID_, q))]);
    }
    return kNoAttackSequence;
}

bool ClipAniPlayer::isNeedUpdateSequence() {
    const int s = currentSequenceIndex();
    if (s < 0) return false;
    const float unit = GlobleConfig::getInstance().clipFrameTimeUnit;
    // The same limit that advance uses, tested here without moving the position.
    return sequenceTime_ >= unit * float(exDuration_ + aniData_->sequenceDurations[size_t(s)]);
}

// ---- children ---------------------------------------------------------------------------------------------

engine::DrawNode* ClipAniPlayer::makeOutlineNode() {
    engine::DrawNode* node = engine::DrawNode::create(kBoxLineWidth);
    // The child list owns the node; the pointers kept elsewhere hold only while it stays a child.
    addChild(node, kBoxZOrder);
    return node;
}

void ClipAniPlayer::initAllPlayerAniChildren() {
    // The zone entries survive the rebuild (their outlines are made again below).
    for (auto& z : customZoneBoxes_) {
        // With its callback still attached, the removal below would erase the zone's entry from
        // the map.
        if (z.second.node) z.second.node->setOnExitCallback(nullptr);
        z.second.node = nullptr;
    }
    removeAllChildrenWithCleanup(true);
    // The nodes behind these pointers were just removed, so the pointers have to go before new
    // outlines are made.
    collisionBoxNode_ = attackBoxNode_ = nullptr;
    layerSprites_.clear();
    if (showColAtkBox_) {
        collisionBoxNode_ = makeOutlineNode();
        attackBoxNode_ = makeOutlineNode();
    }
    resetCustomZoneBox();
    const int slots = aniData_ ? aniData_->maxLayerCount : 0;
    // One sprite per slot of the largest picture. Changing sequences then only refills existing
    // sprites, and redraw hides the spare ones.
    for (int i = 0; i < slots; ++i) {
        SpriteEx* sprite = SpriteEx::create();
        sprite->setVisible(false);
        // Only a shader set by name is restored here; a state handed to setGLProgramState is not
        // remembered across a rebuild.
        if (customState_) sprite->setGLProgramState(customState_.get());
        addChild(sprite, i);
        layerSprites_.push_back(sprite);
    }
    dirty_ = true;
}

void ClipAniPlayer::setShowColAtkBoxRect(bool show) { setShowColAtkBoxRect(show, false); }

void ClipAniPlayer::setShowColAtkBoxRect(bool show, bool force) {
    if (show == showColAtkBox_ && !force) return;
    showColAtkBox_ = show;
    if (show) {
        for (engine::DrawNode** node : {&collisionBoxNode_, &attackBoxNode_}) {
            if (*node && force) {
                (*node)->removeFromParentAndCleanup(true);
                *node = nullptr;
            }
            // An outline is made when first shown. Hiding keeps the node, so a later show can use
            // it again.
            if (!*node) *node = makeOutlineNode();
        }
    }
    if (collisionBoxNode_) collisionBoxNode_->setVisible(show);
    if (attackBoxNode_) attackBoxNode_->setVisible(show);
}

void ClipAniPlayer::resetCustomZoneBox() {
    std::weak_ptr<int> life = lifeToken_;
    for (auto& z : customZoneBoxes_) {
        if (z.second.node) {
            // The callback would erase the entry this loop is standing on, so it is detached
            // before the node is removed.
            z.second.node->setOnExitCallback(nullptr);
            z.second.node->removeFromParentAndCleanup(true);
        }
        engine::DrawNode* node = makeOutlineNode();
        const int zone = z.first;
        // When an outline leaves the scene by another route, its entry goes with it and drawZones
        // no longer uses the node.
        node->setOnExitCallback([this, life, zone] {
            if (!life.expired()) customZoneBoxes_.erase(zone);
        });
        z.second.node = node;
    }
}

void ClipAniPlayer::setShowCustomZoneBox(int zone, bool show, const engine::Color4F& color) {
    auto it = customZoneBoxes_.find(zone);
    if (it != customZoneBoxes_.end()) {
        // A zone already shown keeps its outline and colour; to change the colour, hide the zone
        // first.
        if (show) return;
        engine::DrawNode* node = it->second.node;
        // The entry goes first and the callback is detached, so removing the node does not touch
        // the map again.
        customZoneBoxes_.erase(it);
        if (node) {
            node->setOnExitCallback(nullptr);
            node->removeFromParentAndCleanup(true);
        }
        return;
    }
    if (!show) return;
    engine::DrawNode* node = makeOutlineNode();
    std::weak_ptr<int> life = lifeToken_;
    node->setOnExitCallback([this, life, zone] {
        if (!life.expired()) customZoneBoxes_.erase(zone);
    });
    customZoneBoxes_[zone] = ZoneBox{node, color};
}

// ---- shaders ----------------------------------------------------------------------------------------------

void ClipAniPlayer::setGLProgramState(engine::GLProgramState* state) {
    setCascadeOpacityEnabled(true);
    // Null leaves the sprites' present states alone; an empty name given to setUseCustomFSHShader
    // is the way to take a state off.
    if (!state) return;
    for (SpriteEx* s : layerSprites_) s->setGLProgramState(state);
}

void ClipAniPlayer::setUseCustomFSHShader(const std::string& name) {
    // Redraw uses the name to choose how each texture is set, while customState_ is kept for
    // sprites made by a later rebuild.
    customFSHShader_ = name;
    setCascadeOpacityEnabled(true);
    if (name.empty()) {
        customState_ = nullptr;
        for (SpriteEx* s : layerSprites_) s->setGLProgramState(nullptr);
        return;
    }
    engine::GLProgramState* state = ShaderManager::getInstance().getOrCreateWithGLProgram(name, false);
    if (!state) return;
    customState_ = state;
    for (SpriteEx* s : layerSprites_) s->setGLProgramState(state);
}

void ClipAniPlayer::setUniformInt(const std::string& name, int v) {
    // Hidden slots get the value too, so a layer that appears in a later picture already has it.
    // Sprites without a program state are skipped; the other uniform setters work alike.
    for (SpriteEx* s : layerSprites_)
        if (auto* st = s->getGLProgramState()) st->setUniformInt(name, v);
}
void ClipAniPlayer::setUniformFloat(const std::string& name, float v) {
    for (SpriteEx* s : layerSprites_)
        if (auto* st = s->getGLProgramState()) st->setUniformFloat(name, v);
}
void ClipAniPlayer::setUniformVec2(const std::string& name, const engine::Vec2& v) {
    for (SpriteEx* s : layerSprites_)
        if (auto* st = s->getGLProgramState()) st->setUniformVec2(name, v.x, v.y);
}
void ClipAniPlayer::setUniformVec3(const std::string& name, const engine::Vec3& v) {
    for (SpriteEx* s : layerSprites_)
        if (auto* st = s->getGLProgramState()) st->setUniformVec3(name, v.x, v.y, v.z);
}
void ClipAniPlayer::setUniformVec4(const std::string& name, const engine::Vec4& v) {
    for (SpriteEx* s : layerSprites_)
        if (auto* st = s->getGLProgramState()) st->setUniformVec4(name, v.x, v.y, v.z, v.w);
}
void ClipAniPlayer::setUniformMat4(const std::string& name, const engine::Mat4& v) {
    for (SpriteEx* s : layerSprites_)
        if (auto* st = s->getGLProgramState()) st->setUniformMat4(name, v.m);
}
void ClipAniPlayer::setUniformTexture(const std::string& name, engine::Texture2D* texture) {
    for (SpriteEx* s : layerSprites_)
        if (auto* st = s->getGLProgramState()) st->setUniformTexture(name, texture);
}

// ---- stepping ---------------------------------------------------------------------------------------------

void ClipAniPlayer::update(float) {
    // The passed time is ignored, since a step counts a fixed amount. The test keeps a
    // self-updating player from stepping both here and in visit.
    if (!selfUpdate_) step();
}

void ClipAniPlayer::visit(engine::Renderer& renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden player that updates itself also stands still: its time does not run and it reports
    // no end.
    if (!visible_) return;
    // Stepping before the children are visited lets a changed picture appear in the same frame.
    if (selfUpdate_) step();
    Node::visit(renderer, parentTransform, parentFlags);
}

void ClipAniPlayer::step() {
    engine::RefPtr<ClipAniPlayer> hold(this);  // a play-over function may remove the player
    // Redrawing comes before advancing, so a newly set position is shown before its time starts to
    // count. A sequence entered by advance is drawn by the next step.
    if (dirty_) redraw();
    advance();
    drawBoxes();
    drawZones();
    ++stepCount_;
}

bool ClipAniPlayer::preloadPictures(const std::string& name) {
    // Only the description's image table (its head) is read, and nothing is reported here: the player's
    // own load reads the file whole and reports once what is wrong with it.
    const std::string file = SceneCommonDataManager::getAnimationDataPath(name);
    if (!engine::FileUtils::getInstance().isFileExist(file)) return false;
    InputStream in(file);
    if (in.invalid()) return false;
    in.ReadInt8();  // the header
    const int count = in.ReadUInt8();
    // Paths are collected first and requested only when the whole table has been read, so a
    // damaged table starts no loading at all.
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const std::string image = in.ReadStringUTF8();
        const int suits = in.ReadInt8();
        // A suit count is read as signed, so a negative one marks a bad table. The check on the
        // image path comes before the path is used to build a file location.
        if (in.failed() || suits < 0 || !FileEncryptManager::isPackageRelativePath(image)) return false;
        // Suit names are read only to reach the next image; their pictures are not preloaded.
        for (int k = 0; k < suits; ++k) in.ReadStringUTF8();
        if (in.failed()) return false;
        paths.push_back(GlobleConfig::getInstance().getAnimationImagePath(image));
    }
    // Has to follow the same setting as textureFor, so that the pictures are loaded by the route
    // that later asks for them.
    const bool packed = GlobleConfig::getInstance().usePackedImages;
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    for (const std::string& path : paths) {
        if (packed)
            EncryptManager::getInstance().preloadEncryptImage(path);
        else
            cache.addImageAsync(path);
    }
    return true;
}

engine::Texture2D* ClipAniPlayer::textureFor(const std::string& path) {
    engine::Texture2D* tex = nullptr;
    if (GlobleConfig::getInstance().usePackedImages) {
        tex = EncryptManager::getInstance().addEncryptImage(path);
    } else {
        engine::TextureCache& cache = engine::TextureCache::getInstance();
        tex = cache.getTextureForKey(path);
        if (!tex) tex = cache.addImage(path);
    }
    if (tex) {
        const int filter = sUseAntialiasTextures_ ? engine::Texture2D::kLinear : engine::Texture2D::kNearest;
        // Parameters are set only when they differ, as this runs for each layer drawn. The texture
        // is shared, so the filter applies to its other users too.
        if (tex->getTexParameters().minFilter != filter || tex->getTexParameters().magFilter != filter) {
            if (sUseAntialiasTextures_) tex->setAntiAliasTexParameters();
            else tex->setAliasTexParameters();
        }
    }
    return tex;
}

void ClipAniPlayer::redraw() {
    // Cleared at the start, so a change made while drawing still leads to another redraw.
    dirty_ = false;
    const int s = currentSequenceIndex();
    int layers = 0;
    if (s >= 0) {
        const AnimationData& d = *aniData_;
        const int picture = d.sequencePictures[size_t(s)];
        // Limited to the sprites that exist, which keeps the indexing below in range.
        layers = std::min<int>(d.pictureLayerCounts[size_t(picture)], int(layerSprites_.size()));
        if (soundPending_ && d.sequenceSounds[size_t(s)] >= 0 && enablePlaySound_)
            SoundManager::getInstance().playSound(d.sequenceSounds[size_t(s)], false);
        const SceneCommonDataManager& scene = SceneCommonDataManager::getInstance();
        for (int i = 0; i < layers; ++i) {
            SpriteEx* sprite = layerSprites_[size_t(i)];
            // Taken modulo 65536, so a first layer held as a negative 16-bit number still gives
            // its index: -25536 + 2 becomes 40002.
            const size_t layer = size_t(uint16_t(d.pictureFirstLayers[size_t(picture)] + i));
            const size_t clip = d.layerClips[layer];
            const size_t image = size_t(d.clipImages[clip]);
            std::string path = d.imagePaths[image];
            if (i18nFunc_) path = i18nFunc_(path);
            auto suit = suitChangeMap_.find(int(image));
            // A suit's path replaces the language-mapped one and is not mapped itself. A suit
            // number outside the image's list leaves the path as it was.
            if (suit != suitChangeMap_.end() && suit->second >= 0 && size_t(suit->second) < d.suitPaths[image].size())
                path = d.suitPaths[image][size_t(suit->second)];
            engine::Texture2D* tex = textureFor(path);
            if (!customFSHShader_.empty()) sprite->setTextureWithCustomGLShader(tex, customFSHShader_);
            else sprite->setTexture(tex);
            const engine::Rect& rect = d.clipRects[clip];
            sprite->setTextureRect(rect);

            // Tested with the final path, so a suit picture can blend differently from the image
            // it replaces.
            if (scene.isImageNeedBlendAdditive(path)) sprite->setBlendFunc(engine::BlendFunc::ADDITIVE);
            else if (useCustomBlend_) sprite->setBlendFunc(customBlendFunc_);
            else sprite->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);

            const int effect = d.layerEffects[layer];
            if (effect < 0) {
                // Sprites are reused between pictures, so a layer without an effect has to undo
                // the previous one's opacity and colour.
                sprite->setOpacity(255);
                sprite->setColor(engine::Color3B::WHITE);
            } else {
                sprite->setOpacity(d.effectAlphas[size_t(effect)]);
                sprite->setColor(d.effectColors[size_t(effect)]);
            }

            int code = d.layerTransforms[layer];
            float x = d.layerPositions[layer].x;
            const float y = d.layerPositions[layer].y;
            const float w = rect.size.width, h = rect.size.height;
            if (flippedX_) {
                code = mirroredCode(code);
                // Mirrors the drawn area about x = 0. A picture 30 wide at x = 10 covers 10 to 40,
                // so its new left edge is -10 - 30 = -40; for a quarter turn the height is the
                // drawn width.
                x = -x - (orientationOf(code).quarterTurn ? h : w);
            }
            const Orientation o = orientationOf(code);
            const float drawnW = o.quarterTurn ? h : w;
            const float drawnH = o.quarterTurn ? w : h;
            float rotation = float(o.rotation);
            float scaleX = 1.f, scaleY = 1.f;
            if (effect >= 0) {
                const int16_t turn = d.effectRotations[size_t(effect)];
                // Mirroring reverses the direction of a turn, so 30 degrees become 330.
                const int16_t extra = flippedX_ ? int16_t(360 - turn) : turn;
                rotation = float(int16_t(o.rotation + extra));
                scaleX = d.effectScaleX[size_t(effect)];
                scaleY = d.effectScaleY[size_t(effect)];
                // Scales act on the sprite's own axes, which a quarter turn exchanges, while the
                // effect's scales refer to the drawn picture.
                if (o.quarterTurn) std::swap(scaleX, scaleY);
            }
            sprite->setFlippedX(o.mirror);
            sprite->setRotation(rotation);
            sprite->setScaleX(scaleX);
            sprite->setScaleY(scaleY);
            // Layer positions are top left corners with y pointing up, and sprites are placed by
            // their centre. A 30 by 10 picture with code 1 at (10, 20) is drawn 10 by 30, so its
            // centre is (15, 5).
            sprite->setPosition(engine::Vec2(x + drawnW / 2.f, y - drawnH / 2.f));
            sprite->setVisible(true);
        }
    }
    // Cleared even when sound was off, so switching it on later does not play the sound of a
    // sequence already under way.
    soundPending_ = false;
    // Hides what a picture with more layers left behind; without a valid sequence this hides the
    // whole animation.
    for (size_t i = size_t(layers); i < layerSprites_.size(); ++i) layerSprites_[i]->setVisible(false);
}

void ClipAniPlayer::notifyPlayOver() {
    // Set before the call, so a function that restarts the play and thereby clears the flag is not
    // overruled afterwards.
    playOverNotified_ = true;
    if (playOverFunction_) {
        // The call goes through a copy because the function may replace playOverFunction_ while it
        // is running.
        PlayOverFunction fn = playOverFunction_;
        fn(nullptr);
    }
}

void ClipAniPlayer::advance() {
    if (!aniData_) return;
    if (playState_ == ANI_PLAY_FINISHED) {
        // The finished state stands still and reports at each step, whatever playOverNotified_
        // holds.
        notifyPlayOver();
        return;
    }
    const int s = currentSequenceIndex();
    if (s < 0) return;  // no such action or sequence: nothing to advance
    sequenceTime_ += timeStep_;
    const float unit = GlobleConfig::getInstance().clipFrameTimeUnit;
    // With a time unit of 2, a duration of 3 and an extra duration of 1, the sequence lasts
    // 2*(1+3) = 8 steps at a time step of 1.
    if (sequenceTime_ < unit * float(exDuration_ + aniData_->sequenceDurations[size_t(s)])) return;
    // Extra duration lengthens one sequence only. Any time beyond the limit is dropped rather than
    // carried into the next.
    exDuration_ = 0;
    sequenceTime_ = 0.f;
    const int count = getSequenceCount();
    const bool once = playState_ == ANI_PLAY_ONCE;
    if (playType_ == ANI_PLAY_BACKWARD) {
        if (sequenceID_ > 0) {
            --sequenceID_;
            enterSequence();
        } else if (once) {
            // The position stays on the last picture shown and its time runs again, so this point
            // is reached repeatedly; the flag limits the report to one.
            if (!playOverNotified_) notifyPlayOver();
        } else if (count >= 2) {
            // Wraps round only with at least two sequences. A looping single picture is not
            // entered again, so it is neither redrawn nor does its sound repeat.
            sequenceID_ = count - 1;
            enterSequence();
        }
    } else {
        if (sequenceID_ + 1 < count) {
            ++sequenceID_;
            enterSequence();
        } else if (once) {
            if (!playOverNotified_) notifyPlayOver();
        } else if (count >= 2) {
            sequenceID_ = 0;
            enterSequence();
        } else {
            // Keeps a single-sequence loop at 0 without entering it, for the same reason as in the
            // backward case.
            sequenceID_ = 0;
        }
    }
}

void ClipAniPlayer::drawBoxes() {
    if (!showColAtkBox_ || !collisionBoxNode_ || !attackBoxNode_) return;
    auto outline = [this](engine::DrawNode* node, const engine::Rect& r, const engine::Color4F& color) {
        node->clear();
        // Boxes in the data have y pointing down and the node has it pointing up, hence the
        // negated y and the height taken off below.
        const float y = -r.origin.y;
        // Mirrored about x = 0 like the layers: a box from 10 to 40 is drawn from -40 to -10.
        const float x = flippedX_ ? -(r.origin.x + r.size.width) : r.origin.x;
        node->drawRect(engine::Vec2(x, y), engine::Vec2(x + r.size.width, y - r.size.height), color);
    };
    outline(collisionBoxNode_, getCollisionBox(), engine::Color4F(0.f, 1.f, 0.f, 1.f));
    outline(attackBoxNode_, getAttackBox(), engine::Color4F(1.f, 0.f, 0.f, 1.f));
}

void ClipAniPlayer::drawZones() {
    for (auto& z : customZoneBoxes_) {
        engine::DrawNode* node = z.second.node;
        if (!node) continue;
        // Cleared before the test below, so an outline disappears when the current sequence has no
        // such zone.
        node->clear();
        const engine::Rect& r = getKeyFrameCustomZoneData(z.first);
        if (r == AnimationData::absentRect()) continue;
        const float y = -r.origin.y;
        const float x = flippedX_ ? -(r.origin.x + r.size.width) : r.origin.x;
        node->drawRect(engine::Vec2(x, y), engine::Vec2(x + r.size.width, y - r.size.height), z.second.color);
    }
}

}  // namespace fw
