/*
 * Splits a resource into two parts, masks the start of the first and builds the companion that
 * describes them. saveEnciphered calls encipher, which calls writeMetaCompanion, and touches the
 * disk after both have succeeded.
 */
#include "MetaWriter.h"

#include "OutputStream.h"

namespace tools {

bool writeMetaCompanion(std::vector<uint8_t>& out, uint16_t mask, int8_t headCount,
                        const std::string& firstPart, const std::string& secondPart, uint8_t nameMask) {
    OutputStream os;
    os.WriteJUInt16(mask);
    os.WriteInt8(headCount);
    // The names go into a local stream, so a name that is too long leaves out untouched.
    if (!os.WriteEncryptStringUTF8(firstPart, nameMask) || !os.WriteEncryptStringUTF8(secondPart, nameMask))
        return false;
    out = os.bytes();
    return true;
}

bool encipher(const std::vector<uint8_t>& original, size_t split, int8_t headCount, uint16_t mask,
              const std::string& firstPart, const std::string& secondPart, EncipheredFiles& out) {
    if (split > original.size()) return false;
    // The masked bytes must all lie in the first part. A zero or negative headCount passes and
    // masks nothing.
    if (headCount > 0 && static_cast<size_t>(headCount) > split) return false;
    out.first.assign(original.begin(), original.begin() + static_cast<long>(split));
    out.second.assign(original.begin() + static_cast<long>(split), original.end());
    // Just the low byte takes part in the masking, though the companion stores all 16 bits: 0x12A5
    // masks with 0xA5.
    const uint8_t k = static_cast<uint8_t>(mask & 0xFF);
    for (int i = 0; i < headCount; ++i) out.first[static_cast<size_t>(i)] ^= k;
    return writeMetaCompanion(out.companion, mask, headCount, firstPart, secondPart);
}

bool saveEnciphered(const std::string& dir, const std::string& resource, const std::vector<uint8_t>& original,
                    size_t split, int8_t headCount, uint16_t mask, const std::string& firstPart,
                    const std::string& secondPart) {
    EncipheredFiles f;
    if (!encipher(original, split, headCount, mask, firstPart, secondPart, f)) return false;
    OutputStream a, b, c;
    a.WriteBytes(f.companion);
    b.WriteBytes(f.first);
    c.WriteBytes(f.second);
    // The chain stops at the first failed write, and files written before it remain.
    return a.saveToFile(dir + resource + ".meta") && b.saveToFile(dir + firstPart) &&
           c.saveToFile(dir + secondPart);
}

}  // namespace tools
