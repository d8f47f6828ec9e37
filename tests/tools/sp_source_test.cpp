// The readable ".sp" source: every demo table compiles, dumps back to its source and equals the built
// file; the compiler's refusals; the dump refuses files a source cannot hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ContentSource.h"
#include "SpSource.h"
#include "SpWriter.h"
#include "support/Files.h"

namespace {

using gdtest::readText;

// Every JSON file in the directory is tested, so a new table is covered without changing this
// test, but it needs a built .sp file with the same stem.
TEST(SpSource, DemoTablesCompileDumpBackAndMatchTheBuiltFiles) {
    const std::string dir = std::string(GD_SOURCE_DIR) + "/content/spine";
    int tables = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        ++tables;
        const std::string source = readText(e.path().string());
        std::vector<uint8_t> bytes, again;
        std::string error, json;
        tools::ContentFormat format;
        ASSERT_TRUE(tools::compileContent(source, e.path().filename().string(), bytes, error, &format)) << error;
        EXPECT_EQ(format, tools::ContentFormat::Sp);
        ASSERT_TRUE(tools::dumpContent(bytes, tools::ContentFormat::Sp, json, error)) << error;
        // The comparison is on the text, so spacing and key order count: a source that is edited
        // by hand must keep the exact layout the dump writes.
        EXPECT_EQ(json, source);  // dump(compile(source)) is the source
        ASSERT_TRUE(tools::compileContent(json, "dump", again, error)) << error;
        EXPECT_EQ(again, bytes);
        const std::string built =
            readText(std::string(GD_ASSETS_DIR) + "/ANIMATION/" + e.path().stem().string() + ".sp");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), built);
    }
    // Without a minimum, a directory with no JSON files would pass with nothing tested.
    EXPECT_GE(tables, 3);
}

// Box values must fit a signed 16-bit number, so 40000 is refused. Sound times are strings of
// plain decimal digits: the number 0.5 is refused for its type, and "1e3" and "-1" for their form.
TEST(SpSource, RefusesWhatTheGameCouldNotUseAndSaysWhere) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {R"({"format": "sp", "actions": [{"animation": ""}]})", "actions[0]: needs a non-empty \"animation\""},
        {R"({"format": "sp", "actions": [{"animation": "a", "attackBox": [1, 2, 3]}]})", "must be [left, top"},
        {R"({"format": "sp", "actions": [{"animation": "a", "collisionBox": [1, 2, 3, 40000]}]})", "-32768..32767"},
        {R"({"format": "sp", "actions": [{"animation": "a", "box": [1, 2, 3, 4]}]})", "unknown key \"box\""},
        {R"({"format": "sp", "sounds": [{"animation": "a", "frames": [["-1", 0]]}]})", "is not a decimal number"},
        {R"({"format": "sp", "sounds": [{"animation": "a", "frames": [["1e3", 0]]}]})", "is not a decimal number"},
        {R"({"format": "sp", "sounds": [{"animation": "a", "frames": [[0.5, 0]]}]})", "must be [\"time\", sound id]"},
        {R"({"format": "sp", "sounds": [{"animation": "a"}]})", "needs \"frames\""},
        {R"({"format": "sp", "actions": {}})", "\"actions\" must be a list"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(tools::compileContent(c.source, "t.json", out, error)) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << "\n" << error;
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message begins with the file name.
        EXPECT_EQ(error.rfind("t.json", 0), 0u) << error;
        EXPECT_TRUE(out.empty());
    }
    // the dump refuses what no source can hold: a negative count, trailing bytes, a time the source refuses
    fw::SpFile f;
    // Built directly with the writer, which skips the source compiler's check on times, to get a
    // file whose time is the word "soon".
    f.sounds.push_back(tools::spSounds("a", {{"soon", 1}}));
    // The first two bytes of the first entry are -1 as a signed 16-bit count. The second entry has
    // one byte left over after four zeros, and the last stops after two bytes, so it is cut short.
    const std::vector<std::vector<uint8_t>> refused = {
        {0xff, 0xff, 0, 0}, {0, 0, 0, 0, 7}, tools::spBytes(f), {0, 0}};
    for (const auto& bytes : refused) {
        std::string json, error;
        EXPECT_FALSE(tools::dumpContent(bytes, tools::ContentFormat::Sp, json, error)) << json;
        // A refusal must also give a reason, though its wording is left open here.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
