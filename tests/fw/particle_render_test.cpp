// The particle quads: one quad command of the live quads per system (counted by the null renderer), the
// corners, colours and animated frames written into them, and the drawn pixels off-screen.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "PictureWriter.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles2/Gles2Renderer.h"
#include "particle_fixture.h"

namespace {

using namespace ptest;

// Drives particle emitters through the fixture and checks what they hand to the renderer. A test
// fills a description, loadOne wraps it in file content with a group, a clip and a dynamic
// texture, and emitter then creates a system from what was loaded. Each tick steps the systems,
// after which the tests read the quads from the emitter or the commands from the renderer's last
// frame. Loading has to come before the emitter is created, and ticking before anything is read.
// The last test bypasses the fixture's renderer and draws with a GL renderer on its own thread.
class ParticleRender : public ParticleTest {
protected:
    // The quad commands of the last frame drawn by the null renderer.
    std::vector<const engine::RenderCommand*> particleCommands() {
        std::vector<const engine::RenderCommand*> out;
        const auto& f = renderer().lastFrame();
        // Labels and commands are parallel arrays, so one index serves both. The pointers lead
        // into the frame's own command list: use them before the next tick draws another frame.
        for (size_t i = 0; i < f.commands.size(); ++i)
            if (f.labels[i] == "particles") out.push_back(&f.commands[i]);
        return out;
    }
    void loadOne(const fw::ExtendParticleData& d) {
        fw::ParticleFileContent c;
        c.groups.push_back(group("g", {"e"}));
        c.descriptions.push_back(d);
        c.clips.push_back({"clip", "clip.png", 2, 1});
        // The pairs are frame index and number of steps: frame 0 for 2, frame 1 for 3. Only a
        // description that names "anim" uses this.
        c.dynamicTextures.push_back({"anim", 0, false, "clip", {{0, 2}, {1, 3}}});
        load(c);
    }
};

TEST_F(ParticleRender, OneCommandOfTheLiveQuadsPerSystem) {
    auto d = description("g\\l\\e", 50);
    // 50 particles over a life of 0.5 s make a rate of 100 a second, so ten ticks fill only part
    // of the capacity, which the check of live against total count relies on.
    d.timeLines[TL::Life] = constant(0.5f);
    d.duration = 100.f;
    loadOne(d);
    auto* a = emitter("g\\l\\e");
    auto* b = emitter("g\\l\\e");
    EXPECT_TRUE(particleCommands().empty());  // nothing alive yet: no command
    tick(10);
    auto cmds = particleCommands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0]->kind, engine::RenderCommandKind::Quads);
    EXPECT_EQ(cmds[0]->vertexCount, uint32_t(a->getParticleCount()) * 4);
    EXPECT_EQ(cmds[1]->vertexCount, uint32_t(b->getParticleCount()) * 4);
    EXPECT_LT(a->getParticleCount(), a->getTotalParticles());
    // Only the live quads travel: 96 bytes a particle, not the capacity.
    EXPECT_EQ(a->getLastSubmittedBytes(), size_t(a->getParticleCount()) * 96);
    EXPECT_EQ(renderer().lastFrame().stats.batches, 1u);  // one material: the backend draws both at once
    // Lowering the capacity keeps the arrays and uses fewer slots.
    a->setTotalParticles(5);
    // The total is now 5, while the arrays keep the 50 slots they were created with.
    EXPECT_EQ(a->getTotalParticles(), 5);
    EXPECT_EQ(a->getAllocatedParticles(), 50);
    EXPECT_EQ(a->getQuads().size(), 50u);
}

TEST_F(ParticleRender, CornersAndColours) {
    auto d = description("g\\l\\e", 1);
    // A burst with no interval refills the free slots at every step. With one slot and a life of
    // 10 s, the same particle is looked at throughout.
    d.continuousEmission = false;
    d.timeLines[TL::Life] = constant(10.f);
    d.timeLines[TL::StartSpin] = constant(90.f);
    d.timeLines[TL::EndSpin] = constant(90.f);
    d.timeLines[TL::StartColorR] = constant(255.f);
    d.timeLines[TL::StartColorG] = constant(0.f);
    d.timeLines[TL::StartColorB] = constant(0.f);
    // 127.5 of 255 is alpha 0.5. Written back as a byte it is 127.5 again, cut to 127 rather than
    // rounded to 128.
    d.timeLines[TL::StartColorA] = constant(127.5f);
    d.timeLines[TL::EndColorR] = constant(255.f);
    d.timeLines[TL::EndColorA] = constant(127.5f);
    d.separateSizeXY = true;
    d.timeLines[TL::StartWidth] = constant(20.f);
    d.timeLines[TL::StartHeight] = constant(10.f);
    d.timeLines[TL::WidthScale] = constant(100.f);
    d.timeLines[TL::HeightScale] = constant(100.f);
    d.keepStartSize = true;
    loadOne(d);
    auto* e = emitter("g\\l\\e");
    e->setPosition(100, 50);
    tick(2);
    ASSERT_EQ(e->getParticleCount(), 1);
    const engine::Quad& q = e->getQuads()[0];
    // Rotation 90 (clockwise): the bottom-left corner sits at P + (-hh, hw).
    EXPECT_NEAR(q.bl.position.x, -5.f, 1e-4f);
    EXPECT_NEAR(q.bl.position.y, 10.f, 1e-4f);
    EXPECT_NEAR(q.tr.position.x, 5.f, 1e-4f);
    EXPECT_NEAR(q.tr.position.y, -10.f, 1e-4f);
    EXPECT_EQ(q.tl.color.r, 255);
    EXPECT_EQ(q.tl.color.a, 127);
    // The command carries them into world space.
    auto cmds = particleCommands();
    ASSERT_EQ(cmds.size(), 1u);
    // Vertex 0 of a quad is the top-left corner and vertex 1 the bottom-left. Its local (-5, 10)
    // plus the emitter's (100, 50) gives (95, 60).
    const auto& v = renderer().lastFrame().vertices[cmds[0]->firstVertex + 1];  // bottom-left
    EXPECT_NEAR(v.position.x, 95.f, 1e-3f);
    EXPECT_NEAR(v.position.y, 60.f, 1e-3f);
    // Premultiplied colours: red 1 at alpha 0.5 is 127.
    e->setOpacityModifyRGB(true);
    tick();
    EXPECT_EQ(e->getQuads()[0].tl.color.r, 127);
    EXPECT_EQ(e->getQuads()[0].tl.color.a, 127);
}

TEST_F(ParticleRender, AnimatedFramesCountSteps) {
    tools::Canvas c(64, 32, 0xFFFFFFFF);
    engine::Image img;
    ASSERT_TRUE(img.initWithRawData(c.rgba.data(), 64, 32, false));
    // The picture goes into the cache under the clip's texture name, so the emitter finds it there
    // without a file on disk. This must precede the creation of the emitter.
    ASSERT_NE(engine::TextureCache::getInstance().addImage(img, "clip.png"), nullptr);
    auto d = description("g\\l\\e", 1);
    d.continuousEmission = false;
    d.dynamicTextureName = "anim";
    d.timeLines[TL::Life] = constant(10.f);
    loadOne(d);
    auto* e = emitter("g\\l\\e");
    ASSERT_NE(e->getTexture(), nullptr);
    std::vector<float> lefts;
    for (int i = 0; i < 10; ++i) {
        tick();
        // The left edge identifies the frame: u is 0 for the left cell and 0.5 for the right one.
        // Steps without a live particle are skipped, as their quad would say nothing.
        if (e->getParticleCount() == 1) lefts.push_back(e->getQuads()[0].tl.texCoords.u);
    }
    // Frame 0 for 2 steps, frame 1 (the right half of the 2 x 1 grid) for 3, then frame 0 again.
    ASSERT_GE(lefts.size(), 7u);
    // Seven samples cover one full round of 2 + 3 steps and the wrap to frame 0. Exact comparison
    // works because 0 and 0.5 have exact binary forms.
    EXPECT_EQ(std::vector<float>(lefts.begin(), lefts.begin() + 7),
              (std::vector<float>{0.f, 0.f, 0.5f, 0.5f, 0.5f, 0.f, 0.f}));
    EXPECT_EQ(e->getQuads()[0].br.texCoords.v, 1.f);
    // The cache is a singleton that outlives the test, so the entry is taken out by hand.
    engine::TextureCache::getInstance().removeTextureForKey("clip.png");
}

TEST_F(ParticleRender, TexturesOutsideTheAssetsAreNotLoaded) {
    gdtest::TempDir tmp;
    tools::Canvas c(4, 4, 0xFFFFFFFF);
    // A real, readable picture lies one level above the search path. The null texture below
    // therefore comes from the path leaving the assets, not from an absent file.
    ASSERT_TRUE(tools::writePngFile(tmp.file("outside.png"), c));
    ASSERT_TRUE(engine::FileUtils::getInstance().createDirectory(tmp.file("assets")));
    ASSERT_TRUE(tools::writePngFile(tmp.file("assets/inside.png"), c));
    engine::FileUtils::getInstance().setSearchPaths({tmp.file("assets/")});
    auto d = description("g\\l\\e", 1);
    d.textureName = "../outside.png";
    loadOne(d);
    auto* e = emitter("g\\l\\e");
    EXPECT_EQ(e->getTexture(), nullptr);
    fw::ParticleFileContent c2;
    auto ok = description("g\\l\\e", 1);
    ok.textureName = "inside.png";
    c2.descriptions.push_back(ok);
    load(c2);
    // The counterpart inside the assets loads, which shows that the search path itself works.
    EXPECT_NE(emitter("g\\l\\e")->getTexture(), nullptr);
    engine::FileUtils::getInstance().reset();
    engine::TextureCache::getInstance().removeTextureForKey("inside.png");
}

// Drawn off-screen: an emitter's quads appear where it is, in its colour, and nowhere else.
TEST_F(ParticleRender, QuadsAppearInTheExpectedAreaAndColour) {
    auto d = description("g\\l\\e", 30);
    d.continuousEmission = false;
    d.timeLines[TL::Life] = constant(10.f);
    d.timeLines[TL::ZoneWidth] = constant(20.f);
    d.timeLines[TL::ZoneHeight] = constant(20.f);
    d.timeLines[TL::StartSize] = constant(8.f);
    d.timeLines[TL::StartColorR] = constant(40.f);
    d.timeLines[TL::StartColorG] = constant(200.f);
    d.timeLines[TL::StartColorB] = constant(90.f);
    d.timeLines[TL::StartColorA] = constant(255.f);
    // End colours equal the start colours, so age does not change the tint. (40, 200, 90, 255) is
    // 0x28C85AFF, the pixel value counted below, and full alpha keeps overlapping quads at that
    // value.
    d.timeLines[TL::EndColorR] = constant(40.f);
    d.timeLines[TL::EndColorG] = constant(200.f);
    d.timeLines[TL::EndColorB] = constant(90.f);
    d.timeLines[TL::EndColorA] = constant(255.f);
    d.blendSrc = 0x0302;  // straight alpha over
    d.blendDst = 0x0303;
    loadOne(d);
    constexpr int W = 96, H = 64;
    // A failed ASSERT in here leaves only the lambda, not the test body, which goes on to the
    // join.
    std::thread t([&] {
        auto gl = engine::Gles2Renderer::createOffscreen(W, H);
        ASSERT_NE(gl, nullptr) << "EGL gave no off-screen GL ES 2 context";
        gl->setClearColor(engine::Color4F(0, 0, 0, 1));
        engine::RefPtr<ParticleSystemQuadExtend> e(ParticleSystemQuadExtend::create());
        ASSERT_TRUE(e->initWithExtendParticalDataNamePath("g\\l\\e"));
        e->setPosition(30, 40);
        // The emitter is in no scene, so it is stepped and visited by hand. One step is enough for
        // the burst to fill all 30 slots.
        e->update(kDt);
        ASSERT_EQ(e->getParticleCount(), 30);
        gl->beginFrame(engine::Mat4::orthographic(0, W, 0, H, -1024, 1024));
        e->visit(*gl, engine::Mat4(), 0);
        gl->endFrame();
        engine::Image img;
        ASSERT_TRUE(gl->readFrame(img));
        // The projection puts y = 0 at the bottom while image rows count from the top, so world y
        // 40 is row 64 - 1 - 40 = 23.
        auto px = [&](int x, int y) { return img.pixelAt(x, H - 1 - y); };
        // The particles cover [30 - 10 - 4, 30 + 10 + 4] x [40 - 14, 40 + 14]; 30 of them leave no gap at the centre.
        int green = 0;
        // A 9 x 9 block around the emitter at (30, 40), 81 pixels, of which more than 20 must have
        // the exact colour.
        for (int y = 36; y <= 44; ++y)
            for (int x = 26; x <= 34; ++x) green += px(x, y) == 0x28C85AFFu;
        EXPECT_GT(green, 20) << std::hex << px(30, 40);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The reach of 14 around (30, 40) gives x 16 to 44 and y 26 to 54; one more pixel
                // on each side allows for edge rasterisation. Beyond it only the clear colour may
                // appear.
                const bool inside = x >= 15 && x <= 45 && y >= 25 && y <= 55;
                if (!inside) {
                    ASSERT_EQ(px(x, y), 0x000000FFu) << x << "," << y;
                }
            }
        // The emitter and the pooled objects go first, so that whatever GL resources they hold are
        // released while the context still exists.
        e.reset();
        engine::AutoreleasePool::current().clear();
        gl.reset();
    });
    t.join();
}

}  // namespace
