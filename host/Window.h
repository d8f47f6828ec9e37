#pragma once
// Sets up drawing for the host: a window (SDL2 with GL ES 2) when a display is there or one is asked
// for, else an off-screen EGL surface of the frame size; the engine view goes with it.
#include <memory>
#include <string>

namespace engine {
class Gles2Renderer;
class GLView;
class WindowBackend;
}  // namespace engine

namespace host {

struct DrawingSetup {
    std::unique_ptr<engine::Gles2Renderer> renderer;
    engine::GLView* view = nullptr;  // autoreleased; the director retains it
    engine::WindowBackend* window = nullptr;  // the window's input (owned by the renderer), or null
    bool windowed = false;
};

enum class WindowMode { Auto, Window, Headless };

// False (logged) when neither a window (if asked for) nor an off-screen context can be had.
bool createDrawing(WindowMode mode, int width, int height, const std::string& title, DrawingSetup& out);

}  // namespace host
