#pragma once
// Helpers of the fuzz targets that read texts: the log silenced once, and an input cut into up to N
// texts at NUL bytes (the missing ones empty).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"

namespace fuzztexts {

inline void quietLog() {
    static const bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
}

template <size_t N>
std::array<std::string, N> split(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    std::array<std::string, N> f;
    size_t at = 0;
    for (size_t i = 0; i < N; ++i) {
        const size_t end = in.find('\0', at);
        f[i] = in.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return f;
}

}  // namespace fuzztexts
