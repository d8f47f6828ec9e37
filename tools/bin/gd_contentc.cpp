// gd_contentc: compiles an editor-data source (JSON) into the file the game reads.
//   gd_contentc <source.json> <output> [--pack-clips]
// The source's "format" ("gamedata", "questvar", "scene.config", "gameaction", "clip", "particle",
// "flyer", "sp", "teach", "map", "mapitem", "builditem", "ai") chooses the output format. The output is written only when the whole source
// compiles; errors name the file and where in it. With --pack-clips a clip source's clips of the pictures
// on the demo's shared sheets are pointed at the sheets (ClipSheets.h).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ClipSheets.h"
#include "ContentSource.h"
#include "OutputStream.h"

int main(int argc, char** argv) {
    const bool packClips = argc == 4 && std::string(argv[3]) == "--pack-clips";
    if (argc != 3 && !packClips) {
        std::fprintf(stderr, "usage: %s <source.json> <output> [--pack-clips]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the source\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    const bool ok = packClips
                        ? tools::compilePackedClipSource(text.str(), argv[1], tools::demoClipSheetCells(), bytes, error)
                        : tools::compileContent(text.str(), argv[1], bytes, error);
    if (!ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    tools::OutputStream out;
    out.WriteBytes(bytes);
    if (!out.saveToFile(argv[2])) {
        std::fprintf(stderr, "%s: cannot write the output\n", argv[2]);
        return 1;
    }
    return 0;
}
