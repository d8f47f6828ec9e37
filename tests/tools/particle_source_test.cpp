// The readable particle sources: the demo effects and the flyer table compile to the built files and
// dump back to sources that compile to the same bytes; faults in a source are refused with their place.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "ContentSource.h"
#include "ParticleFileWriter.h"
#include "ParticleSource.h"
#include "support/Files.h"

namespace {

using gdtest::readText;

const std::string kSources = std::string(GD_SOURCE_DIR) + "/content/particles/";
const std::string kAssets = GD_ASSETS_DIR;

// Each source goes through compile, dump, compile and dump again. The first compile must match the
// built asset, the second must match the first, and the two dumps must be the same text. The
// source itself is not compared with the dump, so it may use shorthands and its own layout.
TEST(ParticleSource, DemoSourcesCompileToTheBuiltFilesAndDumpBack) {
    struct Pair {
        const char* source;
        const char* built;
        tools::ContentFormat format;
    } pairs[] = {{"particle.json", "ParticleEx/particle.bin", tools::ContentFormat::Particle},
                 {"flyer.json", "Scene/flyer.bin", tools::ContentFormat::Flyer}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.source);
        std::vector<uint8_t> bytes;
        std::string error;
        tools::ContentFormat f{};
        ASSERT_TRUE(tools::compileContent(readText(kSources + p.source), p.source, bytes, error, &f)) << error;
        EXPECT_EQ(f, p.format);
        const std::string built = readText(kAssets + "/" + p.built);
        // The asset is read as a string, so the compiled bytes are turned into one for the
        // comparison. Zero bytes inside are compared too, because both strings carry their length.
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), built);
        std::string json;
        ASSERT_TRUE(tools::dumpContent(bytes, p.format, json, error)) << error;
        std::vector<uint8_t> again;
        ASSERT_TRUE(tools::compileContent(json, "dump", again, error)) << error;
        EXPECT_EQ(again, bytes);
        // A dump is already canonical.
        std::string json2;
        ASSERT_TRUE(tools::dumpContent(again, p.format, json2, error));
        EXPECT_EQ(json2, json);
    }
    tools::ContentFormat f{};
    // The directory in front is not the assets directory, and the format must still be recognised
    // from the rest of the path.
    EXPECT_TRUE(tools::contentFormatFromFileName("out/ParticleEx/particle.bin", f));
    EXPECT_EQ(f, tools::ContentFormat::Particle);
}

// Covers misspelt keys, references and values that do not fit. An emitterMode of 300 is above the
// byte limit of 255, a flyer row with 2 values is short of 17, and a header of 2 numbers is not a
// multiple of three. "like" may only name an emitter that stands earlier in the list.
TEST(ParticleSource, FaultsAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"format": "particle", "groups": [{"nmae": "x"}]})", "groups[0]: unknown key \"nmae\""},
        {R"({"format": "particle", "emitters": [{"editorName": "a", "like": "b"}]})", "no earlier emitter \"b\""},
        {R"({"format": "particle", "emitters": [{"editorName": "a", "timeLines": {"lief": 1}}]})",
         "unknown time line \"lief\""},
        {R"({"format": "particle", "emitters": [{"editorName": "a", "blend": [1]}]})", "\"blend\" must be"},
        {R"({"format": "particle", "emitters": [{"editorName": "a", "emitterMode": 300}]})", "does not fit a byte"},
        {R"({"format": "particle", "version": 99})", "version 99"},
        {R"({"format": "particle", "zones": [{"name": "z", "pixels": [[70000, 1]]}]})", "a pixel is [column, row]"},
        {R"({"format": "particle", "emitters": [{"editorName": "a", "duration": 1e-12}]})", "cannot be stored"},
        {R"({"format": "flyer", "rows": [[{"name": "u", "values": [1, 2]}]]})", "needs 17 values"},
        {R"({"format": "flyer", "header": [[1, 2]]})", "whole triples"},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(tools::compileContent(k.json, "src", bytes, error)) << k.json;
        EXPECT_NE(error.find(k.message), std::string::npos) << k.json << " -> " << error;
        // A refused source must leave the output empty, even when the fault comes after parts that
        // were already read.
        EXPECT_TRUE(bytes.empty());
    }
}

// Emitter b copies a through "like" and then overrides only its life line. It therefore keeps a's
// 5 particles and its speed line, whose second point is [100, 3], while life becomes 4.
TEST(ParticleSource, ShorthandsAndLike) {
    const char* src = R"({"format": "particle", "emitters": [
        {"editorName": "g\\l\\a", "totalParticles": 5, "timeLines": {"life": 2, "speed": [[0, 1], [100, 3]]}},
        {"editorName": "g\\l\\b", "like": "g\\l\\a", "timeLines": {"life": 4}}]})";
    fw::ParticleFileContent c;
    std::string error;
    ASSERT_TRUE(tools::parseParticleSource(src, "src", c, error)) << error;
    ASSERT_EQ(c.descriptions.size(), 2u);
    const auto& b = c.descriptions[1];
    // The doubled backslashes are JSON escapes, so the editor name is g\l\b, and the emitter name
    // is the part after the last backslash.
    EXPECT_EQ(b.emitterName, "b");
    EXPECT_EQ(b.totalParticles, 5);
    // The source gives life as a plain number, yet the line must have a second point with that
    // value, so a constant is stored as a line of points.
    EXPECT_EQ(b.timeLines.at(fw::ExtendParticleData::Life).points[1].y, 4.f);
    EXPECT_EQ(b.timeLines.at(fw::ExtendParticleData::Speed).points[1].y, 3.f);
    // The two lookups go in opposite directions, number to name and name to number.
    EXPECT_EQ(std::string(tools::timeLineName(65)), "burstInterval");
    EXPECT_EQ(tools::timeLineType("alphaOverLife"), 61);
}

}  // namespace
