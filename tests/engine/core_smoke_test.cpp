/*
 * Runs one director tick on the null renderer and checks what it recorded for a single colour
 * layer: one command of four vertices.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/null/NullRenderer.h"

namespace {

TEST(CoreSmoke, SceneWithColourLayerDrawsOneQuad) {
    auto& d = engine::Director::getInstance();
    // The director is one shared instance, so it is reset on both sides of the test.
    d.reset();
    auto* scene = engine::Scene::create();
    auto* layer = engine::LayerColor::create(engine::Color4B(10, 20, 30, 255), 100, 50);
    layer->setPosition(5, 6);
    scene->addChild(layer);
    d.runWithScene(scene);
    d.tick(1.f / 60);
    auto* r = static_cast<engine::NullRenderer*>(d.getRenderer());
    ASSERT_EQ(r->lastFrame().commands.size(), 1u);
    const auto& v = r->lastFrame().vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[1].position.x, 5.f);  // bottom-left
    EXPECT_FLOAT_EQ(v[1].position.y, 6.f);
    // Left 5 plus width 100 gives 105; bottom 6 plus height 50 gives 56.
    EXPECT_FLOAT_EQ(v[2].position.x, 105.f);  // top-right
    EXPECT_FLOAT_EQ(v[2].position.y, 56.f);
    d.reset();
}

}  // namespace
