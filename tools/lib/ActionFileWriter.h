#pragma once
// Writer (and raw reader) of "gameaction.bin", the editor actions that fw::TavoActionDataManager reads.
//
// Layout (big-endian): int16 T; T x { string name; int16 E; E x int16 element type }; int16 C; C x {
// int8 hasInit; [int32 x, int32 y, int32 scaleX x100, int32 scaleY x100, int16 rotX, rotY, rotZ, uint32
// ARGB]; int16 hasAction; [node] }. Node: int16 type (negative: nothing more); int16 slot count; the slot
// values by the type's element types (1 int32, 2 int16, 3 int32 (value x 100), 4 two int32, 5 two int32
// (x 100), 6 three int32, 7 string; other kinds and slots past the schema: nothing); int16 child count;
// the children.
//
// The model keeps the numbers as the file stores them (floats as value x 100), so a fixture can write any
// file the reader must meet, and the raw reader gives back exactly what was written.
#include <cstdint>
#include <string>
#include <vector>

#include "OutputStream.h"

namespace tools {

// The file's element types.
enum ActionElementKind : int16_t {
    kActionInt32 = 1,
    kActionInt16 = 2,
    kActionFloat = 3,
    kActionPoint = 4,
    kActionPointFloat = 5,
    kActionPoint3 = 6,
    kActionString = 7,
};
bool actionKindIsKnown(int kind);

struct ActionTypeSchema {
    std::string name;
    std::vector<int16_t> elements;
};

// One slot value as stored: which fields count depends on the schema's element type.
struct ActionSlot {
    bool present = false;  // false: the slot reads nothing (unknown element type or past the schema)
    int32_t a = 0, b = 0, c = 0;  // int32/int16/float: a; points: a, b (, c)
    std::string text;             // string

    static ActionSlot None() { return ActionSlot(); }
    static ActionSlot Int(int32_t v) { return make(v, 0, 0); }
    static ActionSlot FloatRaw(int32_t hundredths) { return make(hundredths, 0, 0); }
    static ActionSlot Point(int32_t x, int32_t y) { return make(x, y, 0); }
    static ActionSlot Point3(int32_t x, int32_t y, int32_t z) { return make(x, y, z); }
    static ActionSlot Text(std::string s) {
        ActionSlot v = make(0, 0, 0);
        v.text = std::move(s);
        return v;
    }
    bool operator==(const ActionSlot& o) const {
        return present == o.present && a == o.a && b == o.b && c == o.c && text == o.text;
    }

private:
    static ActionSlot make(int32_t a, int32_t b, int32_t c) {
        ActionSlot v;
        v.present = true;
        v.a = a;
        v.b = b;
        v.c = c;
        return v;
    }
};

struct ActionNode {
    int16_t type = -1;  // negative: the node ends after its type
    std::vector<ActionSlot> slots;
    std::vector<ActionNode> children;
    static constexpr int kNoOverride = INT32_MIN;
    int slotCountOverride = kNoOverride;   // fixtures: write this slot count (the slots written stay as listed)
    int childCountOverride = kNoOverride;  // fixtures: write this child count (the children written stay as listed)
    bool operator==(const ActionNode& o) const { return type == o.type && slots == o.slots && children == o.children; }
};

struct ActionStartState {
    int32_t x = 0, y = 0;
    int32_t scaleX = 100, scaleY = 100;  // x 100
    int16_t rotX = 0, rotY = 0, rotZ = 0;
    uint32_t argb = 0xFFFFFFFFu;
    bool operator==(const ActionStartState& o) const {
        return x == o.x && y == o.y && scaleX == o.scaleX && scaleY == o.scaleY && rotX == o.rotX &&
               rotY == o.rotY && rotZ == o.rotZ && argb == o.argb;
    }
};

struct ActionEntry {
    bool hasInit = false;
    ActionStartState init;
    bool hasTree = false;
    ActionNode tree;
    std::string name;  // not written to the file (see ActionSource.h for how the compiler keeps it)
    bool operator==(const ActionEntry& o) const {
        return hasInit == o.hasInit && (!hasInit || init == o.init) && hasTree == o.hasTree &&
               (!hasTree || tree == o.tree) && name == o.name;
    }
};

struct ActionFile {
    std::vector<ActionTypeSchema> types;
    std::vector<ActionEntry> actions;  // index = action number
};

// Writes the file. A slot must be present exactly when the schema stores it (slot i below the type's
// element count with a known element type); values must fit their field. False (nothing useful written)
// with a message naming the action number and the slot otherwise.
bool writeActionFile(const ActionFile& file, OutputStream& out, std::string* error = nullptr);
// Reads the file as it was written: false with a message for anything the writer could not have made
// (a truncated file, a negative count, a flag other than 0 or 1, a tree deeper than maxDepth, a count
// that cannot fit in the bytes left, bytes after the last control action) and for files with more than
// kMaxTotalSlots slots in all (slots past a schema cost no bytes, so their count is capped instead).
constexpr size_t kMaxTotalSlots = 262144;
bool readActionFile(const uint8_t* data, size_t size, ActionFile& out, std::string& error, int maxDepth = 64);

}  // namespace tools
