#pragma once
// The skeleton compiler: a readable skeleton source (the JSON format of engine/skeleton/FORMAT.md,
// comments allowed, region sizes may be left out) plus its loose pictures become the compiled skeleton
// "<name>.json", its atlas "<name>.atlas" and the packed pages "<name>.png", "<name>_2.png", ...
//
// Pictures: every region and mesh attachment names a picture by its path (or its name when it has no
// path); the picture is "<source folder>/<name>/<path>.png". The output is checked with the engine's
// own readers before anything is written.
#include <string>
#include <vector>

namespace tools {

struct SkeletonCompileOptions {
    int pageWidth = 512;
    int maxPageHeight = 1024;
};

struct SkeletonCompileResult {
    std::string name;                // the source's file name without ".json"
    std::vector<std::string> files;  // written, full paths
    std::vector<std::string> warnings;
};

bool compileSkeleton(const std::string& sourcePath, const std::string& outDir, const SkeletonCompileOptions& options,
                     SkeletonCompileResult& result, std::string* error);

}  // namespace tools
