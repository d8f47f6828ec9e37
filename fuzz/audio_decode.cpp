// Fuzzes sound decoding (libsndfile over bytes from the assets) with the length and sample paths.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

// The MPEG decoder inside libsndfile prints a note to stderr for every bad frame header, and no setting
// of libsndfile quiets it: the target always runs with -close_fd_mask=2, which sends the decoders' stderr
// to /dev/null while libFuzzer's and the sanitizers' reports still reach the original stderr.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char quiet[] = "-close_fd_mask=2";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (*argc > 0 ? 1 : 0), quiet);  // before the corpus folders; a later flag wins
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::AudioClip clip;
    if (engine::decodeAudio(data, size, "fuzz", true, clip)) {
        if (clip.samples.size() != static_cast<size_t>(clip.frames) * static_cast<size_t>(clip.channels)) {
            __builtin_trap();
        }
    }
    return 0;
}
