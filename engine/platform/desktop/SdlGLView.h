#pragma once
// Moved to engine/window/sdl (the SDL backend of the window-and-input module); this name keeps working.
#include "engine/window/sdl/SdlGLView.h"
