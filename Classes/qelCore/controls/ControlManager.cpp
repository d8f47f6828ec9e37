/*
 * Keeps one slot per control and state and turns reports into values that can be polled. Switching
 * on Began, Moved or Ended takes two queued steps, the first setting the slot and the second
 * clearing it, while Held is written in the call itself. Each queued step looks its slot up again
 * by index, since the lists may have been rebuilt in between. The init calls must come first, as
 * reports are dropped while a list is empty.
 */
#include "qelCore/controls/ControlManager.h"

#include "engine/base/MainThreadQueue.h"

namespace fw {

// Fills every state up front. The loop counts on Began to Held being 0 to 3; Idle is set apart
// because a stick at rest reads as on there.
ControlManager::JoyControlData::JoyControlData() {
    for (int s = Began; s <= Held; ++s) states[static_cast<ControlState>(s)] = JoyBaseState{};
    states[Idle] = JoyBaseState{true, 0, 0};
}

ControlManager::ButtonControlData::ButtonControlData() {
    for (int s = Began; s <= Held; ++s) states[static_cast<ControlState>(s)] = ButtonBaseState{};
    states[Idle] = ButtonBaseState{true};
}

ControlManager& ControlManager::getInstance() {
    static ControlManager instance;
    return instance;
}

// Replaces the whole list, so the states of existing sticks are lost; a count of zero or less
// leaves it empty.
void ControlManager::initJoyControlCount(int count) {
    joys_.assign(count > 0 ? static_cast<size_t>(count) : 0, JoyControlData());
}

void ControlManager::initButtonControlCount(int count) {
    buttons_.assign(count > 0 ? static_cast<size_t>(count) : 0, ButtonControlData());
}

ControlManager::JoyBaseState* ControlManager::joySlot(int index, ControlState state) {
    if (index < 0 || static_cast<size_t>(index) >= joys_.size()) return nullptr;
    return &joys_[static_cast<size_t>(index)].states[state];
}

ControlManager::ButtonBaseState* ControlManager::buttonSlot(int index, ControlState state) {
    if (index < 0 || static_cast<size_t>(index) >= buttons_.size()) return nullptr;
    return &buttons_[static_cast<size_t>(index)].states[state];
}

// A report for Idle matches neither branch and changes nothing, and the other reports leave a
// stick's Idle slot as it is.
void ControlManager::setJoyState(int index, ControlState state, bool on, int angle, int strength) {
    if (!active_ || !joySlot(index, Idle)) return;
    if (state == Began || state == Moved || state == Ended) {
        engine::runOnMainThread([this, index, state, on, angle, strength] {
            JoyBaseState* slot = joySlot(index, state);
            if (!slot) return;
            *slot = JoyBaseState{on, angle, strength};
            // Only a pulse that was switched on needs the second step, which wipes angle and
            // strength too.
            if (on) {
                engine::runOnMainThread([this, index, state] {
                    if (JoyBaseState* s = joySlot(index, state)) *s = JoyBaseState{};
                });
            }
        });
    } else if (state == Held) {
        *joySlot(index, Held) = JoyBaseState{on, angle, strength};
    }
}

void ControlManager::setButtonState(int index, ControlState state, bool on) {
    if (!active_ || !buttonSlot(index, Idle)) return;
    if (state == Began || state == Moved || state == Ended) {
        engine::runOnMainThread([this, index, state, on] {
            ButtonBaseState* slot = buttonSlot(index, state);
            if (!slot) return;
            slot->on = on;
            if (!on) return;
            // A button leaves rest with any pulse; among the pulses only Ended brings Idle back,
            // so it stays off after Began.
            buttonSlot(index, Idle)->on = false;
            engine::runOnMainThread([this, index, state] {
                if (!buttonSlot(index, Idle)) return;
                // The release is completed one step after Ended went on, so a poll between the two
                // steps can still see Held beside Ended.
                if (state == Ended) {
                    buttonSlot(index, Held)->on = false;
                    buttonSlot(index, Idle)->on = true;
                }
                buttonSlot(index, state)->on = false;
            });
        });
    } else if (state == Held) {
        buttonSlot(index, Held)->on = on;
        if (on) buttonSlot(index, Idle)->on = false;
    }
}

ControlManager::JoyBaseState& ControlManager::getJoyState(int index, ControlState state) {
    if (JoyBaseState* s = joySlot(index, state)) return *s;
    // Rebuilt at each such call, so that what a caller wrote into it earlier does not show up
    // here.
    scratchJoy_ = JoyBaseState{state == Idle, 0, 0};
    return scratchJoy_;
}

ControlManager::ButtonBaseState& ControlManager::getButtonState(int index, ControlState state) {
    if (ButtonBaseState* s = buttonSlot(index, state)) return *s;
    scratchButton_ = ButtonBaseState{state == Idle};
    return scratchButton_;
}

bool ControlManager::testJoyState(int index, ControlState state) {
    return getJoyState(index, state).on;
}
bool ControlManager::testButtonState(int index, ControlState state) {
    return getButtonState(index, state).on;
}

void ControlManager::setActivate(bool on) {
    active_ = on;
    if (!on) reset();
}

// Only the on flags are put back; a stick's stored angle and strength stay.
void ControlManager::reset() {
    for (auto& j : joys_)
        for (auto& [s, v] : j.states) v.on = s == Idle;
    for (auto& b : buttons_)
        for (auto& [s, v] : b.states) v.on = s == Idle;
}

}  // namespace fw
