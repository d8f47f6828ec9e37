#pragma once
// What the director asks of a window: the input that arrived since the last tick, and whether the user
// asked to close it. The director pulls the input at the first step of each tick and sends every event
// through its one entry into the dispatcher (Director::dispatchInput).
//
// Backends (the same shape as audio/ and render/):
//   null/  NullWindowBackend: no window; its input is what was posted to it (the host's script).
//   sdl/   SdlWindow: an SDL2 window with a GL ES 2 context; the left mouse button is touch 0, Escape
//          (and the Android back key when SDL reports it) the back key, closing the window quits.
// Every backend also takes posted events (post()), so a script can drive a real window too; posted
// events come first in a poll, then what the device reported, each in arrival order.
#include <functional>
#include <vector>

#include "engine/window/InputEvent.h"

namespace engine {

class WindowBackend {
public:
    // Frame pixels (origin top-left, y down) to design points.
    using PixelToDesign = std::function<Vec2(const Vec2& pixel)>;

    virtual ~WindowBackend() = default;
    virtual const char* getName() const = 0;

    // Queues an event in design points for the next poll. Main thread only.
    void post(const InputEvent& e) { posted_.push_back(e); }
    // Appends to `out` what was posted, then what the device reported since the last poll (converted
    // with `toDesign`), and forgets both. Main thread only.
    void pollInput(const PixelToDesign& toDesign, std::vector<InputEvent>& out) {
        out.insert(out.end(), posted_.begin(), posted_.end());
        posted_.clear();
        pollDevice(toDesign, out);
    }
    // True once the user asked to close the window (a null backend never is).
    virtual bool closeRequested() const { return false; }

protected:
    // Appends the device's events since the last call.
    virtual void pollDevice(const PixelToDesign& toDesign, std::vector<InputEvent>& out) {}

private:
    std::vector<InputEvent> posted_;
};

}  // namespace engine
