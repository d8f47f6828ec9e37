#pragma once
// The framework's camera manager: the camera state that belongs to the running scene (a state value and
// the rectangle the camera keeps to). Every scene clears it when it starts (fw::BaseScene::init).
#include <cstdint>

#include "engine/base/Geometry.h"
#include "qelCore/base/SingletonT.h"

namespace fw {

class CameraManager : public SingletonT<CameraManager> {
public:
    int32_t getSceneState() const { return sceneState_; }
    void setSceneState(int32_t s) { sceneState_ = s; }
    const engine::Rect& getSceneRect() const { return sceneRect_; }
    void setSceneRect(const engine::Rect& r) { sceneRect_ = r; }

    // State 0 and the empty rectangle.
    void resetSceneState() {
        sceneState_ = 0;
        sceneRect_ = engine::Rect();
    }

private:
    friend class SingletonT<CameraManager>;
    CameraManager() = default;
    int32_t sceneState_ = 0;
    engine::Rect sceneRect_;
};

}  // namespace fw
