#pragma once
// The human-readable sources of the editor-data files, and their compiler and dumper.
//
// Each source is one JSON object whose "format" names the file it becomes:
//
// "gamedata" -> "gamedata.bin":
//   { "format": "gamedata",
//     "tables": [
//       { "type": 3, "name": "Prop",
//         "columns": [ {"name": "icon", "kind": 2}, {"name": "price", "kind": 1}, ... ],
//         "rows": [
//           [[12, 0], 100, ...],                                   a row without links: its cells
//           {"cells": [[12, 1], 200, ...], "links": [[15, 3, 1, 0]]} a row with links (type, index, v1, v2)
//         ] }, ... ] }
//   Tables are listed by ascending type; a type that is not listed becomes an unnamed table without columns
//   or rows. Cells by kind: 0 a string; 1 an integer (32-bit); 4, 5, 6 an integer (16-bit); 2, 3 a list of
//   two 16-bit integers. A column may carry "extra" (the unused second value of its description, default 0)
//   and the file "secondCount" (signed, as the file's 16-bit word; default: the table count).
//   Column names are kept in the file as one more table after the last type, named "@columns" (columns:
//   table type, column index, name), which the game never asks for; the dump reads them back from it.
//
// "questvar" -> "Scene/questvar.bin":
//   { "format": "questvar", "variables": [[index, scope], ...] }   one entry per variable, index 0..n-1
//
// "scene.config" -> "Scene/scene.config":
//   { "format": "scene.config", "head": [0, 0, 0, 0],
//     "classes": [ {"file": "piece_red", "flag": false, "resType": 0, "byte1": 0, "byte2": 0}, ... ],
//     "scenes": [ ["file", "", "", ""], ... ],
//     "images": [ {"name": "red.png", "additive": false}, ... ] }
//   A flag byte other than 0 or 1 (which the game reads as not set: only 1 is) dumps as false with the
//   stored byte beside it ("flagByte": 2, "additiveByte": 2), so the file compiles back the same.
//
// "gameaction" -> "gameaction.bin": the editor actions, see ActionSource.h.
// "clip" -> "ANIMATION/<name>.actor": see ClipSource.h.
// "sp" -> "ANIMATION/<name>.sp": see SpSource.h.
// "teach" -> "teachData.bin": the tutorials, see TeachSource.h.
// "map", "mapitem", "builditem" -> a map file, "MAP/<name>.mitem", "MAP/<name>.bitem"; "ai" -> an AI file:
//   see MapSource.h. These four compile only (the dump refuses them).
//
// Every source may end in "trailingBytes": "<hex>": bytes after the last record, which the game does not
// read; the dump keeps them so that a file with them compiles back the same.
//
// The compiler refuses what the game could not read (a row with the wrong number of cells, an unknown
// column kind, a number outside its field, a pool past 65,536 entries, a variable index outside the list)
// with the source file, table, row and column in the message. The dump prints a file back in the layout
// above (the canonical layout of the sources), so dump(compile(source)) is the source again and
// compile(dump(file)) is the file byte for byte.
#include <cstdint>
#include <string>
#include <vector>

#include "ActionSource.h"
#include "GameDataWriter.h"
#include "QuestVarWriter.h"
#include "SceneConfigWriter.h"

namespace tools {

enum class ContentFormat { GameData, QuestVar, SceneConfig, GameAction, Clip, Particle, Flyer, Sp, Teach, Map, MapItem,
                           BuildItem, AI };

// "gamedata", "questvar", "scene.config", "gameaction", "clip", "particle", "flyer", "sp", "teach", "map",
// "mapitem", "builditem", "ai".
const char* contentFormatName(ContentFormat format);
bool contentFormatFromName(const std::string& name, ContentFormat& format);
// By the output file's name: "gamedata.bin", "questvar.bin", "scene.config", "gameaction.bin", "*.actor",
// "particle.bin", "flyer.bin", "*.sp", "teachData.bin", "*.map", "*.mitem", "*.bitem", "*.ai" (any folder).
bool contentFormatFromFileName(const std::string& path, ContentFormat& format);

// Name of the table that keeps the column names.
extern const char* const kColumnNamesTable;

// JSON source -> bytes. sourceName prefixes every message. The format comes from the source's "format".
bool compileContent(const std::string& json, const std::string& sourceName, std::vector<uint8_t>& out,
                    std::string& error, ContentFormat* format = nullptr);
// Bytes -> canonical JSON source.
bool dumpContent(const std::vector<uint8_t>& bytes, ContentFormat format, std::string& json, std::string& error);

// The steps, for tests and tools.
bool parseGameDataSource(const std::string& json, const std::string& sourceName, GameDataFile& out,
                         std::string& error);
// Refuses unknown kinds, 16-bit overflow and pools past 65,536 entries (the names table included).
bool checkGameData(const GameDataFile& file, const std::string& sourceName, std::string& error);
// Adds the "@columns" table when any column has a name; takes it off again (applying the names).
void addColumnNamesTable(GameDataFile& file);
void takeColumnNamesTable(GameDataFile& file);
std::string gameDataToJson(const GameDataFile& file);

bool parseQuestVarSource(const std::string& json, const std::string& sourceName, QuestVarFile& out,
                         std::string& error);
std::string questVarToJson(const QuestVarFile& file);

bool parseSceneConfigSource(const std::string& json, const std::string& sourceName, SceneConfigFile& out,
                            std::string& error);
std::string sceneConfigToJson(const SceneConfigFile& file);

}  // namespace tools
