#pragma once
// The game camera of a scrolling scene: follows an object or a point, keeps to the scene's bounds and
// static limits, shakes and swings, and zooms by changing its distance (scale = standardV / distance).
//
// The camera is a GameCamera node (its parent owns it): its position is the point it looks at, its z its
// distance. While it is in a scene it points that scene's default camera at itself: the default camera then
// shows the area from getCameraOffset() with the zoom getCameraScale().
//
// Without a camera (no init) the manager does nothing: update, the shake and the zoom steps, and zoom or
// shake requests are ignored; getCameraScale() is 0, getCameraOffset() (0, 0), getCameraSceneRect() empty.
//
// GL thread only. Reached through SingletonT<GameCameraManager>::getInstance().
#include <cstdint>
#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/camera/CameraMotion.h"

namespace engine {
class Scene;
}

namespace fw {

class BaseObject;

enum CameraStaticLimitType : int32_t {
    CAMERA_LIMIT_LEFT = 0,
    CAMERA_LIMIT_RIGHT = 1,
    CAMERA_LIMIT_UP = 2,
    CAMERA_LIMIT_DOWN = 3,
};

// The camera node: position = the point looked at, positionZ = the distance. `flag` is the camera flag
// it was made with (kept for its owner).
class GameCamera : public engine::Node {
public:
    static GameCamera* create(float fieldOfView, float aspect, float zNear, float zFar);
    float getFieldOfView() const { return fov_; }
    float getAspect() const { return aspect_; }
    void setCameraFlag(uint32_t flag) { flag_ = flag; }
    uint32_t getCameraFlag() const { return flag_; }
    // Points the default camera of the scene this node is in (if any) at this camera: zoom `scale`,
    // lower-left corner `offset`.
    void applyToScene(float scale, const engine::Vec2& offset) const;

private:
    float fov_ = 60.f, aspect_ = 1.f, near_ = 0.f, far_ = 1000.f;
    uint32_t flag_ = 0;
};

class GameCameraManager : public SingletonT<GameCameraManager> {
public:
    // The distance of scale 1: design height / 1.1566.
    static float standardV();

    // Resets the follow state, makes a camera (field of view 60, aspect of the design size, planes 0 and
    // 1000) at (0, 0, standardV) with camera flag `flag` and adds it to `parent`.
    void init(engine::Node* parent, uint32_t flag);
    // The same resets; the camera looks where the scene's default camera looks now (it is added to the scene).
    void init(engine::Scene* scene);
    // The resets without a camera.
    void clear();

    void setCameraStaticLimit(int type, int value);
    int getCameraStaticLimit(int type) const;

    // One camera step: shake, zoom, follow and clamp, move, notify.
    void update();
    void doShakeLogic();
    void doCameraScaleLogic();

    float getCameraScale() const;
    // The world position of the visible area's lower-left corner.
    engine::Vec2 getCameraOffset() const;
    // The visible area in scene coordinates (y down from the top of the design height); cached per update.
    const engine::Rect& getCameraSceneRect();

    void setCameraScaleTo(float s);
    void setCameraScaleTo(int state, int frames, float scale, bool keep);
    void setCameraScaleTo(float scale, int inFrames, int holdFrames, int outFrames);
    void setCameraScaleLockTo(BaseObject* object, int state, int frames, float scale);

    // Starts a random shake of `frames` calls within +-amplitude / a swing from (x, y) stepping every
    // `period` calls. Ignored without a camera.
    void shake(int frames, int amplitude);
    void swing(int x, int y, int period);

    // ---- State (the owner sets it) ----
    GameCamera* getCamera() const { return camera_.get(); }
    void setFollowMode(int mode) { followMode_ = mode; }
    int getFollowMode() const { return followMode_; }
    void setFollowObject(engine::Node* object) { followObject_ = object; }
    void setFocusObject(engine::Node* object) { focusObject_ = object; }
    engine::Node* getFocusObject() const { return focusObject_.get(); }
    void setFixedPoint(const engine::Vec2& p) { fixedPoint_ = p; }
    void setFocusOffset(const engine::Vec2& p) { focusOffset_ = p; }
    void setMoveMode(int mode) { moveMode_ = mode; }
    void setSmoothDivisor(float d) { smoothDivisor_ = d; }
    void setMoveStep(float s) { moveStep_ = s; }
    void setSceneRect(const engine::Rect& r) { sceneRect_ = r; }
    const engine::Rect& getSceneRect() const { return sceneRect_; }
    void setLock(int mode, const engine::Rect& rect) {
        lockMode_ = mode;
        lockRect_ = rect;
    }
    void setOnScaleChanged(std::function<void()> fn) { onScaleChanged_ = std::move(fn); }
    void setOnInit(std::function<void()> fn) { onInit_ = std::move(fn); }
    void setOnCameraMoved(std::function<void(GameCameraManager&)> fn) { onCameraMoved_ = std::move(fn); }

    const CameraZoom& zoom() const { return zoom_; }
    const CameraShake& shakeState() const { return shake_; }
    float getKeptScale() const { return keptScale_; }

private:
    friend class SingletonT<GameCameraManager>;
    GameCameraManager() = default;

    void resetFollowState();
    void setCameraScale(float s);
    void applyCamera();

    int32_t staticLimits_[4] = {-1, -1, -1, -1};
    std::function<void()> onScaleChanged_;
    engine::RefPtr<GameCamera> camera_;
    int32_t followMode_ = 0;
    engine::Vec2 fixedPoint_;
    engine::RefPtr<engine::Node> followObject_;
    int32_t moveMode_ = 0;
    float smoothDivisor_ = 10.f;
    float moveStep_ = 10.f;
    engine::Rect sceneRect_;
    CameraShake shake_;
    int32_t lockMode_ = 0;
    engine::Rect lockRect_;
    CameraZoom zoom_;
    engine::Vec2 focusOffset_;
    std::function<void()> onInit_;
    engine::Rect visibleRect_;
    bool visibleRectDirty_ = true;
    engine::RefPtr<engine::Node> focusObject_;
    float keptScale_ = 1.f;
    engine::Vec2 lastPosition_;
    bool forceNotify_ = false;
    std::function<void(GameCameraManager&)> onCameraMoved_;
};

}  // namespace fw
