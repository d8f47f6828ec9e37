// The engine's particle system driven by a particle description: parsing the keys, emission over time,
// the end of a timed system, and the embedded texture with its size limits.
#include <gtest/gtest.h>
#include <zlib.h>

#include "core_fixture.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/image/Image.h"
#include "engine/nodes/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/util/Base64.h"
#include "support/TempDir.h"

namespace {

using coretest::CoreTest;

// Builds particle descriptions as plist text, parses them and feeds the result either to
// ParticleDescription, to check single fields, or to ParticleSystemQuad, to check a running
// system. Most tests start from kBasic and append keys to it. Embedded pictures travel as PNG
// bytes that are deflated and then base64 encoded, and the bad ones break one of those layers. A
// parse failure in this helper is recorded but does not stop the test, so the caller then goes on
// with whatever value is left.
engine::PlistValue dict(const std::string& body) {
    const std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
    engine::PlistValue v;
    EXPECT_TRUE(engine::parsePlist(text.data(), text.size(), v));
    return v;
}

// The buffer starts at zlib's worst-case size. compress2 takes that capacity in n and puts the
// real length back there, so the resize must come before encoding or unused tail bytes would be
// encoded too.
std::string zipped64(const std::vector<uint8_t>& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(n);
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), uLong(raw.size()), 9), Z_OK);
    out.resize(n);
    return engine::base64Encode(out);
}

// The numbers are chosen for easy sums: 20 particles that live 1 second give a rate of 20 a
// second, and a duration of 0.5 seconds then emits about 10.
const char* kBasic =
    "<key>maxParticles</key><integer>20</integer><key>particleLifespan</key><real>1</real>"
    "<key>duration</key><real>0.5</real><key>emitterType</key><integer>0</integer>"
    "<key>speed</key><real>60</real><key>angle</key><real>90</real><key>startParticleSize</key><real>8</real>"
    "<key>finishParticleSize</key><real>-1</real><key>startColorRed</key><real>1</real>"
    "<key>startColorAlpha</key><real>1</real><key>finishColorAlpha</key><real>1</real>";

class EngineParticles : public CoreTest {};

TEST_F(EngineParticles, DescriptionKeys) {
    engine::ParticleDescription d;
    ASSERT_TRUE(engine::ParticleDescription::fromDictionary(dict(std::string(kBasic) +
        "<key>gravityy</key><real>-10</real><key>sourcePositionVariancex</key><real>4</real>"
        "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>"), d));
    EXPECT_EQ(d.maxParticles, 20);
    EXPECT_FLOAT_EQ(d.duration, 0.5f);
    EXPECT_FLOAT_EQ(d.gravity.y, -10.f);
    EXPECT_FLOAT_EQ(d.posVar.x, 4.f);
    EXPECT_EQ(d.blendFunc, engine::BlendFunc::ADDITIVE);
    // The description has no key for this, so 1 is the value used when it is left out.
    EXPECT_EQ(d.yCoordFlipped, 1);
    // An emitter type of 3 and a value that is no dictionary are both refused outright.
    EXPECT_FALSE(engine::ParticleDescription::fromDictionary(dict("<key>emitterType</key><integer>3</integer>"), d));
    EXPECT_FALSE(engine::ParticleDescription::fromDictionary(engine::PlistValue(), d));
    // Too large a count is lowered to kMaxParticles and the description still loads, unlike the
    // refusals above.
    ASSERT_TRUE(engine::ParticleDescription::fromDictionary(dict("<key>maxParticles</key><integer>99999999</integer>"), d));
    EXPECT_EQ(d.maxParticles, engine::ParticleDescription::kMaxParticles);
}

TEST_F(EngineParticles, EmitsForItsDurationThenGoes) {
    // A fixed seed makes the random variation the same on each run.
    engine::RandomGenerator::getInstance().setSeed(5);
    // This reference keeps the system alive after it leaves the scene, so getParent can still be
    // asked at the end.
    engine::RefPtr<engine::ParticleSystemQuad> s(engine::ParticleSystemQuad::createWithDictionary(dict(kBasic), ""));
    ASSERT_NE(s.get(), nullptr);
    s->setAutoRemoveOnFinish(true);
    s->setPosition(50, 50);
    scene->addChild(s.get());
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 20.f);
    tick(31);  // half a second at 20 a second
    // 20 a second for 0.5 seconds is 10; the margin of one allows for where the steps fall. None
    // has died yet, as each lives a full second.
    EXPECT_NEAR(s->getParticleCount(), 10, 1);
    // Emission is over, yet the system is still drawn while its particles live.
    EXPECT_FALSE(s->isActive());
    bool drew = false;
    for (const auto& c : renderer().lastFrame().commands) drew |= c.kind == engine::RenderCommandKind::Quads;
    EXPECT_TRUE(drew);
    tick(70);  // every particle has lived its second
    // Having no parent shows that the finished system removed itself, as setAutoRemoveOnFinish
    // asked.
    EXPECT_EQ(s->getParent(), nullptr);
}

TEST_F(EngineParticles, EmbeddedTexturesAreBoundedAndRefusedWhenBad) {
    // Four opaque red RGBA pixels, encoded below as a 2 x 2 picture.
    const uint8_t px[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    std::vector<uint8_t> png;
    ASSERT_TRUE(engine::encodePng(px, 2, 2, true, png));
    const std::string good = std::string(kBasic) + "<key>textureFileName</key><string>embedded.png</string>"
                             "<key>textureImageData</key><string>" + zipped64(png) + "</string>";
    engine::RefPtr<engine::ParticleSystemQuad> s(engine::ParticleSystemQuad::createWithDictionary(dict(good), ""));
    ASSERT_NE(s.get(), nullptr);
    ASSERT_NE(s->getTexture(), nullptr);
    // A width of 2 shows that the texture came from the embedded bytes, since no such file was
    // written.
    EXPECT_EQ(s->getTexture()->getPixelsWide(), 2);
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, const std::string& l) { logged.push_back(l); });
    // Past the inflation limit: refused before a picture is made.
    std::vector<uint8_t> huge(engine::ParticleDescription::kMaxInflatedTexture + 1, 0);
    // Zeros deflate to very little, so the text stays short and only the inflated size, one byte
    // over the limit, can give the reason to refuse.
    const std::string bomb = std::string(kBasic) + "<key>textureFileName</key><string>bomb.png</string>"
                             "<key>textureImageData</key><string>" + zipped64(huge) + "</string>";
    EXPECT_EQ(engine::ParticleSystemQuad::createWithDictionary(dict(bomb), ""), nullptr);
    const std::string junk = std::string(kBasic) + "<key>textureImageData</key><string>not base64 at all!</string>";
    EXPECT_EQ(engine::ParticleSystemQuad::createWithDictionary(dict(junk), ""), nullptr);
    bool inflateRefused = false;
    // The bomb has to be refused for its size; a null result alone could come from another
    // failure.
    for (auto& l : logged) inflateRefused |= l.find("does not inflate within") != std::string::npos;
    EXPECT_TRUE(inflateRefused);
    // A texture name that climbs out of the description's folder is not loaded, though the file is there.
    gdtest::TempDir tmp;
    ASSERT_TRUE(engine::FileUtils::getInstance().writeDataToFile(png, tmp.file("outside.png")));
    ASSERT_TRUE(engine::FileUtils::getInstance().createDirectory(tmp.file("assets")));
    // With assets as the search folder, ../outside.png would lead to the real file just written,
    // so a missing texture cannot be blamed on a missing file.
    engine::FileUtils::getInstance().setSearchPaths({tmp.file("assets/")});
    const std::string out = std::string(kBasic) + "<key>textureFileName</key><string>../outside.png</string>";
    engine::RefPtr<engine::ParticleSystemQuad> o(engine::ParticleSystemQuad::createWithDictionary(dict(out), ""));
    engine::FileUtils::getInstance().reset();
    // A refused file name costs only the texture and the system is still made, whereas bad
    // embedded data above gave no system at all.
    ASSERT_NE(o.get(), nullptr);
    EXPECT_EQ(o->getTexture(), nullptr);
    // The sink holds a reference to the local list, so it must be taken out before the list is
    // destroyed.
    engine::setLogSink(nullptr);
    EXPECT_GE(logged.size(), 3u);
    // The cache outlives the test, so the embedded picture is removed by its key to keep it from
    // later tests.
    engine::TextureCache::getInstance().removeTextureForKey("embedded.png");
}

}  // namespace
