/*
 * Converts clips between a JSON source and the ActorFile tables, and through those to and from the
 * binary form. parseClipSource walks the document section by section with small strict readers
 * that stop at the first error, then lays out the flat layer and sequence lists. checkClip writes
 * the tables to memory and loads them with the game's own reader, and compileClipSource chains
 * parse, check and write. The other way, dumpClip reads bytes and clipToJson prints them, leaving
 * out values that the parser is expected to fill in again.
 */
#include "ClipSource.h"

#include <cstdio>
#include <functional>
#include <initializer_list>

#include "SourceJson.h"
#include "engine/base/Fail.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/component/editorData/AnimationData.h"

namespace tools {

namespace {

using rapidjson::Value;

// Carried through the readers so that each message can start with the source's name. `error`
// refers to the caller's string, so a Ctx must not outlive the call it was made for.
struct Ctx {
    std::string source;
    std::string& error;
};

// Refuses a misspelt key instead of silently ignoring it. It also proves that `obj` is an object,
// which RapidJSON's FindMember requires, so it has to run before field() or array() is used on the
// same value.
bool onlyKeys(Ctx& c, const Value& obj, const std::string& where, std::initializer_list<const char*> keys) {
    if (!obj.IsObject())
        return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: must be an object", c.source.c_str(),
                            where.c_str());
    for (auto m = obj.MemberBegin(); m != obj.MemberEnd(); ++m) {
        bool known = false;
        // The std::string makes this a comparison of text; two bare char pointers would be
        // compared by address.
        for (const char* k : keys) known = known || m->name.GetString() == std::string(k);
        if (!known)
            return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: unknown key \"%s\"", c.source.c_str(),
                                where.c_str(), m->name.GetString());
    }
    return true;
}

// Bounds are inclusive. IsInt64 turns down texts, numbers written with a fraction such as 1.0, and
// integers too large for 64 bits. `out` is already overwritten when the range test fails, so
// callers use it only after true.
bool intIn(Ctx& c, const Value& v, const std::string& where, int64_t lo, int64_t hi, int64_t& out) {
    if (!v.IsInt64())
        return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: must be a whole number", c.source.c_str(),
                            where.c_str());
    out = v.GetInt64();
    if (out < lo || out > hi)
        return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: %ld is outside %ld..%ld", c.source.c_str(),
                            where.c_str(), out, lo, hi);
    return true;
}

// Reads one whole number into a member of any integer type. A missing optional key is a success
// that leaves `out` alone, so the struct's initial value stands. The range must fit T, because the
// cast at the end no longer checks: with 0..255, a value of 300 is refused before it could be cut
// down.
template <typename T>
bool field(Ctx& c, const Value& obj, const char* key, const std::string& where, T& out, bool required,
           int64_t lo, int64_t hi) {
    auto m = obj.FindMember(key);
    if (m == obj.MemberEnd())
        return required ? GD_FAIL_KEEP("clip source", &c.error, "%s: %s: needs \"%s\"", c.source.c_str(),
                                       where.c_str(), key)
                        : true;
    int64_t v = 0;
    if (!intIn(c, m->value, where + "." + key, lo, hi, v)) return false;
    out = static_cast<T>(v);
    return true;
}

// Has three outcomes: a list, null with `ok` true (an optional key is absent), and null with `ok`
// false (a required key is absent, or the value is no list). Callers therefore have to look at
// `ok` whenever they get null. The pointer leads into the document and is valid as long as that
// is.
const Value* array(Ctx& c, const Value& obj, const char* key, const std::string& where, bool required, bool& ok) {
    ok = true;
    auto m = obj.FindMember(key);
    if (m == obj.MemberEnd()) {
        if (required)
            ok = GD_FAIL_KEEP("clip source", &c.error, "%s: %s: needs \"%s\"", c.source.c_str(),
                              where.c_str(), key);
        return nullptr;
    }
    if (!m->value.IsArray()) {
        ok = GD_FAIL_KEEP("clip source", &c.error, "%s: %s.%s: must be a list", c.source.c_str(),
                          where.c_str(), key);
        return nullptr;
    }
    return &m->value;
}

// Demands exactly `count` elements, and `out` must have room for that many. Elements before a bad
// one have already been written when it returns false.
template <typename T>
bool intList(Ctx& c, const Value& list, const std::string& where, size_t count, int64_t lo, int64_t hi, T* out) {
    if (!list.IsArray() || list.Size() != count)
        return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: must be a list of %zu numbers",
                            c.source.c_str(), where.c_str(), count);
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        int64_t v = 0;
        if (!intIn(c, list[i], where + "[" + std::to_string(i) + "]", lo, hi, v)) return false;
        out[i] = static_cast<T>(v);
    }
    return true;
}

// Reads an optional list of any length: its own size is passed to intList as the count, so just
// the elements can fail. An absent key leaves `out` untouched and counts as success.
template <typename T>
bool intVector(Ctx& c, const Value& obj, const char* key, const std::string& where, int64_t lo, int64_t hi,
               std::vector<T>& out) {
    bool ok = true;
    const Value* list = array(c, obj, key, where, false, ok);
    if (!list) return ok;
    out.resize(list->Size());
    return out.empty() || intList(c, *list, where + "." + key, list->Size(), lo, hi, out.data());
}

constexpr int64_t kS16Lo = -32768, kS16Hi = 32767;

// Accepts upper and lower case digits. All eight are required, alpha included, so "#FF0000" is
// refused for its length.
bool parseColor(Ctx& c, const Value& v, const std::string& where, uint32_t& out) {
    if (!v.IsString())
        return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: must be a colour \"#AARRGGBB\"",
                            c.source.c_str(), where.c_str());
    const std::string s = v.GetString();
    if (s.size() != 9 || s[0] != '#')
        return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: must be a colour \"#AARRGGBB\"",
                            c.source.c_str(), where.c_str());
    out = 0;
    for (size_t i = 1; i < 9; ++i) {
        const char ch = s[i];
        int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
        if (d < 0)
            return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: must be a colour \"#AARRGGBB\"",
                                c.source.c_str(), where.c_str());
        // Each digit shifts the earlier ones up by four bits, so eight digits fill the 32 bits
        // exactly: "#80FF0000" gives 0x80FF0000.
        out = out * 16 + uint32_t(d);
    }
    return true;
}

}  // namespace

// Clears `f` first, so nothing of an earlier content survives; after a failure it holds whatever
// was read up to the error and must not be used. Images, clips, pictures and actions are required,
// though each may be an empty list; the other sections may be missing. Indices from one table into
// another are not compared with the table sizes here.
bool parseClipSource(const std::string& json, const std::string& sourceName, ActorFile& f, std::string& error) {
    f = ActorFile();
    Ctx c{sourceName, error};
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError())
        return GD_FAIL_KEEP("clip source", &c.error, "%s: offset %zu: %s", c.source.c_str(),
                            doc.GetErrorOffset(), rapidjson::GetParseError_En(doc.GetParseError()));
    if (!onlyKeys(c, doc, "the source",
                  {"format", "header", "images", "clips", "pictures", "actions", "collisionBoxes", "attackBoxes",
                   "effects", "reservedA1", "reservedA2", "reservedB", "reservedC"}))
        return false;
    // The tests run from left to right, so GetString is reached only for a member that exists and
    // is a text.
    auto fm = doc.FindMember("format");
    if (fm == doc.MemberEnd() || !fm->value.IsString() || std::string(fm->value.GetString()) != "clip")
        return GD_FAIL_KEEP("clip source", &c.error, "%s: the source: \"format\" must be \"clip\"",
                            c.source.c_str());
    if (!field(c, doc, "header", "the source", f.header, false, -128, 127)) return false;
    // Shared by the four required sections. array() sets it anew each time, so it is tested after
    // every block, before the next call can overwrite a failure.
    bool ok = true;

    if (const Value* images = array(c, doc, "images", "the source", true, ok)) {
        for (rapidjson::SizeType i = 0; i < images->Size(); ++i) {
            const std::string where = "image " + std::to_string(i);
            const Value& im = (*images)[i];
            if (!onlyKeys(c, im, where, {"name", "suits"})) return false;
            auto n = im.FindMember("name");
            if (n == im.MemberEnd() || !n->value.IsString())
                return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: needs a \"name\" text",
                                    c.source.c_str(), where.c_str());
            ActorImage image;
            image.name.assign(n->value.GetString(), n->value.GetStringLength());
            bool suitsOk = true;
            if (const Value* suits = array(c, im, "suits", where, false, suitsOk)) {
                for (rapidjson::SizeType s = 0; s < suits->Size(); ++s) {
                    if (!(*suits)[s].IsString())
                        return GD_FAIL_KEEP("clip source", &c.error, "%s: %s.suits: must be texts",
                                            c.source.c_str(), where.c_str());
                    image.suits.emplace_back((*suits)[s].GetString(), (*suits)[s].GetStringLength());
                }
            }
            if (!suitsOk) return false;
            f.images.push_back(std::move(image));
        }
    }
    if (!ok) return false;
    if (const Value* clips = array(c, doc, "clips", "the source", true, ok)) {
        for (rapidjson::SizeType i = 0; i < clips->Size(); ++i) {
            int16_t v[5];
            if (!intList(c, (*clips)[i], "clip " + std::to_string(i), 5, kS16Lo, kS16Hi, v)) return false;
            // The five numbers are image, x, y, width and height, read together as 16-bit values,
            // but the image is stored in 8 bits. Without this second test, 200 would pass the list
            // check and turn into -56.
            if (v[0] < -128 || v[0] > 127)
                return GD_FAIL_KEEP("clip source", &c.error, "%s: clip %d: image number outside -128..127",
                                    c.source.c_str(), i);
            f.clips.push_back({int8_t(v[0]), v[1], v[2], v[3], v[4]});
        }
    }
    if (!ok) return false;
    if (const Value* pictures = array(c, doc, "pictures", "the source", true, ok)) {
        for (rapidjson::SizeType i = 0; i < pictures->Size(); ++i) {
            const std::string where = "picture " + std::to_string(i);
            const Value& p = (*pictures)[i];
            if (!onlyKeys(c, p, where, {"collisionBox", "attackBox", "layers"})) return false;
            ActorPicture pic;
            if (!field(c, p, "collisionBox", where, pic.collisionBox, false, 0, 255) ||
                !field(c, p, "attackBox", where, pic.attackBox, false, 0, 255))
                return false;
            bool lok = true;
            const Value* layers = array(c, p, "layers", where, true, lok);
            // A required list that came back null has set `lok` to false, so `layers` can be
            // dereferenced from here on.
            if (!lok) return false;
            // The count is kept in one byte: 256 layers would be stored as 0 and the picture would
            // lose them all.
            if (layers->Size() > 255)
                return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: more than 255 layers", c.source.c_str(),
                                    where.c_str());
            pic.layerCount = uint8_t(layers->Size());
            for (rapidjson::SizeType l = 0; l < layers->Size(); ++l) {
                const std::string lw = where + " layer " + std::to_string(l);
                const Value& lv = (*layers)[l];
                if (!onlyKeys(c, lv, lw, {"clip", "x", "y", "transform", "effect", "reserved1", "reserved2", "reserved3"}))
                    return false;
                ActorLayer layer;
                if (!field(c, lv, "clip", lw, layer.clip, true, 0, 65535) ||
                    !field(c, lv, "x", lw, layer.x, true, kS16Lo, kS16Hi) ||
                    !field(c, lv, "y", lw, layer.y, true, kS16Lo, kS16Hi) ||
                    !field(c, lv, "transform", lw, layer.transform, false, -128, 127) ||
                    !field(c, lv, "effect", lw, layer.effect, false, kS16Lo, kS16Hi) ||
                    !field(c, lv, "reserved1", lw, layer.reserved1, false, kS16Lo, kS16Hi) ||
                    !field(c, lv, "reserved2", lw, layer.reserved2, false, kS16Lo, kS16Hi) ||
                    !field(c, lv, "reserved3", lw, layer.reserved3, false, kS16Lo, kS16Hi))
                    return false;
                // The layers of all pictures go into one flat list in reading order. A picture
                // keeps just its count here, so this order is what ties layers to their picture.
                f.layers.push_back(layer);
            }
            f.pictures.push_back(pic);
        }
    }
    if (!ok) return false;
    if (const Value* actions = array(c, doc, "actions", "the source", true, ok)) {
        for (rapidjson::SizeType i = 0; i < actions->Size(); ++i) {
            const std::string where = "action " + std::to_string(i);
            const Value& a = (*actions)[i];
            if (!onlyKeys(c, a, where, {"sequences", "reserved"})) return false;
            ActorAction action;
            if (!field(c, a, "reserved", where, action.reserved, false, 0, 255)) return false;
            bool sok = true;
            const Value* seqs = array(c, a, "sequences", where, true, sok);
            if (!sok) return false;
            if (seqs->Size() > 255)
                return GD_FAIL_KEEP("clip source", &c.error, "%s: %s: more than 255 sequences",
                                    c.source.c_str(), where.c_str());
            // Cast after the limit above for the same reason as the layer count; the sequences too
            // go into one list shared by all actions.
            action.sequenceCount = uint8_t(seqs->Size());
            for (rapidjson::SizeType s = 0; s < seqs->Size(); ++s) {
                const std::string sw = where + " sequence " + std::to_string(s);
                const Value& sv = (*seqs)[s];
                if (!onlyKeys(c, sv, sw,
                              {"picture", "duration", "sound", "base", "custom", "zones", "reserved4", "reserved5"}))
                    return false;
                ActorSequence seq;
                if (!field(c, sv, "picture", sw, seq.picture, true, kS16Lo, kS16Hi) ||
                    !field(c, sv, "duration", sw, seq.duration, true, 0, 255) ||
                    !field(c, sv, "sound", sw, seq.sound, false, kS16Lo, kS16Hi) ||
                    !field(c, sv, "reserved4", sw, seq.reserved4, false, kS16Lo, kS16Hi) ||
                    !field(c, sv, "reserved5", sw, seq.reserved5, false, kS16Lo, kS16Hi))
                    return false;
                auto base = sv.FindMember("base");
                // When present, the base needs all four numbers; when absent, the sequence keeps
                // its initial one.
                if (base != sv.MemberEnd() && !intList(c, base->value, sw + ".base", 4, kS16Lo, kS16Hi, seq.base.data()))
                    return false;
                // Used for both optional lists below; array() resets it to true at the start,
                // hence the separate test after each.
                bool cok = true;
                if (const Value* custom = array(c, sv, "custom", sw, false, cok)) {
                    for (rapidjson::SizeType k = 0; k < custom->Size(); ++k) {
                        int16_t v[2];
                        if (!intList(c, (*custom)[k], sw + ".custom", 2, kS16Lo, kS16Hi, v)) return false;
                        seq.custom.emplace_back(v[0], v[1]);
                    }
                }
                if (!cok) return false;
                if (const Value* zones = array(c, sv, "zones", sw, false, cok)) {
                    for (rapidjson::SizeType k = 0; k < zones->Size(); ++k) {
                        int16_t v[5];
                        if (!intList(c, (*zones)[k], sw + ".zones", 5, kS16Lo, kS16Hi, v)) return false;
                        // In the order id, x, y, width, height, which clipToJson prints as well.
                        seq.zones.push_back({v[0], v[1], v[2], v[3], v[4]});
                    }
                }
                if (!cok) return false;
                f.sequences.push_back(std::move(seq));
            }
            f.actions.push_back(action);
        }
    }
    if (!ok) return false;
    // Both box lists have the same form, four numbers each, so one loop reads them. The pair holds
    // a pointer to the vector, so the push goes into `f` and not into a copy.
    for (auto boxes : {std::make_pair("collisionBoxes", &f.collisionBoxes), std::make_pair("attackBoxes", &f.attackBoxes)}) {
        bool bok = true;
        if (const Value* list = array(c, doc, boxes.first, "the source", false, bok)) {
            for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
                int16_t v[4];
                if (!intList(c, (*list)[i], std::string(boxes.first) + " " + std::to_string(i), 4, kS16Lo, kS16Hi, v))
                    return false;
                boxes.second->push_back({v[0], v[1], v[2], v[3]});
            }
        }
        if (!bok) return false;
    }
    bool eok = true;
    if (const Value* effects = array(c, doc, "effects", "the source", false, eok)) {
        for (rapidjson::SizeType i = 0; i < effects->Size(); ++i) {
            const std::string where = "effect " + std::to_string(i);
            const Value& e = (*effects)[i];
            if (!onlyKeys(c, e, where, {"rotation", "scaleX", "scaleY", "color"})) return false;
            ActorEffect effect;
            // The scales may use the full 32-bit range, unlike the rotation, which has to fit 16
            // bits. Each key may be left out, and so may the colour.
            if (!field(c, e, "rotation", where, effect.rotation, false, kS16Lo, kS16Hi) ||
                !field(c, e, "scaleX", where, effect.scaleX, false, INT32_MIN, INT32_MAX) ||
                !field(c, e, "scaleY", where, effect.scaleY, false, INT32_MIN, INT32_MAX))
                return false;
            auto col = e.FindMember("color");
            if (col != e.MemberEnd() && !parseColor(c, col->value, where + ".color", effect.color)) return false;
            f.effects.push_back(effect);
        }
    }
    if (!eok) return false;
    if (!intVector(c, doc, "reservedA1", "the source", -128, 127, f.reservedA1) ||
        !intVector(c, doc, "reservedA2", "the source", kS16Lo, kS16Hi, f.reservedA2) ||
        !intVector(c, doc, "reservedB", "the source", INT32_MIN, INT32_MAX, f.reservedB) ||
        !intVector(c, doc, "reservedC", "the source", 0, 255, f.reservedC))
        return false;
    // The size rule applies to a list the source spells out: three entries in reservedA1 call for
    // four in reservedA2. It can be tested only now that both are read.
    if (doc.HasMember("reservedA2") && f.reservedA2.size() != f.reservedA1.size() + 1)
        return GD_FAIL_KEEP("clip source", &c.error,
                            "%s: reservedA2: must have one entry more than reservedA1", c.source.c_str());
    if (f.reservedC.size() % 5 != 0)
        return GD_FAIL_KEEP("clip source", &c.error, "%s: reservedC: must hold whole 5-byte entries",
                            c.source.c_str());
    // A source without the list gets zeros of the required length, a single 0 when reservedA1 is
    // empty. clipToJson relies on this when it leaves the list out.
    if (!doc.HasMember("reservedA2")) f.reservedA2.assign(f.reservedA1.size() + 1, 0);
    // Comes last because it needs the final counts: firstLayer and firstSequence have not been set
    // anywhere above.
    layOut(f);
    return true;
}

// Tests the tables by a round trip: they are written to a scratch buffer and loaded by the game's
// AnimationData, so the rules are the loader's own and are not repeated here. `f` stays unchanged
// and the bytes are thrown away. Both kinds of failure get the source's name in front.
bool checkClip(const ActorFile& f, const std::string& sourceName, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!writeActor(f, bytes, error)) return error = sourceName + ": " + error, false;
    std::string reason;
    fw::AnimationData data;
    fw::InputStream in(bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (!data.initWithStream(in, reason)) return error = sourceName + ": the game would refuse it: " + reason, false;
    return true;
}

// Writes the tables a second time after the check, since checkClip keeps its bytes to itself.
// `out` is not touched when parsing or checking fails.
bool compileClipSource(const std::string& json, const std::string& sourceName, std::vector<uint8_t>& out,
                       std::string& error) {
    ActorFile f;
    if (!parseClipSource(json, sourceName, f, error) || !checkClip(f, sourceName, error)) return false;
    return writeActor(f, out, error);
}

namespace {

std::string quote(const std::string& s) {
    std::string o = "\"";
    // Read as unsigned so that the bytes of UTF-8 characters, 0x80 and above, are not negative
    // where char is signed; they would then count as control characters instead of passing through
    // unchanged.
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            o += '\\';
            o += char(ch);
        } else if (ch < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            o += buf;
        } else {
            o += char(ch);
        }
    }
    return o + "\"";
}

// Prints a list on one line, {1, -2} as "[1, -2]" and no elements as "[]". Widening to int64_t
// lets one template serve the 8, 16 and 32-bit tables.
template <typename T>
std::string ints(const T* v, size_t n) {
    std::string o = "[";
    for (size_t i = 0; i < n; ++i) o += (i ? ", " : "") + std::to_string(int64_t(v[i]));
    return o + "]";
}

// Prints a list with one item per line. `indent` is that of the line the list starts on: items
// stand two spaces deeper and the closing bracket returns to it. The last item gets no comma,
// which JSON would not allow.
std::string block(const std::vector<std::string>& items, const std::string& indent) {
    if (items.empty()) return "[]";
    std::string o = "[\n";
    for (size_t i = 0; i < items.size(); ++i) o += indent + "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    return o + indent + "]";
}

}  // namespace

// Writes keys and number orders that parseClipSource reads; a change to one needs the same change
// in the other. Fields at a usual value are left out to keep the source short. That loses nothing
// as long as the omitted value equals the initial value of the struct member, since the parser
// leaves a missing field at that.
std::string clipToJson(const ActorFile& f) {
    std::string o = "{\n  \"format\": \"clip\",\n";
    if (f.header) o += "  \"header\": " + std::to_string(f.header) + ",\n";
    std::vector<std::string> items;
    for (const ActorImage& im : f.images) {
        std::string s = "{\"name\": " + quote(im.name);
        if (!im.suits.empty()) {
            s += ", \"suits\": [";
            for (size_t i = 0; i < im.suits.size(); ++i) s += (i ? ", " : "") + quote(im.suits[i]);
            s += "]";
        }
        items.push_back(s + "}");
    }
    o += "  \"images\": " + block(items, "  ") + ",\n";
    items.clear();
    for (const ActorClip& c : f.clips) {
        // The 8-bit image number is widened so that all five values fit one array for ints().
        const int16_t v[5] = {c.image, c.x, c.y, c.width, c.height};
        items.push_back(ints(v, 5));
    }
    o += "  \"clips\": " + block(items, "  ") + ",\n";
    items.clear();
    for (const ActorPicture& p : f.pictures) {
        std::string s = "{";
        if (p.collisionBox) s += "\"collisionBox\": " + std::to_string(p.collisionBox) + ", ";
        if (p.attackBox) s += "\"attackBox\": " + std::to_string(p.attackBox) + ", ";
        std::vector<std::string> layers;
        // Follows firstLayer and layerCount, and stops at the end of the list should the range
        // reach past it. The sum is made in size_t, so it cannot wrap in a narrower type.
        for (size_t l = p.firstLayer; l < size_t(p.firstLayer) + p.layerCount && l < f.layers.size(); ++l) {
            const ActorLayer& ly = f.layers[l];
            std::string t = "{\"clip\": " + std::to_string(ly.clip) + ", \"x\": " + std::to_string(ly.x) +
                            ", \"y\": " + std::to_string(ly.y);
            if (ly.transform) t += ", \"transform\": " + std::to_string(ly.transform);
            // Here -1 is the value left out, while 0 is printed; the sound of a sequence is
            // treated the same way.
            if (ly.effect != -1) t += ", \"effect\": " + std::to_string(ly.effect);
            if (ly.reserved1) t += ", \"reserved1\": " + std::to_string(ly.reserved1);
            if (ly.reserved2) t += ", \"reserved2\": " + std::to_string(ly.reserved2);
            if (ly.reserved3) t += ", \"reserved3\": " + std::to_string(ly.reserved3);
            layers.push_back(t + "}");
        }
        items.push_back(s + "\"layers\": " + block(layers, "    ") + "}");
    }
    o += "  \"pictures\": " + block(items, "  ") + ",\n";
    items.clear();
    for (const ActorAction& a : f.actions) {
        std::string s = "{";
        if (a.reserved) s += "\"reserved\": " + std::to_string(a.reserved) + ", ";
        std::vector<std::string> seqs;
        // The same bounded walk as for layers, over the shared sequence list.
        for (int q = a.firstSequence; q < a.firstSequence + a.sequenceCount && size_t(q) < f.sequences.size(); ++q) {
            const ActorSequence& sq = f.sequences[size_t(q)];
            std::string t = "{\"picture\": " + std::to_string(sq.picture) + ", \"duration\": " + std::to_string(sq.duration);
            if (sq.sound != -1) t += ", \"sound\": " + std::to_string(sq.sound);
            if (sq.base != std::array<int16_t, 4>{{0, 0, 0, 0}}) t += ", \"base\": " + ints(sq.base.data(), 4);
            // The pairs stay on the sequence's own line, so they are joined by hand rather than
            // with block().
            if (!sq.custom.empty()) {
                std::vector<std::string> cs;
                for (const auto& cv : sq.custom) {
                    const int16_t v[2] = {cv.first, cv.second};
                    cs.push_back(ints(v, 2));
                }
                t += ", \"custom\": [";
                for (size_t i = 0; i < cs.size(); ++i) t += (i ? ", " : "") + cs[i];
                t += "]";
            }
            if (!sq.zones.empty()) {
                t += ", \"zones\": [";
                for (size_t i = 0; i < sq.zones.size(); ++i) {
                    const ActorZone& z = sq.zones[i];
                    const int16_t v[5] = {z.id, z.x, z.y, z.width, z.height};
                    t += (i ? ", " : "") + ints(v, 5);
                }
                t += "]";
            }
            if (sq.reserved4) t += ", \"reserved4\": " + std::to_string(sq.reserved4);
            if (sq.reserved5) t += ", \"reserved5\": " + std::to_string(sq.reserved5);
            seqs.push_back(t + "}");
        }
        items.push_back(s + "\"sequences\": " + block(seqs, "    ") + "}");
    }
    o += "  \"actions\": " + block(items, "  ") + ",\n";
    // Unlike the reserved lists, both box lists are printed even when empty, as "[]", which the
    // parser accepts.
    for (auto boxes : {std::make_pair("collisionBoxes", &f.collisionBoxes), std::make_pair("attackBoxes", &f.attackBoxes)}) {
        items.clear();
        for (const ActorBox& b : *boxes.second) {
            const int16_t v[4] = {b.left, b.top, b.right, b.bottom};
            items.push_back(ints(v, 4));
        }
        o += std::string("  \"") + boxes.first + "\": " + block(items, "  ") + ",\n";
    }
    items.clear();
    for (const ActorEffect& e : f.effects) {
        char col[16];
        // Padded to eight digits because parseColor insists on that length: 0x00FF0000 has to come
        // out as "#00FF0000".
        std::snprintf(col, sizeof col, "#%08X", e.color);
        items.push_back("{\"rotation\": " + std::to_string(e.rotation) + ", \"scaleX\": " + std::to_string(e.scaleX) +
                        ", \"scaleY\": " + std::to_string(e.scaleY) + ", \"color\": \"" + col + "\"}");
    }
    // The last section that is certain to be printed, so it ends without a comma; each reserved
    // list after it brings its own in front.
    o += "  \"effects\": " + block(items, "  ");
    if (!f.reservedA1.empty()) o += ",\n  \"reservedA1\": " + ints(f.reservedA1.data(), f.reservedA1.size());
    // Left out only when it is exactly what the parser would fill in: one entry more than
    // reservedA1, all zero. With two entries in reservedA1, {0, 0, 0} is dropped and {0, 1, 0} is
    // printed.
    bool a2Default = f.reservedA2.size() == f.reservedA1.size() + 1;
    for (int16_t v : f.reservedA2) a2Default = a2Default && v == 0;
    if (!a2Default) o += ",\n  \"reservedA2\": " + ints(f.reservedA2.data(), f.reservedA2.size());
    if (!f.reservedB.empty()) o += ",\n  \"reservedB\": " + ints(f.reservedB.data(), f.reservedB.size());
    if (!f.reservedC.empty()) o += ",\n  \"reservedC\": " + ints(f.reservedC.data(), f.reservedC.size());
    return o + "\n}\n";
}

// Turns the binary form back into a source; `json` is set only on success.
bool dumpClip(const std::vector<uint8_t>& bytes, std::string& json, std::string& error) {
    ActorFile f;
    if (!readActor(bytes, f, error)) return false;
    // A source nests layers in pictures and sequences in actions and has no place for firstLayer
    // or firstSequence. Tables in another arrangement would print without complaint, but compiling
    // the text would not give the same tables back, so they are refused.
    if (!isLaidOut(f)) {
        error = "the layer or sequence tables are not laid out picture by picture and action by action; "
                "the file cannot be printed as a source";
        return false;
    }
    json = clipToJson(f);
    return true;
}

}  // namespace tools
