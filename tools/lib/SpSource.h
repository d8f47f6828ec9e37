#pragma once
// The readable source of a skeletal animation's table (".sp"), its compiler and its dump.
//
//   { "format": "sp",
//     "sounds": [ {"animation": "burst", "frames": [["0.25", 1], ["0.5", 2]]}, ... ],   optional
//                 a frame is [time in seconds as decimal text, sound id of the sound table]
//     "actions": [ {"animation": "burst", "attackBox": [left, top, right, bottom],
//                   "collisionBox": [left, top, right, bottom]}, ... ] }                 boxes optional
// Action numbers count from 0 in the order of "actions". The time stays text, as the file keeps it.
//
// The compiler refuses what the game could not use: an empty animation name, a time that is not a plain
// decimal number of at least 0 (the game would read 0), a number outside its 16-bit field, too many
// entries, naming the place. The dump prints a file in this layout with empty lists and zero boxes left
// out, so compiling the dump gives the file byte for byte; a file the game refuses, or one with bytes the
// source cannot hold (a negative count, bytes after the last record), is not printed.
#include <cstdint>
#include <string>
#include <vector>

#include "SpWriter.h"

namespace tools {

bool parseSpSource(const std::string& json, const std::string& sourceName, fw::SpFile& out, std::string& error);
bool compileSpSource(const std::string& json, const std::string& sourceName, std::vector<uint8_t>& out,
                     std::string& error);
std::string spToJson(const fw::SpFile& file);
bool dumpSp(const std::vector<uint8_t>& bytes, std::string& json, std::string& error);

}  // namespace tools
