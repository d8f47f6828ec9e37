#pragma once
// Pixel tests on the off-screen GL ES 2 renderer: each test body runs on a thread of its own with a fresh
// renderer and a root node, so the GL driver's thread-local state ends with that thread. A missing EGL
// context fails the test (never skips).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/image/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles2/Gles2Renderer.h"

namespace gdtest {

template <int W, int H>
class GlPixels : public ::testing::Test {
protected:
    void onGL(const std::function<void()>& body) {
        std::thread t([&] {
            renderer = engine::Gles2Renderer::createOffscreen(W, H);
            ASSERT_NE(renderer, nullptr) << "EGL gave no off-screen GL ES 2 context";
            renderer->setClearColor(engine::Color4F(0, 0, 0, 1));
            root = engine::Node::create();
            root->retain();
            body();
            root->release();
            root = nullptr;
            engine::AutoreleasePool::current().clear();
            engine::TextureCache::getInstance().removeAllTextures();
            renderer.reset();
        });
        t.join();
    }
    // Draws the root's tree and reads the frame back.
    engine::Image frame() {
        renderer->beginFrame(engine::Mat4::orthographic(0, W, 0, H, -1024, 1024));
        root->visit(*renderer, engine::Mat4(), 0);
        renderer->endFrame();
        engine::Image img;
        EXPECT_TRUE(renderer->readFrame(img));
        return img;
    }
    // Pixel at (x, y) with y up from the bottom; channel i of 0xRRGGBBAA.
    static uint32_t px(const engine::Image& img, int x, int y) { return img.pixelAt(x, H - 1 - y); }
    static int ch(uint32_t p, int i) { return int((p >> (24 - 8 * i)) & 255); }

    std::unique_ptr<engine::Gles2Renderer> renderer;
    engine::Node* root = nullptr;
};

// The same with the renderer installed as the director's (render textures draw through it); the director is
// reset when the body ends.
template <int W, int H>
class GlDirectorPixels : public ::testing::Test {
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

}  // namespace gdtest
