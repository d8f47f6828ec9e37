#pragma once
// Writer (and raw reader) of "Scene/questvar.bin": int16 n; n x { int8 variable index; int8 scope }.
#include <cstdint>
#include <string>
#include <vector>

#include "OutputStream.h"

namespace tools {

struct QuestVarEntry {
    int8_t index = 0;
    int8_t scope = 0;
    bool operator==(const QuestVarEntry& o) const { return index == o.index && scope == o.scope; }
};

struct QuestVarFile {
    std::vector<QuestVarEntry> entries;  // n = the number of entries
    int countOverride = -1;              // fixtures: write this count instead
    // Bytes after the last record: the game does not read them; kept so that a dump compiles back the same.
    std::vector<uint8_t> trailing;
};

bool writeQuestVar(const QuestVarFile& file, OutputStream& out, std::string* error = nullptr);
std::vector<uint8_t> buildQuestVar(const QuestVarFile& file);
bool readQuestVar(const uint8_t* data, size_t size, QuestVarFile& out, std::string& error);

}  // namespace tools
