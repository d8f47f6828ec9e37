#pragma once
// What an animation player shows: the editor animation number, the action to play and how to play it.
// Editor data hold animations as two-number cells (animation number, action); the runtime tables turn them
// into an AnimationID with AnimationID::fromPair.
#include <vector>

namespace fw {

// How the action runs: 0 loop, 1 play once and hold the last sequence, 2 finished.
enum AniPlayState : int { ANI_PLAY_LOOP = 0, ANI_PLAY_ONCE = 1, ANI_PLAY_FINISHED = 2 };
// Direction: 0 forward, 1 backward.
enum AniPlayType : int { ANI_PLAY_FORWARD = 0, ANI_PLAY_BACKWARD = 1 };

struct AnimationID {
    int aniID = -1;       // index into the scene configuration's animation file names; -1 none
    int actionID = -1;    // action to play; -1 none
    int sequenceID = 0;   // sequence inside the action
    bool selfUpdate = true;
    AniPlayState playState = ANI_PLAY_LOOP;
    AniPlayType playType = ANI_PLAY_FORWARD;

    AnimationID() = default;
    AnimationID(int ani, int action, int sequence = 0, bool self = true, AniPlayState state = ANI_PLAY_LOOP,
                AniPlayType type = ANI_PLAY_FORWARD)
        : aniID(ani), actionID(action), sequenceID(sequence), selfUpdate(self), playState(state), playType(type) {}

    // A cell of exactly two numbers is (animation, action); anything else is no animation (-1, -1).
    static AnimationID fromPair(const std::vector<int>& cell) {
        if (cell.size() == 2) return AnimationID(cell[0], cell[1]);
        return AnimationID();
    }
    // Whether the identifier names an animation (the common form tools skip a switch when it does not).
    bool isValid() const { return aniID >= 0 && actionID >= 0; }

    bool operator==(const AnimationID& o) const {
        return aniID == o.aniID && actionID == o.actionID && sequenceID == o.sequenceID &&
               selfUpdate == o.selfUpdate && playState == o.playState && playType == o.playType;
    }
    bool operator!=(const AnimationID& o) const { return !(*this == o); }
};

}  // namespace fw
