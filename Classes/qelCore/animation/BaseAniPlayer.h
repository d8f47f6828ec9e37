#pragma once
// The animation players. Every animated picture is shown through one node, fw::AniPlayer, that wraps
// one player of one of two kinds, both derived from fw::BaseAniPlayer:
//   1 clip animations (fw::ClipAniPlayer), described by "ANIMATION/<name>.actor";
//   2 skeletal animations (fw::SpineAniPlayer), marked by "ANIMATION/<name>.sp".
// The kind is chosen by which file exists, the ".actor" file first. An animation is named by its editor
// animation number (its index in the scene configuration's animation list) or by its file name.
//
// The skeletal kind is built in; registerSkeletalKind() puts another one in its place (tests), and an
// empty Kind puts fw::SpineAniPlayer back.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"
#include "engine/nodes/DrawNode.h"
#include "engine/render/GLProgram.h"
#include "engine/render/RenderCommand.h"
#include "qelCore/component/editorData/AnimationData.h"
#include "qelCore/component/editorData/AnimationID.h"
#include "qelCore/animation/SpriteEx.h"

namespace fw {

class BaseAniPlayer : public engine::Node {
public:
    // What getPlayerType answers.
    enum PlayerType : int { kNoPlayer = 0, kClipPlayer = 1, kSkeletalPlayer = 2 };

    using PlayOverFunction = std::function<void(void*)>;
    using I18nFunction = std::function<std::string(const std::string&)>;
    using Polygon = std::vector<engine::Vec2>;

    // The creators of a kind (both by number and by name); what registerSkeletalKind takes.
    struct Kind {
        std::function<BaseAniPlayer*(int aniID, int action, int sequence, bool selfUpdate, AniPlayState, AniPlayType)>
            createById;
        std::function<BaseAniPlayer*(const std::string& name, int action, int sequence, bool selfUpdate, AniPlayState,
                                     AniPlayType)>
            createByName;
    };
    // Puts another skeletal kind in place of fw::SpineAniPlayer (an empty Kind puts it back).
    static void registerSkeletalKind(Kind kind);
    static bool hasSkeletalKind();

    // The player for an animation number (a number outside the scene configuration names "__cantFind__")
    // or a file name: a clip player when the ".actor" file exists, else a skeletal player when the ".sp"
    // file does; null when neither exists or the player cannot be built. Autoreleased.
    static BaseAniPlayer* create(const AnimationID& id);
    static BaseAniPlayer* create(int aniID, int action, int sequence, bool selfUpdate, AniPlayState state,
                                 AniPlayType type);
    static BaseAniPlayer* create(const std::string& name, int action, int sequence, bool selfUpdate,
                                 AniPlayState state, AniPlayType type);
    // The kind create would build: 1 when the ".actor" file exists, else 2 when the ".sp" file exists, else 0.
    static int getPlayerType(const AnimationID& id);
    static int getPlayerTypeByName(const std::string& name);

    // ---- the operations game code uses without knowing the kind ------------------------------------
    virtual int getPlayerType() { return kNoPlayer; }
    virtual engine::GLProgramState* getBaseGLProgramState() { return nullptr; }
    virtual BaseAniPlayer* clone(bool) { return nullptr; }
    virtual void reset() {}
    virtual void resetAnimation(const AnimationID&) {}
    virtual void setPlayState(AniPlayState, bool) {}
    virtual void setPlayType(AniPlayType, bool) {}
    virtual void autoSetSequenceID() {}
    virtual void setActionID(int, bool, int) {}
    virtual int getActionCount() { return 0; }
    virtual int getSequenceCount() { return 0; }
    virtual int getSequenceCount(int) { return 0; }
    virtual void setSequenceID(int) {}
    virtual int getSuitChangeID(int) { return 0; }
    virtual void setSuitChange(int, int) {}
    virtual void clearSuitChangeData() {}
    virtual void setFlippedX(bool flipped);
    virtual void breakTrack(int) {}
    virtual void setEnablePlaySound(bool enable) { enablePlaySound_ = enable; }
    virtual void setSelfUpdate(bool selfUpdate);
    virtual bool isKeyFrameDataNeedToDeal() { return false; }
    virtual int16_t getKeyFrameBaseData(AnimationData::KeyFrameBaseType) { return 0; }
    virtual int16_t getKeyFrameBaseData(int, int, AnimationData::KeyFrameBaseType) { return 0; }
    virtual int16_t getKeyFrameCustomData(int) { return 0; }
    virtual int16_t getKeyFrameCustomData(int, int, int) { return 0; }
    virtual const engine::Rect& getKeyFrameCustomZoneData(int) { return zeroRect(); }
    virtual const engine::Rect& getKeyFrameCustomZoneData(int, int, int) { return zeroRect(); }
    virtual bool isKeyFrameBaseDataExist(AnimationData::KeyFrameBaseType) { return false; }
    virtual bool isKeyFrameCustomDataExist(int) { return false; }
    virtual bool isKeyFrameCustomZoneDataExist(int) { return false; }
    virtual bool isKeyFrameBaseDataExist(int, int, AnimationData::KeyFrameBaseType) { return false; }
    virtual bool isKeyFrameCustomDataExist(int, int, int) { return false; }
    virtual bool isKeyFrameCustomZoneDataExist(int, int, int) { return false; }
    virtual const engine::Rect& getAttackBox() { return zeroRect(); }
    virtual const engine::Rect& getCollisionBox() { return zeroRect(); }
    virtual void setExDuration(int extra) { exDuration_ = extra; }
    virtual void setShowColAtkBoxRect(bool) {}
    virtual void setShowCustomZoneBox(int, bool, const engine::Color4F&) {}
    virtual void setPlayOverFunction(PlayOverFunction fn) { playOverFunction_ = std::move(fn); }
    virtual void setCustomBlendFunc(const engine::BlendFunc& blend);
    virtual void setPlayRate(float rate) { playRate_ = rate; }
    virtual float getPlayRate() { return playRate_; }
    // Keeps the function that maps a layer's image path to the current language's; the key is not kept.
    virtual void setI18nFunc(I18nFunction fn, const std::string& key);
    virtual std::vector<Polygon> getCollisionPolygons(const std::string&) { return {}; }
    // Players hand their program state to what they draw; the base keeps none.
    virtual void setGLProgramState(engine::GLProgramState*) {}
    // The colour the player shows (the node's own colour; a player that forwards its colour to what it
    // draws answers with that).
    virtual const engine::Color3B& getAniColor() const { return getColor(); }

    void setSuitChangeMap(const std::map<int, int>& suits) { suitChangeMap_ = suits; }
    const std::map<int, int>& getSuitChangeMap() const { return suitChangeMap_; }

    // State both kinds share (read access for the facade, tools and tests).
    bool isSelfUpdate() const { return selfUpdate_; }
    bool isFlippedX() const { return flippedX_; }
    bool isEnablePlaySound() const { return enablePlaySound_; }
    int getAniID() const { return aniID_; }
    int getActionID() const { return actionID_; }
    int getResetActionID() const { return resetActionID_; }
    int getSequenceID() const { return sequenceID_; }
    float getSequenceTime() const { return sequenceTime_; }
    int getExDuration() const { return exDuration_; }
    bool isPlayOverNotified() const { return playOverNotified_; }
    bool isDirty() const { return dirty_; }
    AniPlayState getPlayState() const { return playState_; }
    AniPlayType getPlayType() const { return playType_; }
    const std::shared_ptr<AnimationData>& getAnimationData() const { return aniData_; }
    const std::vector<SpriteEx*>& getLayerSprites() const { return layerSprites_; }
    int getStepCount() const { return stepCount_; }
    bool isUseCustomBlend() const { return useCustomBlend_; }
    const engine::BlendFunc& getCustomBlendFunc() const { return customBlendFunc_; }

protected:
    static const engine::Rect& zeroRect();

    bool selfUpdate_ = true;
    bool flippedX_ = false;
    bool enablePlaySound_ = true;
    int aniID_ = 0;
    int actionID_ = 0;
    int resetActionID_ = 0;
    int sequenceID_ = 0;
    float sequenceTime_ = 0.f;
    float timeStep_ = 1.f;
    int exDuration_ = 0;
    bool playOverNotified_ = false;
    bool dirty_ = true;
    AniPlayState playState_ = ANI_PLAY_LOOP;
    AniPlayType playType_ = ANI_PLAY_FORWARD;
    std::shared_ptr<AnimationData> aniData_;
    std::map<int, int> suitChangeMap_;
    std::vector<SpriteEx*> layerSprites_;  // children of the player
    bool showColAtkBox_ = false;
    engine::DrawNode* collisionBoxNode_ = nullptr;  // children of the player
    engine::DrawNode* attackBoxNode_ = nullptr;
    struct ZoneBox {
        engine::DrawNode* node = nullptr;  // a child of the player
        engine::Color4F color;
    };
    std::unordered_map<int, ZoneBox> customZoneBoxes_;
    PlayOverFunction playOverFunction_;
    bool useCustomBlend_ = false;
    engine::BlendFunc customBlendFunc_;
    int stepCount_ = 0;
    float playRate_ = 1.f;
    I18nFunction i18nFunc_;
};

// The node game code holds: it wraps one player (its only animation child) and switches animations,
// replacing the player when the kind changes. Colour and opacity cascade to the player.
class AniPlayer : public engine::Node {
public:
    // Null for a null player.
    static AniPlayer* create(BaseAniPlayer* player);
    // Null when no player can be built for the animation.
    static AniPlayer* create(const AnimationID& id);
    static AniPlayer* create(int aniID, int action, int sequence, bool selfUpdate, AniPlayState state,
                             AniPlayType type);
    static AniPlayer* create(const std::string& name, int action, int sequence = 0, bool selfUpdate = true,
                             AniPlayState state = ANI_PLAY_LOOP, AniPlayType type = ANI_PLAY_FORWARD);

    // Switches to another animation: the same kind switches in place; another kind hides the old player
    // at once, removes it at the next tick and builds a new one. When no player can be built the wrapper
    // is left without one (it shows nothing and reports kind 0).
    void resetAnimation(const AnimationID& id);
    // A copy of the player in a new wrapper with this wrapper's scale and rotation; null without a player.
    AniPlayer* clone(bool deep);
    void setCheckI18nFunc(BaseAniPlayer::I18nFunction fn, const std::string& key);

    virtual int getPlayerType();
    virtual void setPlayOverFunction(BaseAniPlayer::PlayOverFunction fn);
    virtual void setCustomBlendFunc(const engine::BlendFunc& blend);

    void update(float dt) override;
    // The player's colour (white without one).
    const engine::Color3B& getColor() const;
    void setColor(const engine::Color3B& color) override;

    BaseAniPlayer* getPlayer() const { return player_; }

private:
    bool initWithPlayer(BaseAniPlayer* player);
    void adopt(BaseAniPlayer* player);
    BaseAniPlayer* player_ = nullptr;  // a child
};

}  // namespace fw
