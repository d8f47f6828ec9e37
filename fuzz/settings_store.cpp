// Fuzzes the settings store's file reader: any text loads without a crash, and what it keeps
// writes back to a text that reads as the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    auto& store = engine::UserDefault::getInstance();
    store.setFilePath("/nonexistent-gd-fuzz/settings.txt");  // memory only
    store.parse(std::string(reinterpret_cast<const char*>(data), size));
    const std::string once = store.serialize();
    store.setFilePath("/nonexistent-gd-fuzz/settings.txt");
    store.parse(once);
    if (store.serialize() != once) std::abort();
    return 0;
}
