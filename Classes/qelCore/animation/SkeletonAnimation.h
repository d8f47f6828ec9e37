#pragma once
// The skeleton node of the animation players: the runtime's skeleton node plus holder nodes that follow
// slots. A slot's holder is an engine node (cascading opacity) kept by this node, not a child of it: it
// is drawn right after its slot, placed at the slot bone's world position with the bone's rotation and
// scale, the slot's colour and the slot's alpha x this node's displayed opacity, so that whatever is put
// in it (particles, pieces, labels) rides on the bone between the slots below and above. Holders enter
// and leave the scene with this node.
//
// The slot-children helpers (addSlotChild and the rest) are what fw::Spine and fw::SpineAniPlayer offer
// their callers on their skeletons.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/skeleton/SkeletonNode.h"

namespace fw {

class SpineAnimationData;

class SkeletonAnimation : public engine::SkeletonNode {
public:
    // Over the runtime's skeleton data, of which the node keeps a share (the editor data's cache owns
    // it; the share only keeps a cleared cache from pulling it away under a node). Null without data.
    static SkeletonAnimation* createWithData(std::shared_ptr<const engine::SkeletonData> data);
    // Over the skeleton of a skeletal animation description (keeping a share of the description).
    static SkeletonAnimation* createWithSpineData(const std::shared_ptr<SpineAnimationData>& data);
    ~SkeletonAnimation() override;

    // Places, tints and draws the slot's holder, when it has one.
    void drowSlotNode(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t flags,
                      engine::Slot* slot) override;
    // The skeleton's accumulated time divided by the node's time scale (the raw time at time scale 0).
    virtual float getTime();
    // Advances the animation by t seconds.
    virtual void setTime(const float& t);
    // The slot's holder, or null.
    virtual engine::Node* findSlotNode(engine::Slot* slot);
    virtual engine::Node* findSlotNode(const std::string& slotName);
    // The slot's holder, made when missing; null for a null or unknown slot.
    virtual engine::Node* getSlotNode(engine::Slot* slot);
    virtual engine::Node* getSlotNode(const std::string& slotName);
    // Plays the track's current entry the other way: a forward entry jumps to the animation's end and
    // plays backwards, a backward one jumps to the start and plays forwards.
    virtual void reverseAnimation(int track);
    // The track's current entry stops looping and completes once at the end of the pass it is in.
    void breakTrack(int track);

    // ---- slot children ---------------------------------------------------------------------------------
    // False for a null node or an unknown slot; otherwise the node goes into the slot's holder.
    bool addSlotChild(const std::string& slotName, engine::Node* node);
    // The holder's first child (the holder is made when the slot exists), or null.
    engine::Node* getSlotChild(const std::string& slotName);
    // Takes the first child out of an existing holder; without clean-up it is handed back retained (the
    // caller releases it), with clean-up it stays valid until the end of the frame. Null when there is no
    // holder or no child.
    engine::Node* shiftSlotChild(const std::string& slotName, bool cleanup);
    std::vector<engine::Node*> getSlotChildren(const std::string& slotName);
    void removeSlotAllChildren(const std::string& slotName, bool cleanup);

    const std::vector<std::pair<engine::Slot*, engine::Node*>>& getSlotNodes() const { return slotNodes_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

private:
    static uint8_t holderOpacity(const engine::Slot& slot, uint8_t opacity);

    std::vector<std::pair<engine::Slot*, engine::Node*>> slotNodes_;  // each holder retained
};

}  // namespace fw
