#pragma once
// The writer of the framework's AI file (fw::AIDataManager reads it; the layout is in
// qelCore/component/editorData/AIDataManager.h). Each parameter is written by the kind at its place in the
// schema of its condition or action type; a type without a schema takes no parameters.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct AIParamSpec {
    int64_t number = 0;               // kinds 0, 2, 4
    std::string text;                 // kinds 1, 3
    std::vector<int32_t> list;        // kinds 5 (two values), 6
    static AIParamSpec of(int64_t n) { AIParamSpec p; p.number = n; return p; }
    static AIParamSpec of(const std::string& s) { AIParamSpec p; p.text = s; return p; }
    static AIParamSpec of(std::vector<int32_t> l) { AIParamSpec p; p.list = std::move(l); return p; }
};
struct AIEntrySpec {
    int16_t type = 0;
    int8_t flag = 0;  // conditions only
    std::vector<AIParamSpec> params;
};
struct AIBlockSpec {
    std::vector<AIEntrySpec> conditions, actions, secondActions;
};
struct AIStateSpec {
    std::string name;
    std::vector<AIBlockSpec> blocks;
};
struct AITypeSpec {
    std::string name;
    std::vector<AIStateSpec> states;
};
struct AIFileSpec {
    std::vector<std::pair<int16_t, std::vector<int16_t>>> conditionSchemas, actionSchemas;
    std::vector<AITypeSpec> types;
};

// False (with the reason) for an unknown kind, a parameter count or value that does not fit its schema,
// or a count past its field.
bool writeAIFile(const AIFileSpec& spec, std::vector<uint8_t>& out, std::string* error = nullptr);
std::vector<uint8_t> buildAIFile(const AIFileSpec& spec);

}  // namespace tools
