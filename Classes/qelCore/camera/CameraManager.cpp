#include "qelCore/camera/CameraManager.h"

#include "qelCore/config/GlobleConfig.h"
#include "qelCore/object/BaseObject.h"

namespace fw {

CameraManager::CameraManager() {
    const GlobleConfig& g = GlobleConfig::getInstance();
    viewSize_ = g.designSize;
    lookPoint_ = g.designCenter;
    viewRect_ = engine::Rect(0, 0, g.designSize.width, g.designSize.height);
    shake_.swingPeriod = 3;
    updataFunc_ = [](bool) {};
}

void CameraManager::setFocusObject(BaseObject* object) { focusObject_ = object; }
void CameraManager::setLockObject(BaseObject* object) { lockObject_ = object; }

void CameraManager::doLogicByFocusObj(BaseObject* object) {
    if (!active_ || lockObject_ || !focusObject_ || focusObject_.get() != object) return;
    const engine::Vec2 p = object->getObjectCameraPosition();
    lookPoint_ = engine::Vec2(p.x + focusOffsetX_, p.y - 50.f);
    doCameraScaleLogic();
    callUpdate(true);
}

void CameraManager::lookTo(const engine::Vec2& point, bool immediate) {
    lookPoint_ = point;
    doCameraScaleLogic();
    callUpdate(immediate);
}

void CameraManager::doLogic() {
    if (!active_) return;
    if (lockObject_) {
        lookPoint_ = static_cast<BaseObject*>(lockObject_.get())->getObjectCameraPosition();
        doCameraScaleLogic();
        callUpdate(true);
    } else if (!focusObject_) {
        lookPoint_ = focusPoint_;
        doCameraScaleLogic();
        callUpdate(pointFlag_);
    }
    ++shake_.shakeCounter;
    doShakeLogic();
}

void CameraManager::updateCamera(bool immediate) {
    doCameraScaleLogic();
    callUpdate(immediate);
}

void CameraManager::setCameraScaleTo(int state, int frames, float scale) {
    if (!scaledNode_) return;
    zoom_.startLocked(state, frames, scale, scaledNode_->getScale());
}

void CameraManager::setCameraScaleTo(float scale, int inFrames, int holdFrames, int outFrames) {
    if (!scaledNode_) return;
    if (zoom_.start(scale, inFrames, holdFrames, outFrames, scaledNode_->getScale())) scaledNode_->setScale(scale);
}

void CameraManager::doShakeLogic() { shake_.step(); }

void CameraManager::doCameraScaleLogic() {
    if (!scaledNode_) return;
    engine::Node* node = scaledNode_.get();
    zoom_.step([node] { return node->getScale(); }, [node](float s) { node->setScale(s); });
}

}  // namespace fw
