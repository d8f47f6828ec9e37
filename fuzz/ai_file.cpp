// Fuzz target: the AI file, with every pool index its conditions and actions keep looked up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "qelCore/component/editorData/AIDataManager.h"

// Loads arbitrary bytes as an AI file and traps when the result breaks a rule. A refused input
// must leave no types and an empty integer pool. In an accepted one, the parameters of each
// condition and action must match the schema of its type in number, and each must be an index its
// pool holds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    // The copy is exactly as long as the input, so a memory checker can notice reads past its end.
    std::vector<unsigned char> copy(data, data + size);
    fw::AIDataManager ai;
    if (!ai.initWithData(copy.empty() ? nullptr : copy.data(), copy.size(), "fuzz.ai")) {
        if (!ai.getAITypes().empty() || ai.getIntPoolSize() != 0) __builtin_trap();  // refused whole
        return 0;
    }
    auto look = [&](const fw::AIBase& b, const std::vector<int16_t>* schema) {
        // A missing schema counts as zero parameters, so the loop below never dereferences a null
        // schema.
        if ((schema ? schema->size() : 0) != b.parameters.size()) __builtin_trap();
        for (size_t i = 0; i < b.parameters.size(); ++i) {
            const int kind = (*schema)[i];
            const int index = b.parameters[i];
            // The schema's kind picks the pool: kind 5 with index 2 needs hasListValue(2), while
            // kind 2 would need hasIntValue(2).
            const bool held = kind == 1 || kind == 3   ? ai.hasStringValue(index)
                              : kind == 5 || kind == 6 ? ai.hasListValue(index)
                                                       : ai.hasIntValue(index);
            if (!held) __builtin_trap();
        }
    };
    for (const fw::AIType& t : ai.getAITypes()) {
        (void)ai.getAITypeByName(t.name);
        for (const fw::AIState& s : t.states)
            for (const fw::AICondActionBlock& b : s.blocks) {
                for (const fw::AICond& c : b.conditions) look(c, ai.getCondSchema(c.type));
                for (const fw::AIAction& a : b.actions) look(a, ai.getActionSchema(a.type));
                for (const fw::AIAction& a : b.secondActions) look(a, ai.getActionSchema(a.type));
            }
    }
    return 0;
}
