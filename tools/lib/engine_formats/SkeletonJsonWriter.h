#pragma once
// Writes skeletons in the engine's JSON format ("gd-skeleton" 1, engine/skeleton/FORMAT.md) from a plain
// description with names, and reads that description back (the skeleton compiler's source reader:
// the readable sources in content/skeletons/ use the same format, with region sizes left out).
#include <string>
#include <vector>

namespace tools {

struct SkelBone {
    std::string name, parent;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    bool inheritRotation = true, inheritScale = true;
};

struct SkelSlot {
    std::string name, bone;
    std::string color = "ffffffff";
    std::string attachment;
    std::string blend = "normal";  // normal, additive, multiply, screen
};

struct SkelInfluence {
    std::string bone;
    float x = 0, y = 0, weight = 1;
};

struct SkelAttachment {
    std::string slot, name;
    std::string type = "region";  // region, mesh, boundingbox
    std::string path;             // region and mesh: the atlas region (empty: the name)
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float width = -1, height = -1;  // region: -1 leaves it out (the region's original size)
    std::string color = "ffffffff";
    std::vector<float> vertices;                      // x, y pairs, or
    std::vector<std::vector<SkelInfluence>> weights;  // per vertex
    std::vector<float> uvs;                           // mesh
    std::vector<int> triangles;                       // mesh
};

struct SkelSkin {
    std::string name;
    std::vector<SkelAttachment> attachments;
};

struct SkelEvent {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkelCurve {
    std::string kind = "linear";  // linear, stepped, bezier
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
};

// One key: rotate uses x (the angle); translate, scale and shear x and y; colour and attachment `text`
// (RRGGBBAA or the attachment name, "" for none).
struct SkelKey {
    float time = 0;
    float x = 0, y = 0;
    std::string text;
    SkelCurve curve;
};

struct SkelTimeline {
    std::string target;  // bone or slot
    std::string kind;    // rotate, translate, scale, shear (bones); color, attachment (slots)
    std::vector<SkelKey> keys;
};

struct SkelDrawOrderKey {
    float time = 0;
    std::vector<std::string> order;  // empty: back to the setup order
};

struct SkelEventKey {
    float time = 0;
    std::string name;
    bool hasInt = false, hasFloat = false, hasString = false;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkelAnimation {
    std::string name;
    float duration = 0;  // 0: the last key's time
    std::vector<SkelTimeline> timelines;
    std::vector<SkelDrawOrderKey> drawOrder;
    std::vector<SkelEventKey> events;
};

struct SkeletonSpec {
    std::string name;
    float width = 0, height = 0;
    std::vector<SkelBone> bones;
    std::vector<SkelSlot> slots;
    std::vector<SkelSkin> skins;
    std::vector<SkelEvent> events;
    std::vector<SkelAnimation> animations;
};

std::string writeSkeletonJson(const SkeletonSpec& spec);
// Reads the same format into a description (names are not resolved here: the engine's reader checks
// them). False with a reason on malformed input.
bool readSkeletonSpec(const std::string& json, SkeletonSpec& out, std::string* error = nullptr);

}  // namespace tools
