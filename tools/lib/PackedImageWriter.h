#pragma once
// Writes packed images (".bin") as fw::EncryptManager reads them: length, kind, payload.
#include <cstdint>
#include <vector>

namespace tools {

// Kind 1: the complete image file as the payload.
std::vector<uint8_t> packImageWhole(const std::vector<uint8_t>& imageFile);
// Kind 0: a PNG without its 8-byte signature and its final 12-byte IEND chunk. False when png does not
// start with the signature and end with an empty IEND chunk.
bool packPngStripped(const std::vector<uint8_t>& png, std::vector<uint8_t>& out);
// Any header (for tests of corrupt files).
std::vector<uint8_t> packRaw(int32_t length, int32_t kind, const std::vector<uint8_t>& payload);

}  // namespace tools
