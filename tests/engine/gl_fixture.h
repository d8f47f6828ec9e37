#pragma once
// Shared set-up of the pixel tests that draw through the director's renderer (render textures need it):
// an off-screen GL ES 2 renderer of W x H made, used and torn down on a thread of its own (so the GL
// driver's thread-local state ends with that thread), a root node to draw, and pixel probes.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/image/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles2/Gles2Renderer.h"

namespace gltest {

template <int W, int H>
class OffscreenGLTest : public ::testing::Test {
protected:
    void onGL(const std::function<void()>& body) {
        std::thread t([&] {
            auto r = engine::Gles2Renderer::createOffscreen(W, H);
            ASSERT_NE(r, nullptr) << "EGL gave no off-screen GL ES 2 context";
            renderer = r.get();
            renderer->setClearColor(engine::Color4F(0, 0, 0, 1));
            engine::Director::getInstance().setRenderer(std::move(r));
            root = engine::Node::create();
            root->retain();
            body();
            root->release();
            root = nullptr;
            engine::AutoreleasePool::current().clear();
            engine::Director::getInstance().reset();
            engine::TextureCache::getInstance().removeAllTextures();
        });
        t.join();
    }
    // Draws the root and reads the frame back.
    engine::Image frame() {
        renderer->beginFrame(engine::Mat4::orthographic(0, W, 0, H, -1024, 1024));
        root->visit(*renderer, engine::Mat4(), 0);
        renderer->endFrame();
        engine::Image img;
        EXPECT_TRUE(renderer->readFrame(img));
        return img;
    }
    // Pixel at (x, y) with y up from the bottom (node space of the root).
    static uint32_t px(const engine::Image& img, int x, int y) { return img.pixelAt(x, H - 1 - y); }

    engine::Gles2Renderer* renderer = nullptr;
    engine::Node* root = nullptr;
};

}  // namespace gltest
