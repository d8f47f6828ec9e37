// gd_contentdump: prints an editor-data file back as its JSON source.
//   gd_contentdump [--format gamedata|questvar|scene.config|gameaction|clip|particle|flyer|sp|teach]
//                  <file> [<output.json>]
// Without --format the file name decides ("gamedata.bin", "questvar.bin", "scene.config", "gameaction.bin",
// "*.actor", "particle.bin", "flyer.bin", "*.sp", "teachData.bin"). Without an output the JSON goes to
// standard output. Compiling the printed source gives the file byte for byte.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ContentSource.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tools::ContentFormat format{};
    bool haveFormat = false;
    if (args.size() >= 2 && args[0] == "--format") {
        if (!tools::contentFormatFromName(args[1], format)) {
            std::fprintf(stderr, "unknown format %s\n", args[1].c_str());
            return 2;
        }
        haveFormat = true;
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr,
                     "usage: %s [--format gamedata|questvar|scene.config|gameaction|clip|particle|flyer|sp|teach] "
                     "<file> [<output.json>]\n",
                     argv[0]);
        return 2;
    }
    if (!haveFormat && !tools::contentFormatFromFileName(args[0], format)) {
        std::fprintf(stderr, "%s: name the format with --format\n", args[0].c_str());
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the file\n", args[0].c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string json, error;
    if (!tools::dumpContent(bytes, format, json, error)) {
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    if (args.size() == 2) {
        std::ofstream out(args[1], std::ios::binary);
        out << json;
        if (!out) {
            std::fprintf(stderr, "%s: cannot write the output\n", args[1].c_str());
            return 1;
        }
    } else {
        std::fwrite(json.data(), 1, json.size(), stdout);
    }
    return 0;
}
