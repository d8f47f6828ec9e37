// "ParticleEx/particle.bin": the reader against files made by the writer, every version's sections, the
// first-entry rule, the byte details, and damaged files.
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/particle/ParticleDataManager.h"
#include "support/TempDir.h"
#include "particle_fixture.h"

namespace {

using namespace ptest;

// Fills every section whatever the version, so that a test can see which ones the writer leaves
// out. The records refer to each other by name: the description to "pack", "zone" and "anim", the
// animation to "clip", and the group to the path "p".
fw::ParticleFileContent fullContent(int version) {
    fw::ParticleFileContent c;
    c.version = version;
    c.contentName = "demo";
    fw::PackedFileRecord p;
    p.name = "pack";
    p.imagePath = "pack.png";
    // One frame with three rectangles, each as x, y, width, height. They are chosen for their
    // storage: plain values, a negative coordinate, and values above 255 that do not fit in one
    // byte.
    p.frames.push_back({"spark", {{16, 32, 8, 4}, {-1, 0, 2, 2}, {1, 300, 640, 1000}}});
    c.packed.push_back(p);
    auto g = group("fx", {"e"});
    // Nests an emitter inside "e"; its description is the one added below under "fx\\l\\e\\child".
    g.layers[0].emitters[0].children.push_back(fw::ParticleEmitterFileRecord{"child", 1, 2, 3, "", {}});
    g.pathName = "p";
    c.groups.push_back(g);
    auto d = description("fx\\l\\e");
    d.textureName = "particles/dot.png";
    d.packedDataName = "pack";
    d.customCreateZoneName = "zone";
    d.dynamicTextureName = "anim";
    d.colorChangeMode = 2;
    d.sameStartColor = true;
    d.childTakesColor = true;
    fw::EventData ev;
    ev.id = 1;
    ev.trigger = 50;
    ev.text1 = "fx";
    d.emitterEvents.push_back(ev);
    d.particleEvents.push_back(ev);
    c.descriptions.push_back(d);
    c.descriptions.push_back(description("fx\\l\\e\\child"));
    // The pixel packs two 16-bit numbers into one value: 5 * 65536 + 6 = 327686.
    c.zones.push_back({"zone", 3, 4, {(5u << 16) | 6u}});
    c.clips.push_back({"clip", "clip.png", 4, 2});
    c.dynamicTextures.push_back({"anim", 1, true, "clip", {{0, 2}, {1, 3}}});
    fw::PathData path;
    path.name = "p";
    path.newRandomEachRepeat = true;
    fw::PathPointData pt;
    pt.duration = 1;
    fw::EventData pe;
    pe.id = 0;
    pe.value = 7;
    pe.text2 = "sounds/click.wav";
    pt.events.push_back(pe);
    path.points.push_back(pt);
    c.paths.push_back(path);
    return c;
}

TEST(ParticleFile, EachVersionHoldsItsSections) {
    struct Case {
        int version;
        // Each flag marks a group of data by the version that introduced it: zone 101, dynamic
        // 102, paths 103, newValues 104, name 105, packed 106. Once introduced, it is present in
        // all later versions of the table.
        bool name, packed, zone, dynamic, paths, newValues;
    } cases[] = {
        {100, false, false, false, false, false, false}, {101, false, false, true, false, false, false},
        {102, false, false, true, true, false, false},  {103, false, false, true, true, true, false},
        {104, false, false, true, true, true, true},    {105, true, false, true, true, true, true},
        {106, true, true, true, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        auto bytes = bytesOf(fullContent(k.version));
        fw::ParticleFileContent got;
        std::string error;
        ASSERT_TRUE(fw::readParticleFile(bytes.data(), bytes.size(), got, error)) << error;
        EXPECT_EQ(got.version, k.version);
        // What a version does not hold must read back as the default, although fullContent had set
        // it.
        EXPECT_EQ(got.contentName, k.name ? "demo" : "");
        EXPECT_EQ(got.packed.size(), k.packed ? 1u : 0u);
        EXPECT_EQ(got.zones.size(), k.zone ? 1u : 0u);
        // Fields inside a description follow the same steps as whole sections, so they share the
        // flags: the zone name and colour mode from 101, events from 102, sameStartColor from 105,
        // packedDataName from 106.
        EXPECT_EQ(got.descriptions[0].customCreateZoneName, k.zone ? "zone" : "");
        EXPECT_EQ(got.descriptions[0].colorChangeMode, k.zone ? 2 : 0);
        EXPECT_EQ(got.clips.size(), k.dynamic ? 1u : 0u);
        EXPECT_EQ(got.descriptions[0].emitterEvents.size(), k.dynamic ? 1u : 0u);
        EXPECT_EQ(got.descriptions[0].packedDataName, k.packed ? "pack" : "");
        EXPECT_EQ(got.descriptions[0].sameStartColor, k.name);
        EXPECT_EQ(got.paths.size(), k.paths ? 1u : 0u);
        EXPECT_EQ(got.groups[0].pathName, k.paths ? "p" : "");
        // Below 103 there is no path to index. Version 103 is the case of interest: its path is
        // there, but newRandomEachRepeat, set to true before writing, reads back as false.
        if (k.paths) {
            EXPECT_EQ(got.paths[0].newRandomEachRepeat, k.newValues);
        }
        // The reader consumed the file exactly: writing what it read gives the same bytes.
        EXPECT_EQ(bytesOf(got), bytes);
    }
}

TEST(ParticleFile, ByteDetails) {
    auto bytes = bytesOf(fullContent(106));
    fw::ParticleFileContent got;
    std::string error;
    ASSERT_TRUE(fw::readParticleFile(bytes.data(), bytes.size(), got, error)) << error;
    const auto& rects = got.packed[0].frames[0].second;
    // Four different numbers, so that a swap of x with y or of width with height would show.
    EXPECT_EQ(rects[0].x, 16.f);
    EXPECT_EQ(rects[0].y, 32.f);
    EXPECT_EQ(rects[0].width, 8.f);
    EXPECT_EQ(rects[0].height, 4.f);
    EXPECT_EQ(rects[1].x, -1.f);  // a high half of 0xFFFF
    // Each half holds 16 bits: a rectangle past 255 px keeps its place and size.
    EXPECT_EQ(rects[2].y, 300.f);
    EXPECT_EQ(rects[2].width, 640.f);
    EXPECT_EQ(rects[2].height, 1000.f);
    EXPECT_EQ(got.zones[0].pixels[0], (5u << 16) | 6u);
    EXPECT_EQ(got.paths[0].points[0].events[0].value, 7);
    // The path event's value is little-endian in the file: find 07 00 00 00 before the sound name.
    const std::string tail(bytes.end() - 40, bytes.end());
    // The explicit length is needed because the text contains zero bytes; without it the string
    // would end after the 07.
    EXPECT_NE(tail.find(std::string("\x07\x00\x00\x00", 4)), std::string::npos);
}

TEST(ParticleFile, ManagerKeepsTheFirstOfAKeyAndBuildsNamePaths) {
    fw::ParticleFileContent c = fullContent(106);
    // Same name as the first group but a different emitter, so the checks can tell which of the
    // two was kept.
    auto second = group("fx", {"other"});
    c.groups.push_back(second);
    auto dup = description("fx\\l\\e");
    // The duplicate differs in its count and has a Life timeline, while the first record loses its
    // timelines below. A null Life timeline later proves that the first record is kept as it is
    // and nothing is merged in from the second.
    dup.totalParticles = 99;
    dup.timeLines[TL::Life] = constant(5.f);
    c.descriptions.push_back(dup);
    c.descriptions[0].timeLines.clear();
    auto& mgr = fw::ExtendParticleDataManager::getInstance();
    // The manager is a singleton, so it is emptied here and again at the end to keep tests from
    // seeing each other's data.
    mgr.reset();
    auto bytes = bytesOf(c);
    ASSERT_TRUE(mgr.initWithData(bytes.data(), bytes.size(), "t"));
    EXPECT_FALSE(mgr.isEditorMode());
    ASSERT_TRUE(mgr.hasParticleGroup("fx"));
    // The file's lists have become maps keyed by name, and each emitter carries its full path,
    // joined with backslashes.
    const auto& layers = mgr.getParticleGroups().at("fx").layers;
    ASSERT_EQ(layers.at("l").emitters.size(), 1u);
    EXPECT_TRUE(layers.at("l").emitters.count("e"));  // the second group "fx" was dropped
    EXPECT_EQ(layers.at("l").emitters.at("e").children.at("child").namePath, "fx\\l\\e\\child");
    ASSERT_NE(mgr.getParticleDataByNamePath("fx\\l\\e"), nullptr);
    EXPECT_EQ(mgr.getParticleDataByNamePath("fx\\l\\e")->totalParticles, 20);
    EXPECT_EQ(mgr.getParticleDataByNamePath("fx\\l"), nullptr);  // layers have no description
    EXPECT_EQ(mgr.getParticleDataByNamePath("fx\\l\\e")->getTimeLineByType(TL::Life), nullptr);
    EXPECT_NE(mgr.getPackedData("pack"), nullptr);
    EXPECT_NE(mgr.getParticleDynamicTextrueData("anim"), nullptr);
    // An unknown path name gives an empty record, whereas the look-ups by name path and by group
    // name answer with a null pointer.
    EXPECT_TRUE(mgr.getPathData("none").points.empty());
    EXPECT_EQ(mgr.getPathData("p").points.size(), 1u);
    EXPECT_NE(mgr.getEventHandler(0), nullptr);
    EXPECT_NE(mgr.getEventHandler(1), nullptr);
    EXPECT_EQ(mgr.createParticleGroupByName("missing"), nullptr);
    // This look-up takes the path as separate parts, the deletion below as one joined string; both
    // mean the same emitter. The zOrder of 3 is the last of the three numbers given to the child
    // in fullContent.
    const auto* rec = mgr.getParticleEmitterEditorData({"fx", "l", "e", "child"});
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->zOrder, 3);
    mgr.DeleteParticleEditorDataByPath("fx\\l\\e\\child");
    EXPECT_EQ(mgr.getParticleEmitterEditorData({"fx", "l", "e", "child"}), nullptr);
    mgr.reset();
}

TEST(ParticleFile, DamagedFilesLoadNothing) {
    auto bytes = bytesOf(fullContent(106));
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, const std::string& l) { logged.push_back(l); });
    // Every cut of the file is refused as a whole.
    for (size_t n = 0; n < bytes.size(); ++n) {
        fw::ParticleFileContent got;
        std::string error;
        ASSERT_FALSE(fw::readParticleFile(bytes.data(), n, got, error)) << n;
        EXPECT_TRUE(got.groups.empty() && got.descriptions.empty()) << n;
    }
    // Overwrites bytes in place and keeps the length, so the patch has to fit inside the file.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        auto b = bytes;
        std::copy(with.begin(), with.end(), b.begin() + long(at));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    // The version is two bytes, high byte first: 0x0063 is 99 and 0x006B is 107, just outside the
    // supported 100 to 106. The packed count follows at offset 8, after those 2 bytes and the 6
    // taken by the name "demo". It is high byte first too, so the patches make it -1 and
    // 2147483647.
    std::vector<Case> cases = {
        {"version 99", patched(0, {0x00, 0x63})},
        {"version 107", patched(0, {0x00, 0x6B})},
        {"negative packed count", patched(2 + 6, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"huge packed count", patched(2 + 6, {0x7F, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& k : cases) {
        fw::ParticleFileContent got;
        std::string error;
        EXPECT_FALSE(fw::readParticleFile(k.data.data(), k.data.size(), got, error)) << k.what;
        EXPECT_FALSE(error.empty()) << k.what;
    }
    // The manager logs and keeps nothing.
    auto& mgr = fw::ExtendParticleDataManager::getInstance();
    mgr.reset();
    // Drops the lines from the reads above, so that the last line checked below comes from the
    // manager.
    logged.clear();
    // Index 3 is the huge packed count; reordering the list changes which damage is tested here.
    EXPECT_FALSE(mgr.initWithData(cases[3].data.data(), cases[3].data.size(), "ParticleEx/particle.bin"));
    EXPECT_FALSE(mgr.hasParticleGroup("fx"));
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("ParticleEx/particle.bin"), std::string::npos);
    engine::setLogSink(nullptr);
    // A missing file: nothing, editor mode off (its log line: MissingOrEmptyDataFilesAreNamedInOneLine).
    EXPECT_FALSE(mgr.initWithFile("no/such/particle.bin"));
    EXPECT_FALSE(mgr.isEditorMode());
    mgr.reset();
}

TEST(ParticleFile, TreesNestedTooDeepAndHugeCapacitiesAreBounded) {
    fw::ParticleFileContent c;
    auto g = group("deep", {"e0"});
    // Follows the newest emitter downwards. The pointer stays valid because each step adds to the
    // children of the deepest emitter and never to a list that holds one of its ancestors.
    fw::ParticleEmitterFileRecord* at = &g.layers[0].emitters[0];
    for (int i = 1; i <= fw::ParticleFileLimits::kMaxEmitterDepth; ++i) {
        at->children.push_back(fw::ParticleEmitterFileRecord{"e" + std::to_string(i), 0, 0, 0, "", {}});
        at = &at->children[0];
    }
    c.groups.push_back(g);
    c.groups.push_back(group("after", {"a"}));
    // An effect nested too deep is left out alone: the effects before and after it stay.
    c.groups.insert(c.groups.begin(), group("before", {"b"}));
    auto bytes = bytesOf(c);
    fw::ParticleFileContent got;
    std::string error;
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, const std::string& l) { logged.push_back(l); });
    // The read as a whole succeeds; the dropped effect shows only in the missing group and the
    // single log line.
    ASSERT_TRUE(fw::readParticleFile(bytes.data(), bytes.size(), got, error)) << error;
    engine::setLogSink(nullptr);
    ASSERT_EQ(got.groups.size(), 2u);
    EXPECT_EQ(got.groups[0].name, "before");
    EXPECT_EQ(got.groups[1].name, "after");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("\"deep\" nests its emitters deeper"), std::string::npos) << logged[0];
    // One level less reads.
    c.groups.erase(c.groups.begin());
    c.groups.pop_back();
    g.layers[0].emitters[0].children[0].children.clear();
    c.groups[0] = g;
    // Two million particles are written unchanged. The reader lowers the number to the limit and
    // does not refuse the file.
    auto d = description("deep\\l\\e0", 2000000);
    c.descriptions.push_back(d);
    bytes = bytesOf(c);
    ASSERT_TRUE(fw::readParticleFile(bytes.data(), bytes.size(), got, error)) << error;
    EXPECT_EQ(got.descriptions[0].totalParticles, fw::ParticleFileLimits::kMaxParticlesPerEmitter);
}

// A particle, flyer or scene configuration file that is missing or empty loads nothing and says so in
// one error line naming the file, as the other data files do.
TEST(DataFiles, MissingOrEmptyDataFilesAreNamedInOneLine) {
    gdtest::TempDir dir;
    auto& fu = engine::FileUtils::getInstance();
    fu.reset();
    // With the temporary directory as the only search path, the relative names below can resolve
    // only to the empty files made here.
    fu.setSearchPaths({dir.path()});
    for (const char* f : {"ParticleEx", "Scene"}) ASSERT_TRUE(fu.createDirectory(dir.file(f)));
    for (const char* f : {"ParticleEx/particle.bin", "Scene/flyer.bin", "Scene/scene.config"})
        ASSERT_TRUE(fu.writeStringToFile("", dir.file(f)));
    // The three managers are unrelated types, so each load is wrapped in a function of the same
    // form.
    const struct {
        const char* file;
        std::function<bool(const std::string&)> load;
    } cases[] = {
        {"ParticleEx/particle.bin", [](const std::string& p) { return fw::ExtendParticleDataManager::getInstance().initWithFile(p); }},
        {"Scene/flyer.bin", [](const std::string& p) { return fw::ParticleDataManager::getInstance().initWithFile(p); }},
        {"Scene/scene.config", [](const std::string& p) { return fw::SceneCommonDataManager::getInstance().initWithFile(p); }},
    };
    std::vector<std::string> lines;
    engine::setLogSink([&lines](engine::LogLevel level, const std::string& l) {
        // Lines below Error are left out, because the check for exactly one line is about the
        // error alone.
        if (level >= engine::LogLevel::Error) lines.push_back(l);
    });
    for (const auto& c : cases) {
        // Each file is tried twice: as the empty file created above, and under "missing/", a
        // directory that does not exist.
        for (const std::string& path : {std::string(c.file), std::string("missing/") + c.file}) {
            SCOPED_TRACE(path);
            lines.clear();
            EXPECT_FALSE(c.load(path));
            ASSERT_EQ(lines.size(), 1u);
            // The line has to name the path as the caller gave it, not the place it was looked up
            // in.
            EXPECT_NE(lines[0].find("LoadFile :" + path + " Failed!"), std::string::npos) << lines[0];
        }
    }
    engine::setLogSink(nullptr);
    fw::ExtendParticleDataManager::getInstance().reset();
    fw::ParticleDataManager::getInstance().reset();
    fw::SceneCommonDataManager::getInstance().clear();
    fu.reset();
}

}  // namespace
