/*
 * Keeps a node at a scene position by writing its engine position and z order anew on each visit,
 * so values set directly on the engine node last only until the next one.
 */
#include "qelCore/node/SceneNode.h"

#include "qelCore/config/GlobleConfig.h"

namespace fw {

SceneNode* SceneNode::create() {
    return engine::createInit(new SceneNode(), [](SceneNode& n) {
        n.setCascadeColorEnabled(true);
        n.setCascadeOpacityEnabled(true);
        return n.init();
    });
}

SceneNode::~SceneNode() {
    onVisit_ = nullptr;
}

void SceneNode::visit(engine::Renderer& renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) {
    // Runs first, so a scene position set by the callback applies in this same visit.
    if (onVisit_) onVisit_(this);
    doUpdataPostionLogic();
    engine::Node::visit(renderer, parentTransform, parentFlags);
}

void SceneNode::doUpdataPostionLogic() {
    setPosition(sceneX_, GlobleConfig::getInstance().designSize.height - sceneY_);
    if (forceZ_ != getLocalZOrder()) setLocalZOrder(forceZ_);
}

void SceneNode::setForceZOrder(int z) {
    forceZ_ = z;
    if (z != getLocalZOrder()) setLocalZOrder(z);
}

}  // namespace fw
