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

// What both fixtures below share; `viaDirector` installs the renderer as the director's (render textures
// draw through it) and resets the director when the body ends.
template <int W, int H>
class GlPixelsBase : public ::testing::Test {
protected:
    void runOnGL(bool viaDirector, const std::function<void()>& body) {
        std::thread t([&] {
            auto owned = engine::Gles2Renderer::createOffscreen(W, H);
            ASSERT_NE(owned, nullptr) << "EGL gave no off-screen GL ES 2 context";
            renderer = owned.get();
            renderer->setClearColor(engine::Color4F(0, 0, 0, 1));
            if (viaDirector) engine::Director::getInstance().setRenderer(std::move(owned));
            root = engine::Node::create();
            root->retain();
            body();
            root->release();
            root = nullptr;
            engine::AutoreleasePool::current().clear();
            if (viaDirector) engine::Director::getInstance().reset();
            engine::TextureCache::getInstance().removeAllTextures();
            owned.reset();
            renderer = nullptr;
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
    // Pixel at (x, y) with y up from the bottom (node space of the root); channel i of 0xRRGGBBAA.
    static uint32_t px(const engine::Image& img, int x, int y) { return img.pixelAt(x, H - 1 - y); }
    static int ch(uint32_t p, int i) { return int((p >> (24 - 8 * i)) & 255); }

    engine::Gles2Renderer* renderer = nullptr;
    engine::Node* root = nullptr;
};

// The renderer of its own.
template <int W, int H>
class GlPixels : public GlPixelsBase<W, H> {
protected:
    void onGL(const std::function<void()>& body) { this->runOnGL(false, body); }
};

// The renderer as the director's.
template <int W, int H>
class GlDirectorPixels : public GlPixelsBase<W, H> {
protected:
    void onGL(const std::function<void()>& body) { this->runOnGL(true, body); }
};

}  // namespace gdtest
