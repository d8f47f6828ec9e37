/*
 * Builds the length, kind and payload bytes in memory with an OutputStream; both image functions
 * go through packRaw, which writes the header it is given without comparing it with the payload.
 */
#include "PackedImageWriter.h"

#include <cstring>

#include "OutputStream.h"

namespace tools {
namespace {
const uint8_t kSig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
const uint8_t kIend[12] = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}  // namespace

std::vector<uint8_t> packRaw(int32_t length, int32_t kind, const std::vector<uint8_t>& payload) {
    OutputStream os;
    os.WriteJInt32(length);
    os.WriteJInt32(kind);
    os.WriteBytes(payload);
    return os.bytes();
}

std::vector<uint8_t> packImageWhole(const std::vector<uint8_t>& imageFile) {
    return packRaw(static_cast<int32_t>(imageFile.size()), 1, imageFile);
}

bool packPngStripped(const std::vector<uint8_t>& png, std::vector<uint8_t>& out) {
    // Signature and end chunk must fit without overlap, 8 + 12 = 20 bytes, which also keeps the
    // offsets below inside the data.
    if (png.size() < sizeof(kSig) + sizeof(kIend)) return false;
    if (std::memcmp(png.data(), kSig, sizeof(kSig)) != 0) return false;
    if (std::memcmp(png.data() + png.size() - sizeof(kIend), kIend, sizeof(kIend)) != 0) return false;
    std::vector<uint8_t> payload(png.begin() + sizeof(kSig), png.end() - sizeof(kIend));
    out = packRaw(static_cast<int32_t>(payload.size()), 0, payload);
    return true;
}

}  // namespace tools
