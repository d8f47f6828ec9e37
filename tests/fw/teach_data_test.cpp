// The teach file reader: the schema-driven fields, the six pools with shared ids, the typed getters with
// their defaults, the files it refuses whole, and the demo file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TeachFileWriter.h"
#include "engine/base/Log.h"
#include "qelCore/teach/TeachDataManager.h"

namespace {

using tools::TeachField;
using tools::TeachFile;
using tools::TeachStep;

// Writes teach files in memory with the tools' writer, loads them into a reader made anew for each
// test, and compares what the typed getters return with the values written. The file from
// everyKind() serves several tests, and its values, order and trailing empty teach also fix the
// pool size and the byte offsets they expect. Warnings and errors of the engine log are collected
// along the way, so a test can demand silence from a good load or one exact line from a refused
// one.
class TeachData : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) logs.push_back(line);
        });
    }
    // The sink captures this fixture, so it must be gone before the fixture is destroyed; a later
    // log line would otherwise reach a dead object.
    void TearDown() override { engine::setLogSink(nullptr); }
    // The name passed here comes back in the "LoadFile :... Failed!" line that the refusal test
    // searches for.
    bool load(const std::vector<uint8_t>& bytes) {
        return m.initWithData(bytes.data(), bytes.size(), "teachData.bin");
    }

    fw::TeachDataManager m;
    std::vector<std::string> logs;
};

// Type 0: int, string, rect, decimal, animation, short, point, list, and an unknown kind 9.
TeachFile everyKind() {
    TeachFile f;
    // A step's sourceType is the position in this list: "all" is 0, "short" is 1. The numbers are
    // the field kinds in field order, so field i of an "all" step has kind i + 1.
    f.types.push_back({"all", {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    f.types.push_back({"short", {6}});
    TeachStep s;
    s.sourceType = 0;
    s.fields = {TeachField::number(77),
                TeachField::string("tap here"),
                TeachField::rect(10, 20, 30, 40),
                TeachField::number(1234),
                TeachField::pair(5, 2),
                TeachField::number(-3),
                TeachField::pair(250, -50),
                TeachField::number(77),
                TeachField(),
                TeachField()};  // 10 fields: the last one is past the schema
    // This step ends with one two-byte value and is followed only by the empty teach's two-byte
    // count. The refusal test counts back from the end of the file over these, so a change here
    // moves its offsets.
    TeachStep t;
    t.sourceType = 1;
    t.fields = {TeachField::number(77)};
    f.teaches = {{s, t}, {}};
    return f;
}

TEST_F(TeachData, FieldsAreReadByTheirSchemaKindIntoSharedPools) {
    ASSERT_TRUE(load(tools::buildTeachFile(everyKind())));
    EXPECT_EQ(m.getTeachDataCount(), 2);
    EXPECT_EQ(m.getTeachDataCountByIndex(0), 2);
    EXPECT_EQ(m.getTeachDataCountByIndex(1), 0);
    EXPECT_EQ(m.getTeachDataSourceTypeByIndex(0, 1), 1);
    EXPECT_EQ(m.getTeachIntDataBy(0, 0, 0), 77);
    EXPECT_EQ(m.getTeachStringDataBy(0, 0, 1), "tap here");
    EXPECT_EQ(m.getTeachRectDataBy(0, 0, 2).origin.x, 10.f);
    EXPECT_EQ(m.getTeachRectDataBy(0, 0, 2).size.height, 40.f);
    // Kind 4 is stored in hundredths: 1234 reads as 12.34. The point of kind 7 scales the same
    // way, 250 and -50 giving 2.5 and -0.5.
    EXPECT_FLOAT_EQ(m.getTeachFloatDataBy(0, 0, 3), 12.34f);
    EXPECT_EQ(m.getTeachAniDataBy(0, 0, 4), (std::vector<int32_t>{5, 2}));
    EXPECT_EQ(m.getTeachIntDataBy(0, 0, 5), -3);
    EXPECT_FLOAT_EQ(m.getTeachVec2DataBy(0, 0, 6).x, 2.5f);
    EXPECT_FLOAT_EQ(m.getTeachVec2DataBy(0, 0, 6).y, -0.5f);
    EXPECT_EQ(m.getTeachListDataBy(0, 0, 7), 77);
    // 77 as kind 1, kind 8 and kind 6 (in the other step type) is one integer.
    EXPECT_EQ(m.getTeachDataByIndex(0, 0).fieldIds[0], m.getTeachDataByIndex(0, 0).fieldIds[7]);
    EXPECT_EQ(m.getTeachDataByIndex(0, 0).fieldIds[0], m.getTeachDataByIndex(0, 1).fieldIds[0]);
    // Only 77 and -3 are in the integer pool: 77 is stored three times but pooled once, and the
    // decimal, the rect, the pair and the point add nothing to it.
    EXPECT_EQ(m.getIntPoolSize(), 2u);
    // An unknown kind and a field past the schema read no bytes and keep id 0: the first integer.
    EXPECT_EQ(m.getTeachIntDataBy(0, 0, 8), 77);
    EXPECT_EQ(m.getTeachIntDataBy(0, 0, 9), 77);
    EXPECT_TRUE(logs.empty());
}

TEST_F(TeachData, IndicesOutOfRangeGiveTheDefaults) {
    ASSERT_TRUE(load(tools::buildTeachFile(everyKind())));
    // -1 means there is no such teach; an existing teach without steps gives 0, as teach 1 does.
    EXPECT_EQ(m.getTeachDataCountByIndex(-1), -1);
    EXPECT_EQ(m.getTeachDataCountByIndex(2), -1);
    EXPECT_EQ(m.getTeachDataSourceTypeByIndex(0, 2), -1);
    EXPECT_EQ(m.getTeachDataByIndex(0, -1).sourceType, -1);
    EXPECT_TRUE(m.getTeachDataByIndex(5, 0).fieldIds.empty());
    // The bound is the step's own field count, not the schema's length: the step has 10 fields
    // under 9 kinds, so index 9 is valid and 10 is not.
    EXPECT_FALSE(m.checkIndexVaild(0, 0, 10));
    EXPECT_TRUE(m.checkIndexVaild(0, 0, 9));
    EXPECT_EQ(m.getTeachListDataBy(0, 0, 10), -1);
    EXPECT_EQ(m.getTeachActionDataBy(0, 0, 10), -1);
    EXPECT_EQ(m.getTeachAniDataBy(0, 0, 10), (std::vector<int32_t>{-1, -1}));
    // The integer default is 0, which a stored zero also gives, while the list and action getters
    // answer -1.
    EXPECT_EQ(m.getTeachIntDataBy(0, 0, -1), 0);
    EXPECT_EQ(m.getTeachStringDataBy(1, 0, 0), "");
    EXPECT_EQ(m.getTeachFloatDataBy(0, 5, 0), 0.f);
    EXPECT_EQ(m.getTeachRectDataBy(0, 0, 40).size.width, 0.f);
    EXPECT_EQ(m.getTeachVec2DataBy(0, 0, 40).x, 0.f);
    EXPECT_TRUE(logs.empty()) << "getters log nothing";
}

TEST_F(TeachData, AnEmptySchemaAndNoTeachesLoad) {
    // The return value matters here, since a refused file leaves a count of 0 too.
    ASSERT_TRUE(load(tools::buildTeachFile(TeachFile())));
    EXPECT_EQ(m.getTeachDataCount(), 0);
}

TEST_F(TeachData, ABadFileIsRefusedWholeWithTheLoadLine) {
    const std::vector<uint8_t> good = tools::buildTeachFile(everyKind());
    auto truncated = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    // Overwrites bytes of a copy and keeps the length, so at plus the number of new bytes must
    // stay within the good file.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        for (size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
        return b;
    };
    TeachFile badType = everyKind();
    badType.teaches[0][1].sourceType = 1;
    std::vector<uint8_t> unknownType = tools::buildTeachFile(badType);
    // The second step's source type (1) is the first int16 after the first step; make it 2 (not in the
    // schema).
    const size_t typeAt = unknownType.size() - 2 /*teach 1*/ - 2 /*its value*/ - 2 /*field count*/ - 2;
    // Values are big-endian, so the low byte is the second one: 00 01 becomes 00 02. The high byte
    // is checked to be 0 before the cases run.
    unknownType[typeAt + 1] = 2;
    // The schema has no kinds, so the declared fields take no bytes and the data never runs short.
    // 200 steps of 32767 fields, the largest int16, declare 6,553,400 fields in a small file,
    // which only a limit on the count can stop.
    TeachFile manyFields;
    manyFields.types.push_back({"none", {}});
    for (int t = 0; t < 200; ++t) {
        TeachStep s;
        s.sourceType = 0;
        s.fieldCountOverride = 32767;
        manyFields.teaches.push_back(std::vector<TeachStep>(1, s));
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Cutting 3 bytes removes the last teach's two-byte count and half of the value before it,
    // hence the reason naming teach 0 step 1.
    const Case cases[] = {
        {"a negative step type count", patched(0, {0x80, 0x00}), "bad step type count"},
        {"a schema cut short", truncated(6), "step type 0"},
        {"a string cut short", truncated(good.size() - 20), "cut short"},
        {"a value cut short", truncated(good.size() - 3), "teach 0 step 1"},
        {"a step type outside the schema", unknownType, "step type 2 is not in the schema"},
        {"more fields than a file may hold", tools::buildTeachFile(manyFields),
         "more fields than a teach file may hold"},
    };
    ASSERT_EQ(unknownType[typeAt], 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good load first fills the reader, so the zero counts below prove that the failed load
        // also drops what was there before. The log is cleared after it, leaving just the
        // refusal's line to count.
        ASSERT_TRUE(load(good));
        logs.clear();
        EXPECT_FALSE(load(c.bytes));
        EXPECT_EQ(m.getTeachDataCount(), 0) << "nothing of a bad file is kept";
        EXPECT_EQ(m.getIntPoolSize(), 0u);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("LoadFile :teachData.bin Failed!"), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find(c.reason), std::string::npos) << logs[0];
    }
    logs.clear();
    m.initWithFile("no/such/teachData.bin");
    EXPECT_EQ(m.getTeachDataCount(), 0);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("LoadFile :no/such/teachData.bin Failed!"), std::string::npos);
}

TEST_F(TeachData, TheDemoFileLoads) {
    std::ifstream in(std::string(GD_ASSETS_DIR) + "/teachData.bin", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. Stream buffer iterators also pass whitespace bytes through, which formatted
    // reading would skip.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(load(bytes));
    EXPECT_EQ(m.getTeachDataCount(), 7);
    // The in-level teaches of the first levels: the swap and cell guides, the element guide, the hammer;
    // level 10's cross: its button, a cell, then the use button of the aiming form.
    EXPECT_EQ(m.getTeachDataSourceTypeByIndex(3, 0), 8);
    EXPECT_EQ(m.getTeachDataSourceTypeByIndex(3, 1), 7);
    EXPECT_EQ(m.getTeachStringDataBy(3, 0, 30), "0_3,0_4");
    EXPECT_EQ(m.getTeachDataSourceTypeByIndex(4, 0), 6);
    EXPECT_EQ(m.getTeachStringDataBy(5, 0, 29), "or24");
    ASSERT_EQ(m.getTeachDataCountByIndex(6), 3);
    EXPECT_EQ(m.getTeachStringDataBy(6, 0, 29), "or25");
    EXPECT_EQ(m.getTeachDataSourceTypeByIndex(6, 1), 7);
    EXPECT_EQ(m.getTeachStringDataBy(6, 2, 28), "item_use");
    EXPECT_EQ(m.getTeachStringDataBy(6, 2, 29), "bt2");
    EXPECT_EQ(m.getTeachDataSourceTypeByIndex(0, 0), 4);
    EXPECT_EQ(m.getTeachDataSourceTypeByIndex(0, 1), 0);
    EXPECT_EQ(m.getTeachDataSourceTypeByIndex(1, 0), 1);
    EXPECT_EQ(m.getTeachStringDataBy(0, 1, 14), "Tap here to play");
    EXPECT_FLOAT_EQ(m.getTeachFloatDataBy(0, 1, 4), 0.5f);
}

}  // namespace
