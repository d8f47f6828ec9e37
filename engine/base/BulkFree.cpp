#include "engine/base/BulkFree.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {
namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kDefer = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kDefer = false;
#else
constexpr bool kDefer = true;
#endif
#else
constexpr bool kDefer = true;
#endif

int g_depth = 0;                 // nested bulk frees on any thread (the fast bins are the process's)
thread_local int t_depth = 0;    // nested bulk frees on this thread
thread_local std::vector<void*>* t_waiting = nullptr;  // memory this thread hands back at the end

#if defined(__GLIBC__) && defined(M_MXFAST)
// The C library's own default: blocks up to 64 * sizeof(size_t) / 4 bytes.
constexpr int kDefaultFastBlock = static_cast<int>(64 * sizeof(size_t) / 4);
void setFastBins(bool on) { mallopt(M_MXFAST, on ? kDefaultFastBlock : 0); }
#else
void setFastBins(bool) {}
#endif

// Puts the blocks in address order: a counting sort into buckets of nearby addresses (the range of a
// heap is bounded, so the buckets are at most about twice the blocks), then a sort of each bucket.
void sortByAddress(std::vector<void*>& v) {
    const size_t n = v.size();
    if (n < 2) return;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const uintptr_t base = reinterpret_cast<uintptr_t>(*lo);
    const uintptr_t range = reinterpret_cast<uintptr_t>(*hi) - base;
    int shift = 8;
    while ((range >> shift) > 2 * n + 1024) ++shift;
    const size_t buckets = static_cast<size_t>(range >> shift) + 1;
    std::vector<uint32_t> start(buckets + 1, 0);
    auto bucketOf = [&](void* p) { return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) - base) >> shift); };
    for (void* p : v) ++start[bucketOf(p) + 1];
    for (size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    std::vector<void*> out(n);
    {
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        for (void* p : v) out[at[bucketOf(p)]++] = p;
    }
    for (size_t b = 0; b < buckets; ++b) {
        void** first = out.data() + start[b];
        void** last = out.data() + start[b + 1];
        if (last - first < 2) continue;
        if (last - first > 16) {
            std::sort(first, last);
            continue;
        }
        for (void** i = first + 1; i < last; ++i)
            for (void** j = i; j > first && *(j - 1) > *j; --j) std::swap(*(j - 1), *j);
    }
    v.swap(out);
}

void handBack() {
    std::vector<void*>* w = t_waiting;
    t_waiting = nullptr;
    if (!w) return;
    sortByAddress(*w);
    for (size_t i = 0, n = w->size(); i < n; ++i) {
        if (i + 8 < n) __builtin_prefetch((*w)[i + 8], 1);
        ::operator delete((*w)[i]);
    }
    delete w;
}
}  // namespace

BulkFree::BulkFree() {
    if (t_depth++ == 0 && kDefer) t_waiting = new std::vector<void*>();
    if (g_depth++ == 0) setFastBins(false);
}

BulkFree::~BulkFree() {
    if (--t_depth == 0) handBack();
    if (--g_depth == 0) setFastBins(true);
}

void BulkFree::release(void* p) noexcept {
    if (!p) return;
    if (std::vector<void*>* w = t_waiting) {
        try {
            w->push_back(p);
            return;
        } catch (const std::bad_alloc&) {
            // No room to wait: hand it back now.
        }
    }
    ::operator delete(p);
}

}  // namespace engine
