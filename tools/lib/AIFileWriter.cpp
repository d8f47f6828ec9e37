/*
 * Turns an AI description into the bytes of an AI file. The condition and action schemas are
 * written first and also kept in two maps, and entries of the later types, states and blocks are
 * checked and encoded through those maps. A first failure stops the writing and passes false and a
 * reason up through the callers. The bytes gather in a local stream and reach the caller only at
 * the end.
 */
#include "AIFileWriter.h"

#include <map>

#include "OutputStream.h"

namespace tools {

namespace {

using Schemas = std::map<int16_t, std::vector<int16_t>>;

// Returns false in every case, so callers can fail in one statement; error may be null when the
// reason isn't wanted.
bool refuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool count(OutputStream& o, size_t n, const char* what, std::string* error) {
    // Must come before the cast below, which would otherwise silently cut a large size down to 16
    // bits.
    if (n > OutputStream::kMaxCount) return refuse(error, std::string("AI file: too many ") + what);
    o.WriteJInt16(int16_t(n));
    return true;
}

bool writeSchemas(OutputStream& o, const std::vector<std::pair<int16_t, std::vector<int16_t>>>& list, Schemas& out,
                  std::string* error) {
    if (!count(o, list.size(), "schemas", error)) return false;
    for (const auto& [type, kinds] : list) {
        o.WriteJInt16(type);
        if (!count(o, kinds.size(), "schema kinds", error)) return false;
        for (int16_t k : kinds) {
            // Rejecting other kinds here means that a stored schema only holds kinds writeParam
            // can encode.
            if (k < 0 || k > 6) return refuse(error, "AI file: unknown kind " + std::to_string(k));
            o.WriteJInt16(k);
        }
        // If a type is listed twice, both copies are written but the later one replaces the
        // earlier in the map, so entries are checked against the last.
        out[type] = kinds;
    }
    return true;
}

bool writeParam(OutputStream& o, int kind, const AIParamSpec& p, std::string* error) {
    switch (kind) {
    case 0: o.WriteJInt32(int32_t(p.number)); return true;
    case 2:
    case 4:
        // Without this check the cast would wrap: 32768 would be stored as -32768.
        if (p.number < -32768 || p.number > 32767) return refuse(error, "AI file: a 16-bit parameter out of range");
        o.WriteJInt16(int16_t(p.number));
        return true;
    case 1:
    case 3:
        if (!o.WriteStringUTF8(p.text)) return refuse(error, "AI file: a string parameter is too long");
        return true;
    case 5:
        // A pair is written without a length, so any other size would shift everything after it.
        if (p.list.size() != 2) return refuse(error, "AI file: a pair parameter needs two values");
        o.WriteJInt32(p.list[0]);
        o.WriteJInt32(p.list[1]);
        return true;
    case 6:
        // The length goes out as 32 bits and not through count(), so kMaxCount doesn't apply; an
        // empty list is just a zero.
        o.WriteJInt32(int32_t(p.list.size()));
        for (int32_t v : p.list) o.WriteJInt32(v);
        return true;
    default: return refuse(error, "AI file: unknown kind");
    }
}

bool writeEntry(OutputStream& o, const AIEntrySpec& e, bool condition, const Schemas& schemas, std::string* error) {
    if (condition) o.WriteInt8(e.flag);
    o.WriteJInt16(e.type);
    auto it = schemas.find(e.type);
    // A type without a schema takes no parameters, so it is accepted only with an empty list and
    // is written as its number alone.
    const size_t want = it == schemas.end() ? 0 : it->second.size();
    // The entry stores neither kinds nor a parameter count, so it must match the schema: with
    // kinds {0, 5} it needs a number, then a pair. This check also keeps e.params[i] in range
    // below.
    if (e.params.size() != want)
        return refuse(error, "AI file: type " + std::to_string(e.type) + " takes " + std::to_string(want) +
                                 " parameters, not " + std::to_string(e.params.size()));
    for (size_t i = 0; i < want; ++i)
        if (!writeParam(o, it->second[i], e.params[i], error)) return false;
    return true;
}

}  // namespace

bool writeAIFile(const AIFileSpec& spec, std::vector<uint8_t>& out, std::string* error) {
    OutputStream o;
    Schemas conds, acts;
    if (!writeSchemas(o, spec.conditionSchemas, conds, error) || !writeSchemas(o, spec.actionSchemas, acts, error))
        return false;
    if (!count(o, spec.types.size(), "AI types", error)) return false;
    for (const AITypeSpec& t : spec.types) {
        if (!o.WriteStringUTF8(t.name)) return refuse(error, "AI file: a type name is too long");
        if (!count(o, t.states.size(), "states", error)) return false;
        for (const AIStateSpec& s : t.states) {
            if (!o.WriteStringUTF8(s.name)) return refuse(error, "AI file: a state name is too long");
            if (!count(o, s.blocks.size(), "blocks", error)) return false;
            for (const AIBlockSpec& b : s.blocks) {
                // All three counts precede the entries: 2 conditions, 1 action and no second
                // action give 2, 1, 0 and then three entries.
                if (!count(o, b.conditions.size(), "conditions", error) ||
                    !count(o, b.actions.size(), "actions", error) ||
                    !count(o, b.secondActions.size(), "second actions", error))
                    return false;
                for (const AIEntrySpec& e : b.conditions)
                    if (!writeEntry(o, e, true, conds, error)) return false;
                for (const AIEntrySpec& e : b.actions)
                    if (!writeEntry(o, e, false, acts, error)) return false;
                // Second actions use the same schemas as the first ones and, like them, carry no
                // flag byte.
                for (const AIEntrySpec& e : b.secondActions)
                    if (!writeEntry(o, e, false, acts, error)) return false;
            }
        }
    }
    // Reached only on success, so a failed call leaves the caller's out as it was.
    out = o.bytes();
    return true;
}

// Drops the reason for a failure and returns an empty vector instead. That can't be confused with
// success, since even an empty spec writes three counts.
std::vector<uint8_t> buildAIFile(const AIFileSpec& spec) {
    std::vector<uint8_t> out;
    if (!writeAIFile(spec, out)) out.clear();
    return out;
}

}  // namespace tools
