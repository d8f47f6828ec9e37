// Fuzz target: "UI/uiform.bin" as the UI manager reads it, then every query over what it kept (the
// trees, the name index, the 25 values of every element, the animation names), and the tools' reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "UIFormWriter.h"
#include "engine/base/Log.h"
#include "qelCore/ui/UILayoutData.h"

namespace {

// Returns one for the node itself plus what its descendants add. The value has no meaning beyond
// making use of every query's result.
size_t walk(const fw::UILayoutData& d, const fw::BlockTreeData* node, const std::string& form, int depth) {
    size_t n = 1;
    // Bounds the recursion on deeply nested trees: a node at depth 65 is still counted, but its
    // children are not visited.
    if (depth > 64) return n;
    for (const auto& [name, child] : node->children) {
        // The child is found again by form and name instead of through the pointer at hand, so the
        // name index is tested against the tree.
        const fw::UIDataIndex& i = d.getUIDataIndexByName(form, name);
        for (int k = 0; k < fw::kLayoutValueCount; ++k) n += static_cast<size_t>(d.getBlockDataByType(i.formIndex, i.elementIndex, k) & 1);
        n += static_cast<size_t>(d.getBlockRect(form, name).size.width > 0);
        n += d.getBlockTreeDataByName(form, name) != nullptr;
        n += walk(d, child, form, depth + 1);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogLevel(engine::LogLevel::Error);
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    fw::UILayoutData d;
    if (d.loadLayout(data, size, "uiform.bin")) {
        size_t n = 0;
        for (const std::string& form : d.getFormNames()) {
            const fw::BlockTreeData* root = d.getFormTree(form);
            if (root) n += walk(d, root, form, 0);
            // The form's own name serves as the element name here, a lookup the walk does not make
            // for the root.
            n += d.getBlockDataByType(form, form, fw::kLayoutAlign) != 0;
        }
        // Covers one id below and one above the valid range, so both bounds are tested.
        for (int id = -1; id <= static_cast<int>(d.getAnimationNames().size()); ++id) n += d.getAniFileNameByUIAniID(id).size();
        // Elements -1 to 3 are asked of every form, however many it has, so short forms get
        // indexes past their end.
        for (size_t f = 0; f < d.getFormCount(); ++f)
            for (int e = -1; e < 4; ++e) n += static_cast<size_t>(d.getBlockDataByType(static_cast<int>(f), e, 0) & 1);
        if (n == 0xFFFFFFFF) return 1;  // keeps the work
    }
    tools::UILayoutFile file;
    std::string error;
    tools::readUILayoutFile(std::vector<uint8_t>(data, data + size), file, error);
    return 0;
}
