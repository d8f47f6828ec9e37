/*
 * Maps a touch's stored points to the view on each call; a missing mapping pointer and an empty
 * function both leave the point unchanged.
 */
#include "engine/events/Touch.h"

namespace engine {
namespace {
Vec2 inView(const std::shared_ptr<const Touch::ViewMapping>& m, const Vec2& p) {
    return m && *m ? (*m)(p) : p;
}
}  // namespace

Vec2 Touch::getLocationInView() const {
    return inView(toView_, location_);
}
Vec2 Touch::getPreviousLocationInView() const {
    return inView(toView_, previous_);
}
Vec2 Touch::getStartLocationInView() const {
    return inView(toView_, start_);
}

}  // namespace engine
