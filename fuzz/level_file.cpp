// Level files are outside data: any bytes must read as a level or be refused (the reader runs the
// lint of the cells' kinds), never write outside a grid, leave a dangling portal link, or hang a colour
// draw.
#include <cstddef>
#include <cstdint>

#include "level/Level.h"
#include "level/LevelLint.h"
#include "engine/base/Log.h"
#include "qelCore/base/InputStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    fw::InputStream in(data, static_cast<unsigned long>(size));
    // Up to a few records back to back, as the catalogue file holds them.
    for (int n = 1; n <= 3; ++n) {
        Level level;
        if (!level.initWithLevelNumber(n, in)) break;
        // Walk every link the reader made: each must point into a board the level still owns.
        for (int s = 0; s < kLevelBoardSlots; ++s) {
            LevelBoard* b = level.boardInSlot(s);
            if (!b) continue;
            for (CellInfo& c : b->cells) {
                if (c.portalTo) c.portalTo->pathCode += c.portalTo->row;
                if (c.portalFrom) c.portalFrom->pathCode += c.portalFrom->col;
            }
        }
        // A level that loads passed the lint: every cell's kinds are in their own layers.
        for (int s = 0; s < kLevelBoardSlots; ++s)
            if (LevelBoard* b = level.boardInSlot(s))
                if (!lintBoardKinds(*b).empty()) __builtin_trap();
        (void)level.getRandNormalColorId();
        (void)level.getDropBoxSpriteId();
    }
    return 0;
}
