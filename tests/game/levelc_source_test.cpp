/*
 * Checks level source text on its way to the game: parsed into a level description, written as
 * bytes, then read back by the game's own Level reader. One good text serves as the base, and most
 * inputs are that text with a single fragment swapped, so a failure points at one rule. The
 * compiler tests run the real command-line tool on temporary files and judge it by exit status and
 * by the files it leaves. The last test reads the exported demo levels and counts which piece,
 * floor, cover and target codes occur, then parses each text source in the content folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "LevelSource.h"
#include "LevelWriter.h"
#include "level/Level.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/base/InputStream.h"
#include "support/TempDir.h"

namespace {

// Grid lines run from row 8 down to row 0, and positions are written column first: "4,8" is column
// 4, row 8. The other tests replace exact fragments of this text, so rewording a line here also
// means changing the fragments that look for it.
const char* kGood = R"(# a test level
level 4
moves 25
stars 100 200 300   # rising
seed 9
target ice 12
target 53 1
weight 1 30
weight 2 30
weight 90 5
board 0
#        .        .        .        .        .        .        .        #
.        .        .        .        .        .        .        .        .
.        .        .        .        .        .        .        .        .
.        .        .        .        .        .        .        .        .
.        .        .        .        .        .        .        .        .
.        .        .        .        .        .        .        .        .
.        .        .        .        .        .        .        .        .
.        .        .        .        .        .        .        .        .
10/t110  ./b40    _        _/b20/p201  .     .        .        .        30
spawn top
exit 8,0
board 1
. . . . . . . . .
. . . . . . . . .
. . . . . . . . .
. . . . . . . . .
. . . . . . . . .
. . . . . . . . .
. . . . . . . . .
. . . . . . . . .
. . . . . . . . .
spawn 0,8 1,8
portal 0 4,0 1 4,8
)";

// Replaces just the first match, so the fragment must be specific enough to hit the intended line.
// A fragment that isn't found returns the text unchanged, which then parses well and fails the
// refusal test. Since s is a copy, calls can be nested to change two places, as the treasure case
// does.
std::string withLine(const std::string& from, const std::string& to, std::string s = kGood) {
    size_t p = s.find(from);
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

TEST(LevelSource, ParsesEveryPart) {
    tools::LevelSourceResult r = tools::parseLevelSource(kGood, "level_4.txt", 4);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    const tools::LevelDesc& d = r.level;
    EXPECT_EQ(d.number, 4);
    EXPECT_EQ(d.moves, 25);
    EXPECT_EQ(d.seed, 9);
    EXPECT_EQ(d.stars, (std::array<int32_t, 3>{100, 200, 300}));
    // The word "ice" becomes code 40, while a number such as 53 is kept as written. The
    // translation to the game's own target codes comes later, on loading.
    EXPECT_EQ(d.targets, (std::vector<std::pair<int32_t, int32_t>>{{40, 12}, {53, 1}}));
    // Three weights are given but only 1 and 2 count as colours; 90 is no creature colour and
    // leaves the total at 2.
    EXPECT_EQ(d.creatureColors, 2);  // the weighted colours
    const tools::LevelBoardDesc& b = d.boards[0];
    ASSERT_TRUE(b.present);
    EXPECT_EQ(b.cell(8, 0).exists, 0);  // the first grid line is the top row
    EXPECT_EQ(b.cell(8, 8).exists, 0);
    // cell() takes the row first, the reverse of the text: the last grid line is row 0, so its
    // ninth token, 30, is cell(0, 8).
    EXPECT_EQ(b.cell(0, 0).candy, 10);
    EXPECT_EQ(b.cell(0, 0).top, 110);
    EXPECT_EQ(b.cell(0, 1).bottom, 40);
    EXPECT_EQ(b.cell(0, 2).candy, -1);
    EXPECT_EQ(b.cell(0, 3).bottom, 20);
    EXPECT_EQ(b.cell(0, 3).path, 201);
    EXPECT_EQ(b.cell(0, 8).candy, 30);
    EXPECT_EQ(b.spawn.size(), 7u);  // the two top-row holes are no spawn cells
    EXPECT_EQ(b.exits, (std::vector<std::pair<int16_t, int16_t>>{{8, 0}}));
    ASSERT_EQ(d.portals[0].links.size(), 1u);
    EXPECT_EQ(d.portals[0].links[0].idB, 1);
    EXPECT_EQ(d.portals[0].links[0].rowB, 8);

    // What the compiler writes is what the game reads.
    const std::vector<uint8_t> bytes = tools::levelBytes(d);
    fw::InputStream in(bytes.data(), bytes.size());
    Level level;
    ASSERT_TRUE(level.initWithLevelNumber(4, in)) << level.error;
    // Nothing may be left over: in the catalogue the levels follow each other in one stream, so a
    // level that reads too little would shift the start of the next.
    EXPECT_EQ(in.remaining(), 0u);
    // The portal line "0 4,0 1 4,8" links board 0, column 4, row 0 to board 1, column 4, row 8.
    // Comparing addresses proves the link leads to the other board's actual cell and not to an
    // equal one.
    EXPECT_TRUE(level.boardInSlot(0)->cell(0, 4).portalTo == &level.boardInSlot(1)->cell(8, 4));
    // Source code 53 has become 80 here, so target numbers in a source can't be compared directly
    // with those of a loaded level.
    EXPECT_EQ(level.targets[1].type, 80);
}

TEST(LevelSource, LintRefusesWhatTheGameCouldNotPlay) {
    // Each pair holds a broken text and a fragment of the error it must raise. Star scores must
    // rise strictly and start above 0, hence both 100 100 300 and 0 200 300. The last case cuts 30
    // characters before board 1's spawn line: with 18 characters per row, that removes the ninth
    // row and 12 characters of the eighth, leaving seven full rows and three cells.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {withLine("spawn 0,8 1,8", ""), "no spawn cell"},
        {withLine("stars 100 200 300", "stars 100 100 300"), "star scores must rise"},
        {withLine("stars 100 200 300", "stars 0 200 300"), "star scores must rise"},
        {withLine("weight 1 30\nweight 2 30", "weight 1 0"), "colour count is below 1"},
        {withLine("seed 9", "seed 9\ncreature_colors 0"), "creature colour count is below 1"},
        {withLine("moves 25", "moves 0"), "moves must be 1 or more"},
        {withLine("target ice 12\ntarget 53 1", ""), "at least one target"},
        {withLine("target 53 1", "target 131 1"), "counts nothing"},
        {withLine("target 53 1", "target 7 1"), "counts nothing"},
        {withLine("exit 8,0", "", withLine("target 53 1", "target treasure 1")), "treasure target needs"},
        {withLine("10/t110", "10/t20"), "is no cover"},
        {withLine("./b40", "./b41"), "is no floor"},
        {withLine("./b40", "7"), "is no piece"},
        {withLine("_/b20/p201", "_/b20/p205"), "path code"},
        {withLine("_/b20/p201", "_/x20"), "unknown layer"},
        {withLine("portal 0 4,0 1 4,8", "portal 0 4,0 1 4,9"), "off the grid"},
        {withLine("portal 0 4,0 1 4,8", "portal 0 0,8 1 4,8"), "a hole"},
        {withLine("portal 0 4,0 1 4,8", "portal 0 4,0 3 4,8"), "no such board"},
        {withLine("board 1", "board 2"), "1 is missing"},
        {withLine("spawn 0,8 1,8", "spawn 0,9"), "off the grid"},
        {withLine("level 4", "level 5"), "does not match"},
        {withLine("seed 9", "sed 9"), "unknown line"},
        {withLine("target ice 12", "target glass 12"), "unknown target kind"},
        {std::string(kGood).substr(0, std::string(kGood).find("spawn 0,8 1,8") - 30), "rows, not 9"},
    };
    for (const auto& [text, want] : bad) {
        tools::LevelSourceResult r = tools::parseLevelSource(text, "level_4.txt", 4);
        EXPECT_FALSE(r.ok) << want;
        // One broken line can raise several errors, so they are joined and the wanted fragment may
        // stand in any of them.
        std::string all;
        for (const std::string& e : r.errors) all += e + "\n";
        EXPECT_NE(all.find(want), std::string::npos) << "want '" << want << "' in:\n" << all;
    }
}

// std::system returns a wait status, not the exit code, so it has to be unpacked. A process ended
// by a signal gives -1, and a tool the shell can't find gives 127; neither equals the 0, 1 or 2
// the tests expect.
int run(const std::string& cmd) {
    const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool starts.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LevelCompiler, WritesFilesAndRefusesBadSources) {
    gdtest::TempDir tmp;
    const std::string levelc = std::string(GD_TOOLS_BIN_DIR) + "/gd_levelc";
    // The leading zero is deliberate: level_01.txt must still come out as level_1.bin.
    writeFile(tmp.file("level_01.txt"), withLine("level 4", "level 1"));
    writeFile(tmp.file("level_2.txt"), withLine("level 4", "level 2"));
    ASSERT_EQ(run(levelc + " -o " + tmp.file("out") + " " + tmp.file("level_01.txt") + " " + tmp.file("level_2.txt")),
              0);
    for (const char* f : {"out/export/level_1.bin", "out/export/level_2.bin", "out/export/level.bin"})
        EXPECT_TRUE(std::filesystem::exists(tmp.file(f))) << f;

    engine::Bytes cat;
    ASSERT_TRUE(engine::FileUtils::readRawFile(tmp.file("out/export/level.bin"), cat));
    fw::InputStream in(cat.data(), cat.size());
    // The catalogue opens with a 16-bit level count, followed by the levels in ascending order.
    // One stream is shared by the loop below, so each read starts where the previous level ended.
    ASSERT_EQ(in.ReadJInt16(), 2);
    for (int n = 1; n <= 2; ++n) {
        Level level;
        EXPECT_TRUE(level.initWithLevelNumber(n, in)) << level.error;
    }
    EXPECT_EQ(in.remaining(), 0u);

    writeFile(tmp.file("level_3.txt"), withLine("spawn 0,8 1,8", ""));
    // Each refused run gets its own output folder, so a catalogue from the successful run can't be
    // mistaken for its result.
    EXPECT_EQ(run(levelc + " -o " + tmp.file("bad") + " " + tmp.file("level_3.txt")), 1);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("bad/export/level.bin")));
    writeFile(tmp.file("level_5.txt"), withLine("level 4", "level 5"));
    EXPECT_EQ(run(levelc + " -o " + tmp.file("gap") + " " + tmp.file("level_01.txt") + " " + tmp.file("level_5.txt")),
              1);  // the catalogue needs 1..N
    writeFile(tmp.file("four.txt"), kGood);
    // ParsesEveryPart accepts this same text as level_4.txt, so the content isn't what makes this
    // run fail.
    EXPECT_EQ(run(levelc + " --check " + tmp.file("four.txt")), 1);
    // Called with no arguments the tool exits with 2, which sets wrong usage apart from a refused
    // source.
    EXPECT_EQ(run(levelc), 2);
}

TEST(LevelCompiler, DemoLevelsCoverEveryKind) {
    std::set<int> pieces, floors, covers, targets;
    int boards = 0, portals = 0;
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        engine::Bytes data;
        ASSERT_TRUE(engine::FileUtils::readRawFile(std::string(GD_ASSETS_DIR) + "/export/level_" + std::to_string(n) +
                                                       ".bin",
                                                   data));
        fw::InputStream in(data.data(), data.size());
        Level level;
        ASSERT_TRUE(level.initWithLevelNumber(n, in)) << level.error;
        EXPECT_EQ(in.remaining(), 0u);
        for (const Target& t : level.targets) targets.insert(t.type);
        // Boards are kept as the maximum over the levels but portals as a sum, so the checks at
        // the end mean three boards in the largest level and five links over all twenty.
        boards = std::max(boards, level.boardCount());
        portals += static_cast<int>(level.portalLinks.size());
        for (int s = 0; s < kLevelBoardSlots; ++s) {
            const LevelBoard* b = level.boardInSlot(s);
            if (!b) continue;
            for (const CellInfo& c : b->cells) {
                // Codes up to 6, including negative ones, are left out of the piece set; for
                // floors and covers, 0 means none.
                if (c.candyType > 6) pieces.insert(c.candyType);
                if (c.bottomType) floors.insert(c.bottomType);
                if (c.topType) covers.insert(c.topType);
            }
        }
    }
    for (int k : {10, 11, 12, 13, 30, 50, 60, 70, 80, 90, 92, 100, 150, 190, 280, 300, 410, 420})
        EXPECT_TRUE(pieces.count(k)) << "piece " << k;
    for (int k : {20, 21, 22, 40, 130, 151, 160, 170, 290, 291, 292, 293, 294, 295, 296, 297, 2900, 2901, 2902, 2903})
        EXPECT_TRUE(floors.count(k)) << "floor " << k;
    // Sticks 200 to 214 are looked up among the covers because a loaded cell keeps both in
    // topType.
    for (int k = 200; k <= 214; ++k) EXPECT_TRUE(covers.count(k)) << "stick " << k;
    for (int k : {110, 111, 112, 113, 120, 430}) EXPECT_TRUE(covers.count(k)) << "cover " << k;
    // These are the codes of loaded levels, after translation: 80 in this list can come from 53 in
    // a source.
    for (int k : {1, 2, 3, 4, 5, 6, 20, 30, 40, 80, 90, 100, 130, 131, 132, 133, 134, 151, 306, 410})
        EXPECT_TRUE(targets.count(k)) << "target " << k;
    EXPECT_EQ(boards, 3);
    EXPECT_GE(portals, 5);

    // Every source still passes the lint as it stands.
    int sources = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GD_SOURCE_DIR) + "/content/levels")) {
        if (entry.path().extension() != ".txt") continue;
        ++sources;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto r = tools::parseLevelSource(text.str(), entry.path().filename().string());
        EXPECT_TRUE(r.ok) << entry.path() << (r.errors.empty() ? "" : ": " + r.errors[0]);
    }
    // The exact count also catches an empty folder, where the loop would check nothing and pass.
    // Adding or removing a source means changing this number.
    EXPECT_EQ(sources, 39);
}

}  // namespace
