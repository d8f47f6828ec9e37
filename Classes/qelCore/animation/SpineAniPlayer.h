#pragma once
// The skeletal kind of animation player (kind 2): a skeletal animation shown through the animation
// facade, so that game code switches its "actions" as it does a clip animation's. An action number is
// the name of one animation of the skeleton through the ".sp" action table (fw::SpineAnimationData).
//
// What it takes from the shared player state: the action (setActionID restarts the animation on a track,
// looping unless the play state is 1, play once), the play rate (the skeleton's time scale), freeze
// frames (setExDuration(n) holds the animation for 2n drawn frames), the horizontal flip, the custom
// blend, and the play-over function:
//  - play state 1: it is called once per run, with null, when the once-played animation completes
//    (playOverNotified is set then), as the clip player does;
//  - other states: it is the skeleton's completion listener, called with the completed track entry at the
//    end of every pass.
// The i18n key of setI18nFunc names the skin to show. Sequences, play types, suits and key-frame data do
// not exist for skeletal animations (those operations keep the base's answers).
//
// The skeleton advances by its own per-frame update; the player draws nothing without data or skeleton.
#include <memory>
#include <string>
#include <vector>

#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/animation/SkeletonAnimation.h"

namespace fw {

class SpineAnimationData;

class SpineAniPlayer : public BaseAniPlayer {
public:
    // Null when the editor data has no skeletal description for the animation. The sequence and the play
    // type are not used.
    static SpineAniPlayer* create(int aniID, int action, int sequence, bool selfUpdate, AniPlayState state,
                                  AniPlayType type);
    static SpineAniPlayer* create(const AnimationID& id);
    static SpineAniPlayer* create(const std::string& name, int action, int sequence, bool selfUpdate,
                                  AniPlayState state, AniPlayType type);
    // Over a description the caller holds (tools and tests); null without data.
    static SpineAniPlayer* createWithData(std::shared_ptr<SpineAnimationData> data, int action, bool selfUpdate,
                                          AniPlayState state);

    SpineAniPlayer();
    ~SpineAniPlayer() override;
    // Keeps the data and builds the skeleton playing the action (none when the action has no name).
    bool init(std::shared_ptr<SpineAnimationData> data, int action, AniPlayState state);

    int getPlayerType() override { return kSkeletalPlayer; }
    engine::GLProgramState* getBaseGLProgramState() override;
    BaseAniPlayer* clone(bool deep) override;
    void reset() override;
    void resetAnimation(const AnimationID& id) override;
    void setPlayState(AniPlayState state, bool restart) override;
    void setActionID(int action, bool force, int track) override;
    int getActionCount() override;
    void setFlippedX(bool flipped) override;
    void breakTrack(int track) override;
    void setSelfUpdate(bool selfUpdate) override { selfUpdate_ = selfUpdate; }
    const engine::Rect& getAttackBox() override;
    const engine::Rect& getCollisionBox() override;
    void setExDuration(int frames) override { exDuration_ = 2 * frames; }
    void setCustomBlendFunc(const engine::BlendFunc& blend) override;
    void setPlayRate(float rate) override;
    // The function is not used; a non-empty key is the skin to show.
    void setI18nFunc(I18nFunction fn, const std::string& key) override;
    // The bounding boxes of the slots (those named `name` when it is not empty), one polygon each, from
    // the attachment's vertices about the root bone's position and scale; mirrored with the flip.
    std::vector<Polygon> getCollisionPolygons(const std::string& name) override;
    void setGLProgramState(engine::GLProgramState* state) override;

    const engine::Color3B& getAniColor() const override;
    void setColor(const engine::Color3B& color) override;
    void onEnter() override;
    void update(float dt) override;
    void visit(engine::Renderer& renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;

    // Slot children on the skeleton (see fw::SkeletonAnimation); nothing without skeleton.
    bool addSlotChild(const std::string& slotName, engine::Node* node);
    engine::Node* getSlotChild(const std::string& slotName);
    engine::Node* shiftSlotChild(const std::string& slotName, bool cleanup);
    std::vector<engine::Node*> getSlotChildren(const std::string& slotName);
    void removeSlotAllChildren(const std::string& slotName, bool cleanup);

    SkeletonAnimation* getSkeleton() const { return skeleton_; }
    const std::shared_ptr<SpineAnimationData>& getSpineData() const { return spineData_; }

private:
    void buildSkeleton(const std::string& animation);
    void onComplete(engine::TrackEntry* entry);

    SkeletonAnimation* skeleton_ = nullptr;  // a child
    std::shared_ptr<SpineAnimationData> spineData_;
    bool updateScheduled_ = true;
    std::string skin_;  // from the i18n key; shown by skeletons built later too
    std::shared_ptr<int> lifeToken_;
};

}  // namespace fw
