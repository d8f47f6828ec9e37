/*
 * Turns the JSON text of the four content sources into the spec structs that the file writers
 * take, checking each number against a range as it is read. Small readers at the top (a number, a
 * list, a keyed field, a grid) do the checking, and the four parse functions walk the document
 * with them from the outside in. Failure travels one way: the reader that meets bad input puts a
 * message with the path to the value into error and returns false, and callers pass that false on.
 * The out structs are filled along the way, so after a false they may hold part of a source.
 */
#include "MapSource.h"

#include <climits>
#include <cstdint>
#include <map>

#include "SourceJson.h"

namespace tools {

namespace {

using rapidjson::Value;
using json::text;

// Each number kept from a source passes through here, so the limits are tested on 64 bits before a
// caller narrows the value. out is written just on success, which lets callers preset a default.
bool intIn(const Value& v, int64_t lo, int64_t hi, const std::string& where, int64_t& out, std::string& error) {
    // IsInt64 comes first because GetInt64 needs a value that holds one. It also turns away 5.0,
    // which the JSON parser stores as a double. The comma expression sets error and then yields
    // false, a form used throughout these parsers.
    if (!v.IsInt64() || v.GetInt64() < lo || v.GetInt64() > hi)
        return error = where + ": must be a whole number in " + std::to_string(lo) + ".." + std::to_string(hi), false;
    out = v.GetInt64();
    return true;
}

// A list of whole numbers of `n` entries (any count when n < 0).
bool ints(const Value& v, int n, int64_t lo, int64_t hi, const std::string& where, std::vector<int64_t>& out,
          std::string& error) {
    // The count is compared before an entry is read, so after a true the caller can index 0 to n -
    // 1 without a check of its own.
    if (!v.IsArray() || (n >= 0 && v.Size() != rapidjson::SizeType(n)))
        return error = where + ": must be a list" + (n >= 0 ? " of " + std::to_string(n) + " numbers" : ""), false;
    out.clear();
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        int64_t x = 0;
        // The index joins the path: a bad third entry in "row 4" is reported at "row 4[2]". The
        // entries before it stay in out.
        if (!intIn(v[i], lo, hi, where + "[" + std::to_string(i) + "]", x, error)) return false;
        out.push_back(x);
    }
    return true;
}

// The pointer leads into the parsed document, so it is good while the caller's Document lives
// unchanged. Null means the key is absent; a JSON null gives a real pointer and then fails the
// caller's type check. obj must be an object, as FindMember requires.
const Value* member(const Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// An absent optional key counts as success and leaves out as it was, so the caller's starting
// value is the default: parseMapSource starts tw at 32 and keeps it when "tileWidth" is missing.
bool field(const Value& obj, const char* key, int64_t lo, int64_t hi, const std::string& where, int64_t& out,
           bool required, std::string& error) {
    const Value* v = member(obj, key);
    if (!v) return required ? (error = where + ": \"" + key + "\" is missing", false) : true;
    return intIn(*v, lo, hi, where + " \"" + key + "\"", out, error);
}

// An absent key gives an empty list and true, while one entry that is not a string fails the whole
// list.
bool strings(const Value& obj, const char* key, const std::string& where, std::vector<std::string>& out,
             std::string& error) {
    const Value* v = member(obj, key);
    out.clear();
    if (!v) return true;
    if (!v->IsArray()) return error = where + " \"" + key + "\": must be a list of strings", false;
    for (const Value& s : v->GetArray()) {
        if (!s.IsString()) return error = where + " \"" + key + "\": must be a list of strings", false;
        out.push_back(text(s));
    }
    return true;
}

// Rows (top first) of W numbers each, H rows, as one list row by row.
bool grid(const Value& obj, const char* key, int w, int h, int64_t lo, int64_t hi, const std::string& where,
          std::vector<int64_t>& out, std::string& error) {
    // A cell lands at y * w + x: with w = 8, column 3 of row 2 is entry 19. An absent key passes
    // with an empty list, so after a true out holds either w * h numbers or none.
    const Value* v = member(obj, key);
    out.clear();
    if (!v) return true;
    const std::string at = where + " \"" + key + "\"";
    if (!v->IsArray() || v->Size() != rapidjson::SizeType(h))
        return error = at + ": must be " + std::to_string(h) + " rows", false;
    for (rapidjson::SizeType y = 0; y < v->Size(); ++y) {
        std::vector<int64_t> row;
        if (!ints((*v)[y], w, lo, hi, at + " row " + std::to_string(y), row, error)) return false;
        // Plain appending lines up because ints has already held the row to exactly w entries.
        out.insert(out.end(), row.begin(), row.end());
    }
    return true;
}

// Shared by the map item and build item sources. The position in out is the number by which items
// and build parts refer to a module, so entries keep their source order and none is skipped.
bool modules(const Value& obj, const std::string& where, std::vector<MapModuleSpec>& out, std::string& error) {
    const Value* v = member(obj, "modules");
    out.clear();
    if (!v) return true;
    if (!v->IsArray()) return error = where + " \"modules\": must be a list", false;
    for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
        std::vector<int64_t> m;
        // All five numbers are first held to 16 bits; the texture, stored in a signed byte, then
        // gets the tighter test. So [200, 0, 0, 16, 16] passes here and fails on the next line.
        if (!ints((*v)[i], 5, -32768, 32767, where + " module " + std::to_string(i), m, error)) return false;
        if (m[0] < 0 || m[0] > 127) return error = where + " module " + std::to_string(i) + ": bad texture", false;
        // The braces fill MapModuleSpec by position, so reordering its members would change what
        // each number means. The other specs built from number lists depend on member order in the
        // same way.
        out.push_back({int8_t(m[0]), int16_t(m[1]), int16_t(m[2]), int16_t(m[3]), int16_t(m[4])});
    }
    return true;
}

bool properties(const Value& obj, const std::string& where, int64_t keyLo, int64_t keyHi,
                std::vector<std::pair<int, int>>& out, std::string& error) {
    const Value* v = member(obj, "properties");
    out.clear();
    if (!v) return true;
    if (!v->IsArray()) return error = where + " \"properties\": must be a list of [key, value]", false;
    for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
        std::vector<int64_t> kv;
        // The range here is the union of what keys and values may need; the next test narrows
        // each. With keyHi at 65535, [40000, 5] passes both and [5, 40000] fails the second, as
        // values stop at 32767.
        if (!ints((*v)[i], 2, -32768, 65535, where + " property " + std::to_string(i), kv, error)) return false;
        if (kv[0] < keyLo || kv[0] > keyHi || kv[1] > 32767)
            return error = where + " property " + std::to_string(i) + ": key or value out of range", false;
        out.emplace_back(int(kv[0]), int(kv[1]));
    }
    return true;
}

// builds and extras are appended without a clear, so out must be a fresh MapLayerSpec, as
// parseMapSource supplies for each layer. The key check accepts the keys of both layer kinds, and
// the type then decides which of them are read.
bool parseLayer(const Value& l, const std::string& where, int w, int h, MapLayerSpec& out, std::string& error) {
    if (!l.IsObject()) return error = where + ": must be an object", false;
    if (!json::onlyKeys(l, {"type", "tiles", "builds", "extras", "properties"}, where, error)) return false;
    int64_t type = 0;
    if (!field(l, "type", -128, 127, where, type, true, error)) return false;
    out.type = int8_t(type);
    if (type == 0) {
        std::vector<int64_t> tiles;
        if (!grid(l, "tiles", w, h, -32768, 32767, where, tiles, error)) return false;
        out.tiles.assign(tiles.begin(), tiles.end());
        // Property keys of a type 0 layer run from 0 to 65535, while those of a type 1 layer are
        // signed 16-bit numbers.
        return properties(l, where, 0, 65535, out.properties, error);
    }
    // A layer of another type passes with its number alone, and still takes its place in the map's
    // layer order.
    if (type != 1) return true;
    if (const Value* b = member(l, "builds")) {
        if (!b->IsArray()) return error = where + " \"builds\": must be a list", false;
        for (rapidjson::SizeType i = 0; i < b->Size(); ++i) {
            std::vector<int64_t> p;
            if (!ints((*b)[i], 3, -32768, 32767, where + " build " + std::to_string(i), p, error)) return false;
            out.builds.push_back({int16_t(p[0]), int16_t(p[1]), int16_t(p[2])});
        }
    }
    if (const Value* e = member(l, "extras")) {
        if (!e->IsArray()) return error = where + " \"extras\": must be a list", false;
        for (rapidjson::SizeType i = 0; i < e->Size(); ++i) {
            const Value& x = (*e)[i];
            const std::string at = where + " extra " + std::to_string(i);
            // An empty error tells a value that is not an object from one where onlyKeys has
            // already written its own message. This works when error arrives empty; text left from
            // an earlier call would hide the "must be an object" message.
            if (!x.IsObject() ||
                !json::onlyKeys(x, {"column", "row", "rotation", "scale", "color", "offset"}, at, error))
                return error.empty() ? (error = at + ": must be an object", false) : false;
            // Scale, color and offset keep the starting values of MapBuildExtra when their keys
            // are absent. Rotation does not: rot starts at 0 and is copied in either case.
            MapBuildExtra ex;
            int64_t c = 0, r = 0, rot = 0;
            if (!field(x, "column", 0, 32767, at, c, true, error) || !field(x, "row", 0, 65535, at, r, true, error) ||
                !field(x, "rotation", -32768, 32767, at, rot, false, error))
                return false;
            ex.column = int16_t(c);
            // The row is accepted over the unsigned 16-bit range but held in a signed type, so
            // 40000 is kept as the same bits, which read as -25536.
            ex.row = int16_t(r);
            ex.rotation = int16_t(rot);
            // One scratch list serves all three keys, since ints clears it before filling it.
            std::vector<int64_t> v;
            if (const Value* s = member(x, "scale")) {
                if (!ints(*s, 2, -32768, 32767, at + " \"scale\"", v, error)) return false;
                ex.scaleX = int16_t(v[0]);
                ex.scaleY = int16_t(v[1]);
            }
            if (const Value* s = member(x, "color")) {
                if (!ints(*s, 4, 0, 255, at + " \"color\"", v, error)) return false;
                ex.red = int16_t(v[0]);
                ex.green = int16_t(v[1]);
                ex.blue = int16_t(v[2]);
                ex.alpha = int16_t(v[3]);
            }
            if (const Value* s = member(x, "offset")) {
                if (!ints(*s, 2, -32768, 32767, at + " \"offset\"", v, error)) return false;
                ex.offsetX = int16_t(v[0]);
                ex.offsetY = int16_t(v[1]);
            }
            out.extras.push_back(ex);
        }
    }
    return properties(l, where, -32768, 32767, out.properties, error);
}

// Fills one member of out according to kind: number for 0, 2 and 4, text for 1 and 3, list for 5
// and 6. The other members keep their initial values, so a user of the result needs the kind to
// know which one counts.
bool parseParam(const Value& v, int kind, const std::string& where, AIParamSpec& out, std::string& error) {
    switch (kind) {
    case 0: return intIn(v, INT32_MIN, INT32_MAX, where, out.number, error);
    case 2:
    case 4: return intIn(v, -32768, 32767, where, out.number, error);
    case 1:
    case 3:
        if (!v.IsString()) return error = where + ": must be a string", false;
        out.text = text(v);
        return true;
    case 5:
    case 6: {
        std::vector<int64_t> l;
        // Kind 5 demands exactly two numbers; the -1 for kind 6 switches the count check off, so
        // an empty list passes too.
        if (!ints(v, kind == 5 ? 2 : -1, INT32_MIN, INT32_MAX, where, l, error)) return false;
        out.list.assign(l.begin(), l.end());
        return true;
    }
    // parseAISource holds declared kinds to 0..6, so its calls do not end here. A new kind needs
    // both a case above and a higher limit in that check.
    default: return error = where + ": unknown kind", false;
    }
}

}  // namespace

// Layers are added to whatever out already holds, so the caller should pass an empty MapFileSpec.
bool parseMapSource(const std::string& src, const std::string& name, MapFileSpec& out, std::string& error) {
    rapidjson::Document doc;
    if (!json::parseJson(src, name, doc, error) || !json::checkFormat(doc, "map", name, error)) return false;
    if (!json::onlyKeys(doc, {"format", "mapItems", "buildItems", "width", "height", "tileWidth", "tileHeight",
                              "layers", "phy"},
                        name, error))
        return false;
    const Value* mi = member(doc, "mapItems");
    const Value* bi = member(doc, "buildItems");
    if (!mi || !mi->IsString() || !bi || !bi->IsString())
        return error = name + ": \"mapItems\" and \"buildItems\" must be names", false;
    out.mapItemName = text(*mi);
    out.buildItemName = text(*bi);
    int64_t w = 0, h = 0, tw = 32, th = 32;
    // The sizes are read ahead of the layers and phy because both are measured against them; the
    // order of keys in the text plays no part. The ranges keep the narrowing below lossless: 4096
    // fits 16 bits, and 127 is the top of a signed byte.
    if (!field(doc, "width", 0, 4096, name, w, true, error) || !field(doc, "height", 0, 4096, name, h, true, error) ||
        !field(doc, "tileWidth", 1, 127, name, tw, false, error) ||
        !field(doc, "tileHeight", 1, 127, name, th, false, error))
        return false;
    out.width = int16_t(w);
    out.height = int16_t(h);
    out.tileWidth = int8_t(tw);
    out.tileHeight = int8_t(th);
    if (const Value* layers = member(doc, "layers")) {
        if (!layers->IsArray()) return error = name + ": \"layers\" must be a list", false;
        for (rapidjson::SizeType i = 0; i < layers->Size(); ++i) {
            MapLayerSpec l;
            if (!parseLayer((*layers)[i], name + ": layer " + std::to_string(i), int(w), int(h), l, error))
                return false;
            out.layers.push_back(std::move(l));
        }
    }
    std::vector<int64_t> phy;
    // These cells are held to a signed byte, unlike tiles, which may use 16 bits. Without the key
    // the list stays empty and the map is still accepted.
    if (!grid(doc, "phy", int(w), int(h), -128, 127, name, phy, error)) return false;
    out.phy.assign(phy.begin(), phy.end());
    return true;
}

bool parseMapItemSource(const std::string& src, const std::string& name, MapItemFileSpec& out, std::string& error) {
    rapidjson::Document doc;
    if (!json::parseJson(src, name, doc, error) || !json::checkFormat(doc, "mapitem", name, error)) return false;
    if (!json::onlyKeys(doc, {"format", "textures", "modules", "items"}, name, error)) return false;
    // Modules must be read before the items, whose module numbers are checked against
    // out.modules.size().
    if (!strings(doc, "textures", name, out.textures, error) || !modules(doc, name, out.modules, error)) return false;
    if (const Value* items = member(doc, "items")) {
        if (!items->IsArray()) return error = name + ": \"items\" must be a list", false;
        for (rapidjson::SizeType i = 0; i < items->Size(); ++i) {
            std::vector<int64_t> it;
            if (!ints((*items)[i], 2, -32768, 32767, name + ": item " + std::to_string(i), it, error)) return false;
            // With three modules, [2, 7] is accepted and [3, 0] is refused. If the source has no
            // modules, the first item fails.
            if (it[0] < 0 || size_t(it[0]) >= out.modules.size() || it[1] < 0 || it[1] > 7)
                return error = name + ": item " + std::to_string(i) + ": no such module or transform", false;
            out.items.push_back({int16_t(it[0]), int8_t(it[1])});
        }
    }
    return true;
}

// Follows the same order as parseMapItemSource, with one more level: each build is a list of
// parts, and each part names a module.
bool parseBuildItemSource(const std::string& src, const std::string& name, BuildItemFileSpec& out,
                          std::string& error) {
    rapidjson::Document doc;
    if (!json::parseJson(src, name, doc, error) || !json::checkFormat(doc, "builditem", name, error)) return false;
    if (!json::onlyKeys(doc, {"format", "textures", "modules", "builds"}, name, error)) return false;
    if (!strings(doc, "textures", name, out.textures, error) || !modules(doc, name, out.modules, error)) return false;
    if (const Value* builds = member(doc, "builds")) {
        if (!builds->IsArray()) return error = name + ": \"builds\" must be a list", false;
        for (rapidjson::SizeType b = 0; b < builds->Size(); ++b) {
            const Value& parts = (*builds)[b];
            if (!parts.IsArray()) return error = name + ": build " + std::to_string(b) + " must be a list", false;
            // A build with no parts is kept as an empty list, so the builds after it keep their
            // index.
            std::vector<MapBuildPartSpec> list;
            for (rapidjson::SizeType i = 0; i < parts.Size(); ++i) {
                std::vector<int64_t> p;
                const std::string at = name + ": build " + std::to_string(b) + " part " + std::to_string(i);
                if (!ints(parts[i], 4, -32768, 32767, at, p, error)) return false;
                // The limit of 255 applies besides the module count because the number is stored
                // in one unsigned byte: with 300 modules, module 256 exists but a part cannot name
                // it.
                if (p[0] < 0 || size_t(p[0]) >= out.modules.size() || p[0] > 255 || p[3] < 0 || p[3] > 7)
                    return error = at + ": no such module or transform", false;
                list.push_back({uint8_t(p[0]), int16_t(p[1]), int16_t(p[2]), int8_t(p[3])});
            }
            out.builds.push_back(std::move(list));
        }
    }
    return true;
}

// Works in two passes over one document: the schemas are read into lookup maps first, then each
// entry under "types" has its parameters counted and read by the kinds its schema declares.
bool parseAISource(const std::string& src, const std::string& name, AIFileSpec& out, std::string& error) {
    rapidjson::Document doc;
    if (!json::parseJson(src, name, doc, error) || !json::checkFormat(doc, "ai", name, error)) return false;
    if (!json::onlyKeys(doc, {"format", "conditions", "actions", "types"}, name, error)) return false;
    // Each schema goes to two places: list keeps them in source order for the output, and byType
    // serves the lookups in entries. When a type is declared twice, list holds both and the later
    // one decides how parameters are read.
    auto schemas = [&](const char* key, std::vector<std::pair<int16_t, std::vector<int16_t>>>& list,
                       std::map<int, std::vector<int16_t>>& byType) {
        const Value* v = member(doc, key);
        if (!v) return true;
        if (!v->IsArray()) return error = name + ": \"" + key + "\" must be a list", false;
        for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
            const Value& s = (*v)[i];
            const std::string at = name + ": " + key + " " + std::to_string(i);
            if (!s.IsObject() || !json::onlyKeys(s, {"type", "kinds"}, at, error))
                return error.empty() ? (error = at + ": must be an object", false) : false;
            int64_t type = 0;
            std::vector<int64_t> kinds;
            if (!field(s, "type", -32768, 32767, at, type, true, error)) return false;
            const Value* k = member(s, "kinds");
            // Without "kinds" the list stays empty, which declares a type that takes no
            // parameters.
            if (k && !ints(*k, -1, 0, 6, at + " \"kinds\"", kinds, error)) return false;
            std::vector<int16_t> ks(kinds.begin(), kinds.end());
            // The copy into the map has to come before the next line, which moves ks away.
            byType[int(type)] = ks;
            list.emplace_back(int16_t(type), std::move(ks));
        }
        return true;
    };
    // Conditions and actions have separate maps, so type 1 may take different parameters in each.
    std::map<int, std::vector<int16_t>> condKinds, actKinds;
    if (!schemas("conditions", out.conditionSchemas, condKinds) || !schemas("actions", out.actionSchemas, actKinds))
        return false;
    // Reads one entry list of a block. The flag condition picks the schema map, and an absent key
    // leaves the list empty.
    auto entries = [&](const Value& block, const char* key, bool condition, const std::string& where,
                       std::vector<AIEntrySpec>& list) {
        const Value* v = member(block, key);
        if (!v) return true;
        if (!v->IsArray()) return error = where + " \"" + key + "\": must be a list", false;
        for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
            const Value& e = (*v)[i];
            const std::string at = where + " " + key + " " + std::to_string(i);
            if (!e.IsObject() || !json::onlyKeys(e, {"type", "flag", "params"}, at, error))
                return error.empty() ? (error = at + ": must be an object", false) : false;
            AIEntrySpec spec;
            int64_t type = 0, flag = 0;
            if (!field(e, "type", -32768, 32767, at, type, true, error) ||
                !field(e, "flag", -128, 127, at, flag, false, error))
                return false;
            spec.type = int16_t(type);
            spec.flag = int8_t(flag);
            const auto& kinds = condition ? condKinds : actKinds;
            auto it = kinds.find(int(type));
            // A type without a schema is treated as taking no parameters. The iterator is then the
            // end of the map, which is harmless because the loop below runs zero times.
            const size_t want = it == kinds.end() ? 0 : it->second.size();
            const Value* p = member(e, "params");
            const size_t have = p && p->IsArray() ? p->Size() : 0;
            // An absent "params" counts as zero entries. A value that is not a list is tested
            // separately, since its count of zero would otherwise match a type without parameters.
            if ((p && !p->IsArray()) || have != want)
                return error = at + ": type " + std::to_string(type) + " takes " + std::to_string(want) +
                               " parameters",
                       false;
            for (size_t k = 0; k < want; ++k) {
                AIParamSpec param;
                // With kinds [0, 1], the parameters [5, "near"] are read as a whole number and
                // then a string; swapped, the first would fail. Indexing is within range because
                // have equals want.
                if (!parseParam((*p)[rapidjson::SizeType(k)], it->second[k], at + " param " + std::to_string(k),
                                param, error))
                    return false;
                spec.params.push_back(std::move(param));
            }
            list.push_back(std::move(spec));
        }
        return true;
    };
    const Value* types = member(doc, "types");
    // A source with schemas alone is complete, and out.types gains nothing.
    if (!types) return true;
    if (!types->IsArray()) return error = name + ": \"types\" must be a list", false;
    for (rapidjson::SizeType t = 0; t < types->Size(); ++t) {
        const Value& tv = (*types)[t];
        const std::string at = name + ": type " + std::to_string(t);
        if (!tv.IsObject() || !json::onlyKeys(tv, {"name", "states"}, at, error))
            return error.empty() ? (error = at + ": must be an object", false) : false;
        AITypeSpec type;
        const Value* n = member(tv, "name");
        if (!n || !n->IsString()) return error = at + ": \"name\" must be a string", false;
        type.name = text(*n);
        if (const Value* states = member(tv, "states")) {
            if (!states->IsArray()) return error = at + " \"states\": must be a list", false;
            for (rapidjson::SizeType s = 0; s < states->Size(); ++s) {
                const Value& sv = (*states)[s];
                const std::string sat = at + " state " + std::to_string(s);
                if (!sv.IsObject() || !json::onlyKeys(sv, {"name", "blocks"}, sat, error))
                    return error.empty() ? (error = sat + ": must be an object", false) : false;
                AIStateSpec state;
                const Value* sn = member(sv, "name");
                if (!sn || !sn->IsString()) return error = sat + ": \"name\" must be a string", false;
                state.name = text(*sn);
                if (const Value* blocks = member(sv, "blocks")) {
                    if (!blocks->IsArray()) return error = sat + " \"blocks\": must be a list", false;
                    for (rapidjson::SizeType b = 0; b < blocks->Size(); ++b) {
                        const Value& bv = (*blocks)[b];
                        const std::string bat = sat + " block " + std::to_string(b);
                        if (!bv.IsObject() || !json::onlyKeys(bv, {"conditions", "actions", "second"}, bat, error))
                            return error.empty() ? (error = bat + ": must be an object", false) : false;
                        AIBlockSpec block;
                        // "second" is read with the action schemas, the same as "actions".
                        if (!entries(bv, "conditions", true, bat, block.conditions) ||
                            !entries(bv, "actions", false, bat, block.actions) ||
                            !entries(bv, "second", false, bat, block.secondActions))
                            return false;
                        state.blocks.push_back(std::move(block));
                    }
                }
                type.states.push_back(std::move(state));
            }
        }
        out.types.push_back(std::move(type));
    }
    return true;
}

}  // namespace tools
