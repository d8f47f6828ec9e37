#pragma once
// The game's UI system on the demo layouts, as the form tests start it: a fresh UI manager that has read
// the layouts (with the game's form classes registered, or only the framework's creators), and a scene run
// by the director with the UI system on it. Call the steps under ASSERT_NO_FATAL_FAILURE.
#include <gtest/gtest.h>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "qelCore/ui/UIManager.h"

namespace gdtest {
namespace demoui {

inline void startForms(bool registerForms = true) {
    fw::UIManager::getInstance().resetForTests();
    ASSERT_TRUE(qel::UISystem::start());
    if (registerForms) qel::RuntimeConfigManager::registerUI();
}

// The UI system on `scene` (a new one when null), run by the director; `tickOnce` draws its first frame.
inline engine::Scene* runScene(engine::Scene* scene = nullptr, bool tickOnce = true) {
    if (!scene) scene = engine::Scene::create();
    fw::UIManager::getInstance().initUISystem(scene);
    engine::Director::getInstance().runWithScene(scene);
    if (tickOnce) engine::Director::getInstance().tick(1.f / 60);
    return scene;
}

}  // namespace demoui
}  // namespace gdtest
