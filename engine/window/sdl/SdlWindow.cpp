/*
 * Opens an SDL window with its GL context, presents frames and feeds SDL's events to the
 * translator. create() is the way to get an object and undoes its earlier steps when a later one
 * fails, so a returned window has both handles. The destructor releases them in reverse order.
 */
#include "engine/window/sdl/SdlWindow.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/base/Log.h"

namespace engine {

// A variable that is set but empty counts as no display.
bool SdlWindow::displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, int width, int height) {
    if (width <= 0 || height <= 0) {
        logError("SdlWindow: bad size %dx%d", width, height);
        return nullptr;
    }
    // The hints go first because SDL consults them while it sets up video and GL.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("SdlWindow: no video: %s", SDL_GetError());
        return nullptr;
    }
    // These attributes must precede SDL_CreateWindow, which uses them to choose the window's pixel
    // format.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!win) {
        logError("SdlWindow: cannot open a window: %s", SDL_GetError());
        // SDL counts subsystem starts, so each failure after a successful init gives its one back.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        logError("SdlWindow: no GL ES 2 context: %s", SDL_GetError());
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->window_ = win;
    w->context_ = ctx;
    // From here the size is in drawable pixels, which need not equal the width and height asked
    // for.
    SDL_GL_GetDrawableSize(win, &w->width_, &w->height_);
    // Asks for swaps in step with the display; the result is ignored, so a refusal does not fail
    // creation.
    SDL_GL_SetSwapInterval(1);
    log("SdlWindow: %dx%d on %s", w->width_, w->height_, w->describe().c_str());
    return w;
}

SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::makeCurrent() {
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) == 0;
}

void SdlWindow::swapBuffers() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void SdlWindow::pollDevice(const PixelToDesign& toDesign, std::vector<InputEvent>& out) {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &winW, &winH);
    // A drawable 1600 wide in a window 800 wide gives a scale of 2. A zero window size falls back
    // to 1 instead of dividing by zero.
    input_.setPixelScale(winW > 0 ? float(width_) / float(winW) : 1.f,
                         winH > 0 ? float(height_) / float(winH) : 1.f);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The quit is kept as a lasting flag for closeRequested() and is also translated into an
        // event.
        if (e.type == SDL_QUIT) quit_ = true;
        input_.translate(e, toDesign, out);
    }
}

}  // namespace engine
