// Pixel tests of nine-slice sprites, labels and render textures on the off-screen GL ES 2 backend.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "BitmapFontWriter.h"
#include "PictureWriter.h"
#include "SpriteSheetWriter.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/image/Image.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "engine/text/FontAtlas.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

constexpr int W = 160, H = 120;

// GL set-up, the test and tear-down run on a thread of their own (see support/GlPixels.h).
class DrawTextTarget : public gdtest::GlDirectorPixels<W, H> {
protected:
    // "AB A" in the block font (makeBlockFont: 6x8 glyphs, advance 8) drawn with its corner at (10, 10).
    static void expectBlockText(const Image& img) {
        // Glyph rows: yoffset 2 from the top of a 12-high line -> y 10+2 .. 10+10 from the bottom.
        EXPECT_EQ(px(img, 12, 15), 0xFFFFFFFFu);  // A
        EXPECT_EQ(px(img, 17, 15), 0x000000FFu);  // gap
        EXPECT_EQ(px(img, 20, 15), 0xFFFFFFFFu);  // B
        EXPECT_EQ(px(img, 28, 15), 0x000000FFu);  // space
        EXPECT_EQ(px(img, 36, 15), 0xFFFFFFFFu);  // A
    }
    // Columns (x) whose pixels in rows y0..y1 are not the clear colour.
    static std::pair<int, int> inkColumns(const Image& img, int y0, int y1) {
        int lo = W, hi = -1;
        for (int x = 0; x < W; ++x)
            for (int y = y0; y <= y1; ++y)
                if (px(img, x, y) != 0x000000FFu) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return {lo, hi};
    }
};

TEST_F(DrawTextTarget, NineSliceCornersKeepTheirSize) {
    onGL([&] {
        // 30x30: 10-pixel corners red, edges green, centre blue.
        tools::Canvas c(30, 30, 0x00FF00FF);
        for (int cx : {0, 20})
            for (int cy : {0, 20}) c.fillRect(cx, cy, 10, 10, 0xFF0000FF);
        c.fillRect(10, 10, 10, 10, 0x0000FFFF);
        Texture2D* t = Texture2D::createWithRawRGBA(c.rgba.data(), 30, 30, false);
        t->setAliasTexParameters();
        TextureCache::getInstance().addTexture(t, "nine.png");
        auto* s = Scale9Sprite::create("nine.png", Rect(10, 10, 10, 10));
        ASSERT_NE(s, nullptr);
        s->setContentSize(Size(120, 80));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(20, 20);  // 20..140 x 20..100
        root->addChild(s);
        Image img = frame();
        EXPECT_EQ(s->getQuadCount(), 9u);
        // Corners are 10x10 wherever the box is.
        for (auto [x, y] : {std::pair{21, 21}, {29, 29}, {139, 99}, {130, 90}, {21, 99}, {139, 21}})
            EXPECT_EQ(px(img, x, y), 0xFF0000FFu) << x << "," << y;
        EXPECT_EQ(px(img, 31, 25), 0x00FF00FFu);   // bottom edge just past the corner
        EXPECT_EQ(px(img, 25, 31), 0x00FF00FFu);   // left edge
        EXPECT_EQ(px(img, 80, 60), 0x0000FFFFu);   // centre stretched
        EXPECT_EQ(px(img, 129, 60), 0x0000FFFFu);
        EXPECT_EQ(px(img, 19, 60), 0x000000FFu);
        // Smaller than its two corners: the corners shrink in proportion.
        s->setContentSize(Size(10, 10));
        img = frame();
        EXPECT_EQ(px(img, 22, 22), 0xFF0000FFu);
        EXPECT_EQ(px(img, 31, 22), 0x000000FFu);
    });
}

TEST_F(DrawTextTarget, NineSliceOfARotatedSheetFrame) {
    onGL([&] {
        // The same 30x30 picture as above, with a blue top-left corner, stored turned in a sheet.
        gdtest::TempDir tmp;
        tools::Canvas c(30, 30, 0x00FF00FF);
        for (int cx : {0, 20})
            for (int cy : {0, 20}) c.fillRect(cx, cy, 10, 10, 0xFF0000FF);
        c.fillRect(0, 0, 10, 10, 0x0000FFFF);
        c.fillRect(10, 10, 10, 10, 0xFFFFFFFF);
        SpriteSheetData sheet;
        tools::Canvas tex = tools::packSpriteSheet({{"nine.png", c, true}}, 64, "sheet.png", sheet);
        ASSERT_TRUE(tools::writePngFile(tmp.file("sheet.png"), tex));
        ASSERT_TRUE(tools::writeText(tmp.file("sheet.plist"), tools::writeSpriteSheetPlist(sheet)));
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(tmp.file("sheet.plist")));
        auto* s = Scale9Sprite::createWithSpriteFrameName("nine.png", Rect(10, 10, 10, 10));
        ASSERT_NE(s, nullptr);
        s->getTexture()->setAliasTexParameters();
        s->setContentSize(Size(120, 80));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(20, 20);
        root->addChild(s);
        Image img = frame();
        EXPECT_EQ(px(img, 22, 98), 0x0000FFFFu);   // the top-left corner stays top-left
        EXPECT_EQ(px(img, 138, 98), 0xFF0000FFu);
        EXPECT_EQ(px(img, 22, 22), 0xFF0000FFu);
        EXPECT_EQ(px(img, 80, 25), 0x00FF00FFu);   // bottom edge
        EXPECT_EQ(px(img, 80, 60), 0xFFFFFFFFu);   // centre
        SpriteFrameCache::getInstance().removeSpriteFrames();
    });
}

TEST_F(DrawTextTarget, LabelMeasuredWidthMatchesItsDrawnExtent) {
    onGL([&] {
        for (const char* text : {"HHHH", "Glimmer", "W1W"}) {
            root->removeAllChildren();
            Label* l = Label::createWithTTF(text, "DejaVuSans.ttf", 24);
            ASSERT_NE(l, nullptr);
            l->setAnchorPoint(Vec2(0, 0));
            l->setPosition(10, 40);
            root->addChild(l);
            Image img = frame();
            auto [lo, hi] = inkColumns(img, 30, 90);
            ASSERT_LE(lo, hi) << text;
            float measured = l->getContentSize().width;
            // Ink spans the measured box up to the side bearings of the first and last glyph.
            EXPECT_GE(lo, 10) << text;
            EXPECT_LE(hi, 10 + int(std::ceil(measured))) << text;
            EXPECT_NEAR(float(hi - lo + 1), measured, 4.f) << text;
            EXPECT_NEAR(l->getContentSize().height, l->getLineHeight(), 0.01f);
        }
    });
}

TEST_F(DrawTextTarget, LabelWrapsAlignsAndOutlines) {
    onGL([&] {
        Label* l = Label::createWithTTF("one two three four", "DejaVuSans.ttf", 16);
        ASSERT_NE(l, nullptr);
        float oneLine = l->getContentSize().width;
        l->setMaxLineWidth(oneLine / 2);
        EXPECT_GE(l->getStringNumLines(), 2);
        EXPECT_LE(l->getContentSize().width, oneLine / 2 + 0.01f);
        float twoLines = l->getContentSize().height;
        l->setLineSpacing(10);
        EXPECT_NEAR(l->getContentSize().height, twoLines + 10.f * float(l->getStringNumLines() - 1), 0.01f);
        // Right alignment in a fixed box puts the ink at the right edge.
        root->removeAllChildren();
        Label* r = Label::createWithTTF("ab", "DejaVuSans.ttf", 20, Size(120, 40), TextHAlignment::RIGHT,
                                        TextVAlignment::CENTER);
        r->setAnchorPoint(Vec2(0, 0));
        r->setPosition(20, 40);
        root->addChild(r);
        Image img = frame();
        auto [lo, hi] = inkColumns(img, 40, 80);
        EXPECT_GT(lo, 100);
        EXPECT_LE(hi, 140);
        // An outline grows the box by its size on each side and is drawn in its colour.
        Label* o = Label::createWithTTF("I", "DejaVuSans.ttf", 40);
        float plain = o->getContentSize().width;
        o->enableOutline(Color4B(255, 0, 0, 255), 3);
        EXPECT_NEAR(o->getContentSize().width, plain + 6.f, 0.01f);
        root->removeAllChildren();
        o->setAnchorPoint(Vec2(0, 0));
        o->setPosition(10, 10);
        root->addChild(o);
        img = frame();
        bool sawRed = false;
        for (int x = 0; x < W && !sawRed; ++x)
            for (int y = 0; y < H && !sawRed; ++y) {
                uint32_t p = px(img, x, y);
                sawRed = (p >> 24) > 200 && ((p >> 16) & 255) < 40;
            }
        EXPECT_TRUE(sawRed);
        // A glow is a soft halo of its colour around the white glyphs; a blurred shadow fades out.
        root->removeAllChildren();
        Label* g = Label::createWithTTF("I", "DejaVuSans.ttf", 40);
        g->setAnchorPoint(Vec2(0, 0));
        g->setPosition(10, 10);
        g->enableGlow(Color4B(0, 255, 0, 255));
        g->enableShadow(Color4B(255, 0, 255, 255), Size(60, 0), 3);
        root->addChild(g);
        img = frame();
        int halo = 0, shadowLevels = 0;
        std::set<int> levels;
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y) {
                uint32_t p = px(img, x, y);
                int r = int(p >> 24), gg = int((p >> 16) & 255), b = int((p >> 8) & 255);
                if (gg > 60 && r < gg / 2 && b < gg / 2) ++halo;
                if (x > 60 && r > 0 && gg == 0) levels.insert(r);
            }
        shadowLevels = int(levels.size());
        EXPECT_GT(halo, 20);
        EXPECT_GT(shadowLevels, 5);
    });
}

// Labels of one font at several sizes, outlined, glowing or with a blurred shadow draw their glyphs from
// one texture, so labels lying apart draw in one call.
TEST_F(DrawTextTarget, LabelsOfAFontShareOneGlyphTexture) {
    onGL([&] {
        FontAtlasCache::clear();
        Label* small = Label::createWithTTF("Level 10", "DejaVuSans.ttf", 12);
        Label* outlined = Label::createWithTTF("520", "DejaVuSans.ttf", 20);
        Label* glowing = Label::createWithTTF("Full", "DejaVuSans.ttf", 16);
        ASSERT_TRUE(small && outlined && glowing);
        outlined->enableOutline(Color4B(255, 0, 0, 255), 2);
        glowing->enableGlow(Color4B(0, 255, 0, 255));
        glowing->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2), 2);
        small->setPosition(40, 100);
        outlined->setPosition(40, 60);
        glowing->setPosition(40, 20);
        for (Label* l : {small, outlined, glowing}) root->addChild(l);
        frame();
        std::set<uint32_t> textures;
        for (const RenderCommand& c : renderer->commands())
            if (c.kind == RenderCommandKind::Quads) textures.insert(c.material.texture);
        EXPECT_EQ(textures.size(), 1u);
        EXPECT_EQ(renderer->stats().commands, 6u);  // fill; outline, fill; shadow, glow, fill
        EXPECT_EQ(renderer->lastFrameTiming().drawCalls, 1);
    });
}

// A glyph page that takes glyphs after it was drawn gets only the rows they fall in: labels whose glyphs
// reach over several shelves show exactly as when the page was made whole with all of them in.
TEST_F(DrawTextTarget, GlyphsAddedAfterAPageWasDrawnShowAsOnAWholePage) {
    onGL([&] {
        const std::u32string first = U"ab", upper = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                             lower = U"cdefghijklmnopqrstuvwxyz 0123456789";
        auto labels = [&](bool pageMadeFirst) {
            FontAtlasCache::clear();
            root->removeAllChildren();
            if (pageMadeFirst) {
                // Every glyph packed before any page has a texture: the page is made whole with all of them.
                auto small = FontAtlasCache::get("DejaVuSans.ttf", 12), big = FontAtlasCache::get("DejaVuSans.ttf", 20);
                ASSERT_TRUE(small && big);
                for (char32_t c : first + upper) small->glyph(c);
                for (char32_t c : lower) big->glyph(c);
            }
            Label* a = Label::createWithTTF("ab", "DejaVuSans.ttf", 12);
            ASSERT_NE(a, nullptr);
            a->setPosition(20, 110);
            root->addChild(a);
            if (!pageMadeFirst) frame();
            Label* b = Label::createWithTTF("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "DejaVuSans.ttf", 12, Size(150, 0));
            Label* c = Label::createWithTTF("cdefghijklmnopqrstuvwxyz 0123456789", "DejaVuSans.ttf", 20, Size(150, 0));
            ASSERT_TRUE(b && c);
            b->setPosition(80, 85);
            c->setPosition(80, 40);
            root->addChild(b);
            root->addChild(c);
        };
        labels(false);
        const Image later = frame();
        labels(true);
        const Image whole = frame();
        ASSERT_EQ(later.getData().size(), whole.getData().size());
        EXPECT_TRUE(later.getData() == whole.getData());
        int inked = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) inked += px(whole, x, y) != 0x000000FFu;
        EXPECT_GT(inked, 400);
        FontAtlasCache::clear();
    });
}

TEST_F(DrawTextTarget, BitmapFontLabelDrawsItsBlocks) {
    onGL([&] {
        gdtest::TempDir tmp;
        BitmapFontData font;
        tools::Canvas page = tools::makeBlockFont(U"AB ", 6, 8, 2, "block.png", font);
        ASSERT_TRUE(tools::writePngFile(tmp.file("block.png"), page));
        ASSERT_TRUE(tools::writeText(tmp.file("block.fnt"), tools::writeBitmapFontText(font)));
        Label* l = Label::createWithBMFont(tmp.file("block.fnt"), "AB A");
        ASSERT_NE(l, nullptr);
        // Four advances of 8 (the pen after the last glyph is past its ink).
        EXPECT_FLOAT_EQ(l->getContentSize().width, 32.f);
        EXPECT_FLOAT_EQ(l->getContentSize().height, 12.f);
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(10, 10);
        root->addChild(l);
        Image img = frame();
        expectBlockText(img);
        EXPECT_EQ(Label::createWithBMFont(tmp.file("missing.fnt"), "x"), nullptr);
    });
}

// A font page that lies on a sprite sheet (a frame named as the page's file) draws from the sheet: the
// glyphs are cut at the frame's corner, never at the sheet's (the sheet's red beside the page must not
// show), and the label joins a sprite of the same sheet in one draw call. The page's own file is absent.
TEST_F(DrawTextTarget, BitmapFontPageOnASheetFrame) {
    onGL([&] {
        gdtest::TempDir tmp;
        BitmapFontData font;
        tools::Canvas page = tools::makeBlockFont(U"AB ", 6, 8, 2, "block.png", font);
        ASSERT_TRUE(tools::writeText(tmp.file("block.fnt"), tools::writeBitmapFontText(font)));
        tools::Canvas sheet(256, 64, 0xFF0000FF);
        sheet.blit(page, 4, 16);
        sheet.fillRect(200, 40, 8, 8, 0x00FF00FF);
        Texture2D* tex = Texture2D::createWithRawRGBA(sheet.rgba.data(), 256, 64, false);
        ASSERT_NE(tex, nullptr);
        SpriteFrameCache& frames = SpriteFrameCache::getInstance();
        frames.addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(4, 16, float(page.width), float(page.height))),
                              tmp.file("block.png"));
        Label* l = Label::createWithBMFont(tmp.file("block.fnt"), "AB A");
        ASSERT_NE(l, nullptr);
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(10, 10);
        root->addChild(l);
        Sprite* green = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(200, 40, 8, 8)));
        green->setPosition(100, 100);
        root->addChild(green);
        Image img = frame();
        expectBlockText(img);
        for (int x = 8; x < 44; ++x)
            for (int y = 8; y < 24; ++y) EXPECT_NE(px(img, x, y), 0xFF0000FFu) << x << "," << y;
        EXPECT_EQ(px(img, 100, 100), 0x00FF00FFu);
        EXPECT_EQ(renderer->lastFrameTiming().drawCalls, 1);
        // A frame too small for the page is not the page: the label reads the page's file (missing here).
        frames.addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(4, 16, 4, 4)), tmp.file("block.png"));
        EXPECT_EQ(Label::createWithBMFont(tmp.file("block.fnt"), "A"), nullptr);
        frames.removeSpriteFrameByName(tmp.file("block.png"));
    });
}

TEST_F(DrawTextTarget, RenderTextureSavedAndReadBack) {
    onGL([&] {
        gdtest::TempDir tmp;
        FileUtils::getInstance().setWritablePath(tmp.path());
        auto* rt = RenderTexture::create(64, 32);
        ASSERT_NE(rt, nullptr);
        tools::Canvas c(20, 10, 0xFF0000FF);
        Sprite* red = Sprite::createWithTexture(Texture2D::createWithRawRGBA(c.rgba.data(), 20, 10, false));
        red->setPosition(10, 5);  // bottom-left corner of the target: 0..20 x 0..10
        rt->beginWithClear(0, 0, 1, 1);
        rt->renderNode(red);
        rt->end();
        Image back;
        ASSERT_TRUE(rt->newImage(back));
        ASSERT_EQ(back.getWidth(), 64);
        EXPECT_EQ(back.pixelAt(5, 31 - 5), 0xFF0000FFu);  // rows top to bottom: y 5 from the bottom
        EXPECT_EQ(back.pixelAt(40, 16), 0x0000FFFFu);
        std::string saved;
        ASSERT_TRUE(rt->saveToFile("shot.png", true, [&](RenderTexture*, const std::string& p) { saved = p; }));
        EXPECT_EQ(saved, tmp.file("shot.png"));
        Image file;
        ASSERT_TRUE(file.initWithImageFile(saved));
        EXPECT_EQ(file.pixelAt(5, 26), 0xFF0000FFu);
        EXPECT_EQ(file.pixelAt(40, 16), 0x0000FFFFu);
        // Shown by its sprite in a scene, the target comes out the right way up.
        rt->setAnchorPoint(Vec2(0, 0));
        rt->setPosition(50, 50);
        root->addChild(rt);
        Image img = frame();
        EXPECT_EQ(px(img, 55, 55), 0xFF0000FFu);
        EXPECT_EQ(px(img, 55, 75), 0x0000FFFFu);
        EXPECT_EQ(px(img, 100, 60), 0x0000FFFFu);
        FileUtils::getInstance().reset();
    });
}

}  // namespace
