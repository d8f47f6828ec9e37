#pragma once
// SDL events to input events, apart from the window so it can be checked without a display: the left
// mouse button is touch 0 (moves count only while it is down), Escape and the Android back key are the
// back key, SDL_QUIT quits. Mouse positions are window coordinates; they are scaled to drawable pixels
// (setPixelScale) and converted to design points once, with the mapping handed down by the director.
#include <vector>

#include "engine/window/WindowBackend.h"

union SDL_Event;

namespace engine {

class SdlInputTranslator {
public:
    // Drawable pixels per window coordinate (above 1 on a high-density screen).
    void setPixelScale(float sx, float sy) {
        sx_ = sx;
        sy_ = sy;
    }
    // Appends what `e` means to `out` (nothing for an event the engine does not use).
    void translate(const SDL_Event& e, const WindowBackend::PixelToDesign& toDesign,
                   std::vector<InputEvent>& out);

private:
    bool mouseDown_ = false;
    float sx_ = 1.f, sy_ = 1.f;
};

}  // namespace engine
