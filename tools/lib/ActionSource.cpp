/*
 * Converts a JSON description of editor actions to the binary action file and back. Compiling
 * parses the text into an ActionFile, appends the action names as extra slotless types, since the
 * binary has no field for them, and writes the stream; dumping reads the bytes, takes those types
 * off again and prints JSON. Types must be parsed before actions, because each node's slots are
 * checked against the schema of its type. Both directions use the same limits on depth and total
 * slots, and the printer leaves out start-state values that equal the defaults the parser starts
 * from.
 */
#include "ActionSource.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "SourceJson.h"
#include "engine/base/Fail.h"
#include "engine/base/ParseInt.h"

namespace tools {

// The trailing space is part of the prefix: it separates the tag from the number. Source type
// names may not start with '@', so a type written by hand cannot be mistaken for an action name.
const char* const kActionNamePrefix = "@action ";

namespace {

using json::fits16;
using json::listBlock;
using json::onlyKeys;
using json::quote;
using json::text;
using rapidjson::Value;

constexpr int kMaxDepth = 64;  // what the game's reader accepts

struct KindName {
    int kind;
    const char* name;
};
// Used in both directions, for parsing a kind and for printing it. A known kind missing here would
// be printed as a number, which kind() refuses for known kinds.
const KindName kKindNames[] = {{kActionInt32, "int32"}, {kActionInt16, "int16"},           {kActionFloat, "float"},
                               {kActionPoint, "point"}, {kActionPointFloat, "pointFloat"}, {kActionPoint3, "point3"},
                               {kActionString, "string"}};

bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// A number with at most two decimals as hundredths.
bool hundredths(const Value& v, int32_t& out) {
    // Integers take a path of their own without rounding. The bounds are checked before
    // multiplying: 21474836 becomes 2147483600, while 21474837 would not fit 32 bits.
    if (v.IsInt64()) {
        const int64_t n = v.GetInt64();
        if (n < INT32_MIN / 100 || n > INT32_MAX / 100) return false;
        out = static_cast<int32_t>(n * 100);
        return true;
    }
    if (!v.IsNumber()) return false;
    // Many two-decimal values have no exact double, so the product may miss the whole number
    // slightly. 0.29 times 100 is just under 29 and rounds to 29; 1.234 gives 123.4, which is 0.4
    // off and is refused.
    const double x = v.GetDouble() * 100.0;
    if (!std::isfinite(x) || x < double(INT32_MIN) || x > double(INT32_MAX)) return false;
    const double r = std::round(x);
    if (std::fabs(x - r) > 1e-4) return false;
    out = static_cast<int32_t>(r);
    return true;
}

// Prints the shortest form of the value: 150 gives 1.5, 1234 gives 12.34 and 200 gives 2. The sign
// is put on separately because the whole part of -5 is 0 and would lose it; the result is -0.05.
std::string hundredthsText(int32_t raw) {
    const int64_t v = raw;
    // Negating in 64 bits is needed for INT32_MIN, whose positive counterpart does not fit
    // int32_t.
    const uint64_t a = static_cast<uint64_t>(v < 0 ? -v : v);
    std::string s = (v < 0 ? "-" : "") + std::to_string(a / 100);
    const unsigned frac = static_cast<unsigned>(a % 100);
    if (frac == 0) return s;
    if (frac % 10 == 0) return s + "." + std::to_string(frac / 10);
    return s + "." + (frac < 10 ? "0" : "") + std::to_string(frac);
}

// The list must have exactly n elements, and out must have room for n. On failure some elements
// may already be stored, so callers use out only after true. sixteen is looked at only for plain
// integers.
bool intList(const Value& v, size_t n, int32_t* out, bool asHundredths, bool sixteen = false) {
    if (!v.IsArray() || v.Size() != n) return false;
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        if (asHundredths) {
            if (!hundredths(v[i], out[i])) return false;
        } else {
            if (!v[i].IsInt64() || !fits32(v[i].GetInt64())) return false;
            if (sixteen && !fits16(v[i].GetInt64())) return false;
            out[i] = static_cast<int32_t>(v[i].GetInt64());
        }
    }
    return true;
}

struct Parser {
    const std::string& source;
    ActionFile& file;
    std::string& error;
    std::map<std::string, int> typeByName;  // unique names only
    size_t totalSlots = 0;

    // Known kinds are accepted by name only and other kinds by number only, so each kind has one
    // spelling: "int16" works, 2 does not, and 9 does.
    bool kind(const Value& v, int16_t& out) {
        if (v.IsString()) {
            for (const KindName& k : kKindNames)
                if (text(v) == k.name) return out = static_cast<int16_t>(k.kind), true;
            return false;
        }
        if (v.IsInt64() && fits16(v.GetInt64()) && !actionKindIsKnown(static_cast<int>(v.GetInt64()))) {
            out = static_cast<int16_t>(v.GetInt64());
            return true;
        }
        return false;
    }

    bool types(const Value& list) {
        if (!list.IsArray())
            return GD_FAIL_KEEP("action source", &error, "%s: \"types\" must be a list", source.c_str());
        if (list.Size() > 0x7FFF)
            return GD_FAIL_KEEP("action source", &error, "%s: more than 32767 types", source.c_str());
        std::map<std::string, int> seen;
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            const Value& t = list[i];
            const std::string at = source + ": type entry " + std::to_string(i);
            if (!t.IsObject()) return GD_FAIL_KEEP("action source", &error, "%s: not an object", at.c_str());
            if (!onlyKeys(t, {"type", "name", "slots"}, at, error)) return false;
            int64_t number = -1;
            if (!json::getInt(t, "type", number, true, at, error)) return false;
            // The number must repeat the position in the list, because a schema is found by its
            // index and the file stores no number with it.
            if (number != static_cast<int64_t>(i))
                return GD_FAIL_KEEP("action source", &error,
                                    "%s: \"type\" must be %d (types are listed in order)", at.c_str(), i);
            ActionTypeSchema schema;
            auto name = t.FindMember("name");
            if (name == t.MemberEnd() || !name->value.IsString())
                return GD_FAIL_KEEP("action source", &error, "%s: \"name\" must be a string", at.c_str());
            schema.name = text(name->value);
            if (schema.name.size() > 0x7FFF)
                return GD_FAIL_KEEP("action source", &error, "%s: name longer than 32767 bytes", at.c_str());
            if (!schema.name.empty() && schema.name[0] == '@')
                return GD_FAIL_KEEP("action source", &error, "%s: names starting with '@' are reserved",
                                    at.c_str());
            auto slots = t.FindMember("slots");
            if (slots == t.MemberEnd() || !slots->value.IsArray())
                return GD_FAIL_KEEP("action source", &error, "%s: \"slots\" must be a list", at.c_str());
            if (slots->value.Size() > 0x7FFF)
                return GD_FAIL_KEEP("action source", &error, "%s: more than 32767 slots", at.c_str());
            for (rapidjson::SizeType k = 0; k < slots->value.Size(); ++k) {
                int16_t kd = 0;
                if (!kind(slots->value[k], kd))
                    return GD_FAIL_KEEP(
                        "action source", &error,
                        "%s slot %u: a kind is \"int32\", \"int16\", \"float\", \"point\", \"pointFloat\", "
                        "\"point3\", \"string\" or the number of another kind",
                        at.c_str(), k);
                schema.elements.push_back(kd);
            }
            if (!schema.name.empty()) ++seen[schema.name];
            file.types.push_back(std::move(schema));
        }
        // Runs after the whole list is known, since a name counts as unique only once no later
        // type repeats it. A repeated name stays legal, but its types can then be referred to by
        // number only.
        for (size_t i = 0; i < file.types.size(); ++i)
            if (!file.types[i].name.empty() && seen[file.types[i].name] == 1) typeByName[file.types[i].name] = int(i);
        return true;
    }

    // kd comes from the schema, not from the JSON, so the same text can be valid in one slot and
    // refused in the next: 1.5 fits a float slot but not an int32 one.
    bool slot(const Value& v, int kd, ActionSlot& out, const std::string& at) {
        int32_t n[3] = {0, 0, 0};
        switch (kd) {
            case kActionInt32:
                if (!v.IsInt64() || !fits32(v.GetInt64()))
                    return GD_FAIL_KEEP("action source", &error, "%s: an int32 slot needs a 32-bit integer",
                                        at.c_str());
                out = ActionSlot::Int(static_cast<int32_t>(v.GetInt64()));
                return true;
            case kActionInt16:
                if (!v.IsInt64() || !fits16(v.GetInt64()))
                    return GD_FAIL_KEEP("action source", &error,
                                        "%s: an int16 slot needs an integer in -32768..32767", at.c_str());
                out = ActionSlot::Int(static_cast<int32_t>(v.GetInt64()));
                return true;
            case kActionFloat:
                if (!hundredths(v, n[0]))
                    return GD_FAIL_KEEP("action source", &error,
                                        "%s: a float slot needs a number with at most two decimals",
                                        at.c_str());
                out = ActionSlot::FloatRaw(n[0]);
                return true;
            case kActionPoint:
                if (!intList(v, 2, n, false))
                    return GD_FAIL_KEEP("action source", &error,
                                        "%s: a point slot needs [x, y] (32-bit integers)", at.c_str());
                out = ActionSlot::Point(n[0], n[1]);
                return true;
            case kActionPointFloat:
                if (!intList(v, 2, n, true))
                    return GD_FAIL_KEEP("action source", &error,
                                        "%s: a pointFloat slot needs [x, y] with at most two decimals",
                                        at.c_str());
                out = ActionSlot::Point(n[0], n[1]);
                return true;
            case kActionPoint3:
                if (!intList(v, 3, n, false))
                    return GD_FAIL_KEEP("action source", &error,
                                        "%s: a point3 slot needs [x, y, z] (32-bit integers)", at.c_str());
                out = ActionSlot::Point3(n[0], n[1], n[2]);
                return true;
            case kActionString:
                if (!v.IsString())
                    return GD_FAIL_KEEP("action source", &error, "%s: a string slot needs a string",
                                        at.c_str());
                if (v.GetStringLength() > 0x7FFF)
                    return GD_FAIL_KEEP("action source", &error, "%s: text longer than 32767 bytes",
                                        at.c_str());
                out = ActionSlot::Text(text(v));
                return true;
            default:
                // An explicit null is required so that list positions keep matching schema
                // positions.
                if (!v.IsNull())
                    return GD_FAIL_KEEP("action source", &error,
                                        "%s: this slot reads nothing (its kind is unknown or it is past the "
                                        "schema): write null",
                                        at.c_str());
                out = ActionSlot::None();
                return true;
        }
    }

    // The root is given depth 1. Depth is checked before anything is read from the value, so
    // nesting cannot push this function's recursion past kMaxDepth + 1 calls.
    bool node(const Value& v, ActionNode& out, const std::string& at, int depth) {
        if (depth > kMaxDepth)
            return GD_FAIL_KEEP("action source", &error, "%s: the tree is nested deeper than %d levels",
                                at.c_str(), kMaxDepth);
        if (!v.IsObject())
            return GD_FAIL_KEEP("action source", &error,
                                "%s: a node is an object with \"type\" (and \"slots\", \"children\")",
                                at.c_str());
        if (!onlyKeys(v, {"type", "slots", "children"}, at, error)) return false;
        auto type = v.FindMember("type");
        if (type == v.MemberEnd())
            return GD_FAIL_KEEP("action source", &error, "%s: \"type\" is missing", at.c_str());
        if (type->value.IsString()) {
            auto it = typeByName.find(text(type->value));
            if (it == typeByName.end())
                return GD_FAIL_KEEP("action source", &error, "%s: no type (or more than one) is named \"%s\"",
                                    at.c_str(), text(type->value).c_str());
            // The cast keeps the value: the types list is capped at 32767 entries, so an index is
            // at most 32766.
            out.type = static_cast<int16_t>(it->second);
        } else if (type->value.IsInt64() && fits16(type->value.GetInt64())) {
            // A number needs no matching type in the list. It then has no schema, and any slots
            // must be null.
            out.type = static_cast<int16_t>(type->value.GetInt64());
        } else {
            return GD_FAIL_KEEP("action source", &error,
                                "%s: \"type\" must be a type name or a number in -32768..32767", at.c_str());
        }
        const std::string here = at + " (" + std::to_string(out.type) + ")";
        auto slots = v.FindMember("slots");
        auto children = v.FindMember("children");
        // The reader stops after a negative type, so even an empty list is refused here rather
        // than dropped.
        if (out.type < 0) {
            if (slots != v.MemberEnd() || children != v.MemberEnd())
                return GD_FAIL_KEEP(
                    "action source", &error,
                    "%s: a node of a negative type ends after its type: no \"slots\" or \"children\"",
                    here.c_str());
            return true;
        }
        const std::vector<int16_t>* schema =
            static_cast<size_t>(out.type) < file.types.size() ? &file.types[static_cast<size_t>(out.type)].elements : nullptr;
        // Leaving the list out means zero slots. It may also be shorter than the schema, as the
        // file stores a slot count per node and the schema is consulted only for the slots
        // present.
        if (slots != v.MemberEnd()) {
            if (!slots->value.IsArray())
                return GD_FAIL_KEEP("action source", &error, "%s: \"slots\" must be a list", here.c_str());
            if (slots->value.Size() > 0x7FFF)
                return GD_FAIL_KEEP("action source", &error, "%s: more than 32767 slots", here.c_str());
            totalSlots += slots->value.Size();
            if (totalSlots > kMaxTotalSlots)
                return GD_FAIL_KEEP("action source", &error, "%s: more than %lu slots in all", here.c_str(),
                                    kMaxTotalSlots);
            out.slots.resize(slots->value.Size());
            for (rapidjson::SizeType k = 0; k < slots->value.Size(); ++k) {
                const int kd = schema && k < schema->size() ? (*schema)[k] : 0;
                if (!slot(slots->value[k], kd, out.slots[k], here + " slot " + std::to_string(k))) return false;
            }
        }
        if (children != v.MemberEnd()) {
            if (!children->value.IsArray())
                return GD_FAIL_KEEP("action source", &error, "%s: \"children\" must be a list", here.c_str());
            if (children->value.Size() > 0x7FFF)
                return GD_FAIL_KEEP("action source", &error, "%s: more than 32767 children", here.c_str());
            out.children.resize(children->value.Size());
            for (rapidjson::SizeType c = 0; c < children->value.Size(); ++c)
                if (!node(children->value[c], out.children[c], here + " child " + std::to_string(c), depth + 1)) return false;
        }
        return true;
    }

    // s already holds the defaults, and a key that is absent leaves its fields alone: {} gives
    // position 0, 0, scale 1, no rotation and opaque white.
    bool start(const Value& v, ActionStartState& s, const std::string& at) {
        if (!v.IsObject())
            return GD_FAIL_KEEP("action source", &error, "%s: \"start\" must be an object", at.c_str());
        if (!onlyKeys(v, {"position", "scale", "rotation", "color"}, at, error)) return false;
        int32_t n[4];
        if (auto it = v.FindMember("position"); it != v.MemberEnd()) {
            if (!intList(it->value, 2, n, false))
                return GD_FAIL_KEEP("action source", &error, "%s: \"position\" is [x, y] (32-bit integers)",
                                    at.c_str());
            s.x = n[0];
            s.y = n[1];
        }
        if (auto it = v.FindMember("scale"); it != v.MemberEnd()) {
            if (!intList(it->value, 2, n, true))
                return GD_FAIL_KEEP("action source", &error,
                                    "%s: \"scale\" is [x, y] with at most two decimals", at.c_str());
            s.scaleX = n[0];
            s.scaleY = n[1];
        }
        if (auto it = v.FindMember("rotation"); it != v.MemberEnd()) {
            // The last argument limits the values to 16 bits, which makes the casts below
            // lossless.
            if (!intList(it->value, 3, n, false, true))
                return GD_FAIL_KEEP("action source", &error,
                                    "%s: \"rotation\" is [x, y, z] in whole degrees (-32768..32767)",
                                    at.c_str());
            s.rotX = static_cast<int16_t>(n[0]);
            s.rotY = static_cast<int16_t>(n[1]);
            s.rotZ = static_cast<int16_t>(n[2]);
        }
        if (auto it = v.FindMember("color"); it != v.MemberEnd()) {
            bool ok = intList(it->value, 4, n, false);
            // ok is tested first in the loop condition, as n has no dependable content after a
            // failed intList().
            for (int i = 0; ok && i < 4; ++i) ok = n[i] >= 0 && n[i] <= 255;
            if (!ok)
                return GD_FAIL_KEEP("action source", &error,
                                    "%s: \"color\" is [red, green, blue, alpha], each 0..255", at.c_str());
            // The source lists alpha last but the packed value has it on top: [255, 128, 0, 64]
            // becomes 0x40FF8000. The unsigned casts come before the shifts because an alpha of
            // 128 or more would overflow a signed int.
            s.argb = (uint32_t(n[3]) << 24) | (uint32_t(n[0]) << 16) | (uint32_t(n[1]) << 8) | uint32_t(n[2]);
        }
        return true;
    }

    bool actions(const Value& doc) {
        int64_t count = -1;
        if (!json::getInt(doc, "count", count, true, source, error)) return false;
        if (count < 0 || count > 0x7FFF)
            return GD_FAIL_KEEP("action source", &error, "%s: \"count\" is outside 0..32767", source.c_str());
        // All entries exist before the list is read, so numbers it skips become empty actions and
        // keep their place; with a count of 3 and only number 2 listed, 0 and 1 have neither start
        // nor tree.
        file.actions.assign(static_cast<size_t>(count), ActionEntry());
        auto list = doc.FindMember("actions");
        if (list == doc.MemberEnd() || !list->value.IsArray())
            return GD_FAIL_KEEP("action source", &error, "%s: \"actions\" must be a list", source.c_str());
        // Starting at -1 makes the ascending test refuse negative numbers too, so together with
        // the test against count the index used below is in range.
        int64_t last = -1;
        for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i) {
            const Value& a = list->value[i];
            std::string at = source + ": action entry " + std::to_string(i);
            if (!a.IsObject()) return GD_FAIL_KEEP("action source", &error, "%s: not an object", at.c_str());
            if (!onlyKeys(a, {"number", "name", "start", "action"}, at, error)) return false;
            int64_t number = -1;
            if (!json::getInt(a, "number", number, true, at, error)) return false;
            at = source + ": action " + std::to_string(number);
            if (number <= last)
                return GD_FAIL_KEEP("action source", &error,
                                    "%s: numbers must be listed in ascending order, each once", at.c_str());
            if (number >= count)
                return GD_FAIL_KEEP("action source", &error, "%s: the number is not below \"count\" (%ld)",
                                    at.c_str(), count);
            last = number;
            ActionEntry& e = file.actions[static_cast<size_t>(number)];
            if (auto it = a.FindMember("name"); it != a.MemberEnd()) {
                if (!it->value.IsString() || it->value.GetStringLength() == 0)
                    return GD_FAIL_KEEP("action source", &error, "%s: \"name\" must be a non-empty string",
                                        at.c_str());
                e.name = text(it->value);
                // The name is later stored inside a type name of at most 32767 bytes. The 32 bytes
                // held back cover the prefix (8), the number (up to 5 digits) and a space.
                if (e.name.size() > 0x7FFF - 32)
                    return GD_FAIL_KEEP("action source", &error, "%s: name too long", at.c_str());
                at += " (" + e.name + ")";
            }
            if (auto it = a.FindMember("start"); it != a.MemberEnd()) {
                // Presence of the key alone sets the flag, so an empty object still writes a start
                // state made of defaults.
                e.hasInit = true;
                if (!start(it->value, e.init, at + " start")) return false;
            }
            if (auto it = a.FindMember("action"); it != a.MemberEnd()) {
                e.hasTree = true;
                if (!node(it->value, e.tree, at + " node", 1)) return false;
            }
        }
        return true;
    }
};

const char* kindName(int kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return nullptr;
}

struct Printer {
    const ActionFile& file;
    std::map<int, std::string> nameOf;  // types written by name

    explicit Printer(const ActionFile& f) : file(f) {
        std::map<std::string, int> seen;
        for (const ActionTypeSchema& t : file.types)
            if (!t.name.empty()) ++seen[t.name];
        for (size_t i = 0; i < file.types.size(); ++i) {
            // These are the names the parser would resolve: a duplicate, an empty name or one
            // starting with '@' leaves the node with its type number.
            const std::string& n = file.types[i].name;
            if (!n.empty() && n[0] != '@' && seen[n] == 1) nameOf[int(i)] = n;
        }
    }

    std::string slot(const ActionSlot& s, int kd) const {
        switch (kd) {
            case kActionInt32:
            case kActionInt16: return std::to_string(s.a);
            case kActionFloat: return hundredthsText(s.a);
            case kActionPoint: return "[" + std::to_string(s.a) + ", " + std::to_string(s.b) + "]";
            case kActionPointFloat: return "[" + hundredthsText(s.a) + ", " + hundredthsText(s.b) + "]";
            case kActionPoint3:
                return "[" + std::to_string(s.a) + ", " + std::to_string(s.b) + ", " + std::to_string(s.c) + "]";
            case kActionString: return quote(s.text);
            default: return "null";
        }
    }

    // Recursive, with two more spaces of indent per level. Slots stay on the node's own line, and
    // an empty slot or child list is left out, which parses back to the same empty list.
    std::string node(const ActionNode& n, const std::string& indent) const {
        auto name = nameOf.find(n.type);
        std::string s = "{\"type\": " + (name != nameOf.end() ? quote(name->second) : std::to_string(n.type));
        if (n.type < 0) return s + "}";
        const std::vector<int16_t>* schema =
            static_cast<size_t>(n.type) < file.types.size() ? &file.types[static_cast<size_t>(n.type)].elements : nullptr;
        if (!n.slots.empty()) {
            s += ", \"slots\": [";
            for (size_t k = 0; k < n.slots.size(); ++k)
                s += (k ? ", " : "") + slot(n.slots[k], schema && k < schema->size() ? (*schema)[k] : 0);
            s += "]";
        }
        if (!n.children.empty()) {
            s += ", \"children\": [\n";
            for (size_t c = 0; c < n.children.size(); ++c)
                s += indent + "  " + node(n.children[c], indent + "  ") + (c + 1 < n.children.size() ? ",\n" : "]");
        }
        return s + "}";
    }

    // A pair or triple is printed whole as soon as one part differs from its default, since the
    // parser takes no partial lists: a scale of 100, 50 gives [1, 0.5]. With everything at its
    // default the result is {}, which still marks a start state as present.
    std::string start(const ActionStartState& st) const {
        std::vector<std::string> parts;
        if (st.x != 0 || st.y != 0) parts.push_back("\"position\": [" + std::to_string(st.x) + ", " + std::to_string(st.y) + "]");
        if (st.scaleX != 100 || st.scaleY != 100)
            parts.push_back("\"scale\": [" + hundredthsText(st.scaleX) + ", " + hundredthsText(st.scaleY) + "]");
        if (st.rotX || st.rotY || st.rotZ)
            parts.push_back("\"rotation\": [" + std::to_string(st.rotX) + ", " + std::to_string(st.rotY) + ", " +
                            std::to_string(st.rotZ) + "]");
        // The channels are reordered to match the source, so 0x40FF8000 prints as [255, 128, 0,
        // 64].
        if (st.argb != 0xFFFFFFFFu)
            parts.push_back("\"color\": [" + std::to_string((st.argb >> 16) & 0xFF) + ", " +
                            std::to_string((st.argb >> 8) & 0xFF) + ", " + std::to_string(st.argb & 0xFF) + ", " +
                            std::to_string(st.argb >> 24) + "]");
        std::string s = "{";
        for (size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
        return s + "}";
    }

    std::string all() const {
        std::vector<std::string> types, actions;
        for (size_t i = 0; i < file.types.size(); ++i) {
            const ActionTypeSchema& t = file.types[i];
            std::string s = "{\"type\": " + std::to_string(i) + ", \"name\": " + quote(t.name) + ", \"slots\": [";
            for (size_t k = 0; k < t.elements.size(); ++k) {
                const char* kn = kindName(t.elements[k]);
                s += (k ? ", " : "") + (kn ? quote(kn) : std::to_string(t.elements[k]));
            }
            types.push_back(s + "]}");
        }
        for (size_t a = 0; a < file.actions.size(); ++a) {
            const ActionEntry& e = file.actions[a];
            // An entry with nothing to say is skipped; "count" below is what brings it back when
            // the text is parsed.
            if (!e.hasInit && !e.hasTree && e.name.empty()) continue;
            std::string s = "{\"number\": " + std::to_string(a);
            if (!e.name.empty()) s += ", \"name\": " + quote(e.name);
            if (e.hasInit) s += ", \"start\": " + start(e.init);
            if (e.hasTree) s += ",\n     \"action\": " + node(e.tree, "     ");
            actions.push_back(s + "}");
        }
        return "{\n  \"format\": \"gameaction\",\n  \"types\": " + listBlock(types, "  ") +
               ",\n  \"count\": " + std::to_string(file.actions.size()) + ",\n  \"actions\": " +
               listBlock(actions, "  ") + "\n}\n";
    }
};

// "@action <number> <name>" -> number and name.
bool parseNameType(const ActionTypeSchema& t, size_t actionCount, size_t& number, std::string& name) {
    // Accepts the form that addActionNameTypes produces. "@action 12 Open door" gives 12 and "Open
    // door": the first space after the prefix ends the number, so the name may contain spaces
    // itself.
    const std::string prefix = kActionNamePrefix;
    if (!t.elements.empty() || t.name.compare(0, prefix.size(), prefix) != 0) return false;
    const size_t space = t.name.find(' ', prefix.size());
    if (space == std::string::npos || space == prefix.size() || space + 1 >= t.name.size()) return false;
    const std::string digits = t.name.substr(prefix.size(), space - prefix.size());
    long long n = 0;  // digits only, without leading zeros
    // Bounding the number by the action count lets the caller index actions with it. Printing it
    // again rejects other spellings such as 007, which would not survive a dump and a new compile
    // byte for byte.
    if (!engine::parseInt(digits, n, 0, static_cast<long long>(actionCount) - 1, engine::kIntNoPlus) ||
        std::to_string(n) != digits)
        return false;
    number = static_cast<size_t>(n);
    name = t.name.substr(space + 1);
    return true;
}

}  // namespace

bool parseActionSource(const std::string& text_, const std::string& sourceName, ActionFile& out, std::string& error) {
    out = ActionFile();
    rapidjson::Document doc;
    if (!json::parseJson(text_, sourceName, doc, error) || !json::checkFormat(doc, "gameaction", sourceName, error))
        return false;
    if (!onlyKeys(doc, {"format", "types", "count", "actions"}, sourceName, error)) return false;
    auto types = doc.FindMember("types");
    if (types == doc.MemberEnd()) return error = sourceName + ": \"types\" is missing", false;
    Parser p{sourceName, out, error, {}, 0};
    // The order matters: actions() looks up schemas and names that types() builds. The order of
    // the keys in the JSON does not, because members are found by name.
    if (!p.types(types->value) || !p.actions(doc)) {
        out = ActionFile();
        return false;
    }
    return true;
}

// Appending at the end leaves the indices of the real types unchanged, so nodes stay correct. A
// node whose number was past the list may now meet one of these types, but their empty schemas
// store nothing, just as no schema does.
void addActionNameTypes(ActionFile& file) {
    for (size_t a = 0; a < file.actions.size(); ++a)
        if (!file.actions[a].name.empty())
            file.types.push_back(ActionTypeSchema{kActionNamePrefix + std::to_string(a) + " " + file.actions[a].name, {}});
}

void takeActionNameTypes(ActionFile& file) {
    // The name types are the trailing run of types that all parse as names, numbers ascending.
    size_t first = file.types.size();
    size_t lastNumber = SIZE_MAX;
    // Walks back from the end, so numbers must fall strictly. For Move, "@action 2 A", "@action 5
    // B" it accepts 5, then 2, stops at Move and leaves first at 1. A repeated or rising number
    // also ends the run, and the types before it stay ordinary types.
    while (first > 0) {
        size_t number = 0;
        std::string name;
        if (!parseNameType(file.types[first - 1], file.actions.size(), number, name)) break;
        if (lastNumber != SIZE_MAX && number >= lastNumber) break;
        lastNumber = number;
        --first;
    }
    for (size_t i = first; i < file.types.size(); ++i) {
        size_t number = 0;
        std::string name;
        // Parsing again cannot fail, as this type and this action count were accepted above, so
        // number is a valid index.
        parseNameType(file.types[i], file.actions.size(), number, name);
        file.actions[number].name = name;
    }
    file.types.resize(first);
}

std::string actionFileToJson(const ActionFile& file) { return Printer(file).all(); }

// The result is assigned only at the end, so out is empty after any failure.
bool compileActionSource(const std::string& json, const std::string& sourceName, std::vector<uint8_t>& out,
                         std::string& error) {
    out.clear();
    ActionFile file;
    if (!parseActionSource(json, sourceName, file, error)) return false;
    addActionNameTypes(file);
    // The source may list up to 32767 types by itself, so the limit is tested again once the names
    // have been added.
    if (file.types.size() > 0x7FFF) return error = sourceName + ": more than 32767 types with the action names", false;
    OutputStream stream;
    std::string writeError;
    if (!writeActionFile(file, stream, &writeError)) return error = sourceName + ": " + writeError, false;
    out = stream.bytes();
    return true;
}

// json is cleared first, so a file that cannot be read leaves it empty and the reason in error.
bool dumpActionFile(const std::vector<uint8_t>& bytes, std::string& json, std::string& error) {
    json.clear();
    ActionFile file;
    if (!readActionFile(bytes.data(), bytes.size(), file, error, kMaxDepth)) return false;
    // Must come before printing: a type name starting with '@' in the text would be refused by the
    // parser.
    takeActionNameTypes(file);
    json = actionFileToJson(file);
    return true;
}

}  // namespace tools
