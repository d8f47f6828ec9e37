// The ripple sprite's simulation and the light-shadow layer's schedule of lights.
#include <gtest/gtest.h>

#include <cmath>

#include "PictureWriter.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "qelCore/camera/GameCameraManager.h"
#include "qelCore/effect/LayerLightShadow.h"
#include "qelCore/effect/PhysicsRippleSprite.h"
#include "qelCore/object/BaseObject.h"

namespace {

using fw::PhysicsRippleSprite;
using fw::PhysicsRippleSpriteConfig;

engine::Texture2D* picture(int w, int h) {
    tools::Canvas c(w, h, 0xFFFFFFFFu);
    return engine::Texture2D::createWithRawRGBA(c.rgba.data(), w, h, false);
}

class Ripple : public ::testing::Test {
protected:
    void TearDown() override {
        engine::AutoreleasePool::current().clear();
        engine::TextureCache::getInstance().removeAllTextures();
    }
};

TEST_F(Ripple, NeedsATexture) {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    EXPECT_EQ(PhysicsRippleSprite::create("vfs/none.png", PhysicsRippleSpriteConfig()), nullptr);
    EXPECT_EQ(PhysicsRippleSprite::create(static_cast<engine::Texture2D*>(nullptr), PhysicsRippleSpriteConfig()),
              nullptr);
    PhysicsRippleSpriteConfig huge;
    huge.quadCountX = huge.quadCountY = 400;
    EXPECT_EQ(PhysicsRippleSprite::create(picture(8, 8), huge), nullptr);
    engine::setLogSink(nullptr);
}

// The shape of radius 1 is 3 x 3 with -512 in the centre and 0 around it; a strength that makes the radius
// 0 or 1 uses radius 1.
TEST_F(Ripple, RadiusOneShape) {
    PhysicsRippleSprite* s = PhysicsRippleSprite::create(picture(64, 64), PhysicsRippleSpriteConfig());
    ASSERT_NE(s, nullptr);
    const std::vector<float>& shape = s->rippleCoeff(1);
    ASSERT_EQ(shape.size(), 9u);
    EXPECT_FLOAT_EQ(shape[4], -512.f);
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_NEAR(shape[size_t(i)], 0.f, 1e-4) << i;
    EXPECT_EQ(s->getVertexCount(), (2 * 60 + 2) * 60);
    for (float strength : {0.f, 0.5f, 1.f, 1.9f}) {
        s->reset();
        s->addRipple({32, 32}, strength);  // cell (30, 30)
        EXPECT_FLOAT_EQ(s->height(30, 30), -512.f) << strength;
        EXPECT_NEAR(s->height(31, 30), 0.f, 1e-4);
        EXPECT_FLOAT_EQ(s->height(29, 29), 0.f);
    }
}

// A ripple at the corner touches only the cells inside the grid (it used to write past the height field).
TEST_F(Ripple, CornerRippleStaysInsideTheGrid) {
    PhysicsRippleSpriteConfig cfg;
    cfg.quadCountX = cfg.quadCountY = 8;
    cfg.touchRadius = 3;
    PhysicsRippleSprite* s = PhysicsRippleSprite::create(picture(64, 64), cfg);
    ASSERT_NE(s, nullptr);
    const std::vector<float>& shape = s->rippleCoeff(3);
    s->addRipple({0, 0}, 1.f);
    s->addRipple({63.9f, 63.9f}, 1.f);
    s->addRipple({-200, 500}, 1.f);  // far outside: nothing inside
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            float want = 0;
            if (x <= 3 && y <= 3) want += shape[size_t(y + 3) * 7 + size_t(x + 3)];
            if (x >= 4 && y >= 4) want += shape[size_t(y - 7 + 3) * 7 + size_t(x - 7 + 3)];
            EXPECT_FLOAT_EQ(s->height(x, y), want) << x << "," << y;
        }
    s->step();
    s->step();  // spreading keeps to the field too
    SUCCEED();
}

// With the default interval of 1/30 s and frames of 1/60 s a step runs every second frame.
TEST_F(Ripple, StepsEverySecondFrame) {
    PhysicsRippleSprite* s = PhysicsRippleSprite::create(picture(64, 64), PhysicsRippleSpriteConfig());
    ASSERT_NE(s, nullptr);
    s->addRipple({32, 32}, 1.f);
    int steps = 0;
    float last = s->height(30, 30);
    for (int f = 0; f < 10; ++f) {
        s->update(1.f / 60.f);
        if (s->height(30, 30) != last) ++steps;
        last = s->height(30, 30);
    }
    // The centre changes on every step while the ripple spreads (-512, 0, 248 ...).
    EXPECT_EQ(steps, 5);
    EXPECT_LT(s->getElapsed(), s->getConfig().updateInterval);
    s->reset();
    EXPECT_EQ(s->height(30, 30), 0.f);
    // One step after a ripple moves the texture coordinates around it and leaves the far ones alone.
    s->addRipple({32, 32}, 1.f);
    const engine::Vertex far = s->vertex(1), near = s->vertex(30 * 122 + 2 * 30);
    s->step();
    EXPECT_FLOAT_EQ(s->vertex(1).texCoords.u, far.texCoords.u);
    EXPECT_NE(s->vertex(31 * 122 + 2 * 30).texCoords.v, near.texCoords.v);
    // It is drawn as one triangles command of its strips.
    std::unique_ptr<engine::Renderer> r = engine::Renderer::createDefault();
    r->beginFrame(engine::Mat4());
    s->visit(*r, engine::Mat4(), 0);
    r->endFrame();
    ASSERT_EQ(r->commands().size(), 1u);
    EXPECT_EQ(r->commands()[0].vertexCount, uint32_t(s->getVertexCount()));
    EXPECT_EQ(r->stats().triangles, 60u * 120u);
}

class Lights : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        engine::MainThreadQueue::getInstance().clear();
        fw::GameCameraManager::getInstance().clear();
        engine::TextureCache::getInstance().addTexture(picture(16, 16), "light.png");
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        engine::Director::getInstance().tick(1.f / 60.f);
    }
    void TearDown() override {
        engine::Director::getInstance().reset();
        engine::MainThreadQueue::getInstance().clear();
        engine::TextureCache::getInstance().removeAllTextures();
    }
    engine::Scene* scene = nullptr;
};

// A temporary light of scale 0.5 and decay 0.25 is drawn at 0.5, 0.25 and 0 and goes at that third update
// (taken out of its parent on the next frame).
TEST_F(Lights, TemporaryLightShrinksAndGoes) {
    fw::LayerLightShadow* l = fw::LayerLightShadow::create({64, 64}, "light.png");
    ASSERT_NE(l, nullptr);
    scene->addChild(l);
    ASSERT_TRUE(l->addTempLight({10, 20}, 0.5f, 0.25f));
    ASSERT_TRUE(l->addPointLight({30, 30}));
    EXPECT_EQ(l->getTempLightCount(), 1u);
    engine::Node* holder = l->getPointLight({30, 30})->getParent();
    ASSERT_EQ(holder->getChildrenCount(), 2u);
    engine::Node* temp = holder->getChildren()[0];
    engine::RefPtr<engine::Node> held(temp);
    for (float want : {0.5f, 0.25f}) {
        l->update(0.1f);
        EXPECT_FLOAT_EQ(temp->getScale(), want);
        EXPECT_EQ(l->getTempLightCount(), 1u);
        EXPECT_TRUE(temp->getPosition() == engine::Vec2(10, 20));
    }
    l->update(0.1f);
    EXPECT_FLOAT_EQ(temp->getScale(), 0.f);
    EXPECT_EQ(l->getTempLightCount(), 0u);
    EXPECT_FALSE(temp->isVisible());
    EXPECT_EQ(temp->getParent(), holder);
    engine::Director::getInstance().tick(1.f / 60.f);
    EXPECT_EQ(temp->getParent(), nullptr);
    // The point light sways with the flicker: 3 updates of 0.05.
    EXPECT_NEAR(l->getPointLight({30, 30})->getScaleX(), 5.15f, 1e-4);
    EXPECT_NEAR(l->getPointLight({30, 30})->getScaleY(), 9.15f, 1e-4);
}

// The flicker runs up to 1 and back down to -1 in steps of 0.05; the layer updates every 0.1 s by itself.
TEST_F(Lights, FlickerSwingsAndTheLayerRunsOnItsSchedule) {
    fw::LayerLightShadow* l = fw::LayerLightShadow::create({32, 32}, "light.png");
    ASSERT_NE(l, nullptr);
    float top = 0, bottom = 0;
    for (int i = 0; i < 80; ++i) {
        l->update(0.1f);
        top = std::max(top, l->getFlicker());
        bottom = std::min(bottom, l->getFlicker());
    }
    EXPECT_NEAR(top, 1.f, 0.03f);
    EXPECT_NEAR(bottom, -1.f, 0.03f);
    fw::LayerLightShadow* run = fw::LayerLightShadow::create({32, 32}, "light.png");
    scene->addChild(run);
    for (int i = 0; i < 60; ++i) engine::Director::getInstance().tick(1.f / 60.f);
    EXPECT_NEAR(run->getFlicker(), 0.05f * 10, 0.051f);
    // An object light follows the object's screen position, 80 above it.
    fw::BaseObject* o = fw::BaseObject::create();
    o->setPosition(5, 6);
    ASSERT_TRUE(run->addObjectLight(o));
    run->update(0.1f);
    EXPECT_TRUE(run->getObjectLight(o)->getPosition() == engine::Vec2(5, 86));
    run->removeObjectLight(o);
    EXPECT_EQ(run->getObjectLightCount(), 0u);
    // A light picture that cannot be loaded gives no light.
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    fw::LayerLightShadow* none = fw::LayerLightShadow::create({32, 32}, "missing.png");
    EXPECT_FALSE(none->addPointLight({1, 1}));
    engine::setLogSink(nullptr);
}

}  // namespace
