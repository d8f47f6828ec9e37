// A level's goals: the target as the file names it, and the counter the running level keeps.
#pragma once

#include <cstdint>

#include "level/CandyAndTargetID.h"

struct Target {
    int32_t type = 0;   // target kind after the file-code remap
    int32_t count = 0;  // number required
};

struct LevelTarget {
    int32_t type = 0;
    int32_t required = 0;
    int32_t collected = 0;

    LevelTarget() = default;
    explicit LevelTarget(const Target& t) : type(t.type), required(t.count) {}

    // Counts one collected object of the given kind when it counts for this target; the score
    // goal (131) instead takes the running level's current score.
    void accept(CandyAndTargetID kind);
    // True when a collected object of that kind counts for a target of that type.
    static bool counts(int32_t targetType, CandyAndTargetID kind);
    bool isDone() const { return collected >= required; }
};
