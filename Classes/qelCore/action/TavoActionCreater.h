#pragma once
// The meaning of every action type of "gameaction.bin": init() registers one builder for each of the
// type numbers 0 to 63 with fw::TavoActionDataManager. A builder reads its node's slots from the manager's
// pools and makes one engine action:
//    0 sequence of the children          1 spawn of the children        2 repeat-forever of child 0
//    3 repeat child 0 (int 0) times      4/5 move to/by                 6/7 scale to/by
//    8/9 rotate to/by (3-D angles)       10/11 skew to/by               12/13 jump to/by
//    14/15 cubic Bezier to/by            16/17 fade in/out              18 fade to   19/20 tint to/by
//    21 blink   22 delay   23 orbit camera   24/25 cardinal spline to/by   26/27 Catmull-Rom to/by
//    28..42 eases of child 0: 28 + 3 x family + variant (in, out, in-out) for the families bounce,
//           back, elastic (period 0.3), exponential, sine
//    43 call the creator's callFuncHandler (int 0)   44 run action (int 0) on the target
//    45 close a main form   46 make a main form current   47 close the target's pop-up (or the top one)
//    48 run the out action of the target's pop-up (or the top one)   49 open a pop-up   50 hide   51 show
//    52 play a sound (string 0) when visible   53 remove the target   54 close the named pop-up
//    55 run the out action of the named pop-up   56 play (or, empty, stop) the music when visible
//    57 switch the widget's user touch   58 run an action on an element of a form   59 local z order
//    60 play an animation once on the target   61 add a particle group to the target
//    62 shader float uniform change   63 shader vec4 uniform set
// Slots are read when the action is built; instant calls copy them and act when they fire.
//
// Seams: the form actions reach the UI manager through UIActionHost (setUIHost), which the UI manager
// installs; without it they do nothing and log a warning (once per action type until a host is installed
// again). The animation action plays through fw::AniPlayer and the particle action through the particle
// groups of "ParticleEx/particle.bin" (setAniPlayerCreator / setParticleGroupCreator replace them, for tests).
#include <cstdint>
#include <functional>
#include <string>

#include "qelCore/action/UIActionHost.h"

namespace engine {
class Node;
}

namespace fw {

class TavoActionCreater {
public:
    static constexpr int kTypeCount = 64;

    // Makes a player of the named animation that plays `action` once and holds its last frame (sequence 0,
    // updating itself, forward) and calls onPlayOver (with the player) once when the action ends; returns
    // the autoreleased player node, or null when it cannot be built. Empty: fw::AniPlayer.
    using AniPlayerCreator = std::function<engine::Node*(const std::string& name, int action,
                                                         std::function<void(engine::Node*)> onPlayOver)>;
    // Makes the named particle group (autoreleased), or null when there is none of that name.
    using ParticleGroupCreator = std::function<engine::Node*(const std::string& name)>;

    static TavoActionCreater& getInstance();

    // Registers the builders of types 0..63 with the action data manager.
    void init();

    // Type 43 calls it with its value; empty (nothing happens) until someone assigns it.
    std::function<void(int)> callFuncHandler;

    void setUIHost(UIActionHost* host) {
        uiHost_ = host;
        warned_ = 0;
    }
    UIActionHost* getUIHost() const { return uiHost_; }
    void setAniPlayerCreator(AniPlayerCreator creator) {
        aniPlayerCreator_ = std::move(creator);
        warned_ = 0;
    }
    const AniPlayerCreator& getAniPlayerCreator() const { return aniPlayerCreator_; }
    void setParticleGroupCreator(ParticleGroupCreator creator) {
        particleGroupCreator_ = std::move(creator);
        warned_ = 0;
    }
    const ParticleGroupCreator& getParticleGroupCreator() const { return particleGroupCreator_; }

    // True the first time a type asks since the last hook change (the caller then logs that its hook is
    // missing).
    bool firstMissingHook(int type) {
        const uint64_t bit = uint64_t(1) << (type & 63);
        const bool first = (warned_ & bit) == 0;
        warned_ |= bit;
        return first;
    }

private:
    TavoActionCreater() = default;
    ~TavoActionCreater() = default;
    TavoActionCreater(const TavoActionCreater&) = delete;
    TavoActionCreater& operator=(const TavoActionCreater&) = delete;

    UIActionHost* uiHost_ = nullptr;
    AniPlayerCreator aniPlayerCreator_;
    ParticleGroupCreator particleGroupCreator_;
    uint64_t warned_ = 0;  // action types that reported a missing hook
};

// The program state that the shader actions change on a node: a widget's base program state (through the
// UI host), a sprite's or nine-slice sprite's own; null for other nodes and for null.
engine::GLProgramState* actionProgramStateOf(engine::Node* node);

}  // namespace fw
