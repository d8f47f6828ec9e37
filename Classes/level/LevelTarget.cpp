/*
 * Decides whether a collected kind advances a goal and keeps that goal's counter.
 */
#include "level/LevelTarget.h"

#include "level/LevelRuntime.h"

// Types 1 to 6 take any coloured kind of that colour; 132, 133, 134 and 306 take a range. An
// unlisted type counts nothing.
bool LevelTarget::counts(int32_t t, CandyAndTargetID k) {
    using namespace candy;
    if (inRange(t, 1, 6)) return isColoredKind(k) && colorOf(k) == t;
    switch (t) {
        case 20: case 30: case 40: case 80: case 90: case 100: case 130: case 151: return k == t;
        case 132: return inRange(k, 50, 55);
        case 133: return inRange(k, 60, 65);
        case 134: return inRange(k, 70, 75);
        case 306: return inRange(k, 300, 305);
        case 410: return k == 410;
        default: return false;
    }
}

void LevelTarget::accept(CandyAndTargetID kind) {
    if (type == candy::kScoreTarget) {
        collected = LevelRuntime::get().currentScore();
        return;
    }
    if (counts(type, kind)) ++collected;
}
