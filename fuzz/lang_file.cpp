// The base language file and a language file from arbitrary bytes: the manager either takes the whole
// file or nothing, and lookups afterwards stay safe.
#include <cstddef>
#include <cstdint>

#include "engine/base/Log.h"
#include "qelCore/i18n/MultiLanguageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogLevel(engine::LogLevel::Error);
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    auto& m = fw::MultiLanguageManager::getInstance();
    m.clear();
    // The first half as a base file, all of it as a language file.
    if (m.initWithData(data, size / 2, "fuzz-base")) {
        for (const auto& kv : m.getLanguageTagsByIndex()) {
            (void)m.getCurrentLanguageFontPath(kv.second);
        }
    }
    m.loadLanguageData(data, size, "fuzz-lang");
    if (!m.getLanguageTagsByIndex().empty()) {
        // Pretend a language is current so lookups run.
        m.getString("x", fw::MultiLanguageManager::kTable1, true);
        m.getStringBySaveMoment("x", fw::MultiLanguageManager::kTable2, true);
        m.isStringExists("x");
    }
    return 0;
}
