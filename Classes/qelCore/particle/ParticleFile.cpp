/*
 * Decodes the particle file in one forward pass, turning bytes into the records of
 * ParticleFileContent. readParticleFile wraps the bytes in a Reader and calls readAll, which walks
 * the sections in file order and hands nested parts to the read functions above it. They share the
 * Reader's position, so the order of the reads is the file format, and a skipped or swapped read
 * shifts everything after it. The version, read first, decides which fields and sections are
 * present. Failure is remembered in the Reader, and the caller then gets an empty result with a
 * reason.
 */
#include "qelCore/particle/ParticleFile.h"

#include <cstring>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "qelCore/base/InputStream.h"

namespace fw {

namespace {

// The reader: every count is checked against the bytes left (each element needs at least minBytes), so a
// damaged count can neither allocate beyond the file nor loop for long.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : in_(data, static_cast<unsigned long>(size)) {}

    // Failure has two sources: a reason stored by a check, or the stream running out. The plain
    // reads below report neither, so loops test this before each element and functions test it
    // before returning.
    bool ok() const { return error_.empty() && !in_.failed(); }
    const std::string& error() const { return error_; }
    // Where a failure keeps its reason: only the first one is kept.
    std::string* keep() { return error_.empty() ? &error_ : nullptr; }
    unsigned long tell() const { return in_.tell(); }

    int32_t i32() { return in_.ReadJInt32(); }
    int16_t i16() { return in_.ReadJInt16(); }
    int8_t i8() { return in_.ReadInt8(); }
    bool flag() { return in_.ReadBool(); }
    float f() { return in_.ReadJFloat(); }
    std::string s() { return in_.ReadStringUTF8(); }
    // Lowest byte first: 01 02 00 00 gives 513. The buffer starts zeroed so the result is defined
    // even if the read fills nothing.
    uint32_t leU32() {
        uint8_t b[4] = {0, 0, 0, 0};
        in_.read(b, 4);
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
    int32_t leI32() { return static_cast<int32_t>(leU32()); }

    // A count read as int32 (or int16 when small is set); -1 (and failure) when negative or more than the
    // bytes left can hold.
    int32_t count(bool small, size_t minBytes, const char* what) {
        int32_t n = small ? int32_t(i16()) : i32();
        if (!ok()) return -1;
        if (n < 0) {
            GD_FAIL_KEEP("particle file", keep(), "negative %s count %d at byte %lu", what, n, in_.tell());
            return -1;
        }
        // The product is taken in 64 bits so that a huge count cannot wrap round and pass. Passing
        // proves only that the smallest elements would fit; longer strings can still run out of
        // bytes, so callers keep testing ok().
        if (minBytes && static_cast<uint64_t>(n) * minBytes > in_.remaining()) {
            GD_FAIL_KEEP("particle file", keep(), "%s count %d is more than the file holds at byte %lu", what,
                         n, in_.tell());
            return -1;
        }
        return n;
    }

private:
    InputStream in_;
    std::string error_;
};

// Smallest encodings: a string is 2 bytes, a decimal 5.
constexpr size_t kStr = 2, kF = 5;

EventData readEvent(Reader& r) {
    EventData e;
    e.id = static_cast<float>(r.i32());
    e.trigger = r.f();
    e.text1 = r.s();
    e.value = r.i32();
    e.value2 = r.f();
    e.text2 = r.s();
    return e;
}

bool readEvents(Reader& r, std::vector<EventData>& out) {
    int32_t n = r.count(false, 4 + kF + kStr + 4 + kF + kStr, "event");
    if (n < 0) return false;
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n && r.ok(); ++i) out.push_back(readEvent(r));
    return r.ok();
}

// Each emitter is followed directly by its own child list in the same layout, hence the recursion.
// Layers start it at depth 0. An element takes at least 22 bytes from version 103 on and 20
// before, the difference being the empty path name.
bool readEmitters(Reader& r, int version, int depth, std::vector<ParticleEmitterFileRecord>& out) {
    int32_t n = r.count(false, kStr + kF + kF + 4 + (version >= 103 ? kStr : 0) + 4, "emitter");
    if (n < 0) return false;
    // The limit bounds the recursion a damaged file can cause. An empty list is accepted at the
    // limit, because even the deepest permitted emitter stores a child count of 0 that has to be
    // read.
    if (n > 0 && depth >= ParticleFileLimits::kMaxEmitterDepth) {
        GD_FAIL_KEEP("particle file", r.keep(), "emitters nested deeper than %d levels at byte %lu",
                     ParticleFileLimits::kMaxEmitterDepth, r.tell());
        return false;
    }
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n && r.ok(); ++i) {
        ParticleEmitterFileRecord e;
        e.name = r.s();
        e.x = r.f();
        e.y = r.f();
        e.zOrder = r.i32();
        if (version >= 103) e.pathName = r.s();
        if (!readEmitters(r, version, depth + 1, e.children)) return false;
        out.push_back(std::move(e));
    }
    return r.ok();
}

void readVec3(Reader& r, engine::Vec3& v) {
    v.x = r.f();
    v.y = r.f();
    v.z = r.f();
}

// Version tests stand where the newer fields sit in the byte stream, and skipped fields keep the
// defaults of ExtendParticleData. A version 104 file, for example, supplies the create zone name,
// the colour change mode and the events, but neither the packed data name nor the seven flags of
// version 105.
bool readDescription(Reader& r, int v, ExtendParticleData& d) {
    d.emitterName = r.s();
    d.editorName = r.s();
    d.pathName = r.s();
    d.textureName = r.s();
    if (v >= 106) d.packedDataName = r.s();
    d.deathEffectName = r.s();
    if (v >= 101) d.customCreateZoneName = r.s();
    d.rotationIsDir = r.flag();
    d.loopForever = r.flag();
    d.emitterMode = r.i8();
    d.positionType = r.i8();
    d.totalParticles = r.i32();
    d.duration = r.f();
    d.loopCount = r.i32();
    d.createZoneShape = r.i8();
    d.createOnZoneEdge = r.flag();
    d.autoRemoveOnFinish = r.flag();
    d.separateSizeXY = r.flag();
    d.blendSrc = static_cast<uint16_t>(r.i16());
    d.blendDst = static_cast<uint16_t>(r.i16());
    d.continuousEmission = r.flag();
    if (v >= 101) d.colorChangeMode = r.i8();
    if (v >= 105) {
        d.sameStartColor = r.flag();
        d.sameStartSize = r.flag();
        d.keepStartSize = r.flag();
        d.spreadAngle = r.flag();
        d.childTakesAngle = r.flag();
        d.childTakesSpeed = r.flag();
        d.childTakesColor = r.flag();
    }
    if (v >= 102) {
        d.dynamicTextureName = r.s();
        if (!readEvents(r, d.emitterEvents) || !readEvents(r, d.particleEvents)) return false;
    }
    int32_t lines = r.count(true, 2 + kF + kF + 4, "time line");
    if (lines < 0) return false;
    for (int32_t i = 0; i < lines && r.ok(); ++i) {
        int32_t type = r.i16();
        ExtendParticleData::TimeLine line;
        line.extra1 = r.f();
        line.extra2 = r.f();
        int32_t points = r.count(false, kF + kF, "time line point");
        if (points < 0) return false;
        // Sizing up front is bounded by the count check, at 10 bytes a point or more. The points
        // are read even for a type already present, since the position must move past them.
        line.points.resize(size_t(points));
        for (auto& p : line.points) {
            p.x = r.f();
            p.y = r.f();
        }
        d.timeLines.emplace(type, std::move(line));  // a second line of one type is dropped
    }
    // An odd particle total does not reject the file: a negative one becomes 0 and one above the
    // cap is lowered to it.
    if (d.totalParticles < 0) d.totalParticles = 0;
    if (d.totalParticles > ParticleFileLimits::kMaxParticlesPerEmitter) {
        engine::logWarning("particle.bin: emitter \"%s\" asks for %d particles; capped at %d", d.editorName.c_str(),
                           d.totalParticles, ParticleFileLimits::kMaxParticlesPerEmitter);
        d.totalParticles = ParticleFileLimits::kMaxParticlesPerEmitter;
    }
    return r.ok();
}

bool readPath(Reader& r, int v, PathData& p) {
    p.name = r.s();
    readVec3(r, p.startOffset);
    readVec3(r, p.startVar);
    p.loopForever = r.flag();
    p.repeatCount = r.i32();
    p.pathEase = r.i8();
    if (v >= 104) p.newRandomEachRepeat = r.flag();
    // The sum is 193 bytes: 12 for move kind, times and ease, 90 for six vectors, 33 each for
    // rotation and scale, 23 for skew and 2 for the event count. Skew has four decimals instead of
    // six, which is why 2 * kF is subtracted.
    int32_t n = r.count(false, 1 + kF + kF + 1 + 18 * kF + 3 * (3 + 6 * kF) - 2 * kF + 2, "path point");
    if (n < 0) return false;
    p.points.reserve(size_t(n));
    for (int32_t i = 0; i < n && r.ok(); ++i) {
        PathPointData q;
        q.moveKind = r.i8();
        q.duration = r.f();
        q.durationVar = r.f();
        q.moveEase = r.i8();
        readVec3(r, q.target);
        readVec3(r, q.targetVar);
        readVec3(r, q.control1);
        readVec3(r, q.control1Var);
        readVec3(r, q.control2);
        readVec3(r, q.control2Var);
        q.rotateRelative = r.flag();
        q.rotateOn = r.flag();
        q.rotateEase = r.i8();
        readVec3(r, q.rotation);
        readVec3(r, q.rotationVar);
        q.scaleRelative = r.flag();
        q.scaleOn = r.flag();
        q.scaleEase = r.i8();
        readVec3(r, q.scale);
        readVec3(r, q.scaleVar);
        q.skewRelative = r.flag();
        q.skewOn = r.flag();
        q.skewEase = r.i8();
        q.skewX = r.f();
        q.skewY = r.f();
        q.skewVarX = r.f();
        q.skewVarY = r.f();
        int32_t events = r.count(true, 4 + kStr + 4 + kF + kStr, "path event");
        if (events < 0) return false;
        // Path events have their own layout, so readEvent cannot be used: no trigger is stored,
        // which leaves that field at its default, and the first value is lowest byte first, so 05
        // 00 00 00 gives 5.
        for (int32_t k = 0; k < events && r.ok(); ++k) {
            EventData e;
            e.id = static_cast<float>(r.i32());
            e.text1 = r.s();
            e.value = r.leI32();
            e.value2 = r.f();
            e.text2 = r.s();
            q.events.push_back(std::move(e));
        }
        p.points.push_back(std::move(q));
    }
    return r.ok();
}

bool readAll(Reader& r, ParticleFileContent& out) {
    int v = r.i16();
    if (!r.ok()) return false;
    // Everything after the version depends on it, so an unknown one stops the reading before any
    // other field is interpreted.
    if (v < ParticleFileLimits::kMinVersion || v > ParticleFileLimits::kMaxVersion) {
        GD_FAIL_KEEP("particle file", r.keep(), "unknown version %d at byte %lu", v, r.tell());
        return false;
    }
    out.version = v;
    if (v >= 105) out.contentName = r.s();
    if (v >= 106) {
        int32_t n = r.count(false, kStr + kStr + 4, "packed image");
        if (n < 0) return false;
        for (int32_t i = 0; i < n && r.ok(); ++i) {
            PackedFileRecord p;
            p.name = r.s();
            p.imagePath = r.s();
            int32_t frames = r.count(false, kStr + 4, "packed frame");
            if (frames < 0) return false;
            for (int32_t k = 0; k < frames && r.ok(); ++k) {
                std::string name = r.s();
                int32_t rects = r.count(false, 8, "packed rectangle");
                if (rects < 0) return false;
                std::vector<PackedRect> list(static_cast<size_t>(rects));
                for (auto& rc : list) {
                    // Each integer packs two 16-bit numbers: 0x00400020 gives x 64 and y 32. The
                    // shift carries the sign while the mask does not, so 0xFFFF0010 gives x -1 and
                    // y 16.
                    int32_t a = r.i32(), b = r.i32();
                    rc.x = float(a >> 16);
                    rc.y = float(a & 0xFFFF);
                    rc.width = float(b >> 16);
                    rc.height = float(b & 0xFFFF);
                }
                p.frames.emplace_back(std::move(name), std::move(list));
            }
            out.packed.push_back(std::move(p));
        }
    }
    // The 22 bytes leave out the path name of version 103 and later, so the same lower bound holds
    // for old and new files. Layers use the same sum.
    int32_t groups = r.count(false, kStr + kStr + kF + kF + 4 + 4, "group");
    if (groups < 0) return false;
    for (int32_t i = 0; i < groups && r.ok(); ++i) {
        ParticleGroupFileRecord g;
        g.name = r.s();
        g.unused = r.s();
        g.x = r.f();
        g.y = r.f();
        g.zOrder = r.i32();
        if (v >= 103) g.pathName = r.s();
        int32_t layers = r.count(false, kStr + kStr + kF + kF + 4 + 4, "layer");
        if (layers < 0) return false;
        for (int32_t k = 0; k < layers && r.ok(); ++k) {
            ParticleLayerFileRecord l;
            l.name = r.s();
            l.unused = r.s();
            l.x = r.f();
            l.y = r.f();
            l.zOrder = r.i32();
            if (v >= 103) l.pathName = r.s();
            if (!readEmitters(r, v, 0, l.emitters)) return false;
            g.layers.push_back(std::move(l));
        }
        out.groups.push_back(std::move(g));
    }
    // 38 bytes is a description before version 101 with five empty strings and no time lines: 10
    // for the strings, 26 for the fixed fields and 2 for the line count.
    int32_t descriptions = r.count(false, 38, "description");
    if (descriptions < 0) return false;
    for (int32_t i = 0; i < descriptions && r.ok(); ++i) {
        ExtendParticleData d;
        if (!readDescription(r, v, d)) return false;
        out.descriptions.push_back(std::move(d));
    }
    if (v >= 101) {
        // This count and those of the later sections are 16-bit, unlike the group and description
        // counts, while the lists inside the elements, such as the pixels, use 32-bit counts.
        int32_t zones = r.count(true, kStr + 2 + 2 + 4, "create zone");
        if (zones < 0) return false;
        for (int32_t i = 0; i < zones && r.ok(); ++i) {
            ParticleCustomCreateZoneData z;
            z.name = r.s();
            z.anchorX = r.i16();
            z.anchorY = r.i16();
            int32_t pixels = r.count(false, 4, "zone pixel");
            if (pixels < 0) return false;
            z.pixels.resize(size_t(pixels));
            for (auto& p : z.pixels) p = r.leU32();
            out.zones.push_back(std::move(z));
        }
    }
    if (v >= 102) {
        int32_t clips = r.count(true, kStr + kStr + 8, "clip texture");
        if (clips < 0) return false;
        for (int32_t i = 0; i < clips && r.ok(); ++i) {
            ParticleClipTextureData c;
            c.name = r.s();
            c.imagePath = r.s();
            c.columns = r.i32();
            c.rows = r.i32();
            out.clips.push_back(std::move(c));
        }
        int32_t dyn = r.count(true, kStr + kStr + 2 + 4, "animated texture");
        if (dyn < 0) return false;
        for (int32_t i = 0; i < dyn && r.ok(); ++i) {
            ParticleDynamicTextrueData d;
            d.name = r.s();
            // The clip name is stored as text and not looked up here, so a name without a matching
            // clip does not fail the load.
            d.clipName = r.s();
            d.playMode = r.i8();
            d.randomStartFrame = r.flag();
            int32_t frames = r.count(false, 4, "animation frame");
            if (frames < 0) return false;
            d.frames.resize(size_t(frames));
            for (auto& f : d.frames) {
                f.frame = r.i16();
                f.steps = r.i16();
            }
            out.dynamicTextures.push_back(std::move(d));
        }
    }
    if (v >= 103) {
        int32_t paths = r.count(true, kStr + 6 * kF + 1 + 4 + 1 + 4, "path");
        if (paths < 0) return false;
        for (int32_t i = 0; i < paths && r.ok(); ++i) {
            PathData p;
            if (!readPath(r, v, p)) return false;
            out.paths.push_back(std::move(p));
        }
    }
    // A loop that stops early may already have stored a half-read element, so the final state
    // decides. Bytes left after the last section are not examined.
    return r.ok();
}

}  // namespace

bool readParticleFile(const uint8_t* data, size_t size, ParticleFileContent& out, std::string& error) {
    out = ParticleFileContent();
    Reader r(data, size);
    if (!readAll(r, out) || !r.ok()) {
        // No stored reason means that no check refused the data and the stream simply ran out.
        // Clearing out afterwards keeps partly filled tables from reaching the caller.
        error = r.error().empty() ? "the file ends early" : r.error();
        out = ParticleFileContent();
        return false;
    }
    error.clear();
    return true;
}

}  // namespace fw
