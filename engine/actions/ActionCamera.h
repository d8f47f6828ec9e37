#pragma once
// The orbit-camera action.

#include "engine/actions/ActionIntervalBase.h"

namespace engine {

// Turns the node about its anchor as if a camera circled it: the z angles turn it about the vertical axis
// (y rotation), the x angles tilt it (x rotation), both from a start angle by a delta, in degrees. The
// radius values are kept for callers; the orthographic camera shows no distance.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    float getRadius() const { return radius_; }

private:
    float radius_ = 0.f, deltaRadius_ = 0.f, angleZ_ = 0.f, deltaAngleZ_ = 0.f, angleX_ = 0.f,
          deltaAngleX_ = 0.f;
    float currentRadius_ = 0.f;
};

}  // namespace engine
