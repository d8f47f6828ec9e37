/*
 * Counts references and holds the autorelease pool, where an added object waits until clear()
 * gives back one reference.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() { ++refCount_; }

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

// Takes no reference of its own, so an object added twice is released twice.
void AutoreleasePool::addObject(Ref* obj) { objects_.push_back(obj); }

void AutoreleasePool::clear() {
    // Releasing may autorelease more objects; those wait for the next drain.
    std::vector<Ref*> drained;
    // Emptying objects_ first means an addObject() during the loop cannot invalidate its
    // iterators.
    drained.swap(objects_);
    for (Ref* o : drained) o->release();
}

bool AutoreleasePool::contains(const Ref* obj) const {
    return std::find(objects_.begin(), objects_.end(), obj) != objects_.end();
}

}  // namespace engine
