#include "qelCore/camera/GameCameraManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/object/BaseObject.h"

namespace fw {

GameCamera* GameCamera::create(float fieldOfView, float aspect, float zNear, float zFar) {
    return engine::createInit(new GameCamera(), [&](GameCamera& c) {
        c.fov_ = fieldOfView;
        c.aspect_ = aspect;
        c.near_ = zNear;
        c.far_ = zFar;
        return c.init();
    });
}

void GameCamera::applyToScene(float scale, const engine::Vec2& offset) const {
    engine::Scene* scene = getScene();
    if (!scene || scale <= 0.f) return;
    engine::Camera& c = scene->getDefaultCamera();
    c.setZoom(scale);
    c.setPosition(offset);
}

float GameCameraManager::standardV() {
    static const float v = GlobleConfig::getInstance().designSize.height / 1.1566f;
    return v;
}

void GameCameraManager::resetFollowState() {
    camera_.reset();
    followObject_.reset();
    focusObject_.reset();
    fixedPoint_ = engine::Vec2();
    focusOffset_ = engine::Vec2();
    for (int32_t& l : staticLimits_) l = -1;
    moveMode_ = followMode_ = lockMode_ = 0;
    shake_.shakeFrames = 0;
    shake_.swinging = false;
    keptScale_ = 1.f;
    visibleRectDirty_ = true;
}

void GameCameraManager::init(engine::Node* parent, uint32_t flag) {
    resetFollowState();
    const engine::Size& d = GlobleConfig::getInstance().designSize;
    camera_ = GameCamera::create(60.f, d.height > 0 ? d.width / d.height : 1.f, 0.f, 1000.f);
    if (parent) parent->addChild(camera_.get());
    camera_->setPosition(0, 0);
    camera_->setPositionZ(standardV());
    camera_->setCameraFlag(flag);
    lastPosition_ = camera_->getPosition();
    if (onInit_) onInit_();
}

void GameCameraManager::init(engine::Scene* scene) {
    resetFollowState();
    const engine::Size& d = GlobleConfig::getInstance().designSize;
    camera_ = GameCamera::create(60.f, d.height > 0 ? d.width / d.height : 1.f, 0.f, 1000.f);
    if (scene) {
        // Where the default camera looks now: its lower-left corner plus half the design area at its zoom.
        const engine::Camera& c = scene->getDefaultCamera();
        const engine::Vec2& center = GlobleConfig::getInstance().designCenter;
        camera_->setPosition(c.getPosition() + center / c.getZoom());
        camera_->setPositionZ(standardV() / c.getZoom());
        scene->addChild(camera_.get());
    } else {
        camera_->setPositionZ(standardV());
    }
    lastPosition_ = camera_->getPosition();
    if (onInit_) onInit_();
}

void GameCameraManager::clear() { resetFollowState(); }

void GameCameraManager::setCameraStaticLimit(int type, int value) {
    if (type >= 0 && type < 4) staticLimits_[type] = value;
}

int GameCameraManager::getCameraStaticLimit(int type) const {
    return type >= 0 && type < 4 ? staticLimits_[type] : -1;
}

float GameCameraManager::getCameraScale() const {
    if (!camera_) return 0.f;
    const float z = camera_->getPositionZ();
    return z != 0.f ? standardV() / z : 0.f;
}

engine::Vec2 GameCameraManager::getCameraOffset() const {
    const float s = getCameraScale();
    if (s <= 0.f) return engine::Vec2();
    const engine::Vec2& c = GlobleConfig::getInstance().designCenter;
    const engine::Vec2& p = camera_->getPosition();
    return engine::Vec2(p.x - c.x / s, p.y - c.y / s);
}

const engine::Rect& GameCameraManager::getCameraSceneRect() {
    if (!visibleRectDirty_) return visibleRect_;
    visibleRectDirty_ = false;
    const float s = getCameraScale();
    if (s <= 0.f) {
        visibleRect_ = engine::Rect();
        return visibleRect_;
    }
    const engine::Size& d = GlobleConfig::getInstance().designSize;
    float w = d.width;
    bool fixedPolicy = false;
    if (engine::GLView* view = engine::Director::getInstance().getOpenGLView()) {
        const engine::Size& res = view->getDesignResolutionSize();
        if (view->getResolutionPolicy() == engine::ResolutionPolicy::FixedWidth && res.height > 0) {
            w = d.width * d.height / res.height;
            fixedPolicy = true;
        } else if (view->getResolutionPolicy() == engine::ResolutionPolicy::FixedHeight) {
            w = res.width;
            fixedPolicy = true;
        }
    }
    const float width = w / s, height = d.height / s;
    const engine::Vec2& p = camera_->getPosition();
    visibleRect_ = fixedPolicy ? engine::Rect(0, 0, width, height)
                               : engine::Rect(p.x - width / 2, (d.height - p.y) - height / 2, width, height);
    return visibleRect_;
}

void GameCameraManager::setCameraScale(float s) {
    if (!camera_ || s <= 0.f) return;
    camera_->setPositionZ(standardV() / s);
    forceNotify_ = true;
    applyCamera();
}

void GameCameraManager::applyCamera() {
    if (camera_) camera_->applyToScene(getCameraScale(), getCameraOffset());
}

void GameCameraManager::setCameraScaleTo(float s) {
    if (!camera_) return;
    setCameraScale(s);
    zoom_.currentScale = s;
    zoom_.scaleState = CAMERA_SCALE_IDLE;
}

void GameCameraManager::setCameraScaleTo(int state, int frames, float scale, bool keep) {
    if (!camera_) return;
    zoom_.startLocked(state, frames, scale, getCameraScale());
    if (state == CAMERA_SCALE_ZOOM_IN && keep) keptScale_ = scale;
}

void GameCameraManager::setCameraScaleTo(float scale, int inFrames, int holdFrames, int outFrames) {
    if (!camera_) return;
    if (zoom_.start(scale, inFrames, holdFrames, outFrames, getCameraScale())) setCameraScale(scale);
}

void GameCameraManager::setCameraScaleLockTo(BaseObject* object, int state, int frames, float scale) {
    if (!camera_) return;
    focusObject_ = object;
    setCameraScaleTo(state, frames, scale, false);
}

void GameCameraManager::shake(int frames, int amplitude) {
    if (camera_) shake_.startShake(frames, amplitude);
}

void GameCameraManager::swing(int x, int y, int period) {
    if (camera_) shake_.startSwing(x, y, period);
}

void GameCameraManager::doShakeLogic() {
    if (!camera_) return;
    shake_.step();
    ++shake_.shakeCounter;
}

void GameCameraManager::doCameraScaleLogic() {
    if (!camera_) return;
    const bool stepped =
        zoom_.step([this] { return getCameraScale(); }, [this](float s) { setCameraScale(s); });
    if (stepped && onScaleChanged_) onScaleChanged_();
}

void GameCameraManager::update() {
    if (!camera_) return;
    doShakeLogic();
    doCameraScaleLogic();
    const float s = getCameraScale();
    const engine::Vec2& c = GlobleConfig::getInstance().designCenter;
    const float H = GlobleConfig::getInstance().designSize.height;

    engine::Vec2 target;
    bool move = true;
    if (focusObject_) {
        target = focusObject_->getPosition() + focusOffset_;
    } else if (followMode_ == 1) {
        if (!followObject_) return;
        target = followObject_->getPosition() + focusOffset_;
    } else if (followMode_ == 2) {
        target = fixedPoint_ + focusOffset_;
    } else if (followMode_ == 0) {
        move = false;
    }
    const float term[2] = {float(shake_.term(0)), float(shake_.term(1))};
    target += engine::Vec2(term[0], term[1]);

    if (move && s > 0.f) {
        float left = sceneRect_.getMinX() + c.x / s;
        if (staticLimits_[0] >= 0) left = std::max(left, float(staticLimits_[0]) + c.x / s);
        float right = sceneRect_.getMaxX() - c.x / s;
        if (staticLimits_[1] >= 0) right = std::min(right, float(staticLimits_[1]) - c.x / s);
        float top = H - c.y / s;
        if (staticLimits_[2] >= 0) top = std::min(top, H - float(staticLimits_[2]) - c.y / s);
        float bottom = H - sceneRect_.getMaxY() + c.y / s;
        if (staticLimits_[3] >= 0) bottom = std::max(bottom, H - float(staticLimits_[3]) + c.y / s);
        if (lockMode_ == 1 || lockMode_ == 3) {
            left = std::max(left, lockRect_.getMinX() + c.x / s);
            right = std::min(right, lockRect_.getMaxX() - c.x / s);
        }
        if (lockMode_ == 2 || lockMode_ == 3) {
            top = std::min(top, lockRect_.getMinY() - c.y / s);
            bottom = std::max(bottom, lockRect_.getMinY() - lockRect_.size.height + c.y / s);
        }
        engine::Vec2 cam = camera_->getPosition();
        // Past a bound the target is set onto it; the camera jumps there when it is past the bound too.
        auto clampAxis = [](float& t, float camera, float lo, float hi) {
            if (t < lo) {
                t = lo;
                return camera < lo;
            }
            if (t > hi) {
                t = hi;
                return camera > hi;
            }
            return false;
        };
        bool jump[2] = {clampAxis(target.x, cam.x, left, right), clampAxis(target.y, cam.y, bottom, top)};
        if (lockMode_ != 0) {
            target.x = std::min(std::max(target.x, left), right);
            target.y = std::min(std::max(target.y, bottom), top);
            jump[0] = jump[1] = false;
        }
        float* camAxis[2] = {&cam.x, &cam.y};
        const float tAxis[2] = {target.x, target.y};
        for (int a = 0; a < 2; ++a) {
            float& v = *camAxis[a];
            const float d = tAxis[a] - v;
            switch (moveMode_) {
            case 1:
                v = tAxis[a];
                break;
            case 2:
                if (std::fabs(d) >= 1.f && !jump[a]) v = v + s * d / smoothDivisor_ + term[a];
                else v = tAxis[a];
                break;
            case 3:
                if (std::fabs(d) >= moveStep_ && !jump[a]) v = v + moveStep_ * (d > 0 ? 1.f : -1.f) + term[a];
                else v = tAxis[a];
                break;
            default:
                break;
            }
        }
        camera_->setPosition(cam);
    }

    visibleRectDirty_ = true;
    const engine::Vec2 now = camera_->getPosition();
    if (!(now == lastPosition_) || forceNotify_) {
        if (onCameraMoved_) onCameraMoved_(*this);
        forceNotify_ = false;
    }
    lastPosition_ = now;
    applyCamera();
}

}  // namespace fw
