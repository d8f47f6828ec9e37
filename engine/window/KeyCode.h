#pragma once
// The keys of the input events (the window backends post them, the keyboard events carry them).

namespace engine {

// Key codes. kBack (6) is the Android back key and the desktop Escape key.
enum class KeyCode : int {
    None = 0,
    Pause = 1,
    ScrollLock = 2,
    Print = 3,
    SysReq = 4,
    Break = 5,
    Back = 6,
    Escape = 6,
    Backspace = 7,
    Tab = 8,
    Enter = 35,
    Menu = 15,
    Space = 59,
    LeftArrow = 26,
    RightArrow = 27,
    UpArrow = 28,
    DownArrow = 29,
};

}  // namespace engine
