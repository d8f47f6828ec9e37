#pragma once
// Base64 (RFC 4648, standard alphabet) decoding and encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;

// Decodes text into out. White space anywhere in the text is skipped (tiled maps wrap their data);
// padding is optional at the end. Any other character outside the alphabet, padding in the middle,
// or a dangling single character fails: out is then left empty and false is returned.
bool base64Decode(std::string_view text, Bytes& out);

// Encodes with padding, no line breaks.
std::string base64Encode(const uint8_t* data, size_t size);
inline std::string base64Encode(const Bytes& data) { return base64Encode(data.data(), data.size()); }

}  // namespace engine
