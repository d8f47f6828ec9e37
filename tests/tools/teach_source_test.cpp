// The readable source of "teachData.bin": every kind round-trips exactly, and the compiler refuses what
// the game could not read, naming the place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentSource.h"
#include "TeachSource.h"

namespace {

// Two tests push teach data through compile, dump and read. The first compiles this text, dumps
// the bytes and compares the result as text, so spacing, key order and the final newline here must
// match what the dump prints. It then reads the same bytes to look at stored values. The second
// feeds in broken steps, then sends surplus bytes through dump and compile.
const char* kEveryKind = R"({
  "format": "teach",
  "types": [
    {"name": "all", "kinds": [1, 2, 3, 4, 5, 6, 7, 8, 9]}
  ],
  "teaches": [
    [
      {"type": 0, "fields": [-2147483648, "a \"b\"", [1, -2, 3, 4], -0.05, [-1, 7], -32768, [2.5, -1234567.89], 32767, null, null]}
    ],
    []
  ]
}
)";

TEST(TeachSource, EveryKindRoundTripsExactly) {
    std::vector<uint8_t> bytes;
    std::string error, json;
    ASSERT_TRUE(tools::compileContent(kEveryKind, "every", bytes, error)) << error;
    ASSERT_TRUE(tools::dumpContent(bytes, tools::ContentFormat::Teach, json, error)) << error;
    EXPECT_EQ(json, kEveryKind);
    tools::TeachFile file;
    ASSERT_TRUE(tools::readTeachFile(bytes.data(), bytes.size(), file, error)) << error;
    // Decimals are stored as whole hundredths, so -0.05 becomes -5.
    EXPECT_EQ(file.teaches[0][0].fields[3].a, -5);
    // This value needs more digits than a float holds, so a detour through float would show here.
    EXPECT_EQ(file.teaches[0][0].fields[6].b, -123456789);
    // The type has nine kinds; the tenth field is a null beyond them and must survive, while a
    // number in that position is refused below.
    EXPECT_EQ(file.teaches[0][0].fields.size(), 10u);
}

TEST(TeachSource, TheCompilerRefusesWhatTheGameCouldNotRead) {
    // Stops inside the first teach's step list; each case adds one step, and "]]}" closes the
    // text.
    const std::string head =
        R"({"format": "teach", "types": [{"name": "t", "kinds": [4, 6, 7]}], "teaches": [[)";
    struct Case {
        std::string steps;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"type": 1, "fields": []})", "teach 0 step 0: type 1 is not in \"types\""},
        {R"({"type": 0, "fields": [1.234]})",
         "teach 0 step 0 field 0: kind 4 needs a decimal with at most two places"},
        {R"({"type": 0, "fields": [1, 40000]})", "field 1: kind 6 needs an integer in -32768..32767"},
        {R"({"type": 0, "fields": [1, 2, [1]]})", "field 2: kind 7 needs [x, y]"},
        {R"({"type": 0, "fields": [1, 2, [1, 2], 5]})", "field 3: a field past the schema"},
        {R"({"type": 0, "fields": [], "note": 1})", "unknown key \"note\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(tools::compileContent(head + c.steps + "]]}", "src.json", bytes, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // A refused source must leave no partial output.
        EXPECT_TRUE(bytes.empty());
    }
    // Bytes after the last teach, which the game does not read, travel in the source.
    std::string error, json;
    // Only the 9 counts as trailing; the four zeros are read as the file's content.
    const std::vector<uint8_t> trailing = {0, 0, 0, 0, 9};
    ASSERT_TRUE(tools::dumpContent(trailing, tools::ContentFormat::Teach, json, error)) << error;
    EXPECT_NE(json.find("\"trailingBytes\": \"09\""), std::string::npos) << json;
    std::vector<uint8_t> again;
    ASSERT_TRUE(tools::compileContent(json, "t", again, error)) << error;
    EXPECT_EQ(again, trailing);
}

}  // namespace
