#pragma once
// Writer (and raw reader) of "gamedata.bin", the editor-data tables that fw::EditorDataManager reads.
//
// Layout (big-endian): int16 N; N x { string name; int16 C; C x { int16 kind; int16 extra } }; int16 second
// count; N x { int16 R; R x { int16 L; L x { int16 type, index, value1, value2 }; int16 cell count; C cells
// by the column kinds } }. Cells: kind 0 a string, 1 an int32, 2 and 3 two int16, 4-6 an int16, any other
// kind nothing.
//
// The model keeps each cell as text + two integers so that a fixture can write any kind, the unknown ones
// included. Column names are not part of the format (see ContentSource.h for how the compiler keeps them).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OutputStream.h"

namespace tools {

struct GameDataCell {
    std::string text;  // kind 0
    int32_t a = 0;     // kinds 1, 4-6: the value; kinds 2, 3: the first number
    int32_t b = 0;     // kinds 2, 3: the second number

    static GameDataCell Text(std::string s) {
        GameDataCell c;
        c.text = std::move(s);
        return c;
    }
    static GameDataCell Int(int32_t v) {
        GameDataCell c;
        c.a = v;
        return c;
    }
    static GameDataCell Pair(int32_t x, int32_t y) {
        GameDataCell c;
        c.a = x;
        c.b = y;
        return c;
    }
    bool operator==(const GameDataCell& o) const { return text == o.text && a == o.a && b == o.b; }
};

struct GameDataLink {
    int16_t type = 0, index = 0, value1 = 0, value2 = 0;
    bool operator==(const GameDataLink& o) const {
        return type == o.type && index == o.index && value1 == o.value1 && value2 == o.value2;
    }
};

struct GameDataRow {
    std::vector<GameDataLink> links;
    std::vector<GameDataCell> cells;  // one per column; missing cells are written as zero / empty
    int cellCountOverride = -1;       // fixtures: write this cell count instead of the column count
};

struct GameDataColumn {
    int16_t kind = 0;
    int16_t extra = 0;  // the second value of the column description (the reader drops it)
    std::string name;   // not written to the file
};

struct GameDataTable {
    std::string name;
    std::vector<GameDataColumn> columns;
    std::vector<GameDataRow> rows;
};

struct GameDataFile {
    std::vector<GameDataTable> tables;  // type = position
    // The second count, a signed 16-bit word the game skips; unset: the table count.
    std::optional<int16_t> secondCount;
    // Bytes after the last record: the game does not read them; kept so that a dump compiles back the same.
    std::vector<uint8_t> trailing;
};

// Writes the file; false (with a message) when a count, text or number does not fit its field.
bool writeGameData(const GameDataFile& file, OutputStream& out, std::string* error = nullptr);
// The bytes of a well-formed model (fixtures); empty when writeGameData fails.
std::vector<uint8_t> buildGameData(const GameDataFile& file);
// Reads the file cell by cell (no pooling), bounded; false with a message on a truncated or malformed file
// (negative counts, a row whose cell count differs from its table's columns).
bool readGameData(const uint8_t* data, size_t size, GameDataFile& out, std::string& error);

// Whether a kind stores a cell, and of which sort.
inline bool gameDataKindIsText(int kind) { return kind == 0; }
inline bool gameDataKindIsInt(int kind) { return kind == 1 || kind == 4 || kind == 5 || kind == 6; }
inline bool gameDataKindIsPair(int kind) { return kind == 2 || kind == 3; }
inline bool gameDataKindIsKnown(int kind) { return kind >= 0 && kind <= 6; }

}  // namespace tools
