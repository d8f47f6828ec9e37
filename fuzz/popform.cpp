// The back key's "popform.json" from arbitrary text: refused or read; a second-level list is only kept
// for a first-level form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/CommonTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qel::CommonTools& t = qel::CommonTools::get();
    t.resetForTests();
    const bool ok = t.loadPopFormText(std::string(reinterpret_cast<const char*>(data), size));
    if (!ok && (!t.topLevelForms.empty() || !t.firstLevelForms.empty() || !t.secondLevelForms.empty()))
        __builtin_trap();
    for (const auto& [name, list] : t.secondLevelForms)
        if (std::find(t.firstLevelForms.begin(), t.firstLevelForms.end(), name) == t.firstLevelForms.end())
            __builtin_trap();
    return 0;
}
