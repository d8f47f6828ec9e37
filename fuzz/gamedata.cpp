// Fuzz target: "gamedata.bin" as the editor-data manager reads it, then every getter over what loaded, the
// runtime tables built from it, and the tools' raw reader and dump.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ContentSource.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogLevel(engine::LogLevel::Error);
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::vector<unsigned char> copy(data, data + size);
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    if (edm.initGameDataWithData(copy.empty() ? nullptr : copy.data(), copy.size())) {
        long sum = 0;
        for (int t = -1; t <= edm.getTableCount(); ++t) {
            const int rows = edm.getDataCountByType(t);
            for (int r = -1; r <= rows && r < 64; ++r) {
                for (int c = -1; c <= edm.getElementCountByType(t) + 1 && c < 64; ++c) {
                    sum += edm.getValue<int>(t, r, c);
                    sum += static_cast<long>(edm.getString(t, r, c).size());
                    sum += static_cast<long>(edm.getVector<int>(t, r, c).size());
                    sum += edm.getData(t, r, c) != nullptr;
                }
                const int links = edm.getLinkDataCount(t, r);
                for (int l = -1; l <= links && l < 64; ++l)
                    sum += edm.getLinkDataType(t, r, l) + edm.getLinkDataIndex(t, r, l) +
                           edm.getLinkDataValue1(t, r, l) + edm.getLinkDataValue2(t, r, l);
            }
        }
        qel::RunDataManager::getInstance().initDatas();
        if (sum == 0x7FFFFFFF) return 1;
    }
    std::string json, error;
    std::vector<uint8_t> bytes(data, data + size);
    tools::GameDataFile raw;
    if (tools::readGameData(bytes.data(), bytes.size(), raw, error) &&
        (raw.tables.empty() || raw.tables.back().name != tools::kColumnNamesTable) &&
        tools::dumpContent(bytes, tools::ContentFormat::GameData, json, error)) {
        // a file without a names table either compiles back to itself byte for byte or is refused
        // (an unknown kind, an unnamed table with columns, ...)
        std::vector<uint8_t> again;
        if (tools::compileContent(json, "fuzz", again, error) && again != bytes) __builtin_trap();
    }
    return 0;
}
