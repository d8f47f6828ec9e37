#pragma once
// One input event as the director dispatches it. Points are design points (origin lower-left, y up): the
// space every node and listener uses. A backend that reads device pixels converts them once, with the
// pixel-to-design mapping the director hands it when it polls (the view's screenToDesign).
#include "engine/base/Geometry.h"
#include "engine/window/KeyCode.h"

namespace engine {

struct InputEvent {
    enum class Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        Key,   // a key pressed and released (the back key of a phone, Escape on a desktop)
        Quit,  // the window was closed: the director is asked to end
    };
    Kind kind = Kind::TouchBegan;
    int touchId = 0;
    Vec2 point;  // design point of a touch event
    KeyCode key = KeyCode::None;

    static InputEvent touch(Kind kind, int id, const Vec2& point) {
        InputEvent e;
        e.kind = kind;
        e.touchId = id;
        e.point = point;
        return e;
    }
    static InputEvent keyPress(KeyCode key) {
        InputEvent e;
        e.kind = Kind::Key;
        e.key = key;
        return e;
    }
    static InputEvent quit() {
        InputEvent e;
        e.kind = Kind::Quit;
        return e;
    }
};

}  // namespace engine
