// Helpers of the start-up and scene tests: a fresh director with the desktop's 480 x 854 view on the
// 720-wide design, frames on the fixed 1/60 s step, and the running scene's name.
#pragma once

#include <string>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"

namespace apptest {

inline void freshDirectorWithPhoneView() {
    engine::Director& d = engine::Director::getInstance();
    d.reset();
    engine::GLView* view = engine::GLView::create("Glimmerdeep");
    view->setFrameSize(480, 854);
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
    d.setOpenGLView(view);
}

inline void frames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(1.f / 60);
}

inline std::string running() {
    engine::Scene* s = engine::Director::getInstance().getRunningScene();
    return s ? s->getName() : std::string("(none)");
}

}  // namespace apptest
