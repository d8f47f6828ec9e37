// The readable action source: the demo round trip in both directions, the names, what the compiler
// refuses, and the command-line tools on "gameaction.bin".
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ContentSource.h"
#include "action_fixture.h"
#include "support/TempDir.h"

namespace {

using namespace actiontest;

// Takes action sources through the compiler and the dumper and compares text with text and bytes
// with bytes, so that a change to one direction which the other does not follow shows up.
// compileOk serves the tests that expect success: on an error it records a failure but still
// returns its buffer, so the caller goes on. Sources that must be refused call compileContent
// directly to check the error text, and the last test makes the round trip through the
// command-line tools.
std::vector<uint8_t> compileOk(const std::string& json) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::compileContent(json, "src.json", out, error)) << error;
    return out;
}

TEST(ActionSource, TheDemoSourceRoundTripsExactly) {
    const std::string source = readText(demoSourcePath());
    const std::vector<uint8_t> bytes = compileOk(source);
    std::string json, error;
    ASSERT_TRUE(tools::dumpContent(bytes, tools::ContentFormat::GameAction, json, error)) << error;
    EXPECT_EQ(json, source);  // the source is in the dump's layout
    EXPECT_EQ(compileOk(json), bytes);
    // The built asset is the compiled source.
    std::ifstream in(std::string(GD_ASSETS_DIR) + "/gameaction.bin", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that did not open yields an empty vector, which then fails the
    // comparison.
    const std::vector<uint8_t> asset((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(asset, bytes);
}

TEST(ActionSource, NamesSurviveAndTheGameSeesOnlyExtraEmptyTypes) {
    // Numbers 0 and 2 are left out although count is 4: gaps are allowed. Slot kind 9 is given as
    // a bare number and takes null.
    const std::string src = R"({"format": "gameaction",
      "types": [{"type": 0, "name": "Wait", "slots": ["float", 9, "pointFloat"]}],
      "count": 4,
      "actions": [
        {"number": 1, "name": "pause", "start": {"scale": [0.5, 1.25], "color": [1, 2, 3, 4]},
         "action": {"type": "Wait", "slots": [-0.05, null, [1.5, -2]]}},
        {"number": 3, "name": "last word", "action": {"type": -1}}]})";
    const std::vector<uint8_t> bytes = compileOk(src);
    tools::ActionFile raw;
    std::string error;
    ASSERT_TRUE(tools::readActionFile(bytes.data(), bytes.size(), raw, error)) << error;
    // One declared type plus one element-less type for each of the two named actions, which is how
    // the names are carried in the binary.
    ASSERT_EQ(raw.types.size(), 3u);
    EXPECT_EQ(raw.types[1].name, "@action 1 pause");
    EXPECT_EQ(raw.types[2].name, "@action 3 last word");
    EXPECT_TRUE(raw.types[2].elements.empty());
    // Floats are stored in hundredths, so -0.05 becomes -5. The index is the action's number, not
    // its place in the list: place 1 would be "last word", which has no slots.
    EXPECT_EQ(raw.actions[1].tree.slots[0].a, -5);
    // The source lists red, green, blue, alpha; the packed value has alpha in the top byte, so [1,
    // 2, 3, 4] gives 0x04010203.
    EXPECT_EQ(raw.actions[1].init.argb, 0x04010203u);
    std::string json;
    ASSERT_TRUE(tools::dumpActionFile(bytes, json, error)) << error;
    EXPECT_NE(json.find("\"name\": \"last word\""), std::string::npos);
    EXPECT_NE(json.find("\"slots\": [-0.05, null, [1.5, -2]]"), std::string::npos);
    EXPECT_NE(json.find("\"start\": {\"scale\": [0.5, 1.25], \"color\": [1, 2, 3, 4]}"), std::string::npos);
    EXPECT_EQ(compileOk(json), bytes);
    std::string again;
    ASSERT_TRUE(tools::dumpActionFile(compileOk(json), again, error));
    EXPECT_EQ(again, json);
}

TEST(ActionSource, TheCompilerRefusesWhatTheGameWouldReadOtherwise) {
    // Left open inside the actions list; each case adds its entries and the closing "]}". Two
    // types share the name "Pair" to make that name ambiguous, and count 3 makes 2 the highest
    // valid number.
    const std::string head = R"({"format": "gameaction", "types": [{"type": 0, "name": "Move", "slots": ["float", "point", "int16", "string"]}, {"type": 1, "name": "Pair", "slots": []}, {"type": 2, "name": "Pair", "slots": []}], "count": 3, "actions": [)";
    struct Bad {
        std::string actions, message;
    };
    // In the slot cases the values before the bad one are valid, so the error has to name the
    // intended slot. For example, 0.125 would be 12.5 hundredths, which no integer holds.
    const std::vector<Bad> bad = {
        {R"({"number": 0, "action": {"type": "Move", "slots": [0.125]}})", "action 0 node (0) slot 0: a float slot needs a number with at most two decimals"},
        {R"({"number": 0, "action": {"type": "Move", "slots": [1, [1.5, 2]]}})", "slot 1: a point slot needs [x, y]"},
        {R"({"number": 0, "action": {"type": "Move", "slots": [1, [1, 2], 40000]}})", "slot 2: an int16 slot needs an integer in -32768..32767"},
        {R"({"number": 0, "action": {"type": "Move", "slots": [1, [1, 2], 4, 5]}})", "slot 3: a string slot needs a string"},
        {R"({"number": 0, "action": {"type": "Move", "slots": [1, [1, 2], 4, "a", 5]}})", "slot 4: this slot reads nothing"},
        {R"({"number": 0, "action": {"type": "Pair"}})", "no type (or more than one) is named \"Pair\""},
        {R"({"number": 0, "action": {"type": "Jump"}})", "no type (or more than one) is named \"Jump\""},
        {R"({"number": 0, "action": {"type": -2, "slots": []}})", "a node of a negative type ends after its type"},
        {R"({"number": 2}, {"number": 1})", "action 1: numbers must be listed in ascending order"},
        {R"({"number": 3})", "action 3: the number is not below \"count\" (3)"},
        {R"({"number": 0, "name": ""})", "\"name\" must be a non-empty string"},
        {R"({"number": 0, "start": {"color": [256, 0, 0, 0]}})", "\"color\" is [red, green, blue, alpha], each 0..255"},
        {R"({"number": 0, "start": {"rotation": [0, 0, 40000]}})", "\"rotation\" is [x, y, z]"},
        {R"({"number": 0, "acton": {"type": 1}})", "unknown key \"acton\""},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.actions);
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(tools::compileContent(head + b.actions + "]}", "src.json", out, error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
        // rfind with position 0 matches only at the very start, so the message must begin with the
        // source name.
        EXPECT_EQ(error.rfind("src.json", 0), 0u) << error;
    }
    // A tree deeper than the game reads.
    std::string deep = R"({"type": 1})";
    // 64 wrappers around the innermost node make 65 levels, one more than the limit. The type is
    // given by number, so the doubled name "Pair" plays no part.
    for (int i = 0; i < 64; ++i) deep = R"({"type": 1, "children": [)" + deep + "]}";
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(tools::compileContent(head + R"({"number": 0, "action": )" + deep + "}]}", "src.json", out, error));
    EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;
    // A type name starting with "@" is kept for the action names.
    EXPECT_FALSE(tools::compileContent(R"({"format": "gameaction", "types": [{"type": 0, "name": "@x", "slots": []}], "count": 0, "actions": []})",
                                       "src.json", out, error));
    EXPECT_NE(error.find("reserved"), std::string::npos) << error;
}

TEST(ActionSource, TheToolsCompileAndDumpByFileName) {
    gdtest::TempDir tmp;
    const std::string bin = tmp.path() + "/gameaction.bin", back = tmp.path() + "/back.json";
    const std::string tools = GD_TOOLS_BIN_DIR;
    // ASSERT, because the dump below needs the file this command writes.
    ASSERT_EQ(std::system((tools + "/gd_contentc " + demoSourcePath() + " " + bin).c_str()), 0);
    ASSERT_EQ(std::system((tools + "/gd_contentdump " + bin + " " + back).c_str()), 0);
    EXPECT_EQ(readText(back), readText(demoSourcePath()));
    // A damaged file is refused with its reason and exit code 1.
    std::ofstream(bin, std::ios::binary | std::ios::trunc).write("\x00\x05", 2);
    // std::system returns a platform-encoded status, so it is compared with 0 and not with the
    // exit code itself. The redirect keeps the expected error message out of the test output.
    EXPECT_NE(std::system((tools + "/gd_contentdump " + bin + " " + back + " 2>/dev/null").c_str()), 0);
}

}  // namespace
