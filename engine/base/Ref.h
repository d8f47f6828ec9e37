#pragma once
// Reference counting. Objects start with one reference; create() functions hand them back
// autoreleased, and the pool drops that reference at the end of the frame.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/BulkFree.h"

namespace engine {

// Its memory goes back through BulkFree (at once, unless a bulk free is running).
class Ref : public BulkFreed {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    uint32_t getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    uint32_t refCount_ = 1;
};

// The pool of autoreleased objects; the director drains it at the end of every tick.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void addObject(Ref* obj);
    void clear();
    bool contains(const Ref* obj) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Retains and releases like a smart pointer.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit by design
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { *this = RefPtr(); }

    // Takes over the one reference of an object just made with new (no retain): the RefPtr then holds
    // the only reference, and the object goes when the last RefPtr does.
    static RefPtr adopt(T* fresh) {
        RefPtr r;
        r.p_ = fresh;
        return r;
    }

private:
    T* p_ = nullptr;
};

// The create ritual in one place, for every create() of the engine and the layers above:
//     return createInit(new Sprite(), [&](Sprite& s) { return s.initWithFile(file); });
//     return createInit(new ProgressTimer(), &ProgressTimer::initWithSprite, sprite);
// Runs init on the object just made with new; hands it back autoreleased when init returns true,
// else deletes it and returns null. (Passing the new object in lets a class with a private
// constructor use it from its own create().)
template <class T, class Init, class... Args>
T* createInit(T* fresh, Init&& init, Args&&... args) {
    if (!fresh) return nullptr;
    if (!std::invoke(std::forward<Init>(init), *fresh, std::forward<Args>(args)...)) {
        delete fresh;
        return nullptr;
    }
    fresh->autorelease();
    return fresh;
}

// An object just made with new (and set up), handed out autoreleased: a create() without an init step.
template <class T>
T* autoreleased(T* fresh) {
    if (fresh) fresh->autorelease();
    return fresh;
}

}  // namespace engine
