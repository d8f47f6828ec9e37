// A packed ".bin" image from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "qelCore/file/EncryptManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::Bytes image;
    if (!fw::EncryptManager::unpack(data, size, image, "fuzz")) return 0;
    if (image.size() > size + 12) __builtin_trap();
    // What the texture step hands to the engine's decoder.
    engine::Image decoded;
    decoded.initWithImageData(image.data(), image.size());
    return 0;
}
