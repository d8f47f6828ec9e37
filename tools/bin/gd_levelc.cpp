// The level compiler: turns content/levels/level_<N>.txt sources into "export/level_<N>.bin" and the
// catalogue "export/level.bin" under the assets folder. It refuses (exit 1) any level the game could
// not play, printing every problem.
//
//   gd_levelc -o <assets dir> [--check] level_1.txt level_2.txt ...
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LevelSource.h"
#include "LevelWriter.h"
#include "OutputStream.h"
#include "engine/base/ParseInt.h"

namespace {

// The number N of a path ending in "level_<N>.txt" (leading zeros allowed), or 0.
int levelNumberOf(const std::string& path) {
    // A path without a slash is taken whole as the file name.
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string prefix = "level_", suffix = ".txt";
    // The name must be longer than prefix and suffix together, so at least one character is left
    // between them and the length computed below cannot wrap around. "level_.txt" gives 0.
    if (base.size() <= prefix.size() + suffix.size() || base.compare(0, prefix.size(), prefix) != 0 ||
        base.compare(base.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = base.substr(prefix.size(), base.size() - prefix.size() - suffix.size());
    // Digits only, so signs are refused, and at most six of them keep the number well inside an
    // int. "level_007.txt" gives 7.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    int n = 0;
    return engine::parseInt(digits, n) ? n : 0;
}

int usage() {
    std::fprintf(stderr, "usage: gd_levelc -o <assets dir> [--check] level_<N>.txt ...\n");
    return 2;
}

}  // namespace

// Reads and checks every source before writing anything, so one run reports the problems of all
// the levels and a bad one stops the whole output.
int main(int argc, char** argv) {
    std::string outDir;
    bool checkOnly = false;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A "-o" in last place has no folder after it, falls through to the dash test and ends in
        // the usage text.
        if (a == "-o" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--check") checkOnly = true;
        else if (!a.empty() && a[0] == '-') return usage();
        else sources.push_back(a);
    }
    if ((outDir.empty() && !checkOnly) || sources.empty()) return usage();

    // Sorted by number whatever the argument order; the gap check and the catalogue both depend on
    // that.
    std::map<int, tools::LevelDesc> levels;
    bool failed = false;
    for (const std::string& path : sources) {
        const int number = levelNumberOf(path);
        if (number <= 0) {
            std::fprintf(stderr, "%s: a level source is named level_<N>.txt\n", path.c_str());
            failed = true;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
            failed = true;
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        tools::LevelSourceResult r = tools::parseLevelSource(text.str(), path, number);
        // Printed before ok is looked at, so messages of an accepted level are shown too.
        for (const std::string& e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
        if (!r.ok) {
            failed = true;
            continue;
        }
        // emplace keeps the first level when the number is taken, as with level_1.txt and
        // level_01.txt.
        if (!levels.emplace(number, r.level).second) {
            std::fprintf(stderr, "%s: level %d is given twice\n", path.c_str(), number);
            failed = true;
        }
    }
    int expect = 1;
    for (const auto& [n, l] : levels) {
        // With levels 1, 2 and 4, the third key is 4 where 3 is expected, so 3 is reported
        // missing. Only the first gap is named. A level refused above is not in the map and can
        // show up here as well.
        if (n != expect) {
            std::fprintf(stderr, "gd_levelc: the catalogue needs levels 1..%zu without gaps; %d is missing\n",
                         levels.size(), expect);
            failed = true;
            break;
        }
        ++expect;
    }
    if (failed) return 1;
    // A check run has passed every test by now and leaves without writing.
    if (checkOnly) return 0;

    std::vector<tools::LevelDesc> all;
    for (const auto& [n, l] : levels) {
        tools::OutputStream out;
        tools::writeLevel(l, out);
        const std::string file = outDir + "/export/level_" + std::to_string(n) + ".bin";
        if (!out.saveToFile(file)) {
            std::fprintf(stderr, "gd_levelc: cannot write %s\n", file.c_str());
            return 1;
        }
        all.push_back(l);
    }
    tools::OutputStream cat;
    // Built from the levels in ascending order and saved last, so a failed level file ends the run
    // before the catalogue is touched.
    cat.WriteBytes(tools::levelCatalogueBytes(all));
    const std::string catFile = outDir + "/export/level.bin";
    if (!cat.saveToFile(catFile)) {
        std::fprintf(stderr, "gd_levelc: cannot write %s\n", catFile.c_str());
        return 1;
    }
    std::printf("gd_levelc: %zu levels written to %s/export\n", all.size(), outDir.c_str());
    return 0;
}
