#include "engine/actions/ActionTargets.h"

#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"

namespace engine {
namespace targets {

bool showFrame(Node* node, Ref* frame) {
    if (!node || !frame) return false;
    if (auto* d = dynamic_cast<FrameDisplay*>(node)) {
        d->setDisplayFrame(frame);
        return true;
    }
    auto* s = dynamic_cast<Sprite*>(node);
    auto* f = dynamic_cast<SpriteFrame*>(frame);
    if (!s || !f) return false;
    s->setSpriteFrame(f);
    return true;
}

RefPtr<Ref> currentFrame(Node* node) {
    if (auto* d = dynamic_cast<FrameDisplay*>(node)) return RefPtr<Ref>(d->getDisplayFrame());
    if (auto* s = dynamic_cast<Sprite*>(node)) return RefPtr<Ref>(s->getSpriteFrame());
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
    if (auto* s = dynamic_cast<Sprite*>(node)) {
        if (xAxis)
            s->setFlippedX(on);
        else
            s->setFlippedY(on);
        return true;
    }
    return false;
}

}  // namespace targets
}  // namespace engine
