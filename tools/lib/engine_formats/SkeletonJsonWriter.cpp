/*
 * Converts between a SkeletonSpec and its JSON text, in both directions. The writer walks the spec
 * from header to animations and leaves out values equal to their defaults; the reader puts the
 * same defaults back, so a default changed on one side must be changed on the other. Timelines are
 * a flat list in the spec but grouped by bone or slot in the JSON. The reader checks the JSON's
 * types and shapes, not whether names refer to something that exists. Its helpers report trouble
 * by throwing, and readSkeletonSpec turns that into a false result with a message.
 */
#include "SkeletonJsonWriter.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <map>

namespace tools {
namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Whole numbers are written without a fraction, so 12.0 becomes 12. The limit keeps the conversion
// to int in range. Other values are cut to the decimal places set on the writer.
void num(Writer& w, float v) {
    if (std::floor(v) == v && std::fabs(v) < 1e9f) w.Int(int(v));
    else w.Double(double(v));
}
void key(Writer& w, const char* k) { w.Key(k); }
// The length is passed along, so a string with a zero byte inside is written whole.
void str(Writer& w, const std::string& s) { w.String(s.c_str(), rapidjson::SizeType(s.size())); }
void field(Writer& w, const char* k, float v) {
    key(w, k);
    num(w, v);
}
// Compares exactly on purpose: a value is dropped only if the reader's default restores it
// precisely, and 0.999 is still written for a default of 1.
void fieldIf(Writer& w, const char* k, float v, float def) {
    if (v != def) field(w, k, v);
}
void field(Writer& w, const char* k, const std::string& v) {
    key(w, k);
    str(w, v);
}

// A linear curve is left out, and a key without one gets a default SkelCurve when read. A bezier
// becomes its four control numbers, any other kind is written by its name.
void curve(Writer& w, const SkelCurve& c) {
    if (c.kind == "linear") return;
    key(w, "curve");
    if (c.kind == "bezier") {
        w.StartArray();
        num(w, c.cx1);
        num(w, c.cy1);
        num(w, c.cx2);
        num(w, c.cy2);
        w.EndArray();
    } else {
        str(w, c.kind);
    }
}

void vertices(Writer& w, const SkelAttachment& a) {
    // Weights take precedence: when there are any, the plain vertices are not written at all.
    if (!a.weights.empty()) {
        key(w, "weights");
        w.StartArray();
        for (const auto& vert : a.weights) {
            // The option applies to the arrays opened while it is set. It is put back after each
            // vertex, or the arrays that follow would run on in one line too.
            w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
            w.StartArray();
            for (const auto& inf : vert) {
                w.StartArray();
                // The order bone, x, y, weight is fixed, since the reader tells the values apart
                // by position only.
                str(w, inf.bone);
                num(w, inf.x);
                num(w, inf.y);
                num(w, inf.weight);
                w.EndArray();
            }
            w.EndArray();
            w.SetFormatOptions(rapidjson::kFormatDefault);
        }
        w.EndArray();
        return;
    }
    key(w, "vertices");
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartArray();
    for (float v : a.vertices) num(w, v);
    w.EndArray();
    w.SetFormatOptions(rapidjson::kFormatDefault);
}

void floatArray(Writer& w, const char* k, const std::vector<float>& v) {
    key(w, k);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartArray();
    for (float x : v) num(w, x);
    w.EndArray();
    w.SetFormatOptions(rapidjson::kFormatDefault);
}

}  // namespace

std::string writeSkeletonJson(const SkeletonSpec& s) {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.SetIndent(' ', 2);
    // Digits beyond the fifth are cut off, not rounded: 0.123456 is written as 0.12345.
    w.SetMaxDecimalPlaces(5);
    w.StartObject();
    key(w, "skeleton");
    w.StartObject();
    field(w, "format", std::string("gd-skeleton"));
    key(w, "version");
    w.Int(1);
    field(w, "name", s.name);
    fieldIf(w, "width", s.width, 0);
    fieldIf(w, "height", s.height, 0);
    w.EndObject();

    key(w, "bones");
    w.StartArray();
    // Bones, slots and skins are arrays and keep the order of the spec.
    for (const SkelBone& b : s.bones) {
        w.StartObject();
        field(w, "name", b.name);
        // A bone with an empty parent is a root and has no such field.
        if (!b.parent.empty()) field(w, "parent", b.parent);
        fieldIf(w, "length", b.length, 0);
        fieldIf(w, "x", b.x, 0);
        fieldIf(w, "y", b.y, 0);
        fieldIf(w, "rotation", b.rotation, 0);
        fieldIf(w, "scaleX", b.scaleX, 1);
        fieldIf(w, "scaleY", b.scaleY, 1);
        fieldIf(w, "shearX", b.shearX, 0);
        fieldIf(w, "shearY", b.shearY, 0);
        // Both flags are true unless stated, so only false is ever written.
        if (!b.inheritRotation) {
            key(w, "inheritRotation");
            w.Bool(false);
        }
        if (!b.inheritScale) {
            key(w, "inheritScale");
            w.Bool(false);
        }
        w.EndObject();
    }
    w.EndArray();

    key(w, "slots");
    w.StartArray();
    for (const SkelSlot& sl : s.slots) {
        w.StartObject();
        field(w, "name", sl.name);
        field(w, "bone", sl.bone);
        // The comparison is by letter, so the same white in capitals would be written out.
        if (sl.color != "ffffffff") field(w, "color", sl.color);
        if (!sl.attachment.empty()) field(w, "attachment", sl.attachment);
        if (sl.blend != "normal") field(w, "blend", sl.blend);
        w.EndObject();
    }
    w.EndArray();

    key(w, "skins");
    w.StartArray();
    for (const SkelSkin& sk : s.skins) {
        w.StartObject();
        field(w, "name", sk.name);
        key(w, "attachments");
        w.StartArray();
        for (const SkelAttachment& a : sk.attachments) {
            w.StartObject();
            field(w, "slot", a.slot);
            field(w, "name", a.name);
            if (a.type != "region") field(w, "type", a.type);
            // Without a path the attachment's name serves as the path, so one equal to the name is
            // redundant.
            if (a.type != "boundingbox" && !a.path.empty() && a.path != a.name) field(w, "path", a.path);
            if (a.type == "region") {
                fieldIf(w, "x", a.x, 0);
                fieldIf(w, "y", a.y, 0);
                fieldIf(w, "rotation", a.rotation, 0);
                fieldIf(w, "scaleX", a.scaleX, 1);
                fieldIf(w, "scaleY", a.scaleY, 1);
                // Negative stands for "not given" and is left out, whereas a size of 0 is a real
                // value and is written.
                if (a.width >= 0) field(w, "width", a.width);
                if (a.height >= 0) field(w, "height", a.height);
            } else {
                // Everything but a region has its shape in vertices; a mesh adds texture
                // coordinates and triangles to them.
                vertices(w, a);
                if (a.type == "mesh") {
                    floatArray(w, "uvs", a.uvs);
                    key(w, "triangles");
                    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
                    w.StartArray();
                    // Indices are whole numbers already and must stay so, because the reader
                    // refuses anything else.
                    for (int t : a.triangles) w.Int(t);
                    w.EndArray();
                    w.SetFormatOptions(rapidjson::kFormatDefault);
                }
            }
            if (a.type != "boundingbox" && a.color != "ffffffff") field(w, "color", a.color);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();

    key(w, "events");
    w.StartArray();
    for (const SkelEvent& e : s.events) {
        w.StartObject();
        field(w, "name", e.name);
        if (e.intValue != 0) {
            key(w, "int");
            w.Int(e.intValue);
        }
        fieldIf(w, "float", e.floatValue, 0);
        if (!e.stringValue.empty()) field(w, "string", e.stringValue);
        w.EndObject();
    }
    w.EndArray();

    key(w, "animations");
    w.StartArray();
    for (const SkelAnimation& an : s.animations) {
        w.StartObject();
        field(w, "name", an.name);
        fieldIf(w, "duration", an.duration, 0);
        // Timelines grouped by target, in the order the targets first appear.
        auto group = [&](bool bones) {
            // The map sorts by name, so the order of first appearance is kept in a list beside it.
            // Timelines arm rotate, body rotate, arm scale give arm with rotate and scale, then
            // body with rotate. The map's pointers lead into the animation's own list, which does
            // not change meanwhile.
            std::vector<std::string> order;
            std::map<std::string, std::vector<const SkelTimeline*>> by;
            for (const SkelTimeline& t : an.timelines) {
                // These four kinds move bones; every other kind counts as a slot timeline.
                const bool isBone = t.kind == "rotate" || t.kind == "translate" || t.kind == "scale" || t.kind == "shear";
                if (isBone != bones) continue;
                if (!by.count(t.target)) order.push_back(t.target);
                by[t.target].push_back(&t);
            }
            // A group without timelines gets no field, which the reader takes for an empty list.
            if (order.empty()) return;
            key(w, bones ? "bones" : "slots");
            w.StartArray();
            for (const std::string& target : order) {
                w.StartObject();
                field(w, bones ? "bone" : "slot", target);
                for (const SkelTimeline* t : by[target]) {
                    // The kind itself is the field's name, next to the "bone" or "slot" field that
                    // holds the target.
                    key(w, t->kind.c_str());
                    w.StartArray();
                    for (const SkelKey& k : t->keys) {
                        w.StartObject();
                        field(w, "time", k.time);
                        if (t->kind == "rotate") {
                            // A rotation has one value, kept in x and named "angle" in the JSON.
                            // The reader maps it back the same way.
                            field(w, "angle", k.x);
                        } else if (bones) {
                            field(w, "x", k.x);
                            field(w, "y", k.y);
                        } else if (t->kind == "color") {
                            field(w, "color", k.text);
                        } else {
                            // Slot timelines other than colour carry the name of an attachment.
                            field(w, "name", k.text);
                        }
                        // An attachment key swaps one name for another, so there is nothing to
                        // ease between.
                        if (t->kind != "attachment") curve(w, k.curve);
                        w.EndObject();
                    }
                    w.EndArray();
                }
                w.EndObject();
            }
            w.EndArray();
        };
        group(true);
        group(false);
        if (!an.drawOrder.empty()) {
            key(w, "drawOrder");
            w.StartArray();
            for (const SkelDrawOrderKey& k : an.drawOrder) {
                w.StartObject();
                field(w, "time", k.time);
                // A key with no order is written with its time alone and reads back as an empty
                // list.
                if (!k.order.empty()) {
                    key(w, "order");
                    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
                    w.StartArray();
                    for (const std::string& n : k.order) str(w, n);
                    w.EndArray();
                    w.SetFormatOptions(rapidjson::kFormatDefault);
                }
                w.EndObject();
            }
            w.EndArray();
        }
        if (!an.events.empty()) {
            key(w, "events");
            w.StartArray();
            for (const SkelEventKey& k : an.events) {
                w.StartObject();
                field(w, "time", k.time);
                field(w, "name", k.name);
                // The flags tell a value of 0 from no value at all. A key with hasInt and 0 writes
                // "int": 0, while without the flag the field is missing and the reader leaves the
                // flag unset.
                if (k.hasInt) {
                    key(w, "int");
                    w.Int(k.intValue);
                }
                if (k.hasFloat) field(w, "float", k.floatValue);
                if (k.hasString) field(w, "string", k.stringValue);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The buffer's size is used, so no scan for the end is needed, and the text ends in a newline.
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

// ---- Reading ----

namespace {

using Value = rapidjson::Value;

// Carries the message from any depth of reading to the one handler in readSkeletonSpec. It is
// thrown and caught only here, so callers never see it.
struct Bad {
    std::string why;
};
// Never returns, so the helpers below can use a value right after checking it.
[[noreturn]] void bad(const std::string& why) { throw Bad{why}; }

// The base of the typed readers below. A missing field and an explicit null are the same and give
// a null pointer, while asking something that is not an object is an error. The pointer leads into
// the document and is good only as long as that lives.
const Value* opt(const Value& o, const char* k) {
    if (!o.IsObject()) bad("expected an object");
    auto it = o.FindMember(k);
    return it == o.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
}
// A missing field gives the default, but one of the wrong type is an error and is never replaced
// by the default. The number and flag readers follow the same rule.
std::string text(const Value& o, const char* k, const std::string& def = std::string()) {
    const Value* v = opt(o, k);
    if (!v) return def;
    if (!v->IsString()) bad(std::string("\"") + k + "\" must be a string");
    return std::string(v->GetString(), v->GetStringLength());
}
float number(const Value& o, const char* k, float def) {
    const Value* v = opt(o, k);
    if (!v) return def;
    if (!v->IsNumber()) bad(std::string("\"") + k + "\" must be a number");
    // Integers are accepted as well, and the value is narrowed to float.
    return float(v->GetDouble());
}
bool flag(const Value& o, const char* k, bool def) {
    const Value* v = opt(o, k);
    if (!v) return def;
    if (!v->IsBool()) bad(std::string("\"") + k + "\" must be true or false");
    return v->GetBool();
}
const Value& list(const Value& o, const char* k) {
    // Static, because the function returns a reference and an empty array has to outlive the call.
    // Callers can then loop over a missing list without a test.
    static const Value kEmpty(rapidjson::kArrayType);
    const Value* v = opt(o, k);
    if (!v) return kEmpty;
    if (!v->IsArray()) bad(std::string("\"") + k + "\" must be an array");
    return *v;
}
// For elements of an array, which have no field name to put in the message.
float asNumber(const Value& v) {
    if (!v.IsNumber()) bad("expected a number");
    return float(v.GetDouble());
}

SkelCurve readCurve(const Value& k) {
    SkelCurve c;
    const Value* v = opt(k, "curve");
    if (!v) return c;
    if (v->IsString()) {
        // Any name is accepted here; the engine's own reader gets to judge it later in the
        // compiler.
        c.kind = v->GetString();
    } else if (v->IsArray() && v->Size() == 4) {
        c.kind = "bezier";
        c.cx1 = asNumber((*v)[0]);
        c.cy1 = asNumber((*v)[1]);
        c.cx2 = asNumber((*v)[2]);
        c.cy2 = asNumber((*v)[3]);
    } else {
        bad("a curve is a name or four numbers");
    }
    return c;
}

}  // namespace

bool readSkeletonSpec(const std::string& json, SkeletonSpec& out, std::string* error) {
    // Starts from an empty spec, so nothing of an earlier one remains. After a failure it holds
    // whatever was read up to that point.
    out = SkeletonSpec();
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deeply nested input does not use up the
    // call stack. Comments are allowed since sources are written by hand.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseCommentsFlag>(json.c_str(), json.size());
    if (doc.HasParseError()) {
        if (error) *error = "not valid JSON (at byte " + std::to_string(doc.GetErrorOffset()) + ")";
        return false;
    }
    try {
        // If the text's top level is not an object, this first lookup already reports it.
        const Value* head = opt(doc, "skeleton");
        if (!head) bad("no \"skeleton\" header");
        if (text(*head, "format") != "gd-skeleton") bad("not a gd-skeleton file");
        out.name = text(*head, "name");
        out.width = number(*head, "width", 0);
        out.height = number(*head, "height", 0);
        for (const Value& b : list(doc, "bones").GetArray()) {
            SkelBone sb;
            sb.name = text(b, "name");
            sb.parent = text(b, "parent");
            sb.length = number(b, "length", 0);
            sb.x = number(b, "x", 0);
            sb.y = number(b, "y", 0);
            sb.rotation = number(b, "rotation", 0);
            // Scales default to 1 and the other numbers to 0, matching what the writer leaves out.
            sb.scaleX = number(b, "scaleX", 1);
            sb.scaleY = number(b, "scaleY", 1);
            sb.shearX = number(b, "shearX", 0);
            sb.shearY = number(b, "shearY", 0);
            sb.inheritRotation = flag(b, "inheritRotation", true);
            sb.inheritScale = flag(b, "inheritScale", true);
            out.bones.push_back(sb);
        }
        for (const Value& s : list(doc, "slots").GetArray()) {
            SkelSlot ss;
            ss.name = text(s, "name");
            ss.bone = text(s, "bone");
            ss.color = text(s, "color", "ffffffff");
            ss.attachment = text(s, "attachment");
            ss.blend = text(s, "blend", "normal");
            out.slots.push_back(ss);
        }
        for (const Value& sk : list(doc, "skins").GetArray()) {
            SkelSkin skin;
            skin.name = text(sk, "name");
            for (const Value& a : list(sk, "attachments").GetArray()) {
                SkelAttachment sa;
                sa.slot = text(a, "slot");
                sa.name = text(a, "name");
                // An attachment without a type is a region, the one type the writer does not name.
                sa.type = text(a, "type", "region");
                sa.path = text(a, "path");
                sa.x = number(a, "x", 0);
                sa.y = number(a, "y", 0);
                sa.rotation = number(a, "rotation", 0);
                sa.scaleX = number(a, "scaleX", 1);
                sa.scaleY = number(a, "scaleY", 1);
                // -1 marks a size that was left out, which the compiler later replaces by the
                // picture's size.
                sa.width = number(a, "width", -1);
                sa.height = number(a, "height", -1);
                sa.color = text(a, "color", "ffffffff");
                for (const Value& v : list(a, "vertices").GetArray()) sa.vertices.push_back(asNumber(v));
                // One list per vertex, each with any number of influences. For example [["arm", 4,
                // 0, 1]] is a vertex that follows the bone "arm" alone.
                for (const Value& vert : list(a, "weights").GetArray()) {
                    if (!vert.IsArray()) bad("a weighted vertex is a list of influences");
                    std::vector<SkelInfluence> infl;
                    for (const Value& i : vert.GetArray()) {
                        // The size is tested before the elements are touched, so the indices 0 to
                        // 3 below exist.
                        if (!i.IsArray() || i.Size() != 4 || !i[0].IsString()) bad("an influence is [bone, x, y, weight]");
                        infl.push_back({i[0].GetString(), asNumber(i[1]), asNumber(i[2]), asNumber(i[3])});
                    }
                    sa.weights.push_back(infl);
                }
                for (const Value& v : list(a, "uvs").GetArray()) sa.uvs.push_back(asNumber(v));
                for (const Value& v : list(a, "triangles").GetArray()) {
                    // A value such as 1.0 is refused as well, since the parser keeps it as a
                    // floating-point number. Whether the index has a vertex is not checked here.
                    if (!v.IsInt()) bad("a triangle index is a whole number");
                    sa.triangles.push_back(v.GetInt());
                }
                skin.attachments.push_back(sa);
            }
            out.skins.push_back(skin);
        }
        for (const Value& e : list(doc, "events").GetArray()) {
            SkelEvent se;
            se.name = text(e, "name");
            const Value* i = opt(e, "int");
            if (i) {
                if (!i->IsInt()) bad("\"int\" must be a whole number");
                se.intValue = i->GetInt();
            }
            se.floatValue = number(e, "float", 0);
            se.stringValue = text(e, "string");
            out.events.push_back(se);
        }
        for (const Value& an : list(doc, "animations").GetArray()) {
            SkelAnimation sa;
            sa.name = text(an, "name");
            sa.duration = number(an, "duration", 0);
            // Bones come first, so in the spec their timelines precede those of the slots,
            // whatever the order in the JSON.
            for (const char* group : {"bones", "slots"}) {
                const bool bones = group[0] == 'b';
                for (const Value& t : list(an, group).GetArray()) {
                    const std::string target = text(t, bones ? "bone" : "slot");
                    if (!t.IsObject()) bad("a timeline group is an object");
                    // The fields of a group are not known beforehand, so all are walked, and each
                    // one that is not the target's name becomes a timeline of its own.
                    for (auto m = t.MemberBegin(); m != t.MemberEnd(); ++m) {
                        const std::string kind = m->name.GetString();
                        if (kind == "bone" || kind == "slot") continue;
                        SkelTimeline tl;
                        tl.target = target;
                        tl.kind = kind;
                        if (!m->value.IsArray()) bad("\"" + kind + "\" must be a list of keys");
                        for (const Value& k : m->value.GetArray()) {
                            SkelKey sk;
                            sk.time = number(k, "time", 0);
                            // The kind decides which fields a key has. A kind not named here is
                            // read like a movement, with x and y.
                            if (kind == "rotate") sk.x = number(k, "angle", 0);
                            else if (kind == "color") sk.text = text(k, "color", "ffffffff");
                            else if (kind == "attachment") sk.text = text(k, "name");
                            else {
                                // A left-out axis must change nothing, which means 1 for a scale
                                // and 0 for an offset. The scale key {"time": 0.5, "x": 2} gives x
                                // 2 and y 1.
                                const float def = kind == "scale" ? 1.f : 0.f;
                                sk.x = number(k, "x", def);
                                sk.y = number(k, "y", def);
                            }
                            sk.curve = readCurve(k);
                            tl.keys.push_back(sk);
                        }
                        sa.timelines.push_back(tl);
                    }
                }
            }
            for (const Value& k : list(an, "drawOrder").GetArray()) {
                SkelDrawOrderKey dk;
                dk.time = number(k, "time", 0);
                for (const Value& n : list(k, "order").GetArray()) {
                    // Only the type is tested; whether such a slot exists is not.
                    if (!n.IsString()) bad("a draw order lists slot names");
                    dk.order.push_back(n.GetString());
                }
                sa.drawOrder.push_back(dk);
            }
            for (const Value& k : list(an, "events").GetArray()) {
                SkelEventKey ek;
                ek.time = number(k, "time", 0);
                ek.name = text(k, "name");
                // Presence is recorded apart from the value, so a key can set 0 explicitly. A null
                // counts as absent.
                if (const Value* i = opt(k, "int")) {
                    if (!i->IsInt()) bad("\"int\" must be a whole number");
                    ek.hasInt = true;
                    ek.intValue = i->GetInt();
                }
                if (opt(k, "float")) {
                    ek.hasFloat = true;
                    ek.floatValue = number(k, "float", 0);
                }
                if (opt(k, "string")) {
                    ek.hasString = true;
                    ek.stringValue = text(k, "string");
                }
                sa.events.push_back(ek);
            }
            out.animations.push_back(sa);
        }
    } catch (const Bad& b) {
        // The message is optional, so the caller may pass null and use the result alone.
        if (error) *error = b.why;
        return false;
    }
    return true;
}

}  // namespace tools
