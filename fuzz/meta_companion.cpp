// A ".meta" companion from arbitrary bytes, rebuilt against parts made from the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "qelCore/file/FileEncryptManager.h"

// Traps if a companion that parses names a part that is not package-relative, then splits the same
// input into two parts and requires any rebuild that succeeds to give exactly size bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    fw::CompanionInfo info;
    if (!fw::FileEncryptManager::parseCompanion(data, size, info, "fuzz")) return 0;
    if (!fw::FileEncryptManager::isPackageRelativePath(info.firstPart) ||
        !fw::FileEncryptManager::isPackageRelativePath(info.secondPart))
        __builtin_trap();
    // An odd byte goes to the second part, so 7 bytes split into 3 and 4.
    const size_t half = size / 2;
    engine::Bytes first(data, data + half), second(data + half, data + size), out;
    if (fw::FileEncryptManager::rebuild(info, first, second, out, "fuzz") && out.size() != size)
        __builtin_trap();
    return 0;
}
