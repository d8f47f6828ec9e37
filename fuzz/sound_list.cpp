// The sound table "Scene/music.bin" from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qelCore/sound/SoundManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> table;
    // A refused table is not examined. In an accepted one, an entry shorter than the prefix also
    // compares unequal and traps.
    if (fw::SoundManager::parseSoundList(data, size, table)) {
        for (const auto& s : table)
            if (s.compare(0, 7, "sounds/") != 0) __builtin_trap();
    }
    return 0;
}
