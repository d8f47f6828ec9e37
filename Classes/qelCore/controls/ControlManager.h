#pragma once
// State of on-screen virtual joysticks and buttons, polled by game code each frame. Widgets report
// touches through setJoyState / setButtonState; Began, Moved and Ended are one-pass pulses applied on
// the GL thread through the main-thread queue, Held and Idle are levels set at once.
//
// Indices are checked everywhere: reports for an index outside the lists are ignored, getters and tests
// for such an index see a fresh resting slot (Idle on, everything else off), and a posted step whose
// control disappeared (the list was re-initialised smaller) does nothing.
#include <map>
#include <vector>

namespace fw {

class ControlManager {
public:
    enum ControlState { Began = 0, Moved = 1, Ended = 2, Held = 3, Idle = 4 };

    struct JoyBaseState {
        bool on = false;
        int angle = 0;     // the stick's direction in whole degrees, stored unchanged
        int strength = 0;  // squared deflection in percent of the squared radius, stored unchanged
    };
    struct ButtonBaseState {
        bool on = false;
    };
    struct JoyControlData {
        JoyControlData();
        std::map<ControlState, JoyBaseState> states;
    };
    struct ButtonControlData {
        ButtonControlData();
        std::map<ControlState, ButtonBaseState> states;
    };

    static ControlManager& getInstance();

    void initJoyControlCount(int count);
    void initButtonControlCount(int count);
    int getJoyControlCount() const { return static_cast<int>(joys_.size()); }
    int getButtonControlCount() const { return static_cast<int>(buttons_.size()); }

    void setJoyState(int index, ControlState state, bool on, int angle, int strength);
    void setButtonState(int index, ControlState state, bool on);

    // The stored state of a control. For an index or state that has no slot, a scratch state (owned by
    // the manager, overwritten by the next such call) is returned: writes to it change nothing.
    JoyBaseState& getJoyState(int index, ControlState state);
    ButtonBaseState& getButtonState(int index, ControlState state);
    bool testJoyState(int index, ControlState state);
    bool testButtonState(int index, ControlState state);

    void setActivate(bool on);
    bool isActive() const { return active_; }
    void reset();

private:
    ControlManager() = default;
    JoyBaseState* joySlot(int index, ControlState state);
    ButtonBaseState* buttonSlot(int index, ControlState state);

    bool active_ = true;
    std::vector<JoyControlData> joys_;
    std::vector<ButtonControlData> buttons_;
    JoyBaseState scratchJoy_;
    ButtonBaseState scratchButton_;
};

}  // namespace fw
