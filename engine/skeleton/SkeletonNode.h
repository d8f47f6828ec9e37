#pragma once
// SkeletonNode: a scene node that plays and draws a skeleton.
//
// The node keeps a Skeleton and an AnimationState over shared SkeletonData (which it may or may not
// own). Its per-frame update is scheduled when it enters a running scene (and pauses with the node when
// it leaves): it advances the state by dt x the node's time scale, poses the skeleton and computes the
// world transforms. setAnimation shows the new animation's first pose at once.
//
// Drawing: the slots in draw order, each attachment (region or mesh) as textured triangles tinted by
// the node's displayed colour and opacity, the skeleton's, the slot's and the attachment's colours, with
// the slot's blend mode (normal uses the node's blend function). Consecutive slots with the same texture
// and blend end up in one draw call. After each slot (also one without attachment or fully transparent)
// drowSlotNode() is called: a subclass can draw what follows that slot there.
//
// Skeleton space is the node's space: the root bone's position is the node's origin, y up.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/GLProgram.h"
#include "engine/render/RenderCommand.h"
#include "engine/skeleton/AnimationState.h"

namespace engine {

class SkeletonNode : public Node {
public:
    // The data is not owned: it must outlive the node.
    static SkeletonNode* createWithData(const SkeletonData* data);
    // The node keeps a share of the data.
    static SkeletonNode* createWithData(std::shared_ptr<const SkeletonData> data);
    // Reads the atlas and the skeleton; null (logged) when either cannot be read.
    static SkeletonNode* createWithFile(const std::string& jsonPath, const std::string& atlasPath);

    virtual bool initWithData(const SkeletonData* data, std::shared_ptr<const SkeletonData> keep = nullptr);
    ~SkeletonNode() override;

    const SkeletonData* getSkeletonData() const { return data_; }
    Skeleton* getSkeleton() const { return skeleton_.get(); }
    AnimationState* getState() const { return state_.get(); }
    AnimationStateData* getStateData() const { return stateData_.get(); }

    // ---- Animations ----
    // Sets the track's animation and poses the skeleton with its first frame at once. Null (logged)
    // for an unknown name.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track = 0) const;
    void clearTrack(int track = 0);
    void clearTracks();
    bool setMix(const std::string& from, const std::string& to, float duration);
    void setDefaultMix(float duration);
    SkeletalAnimation* findAnimation(const std::string& name) const;

    // Listeners of the whole state (a track entry has its own too: TrackEntry::set...Listener).
    void setStartListener(TrackEntry::Listener fn);
    void setInterruptListener(TrackEntry::Listener fn);
    void setEndListener(TrackEntry::Listener fn);
    void setDisposeListener(TrackEntry::Listener fn);
    void setCompleteListener(TrackEntry::Listener fn);
    void setEventListener(TrackEntry::EventListener fn);

    // Scales the node's time (1 by default).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    // Advances the animation by dt seconds (scaled by the time scale), poses and transforms.
    void update(float dt) override;
    // Poses from the state and recomputes the world transforms without advancing time.
    void updateWorldTransform();

    // ---- Skeleton ----
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    bool setSkin(const std::string& name);
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    void setToSetupPose();
    // Mirrors the skeleton horizontally (vertically) about the node's origin.
    void setFlippedX(bool f);
    bool isFlippedX() const;
    void setFlippedY(bool f);
    bool isFlippedY() const;
    // The skeleton's drawn extent in the parent's space (a zero box at the position when nothing shows).
    Rect getBoundingBox() const override;

    // ---- Drawing ----
    // The blend of slots in normal mode (default: by the texture, premultiplied or not).
    void setBlendFunc(const BlendFunc& b);
    BlendFunc getBlendFunc() const;
    virtual void setGLProgramState(GLProgramState* state) { programState_ = state; }
    GLProgramState* getGLProgramState() const { return programState_.get(); }
    // Lines along the bones and outlines of bounding boxes, drawn over the skeleton.
    void setDebugBonesEnabled(bool on) { debugBones_ = on; }
    bool getDebugBonesEnabled() const { return debugBones_; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
    // Called once for each slot in draw order, after the slot's attachment was drawn (or skipped).
    virtual void drowSlotNode(Renderer& renderer, const Mat4& transform, uint32_t flags, Slot* slot) {}

    void onEnter() override;

    SkeletonNode();

protected:
    BlendFunc blendFor(SlotBlendMode mode, const Texture2D* texture) const;

private:
    void drawDebug(Renderer& renderer, const Mat4& transform);

    const SkeletonData* data_ = nullptr;
    std::shared_ptr<const SkeletonData> keep_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationStateData> stateData_;
    std::unique_ptr<AnimationState> state_;
    float timeScale_ = 1;
    bool customBlend_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<GLProgramState> programState_;
    bool debugBones_ = false;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<float> world_;
};

}  // namespace engine
