#pragma once
// The framework's older camera manager: it computes where the camera is to look (after a lock object, a
// focus point or a focus object) and zooms by scaling a node; applying the look point to the scene is left
// to a replaceable update function. It also keeps the camera state that belongs to the running scene (a
// state value and the rectangle the camera keeps to), which every scene clears when it starts
// (fw::BaseScene::init).
//
// The logic runs only while active. Without a scaled node, zoom requests and zoom steps do nothing.
// GL thread only.
#include <cstdint>
#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/camera/CameraMotion.h"

namespace fw {

class BaseObject;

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

    void active() { active_ = true; }
    void inactive() { active_ = false; }
    bool isActive() const { return active_; }

    // While active, with no lock object and `object` the focus object: looks at its camera position moved by
    // (focusOffsetX, -50), zooms one step and calls the update function (immediate).
    void doLogicByFocusObj(BaseObject* object);
    void lookTo(const engine::Vec2& point, bool immediate);
    // While active: looks at the lock object, else (no focus object) at the focus point; then one shake step.
    void doLogic();
    void updateCamera(bool immediate);
    void setFocusPoint(const engine::Vec2& point, bool flag) {
        pointFlag_ = flag;
        focusPoint_ = point;
    }
    void setLimitByMap(bool flag) { limitByMap_ = flag; }
    bool isLimitByMap() const { return limitByMap_; }
    bool isInCameraRect(BaseObject*) const { return false; }

    void setCameraScaleTo(int state, int frames, float scale);
    void setCameraScaleTo(float scale, int inFrames, int holdFrames, int outFrames);
    void doShakeLogic();
    void doCameraScaleLogic();
    void shake(int frames, int amplitude) { shake_.startShake(frames, amplitude); }
    void swing(int x, int y, int period) { shake_.startSwing(x, y, period); }

    void setScaledNode(engine::Node* node) { scaledNode_ = node; }
    void setFocusObject(BaseObject* object);
    void setLockObject(BaseObject* object);
    void setFocusOffsetX(float x) { focusOffsetX_ = x; }
    // The function that applies the look point; an empty one does nothing.
    void setUpdateFunc(std::function<void(bool)> fn) { updataFunc_ = std::move(fn); }
    const engine::Vec2& getLookPoint() const { return lookPoint_; }
    const CameraZoom& zoom() const { return zoom_; }
    const CameraShake& shakeState() const { return shake_; }

private:
    friend class SingletonT<CameraManager>;
    CameraManager();
    void callUpdate(bool immediate) {
        if (updataFunc_) updataFunc_(immediate);
    }

    int32_t staticLimits_[4] = {-1, -1, -1, -1};
    int32_t sceneState_ = 0;
    engine::Rect sceneRect_;
    engine::RefPtr<engine::Node> scaledNode_;
    bool pointFlag_ = true;
    bool active_ = false;
    engine::Size viewSize_;
    engine::Vec2 lookPoint_;
    engine::Rect viewRect_;
    bool limitByMap_ = true;
    engine::RefPtr<engine::Node> focusObject_;
    engine::RefPtr<engine::Node> lockObject_;
    engine::Vec2 focusPoint_;
    float focusOffsetX_ = 0.f;
    std::function<void(bool)> updataFunc_;
    CameraZoom zoom_;
    CameraShake shake_;
};

}  // namespace fw
