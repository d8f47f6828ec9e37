/*
 * Turns a node about x and y by linear ramps over the action's progress, from start angles fixed
 * at creation rather than read from the node.
 */
#include "engine/actions/ActionCamera.h"

#include <cmath>

#include "engine/actions/IntervalHelpers.h"
#include "engine/core/Node.h"

namespace engine {
using namespace interval;

// ---- OrbitCamera ----

OrbitCamera* OrbitCamera::create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* a = new OrbitCamera();
    a->radius_ = radius;
    a->deltaRadius_ = deltaRadius;
    a->angleZ_ = angleZ;
    a->deltaAngleZ_ = deltaAngleZ;
    a->angleX_ = angleX;
    a->deltaAngleX_ = deltaAngleX;
    return finish(a, d);
}

OrbitCamera* OrbitCamera::clone() const {
    return create(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    currentRadius_ = radius_;
}

void OrbitCamera::update(float t) {
    if (!target_) return;
    currentRadius_ = radius_ + deltaRadius_ * t;
    // The current z is read back and written again, so a z rotation set elsewhere is kept. With
    // angleZ_ 10 and deltaAngleZ_ 90, t = 0.5 gives a y rotation of 55.
    const Vec3 r = target_->getRotation3D();
    target_->setRotation3D(Vec3(angleX_ + deltaAngleX_ * t, angleZ_ + deltaAngleZ_ * t, r.z));
}

}  // namespace engine
