#pragma once
// The readable source of a clip animation (".actor"), its compiler and its dump.
//
//   { "format": "clip",
//     "header": 0,                                        optional
//     "images": [ {"name": "buttons.png", "suits": ["buttons_gold"]}, ... ],       suits optional
//     "clips": [ [image, x, y, width, height], ... ],      rectangles of an image, texture pixels, y down
//     "pictures": [ {"collisionBox": 0, "attackBox": 0,    both optional
//                    "layers": [ {"clip": 0, "x": -60, "y": -20, "transform": 0, "effect": -1}, ... ] }, ... ],
//                   layer x, y: left and top edge in animation space, y down; transform and effect optional
//     "actions": [ {"sequences": [ {"picture": 0, "duration": 4, "sound": -1,
//                                   "base": [0, 0, 0, 0], "custom": [[id, value]], "zones": [[id, x, y, w, h]]} ] } ],
//                   sound, base, custom and zones optional
//     "collisionBoxes": [ [left, top, right, bottom], ... ], "attackBoxes": [ ... ],
//     "effects": [ {"rotation": 0, "scaleX": 100, "scaleY": 100, "color": "#AARRGGBB"}, ... ] }
// Reserved fields the game skips may be given too ("reservedA1", "reservedA2", "reservedB", "reservedC" at the
// top; "reserved1".."reserved3" on a layer, "reserved4", "reserved5" on a sequence, "reserved" on an action).
//
// Each picture's layers and each action's sequences are laid out one after another. The compiler refuses
// what the game's reader would refuse (indices past their tables, image names leaving the assets, numbers
// outside their fields), naming the place. The dump prints a file in this layout with defaults left out, so
// compiling the dump gives the file byte for byte; a file whose tables are not laid out picture by picture
// cannot be printed as a source and the dump says so.
#include <cstdint>
#include <string>
#include <vector>

#include "ActorWriter.h"

namespace tools {

bool parseClipSource(const std::string& json, const std::string& sourceName, ActorFile& out, std::string& error);
// The checks of the game's reader, on the file model.
bool checkClip(const ActorFile& file, const std::string& sourceName, std::string& error);
bool compileClipSource(const std::string& json, const std::string& sourceName, std::vector<uint8_t>& out,
                       std::string& error);
std::string clipToJson(const ActorFile& file);
bool dumpClip(const std::vector<uint8_t>& bytes, std::string& json, std::string& error);

}  // namespace tools
