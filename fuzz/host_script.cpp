// Fuzzes the host's input script parser (the --script file: touches, keys and extension verbs by
// frame). Nothing may crash; an accepted script has only commands with a frame from 1 and a known kind,
// and extension commands carry exactly their verb's number of arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    static const std::vector<gdhost::ScriptVerb> verbs = {{"buy", 1, "buy PAYID"}, {"video", 1, "video PLACEMENT"},
                                                          {"screenshot", 1, "screenshot NAME"}, {"none", 0, "none"}};
    std::vector<gdhost::ScriptCommand> out;
    std::string error;
    const bool ok = gdhost::parseScript(std::string(reinterpret_cast<const char*>(data), size), out, error, verbs);
    if (!ok) {
        if (error.empty()) std::abort();  // a refusal says which line
        return 0;
    }
    for (const gdhost::ScriptCommand& c : out) {
        if (c.frame < 1) std::abort();
        if (c.kind == gdhost::ScriptCommand::Kind::Extension) {
            bool known = false;
            for (const gdhost::ScriptVerb& v : verbs) known = known || (v.verb == c.verb && v.arguments == c.args.size());
            if (!known) std::abort();
        }
    }
    return 0;
}
