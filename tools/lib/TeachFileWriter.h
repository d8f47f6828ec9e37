#pragma once
// Writer (and raw reader, for the dump) of the tutorial data "teachData.bin":
//   int16 S; S x { string name; int16 E; E x int16 kind }
//   int16 T; T x { int16 N; N x { int16 source type; int16 F; F values, each by its schema kind } }
// Kinds: 1 int32; 2 string; 3 four int32 (x, y, w, h); 4 int32 (hundredths); 5 two int16 (animation,
// action); 6 int16; 7 two int32 (hundredths); 8 int16. A field position at or past the schema's element
// count, or of another kind, is written as nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "OutputStream.h"

namespace tools {

// One field value as stored: ints a..d as the kind uses them (kind 4 and 7 keep hundredths), or text.
struct TeachField {
    int32_t a = 0, b = 0, c = 0, d = 0;
    std::string text;
    bool operator==(const TeachField& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && text == o.text;
    }
    static TeachField number(int32_t v) { return TeachField{v, 0, 0, 0, {}}; }
    static TeachField string(std::string s) { return TeachField{0, 0, 0, 0, std::move(s)}; }
    static TeachField rect(int32_t x, int32_t y, int32_t w, int32_t h) { return TeachField{x, y, w, h, {}}; }
    static TeachField pair(int32_t x, int32_t y) { return TeachField{x, y, 0, 0, {}}; }
};

struct TeachStepType {
    std::string name;
    std::vector<int16_t> kinds;
};

struct TeachStep {
    int16_t sourceType = 0;
    std::vector<TeachField> fields;  // F = the number of fields
    int fieldCountOverride = -1;     // fixtures: write this count instead
};

struct TeachFile {
    std::vector<TeachStepType> types;
    std::vector<std::vector<TeachStep>> teaches;
    std::vector<uint8_t> trailing;  // bytes after the last teach (the game does not read them)
};

// Whether a kind carries bytes (1-8).
inline bool teachKindHasValue(int kind) {
    return kind >= 1 && kind <= 8;
}
// The kind of field i of a step of that type (0 when past the schema or the type is unknown).
int teachFieldKind(const TeachFile& file, int sourceType, size_t field);

// False (with the reason) for counts past 32,767, a source type outside the schema, a value outside its
// kind's width or a text longer than 32,767 bytes.
bool writeTeachFile(const TeachFile& file, OutputStream& out, std::string* error = nullptr);
std::vector<uint8_t> buildTeachFile(const TeachFile& file);
// Reads the bytes back as written (no pooling, bytes after the last teach kept as trailing); false for
// what the game's reader refuses.
bool readTeachFile(const uint8_t* data, size_t size, TeachFile& out, std::string& error);

}  // namespace tools
