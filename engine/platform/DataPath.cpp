/*
 * Checks and joins paths by walking them one '/'-separated segment at a time, purely as text: the
 * disk is not asked, so links are not followed. Joining folds ".." but still lets a path climb
 * above a relative start, so a caller that must stay inside a tree joins first and then checks the
 * result.
 */
#include "engine/platform/DataPath.h"

#include <vector>

namespace engine {

bool isSafeDataPath(const std::string& path, DataPathRule rule) {
    const bool strict = rule == DataPathRule::StrictRelative;
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
    if (strict && path.size() > 1024) return false;
    size_t start = 0;
    // `<=` lets the empty segment after a final '/' be seen: "a/" yields "a" and "", and the
    // strict rule refuses it.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string seg = path.substr(start, end - start);
        // Only a whole segment counts, so a name such as "..a" passes.
        if (seg == "..") return false;
        if (strict) {
            if (seg.empty() || seg == ".") return false;
            // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and count as
            // control characters.
            for (unsigned char c : seg)
                if (c < 0x20 || c == ':') return false;
        }
        start = end + 1;
    }
    return true;
}

std::string joinDataPath(const std::string& dir, const std::string& path) {
    std::string full = (!path.empty() && path[0] == '/') || dir.empty()
                           ? path
                           : (dir.back() == '/' ? dir + path : dir + "/" + path);
    bool absolute = !full.empty() && full[0] == '/';
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= full.size()) {
        size_t j = full.find('/', i);
        if (j == std::string::npos) j = full.size();
        std::string seg = full.substr(i, j - i);
        if (seg == "..") {
            // Folds ".." into the segment before it: "res/fonts" with "../img/a.png" gives
            // "res/img/a.png". A kept ".." is not popped, so "../../a" keeps both; above the root
            // of an absolute path it is dropped, so "/../a" gives "/a".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(seg);
            }
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        i = j + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    return out;
}

}  // namespace engine
