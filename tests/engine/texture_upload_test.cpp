// Texture uploads. In stripes over several ticks: until the last stripe is in, a sprite of the texture is
// left out of its frame (never drawn half), and once it is in, every row is where it belongs, also when
// the GL objects were lost half-way. New pixels of the same size go into the texture's object in place
// and show at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/GlPixels.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles2/Gles2Device.h"

using namespace engine;

namespace {

constexpr int W = 64, H = 64;
// A picture of 256 x 512 (512 KiB, two stripes of the default size): the top half red, the bottom
// half blue, so a stripe written to the wrong rows shows.
constexpr int TW = 256, TH = 512;

class TextureStripes : public gdtest::GlPixels<W, H> {
protected:
    static std::vector<uint8_t> halves() {
        std::vector<uint8_t> pixels(size_t(TW) * TH * 4);
        for (int y = 0; y < TH; ++y)
            for (int x = 0; x < TW; ++x) {
                uint8_t* p = &pixels[(size_t(y) * TW + x) * 4];
                const bool top = y < TH / 2;  // rows from the top of the picture
                p[0] = top ? 255 : 0;
                p[1] = 0;
                p[2] = top ? 0 : 255;
                p[3] = 255;
            }
        return pixels;
    }
    // The picture as a texture asked to upload in stripes (the queue emptied first).
    static Texture2D* striped() {
        MainThreadQueue::getInstance().clear();
        auto* t = new Texture2D();
        t->autorelease();
        t->setUploadInStripes(true);
        const std::vector<uint8_t> pixels = halves();
        return t->initWithRawRGBA(pixels.data(), TW, TH, true) ? t : nullptr;
    }
    // A sprite of the texture scaled down to fill the frame.
    Sprite* showOf(Texture2D* t) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setScaleX(float(W) / TW);
        s->setScaleY(float(H) / TH);
        s->setPosition(W / 2.f, H / 2.f);
        root->addChild(s);
        return s;
    }
    // The frame's top and bottom: red over blue when the texture is whole, black when left out.
    void expectWhole(const Image& img) {
        EXPECT_EQ(px(img, W / 2, H - 4), 0xFF0000FFu);
        EXPECT_EQ(px(img, W / 2, 3), 0x0000FFFFu);
    }
    void expectLeftOut(const Image& img) {
        EXPECT_EQ(px(img, W / 2, H - 4), 0x000000FFu);
        EXPECT_EQ(px(img, W / 2, 3), 0x000000FFu);
    }
    // A texture of the pixels (made at once), shown and drawn whole.
    Texture2D* shownWhole(const std::vector<uint8_t>& pixels) {
        auto* t = new Texture2D();
        t->autorelease();
        if (!t->initWithRawRGBA(pixels.data(), TW, TH, true)) return nullptr;
        showOf(t);
        expectWhole(frame());
        return t;
    }
    void TearDown() override { MainThreadQueue::getInstance().clear(); }
};

TEST_F(TextureStripes, DrawnOnlyOnceWholeWithEveryRowInPlace) {
    onGL([&] {
        Texture2D* t = striped();
        ASSERT_NE(t, nullptr);
        showOf(t);
        // Nothing is uploaded in the frame that made it; the ticks upload one stripe each.
        EXPECT_TRUE(t->isUploadingInStripes());
        expectLeftOut(frame());
        EXPECT_EQ(MainThreadQueue::getInstance().drain(), 1u);
        EXPECT_TRUE(t->isUploadingInStripes());
        expectLeftOut(frame());  // half of it is in: still left out, never drawn half
        EXPECT_EQ(MainThreadQueue::getInstance().drain(), 1u);
        EXPECT_FALSE(t->isUploadingInStripes());
        expectWhole(frame());
        EXPECT_EQ(MainThreadQueue::getInstance().drain(), 0u);  // nothing left to post
    });
}

TEST_F(TextureStripes, ObjectsLostHalfWayAreUploadedAgainFromTheTop) {
    onGL([&] {
        Texture2D* t = striped();
        ASSERT_NE(t, nullptr);
        showOf(t);
        EXPECT_FALSE(Texture2D::uploadStripes(TW * 4 * 64));  // the top 64 rows
        gles2::Gles2Device::bumpGeneration();                 // every GL object is gone
        int ticks = 0;
        while (!Texture2D::uploadStripes(TW * 4 * 64) && ticks < 100) ++ticks;
        EXPECT_FALSE(t->isUploadingInStripes());
        EXPECT_GE(ticks, 7);  // all 8 stripes again, not only the 7 left
        expectWhole(frame());
    });
}

TEST_F(TextureStripes, SmallPicturesAndTexturesOfWaitingCallersAreMadeAtOnce) {
    onGL([&] {
        auto* t = new Texture2D();
        t->autorelease();
        t->setUploadInStripes(true);
        std::vector<uint8_t> pixels = halves();
        ASSERT_TRUE(t->initWithRawRGBA(pixels.data(), TW, 64, true));  // 64 KiB: one stripe
        EXPECT_FALSE(t->isUploadingInStripes());
        EXPECT_NE(t->getName(), 0u);
        auto* big = new Texture2D();
        big->autorelease();
        ASSERT_TRUE(big->initWithRawRGBA(pixels.data(), TW, TH, true));  // not asked for stripes
        EXPECT_FALSE(big->isUploadingInStripes());
        showOf(big);
        expectWhole(frame());
    });
}

TEST_F(TextureStripes, NewPixelsOfTheSameSizeShowInTheSameObject) {
    onGL([&] {
        std::vector<uint8_t> pixels = halves();
        Texture2D* t = shownWhole(pixels);
        ASSERT_NE(t, nullptr);
        const unsigned name = t->getName();
        for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 2] = 0, pixels[i + 1] = 255;  // all green
        ASSERT_TRUE(t->initWithRawRGBA(pixels.data(), TW, TH, true));
        EXPECT_EQ(t->getName(), name);
        const Image img = frame();
        EXPECT_EQ(px(img, W / 2, H - 4), 0x00FF00FFu);
        EXPECT_EQ(px(img, W / 2, 3), 0x00FF00FFu);
    });
}

// A band of rows handed in later goes into the live object in place and only there: the rows around it
// keep their pixels. A lost object is made again whole, with the band in it; so is one first made with
// a band of its rows only.
TEST_F(TextureStripes, RowsHandedInLaterReplaceOnlyTheirBand) {
    onGL([&] {
        std::vector<uint8_t> pixels = halves();
        Texture2D* t = shownWhole(pixels);
        ASSERT_NE(t, nullptr);
        const unsigned name = t->getName();
        // Rows 192..320 of the picture (across the red-blue seam) green.
        std::vector<uint8_t> band(size_t(TW) * 128 * 4);
        for (size_t i = 0; i < band.size(); i += 4) band[i] = 0, band[i + 1] = 255, band[i + 2] = 0, band[i + 3] = 255;
        ASSERT_TRUE(t->updateRows(192, 128, band.data()));
        EXPECT_EQ(t->getName(), name);
        // The frame is the picture scaled by 1/8 upside down: picture row r at frame row H - 1 - r / 8.
        auto check = [&](const Image& img) {
            EXPECT_EQ(px(img, W / 2, H - 4), 0xFF0000FFu);     // picture row ~24: red
            EXPECT_EQ(px(img, W / 2, H - 1 - 22), 0xFF0000FFu);  // row ~180: red
            EXPECT_EQ(px(img, W / 2, H - 1 - 28), 0x00FF00FFu);  // row ~228: the band
            EXPECT_EQ(px(img, W / 2, H - 1 - 36), 0x00FF00FFu);  // row ~292: the band
            EXPECT_EQ(px(img, W / 2, H - 1 - 42), 0x0000FFFFu);  // row ~340: blue
            EXPECT_EQ(px(img, W / 2, 3), 0x0000FFFFu);
        };
        check(frame());
        gles2::Gles2Device::bumpGeneration();  // every GL object is gone
        check(frame());
        // Made with a band of rows only: the band shows at once; lost, the texture is made again whole.
        auto* part = new Texture2D();
        part->autorelease();
        ASSERT_TRUE(part->initWithRawRGBARows(pixels.data(), TW, TH, 192, 128));
        root->removeAllChildren();
        showOf(part);
        Image img = frame();
        EXPECT_EQ(px(img, W / 2, H - 1 - 28), 0xFF0000FFu);  // row ~228
        EXPECT_EQ(px(img, W / 2, H - 1 - 36), 0x0000FFFFu);  // row ~292
        gles2::Gles2Device::bumpGeneration();
        expectWhole(frame());
        // Rows outside the picture, or a texture without pixels of its own, take nothing.
        EXPECT_FALSE(t->updateRows(TH - 8, 16, band.data()));
        EXPECT_FALSE(t->updateRows(-1, 4, band.data()));
        Texture2D* target = Texture2D::createRenderTarget(TW, TH);
        ASSERT_NE(target, nullptr);
        EXPECT_FALSE(target->updateRows(0, 4, band.data()));
    });
}

}  // namespace
