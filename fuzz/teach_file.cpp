// Fuzz target: "teachData.bin": the reader, every typed getter over what loaded, and the dump, whose
// source must compile back to the same bytes. Seeds: the demo file and the seed maker's teach files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ContentSource.h"
#include "engine/base/Log.h"
#include "qelCore/teach/TeachDataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    static fw::TeachDataManager m;
    std::vector<unsigned char> copy(data, data + size);
    if (m.initWithData(copy.empty() ? nullptr : copy.data(), copy.size(), "fuzz")) {
        const int teaches = m.getTeachDataCount();
        for (int t = -1; t <= teaches && t < 64; ++t) {
            const int steps = m.getTeachDataCountByIndex(t);
            for (int s = -1; s <= steps && s < 64; ++s) {
                const int fields = int(m.getTeachDataByIndex(t, s).fieldIds.size());
                for (int f = -1; f <= fields && f < 64; ++f) {
                    (void)m.getTeachIntDataBy(t, s, f);
                    (void)m.getTeachStringDataBy(t, s, f).size();
                    (void)m.getTeachFloatDataBy(t, s, f);
                    (void)m.getTeachRectDataBy(t, s, f);
                    (void)m.getTeachVec2DataBy(t, s, f);
                    (void)m.getTeachListDataBy(t, s, f);
                    (void)m.getTeachAniDataBy(t, s, f).size();
                    (void)m.checkIndexVaild(t, s, f);
                }
            }
        }
    } else if (m.getTeachDataCount() != 0) {
        __builtin_trap();  // a refused file keeps nothing
    }
    std::string json, error;
    std::vector<uint8_t> bytes(data, data + size);
    if (tools::dumpContent(bytes, tools::ContentFormat::Teach, json, error)) {
        std::vector<uint8_t> again;
        if (!tools::compileContent(json, "fuzz", again, error) || again != bytes) __builtin_trap();
    }
    return 0;
}
