// A packed ".bin" image from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "engine/base/Log.h"
#include "file/EncryptManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::Bytes image;
    if (fw::EncryptManager::unpack(data, size, image, "fuzz") && image.size() > size + 12) __builtin_trap();
    return 0;
}
