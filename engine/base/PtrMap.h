#pragma once
// A hash map from object addresses to values, for the engine's per-node book-keeping (the action
// manager's, the scheduler's and the event dispatcher's entries of each node).
//
// One flat array with linear probing: a lookup reads one slot run (usually one cache line) where a
// node-based map reads its bucket array and then a node of its own; erasing shifts the run back, so no
// tombstones pile up. Keys are non-null pointers. Iterators are slot pointers, valid until the next
// insertion or erasure (as the callers use them: look up, then act once).
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <class K, class V>
class PtrMap {
    static_assert(std::is_pointer<K>::value, "the keys are addresses");

public:
    struct Slot {
        K first = nullptr;
        V second{};
    };
    using iterator = Slot*;
    using const_iterator = const Slot*;

    iterator end() { return nullptr; }
    const_iterator end() const { return nullptr; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    iterator find(K key) {
        if (size_ == 0 || !key) return nullptr;
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.first == key) return &s;
            if (!s.first) return nullptr;
        }
    }
    const_iterator find(K key) const { return const_cast<PtrMap*>(this)->find(key); }
    size_t count(K key) const { return find(key) ? 1 : 0; }

    V& operator[](K key) {
        if (Slot* s = find(key)) return s->second;
        if ((size_ + 1) * 2 > slots_.size()) grow();
        size_t i = home(key);
        while (slots_[i].first) i = (i + 1) & mask_;
        slots_[i].first = key;
        ++size_;
        return slots_[i].second;
    }

    void erase(iterator it) {
        if (!it) return;
        size_t i = static_cast<size_t>(it - slots_.data());
        // Backward shift: pull later entries of the run into the hole when their home allows it.
        for (size_t j = (i + 1) & mask_; slots_[j].first; j = (j + 1) & mask_) {
            const size_t h = home(slots_[j].first);
            const bool movable = i <= j ? (h <= i || h > j) : (h <= i && h > j);
            if (movable) {
                slots_[i] = std::move(slots_[j]);
                i = j;
            }
        }
        slots_[i] = Slot();
        --size_;
    }
    size_t erase(K key) {
        iterator it = find(key);
        if (!it) return 0;
        erase(it);
        return 1;
    }

    void clear() {
        if (size_ == 0) return;
        for (Slot& s : slots_)
            if (s.first) s = Slot();
        size_ = 0;
    }

private:
    size_t home(K key) const {
        const uint64_t h = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 3) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> shift_);
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const size_t cap = old.empty() ? 16 : old.size() * 2;
        slots_.resize(cap);
        mask_ = cap - 1;
        int bits = 0;
        while ((size_t(1) << bits) < cap) ++bits;
        shift_ = 64 - bits;
        for (Slot& s : old) {
            if (!s.first) continue;
            size_t i = home(s.first);
            while (slots_[i].first) i = (i + 1) & mask_;
            slots_[i] = std::move(s);
        }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
    size_t mask_ = 0;
    int shift_ = 64;
};

}  // namespace engine
