#pragma once
// zlib inflation with a hard cap on the output, for data from files and servers.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;

enum class InflateFormat {
    Auto,  // zlib or gzip, told apart by the header
    Zlib,  // RFC 1950
    Gzip,  // RFC 1952
    Raw,   // RFC 1951, no header
};

// Inflates one whole stream into out. Fails (false, out empty, error logged) on corrupt or truncated
// data and when the output would grow beyond maxOutput bytes. Bytes after the end of the stream are ignored.
bool inflateBytes(const uint8_t* data, size_t size, Bytes& out, size_t maxOutput,
                  InflateFormat format = InflateFormat::Auto);
inline bool inflateBytes(const Bytes& in, Bytes& out, size_t maxOutput, InflateFormat format = InflateFormat::Auto) {
    return inflateBytes(in.data(), in.size(), out, maxOutput, format);
}

}  // namespace engine
