/*
 * Looks up skeleton data by name, hangs a skeleton built from it under this node, and passes calls
 * straight on to that child. Those calls use skeleton_ without a test, so initWithFile must have
 * succeeded before them. Deferred listener functions are wrapped first: the wrapper copies the
 * entry or event while the runtime reports it, then queues the call with a weak reference to
 * lifeToken_, which tells at run time whether the node still exists.
 */
#include "qelCore/animation/Spine.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SpineAnimationData.h"

namespace fw {

// A null entry gives the defaults, track 0 with an empty name, so the index alone does not show
// that there was an entry. An entry without an animation still reports its index, loop flag and
// time, with a duration of 0.
SpineTrackInfo spineTrackInfo(const engine::TrackEntry* entry) {
    SpineTrackInfo info;
    if (!entry) return info;
    info.trackIndex = entry->getTrackIndex();
    if (const engine::SkeletalAnimation* a = entry->getAnimation()) {
        info.animationName = a->getName();
        info.duration = a->getDuration();
    }
    info.loop = entry->getLoop();
    info.trackTime = entry->getTrackTime();
    return info;
}

// The name is read through event.data and stays empty without it; the time and the values come
// from the event itself.
SpineEventInfo spineEventInfo(const engine::SkeletonEvent& event) {
    SpineEventInfo info;
    if (event.data) info.name = event.data->name;
    info.time = event.time;
    info.intValue = event.intValue;
    info.floatValue = event.floatValue;
    info.stringValue = event.stringValue;
    return info;
}

Spine::Spine() : lifeToken_(std::make_shared<int>(0)) {}

// The token expires here, before the members and the base node are torn down, so a queued call
// that looks at it later does nothing.
Spine::~Spine() { lifeToken_.reset(); }

Spine* Spine::create(const std::string& name) {
    return engine::createInit(new Spine(), &Spine::initWithFile, name);
}

bool Spine::initWithFile(const std::string& name) {
    if (!Node::init()) return false;
    std::shared_ptr<SpineAnimationData> data = EditorDataManager::getInstance().getSpineAnimationDataBy(name);
    if (!data) return false;
    skeleton_ = SkeletonAnimation::createWithSpineData(data);
    if (!skeleton_) return false;
    addChild(skeleton_);
    // Opacity set on this node reaches the skeleton through the cascade; colour is not cascaded
    // here.
    setCascadeOpacityEnabled(true);
    return true;
}

engine::TrackEntry* Spine::setAnimation(int track, const std::string& name, bool loop) {
    engine::RefPtr<Spine> keep(this);  // a listener may remove the node
    engine::TrackEntry* e = skeleton_->setAnimation(track, name, loop);
    // A step of zero advances no time but applies the new animation, without waiting for the next
    // scheduled update. As a direct call it also works after pauseAnimation.
    skeleton_->update(0);
    return e;
}

engine::TrackEntry* Spine::addAnimation(int track, const std::string& name, bool loop, float delay) {
    return skeleton_->addAnimation(track, name, loop, delay);
}

void Spine::clearTrack(int track) { skeleton_->clearTrack(track); }
bool Spine::setSkin(const std::string& name) { return skeleton_->setSkin(name); }
engine::AnimationState* Spine::getState() const { return skeleton_->getState(); }
engine::Skeleton* Spine::getSkeleton() const { return skeleton_->getSkeleton(); }
engine::SkeletalAnimation* Spine::findAnimation(const std::string& name) const {
    return skeleton_->findAnimation(name);
}
engine::Bone* Spine::findBone(const std::string& name) const { return skeleton_->findBone(name); }
void Spine::reverseAnimation(int track) { skeleton_->reverseAnimation(track); }
void Spine::pauseAnimation() { skeleton_->unscheduleUpdate(); }
void Spine::resumeAnimation() { skeleton_->scheduleUpdate(); }
void Spine::breakTrack(int track) { skeleton_->breakTrack(track); }

float Spine::getAnimationDuration(const engine::TrackEntry* entry) const {
    return entry && entry->getAnimation() ? entry->getAnimation()->getDuration() : 0.f;
}

// ---- listeners --------------------------------------------------------------------------------------------

engine::TrackEntry::Listener Spine::defer(TrackFunction fn) const {
    // The closures hold the token weakly: a strong copy would keep it alive, and the test below
    // could not tell that the node is gone.
    std::weak_ptr<int> life = lifeToken_;
    return [life, fn](engine::TrackEntry* entry) {
        const SpineTrackInfo info = spineTrackInfo(entry);
        engine::runOnMainThread([life, fn, info] {
            // A call already queued has its own copy of fn, so it still runs after the listener
            // was replaced or taken away.
            if (life.lock() && fn) fn(info);
        });
    };
}

// An empty function has to become a null listener here, since defer would wrap it in a closure
// that is not empty.
void Spine::setEndListener(TrackFunction fn) { skeleton_->setEndListener(fn ? defer(std::move(fn)) : nullptr); }

void Spine::setEventListener(EventFunction fn) {
    if (!fn) {
        skeleton_->setEventListener(nullptr);
        return;
    }
    std::weak_ptr<int> life = lifeToken_;
    skeleton_->setEventListener([life, fn](engine::TrackEntry* entry, const engine::SkeletonEvent& event) {
        const SpineTrackInfo info = spineTrackInfo(entry);
        const SpineEventInfo ev = spineEventInfo(event);
        engine::runOnMainThread([life, fn, info, ev] {
            if (life.lock()) fn(info, ev);
        });
    });
}

void Spine::setCompleteListener(TrackFunction deferred, ImmediateFunction immediate) {
    if (!deferred) {
        skeleton_->setCompleteListener(nullptr);
        return;
    }
    engine::TrackEntry::Listener later = defer(std::move(deferred));
    skeleton_->setCompleteListener([immediate, later](engine::TrackEntry* entry) {
        // The immediate function goes first, so the copies that `later` takes include whatever it
        // changed on the entry.
        if (immediate) immediate(entry);
        later(entry);
    });
}

void Spine::setTrackCompleteListener(engine::TrackEntry* entry, TrackFunction fn) {
    // A null entry is ignored, so the result of setAnimation can be passed in without a test.
    if (entry) entry->setCompleteListener(fn ? defer(std::move(fn)) : nullptr);
}

// ---- slot children ----------------------------------------------------------------------------------------

bool Spine::addSlotChild(const std::string& slotName, engine::Node* node) {
    return skeleton_->addSlotChild(slotName, node);
}
engine::Node* Spine::getSlotChild(const std::string& slotName) { return skeleton_->getSlotChild(slotName); }
engine::Node* Spine::shiftSlotChild(const std::string& slotName, bool cleanup) {
    return skeleton_->shiftSlotChild(slotName, cleanup);
}
std::vector<engine::Node*> Spine::getSlotChildren(const std::string& slotName) {
    return skeleton_->getSlotChildren(slotName);
}
void Spine::removeSlotAllChildren(const std::string& slotName, bool cleanup) {
    skeleton_->removeSlotAllChildren(slotName, cleanup);
}

}  // namespace fw
