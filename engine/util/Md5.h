#pragma once
// MD5 digests (RFC 1321), for checking downloaded files against their manifest. Not for security.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// The 32-character lower-case hexadecimal digest of the bytes.
std::string md5Hex(const void* data, size_t size);
inline std::string md5Hex(const std::string& s) { return md5Hex(s.data(), s.size()); }

}  // namespace engine
