// glimmerdeep --player-state [--writable DIR]: prints the player's saved coins, boosters, energy,
// levels and missions from the writable path (default: $GLIMMERDEEP_WRITABLE, else
// ~/.local/share/glimmerdeep), without changing the save.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/PlayerStateDump.h"

namespace host {

bool wantsPlayerDump(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--player-state") == 0) return true;
    return false;
}

int runPlayerDump(int argc, char** argv, const char* assetsDir) {
    std::string writable;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--writable") == 0) writable = argv[i + 1];
    if (writable.empty()) {
        if (const char* env = std::getenv("GLIMMERDEEP_WRITABLE")) writable = env;
        else if (const char* home = std::getenv("HOME")) writable = std::string(home) + "/.local/share/glimmerdeep";
        else writable = ".";
    }
    const std::string text = playerdump::dumpFromWritablePath(writable, assetsDir);
    if (text.empty()) return 1;
    std::fputs(text.c_str(), stdout);
    return 0;
}

}  // namespace host
