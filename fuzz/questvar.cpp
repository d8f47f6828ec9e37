// Fuzz target: "Scene/questvar.bin" and the system-variable operations over what loaded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ContentSource.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "engine/base/Log.h"

// Loads the input into the shared manager and, if accepted, sets, changes and reads variables by
// index, then resets and clears them. Whatever the manager decided, the same bytes are then dumped
// to JSON and compiled back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::vector<unsigned char> copy(data, data + size);
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    if (edm.initSystemVariatesAndQuestVarWithData(copy.empty() ? nullptr : copy.data(), copy.size())) {
        const int n = edm.getSystemVariateCount();
        // Runs from -1 through n itself, so a count of 2 tries -1, 0, 1 and 2; the 300 bounds the
        // time per input.
        for (int i = -1; i <= n && i < 300; ++i) {
            edm.setSystemVariateValue(i, i * 977);
            edm.changeSystemVariateValue(i, -i);
            (void)edm.getSystemVariateValue(i);
            (void)edm.getSystemVariateScope(i);
        }
        edm.resetLocalLSystemVariates();
        edm.clearAllSystemVariates();
    }
    std::string json, error;
    std::vector<uint8_t> bytes(data, data + size);
    if (tools::dumpContent(bytes, tools::ContentFormat::QuestVar, json, error)) {
        std::vector<uint8_t> again;
        // A refused compile passes; only one that succeeds with different bytes traps.
        if (tools::compileContent(json, "fuzz", again, error) && again != bytes) __builtin_trap();
    }
    return 0;
}
