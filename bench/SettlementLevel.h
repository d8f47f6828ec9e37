#pragma once
// The level benchmarks' fixture levels: a level read from its source text, and the settlement level (a
// full board of line pieces and bombs in every colour, no three of one kind in a line, one move).
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LevelSource.h"
#include "LevelWriter.h"
#include "level/Level.h"
#include "qelCore/base/InputStream.h"

namespace gdbench {

inline std::unique_ptr<Level> readLevel(const std::string& source) {
    tools::LevelSourceResult r = tools::parseLevelSource(source, "bench");
    const std::vector<uint8_t> bytes = tools::levelBytes(r.level);
    fw::InputStream in(bytes.data(), bytes.size());
    auto lv = std::make_unique<Level>();
    if (!lv->initWithLevelNumber(r.level.number, in)) return nullptr;
    return lv;
}

inline std::string specialsLevel() {
    std::ostringstream s;
    s << "level 1\nmoves 1\nstars 100 200 300\nseed 5\ntarget red 99\n"
         "weight 1 20\nweight 2 20\nweight 3 20\nweight 4 20\nweight 5 20\nboard 0\n";
    const int kinds[3] = {50, 60, 70};
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) s << (c ? " " : "") << kinds[(r + c) % 3] + (r * 2 + c) % 6;
        s << "\n";
    }
    return s.str();
}

}  // namespace gdbench
