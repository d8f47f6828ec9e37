/*
 * Keeps slot and holder pairs in a list beside the skeleton's own children, and passes on by hand
 * what a parent node would otherwise hand down: entering and leaving the scene, opacity, clean-up
 * and drawing. Lookups by name resolve the slot first, then search that list; the find forms never
 * create a holder, the get forms do on first use. Drawing a slot overwrites its holder's position,
 * rotation, scale, colour and opacity, so settings that must last belong on the nodes inside it. A
 * pair, once made, stays until the destructor, even when its holder is empty.
 */
#include "qelCore/animation/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "qelCore/component/editorData/SpineAnimationData.h"

namespace fw {

namespace {
// Written as a negated test so that NaN also gives 0. The fraction is cut off: 0.5 gives 127.
uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(v * 255.f);
}
}  // namespace

SkeletonAnimation* SkeletonAnimation::createWithData(std::shared_ptr<const engine::SkeletonData> data) {
    if (!data) return nullptr;
    // Read before the call below, where the move could empty data before another argument looks at
    // it.
    const engine::SkeletonData* raw = data.get();
    return engine::createInit(new SkeletonAnimation(),
                              [&](SkeletonAnimation& n) { return n.initWithData(raw, std::move(data)); });
}

SkeletonAnimation* SkeletonAnimation::createWithSpineData(const std::shared_ptr<SpineAnimationData>& data) {
    if (!data || !data->skeletonData) return nullptr;
    // The new pointer aims at the skeleton but counts as a share of the whole description, so
    // neither goes while the node lives.
    return createWithData(std::shared_ptr<const engine::SkeletonData>(data, data->skeletonData.get()));
}

SkeletonAnimation::~SkeletonAnimation() {
    std::vector<std::pair<engine::Slot*, engine::Node*>> holders;
    // Emptied first, so that code run by the exits and clean-up below finds no holder that is
    // being released.
    holders.swap(slotNodes_);
    for (auto& h : holders) {
        engine::Node* holder = h.second;
        if (holder->isRunning()) {
            holder->onExitTransitionDidStart();
            holder->onExit();
        }
        holder->cleanup();
        holder->release();
    }
}

uint8_t SkeletonAnimation::holderOpacity(const engine::Slot& slot, uint8_t opacity) {
    // Clamped because an alpha above 1 could push the product past 255, which a byte can't hold.
    // Alpha 0.5 with opacity 200 gives 100.
    const float a = std::max(0.f, std::min(1.f, slot.color.a));
    return uint8_t(a * float(opacity));
}

void SkeletonAnimation::drowSlotNode(engine::Renderer& renderer, const engine::Mat4& transform, uint32_t flags,
                                     engine::Slot* slot) {
    engine::Node* holder = findSlotNode(slot);
    if (!holder) return;
    const engine::Bone& bone = slot->getBone();
    holder->setPosition(engine::Vec2(bone.getWorldX(), bone.getWorldY()));
    // Negated because node and bone count angles in opposite directions.
    holder->setRotation(-bone.getWorldRotationX());
    holder->setScaleX(bone.getWorldScaleX());
    holder->setScaleY(bone.getWorldScaleY());
    holder->setOpacity(holderOpacity(*slot, getDisplayedOpacity()));
    holder->setColor(engine::Color3B(toByte(slot->color.r), toByte(slot->color.g), toByte(slot->color.b)));
    holder->visit(renderer, transform, flags);
}

float SkeletonAnimation::getTime() {
    const float scale = getTimeScale();
    const float t = getSkeleton()->getTime();
    // A skeleton time of 3 at scale 2 reads as 1.5.
    return scale != 0 ? t / scale : t;
}

// A relative step, not a seek: calling it twice with 0.5 advances twice.
void SkeletonAnimation::setTime(const float& t) { update(t); }

engine::Node* SkeletonAnimation::findSlotNode(engine::Slot* slot) {
    if (!slot) return nullptr;
    for (auto& h : slotNodes_)
        if (h.first == slot) return h.second;
    return nullptr;
}

engine::Node* SkeletonAnimation::findSlotNode(const std::string& slotName) {
    if (slotNodes_.empty() || slotName.empty()) return nullptr;
    return findSlotNode(findSlot(slotName));
}

engine::Node* SkeletonAnimation::getSlotNode(engine::Slot* slot) {
    if (!slot) return nullptr;
    if (engine::Node* existing = findSlotNode(slot)) return existing;
    engine::Node* holder = engine::Node::create();
    // Balanced by the release in the destructor; the list itself holds plain pointers.
    holder->retain();
    holder->setCascadeOpacityEnabled(true);
    holder->setCascadeColorEnabled(true);
    slotNodes_.emplace_back(slot, holder);
    // A holder made while this node is already in the scene has missed its enter calls, so it gets
    // them here.
    if (isRunning()) {
        holder->onEnter();
        holder->onEnterTransitionDidFinish();
    }
    return holder;
}

engine::Node* SkeletonAnimation::getSlotNode(const std::string& slotName) {
    return getSlotNode(slotName.empty() ? nullptr : findSlot(slotName));
}

void SkeletonAnimation::reverseAnimation(int track) {
    engine::TrackEntry* e = getCurrent(track);
    if (!e) return;
    // Read before the sign flips. With an animation from 0 to 2, scale 1 becomes -1 and play
    // resumes from 2.
    const bool forwards = e->getTimeScale() > 0;
    e->setTimeScale(-e->getTimeScale());
    e->setTrackTime(forwards ? e->getAnimationEnd() : e->getAnimationStart());
    updateWorldTransform();
}

void SkeletonAnimation::breakTrack(int track) {
    engine::TrackEntry* e = getCurrent(track);
    if (!e || !e->getLoop()) return;
    // The track time counts every pass played; brought back into the current pass, the entry plays on
    // from where it is and completes at that pass's end.
    const float dur = e->getDuration();
    // A zero duration would make fmod return NaN.
    if (dur > 0) {
        // With a duration of 2, a track time of 7.5 becomes 1.5, and -0.5 is lifted to 1.5.
        float t = std::fmod(e->getTrackTime(), dur);
        if (t < 0) t += dur;
        e->setTrackTime(t);
    }
    e->setLoop(false);
}

// ---- slot children ----------------------------------------------------------------------------------------

bool SkeletonAnimation::addSlotChild(const std::string& slotName, engine::Node* node) {
    if (!node) return false;
    engine::Node* holder = getSlotNode(slotName);
    if (!holder) return false;
    holder->addChild(node);
    return true;
}

engine::Node* SkeletonAnimation::getSlotChild(const std::string& slotName) {
    engine::Node* holder = getSlotNode(slotName);
    if (!holder || holder->getChildren().empty()) return nullptr;
    return holder->getChildren().front();
}

engine::Node* SkeletonAnimation::shiftSlotChild(const std::string& slotName, bool cleanup) {
    engine::Node* holder = findSlotNode(slotName);
    if (!holder || holder->getChildren().empty()) return nullptr;
    engine::Node* child = holder->getChildren().front();
    // Removal drops the holder's reference, which may be the last one, so the child is retained
    // first.
    child->retain();
    holder->removeChild(child, cleanup);
    // Cleaned up, it stays valid until the end of the frame; kept, the caller owns the reference.
    if (cleanup) child->autorelease();
    return child;
}

std::vector<engine::Node*> SkeletonAnimation::getSlotChildren(const std::string& slotName) {
    engine::Node* holder = findSlotNode(slotName);
    if (!holder) return {};
    // A copy of the list, so the caller can remove children while looping over it; the nodes are
    // not retained.
    return holder->getChildren();
}

void SkeletonAnimation::removeSlotAllChildren(const std::string& slotName, bool cleanup) {
    if (engine::Node* holder = findSlotNode(slotName)) holder->removeAllChildrenWithCleanup(cleanup);
}

// ---- life -------------------------------------------------------------------------------------------------

void SkeletonAnimation::onEnter() {
    engine::SkeletonNode::onEnter();
    // A holder created during the base call above may have entered already; the check avoids
    // entering it twice.
    for (auto& h : slotNodes_)
        if (!h.second->isRunning()) h.second->onEnter();
}

void SkeletonAnimation::onEnterTransitionDidFinish() {
    engine::SkeletonNode::onEnterTransitionDidFinish();
    for (auto& h : slotNodes_)
        if (h.second->isRunning()) h.second->onEnterTransitionDidFinish();
}

void SkeletonAnimation::onExitTransitionDidStart() {
    // Holders leave before the node itself, the reverse of entering.
    for (auto& h : slotNodes_) h.second->onExitTransitionDidStart();
    engine::SkeletonNode::onExitTransitionDidStart();
}

void SkeletonAnimation::onExit() {
    for (auto& h : slotNodes_)
        if (h.second->isRunning()) h.second->onExit();
    engine::SkeletonNode::onExit();
}

void SkeletonAnimation::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Must run first: it refreshes the displayed opacity that the holders' values are computed
    // from.
    engine::SkeletonNode::updateDisplayedOpacity(parentOpacity);
    for (auto& h : slotNodes_) h.second->setOpacity(holderOpacity(*h.first, getDisplayedOpacity()));
}

}  // namespace fw
