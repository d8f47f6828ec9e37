#pragma once
// Plays a clip animation (fw::AnimationData): one fw::SpriteEx child per layer slot (as many as the
// largest picture has layers), re-dressed with the clips, orientation, tint and blending of the current
// sequence's picture whenever the shown sequence changes. It advances in whole steps, one per update
// call (selfUpdate off) or one per drawn frame (selfUpdate on), never by elapsed time.
//
// One step, in this order: redraw the layers when dirty; advance; outline the collision and attack
// boxes (when shown); outline the custom zones. A newly reached sequence is drawn by the next step.
//
// Rules that keep a bad request harmless:
//  - an action outside the animation's table, an action without sequences, or a sequence outside its
//    action does not advance and shows nothing (every layer hidden);
//  - a sequence's sound plays once when the sequence is entered (started, restarted or reached by
//    advancing), not again when the same sequence is redrawn for a flip, a state or a type change;
//  - a switch to another animation runs at the next tick and does nothing once the player is gone.
//
// Layer orientation codes: 0 as is, 1 turned 270, 2 turned 180, 3 turned 90, 4 mirrored, 5 mirrored and
// 180, 6 mirrored and 90, 7 mirrored and 270 (other values draw as 0). Mirroring the whole animation maps
// 0<->4, 2<->5, 1->6, 3->7, 6->1 and 7->3, and moves the layer to -x - extent (the clip's height for the
// quarter turns, its width otherwise).
#include <memory>
#include <string>

#include "qelCore/animation/BaseAniPlayer.h"

namespace fw {

class ClipAniPlayer : public BaseAniPlayer {
public:
    // Layer textures use linear filtering when true (the default), nearest when false.
    static bool sUseAntialiasTextures_;

    // Null when the editor data has no description for the animation.
    static ClipAniPlayer* create(int aniID, int action, int sequence, bool selfUpdate, AniPlayState state,
                                 AniPlayType type);
    static ClipAniPlayer* create(const AnimationID& id);
    static ClipAniPlayer* create(const std::string& name, int action, int sequence, bool selfUpdate,
                                 AniPlayState state, AniPlayType type);
    // Over a description the caller holds (tools and tests); aniID as given.
    static ClipAniPlayer* createWithData(std::shared_ptr<AnimationData> data, int aniID, int action, int sequence,
                                         bool selfUpdate, AniPlayState state, AniPlayType type);

    // Starts decoding the pictures of the named animation on the image loader's thread (packed or not,
    // as the players read them), so the frame that first draws it decodes none. Reads the picture names
    // from the description's image table; false, silently, when they cannot be read (the player's load
    // reports it).
    static bool preloadPictures(const std::string& name);

    int getPlayerType() override { return kClipPlayer; }
    BaseAniPlayer* clone(bool deep) override;
    void reset() override;
    void resetAnimation(const AnimationID& id) override;
    void setPlayState(AniPlayState state, bool restart) override;
    void setPlayType(AniPlayType type, bool restart) override;
    void autoSetSequenceID() override;
    void setActionID(int action, bool force, int ignored) override;
    int getActionCount() override;
    int getSequenceCount() override;
    int getSequenceCount(int action) override;
    void setSequenceID(int sequence) override;
    int getSuitChangeID(int image) override;
    void setSuitChange(int image, int suit) override;
    void clearSuitChangeData() override;
    bool isKeyFrameDataNeedToDeal() override;
    int16_t getKeyFrameBaseData(AnimationData::KeyFrameBaseType type) override;
    int16_t getKeyFrameBaseData(int action, int sequence, AnimationData::KeyFrameBaseType type) override;
    int16_t getKeyFrameCustomData(int id) override;
    int16_t getKeyFrameCustomData(int action, int sequence, int id) override;
    const engine::Rect& getKeyFrameCustomZoneData(int id) override;
    const engine::Rect& getKeyFrameCustomZoneData(int action, int sequence, int id) override;
    bool isKeyFrameBaseDataExist(AnimationData::KeyFrameBaseType type) override;
    bool isKeyFrameCustomDataExist(int id) override;
    bool isKeyFrameCustomZoneDataExist(int id) override;
    bool isKeyFrameBaseDataExist(int action, int sequence, AnimationData::KeyFrameBaseType type) override;
    bool isKeyFrameCustomDataExist(int action, int sequence, int id) override;
    bool isKeyFrameCustomZoneDataExist(int action, int sequence, int id) override;
    const engine::Rect& getAttackBox() override;
    const engine::Rect& getCollisionBox() override;
    void setShowColAtkBoxRect(bool show) override;
    void setShowCustomZoneBox(int zone, bool show, const engine::Color4F& color) override;
    void setGLProgramState(engine::GLProgramState* state) override;

    // Steps when selfUpdate is off (dt is not used).
    void update(float dt) override;
    // Steps (when selfUpdate is on and the player is visible), then draws as a node.
    void visit(engine::Renderer& renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;

    // One step: redraw when dirty, advance, boxes, zones.
    void step();
    // Rebuilds the children: box and zone outlines and one layer sprite per slot of the data.
    void initAllPlayerAniChildren();
    void setShowColAtkBoxRect(bool show, bool force);
    void resetCustomZoneBox();
    // Steps until a sequence of the current action with a non-empty attack box starts (0 when the
    // current one has one; 10000 when none has).
    int getGoAttackSequenceFrame();
    bool isNeedUpdateSequence();
    // Draws every layer through the fragment shader of that file (empty: the default program).
    void setUseCustomFSHShader(const std::string& name);
    const std::string& getCustomFSHShader() const { return customFSHShader_; }
    void setUniformInt(const std::string& name, int v);
    void setUniformFloat(const std::string& name, float v);
    void setUniformVec2(const std::string& name, const engine::Vec2& v);
    void setUniformVec3(const std::string& name, const engine::Vec3& v);
    void setUniformVec4(const std::string& name, const engine::Vec4& v);
    void setUniformMat4(const std::string& name, const engine::Mat4& v);
    void setUniformTexture(const std::string& name, engine::Texture2D* texture);

    // The current sequence's index in the data's sequence table, -1 when the action or sequence is
    // outside its table.
    int currentSequenceIndex() const;
    // The orientation code and extent choice after mirroring (for tools and tests).
    static int mirroredCode(int code);

    ~ClipAniPlayer() override;

protected:
    ClipAniPlayer();

private:
    bool initWithData(std::shared_ptr<AnimationData> data, int aniID, int action, int sequence, bool selfUpdate,
                      AniPlayState state, AniPlayType type);
    void enterSequence();  // the shown sequence changed: redraw and let its sound play once
    void redraw();
    void advance();
    void drawBoxes();
    void drawZones();
    void notifyPlayOver();
    engine::DrawNode* makeOutlineNode();
    engine::Texture2D* textureFor(const std::string& path);

    std::string customFSHShader_;
    engine::RefPtr<engine::GLProgramState> customState_;  // the custom shader's state, given to new layers
    std::shared_ptr<int> lifeToken_;
    bool soundPending_ = false;
};

}  // namespace fw
