#pragma once
// The director as the benchmarks drive it: reset, drawing through the null renderer that keeps no frames.
#include <memory>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/null/NullRenderer.h"

namespace gdbench {

inline engine::Director& resetToNullRenderer() {
    auto& d = engine::Director::getInstance();
    d.reset();
    auto r = std::make_unique<engine::NullRenderer>();
    r->setKeepFrames(false);
    d.setRenderer(std::move(r));
    return d;
}

// resetToNullRenderer, then a new scene run by the director.
inline engine::Scene* runNullScene() {
    engine::Director& d = resetToNullRenderer();
    engine::Scene* scene = engine::Scene::create();
    d.runWithScene(scene);
    return scene;
}

}  // namespace gdbench
