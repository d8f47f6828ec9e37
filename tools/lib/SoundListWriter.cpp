/*
 * Builds the table in a local stream and copies it to out only at the end, so a refused list
 * leaves out as it was.
 */
#include "SoundListWriter.h"

#include "OutputStream.h"

namespace tools {

bool writeSoundList(const std::vector<std::string>& names, std::vector<uint8_t>& out) {
    if (names.size() > OutputStream::kMaxCount) return false;
    OutputStream os;
    os.WriteJUInt16(static_cast<uint16_t>(names.size()));
    for (const auto& n : names)
        if (!os.WriteStringUTF8(n)) return false;
    out = os.bytes();
    return true;
}

}  // namespace tools
