#pragma once
// The readable sources of the map files and the AI file, for the content compiler:
//
// "map" -> a map file:
//   { "format": "map", "mapItems": "demo", "buildItems": "demo", "width": 8, "height": 6,
//     "tileWidth": 32, "tileHeight": 32,
//     "layers": [ {"type": 0, "tiles": [[0, 1, -1, ...], ...], "properties": [[2, 40]]},          rows top first
//                 {"type": 1, "builds": [[row, column, build], ...],
//                  "extras": [{"column": 1, "row": 2, "rotation": 0, "scale": [100, 100],
//                              "color": [255, 255, 255, 255], "offset": [0, 0]}], "properties": [[5, 1]]},
//                 {"type": 2} ],
//     "phy": [[0, 0, 19, ...], ...] }                                                           rows top first
// "mapitem" -> "MAP/<name>.mitem": { "format": "mapitem", "textures": ["map_ground"],
//     "modules": [[texture, x, y, width, height], ...], "items": [[module, transform], ...] }
// "builditem" -> "MAP/<name>.bitem": { "format": "builditem", "textures": [...], "modules": [...],
//     "builds": [ [[module, x, y, transform], ...], ... ] }
// "ai" -> an AI file: { "format": "ai", "conditions": [{"type": 1, "kinds": [0, 1]}], "actions": [...],
//     "types": [ {"name": "walker", "states": [ {"name": "idle", "blocks": [
//         {"conditions": [{"type": 1, "flag": 1, "params": [5, "near"]}], "actions": [...], "second": [...]}
//     ]} ]} ] }
//   A parameter by its kind: 0, 2, 4 a whole number; 1, 3 a string; 5 [a, b]; 6 a list of whole numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "AIFileWriter.h"
#include "MapFileWriter.h"

namespace tools {

bool parseMapSource(const std::string& json, const std::string& sourceName, MapFileSpec& out, std::string& error);
bool parseMapItemSource(const std::string& json, const std::string& sourceName, MapItemFileSpec& out,
                        std::string& error);
bool parseBuildItemSource(const std::string& json, const std::string& sourceName, BuildItemFileSpec& out,
                          std::string& error);
bool parseAISource(const std::string& json, const std::string& sourceName, AIFileSpec& out, std::string& error);

}  // namespace tools
