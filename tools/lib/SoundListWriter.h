#pragma once
// Writes the sound table "Scene/music.bin" as fw::SoundManager reads it: a 16-bit count and the names
// (without the "sounds/" folder, which the reader adds).
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

bool writeSoundList(const std::vector<std::string>& names, std::vector<uint8_t>& out);

}  // namespace tools
