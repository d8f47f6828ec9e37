/*
 * Compiles a form set, one JSON text for the set and one for each form it lists, into a layout
 * file and a control file, and dumps such a pair back into JSON. The set is parsed first, since
 * its lists turn animation and widget type names into the numbers the records hold. Forms are then
 * parsed in the set's order, and each adds one record to both files, so the two are matched by
 * index. The dump leaves out element values equal to the parser's defaults, so both sides must
 * change together.
 */
#include "UIFormSource.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "SourceJson.h"
#include "engine/base/Fail.h"

namespace tools {

namespace {

using json::Value;

// One position of a widget type's schema. The kind picks the case in readValue; action marks a
// number that refers to the action list, with -1 for none.
struct FieldDef {
    std::string name;
    int kind = 2;
    bool action = false;
};
struct TypeDef {
    std::string name;
    std::vector<FieldDef> fields;
};
// The parsed set. Positions are meaningful: an animation's index is its id and a type's index is
// its number, so neither list may be sorted or thinned out after parsing.
struct SetDef {
    std::vector<std::string> animations;
    std::vector<UIGroupRecord> groups;
    std::vector<TypeDef> types;
    std::vector<std::string> forms;
};

// Each name stands for one bit and a list of names is or-ed together: ["right", "bottom"] gives 4
// | 32 = 36.
const std::pair<const char*, int> kAlignNames[] = {{"left", 1},    {"centreX", 2}, {"right", 4},  {"top", 8},
                                                   {"centreY", 16}, {"bottom", 32}, {"topFixed", 64}};
// Value positions without a key of their own. They travel in the "unread" object under their
// number, which lets a dump and a new compile keep them.
const int kUnread[] = {6, 8, 13, 14};
constexpr int kClosePopUp = 47;
constexpr int kClosePopUpByName = 54;

// All four lists may be absent and then stay empty. The set is filled while reading, so after
// false it may hold a part.
bool parseSet(const std::string& text, const std::string& name, SetDef& set, std::string& error) {
    rapidjson::Document doc;
    if (!json::parseJson(text, name, doc, error) || !json::checkFormat(doc, "uiset", name, error)) return false;
    if (!json::onlyKeys(doc, {"format", "animations", "groups", "types", "forms"}, name, error)) return false;
    if (doc.HasMember("animations")) {
        if (!doc["animations"].IsArray())
            return GD_FAIL_KEEP("forms", &error, "%s: \"animations\" is not a list", name.c_str());
        for (const Value& a : doc["animations"].GetArray()) {
            if (!a.IsString())
                return GD_FAIL_KEEP("forms", &error, "%s: an animation name is not a text", name.c_str());
            set.animations.push_back(json::text(a));
        }
    }
    if (doc.HasMember("groups")) {
        for (const Value& g : doc["groups"].GetArray()) {
            UIGroupRecord r;
            if (!g.IsObject() || !g.HasMember("name") || !g["name"].IsString())
                return GD_FAIL_KEEP("forms", &error, "%s: a group needs a \"name\"", name.c_str());
            r.name = json::text(g["name"]);
            if (g.HasMember("values"))
                for (const Value& v : g["values"].GetArray()) {
                    if (!v.IsInt() || !json::fits16(v.GetInt()))
                        return GD_FAIL_KEEP("forms", &error,
                                            "%s: group \"%s\": a value is not a 16-bit integer", name.c_str(),
                                            r.name.c_str());
                    r.values.push_back(static_cast<int16_t>(v.GetInt()));
                }
            set.groups.push_back(std::move(r));
        }
    }
    if (doc.HasMember("types")) {
        // The written number must equal the position, as the rest of the code uses it directly as
        // an index into set.types. A list numbered 0, 2 fails at the second entry.
        int expect = 0;
        for (const Value& t : doc["types"].GetArray()) {
            const std::string where = name + ": type " + std::to_string(expect);
            if (!t.IsObject()) return GD_FAIL_KEEP("forms", &error, "%s: not an object", where.c_str());
            if (!json::onlyKeys(t, {"type", "name", "fields"}, where, error)) return false;
            int64_t number = -1;
            if (!json::getInt(t, "type", number, true, where, error)) return false;
            if (number != expect)
                return GD_FAIL_KEEP("forms", &error, "%s: types must be listed in order from 0",
                                    where.c_str());
            TypeDef def;
            if (!t.HasMember("name") || !t["name"].IsString())
                return GD_FAIL_KEEP("forms", &error, "%s: no \"name\"", where.c_str());
            def.name = json::text(t["name"]);
            if (t.HasMember("fields"))
                for (const Value& f : t["fields"].GetArray()) {
                    FieldDef fd;
                    if (!f.IsObject() || !f.HasMember("name") || !f["name"].IsString())
                        return GD_FAIL_KEEP("forms", &error, "%s (%s): a field needs a \"name\"",
                                            where.c_str(), def.name.c_str());
                    if (!json::onlyKeys(f, {"name", "kind", "action"}, where, error)) return false;
                    fd.name = json::text(f["name"]);
                    int64_t kind = 0;
                    if (!json::getInt(f, "kind", kind, true, where + " field \"" + fd.name + "\"", error)) return false;
                    if (!json::fits16(kind))
                        return GD_FAIL_KEEP("forms", &error, "%s: field \"%s\": kind out of range",
                                            where.c_str(), fd.name.c_str());
                    fd.kind = static_cast<int>(kind);
                    fd.action = f.HasMember("action") && f["action"].IsBool() && f["action"].GetBool();
                    def.fields.push_back(fd);
                }
            set.types.push_back(std::move(def));
            ++expect;
        }
    }
    if (doc.HasMember("forms"))
        for (const Value& f : doc["forms"].GetArray()) {
            if (!f.IsString())
                return GD_FAIL_KEEP("forms", &error, "%s: a form file name is not a text", name.c_str());
            set.forms.push_back(json::text(f));
        }
    return true;
}

// The action numbers of the actions source, and whether each closes a pop-up (by name: the name).
struct ActionInfo {
    bool closesAny = false;
    std::set<std::string> closesNamed;
};
// Collects from the node and all its descendants into one info, so a closing step nested deep in a
// tree counts as much as one at the root. The form name is the text of the node's first slot.
void scanActionNode(const ActionNode& n, ActionInfo& info) {
    if (n.type == kClosePopUp) info.closesAny = true;
    if (n.type == kClosePopUpByName && !n.slots.empty()) info.closesNamed.insert(n.slots[0].text);
    for (const ActionNode& c : n.children) scanActionNode(c, info);
}

// Borrows the set and the actions, which must outlive it. A null actions means that action numbers
// are taken unchecked.
struct FormContext {
    const SetDef& set;
    const ActionFile* actions;
    std::string file, form;
};

// Fills three neighbouring slots with id, action and sequence, and writes them only after all
// checks have passed. The caller passes the address of the first slot, such as &v[19], so two more
// must follow it.
bool readTriple(const Value& v, const FormContext& c, const std::string& where, int16_t* out, std::string& error) {
    if (!v.IsObject()) return GD_FAIL_KEEP("forms", &error, "%s: an animation is an object", where.c_str());
    if (!json::onlyKeys(v, {"file", "id", "action", "sequence"}, where, error)) return false;
    int64_t id = -1, action = 0, sequence = 0;
    if (v.HasMember("file")) {
        if (!v["file"].IsString())
            return GD_FAIL_KEEP("forms", &error, "%s: \"file\" is not a text", where.c_str());
        // A "file" decides the id, and an "id" beside it is not looked at. The first match wins,
        // so in the list a, b, a the name a means 0, and the third entry can be reached only by id
        // 2.
        const std::string file = json::text(v["file"]);
        id = -1;
        for (size_t i = 0; i < c.set.animations.size(); ++i)
            if (c.set.animations[i] == file) {
                id = static_cast<int64_t>(i);
                break;
            }
        if (id < 0)
            return GD_FAIL_KEEP("forms", &error,
                                "%s: animation file \"%s\" is not in the set's animation list", where.c_str(),
                                file.c_str());
    } else if (!json::getInt(v, "id", id, true, where, error)) {
        return false;
    } else if (id >= static_cast<int64_t>(c.set.animations.size())) {
        return GD_FAIL_KEEP("forms", &error, "%s: animation id %ld is not below the list length",
                            where.c_str(), id);
    }
    // Absent numbers become 0 here, whereas a wholly absent animation leaves all three slots at
    // -1. So {"id": 4} gives 4, 0, 0.
    if (!json::getInt(v, "action", action, false, where, error) ||
        !json::getInt(v, "sequence", sequence, false, where, error))
        return false;
    if (!json::fits16(id) || !json::fits16(action) || !json::fits16(sequence))
        return GD_FAIL_KEEP("forms", &error, "%s: a value does not fit 16 bits", where.c_str());
    out[0] = static_cast<int16_t>(id);
    out[1] = static_cast<int16_t>(action);
    out[2] = static_cast<int16_t>(sequence);
    return true;
}

// Turns a JSON value into the text or number of a field, by kind. A kind without a case accepts
// null and leaves the number as the caller set it.
bool readValue(const Value& v, int kind, const std::string& where, UIFieldValue& out, std::string& error) {
    out.kind = kind;
    switch (kind) {
        case 1:
            if (!v.IsString()) return GD_FAIL_KEEP("forms", &error, "%s: kind 1 takes a text", where.c_str());
            out.text = json::text(v);
            return true;
        case 2:
            if (!v.IsInt64() || v.GetInt64() < INT32_MIN || v.GetInt64() > INT32_MAX)
                return GD_FAIL_KEEP("forms", &error, "%s: kind 2 takes a 32-bit integer", where.c_str());
            out.number = v.GetInt64();
            return true;
        case 3:
        case 6:
            if (!v.IsInt64() || !json::fits16(v.GetInt64()))
                return GD_FAIL_KEEP("forms", &error, "%s: kind %d takes a 16-bit integer", where.c_str(),
                                    kind);
            out.number = v.GetInt64();
            return true;
        case 4:
            if (v.IsString()) {
                const std::string s = json::text(v);
                unsigned long long n = 0;
                char extra = 0;
                // The %c catches leftovers: for "#80FF00zz" the hex read stops at z, %c takes it,
                // sscanf returns 2 and the text is refused. The length test makes leading zeros
                // mandatory. "#80FF0000" gives 2164195328, the same as writing that number.
                if (s.size() != 9 || s[0] != '#' || std::sscanf(s.c_str() + 1, "%llx%c", &n, &extra) != 1)
                    return GD_FAIL_KEEP("forms", &error, "%s: a colour is written \"#AARRGGBB\"",
                                        where.c_str());
                out.number = static_cast<int64_t>(n);
                return true;
            }
            if (!v.IsInt64() || v.GetInt64() < 0 || v.GetInt64() > 0xFFFFFFFFll)
                return GD_FAIL_KEEP("forms", &error,
                                    "%s: kind 4 takes an unsigned 32-bit number or \"#AARRGGBB\"",
                                    where.c_str());
            out.number = v.GetInt64();
            return true;
        case 5: {
            if (!v.IsNumber())
                return GD_FAIL_KEEP("forms", &error, "%s: kind 5 takes a decimal", where.c_str());
            // Stored as hundredths. The tolerance absorbs binary error, as in 1.1 * 100 =
            // 110.00000000000001, yet 1.005 gives about 100.5 and is refused.
            const double h = v.GetDouble() * 100.0;
            const double r = std::round(h);
            if (std::fabs(h - r) > 1e-6 || r < INT32_MIN || r > INT32_MAX)
                return GD_FAIL_KEEP("forms", &error, "%s: kind 5 takes a decimal with at most two places",
                                    where.c_str());
            out.number = static_cast<int64_t>(r);
            return true;
        }
        default:
            if (!v.IsNull())
                return GD_FAIL_KEEP("forms", &error, "%s: a field of kind %d takes null", where.c_str(),
                                    kind);
            return true;
    }
}

// Reads one form into a layout record and a control section, resolving names through the set in c.
// Elements are checked one by one as they are read; rules that need the complete list of names
// wait until after the loop. A non-negative number in an action field called "out" is added to
// outActions for the pop-up test of compileUIForms.
bool parseForm(const UIFormSourceFile& src, FormContext& c, UIFormRecord& form, UIControlSection& section,
               bool& popup, std::vector<std::pair<std::string, int>>& outActions, std::string& error) {
    rapidjson::Document doc;
    if (!json::parseJson(src.json, src.path, doc, error) || !json::checkFormat(doc, "uiform", src.path, error))
        return false;
    if (!json::onlyKeys(doc, {"format", "form", "popup", "elements"}, src.path, error)) return false;
    if (!doc.HasMember("form") || !doc["form"].IsString())
        return GD_FAIL_KEEP("forms", &error, "%s: no \"form\" name", src.path.c_str());
    // The same name goes into both records; dumpUIForms compares the two to make sure that a
    // layout and its section belong together.
    form.name = section.form = c.form = json::text(doc["form"]);
    popup = doc.HasMember("popup") && doc["popup"].IsBool() && doc["popup"].GetBool();
    const std::string at = src.path + ": form \"" + form.name + "\"";
    // At least one element is required because element 0 stands for the form itself, and the
    // parent checks below take front() of the list.
    if (!doc.HasMember("elements") || !doc["elements"].IsArray() || doc["elements"].Empty())
        return GD_FAIL_KEEP("forms", &error, "%s: no elements", at.c_str());
    std::set<std::string> names;
    for (const Value& e : doc["elements"].GetArray()) {
        if (!e.IsObject() || !e.HasMember("name") || !e["name"].IsString())
            return GD_FAIL_KEEP("forms", &error, "%s: an element without a \"name\"", at.c_str());
        UIElementRecord r;
        r.name = json::text(e["name"]);
        const std::string where = at + ", element \"" + r.name + "\"";
        if (!json::onlyKeys(e, {"name", "parent", "kind", "z", "animation", "animation2", "animation3", "align",
                                "hidden", "rect", "scale", "relayout", "nineSlice", "unread", "control"},
                            where, error))
            return false;
        if (!names.insert(r.name).second)
            return GD_FAIL_KEEP("forms", &error, "%s: a second element of this name", where.c_str());
        if (e.HasMember("parent")) {
            if (!e["parent"].IsString())
                return GD_FAIL_KEEP("forms", &error, "%s: \"parent\" is not a text", where.c_str());
            r.parent = json::text(e["parent"]);
        }
        auto& v = r.values;
        // These defaults are the values dumpUIForms leaves out: 0, or -1 for the animation triples
        // and align, or 100 for scale. Changing one here without the dump would make an omitted
        // key come back as another value.
        v.fill(0);
        for (int k : {2, 3, 4, 5, 19, 20, 21, 22, 23, 24}) v[k] = -1;
        v[15] = v[16] = 100;
        // Reads an optional integer into one slot. n starts as the default already there, so an
        // absent key keeps it, and the 16-bit test comes before the narrowing cast.
        auto small = [&](const char* key, int index) {
            int64_t n = v[index];
            if (!json::getInt(e, key, n, false, where, error)) return false;
            if (!json::fits16(n))
                return GD_FAIL_KEEP("forms", &error, "%s: \"%s\" does not fit 16 bits", where.c_str(), key);
            v[index] = static_cast<int16_t>(n);
            return true;
        };
        // Kind and relayout have to be read now, since the "animation3" rule and the element 0
        // rule further down test their slots.
        if (!small("kind", 0) || !small("z", 1) || !small("relayout", 17) || !small("nineSlice", 18)) return false;
        if (e.HasMember("hidden")) {
            if (e["hidden"].IsBool()) v[7] = e["hidden"].GetBool() ? 1 : 0;
            else if (!small("hidden", 7)) return false;
        }
        if (e.HasMember("align")) {
            const Value& a = e["align"];
            if (a.IsArray()) {
                // Starting from 0 means that an empty list gives 0, not the -1 of an absent key.
                // One unknown name fails the form; ["left", "top"] gives 1 | 8 = 9.
                int flags = 0;
                for (const Value& n : a.GetArray()) {
                    bool known = false;
                    for (auto [nm, bit] : kAlignNames)
                        if (n.IsString() && json::text(n) == nm) {
                            flags |= bit;
                            known = true;
                        }
                    if (!known)
                        return GD_FAIL_KEEP("forms", &error, "%s: \"align\": unknown flag name",
                                            where.c_str());
                }
                v[5] = static_cast<int16_t>(flags);
            } else if (!small("align", 5)) {
                return false;
            }
        }
        // Reads exactly n numbers into slots first to first + n - 1; an absent key is a success
        // and keeps the defaults.
        auto pairOrQuad = [&](const char* key, int first, size_t n) {
            if (!e.HasMember(key)) return true;
            const Value& a = e[key];
            if (!a.IsArray() || a.Size() != n)
                return GD_FAIL_KEEP("forms", &error, "%s: \"%s\" takes %zu numbers", where.c_str(), key, n);
            for (size_t i = 0; i < n; ++i) {
                if (!a[i].IsInt() || !json::fits16(a[i].GetInt()))
                    return GD_FAIL_KEEP("forms", &error, "%s: \"%s\": not a 16-bit integer", where.c_str(),
                                        key);
                v[first + i] = static_cast<int16_t>(a[i].GetInt());
            }
            return true;
        };
        if (!pairOrQuad("rect", 9, 4) || !pairOrQuad("scale", 15, 2)) return false;
        if (e.HasMember("animation") && !readTriple(e["animation"], c, where + ", animation", &v[2], error)) return false;
        if (e.HasMember("animation2") && !readTriple(e["animation2"], c, where + ", animation2", &v[19], error))
            return false;
        if (e.HasMember("animation3")) {
            if (v[0] != 3)
                return GD_FAIL_KEEP("forms", &error, "%s: \"animation3\" needs kind 3", where.c_str());
            if (!readTriple(e["animation3"], c, where + ", animation3", &v[22], error)) return false;
        }
        if (e.HasMember("unread")) {
            const Value& u = e["unread"];
            if (!u.IsObject())
                return GD_FAIL_KEEP("forms", &error, "%s: \"unread\" is an object", where.c_str());
            for (auto it = u.MemberBegin(); it != u.MemberEnd(); ++it) {
                const std::string key = json::text(it->name);
                int index = -1;
                for (int k : kUnread)
                    if (key == std::to_string(k)) index = k;
                if (index < 0)
                    return GD_FAIL_KEEP("forms", &error, "%s: \"unread\" holds values 6, 8, 13 and 14 only",
                                        where.c_str());
                if (!it->value.IsInt() || !json::fits16(it->value.GetInt()))
                    return GD_FAIL_KEEP("forms", &error, "%s: unread value %s is not a 16-bit integer",
                                        where.c_str(), key.c_str());
                v[index] = static_cast<int16_t>(it->value.GetInt());
            }
        }
        // Tested before the element is appended at the end of the loop, so an empty list marks
        // element 0. That one must carry the form's name; others at the top level use an empty
        // parent and may not name the form.
        const bool first = form.elements.empty();
        if (first) {
            if (r.name != form.name)
                return GD_FAIL_KEEP("forms", &error, "%s: element 0 must be named after the form",
                                    where.c_str());
            if (v[17] != 0)
                return GD_FAIL_KEEP("forms", &error, "%s: element 0 takes relayout 0", where.c_str());
        } else if (r.parent == form.name) {
            return GD_FAIL_KEEP("forms", &error,
                                "%s: a top-level element has the parent \"\", not the form's name",
                                where.c_str());
        }
        if (e.HasMember("control")) {
            const Value& ctl = e["control"];
            if (!ctl.IsObject() || !ctl.HasMember("type"))
                return GD_FAIL_KEEP("forms", &error, "%s: \"control\" needs a \"type\"", where.c_str());
            if (!json::onlyKeys(ctl, {"type", "fields"}, where + ", control", error)) return false;
            UIControlRecord rec;
            rec.name = r.name;
            const Value& t = ctl["type"];
            if (t.IsString()) {
                rec.type = -1;
                for (size_t i = 0; i < c.set.types.size(); ++i)
                    if (c.set.types[i].name == json::text(t)) rec.type = static_cast<int>(i);
                if (rec.type < 0)
                    return GD_FAIL_KEEP("forms", &error, "%s: no widget type \"%s\" in the set",
                                        where.c_str(), json::text(t).c_str());
            } else if (t.IsInt() && json::fits16(t.GetInt())) {
                // A negative number is allowed and means that no schema applies: the fields are
                // then skipped, and the dump writes the number alone.
                rec.type = t.GetInt();
                if (rec.type >= static_cast<int>(c.set.types.size()))
                    return GD_FAIL_KEEP("forms", &error, "%s: widget type %d is not in the set",
                                        where.c_str(), rec.type);
            } else {
                return GD_FAIL_KEEP("forms", &error, "%s: \"type\" is a type name or number", where.c_str());
            }
            if (rec.type >= 0 && ctl.HasMember("fields")) {
                const TypeDef& td = c.set.types[rec.type];
                const Value& fields = ctl["fields"];
                if (!fields.IsObject())
                    return GD_FAIL_KEEP("forms", &error, "%s: \"fields\" is an object", where.c_str());
                // Keyed by schema position, so the order of the keys in the JSON does not matter
                // and the last entry is the highest position given. A field given both by name and
                // by "f<k>" lands on one entry, where the later one wins.
                std::map<size_t, const Value*> given;
                for (auto it = fields.MemberBegin(); it != fields.MemberEnd(); ++it) {
                    const std::string key = json::text(it->name);
                    // The size serves as the not-found mark. A field answers to its name or to "f"
                    // and its position: the field at position 3 is also "f3".
                    size_t k = td.fields.size();
                    for (size_t i = 0; i < td.fields.size(); ++i)
                        if (td.fields[i].name == key || key == "f" + std::to_string(i)) k = i;
                    if (k == td.fields.size())
                        return GD_FAIL_KEEP("forms", &error,
                                            "%s, field \"%s\": type \"%s\" has no such field", where.c_str(),
                                            key.c_str(), td.name.c_str());
                    given[k] = &it->value;
                }
                // Values are stored without gaps up to the highest field given. In a type of six
                // fields with 0 and 3 given, count is 4: positions 1 and 2 get filler values, and
                // 4 and 5 are left out.
                const size_t count = given.empty() ? 0 : given.rbegin()->first + 1;
                for (size_t k = 0; k < count; ++k) {
                    const FieldDef& fd = td.fields[k];
                    const std::string fwhere = where + ", field \"" + fd.name + "\"";
                    UIFieldValue fv;
                    fv.kind = fd.kind;
                    if (fd.action) fv.number = -1;  // an action field not given runs nothing
                    auto g = given.find(k);
                    if (g != given.end() && !readValue(*g->second, fd.kind, fwhere, fv, error)) return false;
                    if (fd.action && g != given.end()) {
                        const int64_t n = fv.number;
                        // The number -1 is a valid "no action". Others must be the index of an
                        // action that has a tree, which the pop-up lookup in compileUIForms relies
                        // on. With no action list the number goes through as it is.
                        if (c.actions && n != -1 &&
                            (n < 0 || n >= static_cast<int64_t>(c.actions->actions.size()) ||
                             !c.actions->actions[n].hasTree))
                            return GD_FAIL_KEEP("forms", &error, "%s: action %ld is not in the actions",
                                                fwhere.c_str(), n);
                        if (fd.name == "out" && n >= 0) outActions.emplace_back(r.name, static_cast<int>(n));
                    }
                    rec.values.push_back(fv);
                }
            }
            section.controls.push_back(std::move(rec));
        }
        form.elements.push_back(std::move(r));
    }
    // Done after the loop because a parent may be listed after its child.
    for (const UIElementRecord& r : form.elements)
        if (!r.parent.empty() && !names.count(r.parent))
            return GD_FAIL_KEEP("forms", &error,
                                "%s, element \"%s\": parent \"%s\" names no element of the form", at.c_str(),
                                r.name.c_str(), r.parent.c_str());
    // Element 0 is exempt from the form-name rule inside the loop, so a parent equal to its own
    // name is caught here.
    for (const UIElementRecord& r : form.elements)
        if (!r.parent.empty() && r.parent == r.name)
            return GD_FAIL_KEEP("forms", &error, "%s, element \"%s\": an element cannot be its own parent",
                                at.c_str(), r.name.c_str());
    for (const UIElementRecord& r : form.elements)
        if (&r != &form.elements.front() && r.parent == form.name)
            return GD_FAIL_KEEP("forms", &error,
                                "%s, element \"%s\": the parent is \"\" for top-level elements", at.c_str(),
                                r.name.c_str());
    if (section.controls.empty())
        return GD_FAIL_KEEP("forms", &error, "%s: the form has no control record", at.c_str());
    return true;
}

}  // namespace

// Gives the paths a caller has to load before compileUIForms, which expects the text of each of
// them. The whole set is checked on the way, and paths is left alone on failure.
bool listUIFormFiles(const std::string& setJson, const std::string& setName, std::vector<std::string>& paths,
                     std::string& error) {
    SetDef set;
    if (!parseSet(setJson, setName, set, error)) return false;
    paths = set.forms;
    return true;
}

// Forms come out in the order of the set's list, whatever the order of the forms argument; a given
// form that the set does not list is ignored. With null actions the action numbers and the pop-up
// rule go unchecked.
bool compileUIForms(const std::string& setJson, const std::string& setName, const std::vector<UIFormSourceFile>& forms,
                    const ActionFile* actions, std::vector<uint8_t>& layout, std::vector<uint8_t>& controls,
                    std::string& error) {
    SetDef set;
    if (!parseSet(setJson, setName, set, error)) return false;
    UILayoutFile lf;
    lf.animations = set.animations;
    lf.groups = set.groups;
    UIControlFile cf;
    // Only type names and kinds reach the control file. Field names and action flags stay in the
    // set, which is why a dump needs a schema set to show them.
    for (const TypeDef& t : set.types) {
        UISchemaRecord s;
        s.typeName = t.name;
        for (const FieldDef& f : t.fields) s.kinds.push_back(static_cast<int16_t>(f.kind));
        cf.schemas.push_back(std::move(s));
    }
    // Holds an entry just for actions with a tree. parseForm has already refused other numbers, so
    // the lookup by [] below finds an existing entry.
    std::map<int, ActionInfo> actionInfo;
    if (actions)
        for (size_t i = 0; i < actions->actions.size(); ++i)
            if (actions->actions[i].hasTree) scanActionNode(actions->actions[i].tree, actionInfo[static_cast<int>(i)]);
    std::set<std::string> formNames;
    for (const std::string& path : set.forms) {
        const UIFormSourceFile* src = nullptr;
        for (const UIFormSourceFile& f : forms)
            if (f.path == path) src = &f;
        if (!src)
            return GD_FAIL_KEEP("forms", &error, "%s: form file \"%s\" was not given", setName.c_str(),
                                path.c_str());
        FormContext c{set, actions, path, ""};
        UIFormRecord form;
        UIControlSection section;
        bool popup = false;
        std::vector<std::pair<std::string, int>> outs;
        if (!parseForm(*src, c, form, section, popup, outs, error)) return false;
        if (!formNames.insert(form.name).second)
            return GD_FAIL_KEEP("forms", &error, "%s: form \"%s\" is defined twice in the set", path.c_str(),
                                form.name.c_str());
        // One closing element is enough. For a pop-up "shop", an out action with a
        // ClosePopUpByName node for "shop" passes, while one that names just "map" does not. The
        // popup flag is used for this test only and is stored in neither file.
        if (popup && actions) {
            bool closes = false;
            for (auto& [element, number] : outs) {
                const ActionInfo& info = actionInfo[number];
                closes = closes || info.closesAny || info.closesNamed.count(form.name);
            }
            if (!closes)
                return GD_FAIL_KEEP("forms", &error,
                                    "%s: form \"%s\": a pop-up needs an element whose out action closes it "
                                    "(ClosePopUp or ClosePopUpByName \"%s\")",
                                    path.c_str(), form.name.c_str(), form.name.c_str());
        }
        lf.forms.push_back(std::move(form));
        cf.sections.push_back(std::move(section));
    }
    // The control file is written only if the layout succeeded. After false, layout may already be
    // filled, so the two count only as a pair.
    return writeUILayoutFile(lf, layout, error) && writeUIControlFile(cf, controls, error);
}

namespace {

std::string num(int64_t v) { return std::to_string(v); }

// Undoes the scaling of kind 5: 1250 gives "12.5", 5 gives "0.05" and 300 gives "3". The sign is
// printed apart because -50 / 100 is 0, which would turn "-0.5" into "0.5".
std::string decimal(int64_t hundredths) {
    if (hundredths % 100 == 0) return num(hundredths / 100);
    char buf[48];
    const int64_t a = hundredths < 0 ? -hundredths : hundredths;
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", hundredths < 0 ? "-" : "", static_cast<long long>(a / 100),
                  static_cast<long long>(a % 100));
    // Whole numbers have returned above, so one of the two decimals is not 0 and the trimming
    // stops before the point.
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    return s;
}

// Writes the three slots from first on in the form readTriple takes. An id outside the list, such
// as -1, has no file name and is written as a number.
std::string tripleJson(const std::array<int16_t, 25>& v, int first, const std::vector<std::string>& animations) {
    std::string s = "{";
    const int id = v[first];
    if (id >= 0 && static_cast<size_t>(id) < animations.size()) {
        // A file listed twice is written by id, so that the id comes back the same.
        size_t firstIndex = 0;
        while (animations[firstIndex] != animations[id]) ++firstIndex;
        if (firstIndex == static_cast<size_t>(id)) s += "\"file\": " + json::quote(animations[id]);
        else s += "\"id\": " + num(id);
    } else {
        s += "\"id\": " + num(id);
    }
    return s + ", \"action\": " + num(v[first + 1]) + ", \"sequence\": " + num(v[first + 2]) + "}";
}

// Works byte by byte, turning what is not a letter, digit, _ or - into _, so "a/b c" gives
// "a_b_c". The cast is needed because isalnum is undefined for negative char values. Different
// names can give the same result; the caller numbers them apart.
std::string safeFileName(const std::string& name) {
    std::string s;
    for (char ch : name) s += (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-') ? ch : '_';
    return s.empty() ? "_" : s;
}

}  // namespace

// Reads both files and writes them as set and form sources. Since forms and sections are matched
// by index, their counts must agree. schemaSetJson may be empty, and then field names become "f0",
// "f1" and so on. setJson is set at the very end, but forms is cleared and filled along the way,
// so after false it may be incomplete.
bool dumpUIForms(const std::vector<uint8_t>& layout, const std::vector<uint8_t>& controls,
                 const std::string& schemaSetJson, std::string& setJson, std::vector<UIFormSourceFile>& forms,
                 std::string& error) {
    UILayoutFile lf;
    UIControlFile cf;
    if (!readUILayoutFile(layout, lf, error) || !readUIControlFile(controls, cf, error)) return false;
    SetDef names;
    if (!schemaSetJson.empty() && !parseSet(schemaSetJson, "schemas", names, error)) return false;
    if (lf.forms.size() != cf.sections.size())
        return GD_FAIL_KEEP("forms", &error, "the layout file has %s forms, the control file %s sections",
                            num(lf.forms.size()).c_str(), num(cf.sections.size()).c_str());
    // Field names: from the schema set when the type's name and kinds are equal, else "f<k>".
    std::vector<std::vector<std::string>> fieldNames(cf.schemas.size());
    for (size_t t = 0; t < cf.schemas.size(); ++t) {
        const UISchemaRecord& s = cf.schemas[t];
        const TypeDef* named = t < names.types.size() ? &names.types[t] : nullptr;
        // Types are compared at the same position, and one differing kind drops all of the type's
        // names, so a name does not end up on a field of another kind.
        bool same = named && named->name == s.typeName && named->fields.size() == s.kinds.size();
        for (size_t k = 0; same && k < s.kinds.size(); ++k) same = named->fields[k].kind == s.kinds[k];
        std::set<std::string> used;
        for (size_t k = 0; k < s.kinds.size(); ++k) {
            std::string n = same ? named->fields[k].name : "f" + num(k);
            // A repeated name would give two equal keys in the "fields" object, so the second
            // falls back to its position: "img" at 1 and again at 4 becomes "img" and "f4".
            if (!used.insert(n).second) n = "f" + num(k);
            fieldNames[t].push_back(n);
        }
    }
    std::string set = "{\n  \"format\": \"uiset\",\n  \"animations\": [";
    for (size_t i = 0; i < lf.animations.size(); ++i) set += (i ? ", " : "") + json::quote(lf.animations[i]);
    set += "],\n  \"groups\": [";
    for (size_t i = 0; i < lf.groups.size(); ++i) {
        set += std::string(i ? ", " : "") + "{\"name\": " + json::quote(lf.groups[i].name) + ", \"values\": [";
        for (size_t k = 0; k < lf.groups[i].values.size(); ++k) set += (k ? ", " : "") + num(lf.groups[i].values[k]);
        set += "]}";
    }
    set += "],\n  \"types\": [";
    for (size_t t = 0; t < cf.schemas.size(); ++t) {
        const UISchemaRecord& s = cf.schemas[t];
        const TypeDef* named = t < names.types.size() ? &names.types[t] : nullptr;
        set += std::string(t ? "," : "") + "\n    {\"type\": " + num(t) + ", \"name\": " + json::quote(s.typeName) +
               ", \"fields\": [";
        for (size_t k = 0; k < s.kinds.size(); ++k) {
            const bool action = named && named->name == s.typeName && k < named->fields.size() &&
                                named->fields[k].action && fieldNames[t][k] == named->fields[k].name;
            set += std::string(k ? ", " : "") + "{\"name\": " + json::quote(fieldNames[t][k]) +
                   ", \"kind\": " + num(s.kinds[k]) + (action ? ", \"action\": true" : "") + "}";
        }
        set += "]}";
    }
    set += "\n  ],\n  \"forms\": [";
    forms.clear();
    std::set<std::string> paths;
    for (size_t i = 0; i < lf.forms.size(); ++i) {
        const UIFormRecord& form = lf.forms[i];
        const UIControlSection& sec = cf.sections[i];
        if (sec.form != form.name)
            return GD_FAIL_KEEP("forms", &error,
                                "form %s: the layout names it \"%s\", the control file \"%s\"",
                                num(i).c_str(), form.name.c_str(), sec.form.c_str());
        std::string path = "forms/" + safeFileName(form.name) + ".json";
        // The insert fails while the path is taken, and the next number is tried: forms "a b" and
        // "a_b" get forms/a_b.json and forms/a_b_2.json.
        for (int n = 2; !paths.insert(path).second; ++n) path = "forms/" + safeFileName(form.name) + "_" + num(n) + ".json";
        std::string out = "{\n  \"format\": \"uiform\",\n  \"form\": " + json::quote(form.name) + ",\n  \"elements\": [";
        size_t nextControl = 0;
        std::set<std::string> seen;
        for (size_t j = 0; j < form.elements.size(); ++j) {
            const UIElementRecord& e = form.elements[j];
            const auto& v = e.values;
            if (!seen.insert(e.name).second)
                return GD_FAIL_KEEP("forms", &error, "form \"%s\": element \"%s\" is there twice",
                                    form.name.c_str(), e.name.c_str());
            std::string s = "\n    {\"name\": " + json::quote(e.name);
            if (!e.parent.empty()) s += ", \"parent\": " + json::quote(e.parent);
            if (v[0]) s += ", \"kind\": " + num(v[0]);
            if (v[1]) s += ", \"z\": " + num(v[1]);
            if (v[9] || v[10] || v[11] || v[12])
                s += ", \"rect\": [" + num(v[9]) + ", " + num(v[10]) + ", " + num(v[11]) + ", " + num(v[12]) + "]";
            // Written as the number, not as names, so bits without a name are kept too.
            if (v[5] != -1) s += ", \"align\": " + num(v[5]);
            // A 1 becomes true; another value, such as 2, stays a number because true would come
            // back as 1.
            if (v[7]) s += ", \"hidden\": " + (v[7] == 1 ? std::string("true") : num(v[7]));
            if (v[15] != 100 || v[16] != 100) s += ", \"scale\": [" + num(v[15]) + ", " + num(v[16]) + "]";
            if (v[17]) s += ", \"relayout\": " + num(v[17]);
            if (v[18]) s += ", \"nineSlice\": " + num(v[18]);
            // One slot that differs from -1 is enough to write all three, since readTriple would
            // set an absent action or sequence to 0, not -1.
            if (v[2] != -1 || v[3] != -1 || v[4] != -1) s += ", \"animation\": " + tripleJson(v, 2, lf.animations);
            if (v[19] != -1 || v[20] != -1 || v[21] != -1) s += ", \"animation2\": " + tripleJson(v, 19, lf.animations);
            if (v[0] == 3 && (v[22] != -1 || v[23] != -1 || v[24] != -1))
                s += ", \"animation3\": " + tripleJson(v, 22, lf.animations);
            std::string unread;
            for (int k : kUnread)
                if (v[k]) unread += (unread.empty() ? "" : ", ") + json::quote(num(k)) + ": " + num(v[k]);
            if (!unread.empty()) s += ", \"unread\": {" + unread + "}";
            // A control is taken only when it is next in line and bears this element's name;
            // otherwise the element gets none and the control waits.
            if (nextControl < sec.controls.size() && sec.controls[nextControl].name == e.name) {
                const UIControlRecord& c = sec.controls[nextControl++];
                s += ", \"control\": {\"type\": ";
                if (c.type < 0) {
                    s += num(c.type) + "}";
                } else {
                    s += json::quote(cf.schemas[c.type].typeName) + ", \"fields\": {";
                    // Even default values are written: parseForm takes the number of values from
                    // the highest field given, so leaving out the last ones would shorten the
                    // record. A null holds a place in the same way.
                    for (size_t k = 0; k < c.values.size(); ++k) {
                        const UIFieldValue& fv = c.values[k];
                        std::string val;
                        switch (fv.kind) {
                            case 1: val = json::quote(fv.text); break;
                            case 5: val = decimal(fv.number); break;
                            case 2:
                            case 3:
                            case 4:
                            case 6: val = num(fv.number); break;
                            default: val = "null"; break;
                        }
                        s += std::string(k ? ", " : "") + json::quote(fieldNames[c.type][k]) + ": " + val;
                    }
                    s += "}}";
                }
            }
            s += "}";
            out += std::string(j ? "," : "") + s;
        }
        // A control left over matched no element in turn. With elements a, b and controls b, a,
        // the pass takes b at the second element and a is never reached.
        if (nextControl != sec.controls.size())
            return GD_FAIL_KEEP("forms", &error,
                                "form \"%s\": control \"%s\" is not one per element in element order; it "
                                "cannot be written as a source",
                                form.name.c_str(), sec.controls[nextControl].name.c_str());
        out += "\n  ]\n}\n";
        forms.push_back({path, out});
        set += std::string(i ? ", " : "") + json::quote(path);
    }
    set += "]\n}\n";
    setJson = set;
    return true;
}

}  // namespace tools
