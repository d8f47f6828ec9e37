#pragma once
// The one guard for paths that data names: a font's page, a sprite sheet's texture, a tileset's image or
// external tileset, an asset of an update manifest. A data file may name files beside it or below it; it
// may not name an absolute path or climb out of the tree it was loaded from.
#include <string>

namespace engine {

enum class DataPathRule {
    // Relative, not empty, no backslash and no ".." segment ("./a" and "a//b" pass).
    Relative,
    // Relative as above and also no "." or empty segment, no control character, no ':' (a drive or a
    // scheme), at most 1024 bytes: for names that become files under a folder of ours (downloads).
    StrictRelative,
};

// Whether `path` keeps to the rule.
bool isSafeDataPath(const std::string& path, DataPathRule rule = DataPathRule::Relative);

// `path` taken relative to the folder `dir` (an absolute `path` stands as it is), with "." and empty
// segments dropped and ".." folded into the folder before it; a ".." that climbs above a relative start
// is kept. Guard the result with isSafeDataPath when it must stay inside the tree.
std::string joinDataPath(const std::string& dir, const std::string& path);

}  // namespace engine
