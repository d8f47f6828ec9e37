// Shader texts and program states by file, the shader node and the blur sprite's program (no GL needed).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PictureWriter.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLDevice.h"
#include "qelCore/shader/ShaderManager.h"
#include "qelCore/shader/ShaderNode.h"
#include "qelCore/shader/SpriteBlur.h"
#include "support/TempDir.h"

namespace {

// Checks how shader files become programs on sprites: the manager's caches of texts and program
// states, then the shader node and the blur sprite that use such states. The fixture writes two
// shader files into a temporary directory on the search path, and the tests ask for them by bare
// name. The manager, file utilities and director are singletons, so each test starts and ends by
// resetting them. Error lines of the log are collected, which lets a test count failures.
const char* const kDissolve = "varying vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n";

class Shaders : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        // The path is added after the reset, which would otherwise drop it.
        fu.addSearchPath(tmp.path());
        ASSERT_TRUE(tools::writeText(tmp.file("dissolve.fsh"), kDissolve));
        ASSERT_TRUE(tools::writeText(tmp.file("plain.vsh"), engine::GLProgram::builtinVertexShader()));
        sm().clear();
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        engine::setLogSink([this](engine::LogLevel l, const std::string& line) {
            if (l == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        sm().clear();
        engine::FileUtils::getInstance().reset();
        engine::Director::getInstance().reset();
    }
    static fw::ShaderManager& sm() { return fw::ShaderManager::getInstance(); }
    gdtest::TempDir tmp;
    std::vector<std::string> errors;
};

TEST_F(Shaders, ProgramStatesByFileAreCachedOnlyWhenAsked) {
    // The flag governs only the caching of the state; the source text is cached either way, as the
    // next two checks show.
    engine::GLProgramState* a = sm().getOrCreateWithGLProgram("dissolve.fsh", false);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(sm().checkShaderSourceCached("dissolve.fsh"));
    EXPECT_FALSE(sm().checkShaderGLProgramStateCached("dissolve.fsh"));
    std::remove(tmp.file("dissolve.fsh").c_str());  // the text was read once: the file is not needed again
    engine::GLProgramState* b = sm().getOrCreateWithGLProgram("dissolve.fsh", false);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);                                  // two states ...
    EXPECT_EQ(a->getGLProgram(), b->getGLProgram());  // ... of one compiled program
    engine::GLProgramState* c = sm().getOrCreateWithGLProgram("dissolve.fsh", true);
    // Once a state is cached, the same pointer comes back. Without the flag, the two calls above
    // each produced a state of their own.
    EXPECT_EQ(sm().getOrCreateWithGLProgram("dissolve.fsh", true), c);
    EXPECT_EQ(sm().getCachedGLProgramState("dissolve.fsh"), c);
    EXPECT_NE(c->getGLProgram()->getFragmentSource().find("gl_FragColor = v_color"), std::string::npos);
    // With only a fragment file given, the vertex stage is the built-in shader without the MVP
    // transform.
    EXPECT_EQ(c->getGLProgram()->getVertexSource(), engine::GLProgram::builtinVertexShaderNoMVP());
    // vertex + fragment: the program's shared state, cached under the two names joined
    ASSERT_TRUE(tools::writeText(tmp.file("dissolve.fsh"), kDissolve));
    engine::GLProgramState* vf = sm().getOrCreateWithGLProgram("plain.vsh", "dissolve.fsh", true);
    ASSERT_NE(vf, nullptr);
    EXPECT_TRUE(sm().checkShaderGLProgramStateCached("plain.vshdissolve.fsh"));
    // Even with the flag off the same state comes back, unlike the fragment-only form, which makes
    // a new one for each uncached request.
    EXPECT_EQ(sm().getOrCreateWithGLProgram("plain.vsh", "dissolve.fsh", false), vf);
}

TEST_F(Shaders, MissingFilesAndLookupsAddNothing) {
    EXPECT_EQ(sm().getOrCreateWithGLProgram("missing.fsh", true), nullptr);
    EXPECT_EQ(sm().getOrCreateWithGLProgram("plain.vsh", "missing.fsh", true), nullptr);
    // Each failed request logs exactly one error, so two requests make two. An extra message on
    // this path would break the count.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_FALSE(sm().checkShaderSourceCached("missing.fsh"));
    // Caching was asked for, yet a failed load leaves neither a text nor a state behind.
    EXPECT_FALSE(sm().checkShaderGLProgramStateCached("missing.fsh"));
    // asking for what is not cached answers empty and adds no entry
    EXPECT_EQ(sm().getCachedShaderSource("nothing"), "");
    EXPECT_EQ(sm().getCachedGLProgramState("nothing"), nullptr);
    EXPECT_FALSE(sm().checkShaderSourceCached("nothing"));
    EXPECT_FALSE(sm().checkShaderGLProgramStateCached("nothing"));
    // No such file exists on disk, so a program can only come from the text added here under that
    // name.
    sm().addShaderSource("inline.fsh", kDissolve);
    EXPECT_EQ(sm().getCachedShaderSource("inline.fsh"), kDissolve);
    EXPECT_NE(sm().getOrCreateWithGLProgram("inline.fsh", false), nullptr);  // served from the text cache
}

TEST_F(Shaders, ShaderNodeInstallsItsProgramAndKeepsItOnTextureChanges) {
    int calls = 0;
    fw::ShaderNode* n = fw::ShaderNode::create("dissolve.fsh", [&](engine::Sprite*) { ++calls; });
    ASSERT_NE(n, nullptr);
    // The callback runs once during creation, when the program is installed. The count must still
    // be 1 at the end, after the texture changes and the failed reload.
    EXPECT_EQ(calls, 1);
    engine::GLProgramState* state = n->getGLProgramState();
    ASSERT_NE(state, nullptr);
    tools::Canvas px(4, 4, 0xFFFFFFFFu);
    engine::Texture2D* t = engine::Texture2D::createWithRawRGBA(px.rgba.data(), 4, 4, false);
    n->setTexture(t);
    EXPECT_EQ(n->getTexture(), t);
    EXPECT_EQ(n->getGLProgramState(), state);
    n->setTexture(t);  // the same texture: nothing happens
    // The cast selects the texture overload. A null texture is ignored: the node keeps the one it
    // had.
    n->setTexture(static_cast<engine::Texture2D*>(nullptr));
    EXPECT_EQ(n->getTexture(), t);
    // a missing file keeps the program and calls nothing
    n->setFshFileName("missing.fsh");
    // Setting the name alone installs nothing; this call tries to load it. When that fails, the
    // old state stays in place, so the node can still be drawn.
    n->initGLProgram();
    EXPECT_EQ(n->getGLProgramState(), state);
    EXPECT_EQ(calls, 1);
    // Here the shader file exists but the picture does not, and creation gives null instead of a
    // node without a texture.
    EXPECT_EQ(fw::ShaderNode::create("a.png", "dissolve.fsh", nullptr), nullptr);
    EXPECT_NE(fw::ShaderNode::create(t, engine::Rect(0, 0, 2, 2), "dissolve.fsh", nullptr), nullptr);
}

TEST_F(Shaders, BlurSpriteSharesItsProgramNotItsUniforms) {
    tools::Canvas px(8, 4, 0xFFFFFFFFu);
    engine::Texture2D* t = engine::Texture2D::createWithRawRGBA(px.rgba.data(), 8, 4, false);
    // The two numbers are the blur radius and the sample count. The sprites differ in both, so a
    // uniform leaking from one to the other would show.
    fw::SpriteBlur* a = fw::SpriteBlur::createWithTexture(t, 16.f, 4.f);
    fw::SpriteBlur* b = fw::SpriteBlur::createWithTexture(t, 10.f, 8.f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getGLProgramState()->getGLProgram(), b->getGLProgramState()->getGLProgram());
    // Uniform values live in the state, not in the program. With a single state, the sprite set up
    // last would decide the radius of both.
    EXPECT_NE(a->getGLProgramState(), b->getGLProgramState());
    // Read after b was created with radius 10, so 16 shows that b did not overwrite it.
    EXPECT_EQ(a->getGLProgramState()->getUniformValue("blurRadius"), std::vector<float>{16.f});
    EXPECT_EQ(b->getGLProgramState()->getUniformValue("sampleNum"), std::vector<float>{8.f});
    // The resolution is the texture's size in pixels, 8 x 4, and does not depend on the blur
    // settings.
    EXPECT_EQ(a->getGLProgramState()->getUniformValue("resolution"), (std::vector<float>{8.f, 4.f}));
    // the shader's loops have a constant bound and break early (GLSL ES 1.00)
    const std::string text = fw::SpriteBlur::blurFragmentShader();
    // GLSL ES 1.00 lets an implementation demand constant loop bounds, so the sample count can
    // only end the loop through the break. The match is on exact text: reformatting the loop in
    // the shader fails this check.
    EXPECT_NE(text.find("for (int i = 0; i < 128; ++i)"), std::string::npos);
    EXPECT_NE(text.find("break;"), std::string::npos);
    b->setBlurSampleNum(1000.f);  // clamped to what the loops can take
    EXPECT_FLOAT_EQ(b->getBlurSampleNum(), float(fw::SpriteBlur::kMaxSteps));
    // after the renderer was recreated the sprite installs its program and uniforms again
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance().runWithScene(scene);
    scene->addChild(a);
    engine::Director::getInstance().tick(1.f / 60);
    // Dropping the state first means that a non-null state after the event can only come from the
    // sprite's own handling of it.
    a->setGLProgramState(nullptr);
    engine::Director::getInstance().getEventDispatcher()->dispatchCustomEvent(engine::kEventRendererRecreated);
    ASSERT_NE(a->getGLProgramState(), nullptr);
    // The old state is gone, so the radius of 16 must have been kept by the sprite itself and
    // written into the new state.
    EXPECT_EQ(a->getGLProgramState()->getUniformValue("blurRadius"), std::vector<float>{16.f});
    EXPECT_EQ(fw::SpriteBlur::create("missing.png"), nullptr);
}

}  // namespace
