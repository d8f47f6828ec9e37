#pragma once
// The drawing part of the host: options, the renderer and view, the frame loop and screenshots.
//   --headless | --window        off-screen EGL or an SDL window (default: a window when a display is set)
//   --frames N                   stop after N frames (headless default 120; a window runs until closed)
//   --size WxH                   frame size in pixels (default 480x854)
//   --screenshot SPEC            every=N, at=first,last,<scene>, or N (repeatable)
//   --out DIR                    where screenshots go (default "screenshots")
namespace host {
int runDrawHost(int argc, char** argv);
}
