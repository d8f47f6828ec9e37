/*
 * Turns the JSON text of a skeleton into a SkeletonData, checking types, ranges and names as it
 * goes. Reader walks the sections in a fixed order, bones, slots, skins, events, animations,
 * because each one resolves names against those before it. A problem at any depth throws BadFile
 * through bad(), and readSkeletonJson turns that into a null result with a message, dropping the
 * half-filled data. readSkeletonFile adds the loading of the bytes and logs the reason for a
 * failure.
 */
#include "engine/skeleton/SkeletonJson.h"

#include <rapidjson/document.h>

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

using Value = rapidjson::Value;

// Carries the message from the point of failure to readSkeletonJson, the one place that catches
// it; other exceptions pass through.
struct BadFile {
    std::string why;
};

// Being noreturn, it lets callers use a value right after a failed check has been ruled out, and
// lets readAttachment end without a return.
[[noreturn]] void bad(const std::string& why) { throw BadFile{why}; }

// Counted in bytes. It applies to whatever text() reads, so to paths and event strings as well as
// names.
constexpr size_t kMaxName = 256;
// Also the bound for angles, scales and weights, not just for positions and sizes.
constexpr float kMaxCoord = 1e6f;

// Serves for one file. d_ is only referenced and must outlive the reader, while slotIndex_, keys_
// and duration_ carry state between the section readers.
class Reader {
public:
    Reader(SkeletonData& d, std::shared_ptr<const SkeletonAtlas> atlas) : d_(d), atlas_(std::move(atlas)) {}

    // The calls must stay in this order: slots look up bones, skins look up slots and bones, and
    // animations look up all of them and the events.
    void read(const Value& root) {
        if (!root.IsObject()) bad("the file is not a JSON object");
        const Value& head = member(root, "skeleton", "the file");
        if (!head.IsObject()) bad("\"skeleton\" must be an object");
        // The defaults "" and 0 are themselves refused, so a missing format or version fails just
        // like a wrong one.
        if (text(head, "format", "skeleton", "") != "gd-skeleton") bad("not a gd-skeleton file");
        if (integer(head, "version", "skeleton", 0, 0, 1000) != 1) bad("unsupported skeleton version");
        d_.name = text(head, "name", "skeleton", "");
        d_.width = number(head, "width", "skeleton", 0, 0, kMaxCoord);
        d_.height = number(head, "height", "skeleton", 0, 0, kMaxCoord);
        readBones(array(root, "bones", "the file", kMaxSkeletonBones, true));
        readSlots(array(root, "slots", "the file", kMaxSkeletonSlots, false));
        readSkins(array(root, "skins", "the file", kMaxSkeletonSkins, false));
        readEvents(array(root, "events", "the file", kMaxSkeletonEvents, false));
        readAnimations(array(root, "animations", "the file", kMaxSkeletonAnimations, false));
    }

private:
    // ---- Checked access ----
    static const Value& member(const Value& o, const char* key, const std::string& where) {
        // FindMember may only be used on an object, so every caller of these helpers checks
        // IsObject() first.
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) bad(where + " has no \"" + key + "\"");
        return it->value;
    }
    // An explicit null counts as absent, so it gets the default, or the "has no" error where the
    // member is required.
    static const Value* optional(const Value& o, const char* key) {
        auto it = o.FindMember(key);
        return it == o.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
    }
    static const Value& array(const Value& o, const char* key, const std::string& where, size_t max, bool required) {
        // Static, so that the returned reference outlives the call and callers can loop over a
        // missing list without a special case. Otherwise the result points into the parsed
        // document.
        static const Value kEmpty(rapidjson::kArrayType);
        const Value* v = optional(o, key);
        if (!v) {
            if (required) bad(where + " has no \"" + key + "\"");
            return kEmpty;
        }
        if (!v->IsArray()) bad(where + ": \"" + key + "\" must be an array");
        if (v->Size() > max) bad(where + ": too many entries in \"" + key + "\"");
        return *v;
    }
    // A null `def` marks the member as required; any other default is returned as it is, without
    // the length check.
    static std::string text(const Value& o, const char* key, const std::string& where, const char* def) {
        const Value* v = optional(o, key);
        if (!v) {
            if (!def) bad(where + " has no \"" + key + "\"");
            return def;
        }
        if (!v->IsString()) bad(where + ": \"" + key + "\" must be a string");
        if (v->GetStringLength() > kMaxName) bad(where + ": \"" + key + "\" is too long");
        return std::string(v->GetString(), v->GetStringLength());
    }
    // The range applies to values from the file only; a default is returned unchecked, such as a
    // region's width taken from the atlas.
    static float number(const Value& o, const char* key, const std::string& where, float def, float lo, float hi) {
        const Value* v = optional(o, key);
        if (!v) return def;
        return toNumber(*v, where + " \"" + key + "\"", lo, hi);
    }
    static float toNumber(const Value& v, const std::string& what, float lo, float hi) {
        if (!v.IsNumber()) bad(what + " must be a number");
        const double x = v.GetDouble();
        // Compared as double before narrowing, so a number too large for a float is refused here
        // and never becomes infinity.
        if (!std::isfinite(x) || x < double(lo) || x > double(hi)) bad(what + " is out of range");
        return float(x);
    }
    static int integer(const Value& o, const char* key, const std::string& where, int def, int lo, int hi) {
        const Value* v = optional(o, key);
        if (!v) return def;
        // IsInt() is false for 1.0 and for numbers beyond 32 bits, so both are refused rather than
        // rounded or cut.
        if (!v->IsInt()) bad(where + ": \"" + key + "\" must be a whole number");
        const int x = v->GetInt();
        if (x < lo || x > hi) bad(where + ": \"" + key + "\" is out of range");
        return x;
    }
    static bool boolean(const Value& o, const char* key, const std::string& where, bool def) {
        const Value* v = optional(o, key);
        if (!v) return def;
        if (!v->IsBool()) bad(where + ": \"" + key + "\" must be true or false");
        return v->GetBool();
    }
    // A missing colour is opaque white, and six digits leave alpha at 1. "FF8000" gives r = 255 /
    // 255 = 1, g = 128 / 255, about 0.5, and b = 0.
    static SkeletonColor color(const Value& o, const char* key, const std::string& where) {
        SkeletonColor c;
        const Value* v = optional(o, key);
        if (!v) return c;
        if (!v->IsString() || (v->GetStringLength() != 8 && v->GetStringLength() != 6))
            bad(where + ": \"" + key + "\" must be a colour RRGGBBAA");
        const char* s = v->GetString();
        float ch[4] = {1, 1, 1, 1};
        for (unsigned i = 0; i < v->GetStringLength() / 2; ++i) {
            int val = 0;
            for (int k = 0; k < 2; ++k) {
                const char h = s[i * 2 + unsigned(k)];
                int nib;
                if (h >= '0' && h <= '9') nib = h - '0';
                else if (h >= 'a' && h <= 'f') nib = h - 'a' + 10;
                else if (h >= 'A' && h <= 'F') nib = h - 'A' + 10;
                else bad(where + ": \"" + key + "\" must be a colour RRGGBBAA");
                // The first digit is the high one: "80" gives 8 * 16 + 0 = 128.
                val = val * 16 + nib;
            }
            ch[i] = float(val) / 255.f;
        }
        c.r = ch[0];
        c.g = ch[1];
        c.b = ch[2];
        c.a = ch[3];
        return c;
    }
    // Sums the keys of the whole file, as the limit on each list alone would still allow a huge
    // total. Called before a timeline is created, so an excess is refused before its memory is
    // taken.
    void countKeys(size_t n) {
        keys_ += n;
        if (keys_ > kMaxSkeletonKeys) bad("too many keys");
    }

    // ---- Sections ----
    void readBones(const Value& list) {
        // The required check in array() lets an empty list through, so it is refused here.
        if (list.Empty()) bad("a skeleton needs at least one bone");
        std::unordered_map<std::string, int> index;
        for (const Value& b : list.GetArray()) {
            const std::string where = "bone " + std::to_string(d_.bones.size());
            if (!b.IsObject()) bad(where + " is not an object");
            BoneData bd;
            bd.index = int(d_.bones.size());
            bd.name = text(b, "name", where, nullptr);
            const std::string w = "bone \"" + bd.name + "\"";
            // emplace both tests for a repeat and registers the name, so from here on the bone can
            // be found in `index` itself.
            if (bd.name.empty() || !index.emplace(bd.name, bd.index).second) bad(w + ": empty or repeated name");
            const std::string parent = text(b, "parent", w, "");
            if (!parent.empty()) {
                auto it = index.find(parent);
                // The bone's own name is already registered, so a bone naming itself as parent
                // needs the second test. Parents therefore come before their children and cycles
                // cannot occur: "leg" may name "hip" only if "hip" stands earlier in the list.
                if (it == index.end() || it->second == bd.index)
                    bad(w + ": parent \"" + parent + "\" is not an earlier bone");
                bd.parent = it->second;
            } else if (bd.index != 0) {
                // More roots are allowed; they hang off the skeleton's position like the first.
            }
            bd.length = number(b, "length", w, 0, 0, kMaxCoord);
            bd.x = number(b, "x", w, 0, -kMaxCoord, kMaxCoord);
            bd.y = number(b, "y", w, 0, -kMaxCoord, kMaxCoord);
            bd.rotation = number(b, "rotation", w, 0, -kMaxCoord, kMaxCoord);
            bd.scaleX = number(b, "scaleX", w, 1, -kMaxCoord, kMaxCoord);
            bd.scaleY = number(b, "scaleY", w, 1, -kMaxCoord, kMaxCoord);
            bd.shearX = number(b, "shearX", w, 0, -kMaxCoord, kMaxCoord);
            bd.shearY = number(b, "shearY", w, 0, -kMaxCoord, kMaxCoord);
            bd.inheritRotation = boolean(b, "inheritRotation", w, true);
            bd.inheritScale = boolean(b, "inheritScale", w, true);
            d_.bones.push_back(std::move(bd));
        }
    }

    // Searches the bones read so far, so it is of use only after readBones().
    int boneByName(const std::string& n, const std::string& where) {
        const int i = d_.findBoneIndex(n);
        if (i < 0) bad(where + ": no bone \"" + n + "\"");
        return i;
    }
    // Uses the map that readSlots() fills, and so works for the sections after it.
    int slotByName(const std::string& n, const std::string& where) {
        auto it = slotIndex_.find(n);
        if (it == slotIndex_.end()) bad(where + ": no slot \"" + n + "\"");
        return it->second;
    }

    void readSlots(const Value& list) {
        for (const Value& s : list.GetArray()) {
            const std::string where = "slot " + std::to_string(d_.slots.size());
            if (!s.IsObject()) bad(where + " is not an object");
            SlotData sd;
            // The index is the position the slot will get in d_.slots; the lookups and timelines
            // use it to index that vector.
            sd.index = int(d_.slots.size());
            sd.name = text(s, "name", where, nullptr);
            const std::string w = "slot \"" + sd.name + "\"";
            if (sd.name.empty() || !slotIndex_.emplace(sd.name, sd.index).second) bad(w + ": empty or repeated name");
            sd.bone = boneByName(text(s, "bone", w, nullptr), w);
            sd.color = color(s, "color", w);
            // Stored without a check against the skins, which are read only after the slots.
            sd.attachmentName = text(s, "attachment", w, "");
            const std::string blend = text(s, "blend", w, "normal");
            if (blend == "normal") sd.blend = SlotBlendMode::Normal;
            else if (blend == "additive") sd.blend = SlotBlendMode::Additive;
            else if (blend == "multiply") sd.blend = SlotBlendMode::Multiply;
            else if (blend == "screen") sd.blend = SlotBlendMode::Screen;
            else bad(w + ": unknown blend \"" + blend + "\"");
            d_.slots.push_back(std::move(sd));
        }
    }

    const AtlasRegion* region(const std::string& path, const std::string& where) {
        // Without an atlas, attachments load with a null region and update() sets their texture
        // coordinates to zero. With an atlas, a missing region is an error.
        if (!atlas_) return nullptr;
        const AtlasRegion* r = atlas_->findRegion(path);
        if (!r) bad(where + ": the atlas has no region \"" + path + "\"");
        return r;
    }

    // Vertices as x, y pairs ("vertices") or bone weights ("weights": per vertex a list of
    // [bone, x, y, weight]). Returns the vertex count.
    void readVertices(const Value& a, VertexAttachment& va, const std::string& w) {
        const Value* weights = optional(a, "weights");
        // Weights win if both forms are given, and "vertices" is then not looked at.
        if (weights) {
            if (!weights->IsArray() || weights->Size() > kMaxMeshVertices) bad(w + ": bad \"weights\"");
            for (const Value& vert : weights->GetArray()) {
                if (!vert.IsArray() || vert.Empty() || vert.Size() > size_t(kMaxVertexInfluences))
                    bad(w + ": each weighted vertex needs 1 to 8 influences");
                // Builds the layout that computeWorldVertices() walks: the count first, then the
                // bone indices, with three floats per influence in `vertices`. A vertex with two
                // influences adds three ints and six floats.
                va.bones.push_back(int(vert.Size()));
                for (const Value& inf : vert.GetArray()) {
                    if (!inf.IsArray() || inf.Size() != 4) bad(w + ": an influence is [bone, x, y, weight]");
                    if (!inf[0].IsString()) bad(w + ": an influence names its bone");
                    va.bones.push_back(boneByName(std::string(inf[0].GetString(), inf[0].GetStringLength()), w));
                    va.vertices.push_back(toNumber(inf[1], w + " weight x", -kMaxCoord, kMaxCoord));
                    va.vertices.push_back(toNumber(inf[2], w + " weight y", -kMaxCoord, kMaxCoord));
                    va.vertices.push_back(toNumber(inf[3], w + " weight", -kMaxCoord, kMaxCoord));
                }
            }
            va.vertexCount = int(weights->Size());
            return;
        }
        // `bones` stays empty on this path, which is what marks the attachment as unweighted.
        const Value& v = array(a, "vertices", w, kMaxMeshVertices * 2, true);
        if (v.Size() % 2 != 0) bad(w + ": \"vertices\" needs x, y pairs");
        for (const Value& x : v.GetArray()) va.vertices.push_back(toNumber(x, w + " vertex", -kMaxCoord, kMaxCoord));
        va.vertexCount = int(v.Size() / 2);
    }

    // The type defaults to "region" and the path to the attachment's own name, so the simplest
    // entry needs only a slot and a name, plus a matching region if there is an atlas.
    std::unique_ptr<Attachment> readAttachment(const Value& a, const std::string& name, const std::string& w) {
        const std::string type = text(a, "type", w, "region");
        if (type == "region") {
            auto r = std::make_unique<RegionAttachment>(name);
            r->path = text(a, "path", w, name.c_str());
            r->region = region(r->path, w);
            r->x = number(a, "x", w, 0, -kMaxCoord, kMaxCoord);
            r->y = number(a, "y", w, 0, -kMaxCoord, kMaxCoord);
            r->rotation = number(a, "rotation", w, 0, -kMaxCoord, kMaxCoord);
            r->scaleX = number(a, "scaleX", w, 1, -kMaxCoord, kMaxCoord);
            r->scaleY = number(a, "scaleY", w, 1, -kMaxCoord, kMaxCoord);
            // The size defaults to the untrimmed picture size from the atlas, or to 0 when there
            // is none.
            const float dw = r->region ? r->region->originalWidth : 0, dh = r->region ? r->region->originalHeight : 0;
            r->width = number(a, "width", w, dw, 0, kMaxCoord);
            r->height = number(a, "height", w, dh, 0, kMaxCoord);
            r->color = color(a, "color", w);
            // Has to come last: it computes the corners from the placement, the size and the
            // region set above.
            r->update();
            return r;
        }
        if (type == "mesh") {
            auto m = std::make_unique<MeshAttachment>(name);
            m->path = text(a, "path", w, name.c_str());
            m->region = region(m->path, w);
            readVertices(a, *m, w);
            const Value& uvs = array(a, "uvs", w, kMaxMeshVertices * 2, true);
            // Compared with vertexCount, so readVertices() must run first. update() then makes one
            // page coordinate pair for each of these.
            if (uvs.Size() != size_t(m->vertexCount) * 2) bad(w + ": \"uvs\" needs one u, v pair per vertex");
            for (const Value& x : uvs.GetArray()) m->regionUVs.push_back(toNumber(x, w + " uv", -16, 16));
            const Value& tris = array(a, "triangles", w, kMaxMeshVertices * 6, true);
            if (tris.Size() % 3 != 0) bad(w + ": \"triangles\" needs three indices per triangle");
            for (const Value& x : tris.GetArray()) {
                // Keeps each index inside the vertices. The cast below also relies on
                // kMaxMeshVertices being at most 65536, so that the largest index fits in
                // uint16_t.
                if (!x.IsInt() || x.GetInt() < 0 || x.GetInt() >= m->vertexCount)
                    bad(w + ": a triangle index is outside the vertices");
                m->triangles.push_back(uint16_t(x.GetInt()));
            }
            m->color = color(a, "color", w);
            // Fills the page coordinates from regionUVs and the region, so both must be set by
            // now.
            m->update();
            return m;
        }
        if (type == "boundingbox") {
            auto b = std::make_unique<BoundingBoxAttachment>(name);
            readVertices(a, *b, w);
            return b;
        }
        bad(w + ": unknown attachment type \"" + type + "\"");
    }

    void readSkins(const Value& list) {
        // Counts over all skins; the limit passed to array() covers only one skin at a time.
        size_t total = 0;
        for (const Value& s : list.GetArray()) {
            const std::string where = "skin " + std::to_string(d_.skins.size());
            if (!s.IsObject()) bad(where + " is not an object");
            const std::string name = text(s, "name", where, nullptr);
            const std::string w = "skin \"" + name + "\"";
            // findSkin() sees only finished skins, since a skin joins d_.skins at the end of its
            // turn.
            if (name.empty() || d_.findSkin(name)) bad(w + ": empty or repeated name");
            auto skin = std::make_unique<Skin>(name);
            const Value& atts = array(s, "attachments", w, kMaxSkeletonAttachments, false);
            total += atts.Size();
            if (total > kMaxSkeletonAttachments) bad("too many attachments");
            for (const Value& a : atts.GetArray()) {
                if (!a.IsObject()) bad(w + ": an attachment is not an object");
                const int slot = slotByName(text(a, "slot", w, nullptr), w);
                const std::string an = text(a, "name", w, nullptr);
                const std::string aw = w + " attachment \"" + an + "\"";
                if (an.empty()) bad(aw + ": empty name");
                // addAttachment() would silently replace the earlier one, so a repeat is caught
                // before the call. The same name in another slot or another skin is fine.
                if (skin->getAttachment(slot, an)) bad(aw + ": named twice for one slot");
                skin->addAttachment(slot, an, readAttachment(a, an, aw));
            }
            d_.skins.push_back(std::move(skin));
        }
    }

    void readEvents(const Value& list) {
        for (const Value& e : list.GetArray()) {
            const std::string where = "event " + std::to_string(d_.events.size());
            if (!e.IsObject()) bad(where + " is not an object");
            // Each event gets its own heap object, because animation keys keep pointers to it and
            // those must hold when the list grows.
            auto ed = std::make_unique<EventData>();
            ed->name = text(e, "name", where, nullptr);
            const std::string w = "event \"" + ed->name + "\"";
            if (ed->name.empty() || d_.findEvent(ed->name)) bad(w + ": empty or repeated name");
            ed->intValue = integer(e, "int", w, 0, INT32_MIN, INT32_MAX);
            // The bounds lie just inside the range of a float, about 3.4e38, so the narrowed value
            // stays finite.
            ed->floatValue = number(e, "float", w, 0, -3e38f, 3e38f);
            ed->stringValue = text(e, "string", w, "");
            d_.events.push_back(std::move(ed));
        }
    }

    // Key times: finite, 0..kMaxSkeletonTime, never going back.
    float keyTime(const Value& k, float& last, const std::string& w) {
        if (!k.IsObject()) bad(w + ": a key is not an object");
        // A missing time means 0, so it is accepted only while no earlier key of the list lies
        // above 0.
        const float t = number(k, "time", w, 0, 0, kMaxSkeletonTime);
        // Equal times are allowed and make a jump, as the lookup takes the last key at a time.
        // Falling times would break the binary searches in the timelines.
        if (t < last) bad(w + ": key times go back");
        last = t;
        // Gathers the latest key time over all timelines of the animation; readAnimations() resets
        // it and uses it for the length.
        if (t > duration_) duration_ = t;
        return t;
    }

    void readCurve(const Value& k, CurveTimeline& tl, size_t i, const std::string& w) {
        const Value* c = optional(k, "curve");
        // Nothing to set: the timeline starts with each key linear. The curve of key i shapes the
        // way from key i to key i + 1.
        if (!c) return;
        if (c->IsString()) {
            const std::string s(c->GetString(), c->GetStringLength());
            if (s == "linear") return;
            if (s == "stepped") {
                tl.setCurve(i, CurveType::Stepped);
                return;
            }
        } else if (c->IsArray() && c->Size() == 4) {
            float v[4];
            // Even positions are control x, kept in 0..1 so that x(t) never runs backwards; odd
            // ones are control y, which may go far outside to overshoot.
            for (unsigned j = 0; j < 4; ++j) v[j] = toNumber((*c)[j], w + " curve", j % 2 == 0 ? 0.f : -100.f,
                                                              j % 2 == 0 ? 1.f : 100.f);
            tl.setCurve(i, CurveType::Bezier, v[0], v[1], v[2], v[3]);
            return;
        }
        // Reached by unknown words and by values of the wrong type or length, since the accepted
        // forms have returned above.
        bad(w + ": a curve is \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2] with cx in 0..1");
    }

    // `a` and `b` are the member names of the key's values and `def` stands in for a missing one.
    // `b` is null for rotation, which has a single value.
    void readBoneTimeline(SkeletalAnimation& anim, const Value& keys, BoneTimeline::Kind kind, int bone, const char* a,
                          const char* b, float def, const std::string& w) {
        countKeys(keys.Size());
        auto tl = std::make_unique<BoneTimeline>(kind, bone, keys.Size());
        float last = 0;
        for (size_t i = 0; i < keys.Size(); ++i) {
            const Value& k = keys[rapidjson::SizeType(i)];
            const float t = keyTime(k, last, w);
            // The array has two entries for every kind, but setKey() copies only as many as the
            // kind uses, so the 0 for rotation is not stored.
            float v[2] = {number(k, a, w, def, -kMaxCoord, kMaxCoord), b ? number(k, b, w, def, -kMaxCoord, kMaxCoord) : 0};
            tl->setKey(i, t, v);
            readCurve(k, *tl, i, w);
        }
        anim.addTimeline(std::move(tl));
    }

    void readAnimations(const Value& list) {
        for (const Value& an : list.GetArray()) {
            const std::string where = "animation " + std::to_string(d_.animations.size());
            if (!an.IsObject()) bad(where + " is not an object");
            const std::string name = text(an, "name", where, nullptr);
            const std::string w = "animation \"" + name + "\"";
            if (name.empty() || d_.findAnimation(name)) bad(w + ": empty or repeated name");
            auto anim = std::make_unique<SkeletalAnimation>(name, 0.f);
            // Reset for each animation, or a long one would stretch those read after it.
            duration_ = 0;
            for (const Value& bt : array(an, "bones", w, kMaxSkeletonBones * 4, false).GetArray()) {
                if (!bt.IsObject()) bad(w + ": a bone timeline is not an object");
                const int bone = boneByName(text(bt, "bone", w, nullptr), w);
                const std::string bw = w + " bone \"" + d_.bones[size_t(bone)].name + "\"";
                // The defaults are the values that leave the setup pose unchanged: 0 where
                // BoneTimeline::pose() adds the key and 1 for scale, where it multiplies.
                static const struct {
                    const char* key;
                    BoneTimeline::Kind kind;
                    const char* a;
                    const char* b;
                    float def;
                } kKinds[] = {{"rotate", BoneTimeline::Rotate, "angle", nullptr, 0},
                              {"translate", BoneTimeline::Translate, "x", "y", 0},
                              {"scale", BoneTimeline::Scale, "x", "y", 1},
                              {"shear", BoneTimeline::Shear, "x", "y", 0}};
                for (const auto& kd : kKinds) {
                    const Value& keys = array(bt, kd.key, bw, kMaxSkeletonKeys, false);
                    // An empty list adds no timeline, so the animation does not claim that
                    // property in hasProperty().
                    if (!keys.Empty()) readBoneTimeline(*anim, keys, kd.kind, bone, kd.a, kd.b, kd.def, bw + " " + kd.key);
                }
            }
            for (const Value& st : array(an, "slots", w, kMaxSkeletonSlots * 2, false).GetArray()) {
                if (!st.IsObject()) bad(w + ": a slot timeline is not an object");
                const int slot = slotByName(text(st, "slot", w, nullptr), w);
                const std::string sw = w + " slot \"" + d_.slots[size_t(slot)].name + "\"";
                const Value& colors = array(st, "color", sw, kMaxSkeletonKeys, false);
                if (!colors.Empty()) {
                    countKeys(colors.Size());
                    auto tl = std::make_unique<ColorTimeline>(slot, colors.Size());
                    // Starts anew for each list, because key times need to rise only within one
                    // timeline.
                    float last = 0;
                    for (size_t i = 0; i < colors.Size(); ++i) {
                        const Value& k = colors[rapidjson::SizeType(i)];
                        const float t = keyTime(k, last, sw);
                        // A key without a colour means opaque white, not the slot's setup colour.
                        const SkeletonColor c = color(k, "color", sw);
                        const float v[4] = {c.r, c.g, c.b, c.a};
                        tl->setKey(i, t, v);
                        readCurve(k, *tl, i, sw);
                    }
                    anim->addTimeline(std::move(tl));
                }
                const Value& atts = array(st, "attachment", sw, kMaxSkeletonKeys, false);
                if (!atts.Empty()) {
                    countKeys(atts.Size());
                    auto tl = std::make_unique<AttachmentTimeline>(slot, atts.Size());
                    float last = 0;
                    for (size_t i = 0; i < atts.Size(); ++i) {
                        const Value& k = atts[rapidjson::SizeType(i)];
                        const float t = keyTime(k, last, sw);
                        // An empty or missing name is a valid key that takes the attachment away.
                        std::string n = text(k, "name", sw, "");
                        // It is enough that one skin has the attachment for this slot; the others
                        // may lack it.
                        if (!n.empty() && !attachmentExists(slot, n))
                            bad(sw + ": no skin has the attachment \"" + n + "\"");
                        tl->setKey(i, t, std::move(n));
                    }
                    anim->addTimeline(std::move(tl));
                }
            }
            const Value& orders = array(an, "drawOrder", w, kMaxSkeletonKeys, false);
            if (!orders.Empty()) {
                countKeys(orders.Size());
                auto tl = std::make_unique<DrawOrderTimeline>(orders.Size());
                float last = 0;
                for (size_t i = 0; i < orders.Size(); ++i) {
                    const Value& k = orders[rapidjson::SizeType(i)];
                    const float t = keyTime(k, last, w + " draw order");
                    std::vector<int> order;
                    const Value& o = array(k, "order", w + " draw order", kMaxSkeletonSlots, false);
                    // A missing or empty list leaves `order` empty, which
                    // DrawOrderTimeline::pose() reads as a return to the setup order.
                    if (!o.Empty()) {
                        // The right length and no repeats together prove a permutation, which
                        // matters because pose() uses the indices unchecked. With slots a, b, c
                        // the list b, c, a becomes 1, 2, 0.
                        if (o.Size() != d_.slots.size()) bad(w + ": a draw order must list every slot once");
                        std::vector<bool> seen(d_.slots.size(), false);
                        for (const Value& sn : o.GetArray()) {
                            if (!sn.IsString()) bad(w + ": a draw order lists slot names");
                            const int s = slotByName(std::string(sn.GetString(), sn.GetStringLength()), w);
                            if (seen[size_t(s)]) bad(w + ": a draw order must list every slot once");
                            seen[size_t(s)] = true;
                            order.push_back(s);
                        }
                    }
                    tl->setKey(i, t, std::move(order));
                }
                anim->addTimeline(std::move(tl));
            }
            const Value& events = array(an, "events", w, kMaxSkeletonKeys, false);
            if (!events.Empty()) {
                countKeys(events.Size());
                auto tl = std::make_unique<EventTimeline>(events.Size());
                float last = 0;
                for (size_t i = 0; i < events.Size(); ++i) {
                    const Value& k = events[rapidjson::SizeType(i)];
                    SkeletonEvent e;
                    e.time = keyTime(k, last, w + " events");
                    const std::string en = text(k, "name", w + " events", nullptr);
                    // Points into d_.events, so the keys are valid only as long as the
                    // SkeletonData that owns both.
                    e.data = d_.findEvent(en);
                    if (!e.data) bad(w + ": no event \"" + en + "\"");
                    // Each value the key leaves out is copied from the event's default now, so a
                    // fired event needs no further lookup.
                    e.intValue = integer(k, "int", w, e.data->intValue, INT32_MIN, INT32_MAX);
                    e.floatValue = number(k, "float", w, e.data->floatValue, -3e38f, 3e38f);
                    e.stringValue = text(k, "string", w, e.data->stringValue.c_str());
                    tl->setKey(i, std::move(e));
                }
                anim->addTimeline(std::move(tl));
            }
            // Read after all key lists, when duration_ holds the last key time. The file can
            // lengthen the animation but not cut keys off: with a last key at 1.5, a given 2
            // yields 2 and a given 1 yields 1.5.
            const float given = number(an, "duration", w, 0, 0, kMaxSkeletonTime);
            anim->setDuration(given > duration_ ? given : duration_);
            d_.animations.push_back(std::move(anim));
        }
    }

    // Looks through all skins, so it gives a full answer only after readSkins().
    bool attachmentExists(int slot, const std::string& name) const {
        for (const auto& s : d_.skins)
            if (s->getAttachment(slot, name)) return true;
        return false;
    }

    SkeletonData& d_;
    std::shared_ptr<const SkeletonAtlas> atlas_;
    // Filled by readSlots(); gives the slot index for a name without a search through the list.
    std::unordered_map<std::string, int> slotIndex_;
    // Keys of the whole file so far, never reset.
    size_t keys_ = 0;
    float duration_ = 0;
};

}  // namespace

// Returns null on failure and then sets `error` if it is given; on success `error` is left alone.
std::unique_ptr<SkeletonData> readSkeletonJson(const char* text, size_t size,
                                               std::shared_ptr<const SkeletonAtlas> atlas, std::string* error) {
    // Checked before parsing, so an oversized text costs no parsing time or memory.
    if (size > kMaxSkeletonJsonBytes) {
        if (error) *error = "the file is larger than the 32 MB a skeleton may have";
        return nullptr;
    }
    rapidjson::Document doc;
    // Iterative parsing: deep nesting cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text, size);
    if (doc.HasParseError()) {
        if (error) *error = "not valid JSON (at byte " + std::to_string(doc.GetErrorOffset()) + ")";
        return nullptr;
    }
    auto data = std::make_unique<SkeletonData>();
    // Copied here before the reader takes the other reference below. The attachments hold raw
    // region pointers, so the data must keep the atlas alive after the reader is gone.
    data->atlas = atlas;
    try {
        Reader(*data, std::move(atlas)).read(doc);
    } catch (const BadFile& e) {
        if (error) *error = e.why;
        // `data` is still owned here, so whatever the reader had filled in is freed with it.
        return nullptr;
    }
    return data;
}

// Returns null both for an unreadable file and for bad content; the two differ only in the logged
// message.
std::unique_ptr<SkeletonData> readSkeletonFile(const std::string& path, std::shared_ptr<const SkeletonAtlas> atlas) {
    Bytes bytes;
    if (!FileUtils::getInstance().getDataFromFile(path, bytes)) {
        logError("skeleton %s cannot be read", path.c_str());
        return nullptr;
    }
    std::string why;
    auto data = readSkeletonJson(reinterpret_cast<const char*>(bytes.data()), bytes.size(), std::move(atlas), &why);
    if (!data) logError("skeleton %s: %s", path.c_str(), why.c_str());
    return data;
}

}  // namespace engine
