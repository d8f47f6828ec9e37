#pragma once
// The camera a scene is seen through. The default camera looks at the design area: an orthographic
// projection from (0, 0) to the design size, so one design unit is one point of the design resolution.
// A position moves the view (the point that appears at the lower-left corner) and a zoom scales it.
#include "engine/base/Geometry.h"

namespace engine {

class Camera {
public:
    Camera() = default;
    // Sets the area the camera shows (the design size by default).
    void setViewSize(const Size& s) { viewSize_ = s; }
    const Size& getViewSize() const { return viewSize_; }
    void setPosition(const Vec2& p) { position_ = p; }
    const Vec2& getPosition() const { return position_; }
    void setZoom(float z) { zoom_ = z > 0.f ? z : 1.f; }
    float getZoom() const { return zoom_; }
    // Depth range of the orthographic projection (3-D rotations need room in z).
    void setDepth(float zNear, float zFar) { near_ = zNear; far_ = zFar; }

    Mat4 getViewProjection() const;
    // World point to window point in design units (0..viewSize), and back.
    Vec2 project(const Vec2& world) const;
    Vec2 unproject(const Vec2& window) const;

private:
    Size viewSize_{720.f, 1280.f};
    Vec2 position_;
    float zoom_ = 1.f;
    float near_ = -1024.f, far_ = 1024.f;
};

}  // namespace engine
