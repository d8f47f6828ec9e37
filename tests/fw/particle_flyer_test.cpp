// "Scene/flyer.bin" and the particle description files of the engine's particle system: the rows of named
// units, the description cache, the dictionary path of the game's runtime, and fw::Particle.
#include <gtest/gtest.h>

#include "OutputStream.h"
#include "ParticleFileWriter.h"
#include "engine/base/Log.h"
#include "engine/nodes/Plist.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/particle/ParticleDataManager.h"
#include "qelCore/particle/ParticleSystemExtend.h"
#include "support/TempDir.h"

namespace {

// Checks two readers through files made on the spot: rows of named units, written to bytes in
// memory and parsed back, and particle descriptions, written as plist text into a temporary folder
// and read through the file utilities. The row tests go from a filled structure to bytes to the
// singleton manager, then damage the same bytes to see them refused. The description tests share
// that manager's cache, so the fixture resets it and the search path before and after each test.
// Parsed dictionaries are then turned into particle systems, whose derived values are compared
// with the text.
std::vector<uint8_t> flyerBytes(const tools::FlyerFile& f) {
    tools::OutputStream out;
    std::string error;
    EXPECT_TRUE(tools::writeFlyerFile(f, out, &error)) << error;
    return out.bytes();
}

// The values are int16, and only the first and last are set, so a reader that loses its place
// within a unit shows up at either end. The last is first + 16: a unit made with -9 ends in 7.
fw::FlyerUnit unit(const std::string& name, int16_t first) {
    fw::FlyerUnit u;
    u.name = name;
    u.values.assign(17, 0);
    u.values[0] = first;
    u.values[16] = int16_t(first + 16);
    return u;
}

TEST(ParticleFlyer, RowsOfNamedUnits) {
    auto& m = fw::ParticleDataManager::getInstance();
    m.reset();
    tools::FlyerFile f;
    // One header group is filled and one is empty, so the reader has to step over groups of
    // differing length to find the rows. The empty middle row must keep its place too: unit "c" is
    // expected at row index 2, not 1.
    f.headerGroups = {{1, 2, 3, 4, 5, 6}, {}};
    f.rows = {{unit("a", 7), unit("b", 8)}, {}, {unit("c", -9)}};
    auto bytes = flyerBytes(f);
    ASSERT_TRUE(m.initWithData(bytes.data(), bytes.size(), "flyer"));
    EXPECT_EQ(m.getRowCount(), 3);
    ASSERT_EQ(m.getRows()[0].size(), 2u);
    EXPECT_EQ(m.getRows()[0][1].name, "b");  // the name is the unit's second field
    EXPECT_EQ(m.getRows()[0][1].values.size(), 17u);
    EXPECT_EQ(m.getRows()[0][1].values[0], 8);
    EXPECT_EQ(m.getRows()[2][0].values[16], 7);
    // No header groups: the rows start right after the first int16.
    tools::FlyerFile g;
    g.rows = {{unit("x", 1)}};
    bytes = flyerBytes(g);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    // Counts are stored high byte first: bytes 2 and 3 hold the row count as 0, 1. The unit count
    // of row 0 follows in bytes 4 and 5.
    EXPECT_EQ(bytes[3], 1);  // one row
    ASSERT_TRUE(m.initWithData(bytes.data(), bytes.size(), "flyer"));
    EXPECT_EQ(m.getRows()[0][0].name, "x");
    // Damaged: every cut is refused and leaves no rows; a unit count the file cannot hold too.
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, const std::string& l) { logged.push_back(l); });
    // The load just before succeeded, so the zero row count already at n = 0 shows that a failed
    // load also drops the rows of an earlier one.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(m.initWithData(bytes.data(), n, "flyer")) << n;
        EXPECT_EQ(m.getRowCount(), 0);
    }
    auto big = bytes;
    // Sets the high byte only, turning the count 0x0001 into 0x7F01, or 32513 units, while the
    // data still holds one.
    big[4] = 0x7F;  // unit count of row 0
    EXPECT_FALSE(m.initWithData(big.data(), big.size(), "flyer"));
    // The sink writes to the local vector by reference, so it must be detached before that vector
    // goes out of scope.
    engine::setLogSink(nullptr);
    EXPECT_FALSE(logged.empty());
    m.reset();
}

class ParticleDescriptions : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance().reset();
        engine::FileUtils::getInstance().setSearchPaths({tmp.path()});
        fw::ParticleDataManager::getInstance().reset();
    }
    void TearDown() override {
        // Autoreleased systems are let go first, before the file utilities and the description
        // cache are reset.
        engine::AutoreleasePool::current().clear();
        engine::FileUtils::getInstance().reset();
        fw::ParticleDataManager::getInstance().reset();
    }
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(text, tmp.file(name)));
    }
    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
    }
    gdtest::TempDir tmp;
};

TEST_F(ParticleDescriptions, CachedOnceAndTurnedIntoSystems) {
    write("fx.plist", plist("<key>maxParticles</key><integer>12</integer><key>particleLifespan</key><real>2</real>"
                            "<key>emitterType</key><integer>0</integer><key>duration</key><real>-1</real>"
                            "<key>angle</key><real>90</real><key>speed</key><real>50</real>"));
    auto& m = fw::ParticleDataManager::getInstance();
    // The pointer is kept to prove caching: after the file is overwritten with an empty
    // dictionary, the same address must come back and the cache must still count one entry.
    const engine::PlistValue* a = m.getParticleValueMapBy("fx.plist");
    ASSERT_TRUE(a->isDict());
    write("fx.plist", plist(""));  // a second request reads nothing
    EXPECT_EQ(m.getParticleValueMapBy("fx.plist"), a);
    EXPECT_EQ(m.cachedDescriptionCount(), 1u);
    // A file that can't be found gives a non-null pointer to a value that is no dictionary, so
    // callers have to test isDict() and not just the pointer.
    const engine::PlistValue* missing = m.getParticleValueMapBy("none.plist");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isDict());
    engine::RefPtr<engine::ParticleSystemQuad> s(fw::Particle::create("fx.plist"));
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(s->getTotalParticles(), 12);
    // The rate is derived from the description: 12 particles / 2 s of life = 6 per second.
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 6.f);
    // An unreadable description still makes a system (only a missing map gives none); it shows nothing.
    engine::RefPtr<engine::ParticleSystemQuad> empty(fw::Particle::create("none.plist"));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty->getTotalParticles(), 0);
    empty->update(1.f);
    EXPECT_EQ(empty->getParticleCount(), 0);
    EXPECT_EQ(fw::Particle::create(nullptr), nullptr);
}

TEST_F(ParticleDescriptions, TheDictionaryPathOfTheRuntime) {
    engine::PlistValue map;
    const std::string text = plist(
        "<key>maxParticles</key><integer>7</integer><key>configName</key><string>c</string>"
        "<key>particleLifespan</key><real>0.5</real><key>emitterType</key><integer>1</integer>"
        "<key>maxRadius</key><real>40.7</real><key>minRadius</key><real>3</real>"
        "<key>blendFuncSource</key><real>770.9</real><key>blendFuncDestination</key><integer>1</integer>"
        "<key>sourcePositionx</key><real>11</real><key>sourcePositiony</key><real>12</real>"
        "<key>yCoordFlipped</key><integer>-1</integer>");
    ASSERT_TRUE(engine::parsePlist(text.data(), text.size(), map));
    engine::RefPtr<ParticleSystemQuadExtend> s(ParticleSystemQuadExtend::create());
    ASSERT_TRUE(s->initWithDictionary(map));
    // The results show how numbers are converted: the real 770.9 for the blend source is cut to
    // 770, and the emission rate is 7 particles / 0.5 s = 14.
    EXPECT_EQ(s->getTotalParticles(), 7);
    EXPECT_EQ(s->getConfigName(), "c");
    EXPECT_EQ(s->getEmitterMode(), 1);
    EXPECT_FLOAT_EQ(s->getStartRadius(), 40.f);  // a named description reads the radius as an integer
    EXPECT_EQ(s->getBlendFunc().src, 770u);
    EXPECT_EQ(s->getPosition(), engine::Vec2(11, 12));
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 14.f);
    EXPECT_EQ(s->getExtendData(), nullptr);  // no time lines: the system does not step
    s->update(1.f);
    EXPECT_EQ(s->getParticleCount(), 0);
    // An emitter type other than 0 and 1 is refused.
    const std::string bad = plist("<key>maxParticles</key><integer>7</integer><key>emitterType</key><integer>2</integer>");
    ASSERT_TRUE(engine::parsePlist(bad.data(), bad.size(), map));
    engine::RefPtr<ParticleSystemQuadExtend> b(ParticleSystemQuadExtend::create());
    EXPECT_FALSE(b->initWithDictionary(map));
}

}  // namespace
