#pragma once
// The base of every scene of the game: a fresh scene starts with the UI manager's and the camera
// manager's scene-bound state cleared, so nothing of the previous scene is reached from the new one.
#include "engine/core/Scene.h"
#include "qelCore/base/CreateT.h"

namespace fw {

class BaseScene : public CreateSimpleT<BaseScene, engine::Scene> {
public:
    ~BaseScene() override;
    // Sizes the scene to the window, clears the scene-bound state of the UI and camera managers; true.
    bool init() override;
    void onEnter() override;
    void onExit() override;
};

}  // namespace fw
