/*
 * Converts particle and flyer content between JSON text and the fw structures, in both directions.
 * Reading wraps JSON objects in Obj, which fetches typed members, remembers the keys asked for and
 * refuses the others; the Objs of one parse share a single error string, and its being empty is
 * what marks success. Writing collects members in Out, which leaves out those equal to their
 * default, and reindent then sets the final indentation. A key or default changed on one side must
 * be changed on the other too, or a round trip loses data.
 */
#include "ParticleSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "SourceJson.h"
#include "engine/base/Fail.h"
#include "engine/base/ParseInt.h"

namespace tools {

namespace {

using fw::ExtendParticleData;
using json::quote;
using json::text;
using rapidjson::Value;

// A name's position is its type number: emissionCount is 0, life 1, lifeVar 2. timeLineName and
// timeLineType both rely on this, so a new name must go in at the place its enum value demands.
// Too few names would still compile and leave null pointers at the end, which the comparison in
// timeLineType cannot take.
const char* const kTimeLineNames[ExtendParticleData::TimeLineTypeCount] = {
    "emissionCount", "life", "lifeVar", "angle", "angleVar", "gravityX", "gravityY", "speed", "speedVar",
    "speedScale", "zoneWidth", "zoneHeight", "radialAccel", "radialAccelVar", "tangentialAccel",
    "tangentialAccelVar", "radialAccelScale", "tangentialAccelScale", "startRadius", "startRadiusVar", "endRadius",
    "endRadiusVar", "rotatePerSecond", "rotatePerSecondVar", "startSize", "startSizeVar", "endSize", "endSizeVar",
    "sizeScale", "startWidth", "startWidthVar", "endWidth", "endWidthVar", "widthScale", "startHeight",
    "startHeightVar", "endHeight", "endHeightVar", "heightScale", "startSpin", "startSpinVar", "endSpin",
    "endSpinVar", "startRed", "startGreen", "startBlue", "startAlpha", "startRedVar", "startGreenVar",
    "startBlueVar", "startAlphaVar", "endRed", "endGreen", "endBlue", "endAlpha", "endRedVar", "endGreenVar",
    "endBlueVar", "endAlphaVar", "baseRotation", "baseRotationVar", "alphaOverLife", "spreadHalfAngle",
    "spreadJitter", "directionTurn", "burstInterval"};

// ---- reading --------------------------------------------------------------------------------------------

// One JSON object of the source: typed reads by key, and a check that no key was misspelt.
class Obj {
public:
    // v and error are kept by reference, so the document and the error string must outlive this
    // object. A value that is not an object records the failure here, and raw then finds nothing,
    // so the getters can be called without a test and leave their targets alone.
    Obj(const Value& v, std::string where, std::string& error) : v_(v), where_(std::move(where)), error_(error) {
        if (!v.IsObject()) GD_FAIL_KEEP("particle source", keep(), "%s: must be an object", where_.c_str());
    }
    // Looks at the shared string, so it also turns false for a failure in another Obj of the same
    // parse, such as a child or an earlier sibling.
    bool ok() const { return error_.empty(); }
    const std::string& where() const { return where_; }
    // Where a failure keeps its reason: only the first one is kept.
    std::string* keep() { return error_.empty() ? &error_ : nullptr; }
    // All typed reads pass through here. The key is marked as known even when it is absent, since
    // done() goes the other way, from the keys in the source to those asked for. The pointer leads
    // into the document and stays usable after this Obj is gone.
    const Value* raw(const char* key) {
        used_.insert(key);
        if (!v_.IsObject()) return nullptr;
        auto it = v_.FindMember(key);
        return it == v_.MemberEnd() ? nullptr : &it->value;
    }
    // The type of out picks the overload. When the key is absent out keeps its value, which is
    // either the structure's default or what was copied from a "like" emitter.
    void get(const char* key, bool& out) {
        if (const Value* x = raw(key)) {
            if (x->IsBool())
                out = x->GetBool();
            else
                GD_FAIL_KEEP("particle source", keep(), "%s: \"%s\" must be true or false", where_.c_str(),
                             key);
        }
    }
    // IsInt looks at how the number is written as well as its size: 3 passes, while 3.0 is held as
    // a double and is refused, as is 3000000000.
    void get(const char* key, int32_t& out) {
        if (const Value* x = raw(key)) {
            if (x->IsInt())
                out = x->GetInt();
            else
                GD_FAIL_KEEP("particle source", keep(), "%s: \"%s\" must be a 32-bit integer", where_.c_str(),
                             key);
        }
    }
    void get(const char* key, uint32_t& out) {
        if (const Value* x = raw(key)) {
            if (x->IsUint())
                out = x->GetUint();
            else
                GD_FAIL_KEEP("particle source", keep(), "%s: \"%s\" must be an unsigned integer",
                             where_.c_str(), key);
        }
    }
    void get(const char* key, float& out) {
        if (const Value* x = raw(key)) readFloat(*x, out, key);
    }
    void get(const char* key, std::string& out) {
        if (const Value* x = raw(key)) {
            if (x->IsString())
                out = text(*x);
            else
                GD_FAIL_KEEP("particle source", keep(), "%s: \"%s\" must be a string", where_.c_str(), key);
        }
    }
    // The length is checked first, as the three indexes below exist only in a list of three. Each
    // element then reports for itself, so a wrong y still lets x and z be read, though the parse
    // fails.
    void get(const char* key, engine::Vec3& out) {
        if (const Value* x = raw(key)) {
            if (!x->IsArray() || x->Size() != 3)
                return (void)GD_FAIL_KEEP("particle source", keep(), "%s: \"%s\" must be [x, y, z]",
                                          where_.c_str(), key);
            readFloat((*x)[0], out.x, key);
            readFloat((*x)[1], out.y, key);
            readFloat((*x)[2], out.z, key);
        }
    }
    // Takes integers and decimals alike. The double is narrowed to the nearest float, so 0.1 is
    // not stored exactly, yet num() turns it back into 0.1.
    void readFloat(const Value& x, float& out, const char* key) {
        if (!x.IsNumber())
            return (void)GD_FAIL_KEEP("particle source", keep(), "%s: \"%s\" must be a number",
                                      where_.c_str(), key);
        out = static_cast<float>(x.GetDouble());
    }
    // An array member (absent: empty); every element is handed to fn with its index.
    template <class F>
    void each(const char* key, F fn) {
        const Value* x = raw(key);
        if (!x) return;
        if (!x->IsArray())
            return (void)GD_FAIL_KEEP("particle source", keep(), "%s: \"%s\" must be a list", where_.c_str(),
                                      key);
        // The loop ends at the first failure, so fn starts each time with an empty error string
        // and may assign to it directly. The place handed on grows with the nesting, as in "a.json
        // groups[0] layers[2]".
        for (rapidjson::SizeType i = 0; i < x->Size() && ok(); ++i) fn((*x)[i], where_ + " " + key + "[" + std::to_string(i) + "]");
    }
    // Refuses keys that were never asked for.
    void done() {
        // Must be the last call on the object, since a key asked for later would be refused as
        // unknown. After a failure it does nothing, because a reader that gave up half way has not
        // asked for all its keys.
        if (!ok() || !v_.IsObject()) return;
        for (auto it = v_.MemberBegin(); it != v_.MemberEnd(); ++it) {
            const std::string k = text(it->name);
            if (!used_.count(k))
                return (void)GD_FAIL_KEEP("particle source", keep(), "%s: unknown key \"%s\"", where_.c_str(),
                                          k.c_str());
        }
    }

private:
    const Value& v_;
    std::string where_;
    std::string& error_;
    // Filled by raw() and looked at only by done().
    std::set<std::string> used_;
};

// Both elements are checked before either is stored, so false leaves a and b as they were. It
// reports nothing itself; the callers add the place and the key.
bool numberPair(const Value& v, float& a, float& b) {
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return false;
    a = float(v[0].GetDouble());
    b = float(v[1].GetDouble());
    return true;
}

void readEvent(const Value& v, const std::string& where, std::string& error, fw::EventData& e) {
    Obj o(v, where, error);
    // The id is a float in EventData but is read as an integer, so the source must give a whole
    // number; an absent id becomes 0.
    int32_t id = 0;
    o.get("id", id);
    e.id = float(id);
    o.get("at", e.trigger);
    o.get("text1", e.text1);
    o.get("value", e.value);
    o.get("value2", e.value2);
    o.get("text2", e.text2);
    o.done();
}

void readEvents(Obj& o, const char* key, std::vector<fw::EventData>& out, std::string& error) {
    // The error passed in has to be the string that o reports to, because each() decides by that
    // string whether to go on.
    o.each(key, [&](const Value& v, const std::string& where) {
        fw::EventData e;
        readEvent(v, where, error, e);
        out.push_back(std::move(e));
    });
}

// Calls itself for "children", so the tree becomes as deep as the source makes it. done() follows
// that call because "children" counts as known only once it has been asked for.
void readEmitterRecords(Obj& o, const char* key, std::vector<fw::ParticleEmitterFileRecord>& out, std::string& error) {
    o.each(key, [&](const Value& v, const std::string& where) {
        Obj e(v, where, error);
        fw::ParticleEmitterFileRecord r;
        e.get("name", r.name);
        e.get("x", r.x);
        e.get("y", r.y);
        e.get("z", r.zOrder);
        e.get("pathName", r.pathName);
        readEmitterRecords(e, "children", r.children, error);
        e.done();
        out.push_back(std::move(r));
    });
}

// Fills d in layers: first the defaults it arrives with or a copy of the "like" emitter, then the
// members given in this object. earlier holds only emitters already read, so a base must stand
// before its user in the list.
void readDescription(const Value& v, const std::string& where, std::string& error, ExtendParticleData& d,
                     const std::vector<ExtendParticleData>& earlier) {
    Obj o(v, where, error);
    // "like": start from an emitter described earlier in the source; what follows overrides it.
    std::string like;
    o.get("like", like);
    if (!like.empty()) {
        const ExtendParticleData* base = nullptr;
        // There is no break, so among several emitters with the same editorName the latest one
        // wins. The pointer into earlier stays valid because nothing is added to that list until
        // this function has returned.
        for (const auto& e : earlier)
            if (e.editorName == like) base = &e;
        if (!base)
            return (void)GD_FAIL_KEEP("particle source", o.keep(), "%s: \"like\": no earlier emitter \"%s\"",
                                      o.where().c_str(), like.c_str());
        d = *base;
        d.emitterName.clear();
    }
    o.get("editorName", d.editorName);
    // The default is whatever follows the last backslash of editorName: fx\spark gives spark, and
    // a name without a backslash is taken whole. This has to come after editorName is read and
    // before "emitterName", so that a name given in the source wins.
    d.emitterName = d.editorName.substr(d.editorName.rfind('\\') == std::string::npos ? 0 : d.editorName.rfind('\\') + 1);
    o.get("emitterName", d.emitterName);
    o.get("pathName", d.pathName);
    o.get("textureName", d.textureName);
    o.get("packedDataName", d.packedDataName);
    o.get("deathEffectName", d.deathEffectName);
    o.get("customCreateZoneName", d.customCreateZoneName);
    o.get("dynamicTextureName", d.dynamicTextureName);
    o.get("rotationIsDir", d.rotationIsDir);
    o.get("loopForever", d.loopForever);
    o.get("emitterMode", d.emitterMode);
    o.get("positionType", d.positionType);
    o.get("totalParticles", d.totalParticles);
    o.get("duration", d.duration);
    o.get("loopCount", d.loopCount);
    o.get("createZoneShape", d.createZoneShape);
    o.get("createOnZoneEdge", d.createOnZoneEdge);
    o.get("autoRemoveOnFinish", d.autoRemoveOnFinish);
    o.get("separateSizeXY", d.separateSizeXY);
    o.get("continuousEmission", d.continuousEmission);
    o.get("colorChangeMode", d.colorChangeMode);
    o.get("sameStartColor", d.sameStartColor);
    o.get("sameStartSize", d.sameStartSize);
    o.get("keepStartSize", d.keepStartSize);
    o.get("spreadAngle", d.spreadAngle);
    o.get("childTakesAngle", d.childTakesAngle);
    o.get("childTakesSpeed", d.childTakesSpeed);
    o.get("childTakesColor", d.childTakesColor);
    // Stored only if both halves are unsigned integers. That they fit 16 bits is tested later, by
    // u16 in the file writer.
    if (const Value* b = o.raw("blend")) {
        if (!b->IsArray() || b->Size() != 2 || !(*b)[0].IsUint() || !(*b)[1].IsUint())
            GD_FAIL_KEEP("particle source", o.keep(), "%s: \"blend\" must be [source, destination]",
                         o.where().c_str());
        else {
            d.blendSrc = (*b)[0].GetUint();
            d.blendDst = (*b)[1].GetUint();
        }
    }
    readEvents(o, "emitterEvents", d.emitterEvents, error);
    readEvents(o, "particleEvents", d.particleEvents, error);
    // A line may be a plain number, a list of [percent, value], or an object with "points" and an
    // optional "extra". After "like", only the types named here are replaced and the other copied
    // lines stay.
    if (const Value* t = o.raw("timeLines")) {
        if (!t->IsObject())
            return (void)GD_FAIL_KEEP("particle source", o.keep(),
                                      "%s: \"timeLines\" must be an object of named lines",
                                      o.where().c_str());
        for (auto it = t->MemberBegin(); it != t->MemberEnd() && o.ok(); ++it) {
            const std::string name = text(it->name);
            // A known name gives its type; failing that, the key itself may be a number, which
            // lets types without a name survive a round trip. The range is that of the 16-bit type
            // field in the file. As "life" and "1" both mean type 1, the later of the two replaces
            // the earlier.
            int type = timeLineType(name);
            if (type < 0) {
                if (!engine::parseInt(name, type, -32768, 32767, engine::kIntBlanksBefore))
                    return (void)GD_FAIL_KEEP("particle source", o.keep(), "%s: unknown time line \"%s\"",
                                              o.where().c_str(), name.c_str());
            }
            ExtendParticleData::TimeLine line;
            const Value* pts = &it->value;
            if (it->value.IsNumber()) {  // a constant: the same value from 0 to 100 %
                const float c = float(it->value.GetDouble());
                // A plain 2 becomes the points [0, 2] and [100, 2], and descriptionJson later
                // writes it in that longer form.
                line.points = {{0.f, c}, {100.f, c}};
                d.timeLines[type] = std::move(line);
                continue;
            }
            // pts points into the document, so it remains usable when lo goes out of scope. The
            // test for missing points comes after done(), so a misspelt "point" is reported as an
            // unknown key and not as a line without points.
            if (it->value.IsObject()) {
                Obj lo(it->value, where + " time line " + name, error);
                pts = lo.raw("points");
                if (const Value* x = lo.raw("extra")) {
                    if (!numberPair(*x, line.extra1, line.extra2))
                        GD_FAIL_KEEP("particle source", lo.keep(), "%s: \"extra\" must be [a, b]",
                                     lo.where().c_str());
                }
                lo.done();
                if (!pts)
                    return (void)GD_FAIL_KEEP("particle source", o.keep(),
                                              "%s: time line \"%s\" has no points", o.where().c_str(),
                                              name.c_str());
            }
            // A string, a boolean or null also ends up here, since pts still points at the value
            // itself.
            if (!pts->IsArray())
                return (void)GD_FAIL_KEEP("particle source", o.keep(),
                                          "%s: time line \"%s\" must be a list of [percent, value]",
                                          o.where().c_str(), name.c_str());
            // Points keep the order of the source and are not sorted by percent. An empty list is
            // accepted and gives a line without points.
            for (rapidjson::SizeType i = 0; i < pts->Size(); ++i) {
                ExtendParticleData::TimeLinePropertyData p;
                if (!numberPair((*pts)[i], p.x, p.y))
                    return (void)GD_FAIL_KEEP("particle source", o.keep(),
                                              "%s: time line \"%s\" point %d must be [percent, value]",
                                              o.where().c_str(), name.c_str(), i);
                line.points.push_back(p);
            }
            d.timeLines[type] = std::move(line);
        }
    }
    o.done();
}

// Some keys are shorter than their fields: "ease" goes to pathEase and, within a point, "move" to
// moveKind. pathJson uses the same pairs.
void readPath(const Value& v, const std::string& where, std::string& error, fw::PathData& p) {
    Obj o(v, where, error);
    o.get("name", p.name);
    o.get("startOffset", p.startOffset);
    o.get("startVar", p.startVar);
    o.get("loopForever", p.loopForever);
    o.get("repeatCount", p.repeatCount);
    o.get("newRandomEachRepeat", p.newRandomEachRepeat);
    o.get("ease", p.pathEase);
    // Each point starts from a fresh PathPointData, so nothing carries over from the point before
    // it.
    o.each("points", [&](const Value& pv, const std::string& pw) {
        Obj q(pv, pw, error);
        fw::PathPointData pt;
        q.get("move", pt.moveKind);
        q.get("duration", pt.duration);
        q.get("durationVar", pt.durationVar);
        q.get("moveEase", pt.moveEase);
        q.get("target", pt.target);
        q.get("targetVar", pt.targetVar);
        q.get("control1", pt.control1);
        q.get("control1Var", pt.control1Var);
        q.get("control2", pt.control2);
        q.get("control2Var", pt.control2Var);
        q.get("rotateRelative", pt.rotateRelative);
        q.get("rotateOn", pt.rotateOn);
        q.get("rotateEase", pt.rotateEase);
        q.get("rotation", pt.rotation);
        q.get("rotationVar", pt.rotationVar);
        q.get("scaleRelative", pt.scaleRelative);
        q.get("scaleOn", pt.scaleOn);
        q.get("scaleEase", pt.scaleEase);
        q.get("scale", pt.scale);
        q.get("scaleVar", pt.scaleVar);
        q.get("skewRelative", pt.skewRelative);
        q.get("skewOn", pt.skewOn);
        q.get("skewEase", pt.skewEase);
        // The skew values are separate floats and not a Vec3, so the pair is fetched through
        // raw(), which also marks the key as known.
        if (const Value* s = q.raw("skew"))
            if (!numberPair(*s, pt.skewX, pt.skewY))
                GD_FAIL_KEEP("particle source", q.keep(), "%s: \"skew\" must be [x, y]", q.where().c_str());
        if (const Value* s = q.raw("skewVar"))
            if (!numberPair(*s, pt.skewVarX, pt.skewVarY))
                GD_FAIL_KEEP("particle source", q.keep(), "%s: \"skewVar\" must be [x, y]",
                             q.where().c_str());
        readEvents(q, "events", pt.events, error);
        q.done();
        p.points.push_back(std::move(pt));
    });
    o.done();
}

// ---- writing --------------------------------------------------------------------------------------------

// The shortest text that reads back as v, without an exponent for ordinary sizes.
std::string num(float v) {
    char buf[48];
    const double a = std::fabs(double(v));
    // Marks the sizes that should come out without an exponent. Zero is named separately because
    // it fails the test against 1e-4.
    const bool plain = a == 0.0 || (a >= 1e-4 && a < 1e15);
    // Adds digits until the text reads back as the same float, so 0.1 is done after one. For 100,
    // one and two digits both give 1e+02, which is turned down because of the e, and three give
    // 100. Nine significant digits are enough to tell any two floats apart.
    for (int p = 1; p <= 9; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, double(v));
        if (std::strtof(buf, nullptr) == v && (!plain || !std::strchr(buf, 'e'))) return buf;
    }
    // Reached for a value such as 1e10, where even nine digits leave an exponent; it is written as
    // 1e+10, which still reads back exactly.
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

// Indents every line by its nesting depth (two spaces a level), whatever the pieces were built with.
std::string reindent(const std::string& text) {
    std::string out;
    int depth = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Drops the leading spaces that list() and str() put in, so that only the depth counted
        // here decides the indentation.
        size_t first = text.find_first_not_of(' ', start);
        if (first == std::string::npos || first > end) first = end;
        const std::string line = text.substr(first, end - first);
        int lead = 0;
        while (lead < int(line.size()) && (line[size_t(lead)] == '}' || line[size_t(lead)] == ']')) ++lead;
        // Closing brackets at the start of a line belong to the level outside: at depth 2 a line
        // "]," is set in by (2 - 1) * 2 = 2 spaces. max keeps surplus closing brackets from giving
        // a negative number, which size_t would turn into a huge one.
        out.append(size_t(std::max(0, depth - lead)) * 2, ' ');
        out += line;
        out += '\n';
        // The depth is updated after the line is written, so an opening bracket acts on the lines
        // that follow. Brackets inside quotes are text and must not count. inString starts as
        // false on each line, which relies on no string running over a line end.
        bool inString = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (inString) {
                // Skips the escaped character, so that an escaped quote does not end the string.
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                --depth;
            }
        }
        // With no newline left, end is the size of the text and the loop stops. Each line above
        // was given a newline, so the result ends in one even if the input did not.
        start = end + 1;
    }
    return out;
}
std::string vec(const engine::Vec3& v) { return "[" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + "]"; }

// An object written member by member; members equal to their default are left out.
class Out {
public:
    // value must already be valid JSON text, since nothing is quoted or checked here. Members keep
    // the order of the calls.
    void raw(const char* key, const std::string& value) { members_.emplace_back(key, value); }
    // On reading, an absent key keeps what a fresh structure holds, so def has to equal that
    // initial value, or the member would change on a round trip.
    void put(const char* key, const std::string& v, const std::string& def = std::string()) {
        if (v != def) raw(key, quote(v));
    }
    void put(const char* key, bool v, bool def) {
        if (v != def) raw(key, v ? "true" : "false");
    }
    void put(const char* key, int32_t v, int32_t def) {
        if (v != def) raw(key, std::to_string(v));
    }
    // The default needs the value's own type: with a float value, a plain 0 would leave the
    // integer and float overloads equally good and not compile, hence the 0.f at the calls.
    void put(const char* key, float v, float def) {
        if (v != def) raw(key, num(v));
    }
    void put(const char* key, const engine::Vec3& v) {
        if (v != engine::Vec3()) raw(key, vec(v));
    }
    // The items are finished JSON texts. An empty list writes no key at all, which each() reads
    // back as an empty list.
    void list(const char* key, const std::vector<std::string>& items, const std::string& indent) {
        if (items.empty()) return;
        std::string s = "[\n";
        for (size_t i = 0; i < items.size(); ++i) s += indent + "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
        raw(key, s + indent + "]");
    }
    // One line when short, else one member a line.
    std::string str(const std::string& indent) const {
        // The short form is built first in every case, because its length decides which form is
        // used.
        std::string line = "{";
        for (size_t i = 0; i < members_.size(); ++i)
            line += (i ? ", " : "") + quote(members_[i].first) + ": " + members_[i].second;
        line += "}";
        // The indent counts towards the 110 characters, so it matters here even though reindent
        // replaces it later. A member that contains a newline, as any text from list() does,
        // forces this object and those around it into the long form.
        if (line.size() + indent.size() <= 110 && line.find('\n') == std::string::npos) return line;
        std::string s = "{\n";
        for (size_t i = 0; i < members_.size(); ++i)
            s += indent + "  " + quote(members_[i].first) + ": " + members_[i].second +
                 (i + 1 < members_.size() ? ",\n" : "\n");
        return s + indent + "}";
    }

private:
    std::vector<std::pair<std::string, std::string>> members_;
};

std::string eventJson(const fw::EventData& e) {
    Out o;
    // Written even when it is 0, so an event is never an empty object. The cast gives whole
    // digits, 7 and not 7.0, because readEvent accepts only an integer.
    o.raw("id", std::to_string(int32_t(e.id)));
    o.put("at", e.trigger, 0.f);
    o.put("text1", e.text1);
    o.put("value", e.value, 0);
    o.put("value2", e.value2, 0.f);
    o.put("text2", e.text2);
    return o.str("");
}

std::vector<std::string> eventsJson(const std::vector<fw::EventData>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(eventJson(e));
    return out;
}

// Works from the leaves up: the children become finished text first and then items in this
// object's list. The keys are those of readEmitterRecords, with zOrder under "z".
std::string emitterRecordJson(const fw::ParticleEmitterFileRecord& r, const std::string& indent) {
    Out o;
    o.put("name", r.name);
    o.put("x", r.x, 0.f);
    o.put("y", r.y, 0.f);
    o.put("z", r.zOrder, 0);
    o.put("pathName", r.pathName);
    std::vector<std::string> kids;
    for (const auto& c : r.children) kids.push_back(emitterRecordJson(c, indent + "  "));
    o.list("children", kids, indent);
    return o.str(indent);
}

// Writes no "like", so an emitter that was read with one comes back with its inherited values
// spelt out. An absent key therefore has a single meaning here, the default.
std::string descriptionJson(const ExtendParticleData& d, const std::string& indent) {
    // A default-built object supplies most of the comparison values, so a default changed in the
    // structure is followed without an edit here.
    const ExtendParticleData def;
    Out o;
    o.put("editorName", d.editorName);
    const size_t slash = d.editorName.rfind('\\');
    // Left out when it equals the tail of editorName, since readDescription derives it again:
    // fx\spark with spark writes only editorName. An empty emitterName beside that editorName
    // differs from the tail and is written as an empty string.
    o.put("emitterName", d.emitterName, d.editorName.substr(slash == std::string::npos ? 0 : slash + 1));
    o.put("pathName", d.pathName);
    o.put("textureName", d.textureName);
    o.put("packedDataName", d.packedDataName);
    o.put("deathEffectName", d.deathEffectName);
    o.put("customCreateZoneName", d.customCreateZoneName);
    o.put("dynamicTextureName", d.dynamicTextureName);
    o.put("rotationIsDir", d.rotationIsDir, def.rotationIsDir);
    o.put("loopForever", d.loopForever, def.loopForever);
    o.put("emitterMode", d.emitterMode, def.emitterMode);
    o.put("positionType", d.positionType, def.positionType);
    o.put("totalParticles", d.totalParticles, def.totalParticles);
    o.put("duration", d.duration, def.duration);
    o.put("loopCount", d.loopCount, def.loopCount);
    o.put("createZoneShape", d.createZoneShape, def.createZoneShape);
    o.put("createOnZoneEdge", d.createOnZoneEdge, def.createOnZoneEdge);
    o.put("autoRemoveOnFinish", d.autoRemoveOnFinish, def.autoRemoveOnFinish);
    o.put("separateSizeXY", d.separateSizeXY, def.separateSizeXY);
    o.put("continuousEmission", d.continuousEmission, def.continuousEmission);
    o.put("colorChangeMode", d.colorChangeMode, def.colorChangeMode);
    // The seven flags from here on are compared with a literal false, which requires false as
    // their initial value in the structure.
    o.put("sameStartColor", d.sameStartColor, false);
    o.put("sameStartSize", d.sameStartSize, false);
    o.put("keepStartSize", d.keepStartSize, false);
    o.put("spreadAngle", d.spreadAngle, false);
    o.put("childTakesAngle", d.childTakesAngle, false);
    o.put("childTakesSpeed", d.childTakesSpeed, false);
    o.put("childTakesColor", d.childTakesColor, false);
    // Both halves are written if either differs, because the reader accepts nothing but a pair.
    if (d.blendSrc != def.blendSrc || d.blendDst != def.blendDst)
        o.raw("blend", "[" + std::to_string(d.blendSrc) + ", " + std::to_string(d.blendDst) + "]");
    o.list("emitterEvents", eventsJson(d.emitterEvents), indent);
    o.list("particleEvents", eventsJson(d.particleEvents), indent);
    if (!d.timeLines.empty()) {
        std::string s = "{\n";
        size_t i = 0;
        for (const auto& line : d.timeLines) {
            const char* name = timeLineName(line.first);
            std::string pts = "[";
            // The first point opens with a bracket alone and the later ones with a comma before
            // it, giving for example [[0, 2], [100, 2]].
            for (size_t k = 0; k < line.second.points.size(); ++k)
                pts += (k ? ", [" : "[") + num(line.second.points[k].x) + ", " + num(line.second.points[k].y) + "]";
            pts += "]";
            std::string value = pts;
            // Only the extras need the object form; with both at 0 the plain list reads back the
            // same.
            if (line.second.extra1 != 0.f || line.second.extra2 != 0.f)
                value = "{\"points\": " + pts + ", \"extra\": [" + num(line.second.extra1) + ", " +
                        num(line.second.extra2) + "]}";
            // timeLineName gives an empty string for a type outside the table, and the number
            // itself then becomes the key, for example "-5", which readDescription parses back. i
            // is raised in the same expression, so the comma is left off after the last line.
            s += indent + "  " + quote(*name ? name : std::to_string(line.first)) + ": " + value +
                 (++i < d.timeLines.size() ? ",\n" : "\n");
        }
        o.raw("timeLines", s + indent + "}");
    }
    return o.str(indent);
}

// The defaults are given as literals, so they have to match the initial values in PathData and
// PathPointData; otherwise a member left out here would read back as something else.
std::string pathJson(const fw::PathData& p, const std::string& indent) {
    Out o;
    o.put("name", p.name);
    o.put("startOffset", p.startOffset);
    o.put("startVar", p.startVar);
    o.put("loopForever", p.loopForever, false);
    o.put("repeatCount", p.repeatCount, 0);
    o.put("newRandomEachRepeat", p.newRandomEachRepeat, false);
    o.put("ease", p.pathEase, 0);
    std::vector<std::string> pts;
    for (const auto& q : p.points) {
        Out a;
        a.put("move", q.moveKind, 0);
        a.put("duration", q.duration, 0.f);
        a.put("durationVar", q.durationVar, 0.f);
        a.put("moveEase", q.moveEase, 0);
        a.put("target", q.target);
        a.put("targetVar", q.targetVar);
        a.put("control1", q.control1);
        a.put("control1Var", q.control1Var);
        a.put("control2", q.control2);
        a.put("control2Var", q.control2Var);
        a.put("rotateRelative", q.rotateRelative, false);
        a.put("rotateOn", q.rotateOn, false);
        a.put("rotateEase", q.rotateEase, 0);
        a.put("rotation", q.rotation);
        a.put("rotationVar", q.rotationVar);
        a.put("scaleRelative", q.scaleRelative, false);
        a.put("scaleOn", q.scaleOn, false);
        a.put("scaleEase", q.scaleEase, 0);
        a.put("scale", q.scale);
        a.put("scaleVar", q.scaleVar);
        a.put("skewRelative", q.skewRelative, false);
        a.put("skewOn", q.skewOn, false);
        a.put("skewEase", q.skewEase, 0);
        if (q.skewX != 0.f || q.skewY != 0.f) a.raw("skew", "[" + num(q.skewX) + ", " + num(q.skewY) + "]");
        if (q.skewVarX != 0.f || q.skewVarY != 0.f)
            a.raw("skewVar", "[" + num(q.skewVarX) + ", " + num(q.skewVarY) + "]");
        // The wider indent stands for the nesting of the events inside a point and so lowers the
        // length at which the object changes to the long form.
        a.list("events", eventsJson(q.events), indent + "    ");
        pts.push_back(a.str(indent + "    "));
    }
    o.list("points", pts, indent + "  ");
    return o.str(indent);
}

}  // namespace

// Gives an empty string and not null for a type out of range, so that descriptionJson can test the
// first character.
const char* timeLineName(int type) {
    return type >= 0 && type < ExtendParticleData::TimeLineTypeCount ? kTimeLineNames[type] : "";
}

// The index at which the name is found is the type, and upper and lower case count as different.
// For readDescription, -1 is the cue to try the key as a number.
int timeLineType(const std::string& name) {
    for (int i = 0; i < ExtendParticleData::TimeLineTypeCount; ++i)
        if (name == kTimeLineNames[i]) return i;
    return -1;
}

// Sections are fetched by key, so their order in the source does not matter, while the order
// within each list is kept. After a failure error holds the reason and out is a freshly built
// content, so nothing half read reaches the caller.
bool parseParticleSource(const std::string& json, const std::string& sourceName, fw::ParticleFileContent& out,
                         std::string& error) {
    // Both are reset before anything else: an old text left in error would make each Obj count as
    // failed from the start.
    out = fw::ParticleFileContent();
    error.clear();
    rapidjson::Document doc;
    if (!json::parseJson(json, sourceName, doc, error) ||
        !json::checkFormat(doc, "particle", sourceName, error))
        return false;
    Obj root(doc, sourceName, error);
    // Only marks the key as known. checkFormat has already dealt with its value, and without this
    // call done() would refuse it.
    root.raw("format");
    // An absent version keeps the one that a new ParticleFileContent has. Whether it lies within
    // 100..106 is tested by writeParticleFile.
    root.get("version", out.version);
    root.get("contentName", out.contentName);
    root.each("packed", [&](const Value& v, const std::string& where) {
        Obj o(v, where, error);
        fw::PackedFileRecord p;
        o.get("name", p.name);
        o.get("imagePath", p.imagePath);
        o.each("frames", [&](const Value& fv, const std::string& fw_) {
            // The shape is tested in full, from left to right, because each test makes the next
            // access possible: fv[1] exists only in a list of two.
            if (!fv.IsArray() || fv.Size() != 2 || !fv[0].IsString() || !fv[1].IsArray()) {
                error = fw_ + ": a frame is [\"name\", [[x, y, w, h], ...]]";
                return;
            }
            std::vector<fw::PackedRect> rects;
            for (rapidjson::SizeType i = 0; i < fv[1].Size(); ++i) {
                const Value& r = fv[1][i];
                if (!r.IsArray() || r.Size() != 4 || !r[0].IsNumber() || !r[1].IsNumber() || !r[2].IsNumber() ||
                    !r[3].IsNumber()) {
                    // Assigning error directly loses no earlier reason, as each() calls in only
                    // while the string is empty. The text also ends the loops of the enclosing
                    // lists.
                    error = fw_ + ": a rectangle is [x, y, w, h]";
                    return;
                }
                // Fractions still pass at this point; writeParticleFile is what demands whole
                // pixels within 16 bits.
                rects.push_back({float(r[0].GetDouble()), float(r[1].GetDouble()), float(r[2].GetDouble()),
                                 float(r[3].GetDouble())});
            }
            p.frames.emplace_back(fv[0].GetString(), std::move(rects));
        });
        o.done();
        out.packed.push_back(std::move(p));
    });
    root.each("groups", [&](const Value& v, const std::string& where) {
        Obj o(v, where, error);
        fw::ParticleGroupFileRecord g;
        o.get("name", g.name);
        o.get("unused", g.unused);
        o.get("x", g.x);
        o.get("y", g.y);
        o.get("z", g.zOrder);
        o.get("pathName", g.pathName);
        o.each("layers", [&](const Value& lv, const std::string& lw) {
            Obj lo(lv, lw, error);
            fw::ParticleLayerFileRecord l;
            lo.get("name", l.name);
            lo.get("unused", l.unused);
            lo.get("x", l.x);
            lo.get("y", l.y);
            lo.get("z", l.zOrder);
            lo.get("pathName", l.pathName);
            readEmitterRecords(lo, "emitters", l.emitters, error);
            lo.done();
            g.layers.push_back(std::move(l));
        });
        o.done();
        out.groups.push_back(std::move(g));
    });
    root.each("emitters", [&](const Value& v, const std::string& where) {
        ExtendParticleData d;
        // out.descriptions serves as the list of earlier emitters while it is being filled. d
        // stays outside it until it has been read, so the list does not grow while the reader
        // looks into it.
        readDescription(v, where, error, d, out.descriptions);
        out.descriptions.push_back(std::move(d));
    });
    root.each("zones", [&](const Value& v, const std::string& where) {
        Obj o(v, where, error);
        fw::ParticleCustomCreateZoneData z;
        o.get("name", z.name);
        // Any two numbers are taken here; that anchors are whole pixels is demanded only when the
        // file is written.
        if (const Value* a = o.raw("anchor"))
            if (!numberPair(*a, z.anchorX, z.anchorY))
                GD_FAIL_KEEP("particle source", o.keep(), "%s: \"anchor\" must be [x, y]", o.where().c_str());
        o.each("pixels", [&](const Value& pv, const std::string& pw) {
            // IsUint stands before GetUint in the chain, as the value may be fetched that way only
            // if it is one. The limit keeps each half inside its 16 bits in the packing below.
            if (!pv.IsArray() || pv.Size() != 2 || !pv[0].IsUint() || !pv[1].IsUint() || pv[0].GetUint() > 0xFFFF ||
                pv[1].GetUint() > 0xFFFF) {
                error = pw + ": a pixel is [column, row], each 0..65535";
                return;
            }
            // The column takes the high half and the row the low half: [3, 5] becomes 0x00030005,
            // which is 196613.
            z.pixels.push_back((pv[0].GetUint() << 16) | pv[1].GetUint());
        });
        o.done();
        out.zones.push_back(std::move(z));
    });
    root.each("clips", [&](const Value& v, const std::string& where) {
        Obj o(v, where, error);
        fw::ParticleClipTextureData c;
        o.get("name", c.name);
        o.get("imagePath", c.imagePath);
        o.get("columns", c.columns);
        o.get("rows", c.rows);
        o.done();
        out.clips.push_back(std::move(c));
    });
    // The source says "animatedTextures" where the structure says dynamicTextures;
    // particleSourceToJson uses the same key.
    root.each("animatedTextures", [&](const Value& v, const std::string& where) {
        Obj o(v, where, error);
        fw::ParticleDynamicTextrueData d;
        o.get("name", d.name);
        o.get("clipName", d.clipName);
        o.get("playMode", d.playMode);
        o.get("randomStartFrame", d.randomStartFrame);
        o.each("frames", [&](const Value& fv, const std::string& fwh) {
            // Any 32-bit integers pass here, and the 16-bit limit on both numbers is applied by
            // the file writer.
            if (!fv.IsArray() || fv.Size() != 2 || !fv[0].IsInt() || !fv[1].IsInt()) {
                error = fwh + ": a frame is [frame, steps]";
                return;
            }
            d.frames.push_back({fv[0].GetInt(), fv[1].GetInt()});
        });
        o.done();
        out.dynamicTextures.push_back(std::move(d));
    });
    root.each("paths", [&](const Value& v, const std::string& where) {
        fw::PathData p;
        readPath(v, where, error, p);
        out.paths.push_back(std::move(p));
    });
    // Stands after all sections, since a section asked for later would be refused as an unknown
    // key.
    root.done();
    // The lambdas return nothing, so the error string is the one place where their failures can be
    // seen.
    if (!error.empty()) {
        out = fw::ParticleFileContent();
        return false;
    }
    return true;
}

// Turns each section into finished texts first and puts the root together at the end, so the order
// of the keys is set by the list() calls below and not by the loops. The keys are those that
// parseParticleSource reads.
std::string particleSourceToJson(const fw::ParticleFileContent& c) {
    Out root;
    // Carries its own quotes because raw() takes the text as it stands. Format and version are
    // written in all cases, whatever their values.
    root.raw("format", "\"particle\"");
    root.raw("version", std::to_string(c.version));
    root.put("contentName", c.contentName);
    std::vector<std::string> packed, groups, emitters, zones, clips, dyn, paths;
    for (const auto& p : c.packed) {
        Out o;
        o.put("name", p.name);
        o.put("imagePath", p.imagePath);
        std::vector<std::string> frames;
        for (const auto& f : p.frames) {
            // A frame is a list and not an object, so its text is joined by hand: the name, then
            // the rectangles in a list of their own. Without rectangles it becomes ["name", []].
            std::string r = "[" + quote(f.first) + ", [";
            for (size_t i = 0; i < f.second.size(); ++i) {
                const auto& q = f.second[i];
                r += (i ? ", [" : "[") + num(q.x) + ", " + num(q.y) + ", " + num(q.width) + ", " + num(q.height) + "]";
            }
            frames.push_back(r + "]]");
        }
        o.list("frames", frames, "    ");
        packed.push_back(o.str("  "));
    }
    for (const auto& g : c.groups) {
        Out o;
        o.put("name", g.name);
        // The binary file has a place for this text too, so it is kept here for the round trip, as
        // it is for layers.
        o.put("unused", g.unused);
        o.put("x", g.x, 0.f);
        o.put("y", g.y, 0.f);
        o.put("z", g.zOrder, 0);
        o.put("pathName", g.pathName);
        std::vector<std::string> layers;
        for (const auto& l : g.layers) {
            Out lo;
            lo.put("name", l.name);
            lo.put("unused", l.unused);
            lo.put("x", l.x, 0.f);
            lo.put("y", l.y, 0.f);
            lo.put("z", l.zOrder, 0);
            lo.put("pathName", l.pathName);
            std::vector<std::string> es;
            for (const auto& e : l.emitters) es.push_back(emitterRecordJson(e, "        "));
            lo.list("emitters", es, "      ");
            layers.push_back(lo.str("      "));
        }
        o.list("layers", layers, "    ");
        groups.push_back(o.str("  "));
    }
    for (const auto& d : c.descriptions) emitters.push_back(descriptionJson(d, "    "));
    for (const auto& z : c.zones) {
        Out o;
        o.put("name", z.name);
        if (z.anchorX != 0.f || z.anchorY != 0.f) o.raw("anchor", "[" + num(z.anchorX) + ", " + num(z.anchorY) + "]");
        std::string px = "[";
        // Undoes the packing of the reader: 196613 >> 16 is 3 and 196613 & 0xFFFF is 5. The pixels
        // are joined by hand to stay on one line, as list() would give each its own.
        for (size_t i = 0; i < z.pixels.size(); ++i)
            px += (i ? ", [" : "[") + std::to_string(z.pixels[i] >> 16) + ", " + std::to_string(z.pixels[i] & 0xFFFF) + "]";
        if (!z.pixels.empty()) o.raw("pixels", px + "]");
        zones.push_back(o.str("  "));
    }
    for (const auto& k : c.clips) {
        Out o;
        o.put("name", k.name);
        o.put("imagePath", k.imagePath);
        o.put("columns", k.columns, 0);
        o.put("rows", k.rows, 0);
        clips.push_back(o.str("  "));
    }
    for (const auto& d : c.dynamicTextures) {
        Out o;
        o.put("name", d.name);
        o.put("clipName", d.clipName);
        o.put("playMode", d.playMode, 0);
        o.put("randomStartFrame", d.randomStartFrame, false);
        std::string fr = "[";
        for (size_t i = 0; i < d.frames.size(); ++i)
            fr += (i ? ", [" : "[") + std::to_string(d.frames[i].frame) + ", " + std::to_string(d.frames[i].steps) + "]";
        if (!d.frames.empty()) o.raw("frames", fr + "]");
        dyn.push_back(o.str("  "));
    }
    for (const auto& p : c.paths) paths.push_back(pathJson(p, "  "));
    // Empty sections vanish in these calls. With no section left and a short contentName, the
    // whole root fits on one line.
    root.list("packed", packed, "");
    root.list("groups", groups, "");
    root.list("emitters", emitters, "");
    root.list("zones", zones, "");
    root.list("clips", clips, "");
    root.list("animatedTextures", dyn, "");
    root.list("paths", paths, "");
    // The indents used while building only steer the choice between the short and the long form;
    // the final ones are set here by nesting depth.
    return reindent(root.str(""));
}

// Follows the pattern of parseParticleSource, with one difference for callers: after a failure in
// the content, out may hold the part read before it, so only the result tells whether it can be
// used.
bool parseFlyerSource(const std::string& json, const std::string& sourceName, FlyerFile& out, std::string& error) {
    out = FlyerFile();
    error.clear();
    rapidjson::Document doc;
    if (!json::parseJson(json, sourceName, doc, error) || !json::checkFormat(doc, "flyer", sourceName, error))
        return false;
    Obj root(doc, sourceName, error);
    root.raw("format");
    // The void(...) form sets the error and leaves the lambda in one statement. Each value is
    // tested before the cast to 16 bits, so 40000 is refused and does not wrap to -25536.
    auto int16s = [&](const Value& v, const std::string& where, std::vector<int16_t>& to) {
        if (!v.IsArray()) return void(error = where + ": must be a list of 16-bit integers");
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
            if (!v[i].IsInt() || v[i].GetInt() < -32768 || v[i].GetInt() > 32767)
                return void(error = where + ": must be a list of 16-bit integers");
            to.push_back(int16_t(v[i].GetInt()));
        }
    };
    root.each("header", [&](const Value& v, const std::string& where) {
        std::vector<int16_t> g;
        int16s(v, where, g);
        // The group stays one flat list, and writeFlyerFile divides its size by 3 to get the
        // count. An empty group passes, since 0 % 3 is 0.
        if (g.size() % 3) error = where + ": holds whole triples";
        out.headerGroups.push_back(std::move(g));
    });
    root.each("rows", [&](const Value& v, const std::string& where) {
        std::vector<fw::FlyerUnit> row;
        if (!v.IsArray()) return void(error = where + ": a row is a list of units");
        // A row is a list inside a list and has no key for each(), so this loop does the same work
        // by hand: it stops at the first failure and builds a place such as "rows[0][2]".
        for (rapidjson::SizeType i = 0; i < v.Size() && error.empty(); ++i) {
            Obj u(v[i], where + "[" + std::to_string(i) + "]", error);
            fw::FlyerUnit unit;
            u.get("name", unit.name);
            if (const Value* vals = u.raw("values")) int16s(*vals, u.where(), unit.values);
            // Catches a missing "values" as well, because the list is then empty. error is tested
            // first, so a list cut short by a bad value is reported for that value and not for its
            // count.
            if (error.empty() && unit.values.size() != 17)
                GD_FAIL_KEEP("particle source", u.keep(), "%s: needs 17 values", u.where().c_str());
            u.done();
            row.push_back(std::move(unit));
        }
        out.rows.push_back(std::move(row));
    });
    root.done();
    return error.empty();
}

std::string flyerSourceToJson(const FlyerFile& f) {
    Out root;
    root.raw("format", "\"flyer\"");
    std::vector<std::string> header, rows;
    auto ints = [](const std::vector<int16_t>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
        return s + "]";
    };
    for (const auto& g : f.headerGroups) header.push_back(ints(g));
    for (const auto& row : f.rows) {
        std::vector<std::string> units;
        for (const auto& u : row) {
            Out o;
            // Uses raw() and not put(), so the name and the values appear even when they are
            // empty.
            o.raw("name", quote(u.name));
            o.raw("values", ints(u.values));
            units.push_back(o.str("    "));
        }
        std::string s = "[";
        // Gives each unit a line of its own after the opening bracket, while a row without units
        // closes at once as [].
        for (size_t i = 0; i < units.size(); ++i) s += (i ? ",\n    " : "\n    ") + units[i];
        rows.push_back(s + (units.empty() ? "]" : "\n  ]"));
    }
    root.list("header", header, "");
    root.list("rows", rows, "");
    return reindent(root.str(""));
}

}  // namespace tools
