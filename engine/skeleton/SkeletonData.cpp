/*
 * Evaluates the animated parts of a skeleton. Attachments turn their setup geometry into
 * skeleton-space vertices and atlas texture coordinates, and timelines turn an animation time into
 * bone, slot and draw order changes. A pose timeline finds its key with keyBefore, falls back to
 * the setup pose before the first key, and, unless it is discrete, moves the current value towards
 * the target by alpha, so the order in which timelines run affects the result. Curve timelines get
 * their numbers from valuesAt, which eases between two keys through a table prepared by setCurve.
 * Events are picked by time window instead, and all key searches need times in ascending order.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace engine {
namespace {

constexpr float kDegRad = 3.14159265358979323846f / 180.f;

// Angle difference in -180..180.
float wrapDegrees(float d) {
    // fmod keeps the sign of d and leaves it strictly inside -360..360, so one correction is
    // enough: 350 becomes -10 and -190 becomes 170.
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    else if (d < -180.f) d += 360.f;
    return d;
}

// Index of the last key whose time is not after `time` (times sorted); -1 before the first.
long keyBefore(const std::vector<float>& times, float time) {
    // upper_bound skips every key at exactly `time`, so among keys with equal times the last one
    // wins: times 0, 1, 1 at time 1 give index 2.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return long(it - times.begin()) - 1;
}

}  // namespace

// ---- Attachments ----

void VertexAttachment::computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const {
    // An empty `bones` means unweighted, and then every vertex follows the slot's bone. `out`
    // needs room for 2 * vertexCount floats in both branches.
    if (bones.empty()) {
        const Bone& b = slot.getBone();
        for (int i = 0; i < vertexCount; ++i) {
            const float vx = vertices[size_t(i) * 2], vy = vertices[size_t(i) * 2 + 1];
            out[i * 2] = vx * b.getA() + vy * b.getB() + b.getWorldX();
            out[i * 2 + 1] = vx * b.getC() + vy * b.getD() + b.getWorldY();
        }
        return;
    }
    const std::vector<Bone>& all = skeleton.getBones();
    // bi walks the counts and bone indices, vi the x, y, weight triples, and they advance at
    // different rates. With bones {2, 0, 3, 1, 0} the first vertex uses bones 0 and 3 and six
    // floats, the second uses bone 0 and three floats.
    size_t bi = 0, vi = 0;
    for (int i = 0; i < vertexCount; ++i) {
        float wx = 0, wy = 0;
        const int n = bones[bi++];
        for (int k = 0; k < n; ++k) {
            const Bone& b = all[size_t(bones[bi++])];
            const float vx = vertices[vi], vy = vertices[vi + 1], w = vertices[vi + 2];
            vi += 3;
            // Each influence contributes the full world position times its weight. The weights are
            // not divided by their sum, so a vertex keeps its place only if they add up to 1.
            wx += (vx * b.getA() + vy * b.getB() + b.getWorldX()) * w;
            wy += (vx * b.getC() + vy * b.getD() + b.getWorldY()) * w;
        }
        out[i * 2] = wx;
        out[i * 2 + 1] = wy;
    }
}

void RegionAttachment::update() {
    // The drawn rectangle is the trimmed picture inside the original size, scaled to width x height.
    float left = -width / 2, bottom = -height / 2, w = width, h = height;
    if (region && region->originalWidth > 0 && region->originalHeight > 0) {
        // Offsets and picture size are in original pixels, so they shrink with the attachment.
        // With width 100, originalWidth 200, offsetX 20 and a picture 120 wide, sx is 0.5, left is
        // -50 + 10 = -40 and w is 60.
        const float sx = width / region->originalWidth, sy = height / region->originalHeight;
        left += region->offsetX * sx;
        bottom += region->offsetY * sy;
        w = float(region->pictureWidth()) * sx;
        h = float(region->pictureHeight()) * sy;
    }
    const float right = left + w, top = bottom + h;
    const float cs = std::cos(rotation * kDegRad), sn = std::sin(rotation * kDegRad);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 4; ++i) {
        // The order is scale, rotate, then move by x, y. Scaling after the rotation would skew the
        // rectangle whenever scaleX and scaleY differ.
        const float px = corners[i * 2] * scaleX, py = corners[i * 2 + 1] * scaleY;
        offset[i * 2] = px * cs - py * sn + x;
        offset[i * 2 + 1] = px * sn + py * cs + y;
    }
    if (!region) {
        std::fill(uvs, uvs + 8, 0.f);
        return;
    }
    const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    if (region->rotated) {
        // Stored turned clockwise: the picture's bottom-left sits at the stored top-left.
        const float r[8] = {u, v, u2, v, u2, v2, u, v2};
        std::copy(r, r + 8, uvs);
    } else {
        // v grows downwards in the page, so the bottom corners take v2 and the top corners v.
        const float r[8] = {u, v2, u, v, u2, v, u2, v2};
        std::copy(r, r + 8, uvs);
    }
}

// Needs offset[] from update(); after a change to the placement fields or the region, the corners
// stay as they were until update() runs again.
void RegionAttachment::computeWorldVertices(const Bone& b, float* out) const {
    for (int i = 0; i < 4; ++i) {
        const float ox = offset[i * 2], oy = offset[i * 2 + 1];
        out[i * 2] = ox * b.getA() + oy * b.getB() + b.getWorldX();
        out[i * 2 + 1] = ox * b.getC() + oy * b.getD() + b.getWorldY();
    }
}

void MeshAttachment::update() {
    uvs.resize(regionUVs.size());
    if (!region) {
        std::fill(uvs.begin(), uvs.end(), 0.f);
        return;
    }
    const float u = region->u, v = region->v, du = region->u2 - u, dv = region->v2 - v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        const float px = regionUVs[i], py = regionUVs[i + 1];
        if (region->rotated) {
            // Matches the turned corners of RegionAttachment::update(): the picture's bottom-left,
            // px 0 and py 1, lands on (u, v), and its top-left, px 0 and py 0, on (u2, v).
            uvs[i] = u + (1 - py) * du;
            uvs[i + 1] = v + px * dv;
        } else {
            uvs[i] = u + px * du;
            uvs[i + 1] = v + py * dv;
        }
    }
}

void Skin::addAttachment(int slot, const std::string& name, std::unique_ptr<Attachment> a) {
    // Replacing an entry destroys the old attachment, so pointers got earlier from getAttachment()
    // for that slot and name dangle.
    attachments_[std::make_pair(slot, name)] = std::move(a);
}

Attachment* Skin::getAttachment(int slot, const std::string& name) const {
    auto it = attachments_.find(std::make_pair(slot, name));
    return it == attachments_.end() ? nullptr : it->second.get();
}

// ---- Curves ----

namespace {

// One coordinate of a cubic Bezier whose end points are 0 and 1; the term of the first end point
// is zero and drops out. With p1 = 1/3 and p2 = 2/3 the result is t itself.
float cubic(float p1, float p2, float t) {
    const float mt = 1 - t;
    return 3 * mt * mt * t * p1 + 3 * mt * t * t * p2 + t * t * t;
}

// The derivative of cubic() by t, needed for the Newton steps in valuesAt().
float cubicSlope(float p1, float p2, float t) {
    const float mt = 1 - t;
    return 3 * mt * mt * p1 + 6 * mt * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

}  // namespace

float bezierCurve(float cx1, float cy1, float cx2, float cy2, float fraction) {
    if (fraction <= 0) return 0;
    if (fraction >= 1) return 1;
    cx1 = std::min(1.f, std::max(0.f, cx1));
    cx2 = std::min(1.f, std::max(0.f, cx2));
    // x(t) is monotonic for control x inside 0..1: find t with x(t) = fraction by bisection.
    float lo = 0, hi = 1;
    // The wanted t stays between lo and hi while each round halves the interval, so 24 rounds
    // narrow it to 2^-24.
    for (int i = 0; i < 24; ++i) {
        const float t = (lo + hi) / 2;
        if (cubic(cx1, cx2, t) < fraction) lo = t;
        else hi = t;
    }
    return cubic(cy1, cy2, (lo + hi) / 2);
}

CurveTimeline::CurveTimeline(int valuesPerKey, size_t keyCount)
    : stride_(valuesPerKey),
      times_(keyCount),
      values_(keyCount * size_t(valuesPerKey)),
      curves_(keyCount, CurveType::Linear),
      bezier_(keyCount * 4) {}

// Reads stride_ floats from `values`. The key count is fixed by the constructor, so `key` must be
// below it, and times must not fall from key to key or keyBefore() fails.
void CurveTimeline::setKey(size_t key, float time, const float* values) {
    times_[key] = time;
    std::copy(values, values + stride_, values_.begin() + long(key * size_t(stride_)));
}

void CurveTimeline::setCurve(size_t key, CurveType type, float cx1, float cy1, float cx2, float cy2) {
    curves_[key] = type;
    float* b = &bezier_[key * 4];
    b[0] = std::min(1.f, std::max(0.f, cx1));
    b[1] = cy1;
    b[2] = std::min(1.f, std::max(0.f, cx2));
    b[3] = cy2;
    if (type != CurveType::Bezier) return;
    // x(t) sampled, so that evaluating needs only a short search and two Newton steps.
    if (samples_.empty()) samples_.resize(times_.size() * size_t(kBezierSamples + 1));
    float* x = &samples_[key * size_t(kBezierSamples + 1)];
    for (int i = 0; i <= kBezierSamples; ++i) x[i] = cubic(b[0], b[2], float(i) / kBezierSamples);
}

// When it returns false, `out` is untouched and the caller must supply the setup values itself.
bool CurveTimeline::valuesAt(float time, float* out) const {
    const long k = keyBefore(times_, time);
    if (k < 0) return false;
    const size_t i = size_t(k);
    const float* a = &values_[i * size_t(stride_)];
    // From the last key on there is no next key to blend with, so its values hold, as they do
    // along a stepped curve.
    if (i + 1 >= times_.size() || curves_[i] == CurveType::Stepped) {
        std::copy(a, a + stride_, out);
        return true;
    }
    const float* b = &values_[(i + 1) * size_t(stride_)];
    const float span = times_[i + 1] - times_[i];
    float f = span > 0 ? (time - times_[i]) / span : 1.f;
    if (curves_[i] == CurveType::Bezier && f > 0 && f < 1) {
        const float* c = &bezier_[i * 4];
        const float* x = &samples_[i * size_t(kBezierSamples + 1)];
        // Finds the table cell that holds f and interpolates inside it for a first guess of t. If
        // x(t) equals t, f = 0.5 stops at k = 8 and gives t = 8 / 16 = 0.5.
        int k = 0;
        while (k < kBezierSamples - 1 && x[k + 1] <= f) ++k;
        const float span = x[k + 1] - x[k];
        float t = (float(k) + (span > 0 ? (f - x[k]) / span : 0.f)) / kBezierSamples;
        for (int n = 0; n < 2; ++n) {
            const float slope = cubicSlope(c[0], c[2], t);
            // Dividing by a slope near zero would throw t far off, so a flat spot keeps the guess
            // it has.
            if (slope < 1e-4f) break;
            t = std::min(1.f, std::max(0.f, t - (cubic(c[0], c[2], t) - f) / slope));
        }
        f = cubic(c[1], c[3], t);
    }
    // f may leave 0..1 when a control y does, which overshoots the keys: from 10 to 20 with f =
    // 1.2 gives 22.
    for (int j = 0; j < stride_; ++j) out[j] = a[j] + (b[j] - a[j]) * f;
    return true;
}

void BoneTimeline::pose(Skeleton& skeleton, float time, float alpha) const {
    Bone& bone = skeleton.getBones()[size_t(bone_)];
    const BoneData& d = bone.getData();
    float v[2] = {0, 0};
    const bool keyed = valuesAt(time, v);
    switch (kind_) {
        case Rotate: {
            // Keys are relative to the setup pose: offsets for rotate, translate and shear,
            // factors for scale. A setup scale of 2 with a key of 1.5 aims at 3.
            const float target = d.rotation + (keyed ? v[0] : 0.f);
            // Turning by the wrapped difference takes the short way round: from 170 to a target of
            // -170 the difference is 20, so alpha 0.5 gives 180 and not 0.
            bone.rotation += wrapDegrees(target - bone.rotation) * alpha;
            break;
        }
        case Translate: {
            const float tx = d.x + (keyed ? v[0] : 0.f), ty = d.y + (keyed ? v[1] : 0.f);
            bone.x += (tx - bone.x) * alpha;
            bone.y += (ty - bone.y) * alpha;
            break;
        }
        case Scale: {
            const float tx = d.scaleX * (keyed ? v[0] : 1.f), ty = d.scaleY * (keyed ? v[1] : 1.f);
            bone.scaleX += (tx - bone.scaleX) * alpha;
            bone.scaleY += (ty - bone.scaleY) * alpha;
            break;
        }
        case Shear: {
            const float tx = d.shearX + (keyed ? v[0] : 0.f), ty = d.shearY + (keyed ? v[1] : 0.f);
            bone.shearX += wrapDegrees(tx - bone.shearX) * alpha;
            bone.shearY += wrapDegrees(ty - bone.shearY) * alpha;
            break;
        }
    }
}

void ColorTimeline::pose(Skeleton& skeleton, float time, float alpha) const {
    Slot& slot = skeleton.getSlots()[size_t(slot_)];
    float v[4];
    if (!valuesAt(time, v)) {
        // Colour keys are absolute and replace the setup colour, unlike bone keys, which add to or
        // multiply the setup values.
        const SkeletonColor& s = slot.getData().color;
        v[0] = s.r;
        v[1] = s.g;
        v[2] = s.b;
        v[3] = s.a;
    }
    SkeletonColor& c = slot.color;
    c.r += (v[0] - c.r) * alpha;
    c.g += (v[1] - c.g) * alpha;
    c.b += (v[2] - c.b) * alpha;
    c.a += (v[3] - c.a) * alpha;
}

void AttachmentTimeline::setKey(size_t key, float time, std::string attachmentName) {
    times_[key] = time;
    names_[key] = std::move(attachmentName);
}

void AttachmentTimeline::pose(Skeleton& skeleton, float time, float) const {
    const long k = keyBefore(times_, time);
    Slot& slot = skeleton.getSlots()[size_t(slot_)];
    // Alpha is ignored, since an attachment cannot be blended. Before the first key the slot's
    // setup attachment applies, and an empty name clears the slot.
    const std::string& name = k < 0 ? slot.getData().attachmentName : names_[size_t(k)];
    slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slot_, name));
}

void DrawOrderTimeline::setKey(size_t key, float time, std::vector<int> order) {
    times_[key] = time;
    orders_[key] = std::move(order);
}

void DrawOrderTimeline::pose(Skeleton& skeleton, float time, float) const {
    const long k = keyBefore(times_, time);
    std::vector<Slot*>& order = skeleton.getDrawOrder();
    std::vector<Slot>& slots = skeleton.getSlots();
    if (k < 0 || orders_[size_t(k)].empty()) {
        // The draw order points into the skeleton's own slot vector and must already have an entry
        // for each slot, because only existing entries are overwritten.
        for (size_t i = 0; i < slots.size(); ++i) order[i] = &slots[i];
        return;
    }
    const std::vector<int>& o = orders_[size_t(k)];
    for (size_t i = 0; i < o.size() && i < order.size(); ++i) order[i] = &slots[size_t(o[i])];
}

void EventTimeline::setKey(size_t key, SkeletonEvent event) { events_[key] = std::move(event); }

void EventTimeline::fire(float previousTime, float currentTime, std::vector<SkeletonEvent>& out) {
    // Forward windows are (previous, current]; a backward one (previous > current, from a negative time
    // scale of a non-looping entry) is [current, previous). Wraps are split by the caller.
    if (currentTime >= previousTime) {
        // Leaving out previousTime keeps an event on the border of two windows from firing twice.
        // With events at 0, 0.5 and 1, the window -1 to 0.5 fires the first two and 0.5 to 1 fires
        // only the last.
        auto it = std::upper_bound(events_.begin(), events_.end(), previousTime,
                                   [](float t, const SkeletonEvent& e) { return t < e.time; });
        for (; it != events_.end() && it->time <= currentTime; ++it) out.push_back(*it);
    } else {
        auto it = std::lower_bound(events_.begin(), events_.end(), previousTime,
                                   [](const SkeletonEvent& e, float t) { return e.time < t; });
        // Walks down from previousTime, so events come out latest first; one exactly at
        // currentTime still fires.
        while (it != events_.begin()) {
            --it;
            if (it->time < currentTime) break;
            out.push_back(*it);
        }
    }
}

void SkeletalAnimation::addTimeline(std::unique_ptr<Timeline> t) {
    if (!t) return;
    // Must be tested before firesWindows(), which is true for event timelines too. The raw
    // pointers are taken before `t` is moved and stay valid, as the move leaves the timeline
    // object where it is.
    if (auto* e = dynamic_cast<EventTimeline*>(t.get())) {
        events_.push_back(e);
    } else if (t->firesWindows()) {
        windows_.push_back(t.get());
    } else {
        pose_.push_back(t.get());
        const int id = t->getPropertyId();
        auto it = std::lower_bound(properties_.begin(), properties_.end(), id);
        // Keeps the ids sorted and free of duplicates, which the binary search in hasProperty()
        // depends on.
        if (it == properties_.end() || *it != id) properties_.insert(it, id);
    }
    timelines_.push_back(std::move(t));
}

bool SkeletalAnimation::hasProperty(int id) const { return std::binary_search(properties_.begin(), properties_.end(), id); }

// ---- Lookups ----

const BoneData* SkeletonData::findBone(const std::string& n) const {
    const int i = findBoneIndex(n);
    // The stored index is used as a position, so each bone's `index` must equal its place in
    // `bones`; slots follow the same rule.
    return i < 0 ? nullptr : &bones[size_t(i)];
}

int SkeletonData::findBoneIndex(const std::string& n) const {
    for (const BoneData& b : bones)
        if (b.name == n) return b.index;
    return -1;
}

const SlotData* SkeletonData::findSlot(const std::string& n) const {
    const int i = findSlotIndex(n);
    return i < 0 ? nullptr : &slots[size_t(i)];
}

int SkeletonData::findSlotIndex(const std::string& n) const {
    for (const SlotData& s : slots)
        if (s.name == n) return s.index;
    return -1;
}

Skin* SkeletonData::findSkin(const std::string& n) const {
    for (const auto& s : skins)
        if (s->getName() == n) return s.get();
    return nullptr;
}

Skin* SkeletonData::getDefaultSkin() const { return findSkin("default"); }

const EventData* SkeletonData::findEvent(const std::string& n) const {
    for (const auto& e : events)
        if (e->name == n) return e.get();
    return nullptr;
}

SkeletalAnimation* SkeletonData::findAnimation(const std::string& n) const {
    for (const auto& a : animations)
        if (a->getName() == n) return a.get();
    return nullptr;
}

}  // namespace engine
