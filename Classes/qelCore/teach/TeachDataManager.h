#pragma once
// The tutorial data ("teachData.bin"): every teach of the game as an ordered list of steps, each step a
// step type (its source type) and a row of typed fields. The file carries its own schema (the field kinds
// of every step type), so the reader needs no knowledge of the step types.
//
// File layout (big-endian, signed; a string is an int16 byte count + UTF-8; nothing between fields):
//   int16 S; S x { string name; int16 E; E x int16 element kind }          the schema, by source type id
//   int16 T; T x { int16 N; N x { int16 source type; int16 F; F field values } }
// Field i of a step is encoded by the kind at position i of its source type's schema record:
//   1 int32 -> integers          2 string -> strings               3 four int32 x, y, w, h -> rectangles
//   4 int32 v -> decimals v/100  5 two int16 -> animations {a, b}  6 int16 -> integers
//   7 two int32 x, y -> points (x/100, y/100)                      8 int16 -> integers
// A field position at or past E, or whose kind is none of 1-8, reads no bytes; its id stays 0.
//
// Values live in six pools (id -> value); ids are given per pool in order of first appearance from 0, and
// equal values share one id across the file (kinds 1, 6 and 8 share the integer pool).
//
// Loading is all or nothing: a missing or empty file, a negative count, a step whose source type is not in
// the schema, a string or value cut short, or more fields than the file can hold
// (kMaxTotalFields) is logged ("LoadFile :%s Failed!" with the reason) and leaves the manager empty, so
// every tutorial request finds no teach.
//
// GL thread only. Reached through fw::SingletonT<fw::TeachDataManager>::getInstance().
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"

namespace fw {

class InputStream;

class SourceTeachType {
public:
    enum BaseElementType : int {
        Int = 1,
        String = 2,
        Rect = 3,
        Float = 4,
        Animation = 5,
        Short = 6,
        Vec2 = 7,
        List = 8,
    };
    std::string name;                       // kept, never used for dispatch
    std::vector<BaseElementType> elements;  // the kind of field 0, 1, ...
};

// One step: its source type and one pool id per field.
class TeachData {
public:
    int32_t sourceType = -1;
    std::vector<int32_t> fieldIds;
};

class TeachDataManager {
public:
    // A file may not declare more fields in total than this (fields past the schema cost no bytes).
    static constexpr size_t kMaxTotalFields = size_t(1) << 22;

    TeachDataManager() = default;

    // Reads the file through fw::InputStream (the file layer applies); on failure the manager is empty.
    void initWithFile(const std::string& path);
    // The same from bytes; `where` names them in the log. True when they loaded.
    bool initWithData(const unsigned char* data, size_t size, const std::string& where);
    // Back to empty.
    void clear();

    int getTeachDataCount() const { return static_cast<int>(teaches_.size()); }
    // Steps of the teach; -1 out of range.
    int getTeachDataCountByIndex(int teach) const;
    // Source type of the step; -1 out of range.
    int getTeachDataSourceTypeByIndex(int teach, int step) const;
    // The step; a shared record with source type -1 and no fields out of range.
    const TeachData& getTeachDataByIndex(int teach, int step) const;
    bool checkIndexVaild(int teach, int step, int field) const;

    int32_t getTeachIntDataBy(int teach, int step, int field) const;                      // 0
    const std::string& getTeachStringDataBy(int teach, int step, int field) const;        // ""
    float getTeachFloatDataBy(int teach, int step, int field) const;                      // 0
    const engine::Rect& getTeachRectDataBy(int teach, int step, int field) const;         // zero rectangle
    const engine::Vec2& getTeachVec2DataBy(int teach, int step, int field) const;         // zero point
    int32_t getTeachListDataBy(int teach, int step, int field) const;                     // -1
    int32_t getTeachActionDataBy(int teach, int step, int field) const;                   // -1
    const std::vector<int32_t>& getTeachAniDataBy(int teach, int step, int field) const;  // {-1, -1}

    const std::vector<SourceTeachType>& getSourceTeachTypes() const { return sourceTypes_; }
    const std::vector<std::vector<TeachData>>& getTeaches() const { return teaches_; }
    size_t getIntPoolSize() const { return ints_.size(); }
    size_t getStringPoolSize() const { return strings_.size(); }
    size_t getFloatPoolSize() const { return floats_.size(); }
    size_t getVec2PoolSize() const { return vec2s_.size(); }
    size_t getRectPoolSize() const { return rects_.size(); }
    size_t getAniPoolSize() const { return anis_.size(); }

private:
    bool readAll(InputStream& in, std::string& reason);
    // The field's pool id, or -1 when the index triple is not valid.
    int32_t fieldId(int teach, int step, int field) const;

    std::vector<SourceTeachType> sourceTypes_;
    std::vector<std::vector<TeachData>> teaches_;
    std::unordered_map<int32_t, int32_t> ints_;
    std::unordered_map<int32_t, std::string> strings_;
    std::unordered_map<int32_t, float> floats_;
    std::unordered_map<int32_t, engine::Vec2> vec2s_;
    std::unordered_map<int32_t, engine::Rect> rects_;
    std::unordered_map<int32_t, std::vector<int32_t>> anis_;
};

}  // namespace fw
