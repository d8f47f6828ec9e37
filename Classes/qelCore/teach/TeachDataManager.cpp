/*
 * Loads a binary teach file into memory and answers lookups by teach, step and field. The file
 * begins with a schema of step types, whose element kinds decide how the fields of the steps after
 * it are read. Equal values are stored once in a pool for their kind, and a step keeps only their
 * ids. A getter turns its three indexes into an id through fieldId, then into a pooled value or a
 * default through lookup. Both loading functions clear the old data first and clear again on
 * failure, so a half-read file is not left behind.
 */
#include "qelCore/teach/TeachDataManager.h"

#include <map>
#include <tuple>

#include "engine/base/Fail.h"
#include "qelCore/base/InputStream.h"

namespace fw {

namespace {

// Value -> id while one file is read; ids are the pool's size when a value first appears.
template <class Key, class Value>
int32_t intern(std::map<Key, int32_t>& index, std::unordered_map<int32_t, Value>& pool, const Key& key,
               const Value& value) {
    // Nothing is erased from a pool during a read, so its size is always a free id. The integers
    // 5, 7, 5 get the ids 0, 1, 0.
    auto it = index.find(key);
    if (it != index.end()) return it->second;
    const int32_t id = static_cast<int32_t>(pool.size());
    index.emplace(key, id);
    pool.emplace(id, value);
    return id;
}

}  // namespace

// Ids and references obtained from the pools before this call are no longer valid after it.
void TeachDataManager::clear() {
    sourceTypes_.clear();
    teaches_.clear();
    ints_.clear();
    strings_.clear();
    floats_.clear();
    vec2s_.clear();
    rects_.clear();
    anis_.clear();
}

void TeachDataManager::initWithFile(const std::string& path) {
    clear();
    InputStream in(path);
    // A size of 0 is treated as a failed load, not as a file without teaches.
    if (in.size() == 0) {
        GD_FAIL("LoadFile :%s Failed!", path.c_str());
        return;
    }
    std::string reason;
    if (!readAll(in, reason)) {
        clear();
        GD_FAIL("LoadFile :%s Failed! (%s)", path.c_str(), reason.c_str());
    }
}

// Does the same from memory; where serves only to name the source in messages.
bool TeachDataManager::initWithData(const unsigned char* data, size_t size, const std::string& where) {
    clear();
    if (!data || size == 0) return GD_FAIL("LoadFile :%s Failed!", where.c_str());
    InputStream in(data, static_cast<unsigned long>(size));
    std::string reason;
    if (!readAll(in, reason)) {
        clear();
        return GD_FAIL("LoadFile :%s Failed! (%s)", where.c_str(), reason.c_str());
    }
    return true;
}

bool TeachDataManager::readAll(InputStream& in, std::string& reason) {
    // Stores the reason with the read position and returns false, so that callers can write
    // "return bad(...)".
    auto bad = [&](const std::string& why) {
        reason = why + " at byte " + std::to_string(in.tell());
        return false;
    };
    const int typeCount = in.ReadJInt16();
    if (in.failed() || typeCount < 0) return bad("bad step type count");
    sourceTypes_.reserve(static_cast<size_t>(typeCount));
    for (int i = 0; i < typeCount; ++i) {
        SourceTeachType type;
        type.name = in.ReadStringUTF8();
        const int elements = in.ReadJInt16();
        if (in.failed() || elements < 0)
            return bad("step type " + std::to_string(i) + ": bad name or element count");
        // Each kind takes two bytes, so 300 elements need 600 bytes to be left. Checking first
        // keeps a false count from reserving memory for nothing; the 64-bit product cannot
        // overflow.
        if (static_cast<uint64_t>(elements) * 2 > in.remaining())
            return bad("step type " + std::to_string(i) + ": element kinds cut short");
        type.elements.reserve(static_cast<size_t>(elements));
        for (int e = 0; e < elements; ++e)
            type.elements.push_back(static_cast<SourceTeachType::BaseElementType>(in.ReadJInt16()));
        sourceTypes_.push_back(std::move(type));
    }

    // These maps live for one read only; the pools outlast them. Int, Short and List share intIds,
    // which is why their getters read the same pool. The floats are made from integers, so no NaN
    // can upset the ordering of the keys.
    std::map<int32_t, int32_t> intIds;
    std::map<std::string, int32_t> stringIds;
    std::map<float, int32_t> floatIds;
    std::map<std::pair<float, float>, int32_t> vec2Ids;
    std::map<std::tuple<float, float, float, float>, int32_t> rectIds;
    std::map<std::pair<int32_t, int32_t>, int32_t> aniIds;

    const int teachCount = in.ReadJInt16();
    if (in.failed() || teachCount < 0) return bad("bad teach count");
    // A teach takes at least the two bytes of its step count. In the same way a step below takes
    // at least four, for its type and field count.
    if (static_cast<uint64_t>(teachCount) * 2 > in.remaining())
        return bad("teach count past the end of the file");
    size_t totalFields = 0;
    teaches_.reserve(static_cast<size_t>(teachCount));
    for (int t = 0; t < teachCount; ++t) {
        const std::string at = "teach " + std::to_string(t);
        const int stepCount = in.ReadJInt16();
        if (in.failed() || stepCount < 0) return bad(at + ": bad step count");
        if (static_cast<uint64_t>(stepCount) * 4 > in.remaining())
            return bad(at + ": step count past the end");
        std::vector<TeachData> steps;
        steps.reserve(static_cast<size_t>(stepCount));
        for (int s = 0; s < stepCount; ++s) {
            const std::string sat = at + " step " + std::to_string(s);
            TeachData step;
            step.sourceType = in.ReadJInt16();
            const int fieldCount = in.ReadJInt16();
            if (in.failed()) return bad(sat + ": cut short");
            // This check is what makes the use of sourceType as an index into sourceTypes_ valid
            // further down.
            if (step.sourceType < 0 || step.sourceType >= typeCount)
                return bad(sat + ": step type " + std::to_string(step.sourceType) + " is not in the schema");
            if (fieldCount < 0) return bad(sat + ": negative field count");
            // The file size does not limit field counts, since fields past the schema take no
            // bytes: a step of four bytes could claim 32767 of them. The running total over the
            // whole file is therefore capped before the ids are allocated.
            totalFields += static_cast<size_t>(fieldCount);
            if (totalFields > kMaxTotalFields) return bad(sat + ": more fields than a teach file may hold");
            const auto& kinds = sourceTypes_[static_cast<size_t>(step.sourceType)].elements;
            step.fieldIds.assign(static_cast<size_t>(fieldCount), 0);
            for (int f = 0; f < fieldCount; ++f) {
                if (static_cast<size_t>(f) >= kinds.size()) break;  // past the schema: no bytes, id 0
                int32_t id = 0;
                switch (kinds[static_cast<size_t>(f)]) {
                    case SourceTeachType::Int: {
                        const int32_t v = in.ReadJInt32();
                        id = intern(intIds, ints_, v, v);
                        break;
                    }
                    case SourceTeachType::Short:
                    case SourceTeachType::List: {
                        const int32_t v = in.ReadJInt16();
                        id = intern(intIds, ints_, v, v);
                        break;
                    }
                    case SourceTeachType::String: {
                        std::string v = in.ReadStringUTF8();
                        id = intern(stringIds, strings_, v, v);
                        break;
                    }
                    case SourceTeachType::Rect: {
                        int32_t q[4];
                        // Rectangles are stored as whole units, origin first and then size, unlike
                        // Float and Vec2, which are stored in hundredths.
                        in.ReadJInt32Block(q, 4);
                        const engine::Rect v{float(q[0]), float(q[1]), float(q[2]), float(q[3])};
                        id = intern(rectIds, rects_,
                                    std::make_tuple(v.origin.x, v.origin.y, v.size.width, v.size.height), v);
                        break;
                    }
                    case SourceTeachType::Float: {
                        // Stored in hundredths: 150 is read as 1.5.
                        const float v = float(in.ReadJInt32()) / 100.f;
                        id = intern(floatIds, floats_, v, v);
                        break;
                    }
                    case SourceTeachType::Animation: {
                        const int32_t a = in.ReadJInt16();
                        const int32_t b = in.ReadJInt16();
                        // The order of the two numbers is part of the key, so (3, 7) and (7, 3)
                        // are separate entries.
                        id = intern(aniIds, anis_, std::make_pair(a, b), std::vector<int32_t>{a, b});
                        break;
                    }
                    case SourceTeachType::Vec2: {
                        const int32_t x = in.ReadJInt32();
                        const int32_t y = in.ReadJInt32();
                        const engine::Vec2 v(float(x) / 100.f, float(y) / 100.f);
                        id = intern(vec2Ids, vec2s_, std::make_pair(v.x, v.y), v);
                        break;
                    }
                    default:
                        break;  // an unknown kind reads nothing
                }
                // A value cut short may already be in a pool at this point; the loading functions
                // clear everything when this returns false.
                if (in.failed()) return bad(sat + " field " + std::to_string(f) + ": value cut short");
                step.fieldIds[static_cast<size_t>(f)] = id;
            }
            steps.push_back(std::move(step));
        }
        teaches_.push_back(std::move(steps));
    }
    return true;
}

// Returns -1 for a teach that does not exist, which keeps it apart from an existing teach with 0
// steps.
int TeachDataManager::getTeachDataCountByIndex(int teach) const {
    if (teach < 0 || teach >= getTeachDataCount()) return -1;
    return static_cast<int>(teaches_[static_cast<size_t>(teach)].size());
}

int TeachDataManager::getTeachDataSourceTypeByIndex(int teach, int step) const {
    const int steps = getTeachDataCountByIndex(teach);
    // One test covers both indexes: for a bad teach steps is -1, so even step 0 is too large.
    if (step < 0 || step >= steps) return -1;
    return teaches_[static_cast<size_t>(teach)][static_cast<size_t>(step)].sourceType;
}

const TeachData& TeachDataManager::getTeachDataByIndex(int teach, int step) const {
    static const TeachData kNone;
    const int steps = getTeachDataCountByIndex(teach);
    if (step < 0 || step >= steps) return kNone;
    return teaches_[static_cast<size_t>(teach)][static_cast<size_t>(step)];
}

// The field is checked against the number of fields stored in the step itself, which may differ
// from the number in its type's schema.
bool TeachDataManager::checkIndexVaild(int teach, int step, int field) const {
    const int steps = getTeachDataCountByIndex(teach);
    if (step < 0 || step >= steps || field < 0) return false;
    return static_cast<size_t>(field) <
           teaches_[static_cast<size_t>(teach)][static_cast<size_t>(step)].fieldIds.size();
}

// The -1 for a bad index is turned into the getter's default by lookup.
int32_t TeachDataManager::fieldId(int teach, int step, int field) const {
    if (!checkIndexVaild(teach, step, field)) return -1;
    return teaches_[static_cast<size_t>(teach)][static_cast<size_t>(step)]
        .fieldIds[static_cast<size_t>(field)];
}

namespace {
// The fallback is returned by reference, so it has to outlive the call; the getters pass function
// statics for this reason.
template <class Map, class Value>
const Value& lookup(const Map& pool, int32_t id, const Value& fallback) {
    if (id < 0) return fallback;
    auto it = pool.find(id);
    return it == pool.end() ? fallback : it->second;
}
}  // namespace

int32_t TeachDataManager::getTeachIntDataBy(int teach, int step, int field) const {
    static const int32_t kZero = 0;
    return lookup(ints_, fieldId(teach, step, field), kZero);
}

const std::string& TeachDataManager::getTeachStringDataBy(int teach, int step, int field) const {
    static const std::string kEmpty;
    return lookup(strings_, fieldId(teach, step, field), kEmpty);
}

float TeachDataManager::getTeachFloatDataBy(int teach, int step, int field) const {
    static const float kZero = 0.f;
    return lookup(floats_, fieldId(teach, step, field), kZero);
}

const engine::Rect& TeachDataManager::getTeachRectDataBy(int teach, int step, int field) const {
    static const engine::Rect kZero;
    return lookup(rects_, fieldId(teach, step, field), kZero);
}

const engine::Vec2& TeachDataManager::getTeachVec2DataBy(int teach, int step, int field) const {
    static const engine::Vec2 kZero;
    return lookup(vec2s_, fieldId(teach, step, field), kZero);
}

// Reads the same pool as getTeachIntDataBy but defaults to -1, so that an absent entry can be told
// from a stored 0.
int32_t TeachDataManager::getTeachListDataBy(int teach, int step, int field) const {
    static const int32_t kNone = -1;
    return lookup(ints_, fieldId(teach, step, field), kNone);
}

// The default of -1 suits the callers, which take a negative action as "no action".
int32_t TeachDataManager::getTeachActionDataBy(int teach, int step, int field) const {
    return getTeachListDataBy(teach, step, field);
}

const std::vector<int32_t>& TeachDataManager::getTeachAniDataBy(int teach, int step, int field) const {
    // Two elements, so that a caller may read both without checking the size first.
    static const std::vector<int32_t> kNone{-1, -1};
    return lookup(anis_, fieldId(teach, step, field), kNone);
}

}  // namespace fw
