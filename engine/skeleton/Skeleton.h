#pragma once
// One posed instance of a SkeletonData: bones with their current local pose and world transform, slots
// with colour and attachment, the draw order and the active skin.
//
// World transform of a bone (skeleton space, y up). The local matrix L of (rotation r, scale sx, sy,
// shear hx, hy) has the columns (cos(r + hx) sx, sin(r + hx) sx) and (-sin(r + hy) sy, cos(r + hy) sy).
// F = diag(flipX ? -1 : 1, flipY ? -1 : 1). For the parent's world matrix P and position p:
//     world position = P (x, y) + p           (a root bone: F (x, y) + the skeleton's position)
//     inherit rotation and scale:  W = P L    (a root bone: W = F L)
//     scale only:                  W = F diag(|P column 1|, |P column 2|) L
//     rotation only:               W = P' L   (P' is P with both columns made unit length)
//     neither:                     W = F L
// A bone's world rotation is the angle of its x axis, its world scales the lengths of the axes.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Bone {
public:
    Bone(const BoneData& data, Bone* parent) : data_(data), parent_(parent) { setToSetupPose(); }
    const BoneData& getData() const { return data_; }
    Bone* getParent() const { return parent_; }
    void setToSetupPose();

    // Local pose (relative to the parent).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;

    // World transform, valid after Skeleton::updateWorldTransform().
    float getA() const { return a_; }
    float getB() const { return b_; }
    float getC() const { return c_; }
    float getD() const { return d_; }
    float getWorldX() const { return worldX_; }
    float getWorldY() const { return worldY_; }
    float getWorldRotationX() const;  // degrees
    float getWorldRotationY() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    Vec2 localToWorld(const Vec2& local) const;
    Vec2 worldToLocal(const Vec2& world) const;

private:
    friend class Skeleton;
    void updateWorldTransform(float fx, float fy, float rootX, float rootY);

    const BoneData& data_;
    Bone* parent_;
    float a_ = 1, b_ = 0, c_ = 0, d_ = 1, worldX_ = 0, worldY_ = 0;
};

class Slot {
public:
    Slot(const SlotData& data, Bone& bone) : data_(data), bone_(bone) {}
    const SlotData& getData() const { return data_; }
    Bone& getBone() const { return bone_; }
    SkeletonColor color;
    Attachment* getAttachment() const { return attachment_; }
    // Sets the attachment (null: none).
    void setAttachment(Attachment* a) { attachment_ = a; }

private:
    const SlotData& data_;
    Bone& bone_;
    Attachment* attachment_ = nullptr;
};

class Skeleton {
public:
    // The data must outlive the skeleton.
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return data_; }
    std::vector<Bone>& getBones() { return bones_; }
    const std::vector<Bone>& getBones() const { return bones_; }
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    // Back to front.
    std::vector<Slot*>& getDrawOrder() { return drawOrder_; }
    const std::vector<Slot*>& getDrawOrder() const { return drawOrder_; }
    Bone* getRootBone() { return bones_.empty() ? nullptr : &bones_[0]; }

    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    // Colours, attachments (from the active skin, then the default skin) and the draw order.
    void setSlotsToSetupPose();

    // The active skin (null: only the default skin). Changing it keeps what the slots show where the
    // new skin has no attachment of the same name; slots showing an attachment of the old skin get the
    // new skin's attachment of that name. False (skin unchanged) for an unknown name; "" clears it.
    bool setSkin(const std::string& name);
    void setSkin(Skin* skin);
    Skin* getSkin() const { return skin_; }
    // The attachment of a slot by name: the active skin's, else the default skin's; null when none.
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // Shows the named attachment in the slot ("" hides it). False for an unknown slot or attachment.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // Position of the root and flips of the whole skeleton.
    float x = 0, y = 0;
    bool flipX = false, flipY = false;
    // Tint of the whole skeleton.
    SkeletonColor color;

    // Accumulated time (advanced by update()).
    void update(float dt) { time_ += dt; }
    float getTime() const { return time_; }
    void setTime(float t) { time_ = t; }

    // Skeleton-space vertices of what a slot shows (region: 4 corners; mesh and bounding box: their
    // vertices). Empty for no attachment.
    void computeWorldVertices(const Slot& slot, std::vector<float>& out) const;
    // The box around every region and mesh vertex (false when nothing is shown).
    bool getBounds(Rect& out) const;

private:
    const SkeletonData& data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Slot*> drawOrder_;
    Skin* skin_ = nullptr;
    float time_ = 0;
};

}  // namespace engine
