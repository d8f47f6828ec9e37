/*
 * Holds engine objects in arrays that own a reference on every stored element. RefVector does the
 * counting: it retains on the way in and releases on the way out or on destruction. RefArray wraps
 * one so that the array itself can be shared and autoreleased, and RefString does the same for a
 * text.
 */
#pragma once
// Containers of reference-counted objects.
//  - RefVector<T>: a vector that holds one reference on each element (a value type, not a Ref).
//  - RefString: a string as a reference-counted object (for APIs that pass "engine string objects").
//  - RefArray: a reference-counted array of objects (what string splitting and similar helpers return).
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

template <class T>
class RefVector {
public:
    using iterator = typename std::vector<T*>::iterator;
    using const_iterator = typename std::vector<T*>::const_iterator;

    RefVector() = default;
    RefVector(std::initializer_list<T*> items) {
        for (T* p : items) pushBack(p);
    }
    RefVector(const RefVector& o) : v_(o.v_) {
        for (T* p : v_) p->retain();
    }
    // The references move along with the pointers, so no count changes; the source must end up
    // empty or its destructor would release them again.
    RefVector(RefVector&& o) noexcept : v_(std::move(o.v_)) { o.v_.clear(); }
    // The parameter is already a copy or a moved value; after the swap it carries the old elements
    // and releases them as it goes out of scope, which also makes self-assignment harmless.
    RefVector& operator=(RefVector o) noexcept {
        v_.swap(o.v_);
        return *this;
    }
    ~RefVector() { clear(); }

    // Null pointers are not stored.
    void pushBack(T* p) {
        if (!p) return;
        p->retain();
        v_.push_back(p);
    }
    void insert(size_t index, T* p) {
        if (!p) return;
        p->retain();
        // An index past the end is clamped: insert(9, p) on three elements appends.
        v_.insert(v_.begin() + static_cast<std::ptrdiff_t>(std::min(index, v_.size())), p);
    }
    void popBack() {
        if (v_.empty()) return;
        T* p = v_.back();
        // The slot goes before the release, since release() may delete the object and run a
        // destructor that looks at this vector.
        v_.pop_back();
        p->release();
    }
    void erase(size_t index) {
        if (index >= v_.size()) return;
        T* p = v_[index];
        v_.erase(v_.begin() + static_cast<std::ptrdiff_t>(index));
        p->release();
    }
    // Removes the first (or every) occurrence.
    void eraseObject(T* p, bool all = false) {
        for (size_t i = 0; i < v_.size();) {
            if (v_[i] == p) {
                // The next element slides into slot i, so i stays put; otherwise the second of two
                // adjacent matches would be skipped.
                erase(i);
                if (!all) return;
            } else {
                ++i;
            }
        }
    }
    void clear() {
        std::vector<T*> old;
        // Detaches the elements first, so destructors run by the releases see an empty vector.
        old.swap(v_);
        for (T* p : old) p->release();
    }
    bool contains(const T* p) const { return std::find(v_.begin(), v_.end(), p) != v_.end(); }
    // Out-of-range access gives null rather than undefined behaviour, and
    // RefArray::getObjectAtIndex() inherits this.
    T* at(size_t i) const { return i < v_.size() ? v_[i] : nullptr; }
    T* front() const { return v_.empty() ? nullptr : v_.front(); }
    T* back() const { return v_.empty() ? nullptr : v_.back(); }
    size_t size() const { return v_.size(); }
    bool empty() const { return v_.empty(); }
    void reserve(size_t n) { v_.reserve(n); }
    const std::vector<T*>& data() const { return v_; }
    const_iterator begin() const { return v_.begin(); }
    const_iterator end() const { return v_.end(); }

private:
    std::vector<T*> v_;
};

class RefString : public Ref {
public:
    static RefString* create(const std::string& s) {
        auto* r = new RefString(s);
        return autoreleased(r);
    }
    const std::string& getString() const { return s_; }
    const char* getCString() const { return s_.c_str(); }
    int intValue() const;
    float floatValue() const;
    bool boolValue() const;

private:
    explicit RefString(std::string s) : s_(std::move(s)) {}
    std::string s_;
};

class RefArray : public Ref {
public:
    static RefArray* create() {
        auto* a = new RefArray();
        return autoreleased(a);
    }
    // A null is dropped by pushBack(), so count() does not grow for it.
    void addObject(Ref* o) { items_.pushBack(o); }
    Ref* getObjectAtIndex(size_t i) const { return items_.at(i); }
    size_t count() const { return items_.size(); }
    void removeAllObjects() { items_.clear(); }
    const RefVector<Ref>& items() const { return items_; }

private:
    RefArray() = default;
    RefVector<Ref> items_;
};

}  // namespace engine
