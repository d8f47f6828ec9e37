#pragma once
// Reading a whole file for a test: its text, or its bytes (empty when it cannot be read).
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace gdtest {

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace gdtest
