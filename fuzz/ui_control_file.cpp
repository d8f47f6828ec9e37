// Fuzz target: "UI/uicontrol.bin" as the UI manager reads it, then every field of every control read
// with every getter (kinds that do not match are refused with their default), and the tools' reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "UIFormWriter.h"
#include "engine/base/Log.h"
#include "qelCore/ui/UILayoutData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogLevel(engine::LogLevel::Error);
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    // A fresh object for every input, so nothing loaded earlier can affect the result.
    fw::UILayoutData d;
    if (d.loadControls(data, size, "uicontrol.bin")) {
        // The sum n takes in something from each getter's result, so the calls have a use and
        // cannot be dropped as dead code.
        size_t n = d.getSchemas().size();
        for (const std::string& form : d.getControlFormNames()) {
            const fw::UIControlMap* controls = d.getFormControls(form);
            if (!controls) continue;
            for (const auto& [name, record] : *controls) {
                // Looks the record up again by form and control name, so the lookup is exercised
                // as well as the iteration.
                const fw::UISourceControlData& again = d.getUISourceControlData(form, name);
                // Runs one past the last field on purpose: the getters must cope with an index
                // equal to the field count.
                for (size_t k = 0; k <= again.fieldCount(); ++k) {
                    n += static_cast<size_t>(d.getFieldInt(record, k) & 1);
                    n += d.getFieldUInt(record, k) & 1u;
                    n += d.getFieldFloat(record, k) > 0.f;
                    n += d.getFieldString(record, k).size();
                    // The getters that take a file-wide index get -1 when the record has no index
                    // at k, as on the extra last round.
                    const int index = k < record.fieldIndexes.size() ? record.fieldIndexes[k] : -1;
                    n += static_cast<size_t>(d.getControlIntDataByFindIndex(index) & 1);
                    n += d.getControlStringDataByFindIndex(index).size();
                }
            }
        }
        if (n == 0xFFFFFFFF) return 1;
    }
    // The tools' reader gets the same bytes even when the game's loader refused them, because the
    // two may differ in what they accept.
    tools::UIControlFile file;
    std::string error;
    tools::readUIControlFile(std::vector<uint8_t>(data, data + size), file, error);
    return 0;
}
