#pragma once
// The readable source of "gameaction.bin" (JSON), its compiler and its dump.
//
//   { "format": "gameaction",
//     "types": [                                              the schemas, in type-number order
//       {"type": 0, "name": "Sequence", "slots": []},
//       {"type": 4, "name": "MoveTo", "slots": ["float", "pointFloat"]}, ... ],
//     "count": 481,                                           the number of control actions
//     "actions": [                                            in ascending number; unlisted ones are empty
//       {"number": 0, "name": "popup_enter",                  the name is optional
//        "start": {"position": [0, 0], "scale": [0.6, 0.6], "rotation": [0, 0, 0], "color": [255, 255, 255, 0]},
//        "action": {"type": "Sequence", "children": [
//          {"type": "Spawn", "children": [
//            {"type": "FadeIn", "slots": [0.15]},
//            {"type": "ScaleTo", "slots": [0.15, 1.05, 1.05]}]},
//          {"type": "ScaleTo", "slots": [0.08, 1, 1]}]}}, ... ] }
//
// Slot kinds (the schema's "slots"): "int32", "int16", "float" (two decimals), "point" ([x, y]),
// "pointFloat" ([x, y], two decimals), "point3" ([x, y, z]), "string"; any other kind as its number (its
// slots read nothing). In a node, "type" is a type's name or number; "slots" holds one value per slot in
// the kind of its schema, null for a slot that reads nothing (an unknown kind or past the schema);
// "slots" and "children" may be left out when empty; a node of a negative type has only its "type".
// "start" fields may be left out: position [0, 0], scale [1, 1], rotation [0, 0, 0], colour [255, 255,
// 255, 255] (red, green, blue, alpha).
//
// Action names have no place in the format: the compiler keeps them as one more action type per named
// action after the last type, named "@action <number> <name>", without slots (no node uses them, the game
// never reads them) and the dump takes them off again. So dump(compile(source)) is the source again when
// it is written in the dump's layout, and compile(dump(file)) is the file byte for byte.
//
// The compiler refuses what the game could not read or would read otherwise than written (a value of the
// wrong kind, a number outside its field, a float with more than two decimals, a type name that names no
// type, a tree deeper than the game reads, numbers out of order or past the count), naming the source, the
// action and the node path.
#include <cstdint>
#include <string>
#include <vector>

#include "ActionFileWriter.h"

namespace tools {

extern const char* const kActionNamePrefix;  // "@action "

// JSON -> model (names kept in the entries); checks everything the writer and the reader rely on.
bool parseActionSource(const std::string& json, const std::string& sourceName, ActionFile& out, std::string& error);
// Adds the name types; takes them off again, applying the names.
void addActionNameTypes(ActionFile& file);
void takeActionNameTypes(ActionFile& file);
// Model -> canonical JSON.
std::string actionFileToJson(const ActionFile& file);

// The whole way: source text -> file bytes, file bytes -> source text.
bool compileActionSource(const std::string& json, const std::string& sourceName, std::vector<uint8_t>& out,
                         std::string& error);
bool dumpActionFile(const std::vector<uint8_t>& bytes, std::string& json, std::string& error);

}  // namespace tools
