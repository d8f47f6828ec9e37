/*
 * Maps between world and window coordinates using the camera's position and zoom.
 */
#include "engine/core/Camera.h"

namespace engine {

Mat4 Camera::getViewProjection() const {
    // Zooming in shrinks the visible area: width 720 at zoom 2 shows 360 units.
    const float w = viewSize_.width / zoom_, h = viewSize_.height / zoom_;
    return Mat4::orthographic(position_.x, position_.x + w, position_.y, position_.y + h, near_, far_);
}

Vec2 Camera::project(const Vec2& world) const { return (world - position_) * zoom_; }

Vec2 Camera::unproject(const Vec2& window) const { return window / zoom_ + position_; }

}  // namespace engine
