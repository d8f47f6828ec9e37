#include "qelCore/scene/BaseScene.h"

#include "qelCore/camera/CameraManager.h"
#include "qelCore/ui/UIManager.h"

namespace fw {

BaseScene::~BaseScene() = default;

bool BaseScene::init() {
    // Our engine sizes a scene (and its camera) to the window in Scene::init, not in its constructor.
    if (!engine::Scene::init()) return false;
    UIManager::getInstance().resetSceneState();
    CameraManager::getInstance().resetSceneState();
    return true;
}

void BaseScene::onEnter() {
    engine::Scene::onEnter();
}
void BaseScene::onExit() {
    engine::Scene::onExit();
}

}  // namespace fw
