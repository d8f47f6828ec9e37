/*
 * Keeps a stencil node beside the ordinary children and uses its drawing as a mask for them. The
 * stencil is not in children_, so each lifecycle callback is passed on to it by hand, and
 * setStencil() brings a swapped stencil into step with a running node. visit() brackets the work:
 * beginClip, stencil, clipContent, then content, then endClip.
 */
#include "engine/nodes/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace engine {

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
}

ClippingNode* ClippingNode::create() { return createNode<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = create();
    c->setStencil(stencil);
    return c;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    // Takes a reference to the new stencil before the old one gets its exit callbacks and is
    // released, in case the old one was what kept it alive.
    RefPtr<Node> incoming(stencil);
    if (stencil_ && stencil_->isRunning()) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = std::move(incoming);
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    // The stencil leaves before its owner, the reverse of onEnter().
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    if (!stencil_ || !stencil_->isVisible()) {
        // Nothing to clip with: an inverted clip hides nothing, a plain one draws as a plain node
        // (a clip box without a stencil picture shows its children).
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The stencil and the children are visited with the same modelView_ and flags, so the mask
    // moves with the content.
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    renderer.beginClip(inverted_, alphaThreshold_, "clip");
    stencil_->visit(renderer, modelView_, flags);
    renderer.clipContent();
    sortAllChildren();
    size_t i = 0;
    // Stops at the first child with a z-order of 0 or more and keeps i, so the second loop resumes
    // there after draw(). Null entries are stepped over.
    for (; i < children_.size() && (!children_[i] || children_[i]->getLocalZOrder() < 0); ++i)
        if (Node* c = children_[i]) c->visit(renderer, modelView_, flags);
    draw(renderer, modelView_, flags);
    for (; i < children_.size(); ++i)
        if (Node* c = children_[i]) c->visit(renderer, modelView_, flags);
    renderer.endClip();
}

}  // namespace engine
