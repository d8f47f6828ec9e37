// The AI file reader: schemas, types, states and blocks, the three value pools, and bad files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AIFileWriter.h"
#include "engine/base/Log.h"
#include "qelCore/component/editorData/AIDataManager.h"

namespace {

using tools::AIParamSpec;

// Builds AI files in memory from a small spec, loads them with AIDataManager and checks what can
// be looked up afterwards. This spec is the shared input: one test reads it back in full, another
// cuts or overwrites its bytes and expects each load to fail. Blocks keep their parameters as
// indices into a string, a list or an integer pool, so a value is reached in two steps, block
// first and then pool. Changing the schemas here moves the byte offsets used by the bad-file
// cases, and changing the parameters alters the expected pool sizes.
tools::AIFileSpec sample() {
    tools::AIFileSpec f;
    f.conditionSchemas = {{1, {0, 1}}, {2, {5}}, {1, {1, 1}}};  // type 1 again: the second schema holds
    // The kinds decide which pool a parameter goes to: in this sample 1 and 3 carry strings, 2 and
    // 4 integers, 5 and 6 lists.
    f.actionSchemas = {{10, {3, 6}}, {11, {2, 4}}};
    tools::AIBlockSpec block;
    block.conditions = {{1, 1, {AIParamSpec::of("near"), AIParamSpec::of("near")}},
                        {2, -1, {AIParamSpec::of(std::vector<int32_t>{64, -96})}},
                        {7, 0, {}}};  // no schema: no parameters
    block.actions = {{10, 0, {AIParamSpec::of("chase"), AIParamSpec::of(std::vector<int32_t>{1, 2, 3})}}};
    block.secondActions = {{11, 0, {AIParamSpec::of(-30), AIParamSpec::of(32767)}}};
    // "chase" has no blocks and "guard" has no states, so empty lists are read as well.
    f.types = {{"walker", {{"idle", {block}}, {"chase", {}}}}, {"guard", {}}};
    return f;
}

TEST(AIData, ReadsTypesStatesBlocksAndPools) {
    const std::vector<uint8_t> bytes = tools::buildAIFile(sample());
    ASSERT_FALSE(bytes.empty());
    fw::AIDataManager ai;
    ASSERT_TRUE(ai.initWithData(bytes.data(), bytes.size(), "walker.ai")) << ai.lastError();
    ASSERT_EQ(ai.getAITypes().size(), 2u);
    const fw::AIType* walker = ai.getAITypeByName("walker");
    ASSERT_NE(walker, nullptr);
    ASSERT_EQ(walker->states.size(), 2u);
    EXPECT_EQ(walker->states[1].name, "chase");
    ASSERT_EQ(walker->states[0].blocks.size(), 1u);
    const fw::AICondActionBlock& b = walker->states[0].blocks[0];
    ASSERT_EQ(b.conditions.size(), 3u);
    EXPECT_EQ(b.conditions[0].flag, 1);
    EXPECT_EQ(b.conditions[1].flag, -1);
    // Two string parameters with the same text take two string-pool indices.
    ASSERT_EQ(b.conditions[0].parameters.size(), 2u);
    EXPECT_NE(b.conditions[0].parameters[0], b.conditions[0].parameters[1]);
    EXPECT_EQ(ai.getStringValue(b.conditions[0].parameters[0]), "near");
    EXPECT_EQ(ai.getStringValue(b.conditions[0].parameters[1]), "near");
    EXPECT_EQ(ai.getListValue(b.conditions[1].parameters[0]), (std::vector<int32_t>{64, -96}));
    EXPECT_TRUE(b.conditions[2].parameters.empty());
    EXPECT_EQ(ai.getStringValue(b.actions[0].parameters[0]), "chase");
    EXPECT_EQ(ai.getListValue(b.actions[0].parameters[1]), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(ai.getIntValue(b.secondActions[0].parameters[0]), -30);
    EXPECT_EQ(ai.getIntValue(b.secondActions[0].parameters[1]), 32767);
    // "near" twice and "chase" make 3: equal texts are not merged, and the names of types and
    // states are not counted.
    EXPECT_EQ(ai.getStringPoolSize(), 3);
    EXPECT_EQ(ai.getListPoolSize(), 2);
    EXPECT_EQ(ai.getIntPoolSize(), 2);
    ASSERT_NE(ai.getCondSchema(1), nullptr);
    EXPECT_EQ(*ai.getCondSchema(1), (std::vector<int16_t>{1, 1}));
    // Absent keys: an index a pool does not hold, a type without a schema, a name without a type.
    EXPECT_EQ(ai.getStringValue(99), "");
    // getStringValue gives "" for an absent index, so hasStringValue is the way to tell a missing
    // entry from an empty text.
    EXPECT_FALSE(ai.hasStringValue(99));
    EXPECT_EQ(ai.getIntValue(-1), 0);
    EXPECT_TRUE(ai.getListValue(7).empty());
    EXPECT_EQ(ai.getCondSchema(7), nullptr);
    // Conditions and actions have separate schema tables: type 1 exists only as a condition.
    EXPECT_EQ(ai.getActionSchema(1), nullptr);
    EXPECT_EQ(ai.getAITypeByName("nobody"), nullptr);
}

// A count past the bytes left, a negative count, an unknown kind or a cut record refuses the whole file with
// one logged line naming it; nothing of it stays.
TEST(AIData, BadFilesAreRefusedWhole) {
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel l, const std::string& line) {
        if (l >= engine::LogLevel::Warning) logged.push_back(line);
    });
    const std::vector<uint8_t> good = tools::buildAIFile(sample());
    // Overwrites bytes in place in a copy of the good file, so the length stays the same and only
    // the patched field is wrong.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        for (size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
        return b;
    };
    // Layout: int16 3 schemas; {1, 2, 0, 1}: bytes 2..9; {2, 1, 5}: 10..15; {1, 2, 1, 1}: 16..23;
    // int16 2 action schemas at 24.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), ""},
        {"cut by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1), ""},
        {"schema count past the end", with(0, {0x7F, 0xFF}), "schema count"},
        {"negative schema count", with(0, {0xFF, 0xFE}), "schema count"},
        {"element count past the end", with(4, {0x40, 0x00}), "element count"},
        {"unknown kind", with(14, {0x00, 0x09}), "unknown element kind"},
        {"negative kind", with(14, {0xFF, 0xFF}), "unknown element kind"},
    };
    fw::AIDataManager ai;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        const std::vector<uint8_t> ok = tools::buildAIFile(sample());
        // Each case first fills the same reader with a good file. The empty results after the bad
        // load then show that the old content was dropped too, not just that nothing new was
        // added.
        ASSERT_TRUE(ai.initWithData(ok.data(), ok.size(), "ok.ai"));
        EXPECT_FALSE(ai.initWithData(c.bytes.data(), c.bytes.size(), "bad.ai"));
        EXPECT_NE(ai.lastError().find(c.why), std::string::npos) << ai.lastError();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("LoadFile :bad.ai Failed!"), std::string::npos) << logged[0];
        EXPECT_TRUE(ai.getAITypes().empty());
        // Condition type 2 has a schema in the good file, so null here means it was cleared.
        EXPECT_EQ(ai.getCondSchema(2), nullptr);
        EXPECT_EQ(ai.getStringPoolSize(), 0);
        EXPECT_FALSE(ai.hasStringValue(0));
    }
    logged.clear();
    EXPECT_FALSE(ai.initWithFile("AI/missing.ai"));
    ASSERT_FALSE(logged.empty());
    // Only the last line is checked, since other warnings may be logged before it.
    EXPECT_NE(logged.back().find("LoadFile :AI/missing.ai Failed!"), std::string::npos);
    // The sink holds a reference to the local vector, so it must be removed before the test
    // returns.
    engine::setLogSink(nullptr);
}

TEST(AIData, TheDemoFileReads) {
    fw::AIDataManager ai;
    ASSERT_TRUE(ai.initWithFile(std::string(GD_ASSETS_DIR) + "/AI/demo.ai")) << ai.lastError();
    ASSERT_NE(ai.getAITypeByName("walker"), nullptr);
    // Only the type names and this state count are fixed here; the demo's blocks and values can
    // change without breaking the test.
    EXPECT_EQ(ai.getAITypeByName("walker")->states.size(), 2u);
    EXPECT_NE(ai.getAITypeByName("guard"), nullptr);
}

}  // namespace
