/*
 * Decodes a binary behaviour file into a tree of types, states and blocks, with the parameter
 * values held apart in integer, string and list pools. The two schema tables are read first, since
 * a condition's or action's bytes can only be split into parameters once the schema of its type is
 * known. Each load starts from an emptied manager and a failed one empties it again, so callers
 * see a whole file or nothing. The getters then serve the tree, the schemas and the pooled values
 * without changing them.
 */
#include "qelCore/component/editorData/AIDataManager.h"

#include "engine/base/Fail.h"
#include "qelCore/base/InputStream.h"

namespace fw {

namespace {
// The getters return references, so a lookup that finds nothing needs an object that outlives the
// call. Both are const, like the pool entries seen from a const method, so the conditional
// expressions there yield a reference and not a temporary copy.
const std::string kNoString;
const std::vector<int32_t> kNoList;

// The fewest bytes a parameter of the kind takes; 0 for an unknown kind.
uint64_t minBytes(int kind) {
    // These are lower bounds used to refuse short input early: a string counts 2 bytes and a list
    // 4, whatever their contents add. A new kind needs an entry here as well as in
    // initCondActionData, because readSchemas takes 0 as unknown and refuses the file.
    switch (kind) {
    case AI_ELEMENT_INT: return 4;
    case AI_ELEMENT_STRING:
    case AI_ELEMENT_TEXT:
    case AI_ELEMENT_SHORT:
    case AI_ELEMENT_SHORT2: return 2;
    case AI_ELEMENT_PAIR: return 8;
    case AI_ELEMENT_LIST: return 4;
    default: return 0;
    }
}
}  // namespace

// Counters and pools must be reset together, as the counters give the next free index. The error
// text is left alone on purpose of order: initWithData clears after a failed parse and the reason
// must still be readable.
void AIDataManager::clear() {
    intCounter_ = stringCounter_ = listCounter_ = 0;
    types_.clear();
    condSchemas_.clear();
    actionSchemas_.clear();
    intPool_.clear();
    stringPool_.clear();
    listPool_.clear();
}

bool AIDataManager::initWithFile(const std::string& path) {
    InputStream stream(path);
    if (stream.invalid()) {
        clear();
        return GD_FAIL_KEEP("LoadFile :" + path + " Failed!", &error_, "missing or empty");
    }
    return initWithData(stream.data(), stream.size(), path);
}

bool AIDataManager::initWithData(const unsigned char* data, size_t size, const std::string& name) {
    clear();
    error_.clear();
    if (!data || size == 0) return GD_FAIL_KEEP("LoadFile :" + name + " Failed!", &error_, "empty");
    InputStream s(data, size);
    if (!parse(s, name)) {
        // parse fills the members directly, so a failure midway leaves types and pool values
        // behind that have to go.
        clear();
        return false;
    }
    return true;
}

// The pools number their values independently, so an index means nothing without its kind. After a
// clear, a condition with schema {0, 1, 2} gets the parameters {0, 0, 1}: integer 0, string 0,
// integer 1.
bool AIDataManager::initCondActionData(InputStream& s, AIBase& base, int kind) {
    // Each value takes the next index of its pool; the parameter keeps that index.
    auto keep = [&](auto& pool, int32_t& counter, auto value) {
        // The value was read while the arguments were evaluated, so this test covers that read; a
        // failed one takes no index.
        if (s.failed()) return false;
        pool[counter] = std::move(value);
        base.parameters.push_back(counter++);
        return true;
    };
    switch (kind) {
    case AI_ELEMENT_INT: return keep(intPool_, intCounter_, s.ReadJInt32());
    case AI_ELEMENT_SHORT:
    case AI_ELEMENT_SHORT2: return keep(intPool_, intCounter_, int32_t(s.ReadJInt16()));
    case AI_ELEMENT_STRING:
    case AI_ELEMENT_TEXT: return keep(stringPool_, stringCounter_, s.ReadStringUTF8());
    case AI_ELEMENT_PAIR: {
        const int32_t a = s.ReadJInt32();
        const int32_t b = s.ReadJInt32();
        return keep(listPool_, listCounter_, std::vector<int32_t>{a, b});
    }
    case AI_ELEMENT_LIST: {
        const int32_t n = s.ReadJInt32();
        // Checked before the vector is allocated, so a damaged count cannot ask for more memory
        // than the input could fill. The 64-bit product cannot overflow: n = 1000 needs 4000 bytes
        // left. A count of 0 is valid and still takes an index.
        if (s.failed() || n < 0 || uint64_t(n) * 4 > s.remaining()) return false;
        std::vector<int32_t> v(static_cast<size_t>(n));
        s.ReadJInt32Block(v.data(), v.size());
        return keep(listPool_, listCounter_, std::move(v));
    }
    default:
        return false;
    }
}

bool AIDataManager::readSchemas(InputStream& s, std::map<int32_t, std::vector<int16_t>>& out,
                                const std::string& name) {
    const std::string ctx = "LoadFile :" + name + " Failed!";
    const int n = s.ReadJInt16();
    // Each schema takes at least 4 bytes, its type and its element count, even when it lists no
    // elements.
    if (s.failed() || n < 0 || uint64_t(n) * 4 > s.remaining())
        return GD_FAIL_KEEP(ctx, &error_, "bad schema count %d at byte %llu", n, (unsigned long long)s.tell());
    for (int i = 0; i < n; ++i) {
        const int type = s.ReadJInt16();
        const int k = s.ReadJInt16();
        if (s.failed() || k < 0 || uint64_t(k) * 2 > s.remaining())
            return GD_FAIL_KEEP(ctx, &error_, "bad element count %d in schema %d", k, type);
        std::vector<int16_t> kinds(static_cast<size_t>(k));
        for (int16_t& e : kinds) {
            e = s.ReadJInt16();
            // Refusing unknown kinds here means the parameters read later only meet kinds that
            // initCondActionData handles.
            if (minBytes(e) == 0) return GD_FAIL_KEEP(ctx, &error_, "unknown element kind %d in schema %d", e, type);
        }
        out[type] = std::move(kinds);
    }
    return true;
}

bool AIDataManager::readBase(InputStream& s, AIBase& base, const std::map<int32_t, std::vector<int16_t>>& schemas,
                             const std::string& name) {
    base.type = s.ReadJInt16();
    auto it = schemas.find(base.type);
    // Without a schema the record ends after its type, so the only thing left to report is whether
    // that read worked.
    if (it == schemas.end()) return !s.failed();
    // The sum is the least the parameters can take: a schema {0, 1, 5} needs 4 + 2 + 8 = 14 bytes.
    // Strings and lists may need more, so each parameter is still checked as it is read.
    uint64_t least = 0;
    for (int16_t kind : it->second) least += minBytes(kind);
    if (s.failed() || least > s.remaining())
        return GD_FAIL_KEEP("LoadFile :" + name + " Failed!", &error_, "truncated in the parameters of type %d",
                            base.type);
    // Parameters are appended in schema order, so parameter i has the kind at position i of the
    // schema.
    for (int16_t kind : it->second) {
        if (!initCondActionData(s, base, kind))
            return GD_FAIL_KEEP("LoadFile :" + name + " Failed!", &error_,
                                "bad or truncated parameter of kind %d in type %d", kind, base.type);
    }
    return true;
}

bool AIDataManager::parse(InputStream& s, const std::string& name) {
    const std::string ctx = "LoadFile :" + name + " Failed!";
    if (!readSchemas(s, condSchemas_, name) || !readSchemas(s, actionSchemas_, name)) return false;
    // A count is refused when even its smallest records would not fit in the bytes left.
    auto count = [&](const char* what, uint64_t least, int& n) {
        n = s.ReadJInt16();
        if (s.failed() || n < 0 || uint64_t(n) * least > s.remaining())
            return GD_FAIL_KEEP(ctx, &error_, "bad %s count %d at byte %llu", what, n, (unsigned long long)s.tell());
        return true;
    };
    int nTypes = 0;
    // The least sizes passed to count follow the record layout: 4 for a type or state (a string of
    // at least 2 bytes and a 2-byte count), 6 for the three counts of a block.
    if (!count("AI type", 4, nTypes)) return false;
    types_.resize(size_t(nTypes));
    for (AIType& type : types_) {
        type.name = s.ReadStringUTF8();
        int nStates = 0;
        if (s.failed()) return GD_FAIL_KEEP(ctx, &error_, "truncated in an AI type name");
        if (!count("state", 4, nStates)) return false;
        type.states.resize(size_t(nStates));
        for (AIState& state : type.states) {
            state.name = s.ReadStringUTF8();
            int nBlocks = 0;
            if (s.failed()) return GD_FAIL_KEEP(ctx, &error_, "truncated in a state name");
            if (!count("block", 6, nBlocks)) return false;
            state.blocks.resize(size_t(nBlocks));
            for (AICondActionBlock& block : state.blocks) {
                const int c = s.ReadJInt16(), a = s.ReadJInt16(), b = s.ReadJInt16();
                // A condition takes at least 3 bytes (flag and type) and an action 2, so counts 2,
                // 1, 0 need 8 bytes. The signs are tested first because a negative count would
                // turn huge when cast to unsigned.
                if (s.failed() || c < 0 || a < 0 || b < 0 || uint64_t(c) * 3 + uint64_t(a + b) * 2 > s.remaining())
                    return GD_FAIL_KEEP(ctx, &error_, "bad block counts %d, %d, %d", c, a, b);
                block.conditions.resize(size_t(c));
                for (AICond& cond : block.conditions) {
                    cond.flag = s.ReadInt8();
                    if (!readBase(s, cond, condSchemas_, name)) return false;
                }
                block.actions.resize(size_t(a));
                for (AIAction& act : block.actions)
                    if (!readBase(s, act, actionSchemas_, name)) return false;
                block.secondActions.resize(size_t(b));
                for (AIAction& act : block.secondActions)
                    if (!readBase(s, act, actionSchemas_, name)) return false;
            }
        }
    }
    // Bytes left over after the last type are not an error.
    if (s.failed()) return GD_FAIL_KEEP(ctx, &error_, "truncated");
    return true;
}

// Linear search; with duplicate names the first in file order wins. The pointer goes into types_,
// so it must not be kept across a clear or another load.
const AIType* AIDataManager::getAITypeByName(const std::string& name) const {
    for (const AIType& t : types_)
        if (t.name == name) return &t;
    return nullptr;
}

const std::vector<int16_t>* AIDataManager::getCondSchema(int type) const {
    auto it = condSchemas_.find(type);
    return it == condSchemas_.end() ? nullptr : &it->second;
}

const std::vector<int16_t>* AIDataManager::getActionSchema(int type) const {
    auto it = actionSchemas_.find(type);
    return it == actionSchemas_.end() ? nullptr : &it->second;
}

// A stored 0 and a missing index give the same result; hasIntValue tells them apart.
int32_t AIDataManager::getIntValue(int index) const {
    auto it = intPool_.find(index);
    return it == intPool_.end() ? 0 : it->second;
}

const std::string& AIDataManager::getStringValue(int index) const {
    auto it = stringPool_.find(index);
    return it == stringPool_.end() ? kNoString : it->second;
}

const std::vector<int32_t>& AIDataManager::getListValue(int index) const {
    auto it = listPool_.find(index);
    return it == listPool_.end() ? kNoList : it->second;
}

}  // namespace fw
