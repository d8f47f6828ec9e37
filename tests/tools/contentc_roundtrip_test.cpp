// The content compiler and its dump tool: exact round trips of the demo sources and built files, and the
// refusal of sources the game could not read, with the place of the fault in the message.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ContentSource.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "support/Files.h"

namespace {

using gdtest::readText;
using gdtest::readBytes;

// This path ends in a slash and kAssets does not, so a built file's path needs a "/" put between
// the two.
const std::string kSources = std::string(GD_SOURCE_DIR) + "/content/gamedata/";
const std::string kAssets = GD_ASSETS_DIR;

// One demo source with the file the build made from it (its path below the assets folder) and the
// format the compiler must recognise.
struct Pair {
    const char* source;
    const char* built;
    tools::ContentFormat format;
};
const Pair kPairs[] = {{"gamedata.json", "gamedata.bin", tools::ContentFormat::GameData},
                       {"questvar.json", "Scene/questvar.bin", tools::ContentFormat::QuestVar},
                       {"scene_config.json", "Scene/scene.config", tools::ContentFormat::SceneConfig},
                       {"teach.json", "teachData.bin", tools::ContentFormat::Teach}};

// Goes round the loop from both ends. The source is compiled and dumped, and the dump must equal
// the source text, spaces and line breaks included. The same bytes must equal the built file,
// which is then dumped and compiled again. A change to the dump's layout therefore fails here
// until the demo sources are rewritten to match.
TEST(ContentCompiler, DumpOfCompileIsTheDemoSourceAndCompileOfDumpIsTheBuiltFile) {
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.source);
        const std::string source = readText(kSources + p.source);
        ASSERT_FALSE(source.empty());
        std::vector<uint8_t> bytes;
        std::string error, dumped;
        tools::ContentFormat format;
        // The compiler is given no format: it reports the one it found through the last argument.
        // The dump works on plain bytes and has to be told.
        ASSERT_TRUE(tools::compileContent(source, p.source, bytes, error, &format)) << error;
        EXPECT_EQ(format, p.format);
        ASSERT_TRUE(tools::dumpContent(bytes, p.format, dumped, error)) << error;
        EXPECT_EQ(dumped, source) << "the source is not in the dump's layout; run gd_contentdump on the built file";

        const std::vector<uint8_t> built = readBytes(kAssets + "/" + p.built);
        ASSERT_FALSE(built.empty());
        EXPECT_EQ(bytes, built);
        ASSERT_TRUE(tools::dumpContent(built, p.format, dumped, error)) << error;
        std::vector<uint8_t> again;
        ASSERT_TRUE(tools::compileContent(dumped, p.built, again, error)) << error;
        EXPECT_EQ(again, built);
    }
}

// The only table has type 2, so the compiler fills types 0 and 1 with blanks and puts its own
// table of column names behind, at index 3. The game's reader sees that table as ordinary data,
// while the dump folds it back into the column entries.
TEST(ContentCompiler, ColumnNamesTravelInATrailingTableThatTheGameNeverAsksFor) {
    // Shows both ways to write a row: a bare list of cells, and an object that adds links of four
    // numbers. The second column has no name, which must survive as well.
    const std::string source = R"({"format": "gamedata", "tables": [
        {"type": 2, "name": "Prop", "columns": [{"name": "price", "kind": 1}, {"kind": 0, "extra": 4}],
         "rows": [[5, "x"], {"cells": [6, "y"], "links": [[2, 0, 1, -1]]}]}]})";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::compileContent(source, "t.json", bytes, error)) << error;
    // The manager is one instance shared by the tests here, so each test loads its own bytes
    // before it reads from it.
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    ASSERT_TRUE(edm.initGameDataWithData(bytes.data(), bytes.size()));
    EXPECT_EQ(edm.getTableCount(), 4);  // types 0 and 1 blank, 2, and the names
    EXPECT_EQ(edm.getDataCountByType(0), 0);
    // The arguments are table type, row and column: row 1 holds 6 and "y". In the link lookup
    // below, the third argument is the link's place in the row, and the value is the last number
    // of [2, 0, 1, -1].
    EXPECT_EQ(edm.getValue<int>(2, 1, 0), 6);
    EXPECT_EQ(edm.getLinkDataValue2(2, 1, 0), -1);
    EXPECT_EQ(edm.getGameDataTypes()[3].name, tools::kColumnNamesTable);
    EXPECT_EQ(edm.getString(3, 0, 2), "price");

    std::string dumped;
    ASSERT_TRUE(tools::dumpContent(bytes, tools::ContentFormat::GameData, dumped, error)) << error;
    // The name is back on its column, and the unnamed column has no "name" key instead of an empty
    // one.
    EXPECT_NE(dumped.find("{\"name\": \"price\", \"kind\": 1}"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("{\"kind\": 0, \"extra\": 4}"), std::string::npos) << dumped;
    EXPECT_EQ(dumped.find("@columns"), std::string::npos);
    std::vector<uint8_t> again;
    ASSERT_TRUE(tools::compileContent(dumped, "dumped.json", again, error)) << error;
    EXPECT_EQ(again, bytes);
}

// Uses column kinds 0 to 6 with the smallest and largest values of the 32-bit and 16-bit kinds, an
// empty text, a negative extra, links at their limits and a table with no columns or rows.
TEST(ContentCompiler, EveryKindAndOptionalFieldRoundTripsExactly) {
    // Written exactly as the dump prints it, because the two are compared as text below. The table
    // count of 4 is larger than the highest type, 2, so types 0 and 3 are blank and the names come
    // at index 4.
    const std::string source = R"({
  "format": "gamedata",
  "tableCount": 4,
  "secondCount": 9,
  "tables": [
    {
      "type": 1,
      "name": "Kinds",
      "columns": [
        {"name": "text", "kind": 0},
        {"name": "int32", "kind": 1, "extra": -3},
        {"name": "pair", "kind": 2},
        {"name": "pair3", "kind": 3},
        {"name": "int16", "kind": 4},
        {"name": "int16b", "kind": 5},
        {"kind": 6}
      ],
      "rows": [
        ["a", -2147483648, [-32768, 32767], [0, 0], -32768, 32767, 0],
        {"cells": ["", 2147483647, [1, 2], [2, 1], 1, 2, 3], "links": [[0, 0, 0, 0], [-1, -32768, 32767, 5]]}
      ]
    },
    {
      "type": 2,
      "name": "Empty",
      "columns": [],
      "rows": []
    }
  ]
}
)";
    std::vector<uint8_t> bytes;
    std::string error, dumped;
    ASSERT_TRUE(tools::compileContent(source, "kinds.json", bytes, error)) << error;
    ASSERT_TRUE(tools::dumpContent(bytes, tools::ContentFormat::GameData, dumped, error)) << error;
    EXPECT_EQ(dumped, source);
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    ASSERT_TRUE(edm.initGameDataWithData(bytes.data(), bytes.size()));
    EXPECT_EQ(edm.getTableCount(), 5);  // four types and the names
    // Written as a subtraction because 2147483648 does not fit an int, and C++ reads the minus
    // sign as an operator applied to that number.
    EXPECT_EQ(edm.getValue<int>(1, 0, 1), -2147483647 - 1);
    EXPECT_EQ(edm.getVector<int>(1, 1, 3), (std::vector<int>{2, 1}));
    EXPECT_EQ(edm.getValue<int>(1, 1, 6), 3);
    // Row 1, second link, second number: the -32768 of [-1, -32768, 32767, 5].
    EXPECT_EQ(edm.getLinkDataIndex(1, 1, 1), -32768);
}

// Files the editor's other tools wrote: a negative second count, flag bytes other than 0 or 1. The dump
// prints them as the game reads them and compiling the dump gives the file byte for byte.
TEST(ContentCompiler, DumpShowsWhatTheGameReadsOfOddFieldsAndCompilesBackExactly) {
    // A table's place in the list is its type, so table 0 stays blank and "Prop" has type 1. These
    // structures are filled by hand because a built file is the starting point here, not a source.
    tools::GameDataFile gd;
    gd.tables.resize(2);
    gd.tables[1].name = "Prop";
    gd.tables[1].columns = {{1, 0, "price"}};
    gd.tables[1].rows.resize(1);
    gd.tables[1].rows[0].cells = {tools::GameDataCell::Int(7)};
    gd.secondCount = -3;
    tools::SceneConfigFile sc;
    // The last number of a class or image is the stored flag byte when it is neither 0 nor 1. The
    // red entries store 2 beside a false flag; the blue ones have a plain true flag, for which the
    // dump must print no extra key.
    sc.classes = {{"piece_red", false, 0, 0, 0, 2}, {"piece_blue", true, 1, 0, 0, 0}};
    sc.images = {{"red.png", false, 2}, {"blue.png", true, 0}};
    tools::GameDataFile padded = gd;
    // Takes the optional second count out again, so the trailing bytes are tested without one in
    // front of them.
    padded.secondCount.reset();
    padded.trailing = {0x00, 0xAB, 0xFF};
    tools::SceneConfigFile scPadded;
    scPadded.trailing = {0x7F};
    tools::QuestVarFile qv;
    qv.entries = {{0, 1}, {1, 0}};
    qv.trailing = {0x10, 0x20};
    // Each case is a built file, its format and the pieces of text its dump must contain.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        tools::ContentFormat format;
        std::vector<std::string> shown;
    } cases[] = {
        {"negative second count", tools::buildGameData(gd), tools::ContentFormat::GameData, {"\"secondCount\": -3,"}},
        {"flag bytes of 2", tools::buildSceneConfig(sc), tools::ContentFormat::SceneConfig,
         {"{\"file\": \"piece_red\", \"flag\": false, \"flagByte\": 2,", "{\"file\": \"piece_blue\", \"flag\": true, \"resType\"",
          "{\"name\": \"red.png\", \"additive\": false, \"additiveByte\": 2}"}},
        // Bytes after the last record: the game stops reading before them.
        {"gamedata with trailing bytes", tools::buildGameData(padded), tools::ContentFormat::GameData,
         {"],\n  \"trailingBytes\": \"00abff\"\n}\n"}},
        {"scene.config with trailing bytes", tools::buildSceneConfig(scPadded), tools::ContentFormat::SceneConfig,
         {"\"trailingBytes\": \"7f\""}},
        {"questvar with trailing bytes", tools::buildQuestVar(qv), tools::ContentFormat::QuestVar,
         {"\"trailingBytes\": \"1020\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        std::string dumped, error;
        ASSERT_TRUE(tools::dumpContent(c.bytes, c.format, dumped, error)) << error;
        for (const auto& text : c.shown) EXPECT_NE(dumped.find(text), std::string::npos) << text << "\n" << dumped;
        std::vector<uint8_t> again;
        ASSERT_TRUE(tools::compileContent(dumped, "dumped.json", again, error)) << error;
        // Finding the expected text is not enough: the odd bytes must also return to their old
        // places in the file.
        EXPECT_EQ(again, c.bytes);
    }
    // The flag byte sits at offset 10 (after the head and the class count); the game reads only 1 as set.
    const std::vector<uint8_t> bytes = tools::buildSceneConfig(sc);
    EXPECT_EQ(bytes[10], 2);
    auto& scenes = fw::SceneCommonDataManager::getInstance();
    ASSERT_TRUE(scenes.initWithData(bytes.data(), bytes.size()));
    EXPECT_FALSE(scenes.getClassFlag(0));
    EXPECT_TRUE(scenes.getClassFlag(1));
    // The game reads the files with trailing bytes too.
    const std::vector<uint8_t> paddedBytes = tools::buildGameData(padded);
    ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithData(paddedBytes.data(), paddedBytes.size()));
    EXPECT_EQ(fw::EditorDataManager::getInstance().getValue<int>(1, 0, 0), 7);
    const std::vector<uint8_t> scBytes = tools::buildSceneConfig(scPadded);
    EXPECT_TRUE(scenes.initWithData(scBytes.data(), scBytes.size()));
    // A stored byte beside a true flag, or one that is 0 or 1, is no file the dump writes.
    std::string error;
    std::vector<uint8_t> out;
    // The first source gives a byte beside a true flag. The second gives byte 1 beside a false
    // flag, though the game reads 1 as set. Both must be refused with a message that names the
    // key.
    for (const char* bad : {R"({"file": "a", "flag": true, "flagByte": 2, "resType": 0, "byte1": 0, "byte2": 0})",
                            R"({"file": "a", "flag": false, "flagByte": 1, "resType": 0, "byte1": 0, "byte2": 0})"}) {
        const std::string src = std::string(R"({"format": "scene.config", "head": [0, 0, 0, 0], "classes": [)") + bad +
                                R"(], "scenes": [], "images": []})";
        EXPECT_FALSE(tools::compileContent(src, "bad.json", out, error)) << bad;
        EXPECT_NE(error.find("flagByte"), std::string::npos) << error;
    }
}

TEST(ContentCompiler, TextsKeepEveryByte) {
    const std::string source = "{\"format\": \"gamedata\", \"tables\": [{\"type\": 0, \"name\": \"a\\u0000b\", "
                               "\"columns\": [{\"name\": \"c\\u0000\", \"kind\": 0}], \"rows\": [[\"x\\u0000y\\\"\\n\"]]}]}";
    std::vector<uint8_t> bytes;
    std::string error, dumped;
    ASSERT_TRUE(tools::compileContent(source, "nul.json", bytes, error)) << error;
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    ASSERT_TRUE(edm.initGameDataWithData(bytes.data(), bytes.size()));
    // The length is passed because a string built from a bare literal would end at the first zero
    // byte. The cell below has five characters: x, zero, y, a quote and a line feed.
    EXPECT_EQ(edm.getGameDataTypes()[0].name, std::string("a\0b", 3));
    EXPECT_EQ(edm.getString(0, 0, 0), std::string("x\0y\"\n", 5));
    ASSERT_TRUE(tools::dumpContent(bytes, tools::ContentFormat::GameData, dumped, error)) << error;
    std::vector<uint8_t> again;
    ASSERT_TRUE(tools::compileContent(dumped, "dumped.json", again, error)) << error;
    // The column name with its zero byte is checked only here, through the equality of the whole
    // file.
    EXPECT_EQ(again, bytes);
}

// Every case must fail, leave the output empty and say where the fault is. Only parts of each
// message are compared, so its wording may change around them.
TEST(ContentCompiler, RefusesWhatTheGameCouldNotReadAndSaysWhere) {
    // Wraps columns and rows in one table of type 3 named "Prop", which is why the messages
    // expected below speak of table 3 (Prop).
    auto gamedata = [](const std::string& columns, const std::string& rows) {
        return R"({"format": "gamedata", "tables": [{"type": 3, "name": "Prop", "columns": [)" + columns +
               R"(], "rows": [)" + rows + "]}]}";
    };
    // A correct row for these columns is [[1, 2], 3]: kind 2 takes a pair, kind 1 a single
    // integer.
    const std::string twoCols = R"({"name": "icon", "kind": 2}, {"name": "price", "kind": 1})";
    struct Case {
        const char* what;
        std::string source;
        std::vector<std::string> mustSay;
    };
    const std::vector<Case> cases = {
        {"wrong cell count", gamedata(twoCols, R"([[1, 2], 3], [[1, 2]])"),
         {"src.json", "table 3 (Prop) row 1", "1 cells, the table has 2 columns"}},
        {"unknown kind", gamedata(R"({"name": "odd", "kind": 9})", ""), {"src.json", "table 3 (Prop) column 0", "unknown kind 9"}},
        {"wrong cell type", gamedata(twoCols, R"([[1, 2], "three"])"),
         {"table 3 (Prop) row 0 column 1 (price)", "kind 1 needs a 32-bit integer"}},
        {"16-bit overflow", gamedata(twoCols, R"([[1, 40000], 3])"), {"row 0 column 0 (icon)", "two integers"}},
        {"bad link", gamedata(twoCols, R"({"cells": [[1, 2], 3], "links": [[15, 3, 1]]})"), {"row 0 link 0"}},
        {"types out of order",
         R"({"format": "gamedata", "tables": [{"type": 3, "name": "A", "columns": [], "rows": []},
             {"type": 1, "name": "B", "columns": [], "rows": []}]})",
         {"table 1 (B)", "ascending"}},
        {"misspelt key", R"({"format": "gamedata", "tabels": []})", {"unknown key \"tabels\""}},
        {"syntax error", "{\"format\": \"gamedata\",\n \"tables\": [}", {"src.json:2:"}},
        {"questvar index outside the list", R"({"format": "questvar", "variables": [[0, 1], [2, 0]]})",
         {"variable entry 1", "index 2 is outside 0..1"}},
        {"scene class byte too large",
         R"({"format": "scene.config", "head": [0, 0, 0, 0], "classes": [{"file": "a", "flag": true, "resType": 300, "byte1": 0, "byte2": 0}], "scenes": [], "images": []})",
         {"class 0", "-128..127"}},
        {"unknown format", R"({"format": "levels"})", {"\"format\" must be"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(tools::compileContent(c.source, "src.json", bytes, error));
        // The vector is new for each case, so this shows that a refused source hands back no
        // partial file.
        EXPECT_TRUE(bytes.empty());
        for (const std::string& part : c.mustSay) EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

// Equal integers are stored once in a pool that the tables share, and it holds at most 65536 of
// them. The test fills it to the last place, which must compile, and then adds one more value.
TEST(ContentCompiler, RefusesAPoolPastWhatACellCanAddress) {
    std::string rows;
    // Builds one-cell rows "[0],[1]" up to "[32766]", with a comma before each row but the first.
    for (int i = 0; i < 32767; ++i) rows += (i ? ",[" : "[") + std::to_string(i) + "]";
    std::string rows2;
    // Starting at 100000 keeps these values apart from the first table's; a repeated integer would
    // take no new place and the total would fall short.
    for (int i = 0; i < 32767; ++i) rows2 += (i ? ",[" : "[") + std::to_string(100000 + i) + "]";
    auto source = [&](const std::string& last) {
        return R"({"format": "gamedata", "tables": [{"type": 0, "name": "A", "columns": [{"kind": 1}], "rows": [)" + rows +
               R"(]}, {"type": 1, "name": "B", "columns": [{"kind": 1}], "rows": [)" + rows2 +
               R"(]}, {"type": 2, "name": "C", "columns": [{"kind": 4}], "rows": [)" + last + "]}]}";
    };
    std::vector<uint8_t> bytes;
    std::string error;
    // 32767 + 32767 + 2 = 65536. The negative values occur in neither large table, so both are new
    // to the pool.
    ASSERT_TRUE(tools::compileContent(source("[-1],[-2]"), "pool.json", bytes, error)) << error;  // 65536 values
    // -3 is value number 65537 and stands in the third row of table 2, hence row 2 column 0 in the
    // message. Its column is of the 16-bit kind, so those cells draw on the same pool as the
    // 32-bit ones.
    EXPECT_FALSE(tools::compileContent(source("[-1],[-2],[-3]"), "pool.json", bytes, error));
    EXPECT_NE(error.find("pool.json: table 2 (C) row 2 column 0"), std::string::npos) << error;
    EXPECT_NE(error.find("more than 65536 distinct integers"), std::string::npos) << error;
}

}  // namespace
