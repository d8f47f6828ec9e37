#pragma once
// A node placed in scene coordinates (the editor's convention: y grows downwards from the top of the
// design area) that can pin its drawing order. Each visit recomputes its engine position from the scene
// position and restores the pinned z order.
#include <functional>

#include "engine/core/Node.h"

namespace fw {

class SceneNode : public engine::Node {
public:
    static SceneNode* create();
    ~SceneNode() override;

    void visit(engine::Renderer& renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;
    // Engine position (x, H - y) with H the design height; then the forced z order when it differs.
    void doUpdataPostionLogic();
    void setForceZOrder(int z);
    int getForceZOrder() const { return forceZ_; }

    void setScenePosition(float x, float y) {
        sceneX_ = x;
        sceneY_ = y;
    }
    float getScenePositionX() const { return sceneX_; }
    float getScenePositionY() const { return sceneY_; }
    // Called with the node at the start of every visit.
    void setVisitCallback(std::function<void(SceneNode*)> fn) { onVisit_ = std::move(fn); }

protected:
    SceneNode() = default;

private:
    std::function<void(SceneNode*)> onVisit_;
    int forceZ_ = 0;
    float sceneX_ = 0.f;
    float sceneY_ = 0.f;
};

}  // namespace fw
