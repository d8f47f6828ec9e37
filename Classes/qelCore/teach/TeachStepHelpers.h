#pragma once
// The building blocks of the teach step types: the darkening mask, the holes cut into it, the text bubble,
// the finger and their exits, with the tags by which later callbacks find them again.
//
// Rectangles of the teach data are in design units with the origin at the top left; nodes are placed at a
// rectangle's centre converted to the engine's bottom-left origin (fw::Tools::ConvertPointToGL).
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Touch;
}  // namespace engine

namespace fw {

class UITeachLayerBase;

namespace teach {

constexpr int kMaskTag = 10;    // black colour layer, in the clipping node
constexpr int kHoleATag = 11;   // on the stencil
constexpr int kHoleBTag = 12;   // on the stencil
constexpr int kFingerTag = 13;  // on the layer
constexpr int kBubbleTag = 14;  // on the layer

// A point of the teach data (top-left origin) in engine coordinates.
engine::Vec2 toGL(const engine::Vec2& topLeftPoint);
engine::Vec2 rectCentre(const engine::Rect& r);  // top-left origin, as the data
// Whether the touch lies in the rectangle (both in design units, top-left origin).
bool touchInside(const engine::Touch* touch, const engine::Rect& r);

engine::Node* findMask(UITeachLayerBase* layer);
// The mask with that opacity: the one already there, or a new black colour layer in the clipping node.
engine::Node* makeMask(UITeachLayerBase* layer, int opacity);
// A hole picture scaled to fill the rectangle, on the stencil at the rectangle's centre; the enter action
// runs on it when >= 0.
engine::Node* makeHole(UITeachLayerBase* layer, const std::string& picture, const engine::Rect& rect, int tag,
                       int enterAction);
// The bubble of fields first .. first + 8 of the step: mode (1 = show), text, rectangle, frame picture,
// cap-inset origin, cap-inset size, margin, rich-text size value, enter action. Null when not shown.
engine::Node* makeBubble(UITeachLayerBase* layer, int teach, int step, int first);
// The finger animation (UI animation id, action index) at an engine point; null unless both are >= 0.
engine::Node* makeFinger(UITeachLayerBase* layer, const std::vector<int32_t>& animation,
                         const engine::Vec2& at, int enterAction);
// Takes the tagged child of parent out: tag -1 at once, then removed at the next tick (exit action < 0) or
// at the end of its exit action. Nothing when there is no such child.
void exitNode(engine::Node* parent, int tag, int exitAction);
// Runs the action on the mask followed by then(); false (nothing run) when there is no mask or the action
// is unknown.
bool runMaskAction(UITeachLayerBase* layer, int action, std::function<void()> then);
// A tap at an engine point through the engine's touch entry: began now, ended at the next tick.
void injectTap(const engine::Vec2& point);

}  // namespace teach

// Registers the framework's step types 0-4 with fw::TeachManager, in the order 0, 1, 2, 4, 3.
void registerUIDefaultTeachType();

}  // namespace fw
