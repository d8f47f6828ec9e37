/*
 * Asks by dynamic_cast whether a node also implements FrameDisplay or Flippable, so that actions
 * can work with a plain Node pointer; a node without the interface yields false or an empty
 * reference.
 */
#include "engine/actions/ActionTargets.h"

#include "engine/core/Node.h"

namespace engine {
namespace targets {

bool showFrame(Node* node, Ref* frame) {
    if (!node || !frame) return false;
    auto* d = dynamic_cast<FrameDisplay*>(node);
    // A refused frame leaves the node's present one in place.
    if (!d || !d->acceptsFrame(frame)) return false;
    d->setDisplayFrame(frame);
    return true;
}

RefPtr<Ref> currentFrame(Node* node) {
    if (auto* d = dynamic_cast<FrameDisplay*>(node)) return RefPtr<Ref>(d->getDisplayFrame());
    return RefPtr<Ref>();
}

bool setFlipped(Node* node, bool xAxis, bool on) {
    if (auto* f = dynamic_cast<Flippable*>(node)) {
        if (xAxis)
            f->setFlippedX(on);
        else
            f->setFlippedY(on);
        return true;
    }
    return false;
}

}  // namespace targets
}  // namespace engine
