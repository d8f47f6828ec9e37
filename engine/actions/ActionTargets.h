#pragma once
// Small interfaces that some actions need of their target, for node classes that have the feature
// (sprites; the actions know no node class above the core): frame animation shows frames, the flip actions mirror the picture.
#include "engine/base/Ref.h"

namespace engine {

// A node that shows one frame at a time (a sprite with sprite frames). Frames are Refs of the node's
// own frame class; the animation hands back what it was given.
class FrameDisplay {
public:
    virtual ~FrameDisplay() = default;
    // Whether the node can show that frame (a frame of its class).
    virtual bool acceptsFrame(Ref* frame) const { return frame != nullptr; }
    virtual void setDisplayFrame(Ref* frame) = 0;
    // The frame shown now (for restoring after an animation), or null.
    virtual Ref* getDisplayFrame() const = 0;
};

class Flippable {
public:
    virtual ~Flippable() = default;
    virtual void setFlippedX(bool on) = 0;
    virtual void setFlippedY(bool on) = 0;
    virtual bool isFlippedX() const = 0;
    virtual bool isFlippedY() const = 0;
};

class Node;

// What the actions call: the interfaces above (the engine's Sprite has both, with SpriteFrame frames).
// False when the node has no such interface or does not take the frame.
namespace targets {
bool showFrame(Node* node, Ref* frame);
// The frame shown now (null when unknown); the caller keeps the reference it is given.
RefPtr<Ref> currentFrame(Node* node);
bool setFlipped(Node* node, bool xAxis, bool on);
}  // namespace targets

}  // namespace engine
