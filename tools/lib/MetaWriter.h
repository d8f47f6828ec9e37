#pragma once
// Writes enciphered resources as the file layer reads them: a ".meta" companion naming two parts, and
// the two parts (the first with its leading bytes masked).
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The companion's bytes: mask (16-bit), head count (signed 8-bit), both part names as masked strings.
// nameMask is the per-string mask byte of the names. False when a name is too long.
bool writeMetaCompanion(std::vector<uint8_t>& out, uint16_t mask, int8_t headCount,
                        const std::string& firstPart, const std::string& secondPart, uint8_t nameMask = 0x5C);

struct EncipheredFiles {
    std::vector<uint8_t> companion;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
};

// Splits original at `split` into two parts and masks the first headCount bytes of the first part with
// the mask's low byte, so that the file layer rebuilds exactly original. False when split or headCount
// do not fit.
bool encipher(const std::vector<uint8_t>& original, size_t split, int8_t headCount, uint16_t mask,
              const std::string& firstPart, const std::string& secondPart, EncipheredFiles& out);

// Writes resource + ".meta" and both parts under dir (a folder ending in '/'). False on any failure.
bool saveEnciphered(const std::string& dir, const std::string& resource, const std::vector<uint8_t>& original,
                    size_t split, int8_t headCount, uint16_t mask, const std::string& firstPart,
                    const std::string& secondPart);

}  // namespace tools
