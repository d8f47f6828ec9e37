#pragma once
// A skeletal animation node for game code: the skeleton of a name ("EFFECT/<name>.json" and
// "EFFECT/<name>.atlas", shared through the editor data's cache) in a fw::SkeletonAnimation child, with
// the runtime's common calls forwarded.
//
// Listeners: the runtime reports ends, completions and events while the skeleton updates. The functions
// given here run later, at the next tick of the director (through the main-thread queue), so that they
// may remove the node or change its animations; a call due after the node is gone is dropped. They are
// handed copies of what happened (SpineTrackInfo, SpineEventInfo), never a track entry that the runtime
// may have let go of in between. Only the immediate completion function runs at once, inside the
// runtime's update, with the live entry.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "qelCore/animation/SkeletonAnimation.h"

namespace fw {

// A track entry as it was when the runtime reported it.
struct SpineTrackInfo {
    int trackIndex = 0;
    std::string animationName;
    bool loop = false;
    float trackTime = 0;  // seconds the entry had played
    float duration = 0;   // seconds of its animation
};

// An event as it fired.
struct SpineEventInfo {
    std::string name;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

SpineTrackInfo spineTrackInfo(const engine::TrackEntry* entry);
SpineEventInfo spineEventInfo(const engine::SkeletonEvent& event);

class Spine : public engine::Node {
public:
    using TrackFunction = std::function<void(const SpineTrackInfo&)>;
    using EventFunction = std::function<void(const SpineTrackInfo&, const SpineEventInfo&)>;
    using ImmediateFunction = std::function<void(engine::TrackEntry*)>;

    // Null when the name has no skeleton data.
    static Spine* create(const std::string& name);
    bool initWithFile(const std::string& name);
    ~Spine() override;

    // Sets the track's animation and shows its first pose at once; null for an unknown animation.
    engine::TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    engine::TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    void clearTrack(int track = 0);
    bool setSkin(const std::string& name);
    engine::AnimationState* getState() const;
    engine::Skeleton* getSkeleton() const;
    engine::SkeletalAnimation* findAnimation(const std::string& name) const;
    // The bone of that name (its world position is in this node's space), or null.
    engine::Bone* findBone(const std::string& name) const;
    void reverseAnimation(int track);
    // Stops and restarts the skeleton's own per-frame update.
    void pauseAnimation();
    void resumeAnimation();
    // The track's current entry stops looping: it completes once at the end of the pass it is in.
    void breakTrack(int track);
    // Seconds of the entry's animation (0 without entry).
    float getAnimationDuration(const engine::TrackEntry* entry) const;

    void setEndListener(TrackFunction fn);
    // An empty function takes the listener away.
    void setEventListener(EventFunction fn);
    // An empty `deferred` takes the listener away (also when `immediate` is set). Otherwise `immediate`
    // (when set) runs at once and `deferred` at the next tick.
    void setCompleteListener(TrackFunction deferred, ImmediateFunction immediate = nullptr);
    // The same deferral as the completion listener of one track entry.
    void setTrackCompleteListener(engine::TrackEntry* entry, TrackFunction fn);

    // Slot children (see fw::SkeletonAnimation).
    bool addSlotChild(const std::string& slotName, engine::Node* node);
    engine::Node* getSlotChild(const std::string& slotName);
    engine::Node* shiftSlotChild(const std::string& slotName, bool cleanup);
    std::vector<engine::Node*> getSlotChildren(const std::string& slotName);
    void removeSlotAllChildren(const std::string& slotName, bool cleanup);

    SkeletonAnimation* getSkeletonAnimation() const { return skeleton_; }

    Spine();

private:
    engine::TrackEntry::Listener defer(TrackFunction fn) const;

    SkeletonAnimation* skeleton_ = nullptr;  // a child
    std::shared_ptr<int> lifeToken_;
};

}  // namespace fw
