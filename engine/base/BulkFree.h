#pragma once
// A stretch of code that frees objects in bulk (a scene that goes: a million small objects for 100k
// nodes).
//
// Freeing them one by one as their owners let go scatters the work: the teardown's walks release a
// node's actions in one pass, its listener in another and the node itself in a third, so every block
// freed merges with neighbours freed long before, whose book-keeping has left the caches. While a
// BulkFree lives on a thread, the memory of the engine's objects (Refs) that this thread deletes is
// handed back only when the outermost BulkFree ends, all at once and in address order: each block then
// merges with the one freed just before it. Destructors still run at once (ownership and the order of
// clean-up are unchanged); only the memory waits. Objects made meanwhile do not reuse it.
//
// The C library's fast bins keep small freed blocks unmerged and merge them all in one sweep later, long
// after they left the caches: while a BulkFree lives, they are off; they come back on when the last one
// ends (blocks freed and taken again every frame still go through the per-thread cache, with or without
// fast bins). Nothing changes the free path under AddressSanitizer (which checks every free as it
// happens) or with other C libraries.
#include <cstddef>
#include <new>

namespace engine {

class BulkFree {
public:
    BulkFree();
    ~BulkFree();
    BulkFree(const BulkFree&) = delete;
    BulkFree& operator=(const BulkFree&) = delete;

    // Hands back memory from ::operator new: now, or at the end of this thread's outermost BulkFree.
    static void release(void* p) noexcept;
};

// A base for objects whose memory goes back through BulkFree::release (at once, unless a bulk free is
// running on the deleting thread): the engine's Refs and the book-keeping the managers keep per node.
struct BulkFreed {
    static void* operator new(std::size_t n) { return ::operator new(n); }
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) noexcept { BulkFree::release(p); }
    static void operator delete(void*, void*) noexcept {}
};

}  // namespace engine
