#pragma once
// One finger on the screen. Locations are in the design (world) space, y up.
#include <functional>
#include <memory>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // The same in view (frame pixel) coordinates, origin top-left, y down, through the mapping that the
    // dispatcher hands each touch (the director's convertToUI); without one, the design point itself.
    Vec2 getLocationInView() const;
    Vec2 getPreviousLocationInView() const;
    Vec2 getStartLocationInView() const;

    // Sets the first location of a new touch.
    void setTouchInfo(int id, const Vec2& location) {
        id_ = id;
        location_ = previous_ = start_ = location;
    }
    // Design point to view pixels; shared by all touches of a dispatcher, read when asked (so it follows
    // a resized view).
    using ViewMapping = std::function<Vec2(const Vec2& design)>;
    void setViewMapping(std::shared_ptr<const ViewMapping> mapping) { toView_ = std::move(mapping); }
    // Moves the touch.
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
    std::shared_ptr<const ViewMapping> toView_;
};

}  // namespace engine
