#pragma once
// The readable source of "teachData.bin":
//
//   { "format": "teach",
//     "types": [ {"name": "tap", "kinds": [3, 8, 1, 2, 4, ...]}, ... ],        the schema, by type id
//     "teaches": [ [ {"type": 0, "fields": [[60, 700, 120, 120], 1, 160, "img/hole.png", 0.5, ...]}, ... ],
//     ... ] }
//
// A field is written by the kind at its position in its type's schema: 1, 6, 8 an integer (6 and 8 in
// -32768..32767); 2 a string; 3 [x, y, width, height]; 4 a decimal with at most two places (12.34);
// 5 [animation, action]; 7 [x, y] decimals with at most two places; a position past the schema or of
// another kind is null (it takes no bytes). The source may end in the content compiler's "trailingBytes". The
// dump prints a file back in this layout, so compiling a dump gives the file byte for byte.
#include <string>

#include "TeachFileWriter.h"

namespace tools {

bool parseTeachSource(const std::string& json, const std::string& sourceName, TeachFile& out,
                      std::string& error);
// `tail` goes after the teaches, inside the object (the content compiler's trailing bytes).
std::string teachSourceToJson(const TeachFile& file, const std::string& tail = std::string());

}  // namespace tools
