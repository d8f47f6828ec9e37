/*
 * Maps one SDL event to at most one input event, appended to the caller's list. mouseDown_ carries
 * the press from call to call, so moves and releases pass only after a left press.
 */
#include "engine/window/sdl/SdlInput.h"

#include <SDL.h>

namespace engine {

void SdlInputTranslator::translate(const SDL_Event& e, const WindowBackend::PixelToDesign& toDesign,
                                   std::vector<InputEvent>& out) {
    auto at = [&](int x, int y) {
        // With a scale of 2, window position (100, 50) becomes pixel (200, 100) before mapping; an
        // empty mapping leaves it in pixels.
        const Vec2 pixel(float(x) * sx_, float(y) * sy_);
        return toDesign ? toDesign(pixel) : pixel;
    };
    switch (e.type) {
        case SDL_QUIT:
            out.push_back(InputEvent::quit());
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            out.push_back(InputEvent::touch(InputEvent::Kind::TouchBegan, 0, at(e.button.x, e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (!mouseDown_) break;
            out.push_back(InputEvent::touch(InputEvent::Kind::TouchMoved, 0, at(e.motion.x, e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release without a recorded press is dropped, so listeners get no end for a touch
            // that never began.
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            out.push_back(InputEvent::touch(InputEvent::Kind::TouchEnded, 0, at(e.button.x, e.button.y)));
            break;
        case SDL_KEYDOWN:
            // A held key sends repeated downs; only the first counts as a press.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                out.push_back(InputEvent::keyPress(KeyCode::Back));
            break;
        default:
            break;
    }
}

}  // namespace engine
