// Fuzz target: the teach steps' cell-list and swap-pair reader (fields 29 and 30 of the game's step types).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tutorial/GameTeachTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<IntPos> cells;
    std::string reason;
    // The slot number 3 is arbitrary: it is passed in here and must come back in every cell, as
    // the loop below checks.
    const bool ok = qel::parseTeachCells(text, 3, cells, &reason);
    if (ok && cells.size() > qel::kMaxTeachCells) __builtin_trap();
    // A refused text must leave the list empty, so a caller never sees the cells read before the
    // error.
    if (!ok && !cells.empty()) __builtin_trap();
    for (const IntPos& c : cells)
        if (c.slot != 3) __builtin_trap();
    (void)qel::parseTeachNumber(text);
    (void)qel::teachFormName(text);
    return 0;
}
