#pragma once
// The records of the extended particle file "ParticleEx/particle.bin": emitter descriptions with their
// time lines and events, the editor tree of groups, layers and emitters, create zones, clip and animated
// textures, packed images and motion paths. Plain data; the manager owns every record for the whole run.
//
// Name paths join group, layer and emitter names with one backslash: "group\layer\emitter\child".
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

class ParticleSystemExtend;

namespace fw {

// One event of an emitter's cycle, a particle's life or a path point. The id is stored as a float that
// holds an integer: the key of the manager's event handlers (0 sound, 1 spawn a group).
struct EventData {
    float id = 0.f;
    float trigger = 0.f;  // percent of the cycle or of the life; 0 for path points
    std::string text1;
    int32_t value = 0;
    float value2 = 0.f;
    std::string text2;
};

// Standard easing curves of motion paths.
enum class EaseType : int32_t {
    None = 0,
    BackIn, BackInOut, BackOut,
    BounceIn, BounceInOut, BounceOut,
    CircleIn, CircleInOut, CircleOut,
    CubicIn, CubicInOut, CubicOut,
    ElasticIn, ElasticInOut, ElasticOut,
    ExponentialIn, ExponentialInOut, ExponentialOut,
    QuadraticIn, QuadraticInOut, QuadraticOut,
    QuarticIn, QuarticInOut, QuarticOut,
    QuinticIn, QuinticInOut, QuinticOut,
    SineIn, SineInOut, SineOut,
};

// One step of a motion path: a move with optional rotation, scaling and skewing over the same time.
struct PathPointData {
    int32_t moveKind = 0;  // 0 straight, 1 cubic Bezier, other: no move
    float duration = 0.f, durationVar = 0.f;
    int32_t moveEase = 0;
    engine::Vec3 target, targetVar;
    engine::Vec3 control1, control1Var, control2, control2Var;
    bool rotateRelative = false, rotateOn = false;
    int32_t rotateEase = 0;
    engine::Vec3 rotation, rotationVar;
    bool scaleRelative = false, scaleOn = false;
    int32_t scaleEase = 0;
    engine::Vec3 scale, scaleVar;
    bool skewRelative = false, skewOn = false;
    int32_t skewEase = 0;
    float skewX = 0.f, skewY = 0.f, skewVarX = 0.f, skewVarY = 0.f;
    std::vector<EventData> events;
};

struct PathData {
    std::string name;
    bool loopForever = false;
    int32_t repeatCount = 0;
    bool newRandomEachRepeat = false;
    engine::Vec3 startOffset, startVar;
    int32_t pathEase = 0;
    std::vector<PathPointData> points;

    // Replaces the points with those of an editor text: points split on "|", fields on "&" (48 per point,
    // the last one the events split on "#", five pieces an event). Points of another field count are skipped.
    void parseStringToPathPointData(const std::string& text);
};

struct ParticleCustomCreateZoneData {
    std::string name;
    float anchorX = 0.f, anchorY = 0.f;
    std::vector<uint32_t> pixels;  // column << 16 | row
};

struct ParticleClipTextureData {
    std::string name;
    std::string imagePath;
    int32_t columns = 0, rows = 0;
};

struct ParticleDynamicSequenceData {
    int32_t frame = 0;
    int32_t steps = 0;
};

// An animated texture: frames of a clip texture's grid, each shown for a number of frame steps.
struct ParticleDynamicTextrueData {
    std::string name;
    int32_t playMode = 0;  // 0 loop, 1 once, other: the first frame stays
    bool randomStartFrame = false;
    std::string clipName;
    std::vector<ParticleDynamicSequenceData> frames;
};

struct PackedRect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
};

// A packed image: one picture holding named frames, each a list of pixel rectangles.
struct PackedInfo {
    std::string name;
    std::string imagePath;
    std::map<std::string, std::vector<PackedRect>> frames;
};

class ExtendParticleData {
public:
    enum TimeLineType : int32_t {
        EmissionCount = 0, Life, LifeVar, Angle, AngleVar, GravityX, GravityY, Speed, SpeedVar, SpeedScale,
        ZoneWidth, ZoneHeight, RadialAccel, RadialAccelVar, TangentialAccel, TangentialAccelVar,
        RadialAccelScale, TangentialAccelScale, StartRadius, StartRadiusVar, EndRadius, EndRadiusVar,
        RotatePerSecond, RotatePerSecondVar, StartSize, StartSizeVar, EndSize, EndSizeVar, SizeScale,
        StartWidth, StartWidthVar, EndWidth, EndWidthVar, WidthScale, StartHeight, StartHeightVar, EndHeight,
        EndHeightVar, HeightScale, StartSpin, StartSpinVar, EndSpin, EndSpinVar,
        StartColorR, StartColorG, StartColorB, StartColorA, StartColorVarR, StartColorVarG, StartColorVarB,
        StartColorVarA, EndColorR, EndColorG, EndColorB, EndColorA, EndColorVarR, EndColorVarG, EndColorVarB,
        EndColorVarA, BaseRotation, BaseRotationVar, AlphaOverLife, SpreadHalfAngle, SpreadJitter,
        DirectionTurn, BurstInterval,
        TimeLineTypeCount  // 66
    };

    struct TimeLinePropertyData {
        float x = 0.f;  // percent 0..100 of the span read over
        float y = 0.f;  // value
    };
    struct TimeLine {
        std::vector<TimeLinePropertyData> points;
        float extra1 = 0.f, extra2 = 0.f;  // stored after the type in the file; not read by the runtime
    };

    // A read cursor over one time line: remembers the segment of the last read, so reads that move
    // forward inside one segment cost a constant-time check.
    struct TimeLineChecker {
        int32_t lastIndex = -1;
        const TimeLine* line = nullptr;
        // The value at time t of a span (percent = t * 100 / span). No line: 0. A zero span reads the
        // last point. Past the last point the last segment is extended.
        float getTimeLineValue(float t, float span) {
            // One segment (the common case) is read without a search.
            if (line && line->points.size() == 2 && span > 0.f && t >= 0.f && span < 3.0e38f) {
                const TimeLinePropertyData& a = line->points[0];
                const TimeLinePropertyData& b = line->points[1];
                const float p = t * 100.f / span;
                const float w = b.x - a.x;
                if (a.y == b.y) return a.y;
                if (p >= a.x && w > 0.f && p < 3.0e38f) return a.y + (b.y - a.y) * (p - a.x) / w;
            }
            return searchValue(t, span);
        }
        float searchValue(float t, float span);
    };

    // Null when the description has no time line of that type.
    const TimeLine* getTimeLineByType(int32_t type) const;

    int32_t emitterMode = 0;
    int32_t createZoneShape = 0;
    int32_t positionType = 0;
    int32_t colorChangeMode = 0;
    bool createOnZoneEdge = false;
    bool sameStartColor = false;
    bool sameStartSize = false;
    bool keepStartSize = false;
    bool childTakesAngle = false;
    bool childTakesSpeed = false;
    bool childTakesColor = false;
    bool spreadAngle = false;
    float duration = 1.f;
    bool loopForever = true;
    bool rotationIsDir = false;
    bool separateSizeXY = false;
    bool autoRemoveOnFinish = false;
    bool continuousEmission = true;
    int32_t loopCount = 1;
    int32_t totalParticles = 20;
    std::string emitterName;
    std::string editorName;
    uint32_t blendSrc = 1, blendDst = 0x0303;
    std::string textureName;
    std::string packedDataName;
    std::string deathEffectName;
    std::string customCreateZoneName;
    std::string dynamicTextureName;
    std::string pathName;
    std::map<int32_t, TimeLine> timeLines;
    std::vector<EventData> emitterEvents;
    std::vector<EventData> particleEvents;
};

class ParticleGroup;
class ParticleLayer;

// Editor tree: what an effect is made of.
struct ParticleEmitterEditorData {
    std::string name;
    std::string namePath;
    std::string pathName;
    int32_t zOrder = 0;
    float x = 0.f, y = 0.f;
    std::map<std::string, ParticleEmitterEditorData> children;

    // top: builds the emitter system of this record (bound to its description) and records its nested
    // emitters in childTable (name path -> z order); a child record only records itself and its children.
    ParticleSystemExtend* createParticleEmitter(std::map<std::string, int32_t>& childTable, ParticleGroup* group,
                                                bool top) const;
};

struct ParticleLayerEditorData {
    std::string name;
    std::string namePath;
    std::string pathName;
    float x = 0.f, y = 0.f;
    int32_t zOrder = 0;
    std::map<std::string, ParticleEmitterEditorData> emitters;

    ParticleLayer* createParticleLayer(const std::string& groupName, ParticleGroup* group) const;
};

struct ParticleGroupEditorData {
    std::string name;
    std::string pathName;
    float x = 0.f, y = 0.f;
    int32_t zOrder = 0;
    std::map<std::string, ParticleLayerEditorData> layers;

    // A new autoreleased group at the editor position, not yet added to a parent.
    ParticleGroup* createParticleGroup() const;
    // The same at a given position; only the removal bookkeeping is wired (its finish never reports).
    ParticleGroup* createParticleGroup(const engine::Vec2& position) const;
};

}  // namespace fw
