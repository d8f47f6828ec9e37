#pragma once
// The shared, read-only description of a skeleton: bones, slots, skins with their attachments, events
// and animations made of timelines. One SkeletonData serves any number of Skeleton instances; it is
// read from the JSON format of engine/skeleton/FORMAT.md by readSkeletonJson (SkeletonJson.h).
//
// Space and angles: skeleton space is y up; angles are degrees, counter-clockwise positive.
//
// Timelines: a pose timeline (bone rotate / translate / scale / shear, slot colour, slot attachment,
// draw order) sets part of the pose for an animation time, mixed in with a weight. An event timeline
// and any custom timeline (CustomTimeline: a caller's own kind, appended with SkeletalAnimation::addTimeline)
// are instead handed each window of animation time the playing track entry went through.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/skeleton/SkeletonAtlas.h"

namespace engine {

class Bone;
class Skeleton;
class Slot;

enum class SlotBlendMode : uint8_t { Normal, Additive, Multiply, Screen };

struct SkeletonColor {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const SkeletonColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;  // always an earlier bone
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    bool inheritRotation = true, inheritScale = true;
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    SkeletonColor color;
    std::string attachmentName;  // empty: no attachment in the setup pose
    SlotBlendMode blend = SlotBlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// An event as it fires: the values of the key (the event's defaults where the key gives none).
struct SkeletonEvent {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// ---- Attachments ----

enum class AttachmentType : uint8_t { Region, Mesh, BoundingBox };

class Attachment {
public:
    virtual ~Attachment() = default;
    AttachmentType getType() const { return type_; }
    const std::string& getName() const { return name_; }

protected:
    Attachment(AttachmentType t, std::string name) : type_(t), name_(std::move(name)) {}

private:
    AttachmentType type_;
    std::string name_;
};

// Attachments made of vertices that follow one bone (the slot's) or several bones with weights.
class VertexAttachment : public Attachment {
public:
    // Unweighted: `bones` is empty and `vertices` holds x, y per vertex in the slot bone's space.
    // Weighted: `bones` holds, per vertex, the influence count and then that many bone indices;
    // `vertices` holds x, y, weight per influence (x, y in that bone's space).
    std::vector<int> bones;
    std::vector<float> vertices;
    int vertexCount = 0;

    // Writes vertexCount x, y pairs in skeleton space.
    void computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const;

protected:
    using Attachment::Attachment;
};

// A textured rectangle placed in the slot bone's space.
class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string name) : Attachment(AttachmentType::Region, std::move(name)) {}
    std::string path;  // the atlas region
    const AtlasRegion* region = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    SkeletonColor color;
    // Corners in bone space and their texture coordinates: bottom-left, top-left, top-right, bottom-right.
    float offset[8] = {};
    float uvs[8] = {};

    // Recomputes offset[] and uvs[] from the fields above and the region.
    void update();
    void computeWorldVertices(const Bone& bone, float* out8) const;
};

// Textured triangles; texture coordinates are given relative to the region (0..1, v down).
class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(AttachmentType::Mesh, std::move(name)) {}
    std::string path;
    const AtlasRegion* region = nullptr;
    std::vector<float> regionUVs;  // 2 per vertex
    std::vector<float> uvs;        // in the page, filled by update()
    std::vector<uint16_t> triangles;
    SkeletonColor color;
    void update();
};

// A polygon for hit tests and collisions; not drawn.
class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : VertexAttachment(AttachmentType::BoundingBox, std::move(name)) {}
};

class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& getName() const { return name_; }
    // Replaces an attachment of the same slot and name.
    void addAttachment(int slot, const std::string& name, std::unique_ptr<Attachment> a);
    Attachment* getAttachment(int slot, const std::string& name) const;
    const std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>>& getAttachments() const {
        return attachments_;
    }

private:
    std::string name_;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> attachments_;
};

// ---- Timelines ----

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

// Eases a fraction 0..1 by the cubic Bezier from (0, 0) to (1, 1) with the control points (cx1, cy1),
// (cx2, cy2) (control x values are kept inside 0..1).
float bezierCurve(float cx1, float cy1, float cx2, float cy2, float fraction);

// One update's window of animation time for the timelines that are handed windows (custom kinds).
struct TimeWindow {
    float previousTime = -1;  // -1 on the entry's first update (the window then includes the start)
    float currentTime = 0;
    float start = 0, end = 0;  // the entry's animation start and end: one pass
    // Pass boundaries the update crossed (a looping entry; 0 otherwise): 1 is one wrap; 2 or more means
    // whole passes lay in between, so every time of the pass was gone through.
    int wraps = 0;
    bool backward = false;  // the entry's time went down (a negative time scale)
};

class Timeline {
public:
    virtual ~Timeline() = default;
    // Poses the skeleton for the animation time with the weight alpha (0..1). Nothing for event and
    // custom timelines.
    virtual void pose(Skeleton& skeleton, float time, float alpha) const {}
    // Hands over a window of animation time that the playing entry went through. A custom timeline gets
    // one call per update of the entry: (previousTime, currentTime], previousTime -1 on the entry's
    // first update; a wrap of a looping animation shows as currentTime < previousTime (and so does a
    // backward step of a negative time scale; fireWindow tells the two apart). The event timeline is
    // handed windows that never wrap, one per pass (see EventTimeline), and adds their events to `events`.
    virtual void fire(float previousTime, float currentTime, std::vector<SkeletonEvent>& events) {}
    // The same window with what the two times alone cannot say (see TimeWindow); by default fire().
    virtual void fireWindow(const TimeWindow& w, std::vector<SkeletonEvent>& events) {
        fire(w.previousTime, w.currentTime, events);
    }
    // Pose timelines that set the same property have the same id (kind << 24 | bone or slot index).
    virtual int getPropertyId() const = 0;
    // A pose part that switches rather than blends (attachments, draw order).
    virtual bool isDiscrete() const { return false; }
    // True for event and custom timelines (fire() does their work).
    virtual bool firesWindows() const { return false; }
    // The time of the last key.
    virtual float getLastTime() const = 0;
};

// The base of a caller's own timeline kind: applyWindow() gets every window of animation time of the
// entry that plays its animation (by default it hands the two times to apply(), as fire() describes).
class CustomTimeline : public Timeline {
public:
    virtual void apply(float previousTime, float currentTime) {}
    virtual void applyWindow(const TimeWindow& w) { apply(w.previousTime, w.currentTime); }
    void fire(float previousTime, float currentTime, std::vector<SkeletonEvent>&) override {
        apply(previousTime, currentTime);
    }
    void fireWindow(const TimeWindow& w, std::vector<SkeletonEvent>&) override { applyWindow(w); }
    bool firesWindows() const override { return true; }
    float getLastTime() const override { return 0; }
};

// Keys with values and a curve from each key to the next.
class CurveTimeline : public Timeline {
public:
    CurveTimeline(int valuesPerKey, size_t keyCount);
    size_t getKeyCount() const { return times_.size(); }
    float getKeyTime(size_t key) const { return times_[key]; }
    void setKey(size_t key, float time, const float* values);
    void setCurve(size_t key, CurveType type, float cx1 = 0, float cy1 = 0, float cx2 = 1, float cy2 = 1);
    float getLastTime() const override { return times_.empty() ? 0 : times_.back(); }
    // The values at `time` (false before the first key: the setup pose holds there).
    bool valuesAt(float time, float* out) const;

protected:
    int stride_;
    std::vector<float> times_;
    std::vector<float> values_;
    std::vector<CurveType> curves_;
    std::vector<float> bezier_;   // 4 per key
    std::vector<float> samples_;  // per key kBezierSamples + 1 values of x(t) at t = i / kBezierSamples
    static constexpr int kBezierSamples = 16;
};

class BoneTimeline : public CurveTimeline {
public:
    enum Kind { Rotate = 0, Translate = 1, Scale = 2, Shear = 3 };
    BoneTimeline(Kind kind, int bone, size_t keyCount)
        : CurveTimeline(kind == Rotate ? 1 : 2, keyCount), kind_(kind), bone_(bone) {}
    void pose(Skeleton& skeleton, float time, float alpha) const override;
    int getPropertyId() const override { return int(kind_) << 24 | bone_; }
    Kind getKind() const { return kind_; }
    int getBone() const { return bone_; }

private:
    Kind kind_;
    int bone_;
};

class ColorTimeline : public CurveTimeline {
public:
    ColorTimeline(int slot, size_t keyCount) : CurveTimeline(4, keyCount), slot_(slot) {}
    void pose(Skeleton& skeleton, float time, float alpha) const override;
    int getPropertyId() const override { return 4 << 24 | slot_; }

private:
    int slot_;
};

class AttachmentTimeline : public Timeline {
public:
    AttachmentTimeline(int slot, size_t keyCount) : slot_(slot), times_(keyCount), names_(keyCount) {}
    void setKey(size_t key, float time, std::string attachmentName);
    void pose(Skeleton& skeleton, float time, float alpha) const override;
    int getPropertyId() const override { return 5 << 24 | slot_; }
    bool isDiscrete() const override { return true; }
    float getLastTime() const override { return times_.empty() ? 0 : times_.back(); }

private:
    int slot_;
    std::vector<float> times_;
    std::vector<std::string> names_;  // empty: no attachment
};

class DrawOrderTimeline : public Timeline {
public:
    explicit DrawOrderTimeline(size_t keyCount) : times_(keyCount), orders_(keyCount) {}
    // An empty order returns to the setup order; otherwise a permutation of the slot indices, back first.
    void setKey(size_t key, float time, std::vector<int> order);
    void pose(Skeleton& skeleton, float time, float alpha) const override;
    int getPropertyId() const override { return 6 << 24; }
    bool isDiscrete() const override { return true; }
    float getLastTime() const override { return times_.empty() ? 0 : times_.back(); }

private:
    std::vector<float> times_;
    std::vector<std::vector<int>> orders_;
};

class EventTimeline : public Timeline {
public:
    // Windows: forward (previousTime, currentTime], or backward [currentTime, previousTime) when
    // currentTime < previousTime.
    explicit EventTimeline(size_t keyCount) : events_(keyCount) {}
    void setKey(size_t key, SkeletonEvent event);  // keys in time order
    void fire(float previousTime, float currentTime, std::vector<SkeletonEvent>& events) override;
    bool firesWindows() const override { return true; }
    int getPropertyId() const override { return 7 << 24; }
    float getLastTime() const override { return events_.empty() ? 0 : events_.back().time; }
    const std::vector<SkeletonEvent>& getEvents() const { return events_; }

private:
    std::vector<SkeletonEvent> events_;
};

class SkeletalAnimation {
public:
    SkeletalAnimation(std::string name, float duration) : name_(std::move(name)), duration_(duration) {}
    const std::string& getName() const { return name_; }
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d < 0 ? 0 : d; }
    // Appends a timeline (pose, event or custom); the animation owns it.
    void addTimeline(std::unique_ptr<Timeline> t);
    const std::vector<std::unique_ptr<Timeline>>& getTimelines() const { return timelines_; }
    // The same, sorted by what they do.
    const std::vector<Timeline*>& getPoseTimelines() const { return pose_; }
    const std::vector<EventTimeline*>& getEventTimelines() const { return events_; }
    const std::vector<Timeline*>& getWindowTimelines() const { return windows_; }  // custom kinds
    // Whether a pose timeline of the animation sets that property.
    bool hasProperty(int propertyId) const;
    // The properties its pose timelines set, sorted.
    const std::vector<int>& getProperties() const { return properties_; }

private:
    std::string name_;
    float duration_;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    std::vector<int> properties_;  // sorted
    std::vector<Timeline*> pose_, windows_;
    std::vector<EventTimeline*> events_;
};

class SkeletonData {
public:
    std::string name;
    float width = 0, height = 0;  // the size the author gave (0 when none)
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;  // the first one named "default" is the default skin
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<SkeletalAnimation>> animations;
    // The atlas that the attachments' regions point into (kept alive with the data).
    std::shared_ptr<const SkeletonAtlas> atlas;

    const BoneData* findBone(const std::string& n) const;
    int findBoneIndex(const std::string& n) const;
    const SlotData* findSlot(const std::string& n) const;
    int findSlotIndex(const std::string& n) const;
    Skin* findSkin(const std::string& n) const;
    Skin* getDefaultSkin() const;
    const EventData* findEvent(const std::string& n) const;
    SkeletalAnimation* findAnimation(const std::string& n) const;
};

}  // namespace engine
