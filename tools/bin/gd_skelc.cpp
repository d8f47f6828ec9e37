// The skeleton compiler: readable skeleton sources plus their loose pictures become the compiled
// skeletons, atlases and packed pages of the assets folder (see tools/lib/SkeletonCompiler.h).
//
//   gd_skelc -o <output dir> [--page-width N] [--page-height N] source.json ...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SkeletonCompiler.h"
#include "engine/base/ParseInt.h"

namespace {
int usage() {
    std::fprintf(stderr, "usage: gd_skelc -o <output dir> [--page-width N] [--page-height N] source.json ...\n");
    return 2;
}
bool side(const char* text, int& out) {
    return engine::parseInt(text, out, 16, 8192, engine::kIntBlanksBefore);
}
}  // namespace

int main(int argc, char** argv) {
    std::string out;
    tools::SkeletonCompileOptions options;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) out = argv[++i];
        else if (a == "--page-width" && i + 1 < argc) {
            if (!side(argv[++i], options.pageWidth)) return usage();
        } else if (a == "--page-height" && i + 1 < argc) {
            if (!side(argv[++i], options.maxPageHeight)) return usage();
        } else if (!a.empty() && a[0] == '-') return usage();
        else sources.push_back(a);
    }
    if (out.empty() || sources.empty()) return usage();
    int failed = 0;
    for (const std::string& s : sources) {
        tools::SkeletonCompileResult r;
        std::string why;
        if (!tools::compileSkeleton(s, out, options, r, &why)) {
            std::fprintf(stderr, "gd_skelc: %s\n", why.c_str());
            ++failed;
            continue;
        }
        for (const std::string& w : r.warnings) std::fprintf(stderr, "gd_skelc: warning: %s\n", w.c_str());
    }
    return failed ? 1 : 0;
}
