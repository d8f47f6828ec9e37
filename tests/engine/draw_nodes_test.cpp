// The drawing nodes on the null backend (no GL): the commands they record, the caches and the sheet
// loading. These run on machines without any GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <map>
#include <memory>

#include "BitmapFontWriter.h"
#include "PictureWriter.h"
#include "SpriteSheetWriter.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/image/Image.h"
#include "engine/image/ImageLoader.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLDevice.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/text/FontAtlas.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class DrawNodes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(GLDevice::isContextCurrent());
        auto r = std::make_unique<NullRenderer>();
        null = r.get();
        Director::getInstance().setRenderer(std::move(r));
        root = Node::create();
        root->retain();
    }
    void TearDown() override {
        root->release();
        AutoreleasePool::current().clear();
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        FileUtils::getInstance().reset();
        Director::getInstance().reset();
    }
    const NullRenderer::Frame& frame() {
        null->beginFrame(Mat4());
        root->visit(*null, Mat4(), 0);
        null->endFrame();
        return null->lastFrame();
    }
    // Writes a sheet of two frames into tmp: "a.png" 10x6 upright at (0,0) and "b.png" 8x4 stored
    // rotated, trimmed from 12x8 with offset (1, -1).
    void writeSheet(const gdtest::TempDir& tmp) {
        tools::Canvas tex(32, 16, 0);
        tex.fillRect(0, 0, 10, 6, 0xFF0000FF);
        tex.fillRect(20, 0, 4, 8, 0x00FF00FF);
        ASSERT_TRUE(tools::writePngFile(tmp.file("sheet.png"), tex));
        SpriteSheetData s;
        s.format = 2;
        s.textureFileName = "sheet.png";
        s.textureWidth = 32;
        s.textureHeight = 16;
        SheetFrame a;
        a.name = "a.png";
        a.width = 10;
        a.height = 6;
        a.sourceWidth = 10;
        a.sourceHeight = 6;
        SheetFrame b;
        b.name = "b.png";
        b.x = 20;
        b.width = 8;
        b.height = 4;
        b.rotated = true;
        b.offsetX = 1;
        b.offsetY = -1;
        b.sourceWidth = 12;
        b.sourceHeight = 8;
        s.frames = {a, b};
        ASSERT_TRUE(tools::writeText(tmp.file("sheet.plist"), tools::writeSpriteSheetPlist(s)));
    }
    NullRenderer* null = nullptr;
    Node* root = nullptr;
};

TEST_F(DrawNodes, SheetFramesKeepOffsetRotationAndSourceSize) {
    gdtest::TempDir tmp;
    writeSheet(tmp);
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile(tmp.file("sheet.plist")));
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded(tmp.file("sheet.plist")));
    SpriteFrame* b = cache.getSpriteFrameByName("b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isRotated());
    EXPECT_EQ(b->getRect(), Rect(20, 0, 8, 4));
    EXPECT_EQ(b->getOffset(), Vec2(1, -1));
    EXPECT_EQ(b->getOriginalSize(), Size(12, 8));
    // The sprite's box is the untrimmed size; its quad sits where the trimmed picture was.
    Sprite* s = Sprite::createWithSpriteFrameName("b.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(12, 8));
    EXPECT_EQ(s->getOffsetPosition(), Vec2(1 + 2, -1 + 2));
    const Quad& q = s->getQuad();
    EXPECT_EQ(q.bl.position, Vec3(3, 1, 0));
    EXPECT_EQ(q.tr.position, Vec3(11, 5, 0));
    // Stored turned clockwise: the top-left corner takes the region's top-right texel.
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 24.f / 32.f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 20.f / 32.f);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 8.f / 16.f);
    EXPECT_TRUE(s->isFrameDisplayed(b));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    cache.removeSpriteFramesFromFile(tmp.file("sheet.plist"));
    EXPECT_EQ(cache.getSpriteFrameByName("a.png"), nullptr);
}

TEST_F(DrawNodes, RemovingASheetKeepsTheFramesAnotherSheetDefinedAgain) {
    gdtest::TempDir tmp;
    writeSheet(tmp);  // "a.png" and "b.png"
    tools::Canvas tex(8, 8, 0xFFFFFFFF);
    ASSERT_TRUE(tools::writePngFile(tmp.file("other.png"), tex));
    SpriteSheetData s;
    s.format = 2;
    s.textureFileName = "other.png";
    SheetFrame a;  // the same name as the first sheet's frame, a picture of its own
    a.name = "a.png";
    a.width = a.height = 8;
    s.frames = {a};
    ASSERT_TRUE(tools::writeText(tmp.file("other.plist"), tools::writeSpriteSheetPlist(s)));
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile(tmp.file("sheet.plist")));
    ASSERT_TRUE(cache.addSpriteFramesWithFile(tmp.file("other.plist")));
    cache.removeSpriteFramesFromFile(tmp.file("sheet.plist"));
    SpriteFrame* f = cache.getSpriteFrameByName("a.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRect(), Rect(0, 0, 8, 8));
    EXPECT_EQ(cache.getSpriteFrameByName("b.png"), nullptr);
    cache.removeSpriteFramesFromFile(tmp.file("other.plist"));
    EXPECT_EQ(cache.getSpriteFrameByName("a.png"), nullptr);
    // A frame added by hand under a sheet's name stays when the sheet goes.
    ASSERT_TRUE(cache.addSpriteFramesWithFile(tmp.file("sheet.plist")));
    cache.addSpriteFrame(SpriteFrame::createWithTexture(TextureCache::getInstance().getWhiteTexture(),
                                                        Rect(0, 0, 2, 2)),
                         "b.png");
    cache.removeSpriteFramesFromFile(tmp.file("sheet.plist"));
    EXPECT_NE(cache.getSpriteFrameByName("b.png"), nullptr);
}

TEST_F(DrawNodes, SpriteSubclassSwapsTextureAndBlend) {
    // What a sprite that keeps its own program does when it takes another texture.
    struct OwnProgramSprite : Sprite {
        void swap(Texture2D* t) {
            texture_ = t;
            updateBlendFunc();
        }
    };
    auto* s = new OwnProgramSprite();
    ASSERT_TRUE(s->init());
    s->setBlendFunc(BlendFunc::ADDITIVE);
    s->swap(TextureCache::getInstance().getWhiteTexture());
    EXPECT_TRUE(s->getBlendFunc() == BlendFunc::ALPHA_PREMULTIPLIED);
    s->release();
}

TEST_F(DrawNodes, SheetsThatLieAreRefusedOrTrimmed) {
    gdtest::TempDir tmp;
    tools::Canvas tex(16, 16, 0xFFFFFFFF);
    ASSERT_TRUE(tools::writePngFile(tmp.file("t.png"), tex));
    SpriteSheetData s;
    s.format = 2;
    s.textureFileName = "t.png";
    SheetFrame ok, outside;
    ok.name = "ok.png";
    ok.width = ok.height = 8;
    outside.name = "outside.png";
    outside.x = 12;
    outside.width = outside.height = 8;  // no size in the metadata: caught against the texture
    s.frames = {ok, outside};
    ASSERT_TRUE(tools::writeText(tmp.file("s.plist"), tools::writeSpriteSheetPlist(s)));
    auto& cache = SpriteFrameCache::getInstance();
    EXPECT_TRUE(cache.addSpriteFramesWithFile(tmp.file("s.plist")));
    EXPECT_NE(cache.getSpriteFrameByName("ok.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("outside.png"), nullptr);
    // Sheet writers put the texture size in the metadata: the frame outside it is skipped the same way,
    // with a line naming it, and the sheet keeps its other frames.
    cache.removeSpriteFrames();
    s.textureWidth = s.textureHeight = 16;
    ASSERT_TRUE(tools::writeText(tmp.file("sized.plist"), tools::writeSpriteSheetPlist(s)));
    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) errors.push_back(line);
    });
    EXPECT_TRUE(cache.addSpriteFramesWithFile(tmp.file("sized.plist")));
    engine::setLogSink(nullptr);
    EXPECT_NE(cache.getSpriteFrameByName("ok.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("outside.png"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"outside.png\""), std::string::npos) << errors[0];
    s.textureWidth = s.textureHeight = 0;
    // A sheet whose texture climbs out of its folder, or is missing, loads nothing.
    s.textureFileName = "../t.png";
    ASSERT_TRUE(tools::writeText(tmp.file("climb.plist"), tools::writeSpriteSheetPlist(s)));
    EXPECT_FALSE(cache.addSpriteFramesWithFile(tmp.file("climb.plist")));
    s.textureFileName = "missing.png";
    ASSERT_TRUE(tools::writeText(tmp.file("missing.plist"), tools::writeSpriteSheetPlist(s)));
    EXPECT_FALSE(cache.addSpriteFramesWithFile(tmp.file("missing.plist")));
    EXPECT_FALSE(cache.addSpriteFramesWithFile(tmp.file("no-such.plist")));
}

// Pictures decoded on the loader thread: the waiters of one path get one texture at the start of a
// later tick (nothing is decoded twice); a sheet whose picture is on its way waits for it; a missing
// picture reaches its waiters as null.
TEST_F(DrawNodes, TextureCacheLoadsPicturesOffTheMainThread) {
    gdtest::TempDir tmp;
    writeSheet(tmp);
    ASSERT_TRUE(tools::writePngFile(tmp.file("q.png"), tools::Canvas(6, 3, 0x80402080)));
    FileUtils::getInstance().addSearchPath(tmp.path());
    auto& cache = TextureCache::getInstance();
    // The loader is held by a request queued first until the test lets it go, so "still loading" is
    // seen whatever the machine's pace.
    auto hold = [] {
        auto gate = std::make_shared<std::promise<void>>();
        std::shared_future<void> open = gate->get_future().share();
        ImageLoader::getInstance().load("q.png", [open](std::unique_ptr<Image>, const std::string&) { open.wait(); });
        return gate;
    };
    auto gate = hold();
    std::vector<Texture2D*> got;
    cache.addImageAsync("q.png", [&](Texture2D* t) { got.push_back(t); });
    cache.addImageAsync("q.png", [&](Texture2D* t) { got.push_back(t); });
    EXPECT_TRUE(cache.isLoading("q.png"));
    EXPECT_EQ(cache.getTextureForKey("q.png"), nullptr);
    gate->set_value();
    ImageLoader::getInstance().wait();
    EXPECT_TRUE(got.empty());  // handed over by the main-thread queue only
    MainThreadQueue::getInstance().drain();
    ASSERT_EQ(got.size(), 2u);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(cache.getTextureForKey("q.png"), got[0]);
    EXPECT_EQ(got[0]->getPixelsWide(), 6);
    EXPECT_TRUE(got[0]->hasPremultipliedAlpha());
    EXPECT_EQ(got[0]->getSourcePath(), tmp.file("q.png"));
    EXPECT_FALSE(cache.isLoading("q.png"));
    cache.addImageAsync("q.png", [&](Texture2D* t) { got.push_back(t); });  // cached: at once
    EXPECT_EQ(got.size(), 3u);

    auto& sheets = SpriteFrameCache::getInstance();
    gate = hold();
    ASSERT_TRUE(sheets.preloadSheetTexture(tmp.file("sheet.plist")));
    EXPECT_TRUE(cache.isLoading(tmp.file("sheet.png")));
    gate->set_value();
    ASSERT_TRUE(sheets.addSpriteFramesWithFile(tmp.file("sheet.plist")));  // waits; no second decode
    EXPECT_FALSE(cache.isLoading(tmp.file("sheet.png")));
    ASSERT_NE(sheets.getSpriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(sheets.getSpriteFrameByName("a.png")->getTexture(), cache.getTextureForKey(tmp.file("sheet.png")));

    bool missingCalled = false;
    cache.addImageAsync("missing.png", [&](Texture2D* t) {
        missingCalled = true;
        EXPECT_EQ(t, nullptr);
    });
    ImageLoader::getInstance().wait();
    MainThreadQueue::getInstance().drain();
    EXPECT_TRUE(missingCalled);
    EXPECT_FALSE(cache.isLoading("missing.png"));
}

// A picture that arrived from the loader thread within the tick (its hand-over not yet run) is taken
// by the next look for it: it is not read and decoded a second time on the main thread.
TEST_F(DrawNodes, APictureThatArrivedMidTickIsNotDecodedAgain) {
    gdtest::TempDir tmp;
    ASSERT_TRUE(tools::writePngFile(tmp.file("r.png"), tools::Canvas(5, 3, 0x80402080)));
    FileUtils::getInstance().addSearchPath(tmp.path());
    auto& cache = TextureCache::getInstance();
    cache.addImageAsync("r.png");
    ImageLoader::getInstance().wait();
    std::remove(tmp.file("r.png").c_str());  // a second read would find nothing
    Texture2D* t = cache.addImage("r.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 5);
    EXPECT_EQ(cache.getTextureForKey("r.png"), t);
    MainThreadQueue::getInstance().drain();
    EXPECT_EQ(cache.getTextureForKey("r.png"), t);
}

TEST_F(DrawNodes, TextureCacheByPathAndKey) {
    gdtest::TempDir tmp;
    ASSERT_TRUE(tools::writePngFile(tmp.file("p.png"), tools::Canvas(4, 2, 0x102030FF)));
    FileUtils::getInstance().addSearchPath(tmp.path());
    auto& cache = TextureCache::getInstance();
    Texture2D* t = cache.addImage("p.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cache.addImage("p.png"), t);  // once per path
    EXPECT_EQ(t->getPixelsWide(), 4);
    EXPECT_EQ(cache.getTextureForKey("p.png"), t);
    Image img;
    ASSERT_TRUE(img.initWithImageFile(tmp.file("p.png")));
    Texture2D* k = cache.addImage(img, "picture-key");
    ASSERT_NE(k, nullptr);
    EXPECT_NE(k, t);
    EXPECT_EQ(cache.getTextureForKey("picture-key"), k);
    EXPECT_EQ(cache.getKeyForTexture(k), "picture-key");
    cache.removeTextureForKey("picture-key");
    EXPECT_EQ(cache.getTextureForKey("picture-key"), nullptr);
    cache.removeTexture(t);
    EXPECT_EQ(cache.getTextureForKey("p.png"), nullptr);
    EXPECT_EQ(cache.addImage("missing.png"), nullptr);
    // A missing picture gives no sprite; a missing texture gives the white one.
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    Sprite* s = Sprite::create();
    s->setTexture(static_cast<Texture2D*>(nullptr));
    EXPECT_EQ(s->getTexture(), cache.getWhiteTexture());
    EXPECT_EQ(s->getTexture()->getPixelsWide(), 2);
}

TEST_F(DrawNodes, SpritesRecordQuadsWithTheirMaterial) {
    tools::Canvas c(8, 8, 0xFFFFFFFF);
    Texture2D* t = Texture2D::createWithRawRGBA(c.rgba.data(), 8, 8, false);
    Sprite* a = Sprite::createWithTexture(t);
    Sprite* b = Sprite::createWithTexture(t);
    b->setBlendFunc(BlendFunc::ADDITIVE);
    b->setColor(Color3B(255, 0, 0));
    b->setOpacity(128);
    b->setFlippedX(true);
    root->addChild(a);
    root->addChild(b);
    const auto& f = frame();
    ASSERT_EQ(f.commands.size(), 2u);
    EXPECT_EQ(f.commands[0].kind, RenderCommandKind::Quads);
    EXPECT_EQ(f.commands[0].material.texture, t->getId());
    EXPECT_EQ(f.commands[0].material.program, uint32_t(kProgramPositionTextureColor));
    EXPECT_EQ(f.commands[1].material.blend, BlendFunc::ADDITIVE);
    EXPECT_EQ(f.stats.batches, 2u);
    // Premultiplied colour: red 255 at opacity 128.
    const Vertex& v = f.vertices[f.commands[1].firstVertex];
    EXPECT_EQ(v.color, Color4B(128, 0, 0, 128));
    // Flipped in x: the top-left vertex samples the right edge.
    EXPECT_FLOAT_EQ(b->getQuad().tl.texCoords.u, 1.f);
}

TEST_F(DrawNodes, ClippingRecordsTheStencilBrackets) {
    auto* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(1, 1, 1, 1));
    auto* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(0.25f);
    clip->addChild(Sprite::createWithTexture(TextureCache::getInstance().getWhiteTexture()));
    root->addChild(clip);
    const auto& f = frame();
    ASSERT_GE(f.commands.size(), 5u);
    EXPECT_EQ(f.commands[0].kind, RenderCommandKind::BeginClip);
    EXPECT_TRUE(f.commands[0].inverted);
    EXPECT_FLOAT_EQ(f.commands[0].alphaThreshold, 0.25f);
    EXPECT_EQ(f.commands[1].kind, RenderCommandKind::Triangles);  // the stencil shape
    EXPECT_EQ(f.commands[2].kind, RenderCommandKind::ClipContent);
    EXPECT_EQ(f.commands[3].kind, RenderCommandKind::Quads);
    EXPECT_EQ(f.commands.back().kind, RenderCommandKind::EndClip);
    // Without a stencil nothing is clipped.
    clip->setStencil(nullptr);
    EXPECT_EQ(frame().commands.size(), 1u);
}

// Labels of a font share what was read of it: a font file (TrueType or bitmap) is read once for every
// label, size and outline, until the search paths change and a file under the same name may differ.
TEST_F(DrawNodes, FontFilesAreReadOncePerFileUntilThePathsChange) {
    struct CountingReads : FileReadDelegate {
        std::map<std::string, int>* reads;
        bool readFile(const std::string& fullPath, Bytes& out) override {
            const size_t slash = fullPath.find_last_of('/');
            ++(*reads)[fullPath.substr(slash == std::string::npos ? 0 : slash + 1)];
            return FileUtils::readRawFile(fullPath, out);
        }
    };
    std::map<std::string, int> reads;
    auto delegate = std::make_unique<CountingReads>();
    delegate->reads = &reads;
    FontAtlasCache::clear();
    FileUtils::getInstance().setDelegate(std::move(delegate));
    gdtest::TempDir tmp;
    auto writeFont = [&](int glyphW) {
        BitmapFontData font;
        tools::Canvas page = tools::makeBlockFont(U"AB ", glyphW, 8, 2, "block.png", font);
        ASSERT_TRUE(tools::writePngFile(tmp.file("block.png"), page));
        ASSERT_TRUE(tools::writeText(tmp.file("block.fnt"), tools::writeBitmapFontText(font)));
    };
    auto width = [&](const char* file) {
        Label* l = Label::createWithBMFont(tmp.file(file), "AB");
        return l ? l->getContentSize().width : -1.f;
    };
    writeFont(6);  // advance 8
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(width("block.fnt"), 16.f);
    for (float size : {12.f, 20.f, 30.f}) {
        Label* l = Label::createWithTTF("Gem", "DejaVuSans.ttf", size);
        ASSERT_NE(l, nullptr);
        l->enableOutline(Color4B::BLACK, 2);
    }
    EXPECT_EQ(reads["block.fnt"], 1);
    EXPECT_EQ(reads["DejaVuSans.ttf"], 1);
    // Another file under the same name: read again once the paths change.
    writeFont(10);  // advance 12
    EXPECT_FLOAT_EQ(width("block.fnt"), 16.f);
    FileUtils::getInstance().setSearchPaths(FileUtils::getInstance().getSearchPaths());
    EXPECT_FLOAT_EQ(width("block.fnt"), 24.f);
    ASSERT_NE(Label::createWithTTF("Gem", "DejaVuSans.ttf", 16), nullptr);
    EXPECT_EQ(reads["block.fnt"], 2);
    EXPECT_EQ(reads["DejaVuSans.ttf"], 2);
    // A font that could not be read is looked for again: it may be written meanwhile.
    EXPECT_FLOAT_EQ(width("late.fnt"), -1.f);
    BitmapFontData late;
    (void)tools::makeBlockFont(U"AB", 6, 8, 2, "block.png", late);
    ASSERT_TRUE(tools::writeText(tmp.file("late.fnt"), tools::writeBitmapFontText(late)));
    EXPECT_FLOAT_EQ(width("late.fnt"), 16.f);
    FontAtlasCache::clear();
}

TEST_F(DrawNodes, LabelsAndTimersLayOutWithoutGL) {
    Label* l = Label::createWithSystemFont("Hello world", "Arial", 20);
    ASSERT_NE(l, nullptr);
    EXPECT_GT(l->getContentSize().width, 50.f);
    root->addChild(l);
    const auto& f = frame();
    ASSERT_EQ(f.commands.size(), 1u);
    EXPECT_EQ(f.stats.quads, 10u);  // one per visible glyph, the space has none
    // An empty text draws nothing and has no size.
    l->setString("");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    EXPECT_TRUE(frame().commands.empty());

    auto* pt = ProgressTimer::create(Sprite::createWithTexture(TextureCache::getInstance().getWhiteTexture()));
    pt->getSprite()->setTextureRect(Rect(0, 0, 2, 2), false, Size(40, 40));
    pt->setPercentage(25);
    root->removeAllChildren();
    root->addChild(pt);
    const auto& g = frame();
    ASSERT_EQ(g.commands.size(), 1u);
    // A quarter sweep from twelve o'clock: centre, top middle, top-right corner, right middle.
    EXPECT_EQ(pt->getVertices().size(), 4u);
    pt->setPercentage(0);
    EXPECT_TRUE(frame().commands.empty());
    pt->setPercentage(250);  // clamped
    EXPECT_FLOAT_EQ(pt->getPercentage(), 100.f);
}

TEST_F(DrawNodes, ProgressTimerFollowsChangesOfItsSprite) {
    auto* pt = ProgressTimer::create(Sprite::createWithTexture(TextureCache::getInstance().getWhiteTexture()));
    pt->setType(ProgressTimer::Type::Bar);
    pt->setMidpoint(Vec2(0, 0.5f));
    pt->setBarChangeRate(Vec2(1, 0));
    pt->setPercentage(50);
    root->addChild(pt);
    frame();
    ASSERT_EQ(pt->getVertices().size(), 4u);
    EXPECT_EQ(pt->getVertices()[0].color, Color4B(255, 255, 255, 255));
    // A tint and a new rectangle of the sprite after the timer was drawn show in the next frame.
    pt->getSprite()->setColor(Color3B(255, 0, 0));
    pt->getSprite()->setTextureRect(Rect(0, 0, 1, 2), false, Size(20, 10));
    frame();
    ASSERT_EQ(pt->getVertices().size(), 4u);
    EXPECT_EQ(pt->getVertices()[0].color, Color4B(255, 0, 0, 255));
    float maxX = 0, maxU = 0;
    for (const Vertex& v : pt->getVertices()) {
        maxX = std::max(maxX, v.position.x);
        maxU = std::max(maxU, v.texCoords.u);
    }
    EXPECT_FLOAT_EQ(maxX, 10.f);  // half of the new 20-wide quad
    EXPECT_FLOAT_EQ(maxU, 0.25f);  // half of the rectangle's half of the texture
}

TEST_F(DrawNodes, RenderTextureWithoutGLSavesATransparentPicture) {
    gdtest::TempDir tmp;
    FileUtils::getInstance().setWritablePath(tmp.path());
    auto* rt = RenderTexture::create(16, 8);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(1, 0, 0, 1);
    rt->renderNode(Sprite::createWithTexture(TextureCache::getInstance().getWhiteTexture()));
    rt->end();
    EXPECT_EQ(null->lastFrame().commands.front().kind, RenderCommandKind::PushRenderTarget);
    Image img;
    EXPECT_FALSE(rt->newImage(img));
    bool called = false;
    ASSERT_TRUE(rt->saveToFile("ScreenShot_0001.png", true, [&](RenderTexture*, const std::string& p) {
        called = p == tmp.file("ScreenShot_0001.png");
    }));
    EXPECT_TRUE(called);
    ASSERT_TRUE(img.initWithImageFile(tmp.file("ScreenShot_0001.png")));
    EXPECT_EQ(img.getWidth(), 16);
    EXPECT_EQ(img.pixelAt(3, 3) & 255, 0u);
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

TEST_F(DrawNodes, NineSliceMakesNineQuadsAndDrawNodeSplitsLargeFigures) {
    gdtest::TempDir tmp;
    ASSERT_TRUE(tools::writePngFile(tmp.file("n.png"), tools::Canvas(30, 30, 0xFFFFFFFF)));
    auto* s = Scale9Sprite::create(tmp.file("n.png"), Rect(10, 10, 10, 10));
    ASSERT_NE(s, nullptr);
    s->setContentSize(Size(100, 50));
    root->addChild(s);
    EXPECT_EQ(frame().stats.quads, 9u);
    EXPECT_EQ(s->getCapInsets(), Rect(10, 10, 10, 10));
    EXPECT_EQ(Scale9Sprite::create(tmp.file("missing.png")), nullptr);
    root->removeAllChildren();
    auto* d = DrawNode::create();
    for (int i = 0; i < 30000; ++i) d->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Color4F(1, 1, 1, 1));
    root->addChild(d);
    const auto& f = frame();
    EXPECT_EQ(f.commands.size(), 2u);  // 90,000 vertices: two commands under the 16-bit index limit
    EXPECT_EQ(f.stats.triangles, 30000u);
    // A concave polygon fills with n - 2 triangles.
    d->clear();
    const Vec2 l[6] = {Vec2(0, 0), Vec2(30, 0), Vec2(30, 10), Vec2(10, 10), Vec2(10, 30), Vec2(0, 30)};
    d->drawSolidPoly(l, 6, Color4F(1, 0, 0, 1));
    EXPECT_EQ(d->getTriangleCount(), 4u);
}

}  // namespace
