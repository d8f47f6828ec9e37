/*
 * Turns the JSON source of a teach file into a TeachFile record and prints such a record back as
 * JSON. The schema list is read first, because teachFieldKind looks up in the record being filled
 * which kind a field has, and that kind picks the case that checks and stores the value. Parser
 * and printer switch on the same kind numbers, so a kind added or changed on one side needs the
 * same change on the other. Failures found here put the position into the error text, return false
 * and end the reading.
 */
#include "TeachSource.h"

#include <cmath>

#include "SourceJson.h"

namespace tools {

namespace {

using json::fits16;
using json::quote;
using json::text;
using rapidjson::Value;

// A decimal of the source as hundredths; false when it has more than two places or leaves int32.
bool hundredths(const Value& v, int32_t& out) {
    if (!v.IsNumber()) return false;
    // Scaling by 100 leaves binary noise: 0.29 becomes 28.999999999999996, which rounds to 29 and
    // passes, while 12.345 gives about 1234.5 and fails the test. The range must be tested before
    // the cast, as converting a double outside int32 is undefined.
    const double x = v.GetDouble() * 100.0;
    const double r = std::round(x);
    if (std::fabs(x - r) > 1e-6 || r < -2147483648.0 || r > 2147483647.0) return false;
    out = static_cast<int32_t>(r);
    return true;
}

// Prints hundredths with no trailing zeros: 1234 gives "12.34", 50 gives "0.5", 300 gives "3". The
// sign is written apart because -5 / 100 is 0 and would lose it, so -5 gives "-0.05". Widening to
// 64 bits first lets the lowest int32 be negated.
std::string hundredthsText(int32_t v) {
    const int64_t a = v < 0 ? -int64_t(v) : int64_t(v);
    std::string s = (v < 0 ? "-" : "") + std::to_string(a / 100);
    const int frac = static_cast<int>(a % 100);
    if (frac != 0) {
        std::string f = {char('0' + frac / 10), char('0' + frac % 10)};
        if (f[1] == '0') f.resize(1);
        s += "." + f;
    }
    return s;
}

bool isInt32(const Value& v) {
    return v.IsInt();
}

// Stores the value in the members its kind uses and leaves the others as the caller made them.
// Error returns use the comma operator: the message is assigned first, then false is returned.
bool parseField(const Value& v, int kind, TeachField& out, const std::string& where, std::string& error) {
    switch (kind) {
        case 1:
            if (!isInt32(v)) return error = where + ": kind 1 needs a 32-bit integer", false;
            out.a = v.GetInt();
            return true;
        case 6:
        case 8:
            if (!v.IsInt() || !fits16(v.GetInt()))
                return error =
                           where + ": kind " + std::to_string(kind) + " needs an integer in -32768..32767",
                       false;
            out.a = v.GetInt();
            return true;
        case 2:
            if (!v.IsString()) return error = where + ": kind 2 needs a string", false;
            out.text = text(v);
            if (out.text.size() > 0x7FFF) return error = where + ": text longer than 32767 bytes", false;
            return true;
        case 3: {
            // Once ok is false the loop stops before indexing, so a value that is no array of four
            // is never indexed.
            bool ok = v.IsArray() && v.Size() == 4;
            for (rapidjson::SizeType i = 0; ok && i < 4; ++i) ok = isInt32(v[i]);
            if (!ok) return error = where + ": kind 3 needs [x, y, width, height] of 32-bit integers", false;
            out.a = v[0].GetInt();
            out.b = v[1].GetInt();
            out.c = v[2].GetInt();
            out.d = v[3].GetInt();
            return true;
        }
        case 4:
            if (!hundredths(v, out.a))
                return error = where + ": kind 4 needs a decimal with at most two places", false;
            return true;
        case 5:
            if (!v.IsArray() || v.Size() != 2 || !v[0].IsInt() || !v[1].IsInt() || !fits16(v[0].GetInt()) ||
                !fits16(v[1].GetInt()))
                return error = where + ": kind 5 needs [animation, action] in -32768..32767", false;
            out.a = v[0].GetInt();
            out.b = v[1].GetInt();
            return true;
        case 7:
            if (!v.IsArray() || v.Size() != 2 || !hundredths(v[0], out.a) || !hundredths(v[1], out.b))
                return error = where + ": kind 7 needs [x, y] decimals with at most two places", false;
            return true;
        // The list entry must still be there as null: the caller appends a field for it, which
        // keeps the later fields at their schema positions.
        default:
            if (!v.IsNull())
                return error = where + ": a field past the schema or of kind " + std::to_string(kind) +
                               " takes no value (write null)",
                       false;
            return true;
    }
}

std::string fieldJson(const TeachField& f, int kind) {
    switch (kind) {
        case 1:
        case 6:
        case 8:
            return std::to_string(f.a);
        case 2:
            return quote(f.text);
        case 3:
            return "[" + std::to_string(f.a) + ", " + std::to_string(f.b) + ", " + std::to_string(f.c) +
                   ", " + std::to_string(f.d) + "]";
        case 4:
            return hundredthsText(f.a);
        case 5:
            return "[" + std::to_string(f.a) + ", " + std::to_string(f.b) + "]";
        case 7:
            return "[" + hundredthsText(f.a) + ", " + hundredthsText(f.b) + "]";
        default:
            return "null";
    }
}

}  // namespace

// Clears out before reading, so nothing of an earlier file remains; after a failure it may hold
// the types and teaches read so far.
bool parseTeachSource(const std::string& source, const std::string& name, TeachFile& out,
                      std::string& error) {
    out = TeachFile();
    rapidjson::Document doc;
    if (!json::parseJson(source, name, doc, error) || !json::checkFormat(doc, "teach", name, error))
        return false;
    if (!json::onlyKeys(doc, {"format", "types", "teaches", "trailingBytes"}, name, error)) return false;
    auto types = doc.FindMember("types");
    if (types == doc.MemberEnd() || !types->value.IsArray())
        return error = name + ": \"types\" must be a list", false;
    for (rapidjson::SizeType i = 0; i < types->value.Size(); ++i) {
        const Value& tv = types->value[i];
        const std::string at = name + ": type " + std::to_string(i);
        if (!tv.IsObject()) return error = at + ": not an object", false;
        if (!json::onlyKeys(tv, {"name", "kinds"}, at, error)) return false;
        TeachStepType type;
        auto n = tv.FindMember("name");
        if (n == tv.MemberEnd() || !n->value.IsString())
            return error = at + ": \"name\" must be a string", false;
        type.name = text(n->value);
        auto k = tv.FindMember("kinds");
        if (k == tv.MemberEnd() || !k->value.IsArray())
            return error = at + ": \"kinds\" must be a list", false;
        // A kind that parseField has no case for is accepted here; it makes a field at that
        // position take null.
        for (const Value& kv : k->value.GetArray()) {
            if (!kv.IsInt() || !fits16(kv.GetInt()))
                return error = at + ": a kind is an integer in -32768..32767", false;
            type.kinds.push_back(static_cast<int16_t>(kv.GetInt()));
        }
        out.types.push_back(std::move(type));
    }
    auto teaches = doc.FindMember("teaches");
    if (teaches == doc.MemberEnd() || !teaches->value.IsArray())
        return error = name + ": \"teaches\" must be a list", false;
    for (rapidjson::SizeType t = 0; t < teaches->value.Size(); ++t) {
        const Value& list = teaches->value[t];
        const std::string at = name + ": teach " + std::to_string(t);
        if (!list.IsArray()) return error = at + ": a teach is a list of steps", false;
        std::vector<TeachStep> steps;
        for (rapidjson::SizeType s = 0; s < list.Size(); ++s) {
            const Value& sv = list[s];
            const std::string sat = at + " step " + std::to_string(s);
            if (!sv.IsObject()) return error = sat + ": a step is {\"type\", \"fields\"}", false;
            if (!json::onlyKeys(sv, {"type", "fields"}, sat, error)) return false;
            int64_t type = -1;
            if (!json::getInt(sv, "type", type, true, sat, error)) return false;
            // The type is an index into the types read above, so a step can use just a type that
            // the source lists; with three types, 0 to 2 pass.
            if (type < 0 || type >= static_cast<int64_t>(out.types.size()))
                return error = sat + ": type " + std::to_string(type) + " is not in \"types\"", false;
            TeachStep step;
            step.sourceType = static_cast<int16_t>(type);
            auto fields = sv.FindMember("fields");
            if (fields == sv.MemberEnd() || !fields->value.IsArray())
                return error = sat + ": \"fields\" must be a list", false;
            // The number of fields is not compared with the schema: a shorter list is kept as it
            // is, and a longer one may go on with nulls.
            for (rapidjson::SizeType f = 0; f < fields->value.Size(); ++f) {
                TeachField v;
                if (!parseField(fields->value[f], teachFieldKind(out, step.sourceType, f), v,
                                sat + " field " + std::to_string(f), error))
                    return false;
                step.fields.push_back(std::move(v));
            }
            steps.push_back(std::move(step));
        }
        out.teaches.push_back(std::move(steps));
    }
    return true;
}

// The tail is pasted straight after the teaches list, so a non-empty one has to start with its own
// comma to keep the object valid JSON.
std::string teachSourceToJson(const TeachFile& file, const std::string& tail) {
    std::vector<std::string> types;
    for (const TeachStepType& t : file.types) {
        std::string kinds = "[";
        for (size_t i = 0; i < t.kinds.size(); ++i) kinds += (i ? ", " : "") + std::to_string(t.kinds[i]);
        types.push_back("{\"name\": " + quote(t.name) + ", \"kinds\": " + kinds + "]}");
    }
    std::vector<std::string> teaches;
    for (const auto& steps : file.teaches) {
        std::vector<std::string> items;
        for (const TeachStep& s : steps) {
            std::string fields = "[";
            for (size_t f = 0; f < s.fields.size(); ++f)
                fields += (f ? ", " : "") + fieldJson(s.fields[f], teachFieldKind(file, s.sourceType, f));
            items.push_back("{\"type\": " + std::to_string(s.sourceType) + ", \"fields\": " + fields + "]}");
        }
        teaches.push_back(json::listBlock(items, "    "));
    }
    return "{\n  \"format\": \"teach\",\n  \"types\": " + json::listBlock(types, "  ") +
           ",\n  \"teaches\": " + json::listBlock(teaches, "  ") + tail + "\n}\n";
}

}  // namespace tools
