#pragma once
// A stretch of code that frees objects in bulk (a scene that goes: a million small objects for 100k
// nodes). The C library's fast bins keep small freed blocks unmerged and merge them all in one sweep
// later, long after they left the caches: for a big scene that sweep cost as much as the teardown itself.
// While a BulkFree lives, fast bins are off, so each block merges with its neighbours as it is freed,
// while they are still in the caches; they come back on when the last one ends (blocks freed and taken
// again every frame still go through the per-thread cache, with or without fast bins). Nothing happens
// with other C libraries.
namespace engine {

class BulkFree {
public:
    BulkFree();
    ~BulkFree();
    BulkFree(const BulkFree&) = delete;
    BulkFree& operator=(const BulkFree&) = delete;
};

}  // namespace engine
