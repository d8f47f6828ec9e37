// The editor-data tables of "gamedata.bin": cells of every kind, shared pools, getters out of range or of the
// wrong kind, links, and loads that must fail cleanly (truncated files, bad counts, overflowing pools).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameDataWriter.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"

namespace {

using tools::GameDataCell;
using tools::GameDataColumn;
using tools::GameDataFile;
using tools::GameDataLink;
using tools::GameDataRow;
using tools::GameDataTable;
using Cell = GameDataCell;

// Writes game-data images with the test-side writer, loads them into the shared editor-data
// manager and reads cells back by table, row and column. A load replaces whatever the singleton
// held, so each test begins with its own load instead of relying on an earlier one. Cells refer to
// entries in separate pools of integers, strings and pairs, and several tests check those pool
// indices and sizes directly. A failed load must leave no tables behind, not even those of the
// previous good load, and the reason is checked through captured error lines.
fw::EditorDataManager& edm() { return fw::EditorDataManager::getInstance(); }

GameDataColumn col(int16_t kind) { return GameDataColumn{kind, 0, ""}; }

GameDataRow row(std::vector<Cell> cells, std::vector<GameDataLink> links = {}) {
    GameDataRow r;
    r.cells = std::move(cells);
    r.links = std::move(links);
    return r;
}

// Loads bytes from an exact-size heap copy so that the sanitizers see any read past the end.
bool load(const std::vector<uint8_t>& bytes) {
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    // The name given here comes back in the failure message that the truncation test looks for.
    return edm().initGameDataWithData(copy.empty() ? nullptr : copy.data(), copy.size(), "fixture.bin");
}

// Captures error lines while alive.
struct LogCapture {
    std::vector<std::string> errors;
    // The sink is global and holds a pointer to this object, so the destructor has to replace it.
    // Captures don't nest: when an inner one ends, the outer one stops receiving lines.
    LogCapture() {
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    ~LogCapture() { engine::setLogSink({}); }
    bool has(const std::string& part) const {
        for (const auto& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
};

// Table 0: every column kind, with an unknown kind (9) between two known cells.
GameDataFile everyKindFixture() {
    GameDataFile f;
    GameDataTable t;
    t.name = "Every";
    // Columns 7 and 9 have the unknown kinds 9 and -2. Known columns follow both, at 8 and 10, so
    // a loss of alignment in either place would show.
    t.columns = {col(0), col(1), col(2), col(3), col(4), col(5), col(6), col(9), col(1), col(-2), col(0)};
    // The numbers sit at or near the ends of their ranges, and the negative ones expose a missing
    // sign extension.
    t.rows.push_back(row({Cell::Text("alpha"), Cell::Int(-2000000000), Cell::Pair(-5, 7), Cell::Pair(32767, -32768),
                          Cell::Int(-1), Cell::Int(300), Cell::Int(-32768), Cell::Int(99), Cell::Int(123456),
                          Cell::Int(5), Cell::Text("omega")},
                         {GameDataLink{15, 3, 1, -1}, GameDataLink{-7, 32767, -32768, 0}}));
    t.rows.push_back(row({Cell::Text(""), Cell::Int(0), Cell::Pair(0, 0), Cell::Pair(1, 2), Cell::Int(4), Cell::Int(5),
                          Cell::Int(6), Cell::Int(0), Cell::Int(7), Cell::Int(0), Cell::Text("\xE6\x98\x9F")}));
    f.tables.push_back(t);
    GameDataTable second;
    // This table comes after all the rows and links of the first, so its 7 reads back correctly if
    // the first was consumed to the exact byte.
    second.name = "Second";
    second.columns = {col(4)};
    second.rows.push_back(row({Cell::Int(7)}));
    f.tables.push_back(second);
    return f;
}

TEST(EditorDataTables, EveryColumnKindReadsBackAndUnknownKindsDoNotShiftCells) {
    ASSERT_TRUE(load(tools::buildGameData(everyKindFixture())));
    EXPECT_EQ(edm().getTableCount(), 2);
    EXPECT_EQ(edm().getGameDataTypes()[0].name, "Every");
    EXPECT_EQ(edm().getDataCountByType(0), 2);
    // Columns of unknown kind are counted too, which keeps later column numbers equal to their
    // positions in the file.
    EXPECT_EQ(edm().getElementCountByType(0), 11);

    EXPECT_EQ(edm().getString(0, 0, 0), "alpha");
    EXPECT_EQ(edm().getValue<int>(0, 0, 1), -2000000000);
    EXPECT_EQ(edm().getVector<int>(0, 0, 2), (std::vector<int>{-5, 7}));
    EXPECT_EQ(edm().getVector<int>(0, 0, 3), (std::vector<int>{32767, -32768}));
    EXPECT_EQ(edm().getValue<int>(0, 0, 4), -1);
    EXPECT_EQ(edm().getValue<int>(0, 0, 5), 300);
    EXPECT_EQ(edm().getValue<int>(0, 0, 6), -32768);
    // unknown kinds read nothing: every getter is empty, and the cells after them are intact
    for (int c : {7, 9}) {
        EXPECT_EQ(edm().getValue<int>(0, 0, c), 0);
        EXPECT_EQ(edm().getString(0, 0, c), "");
        EXPECT_TRUE(edm().getVector<int>(0, 0, c).empty());
        // A null pointer tells an unreadable cell from one that really holds 0 or an empty text,
        // which the typed getters cannot do.
        EXPECT_EQ(edm().getData(0, 0, c), nullptr);
    }
    EXPECT_EQ(edm().getValue<int>(0, 0, 8), 123456);
    EXPECT_EQ(edm().getString(0, 0, 10), "omega");
    EXPECT_EQ(edm().getString(0, 1, 10), "\xE6\x98\x9F");
    EXPECT_EQ(edm().getValue<int>(0, 1, 8), 7);
    EXPECT_EQ(edm().getValue<int>(1, 0, 0), 7);

    // getData gives the pool entry by kind
    ASSERT_NE(edm().getData(0, 0, 1), nullptr);
    // The pointer is untyped, so the caller must cast by column kind: int32_t for kind 1,
    // std::string for kind 0, std::vector<int> for kind 2.
    EXPECT_EQ(*static_cast<const int32_t*>(edm().getData(0, 0, 1)), -2000000000);
    EXPECT_EQ(*static_cast<const std::string*>(edm().getData(0, 0, 0)), "alpha");
    EXPECT_EQ(*static_cast<const std::vector<int>*>(edm().getData(0, 0, 2)), (std::vector<int>{-5, 7}));
}

TEST(EditorDataTables, EqualValuesShareOnePoolEntryNumberedInFileOrder) {
    GameDataFile f;
    GameDataTable a;
    a.name = "A";
    a.columns = {col(0), col(1), col(2)};
    a.rows = {row({Cell::Text("a"), Cell::Int(7), Cell::Pair(1, 2)}), row({Cell::Text("b"), Cell::Int(8), Cell::Pair(2, 1)}),
              row({Cell::Text("a"), Cell::Int(7), Cell::Pair(1, 2)})};
    GameDataTable b;
    b.name = "B";
    b.columns = {col(4), col(5), col(3), col(0)};
    b.rows = {row({Cell::Int(7), Cell::Int(9), Cell::Pair(1, 2), Cell::Text("b")})};
    f.tables = {a, b};
    ASSERT_TRUE(load(tools::buildGameData(f)));

    EXPECT_EQ(edm().getCellPoolIndex(0, 0, 0), 0);
    EXPECT_EQ(edm().getCellPoolIndex(0, 1, 0), 1);
    EXPECT_EQ(edm().getCellPoolIndex(0, 2, 0), 0);
    EXPECT_EQ(edm().getString(0, 2, 0), "a");
    // a 32-bit 7 and a 16-bit 7 share one entry; each pool counts on its own
    EXPECT_EQ(edm().getCellPoolIndex(0, 0, 1), 0);
    EXPECT_EQ(edm().getCellPoolIndex(1, 0, 0), 0);
    EXPECT_EQ(edm().getValue<int>(1, 0, 0), 7);
    // Table A has already put 7 at entry 0 and 8 at entry 1, so 9, the third distinct integer in
    // file order, gets entry 2.
    EXPECT_EQ(edm().getCellPoolIndex(1, 0, 1), 2);
    // pairs are shared by both numbers, in order: (1,2) and (2,1) differ; kinds 2 and 3 share
    EXPECT_EQ(edm().getCellPoolIndex(0, 1, 2), 1);
    EXPECT_EQ(edm().getCellPoolIndex(1, 0, 2), 0);
    EXPECT_EQ(edm().getCellPoolIndex(1, 0, 3), 1);
    EXPECT_EQ(edm().getIntPoolSize(), 3u);
    EXPECT_EQ(edm().getStringPoolSize(), 2u);
    EXPECT_EQ(edm().getPairPoolSize(), 2u);
}

TEST(EditorDataTables, WrongKindAndOutOfRangeGettersGiveEmptyResults) {
    ASSERT_TRUE(load(tools::buildGameData(everyKindFixture())));
    struct Case {
        const char* what;
        int type, row, column;
    };
    // The fixture has 2 tables, and table 0 has 2 rows of 11 columns, so 2, 2 and 11 are the first
    // invalid positions. The huge type catches index arithmetic done before the range check.
    const std::vector<Case> outOfRange = {{"negative type", -1, 0, 0}, {"type N", 2, 0, 0},   {"negative row", 0, -1, 0},
                                          {"row past end", 0, 2, 0},   {"negative column", 0, 0, -1},
                                          {"column past end", 0, 0, 11}, {"huge type", 1 << 30, 0, 0}};
    for (const Case& c : outOfRange) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(edm().getValue<int>(c.type, c.row, c.column), 0);
        EXPECT_EQ(edm().getString(c.type, c.row, c.column), "");
        EXPECT_TRUE(edm().getVector<int>(c.type, c.row, c.column).empty());
        EXPECT_EQ(edm().getData(c.type, c.row, c.column), nullptr);
    }
    // wrong kind: int getter on text and pair, text getter on int and pair, pair getter on int and text
    EXPECT_EQ(edm().getValue<int>(0, 0, 0), 0);
    EXPECT_EQ(edm().getValue<int>(0, 0, 2), 0);
    EXPECT_EQ(edm().getString(0, 0, 1), "");
    EXPECT_EQ(edm().getString(0, 0, 3), "");
    EXPECT_TRUE(edm().getVector<int>(0, 0, 4).empty());
    EXPECT_TRUE(edm().getVector<int>(0, 0, 0).empty());
    // counts
    EXPECT_EQ(edm().getDataCountByType(-1), 0);
    EXPECT_EQ(edm().getDataCountByType(2), 0);
    EXPECT_EQ(edm().getElementCountByType(2), 0);
    // The kind is reported as stored in the file even when no getter understands it; -1 answers a
    // column past the end.
    EXPECT_EQ(edm().getColumnKind(0, 7), 9);
    EXPECT_EQ(edm().getColumnKind(0, 11), -1);
}

TEST(EditorDataTables, LinksAreSignExtendedAndOutOfRangeLinksGiveMinusOne) {
    ASSERT_TRUE(load(tools::buildGameData(everyKindFixture())));
    EXPECT_EQ(edm().getLinkDataCount(0, 0), 2);
    EXPECT_EQ(edm().getLinkDataType(0, 0, 0), 15);
    EXPECT_EQ(edm().getLinkDataIndex(0, 0, 0), 3);
    EXPECT_EQ(edm().getLinkDataValue1(0, 0, 0), 1);
    EXPECT_EQ(edm().getLinkDataValue2(0, 0, 0), -1);
    // Read without sign extension, this 16-bit field would come back as 65529.
    EXPECT_EQ(edm().getLinkDataType(0, 0, 1), -7);
    EXPECT_EQ(edm().getLinkDataIndex(0, 0, 1), 32767);
    EXPECT_EQ(edm().getLinkDataValue1(0, 0, 1), -32768);
    EXPECT_EQ(edm().getLinkDataCount(0, 1), 0);  // a row without links
    // Row 1 exists without links and gives 0, whereas row 2 doesn't exist and gives -1. Callers
    // can tell the two apart.
    EXPECT_EQ(edm().getLinkDataCount(0, 2), -1);
    EXPECT_EQ(edm().getLinkDataCount(-1, 0), -1);
    EXPECT_EQ(edm().getLinkDataCount(5, 0), -1);
    // a link index not below the row's link count reads -1 instead of another row's links
    EXPECT_EQ(edm().getLinkDataType(0, 0, 2), -1);
    EXPECT_EQ(edm().getLinkDataIndex(0, 0, -1), -1);
    EXPECT_EQ(edm().getLinkDataIndex(0, 1, 0), -1);
    EXPECT_EQ(edm().getLinkDataValue1(0, 2, 0), -1);
}

TEST(EditorDataTables, SecondTableCountIsSkippedWhateverItsValue) {
    for (int second : {0, 2, 500, 0xFFFF}) {
        GameDataFile f = everyKindFixture();
        // 0xFFFF becomes -1 here. The fixture has two tables, so 2 is the one matching value; the
        // others would lose or invent tables if the loader used this field.
        f.secondCount = static_cast<int16_t>(second);
        ASSERT_TRUE(load(tools::buildGameData(f))) << second;
        EXPECT_EQ(edm().getValue<int>(1, 0, 0), 7);
    }
}

TEST(EditorDataTables, TruncatedFileFailsAtEveryLengthAndLeavesTheStoreEmpty) {
    const std::vector<uint8_t> bytes = tools::buildGameData(everyKindFixture());
    LogCapture log;
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Reloading the full file on each pass means that every cut starts from a filled store, so
        // the empty results below come from the failed load itself.
        ASSERT_TRUE(load(bytes));
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_FALSE(load(cut)) << "length " << n;
        EXPECT_EQ(edm().getTableCount(), 0) << "length " << n;
        EXPECT_EQ(edm().getDataCountByType(0), 0);
        EXPECT_EQ(edm().getString(0, 0, 0), "");
        EXPECT_EQ(edm().getLinkDataCount(0, 0), -1);
    }
    // The capture spans the whole loop, so this shows that at least one of the failures was logged
    // under the given name.
    EXPECT_TRUE(log.has("LoadFile :fixture.bin Failed!"));
}

TEST(EditorDataTables, MalformedCountsAreLoadFailures) {
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> bytes;
        const char* reason;
    };
    // Overwrites one 16-bit field, high byte first, as the file stores it. The offset must be the
    // field's first byte.
    auto patched = [](size_t offset, uint16_t v) {
        std::vector<uint8_t> b = tools::buildGameData(everyKindFixture());
        b[offset] = static_cast<uint8_t>(v >> 8);
        b[offset + 1] = static_cast<uint8_t>(v);
        return b;
    };
    // The column count is patched at offset 9, which includes the five letters of the name
    // "Every"; renaming that table would move the field. The last string of each case is a
    // fragment of the expected error line.
    const std::vector<Case> cases = {
        {"table count with its top bit set", [&] { return patched(0, 0x8002); }, "negative"},
        {"column count with its top bit set", [&] { return patched(2 + 2 + 5, 0xFFFF); }, "negative"},
        {"a row with one cell too few",
         [] {
             GameDataFile f = everyKindFixture();
             // The table has one column, and the expected message quotes that column count, not
             // the wrong cell count.
             f.tables[1].rows[0].cellCountOverride = 0;
             return tools::buildGameData(f);
         },
         "1 columns"},
        {"a row with one cell too many",
         [] {
             GameDataFile f = everyKindFixture();
             f.tables[0].rows[1].cellCountOverride = 12;
             return tools::buildGameData(f);
         },
         "11 columns"},
        {"a row count with its top bit set",
         [] {
             GameDataFile f;
             GameDataTable t;
             t.name = "T";
             f.tables.push_back(t);
             std::vector<uint8_t> b = tools::buildGameData(f);
             // The table has no rows, so the field is 0; setting its high byte to 0x80 makes it
             // 0x8000, which is -32768 when signed.
             b[b.size() - 2] = 0x80;  // the row count of table 0 is the last field
             return b;
         },
         "negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case keeps an earlier "negative" message from satisfying a
        // later check.
        LogCapture log;
        EXPECT_FALSE(load(c.bytes()));
        EXPECT_EQ(edm().getTableCount(), 0);
        EXPECT_TRUE(log.has(c.reason)) << (log.errors.empty() ? "" : log.errors.back());
    }
}

// A table of `count` rows whose single kind-1 column holds 0, 1, 2, ...
GameDataFile distinctInts(int tables, int rowsPerTable) {
    GameDataFile f;
    // The counter runs on across tables, so no value repeats and each row adds one pool entry.
    int v = 0;
    for (int t = 0; t < tables; ++t) {
        GameDataTable tab;
        tab.name = "T" + std::to_string(t);
        tab.columns = {col(1)};
        for (int r = 0; r < rowsPerTable; ++r) tab.rows.push_back(row({Cell::Int(v++)}));
        f.tables.push_back(tab);
    }
    return f;
}

TEST(EditorDataTables, PoolOf65536EntriesLoadsAndOneMoreIsALoadError) {
    // A row count is a signed 16-bit number, so one table stops at 32767 rows and filling the pool
    // takes more than one table.
    GameDataFile full = distinctInts(2, 32767);
    // 2 x 32767 = 65534 distinct values, plus two more rows in a third table = 65536 exactly
    GameDataTable extra;
    extra.name = "Extra";
    extra.columns = {col(4), col(4)};
    // A single row with two cells supplies the last two entries. Negative values cannot equal the
    // 0 to 65533 already in the pool.
    extra.rows.push_back(row({Cell::Int(-1), Cell::Int(-2)}));
    full.tables.push_back(extra);
    ASSERT_TRUE(load(tools::buildGameData(full)));
    EXPECT_EQ(edm().getIntPoolSize(), 65536u);
    EXPECT_EQ(edm().getValue<int>(2, 0, 1), -2);
    // -2 is the last value added and takes index 65535, the highest an unsigned 16-bit index can
    // hold; read as signed, it would turn into -1.
    EXPECT_EQ(edm().getCellPoolIndex(2, 0, 1), 65535);

    // -3 is new while -1 is already pooled, so the row adds two cells but one entry, just past the
    // limit.
    full.tables[2].rows.push_back(row({Cell::Int(-3), Cell::Int(-1)}));  // one value more: 65537
    LogCapture log;
    EXPECT_FALSE(load(tools::buildGameData(full)));
    EXPECT_EQ(edm().getTableCount(), 0);
    EXPECT_TRUE(log.has("more than 65536 integers"));
}

TEST(EditorDataTables, MissingFileIsLoggedAndLeavesTheStoreEmpty) {
    gdtest::TempDir dir;
    // Fills the store first, so that the zero table count below proves the failed open emptied it.
    ASSERT_TRUE(load(tools::buildGameData(everyKindFixture())));
    LogCapture log;
    EXPECT_FALSE(edm().initGameDataWithFile(dir.file("nothing_here.bin")));
    EXPECT_TRUE(log.has("LoadFile :" + dir.file("nothing_here.bin") + " Failed!"));
    EXPECT_EQ(edm().getTableCount(), 0);

    tools::OutputStream out;
    out.WriteBytes(tools::buildGameData(everyKindFixture()));
    ASSERT_TRUE(out.saveToFile(dir.file("gamedata.bin")));
    // A failed load doesn't block the next one: the same manager now reads the file from disk.
    EXPECT_TRUE(edm().initGameDataWithFile(dir.file("gamedata.bin")));
    EXPECT_EQ(edm().getString(0, 0, 10), "omega");
}

}  // namespace
