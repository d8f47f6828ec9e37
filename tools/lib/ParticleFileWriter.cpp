/*
 * Turns particle and flyer content held in memory into binary layouts on an OutputStream. Fields
 * go out one after another with no tags between them, so the order of the calls is the format
 * itself, and the version decides which fields exist. Both public functions wrap the stream in a
 * Writer, whose typed methods check a value, write it and note a failure without stopping. The
 * result is therefore known only at the end, when ok() is read, and after false the bytes already
 * in the stream must not be used.
 */
#include "ParticleFileWriter.h"

#include "engine/base/Fail.h"

namespace tools {

namespace {

// Refers to the stream, which must outlive it, and owns the error text; an empty text means that
// nothing has failed so far. A failing check does not end the writing, so callers need no test
// after each field.
class Writer {
public:
    explicit Writer(OutputStream& out) : out_(out) {}
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Where a failure keeps its reason: only the first one is kept.
    std::string* keep() { return error_.empty() ? &error_ : nullptr; }
    // The value is checked while still 32 bits wide, since the cast alone would turn 200 into -56
    // without a sign of trouble.
    void i8(int32_t v, const char* what) {
        if (v < -128 || v > 127)
            GD_FAIL_KEEP("particle writer", keep(), "%s %d does not fit a byte", what, v);
        out_.WriteInt8(static_cast<int8_t>(v));
    }
    void flag(bool v) { out_.WriteBool(v); }
    // Takes 64 bits so that a wider source, such as a zone anchor, is compared before it is cut to
    // 16.
    void i16(int64_t v, const char* what) {
        if (v < -32768 || v > 32767)
            GD_FAIL_KEEP("particle writer", keep(), "%s %ld does not fit 16 bits", what, v);
        out_.WriteJInt16(static_cast<int16_t>(v));
    }
    void i32(int32_t v) { out_.WriteJInt32(v); }
    void u16(uint32_t v, const char* what) {
        if (v > 0xFFFF) GD_FAIL_KEEP("particle writer", keep(), "%s %d does not fit 16 bits", what, v);
        out_.WriteJUInt16(static_cast<uint16_t>(v));
    }
    void count32(size_t n, const char* what) {
        if (n > 0x7FFFFFFF) GD_FAIL_KEEP("particle writer", keep(), "too many %s", what);
        out_.WriteJInt32(static_cast<int32_t>(n));
    }
    // The count is stored signed, so it ends at 32767; 32768 entries would go out as -32768.
    void count16(size_t n, const char* what) {
        if (n > 0x7FFF) GD_FAIL_KEEP("particle writer", keep(), "more than 32767 %s", what);
        out_.WriteJInt16(static_cast<int16_t>(n));
    }
    // Judging the value is left to WriteJFloat, whose false result is the only sign that v could
    // not be stored.
    void f(float v, const char* what) {
        if (!out_.WriteJFloat(v))
            GD_FAIL_KEEP("particle writer", keep(), "%s: %g cannot be stored as a decimal", what, v);
    }
    void s(const std::string& v, const char* what) {
        if (!out_.WriteStringUTF8(v))
            GD_FAIL_KEEP("particle writer", keep(), "%s is longer than 32767 bytes", what);
    }
    // Puts the low byte first: 0x00030005 becomes 05 00 03 00. Zone pixels and path event values
    // use it in place of WriteJInt32.
    void leU32(uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        out_.WriteBytes(b, 4);
    }
    void vec3(const engine::Vec3& v, const char* what) {
        f(v.x, what);
        f(v.y, what);
        f(v.z, what);
    }

private:
    OutputStream& out_;
    std::string error_;
};

// The layout of emitter and particle events only. Path events have their own in writePath, so the
// two must not be merged. The id is a float in memory and goes out as an integer.
void writeEvent(Writer& w, const fw::EventData& e) {
    w.i32(static_cast<int32_t>(e.id));
    w.f(e.trigger, "event percent");
    w.s(e.text1, "event text");
    w.i32(e.value);
    w.f(e.value2, "event value");
    w.s(e.text2, "event text");
}

// Writes the tree depth first: each emitter is followed at once by the count and records of its
// children, and one without children still writes a 0 that ends its branch. For A with a child B,
// then C, the order is 2, A, 1, B, 0, C, 0.
void writeEmitters(Writer& w, int v, const std::vector<fw::ParticleEmitterFileRecord>& list) {
    w.count32(list.size(), "emitters");
    for (const auto& e : list) {
        w.s(e.name, "emitter name");
        w.f(e.x, "emitter x");
        w.f(e.y, "emitter y");
        w.i32(e.zOrder);
        if (v >= 103) w.s(e.pathName, "emitter path");
        writeEmitters(w, v, e.children);
    }
}

// Each test on v stands at the exact place of its fields in the layout. Members that a low version
// has no room for raise no error: with v 100, a zone name or events in d are simply not written.
void writeDescription(Writer& w, int v, const fw::ExtendParticleData& d) {
    w.s(d.emitterName, "emitter name");
    w.s(d.editorName, "editor name");
    w.s(d.pathName, "path name");
    w.s(d.textureName, "texture name");
    if (v >= 106) w.s(d.packedDataName, "packed name");
    w.s(d.deathEffectName, "death effect");
    if (v >= 101) w.s(d.customCreateZoneName, "zone name");
    w.flag(d.rotationIsDir);
    w.flag(d.loopForever);
    w.i8(d.emitterMode, "emitter mode");
    w.i8(d.positionType, "position type");
    w.i32(d.totalParticles);
    w.f(d.duration, "duration");
    w.i32(d.loopCount);
    w.i8(d.createZoneShape, "zone shape");
    w.flag(d.createOnZoneEdge);
    w.flag(d.autoRemoveOnFinish);
    w.flag(d.separateSizeXY);
    w.u16(d.blendSrc, "blend source");
    w.u16(d.blendDst, "blend destination");
    w.flag(d.continuousEmission);
    if (v >= 101) w.i8(d.colorChangeMode, "colour mode");
    // Comes before the block for 102 although its version is higher, as the order follows the
    // layout and not the version numbers.
    if (v >= 105) {
        w.flag(d.sameStartColor);
        w.flag(d.sameStartSize);
        w.flag(d.keepStartSize);
        w.flag(d.spreadAngle);
        w.flag(d.childTakesAngle);
        w.flag(d.childTakesSpeed);
        w.flag(d.childTakesColor);
    }
    if (v >= 102) {
        w.s(d.dynamicTextureName, "animated texture name");
        w.count32(d.emitterEvents.size(), "emitter events");
        for (const auto& e : d.emitterEvents) writeEvent(w, e);
        w.count32(d.particleEvents.size(), "particle events");
        for (const auto& e : d.particleEvents) writeEvent(w, e);
    }
    // The lines are keyed by type, so a type occurs once at most. Each one carries both extras and
    // its own count of points, even when these are 0.
    w.count16(d.timeLines.size(), "time lines");
    for (const auto& line : d.timeLines) {
        w.i16(line.first, "time line type");
        w.f(line.second.extra1, "time line value");
        w.f(line.second.extra2, "time line value");
        w.count32(line.second.points.size(), "time line points");
        for (const auto& p : line.second.points) {
            w.f(p.x, "time line percent");
            w.f(p.y, "time line value");
        }
    }
}

// Every point carries its move, rotate, scale and skew fields in full; rotateOn, scaleOn and
// skewOn are written as data and do not decide whether the fields after them exist.
void writePath(Writer& w, int v, const fw::PathData& p) {
    w.s(p.name, "path name");
    w.vec3(p.startOffset, "path start");
    w.vec3(p.startVar, "path start variance");
    w.flag(p.loopForever);
    w.i32(p.repeatCount);
    w.i8(p.pathEase, "path ease");
    if (v >= 104) w.flag(p.newRandomEachRepeat);
    w.count32(p.points.size(), "path points");
    for (const auto& q : p.points) {
        w.i8(q.moveKind, "move kind");
        w.f(q.duration, "duration");
        w.f(q.durationVar, "duration variance");
        w.i8(q.moveEase, "move ease");
        w.vec3(q.target, "target");
        w.vec3(q.targetVar, "target variance");
        w.vec3(q.control1, "control point");
        w.vec3(q.control1Var, "control point variance");
        w.vec3(q.control2, "control point");
        w.vec3(q.control2Var, "control point variance");
        w.flag(q.rotateRelative);
        w.flag(q.rotateOn);
        w.i8(q.rotateEase, "rotate ease");
        w.vec3(q.rotation, "rotation");
        w.vec3(q.rotationVar, "rotation variance");
        w.flag(q.scaleRelative);
        w.flag(q.scaleOn);
        w.i8(q.scaleEase, "scale ease");
        w.vec3(q.scale, "scale");
        w.vec3(q.scaleVar, "scale variance");
        w.flag(q.skewRelative);
        w.flag(q.skewOn);
        w.i8(q.skewEase, "skew ease");
        w.f(q.skewX, "skew");
        w.f(q.skewY, "skew");
        w.f(q.skewVarX, "skew variance");
        w.f(q.skewVarY, "skew variance");
        w.count16(q.events.size(), "path events");
        // Unlike writeEvent, this layout has no trigger, puts text1 before the value and writes
        // the value low byte first. The cast keeps the bits of a negative value, so -2 becomes FE
        // FF FF FF.
        for (const auto& e : q.events) {
            w.i32(static_cast<int32_t>(e.id));
            w.s(e.text1, "event text");
            w.leU32(static_cast<uint32_t>(e.value));
            w.f(e.value2, "event value");
            w.s(e.text2, "event text");
        }
    }
}

}  // namespace

// A version out of range is noted, and writing still runs to the end. error may be null and is set
// only on failure, so its text means nothing after true.
bool writeParticleFile(const fw::ParticleFileContent& c, OutputStream& out, std::string* error) {
    Writer w(out);
    const int v = c.version;
    if (v < fw::ParticleFileLimits::kMinVersion || v > fw::ParticleFileLimits::kMaxVersion)
        GD_FAIL_KEEP("particle writer", w.keep(), "version %d is not 100..106", v);
    w.i16(v, "version");
    if (v >= 105) w.s(c.contentName, "content name");
    if (v >= 106) {
        w.count32(c.packed.size(), "packed images");
        for (const auto& p : c.packed) {
            w.s(p.name, "packed name");
            w.s(p.imagePath, "packed image");
            w.count32(p.frames.size(), "packed frames");
            for (const auto& f : p.frames) {
                w.s(f.first, "frame name");
                w.count32(f.second.size(), "rectangles");
                for (const auto& r : f.second) {
                    // The casts drop the fraction, so comparing back as float shows whether the
                    // number was whole: 12.5 becomes 12, which differs. x and width are signed
                    // while y and height are unsigned, to suit the packing below.
                    const int32_t x = int32_t(r.x), y = int32_t(r.y), wd = int32_t(r.width), h = int32_t(r.height);
                    if (float(x) != r.x || float(y) != r.y || float(wd) != r.width || float(h) != r.height ||
                        x < -32768 || x > 32767 || wd < -32768 || wd > 32767 || y < 0 || y > 0xFFFF || h < 0 ||
                        h > 0xFFFF)
                        GD_FAIL_KEEP("particle writer", w.keep(),
                                     "packed rectangle of \"%s\" is not whole pixels within 16 bits",
                                     f.first.c_str());
                    // x fills the high half and y the low half: 3 and 5 give 0x00030005, -1 and 5
                    // give 0xFFFF0005. y must not be negative, as its sign bits would overwrite x.
                    w.i32(int32_t((uint32_t(x) << 16) | uint32_t(y)));
                    w.i32(int32_t((uint32_t(wd) << 16) | uint32_t(h)));
                }
            }
        }
    }
    w.count32(c.groups.size(), "groups");
    for (const auto& g : c.groups) {
        w.s(g.name, "group name");
        w.s(g.unused, "group note");
        w.f(g.x, "group x");
        w.f(g.y, "group y");
        w.i32(g.zOrder);
        if (v >= 103) w.s(g.pathName, "group path");
        w.count32(g.layers.size(), "layers");
        for (const auto& l : g.layers) {
            w.s(l.name, "layer name");
            w.s(l.unused, "layer note");
            w.f(l.x, "layer x");
            w.f(l.y, "layer y");
            w.i32(l.zOrder);
            if (v >= 103) w.s(l.pathName, "layer path");
            writeEmitters(w, v, l.emitters);
        }
    }
    w.count32(c.descriptions.size(), "descriptions");
    for (const auto& d : c.descriptions) writeDescription(w, v, d);
    if (v >= 101) {
        w.count16(c.zones.size(), "create zones");
        for (const auto& z : c.zones) {
            w.s(z.name, "zone name");
            w.i16(int64_t(z.anchorX), "zone anchor");
            w.i16(int64_t(z.anchorY), "zone anchor");
            // The anchors written above have already lost their fraction, 1.5 going out as 1; this
            // test makes the result false in that case.
            if (float(int64_t(z.anchorX)) != z.anchorX || float(int64_t(z.anchorY)) != z.anchorY)
                GD_FAIL_KEEP("particle writer", w.keep(), "zone \"%s\": anchors are whole pixels",
                             z.name.c_str());
            w.count32(z.pixels.size(), "zone pixels");
            for (uint32_t p : z.pixels) w.leU32(p);
        }
    }
    if (v >= 102) {
        w.count16(c.clips.size(), "clip textures");
        for (const auto& k : c.clips) {
            w.s(k.name, "clip name");
            w.s(k.imagePath, "clip image");
            w.i32(k.columns);
            w.i32(k.rows);
        }
        w.count16(c.dynamicTextures.size(), "animated textures");
        for (const auto& d : c.dynamicTextures) {
            w.s(d.name, "animated texture name");
            w.s(d.clipName, "clip name");
            w.i8(d.playMode, "play mode");
            w.flag(d.randomStartFrame);
            w.count32(d.frames.size(), "animation frames");
            for (const auto& f : d.frames) {
                w.i16(f.frame, "frame number");
                w.i16(f.steps, "frame steps");
            }
        }
    }
    if (v >= 103) {
        w.count16(c.paths.size(), "paths");
        for (const auto& p : c.paths) writePath(w, v, p);
    }
    if (!w.ok() && error) *error = w.error();
    return w.ok();
}

bool writeFlyerFile(const FlyerFile& file, OutputStream& out, std::string* error) {
    Writer w(out);
    w.count16(file.headerGroups.size(), "header groups");
    for (const auto& g : file.headerGroups) {
        // The count below is in triples, so six values give 2. Seven would give 2 as well and
        // shift all that follows by one value.
        if (g.size() % 3 != 0)
            GD_FAIL_KEEP("particle writer", w.keep(), "a header group holds whole triples");
        w.count16(g.size() / 3, "header triples");
        for (int16_t v : g) w.i16(v, "header value");
    }
    w.count16(file.rows.size(), "rows");
    for (const auto& row : file.rows) {
        w.count16(row.size(), "units");
        for (const auto& u : row) {
            if (u.values.size() != 17)
                GD_FAIL_KEEP("particle writer", w.keep(), "unit \"%s\" needs 17 values", u.name.c_str());
            // The first value stands before the name and the other sixteen after it. As writing
            // goes on after a unit of the wrong length, each index is checked and a missing value
            // goes out as 0.
            w.i16(u.values.empty() ? 0 : u.values[0], "unit value");
            w.s(u.name, "unit name");
            for (size_t k = 1; k < 17; ++k) w.i16(k < u.values.size() ? u.values[k] : 0, "unit value");
        }
    }
    if (!w.ok() && error) *error = w.error();
    return w.ok();
}

}  // namespace tools
