// Makes the demo clip: gd_makevideo OUT.mp4 [WIDTH HEIGHT FPS FRAMES]
// (default 160 x 90 at 30 frames a second, 60 frames: two seconds of the moving test pattern).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VideoWriter.h"
#include "engine/base/ParseInt.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: gd_makevideo OUT.mp4 [WIDTH HEIGHT FPS FRAMES]\n");
        return 2;
    }
    int w = 160, h = 90, fps = 30, frames = 60;
    if (argc == 6) {
        w = engine::leadingInt(argv[2]);
        h = engine::leadingInt(argv[3]);
        fps = engine::leadingInt(argv[4]);
        frames = engine::leadingInt(argv[5]);
        if (w < 2 || h < 2 || w > 4096 || h > 4096 || fps < 1 || fps > 120 || frames < 1 || frames > 10000) {
            std::fprintf(stderr, "gd_makevideo: sizes 2..4096 (even), 1..120 fps, 1..10000 frames\n");
            return 2;
        }
    }
    std::string error;
    if (!tools::writeVideoFile(argv[1], tools::makePatternClip(w, h, fps, frames), error)) {
        std::fprintf(stderr, "gd_makevideo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
