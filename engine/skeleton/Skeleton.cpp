/*
 * Turns the local pose of a bone tree into world matrices and decides which attachment each slot
 * shows. Local fields start from the setup pose, are changed by callers, and take effect only when
 * Skeleton::updateWorldTransform runs; localToWorld, computeWorldVertices and getBounds read the
 * matrices it left behind. Bones are walked once in vector order, so a parent has to stand before
 * its children. Slots find attachments through the active skin first and the default skin second,
 * a rule that setup pose, skin changes and lookups by name share.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {
constexpr float kDegRad = 3.14159265358979323846f / 180.f;
constexpr float kRadDeg = 180.f / 3.14159265358979323846f;
}  // namespace

// Resets the local pose only; the world matrix stays as it was until the next
// updateWorldTransform.
void Bone::setToSetupPose() {
    x = data_.x;
    y = data_.y;
    rotation = data_.rotation;
    scaleX = data_.scaleX;
    scaleY = data_.scaleY;
    shearX = data_.shearX;
    shearY = data_.shearY;
}

void Bone::updateWorldTransform(float fx, float fy, float rootX, float rootY) {
    const float rx = (rotation + shearX) * kDegRad, ry = (rotation + shearY) * kDegRad;
    const float la = std::cos(rx) * scaleX, lc = std::sin(rx) * scaleX;
    const float lb = -std::sin(ry) * scaleY, ld = std::cos(ry) * scaleY;
    // The flip negates whole rows here, and children pick it up through the parent's matrix. With
    // fx = -1, x = 10 and rootX = 100 the bone lands at 90.
    if (!parent_) {
        a_ = fx * la;
        b_ = fx * lb;
        c_ = fy * lc;
        d_ = fy * ld;
        worldX_ = fx * x + rootX;
        worldY_ = fy * y + rootY;
        return;
    }
    // The parent's matrix must already belong to this pass, otherwise the child follows the
    // previous pose.
    const Bone& p = *parent_;
    worldX_ = p.a_ * x + p.b_ * y + p.worldX_;
    worldY_ = p.c_ * x + p.d_ * y + p.worldY_;
    float pa, pb, pc, pd;
    if (data_.inheritRotation && data_.inheritScale) {
        pa = p.a_;
        pb = p.b_;
        pc = p.c_;
        pd = p.d_;
    } else if (data_.inheritScale) {
        // A column's length drops the parent's rotation but also its mirroring, so fx and fy put
        // the flip back. A parent turned by 90 degrees with scale 2 has a = 0, c = 2 and gives pa
        // = 2.
        pa = fx * std::sqrt(p.a_ * p.a_ + p.c_ * p.c_);
        pd = fy * std::sqrt(p.b_ * p.b_ + p.d_ * p.d_);
        pb = pc = 0;
    } else if (data_.inheritRotation) {
        const float l1 = std::sqrt(p.a_ * p.a_ + p.c_ * p.c_), l2 = std::sqrt(p.b_ * p.b_ + p.d_ * p.d_);
        // A parent scaled to zero has no direction to normalise, and dividing would give NaN or
        // infinity. Such an axis falls back to the flipped unit axis. Otherwise a column (0, 3)
        // becomes (0, 1).
        if (l1 > 1e-12f) {
            pa = p.a_ / l1;
            pc = p.c_ / l1;
        } else {
            pa = fx;
            pc = 0;
        }
        if (l2 > 1e-12f) {
            pb = p.b_ / l2;
            pd = p.d_ / l2;
        } else {
            pb = 0;
            pd = fy;
        }
    } else {
        pa = fx;
        pd = fy;
        pb = pc = 0;
    }
    a_ = pa * la + pb * lc;
    b_ = pa * lb + pb * ld;
    c_ = pc * la + pd * lc;
    d_ = pc * lb + pd * ld;
}

float Bone::getWorldRotationX() const { return std::atan2(c_, a_) * kRadDeg; }
// This is the angle of the y axis itself, so an unrotated, unflipped root bone reports 90, not 0.
float Bone::getWorldRotationY() const { return std::atan2(d_, b_) * kRadDeg; }
float Bone::getWorldScaleX() const { return std::sqrt(a_ * a_ + c_ * c_); }
float Bone::getWorldScaleY() const { return std::sqrt(b_ * b_ + d_ * d_); }

Vec2 Bone::localToWorld(const Vec2& l) const { return Vec2(a_ * l.x + b_ * l.y + worldX_, c_ * l.x + d_ * l.y + worldY_); }

Vec2 Bone::worldToLocal(const Vec2& w) const {
    // A bone squashed to zero on one axis has no inverse, so worldToLocal returns a default Vec2
    // instead of dividing by almost nothing.
    const float det = a_ * d_ - b_ * c_;
    if (std::fabs(det) < 1e-12f) return Vec2();
    const float x = w.x - worldX_, y = w.y - worldY_;
    return Vec2((d_ * x - b_ * y) / det, (a_ * y - c_ * x) / det);
}

Skeleton::Skeleton(const SkeletonData& data) : data_(data) {
    // Bones keep pointers to their parents inside this vector. Reserving first prevents a
    // reallocation that would leave those pointers dangling.
    bones_.reserve(data.bones.size());
    for (const BoneData& b : data.bones) bones_.emplace_back(b, b.parent >= 0 ? &bones_[size_t(b.parent)] : nullptr);
    slots_.reserve(data.slots.size());
    for (const SlotData& s : data.slots) slots_.emplace_back(s, bones_[size_t(s.bone)]);
    // Must be sized before the setup pose, which writes the draw order by index.
    drawOrder_.resize(slots_.size());
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    // Bones are built in data order, so an index into the data is also an index into bones_.
    const int i = data_.findBoneIndex(name);
    return i < 0 ? nullptr : &bones_[size_t(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    const int i = data_.findSlotIndex(name);
    return i < 0 ? nullptr : &slots_[size_t(i)];
}

void Skeleton::updateWorldTransform() {
    const float fx = flipX ? -1.f : 1.f, fy = flipY ? -1.f : 1.f;
    for (Bone& b : bones_) b.updateWorldTransform(fx, fy, x, y);
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        drawOrder_[i] = &s;
        s.color = s.getData().color;
        const std::string& n = s.getData().attachmentName;
        // A name found in neither skin leaves the slot empty.
        s.setAttachment(n.empty() ? nullptr : getAttachment(int(i), n));
    }
}

bool Skeleton::setSkin(const std::string& name) {
    if (name.empty()) {
        setSkin(nullptr);
        return true;
    }
    Skin* s = data_.findSkin(name);
    if (!s) return false;
    setSkin(s);
    return true;
}

void Skeleton::setSkin(Skin* skin) {
    // Setting the same skin again changes nothing, so slots emptied by hand stay empty.
    if (skin == skin_) return;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        Attachment* cur = slot.getAttachment();
        if (!cur) {
            // A slot that shows nothing gets its setup attachment from the new skin, when it has one.
            const std::string& n = slot.getData().attachmentName;
            if (skin && !n.empty())
                if (Attachment* a = skin->getAttachment(int(i), n)) slot.setAttachment(a);
            continue;
        }
        if (skin)
            if (Attachment* a = skin->getAttachment(int(i), cur->getName())) {
                slot.setAttachment(a);
                continue;
            }
        // The old skin's attachment goes; the default skin's of that name stands in.
        if (skin_ && skin_->getAttachment(int(i), cur->getName()) == cur) {
            Skin* def = data_.getDefaultSkin();
            slot.setAttachment(def ? def->getAttachment(int(i), cur->getName()) : nullptr);
        }
    }
    // Assigned last because the loop still needs the old skin for its comparison.
    skin_ = skin;
}

Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const {
    if (skin_)
        if (Attachment* a = skin_->getAttachment(slotIndex, name)) return a;
    Skin* def = data_.getDefaultSkin();
    return def ? def->getAttachment(slotIndex, name) : nullptr;
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    const int i = data_.findSlotIndex(slotName);
    if (i < 0) return false;
    if (attachmentName.empty()) {
        slots_[size_t(i)].setAttachment(nullptr);
        return true;
    }
    Attachment* a = getAttachment(i, attachmentName);
    if (!a) return false;
    slots_[size_t(i)].setAttachment(a);
    return true;
}

void Skeleton::computeWorldVertices(const Slot& slot, std::vector<float>& out) const {
    out.clear();
    const Attachment* a = slot.getAttachment();
    if (!a) return;
    if (a->getType() == AttachmentType::Region) {
        out.resize(8);
        static_cast<const RegionAttachment*>(a)->computeWorldVertices(slot.getBone(), out.data());
        return;
    }
    // Every type other than Region is cast to VertexAttachment, so a new type that does not derive
    // from it needs its own branch above.
    const auto* v = static_cast<const VertexAttachment*>(a);
    out.resize(size_t(v->vertexCount) * 2);
    v->computeWorldVertices(*this, slot, out.data());
}

bool Skeleton::getBounds(Rect& out) const {
    // The box starts inside out, so the first vertex replaces all four limits. If minX is still
    // above maxX at the end, no vertex was seen and out is left untouched.
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    std::vector<float> v;
    // Walks the draw order, not slots_, so a slot that a caller took out of it does not count.
    for (const Slot* s : drawOrder_) {
        const Attachment* a = s->getAttachment();
        if (!a || a->getType() == AttachmentType::BoundingBox) continue;
        computeWorldVertices(*s, v);
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            minX = std::min(minX, v[i]);
            maxX = std::max(maxX, v[i]);
            minY = std::min(minY, v[i + 1]);
            maxY = std::max(maxY, v[i + 1]);
        }
    }
    if (minX > maxX) return false;
    out = Rect(minX, minY, maxX - minX, maxY - minY);
    return true;
}

}  // namespace engine
