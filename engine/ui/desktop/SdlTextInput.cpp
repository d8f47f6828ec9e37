// The desktop side of text entry: an SDL event watch that hands typed text, Backspace and Return to the
// attached text field. Watches run on the thread that pumps SDL's events (the main thread here).
#include <SDL.h>

#include "engine/ui/TextInput.h"

namespace engine {
namespace ui {

namespace {
int watchTextInput(void*, SDL_Event* e) {
    TextInput& input = TextInput::getInstance();
    if (!input.getAttached()) return 0;
    if (e->type == SDL_TEXTINPUT) {
        input.insertText(e->text.text);
    } else if (e->type == SDL_KEYDOWN) {
        switch (e->key.keysym.sym) {
            case SDLK_BACKSPACE: input.deleteBackward(1); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: input.pressReturn(); break;
            default: break;
        }
    }
    return 0;
}
}  // namespace

void installSdlTextInput() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SDL_AddEventWatch(watchTextInput, nullptr);
    TextInput::getInstance().setKeyboardHook([](bool shown) {
        if (shown) SDL_StartTextInput();
        else SDL_StopTextInput();
    });
}

}  // namespace ui
}  // namespace engine
