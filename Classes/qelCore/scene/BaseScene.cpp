#include "qelCore/scene/BaseScene.h"

#include "qelCore/camera/CameraManager.h"

namespace fw {
namespace {
void (*g_uiReset)() = nullptr;
}

BaseScene::~BaseScene() = default;

void BaseScene::setSceneStateReset(void (*reset)()) { g_uiReset = reset; }

bool BaseScene::init() {
    // Our engine sizes a scene (and its camera) to the window in Scene::init, not in its constructor.
    if (!engine::Scene::init()) return false;
    if (g_uiReset) g_uiReset();
    CameraManager::getInstance().resetSceneState();
    return true;
}

void BaseScene::onEnter() { engine::Scene::onEnter(); }
void BaseScene::onExit() { engine::Scene::onExit(); }

}  // namespace fw
