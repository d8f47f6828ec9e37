/*
 * Builds level records with tools::LevelDesc, changes one aspect at a time, turns them into bytes
 * and has Level read them back. The tests cover the byte layout, the refusal of damaged records,
 * the drop table made from the colour weights, the easing after repeated failures and the random
 * draws. Easing and draws depend on the installed LevelRuntime, so those tests set up a
 * TestLevelRuntime before the calls that need it. The last test checks the number generator by
 * itself.
 */
#include <functional>
#include <memory>

#include "LevelWriter.h"
#include "level/Level.h"
#include "level/LevelRuntime.h"
#include "game/level_runtime_double.h"
#include "level/RandomObject.h"
#include "engine/base/Log.h"
#include "player_fixture.h"
#include "qelCore/base/InputStream.h"

namespace gdtest {
namespace {

// The valid baseline the tests alter: one board in slot 0 with id 0, one target and one weight.
// The byte offsets in the layout test count on exactly one of each, so another entry here would
// shift them.
tools::LevelDesc simpleLevel() {
    tools::LevelDesc d;
    d.creatureColors = 4;
    d.seed = 77;
    d.moves = 20;
    d.stars = {100, 200, 300};
    d.targets = {{1, 10}};
    d.weights = {{1, 25}};
    d.plainBoard(0, 0);
    return d;
}

// Hands back the level even when reading fails, so that callers can look at its error and board
// count. The stream reads from the caller's bytes and lives only for this call.
std::unique_ptr<Level> read(const std::vector<uint8_t>& bytes, int number = 1, bool* ok = nullptr) {
    fw::InputStream in(bytes.data(), bytes.size());
    auto level = std::make_unique<Level>();
    const bool r = level->initWithLevelNumber(number, in);
    if (ok) *ok = r;
    return level;
}

class LevelReaderTest : public PlayerStoreTest {};

TEST_F(LevelReaderTest, ByteLayoutRowsFromTheTopColumnBeforeRow) {
    tools::LevelDesc d = simpleLevel();
    auto& b = d.boards[0];
    b.cell(8, 0).candy = 5;
    b.cell(8, 1).candy = 6;
    b.cell(7, 0).candy = 3;
    b.cell(0, 8).bottom = 40;
    b.cell(0, 8).top = 110;
    b.cell(0, 8).path = 204;
    b.cell(4, 4).exists = 0;
    b.spawn = {{2, 7}};
    b.exits = {{8, 0}};
    d.portals[0].links = {{0, 1, 2, 0, 3, 4}};
    const std::vector<uint8_t> bytes = tools::levelBytes(d);

    // Numbers are stored high byte first, and the cast to 16 bits brings back the sign.
    auto be16 = [&](size_t at) { return static_cast<int16_t>((bytes[at] << 8) | bytes[at + 1]); };
    // Header 22 bytes, one target (2 + 8), one weight (2 + 4), three numbers (6): board block at 44.
    EXPECT_EQ(be16(44), 1);   // present
    EXPECT_EQ(be16(46), 0);   // id
    EXPECT_EQ(be16(48), 1);   // row 8, col 0: exists
    // A cell takes five 16-bit numbers, 10 bytes, so a row of nine takes 90: the candy at 50 has
    // its neighbour in column 1 at 60 and the cell one row on at 140. All 81 cells take 810 bytes,
    // which puts the spawn list at 48 + 810 = 858.
    EXPECT_EQ(be16(50), 5);   // its candy
    EXPECT_EQ(be16(60), 6);   // row 8, col 1
    EXPECT_EQ(be16(140), 3);  // row 7, col 0 follows a whole row later
    EXPECT_EQ(be16(858), 1);  // spawn list: count, col, row
    EXPECT_EQ(be16(860), 2);
    EXPECT_EQ(be16(862), 7);
    // After the cells come the spawn and exit lists (a count and one pair each), five absent board
    // slots, the portal block of slot 0 with its present flag, link count and one link of six
    // numbers, and five absent portal blocks: 906 bytes in all.
    ASSERT_EQ(bytes.size(), 858u + 6 + 6 + 2 * 5 + 2 + 2 + 12 + 2 * 5);

    bool ok = false;
    auto level = read(bytes, 3, &ok);
    ASSERT_TRUE(ok) << level->error;
    EXPECT_EQ(level->levelNumber, 3);
    EXPECT_EQ(level->creatureColorCount, 4);
    EXPECT_EQ(level->seed, 77);
    EXPECT_EQ(level->movesLimit, 20);
    EXPECT_EQ(level->starScores, (std::vector<int32_t>{100, 200, 300}));
    LevelBoard* board = level->boardInSlot(0);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->cell(8, 0).candyType, 5);
    EXPECT_EQ(board->cell(8, 1).candyType, 6);
    EXPECT_EQ(board->cell(7, 0).candyType, 3);
    const CellInfo& c = board->cell(0, 8);
    EXPECT_EQ(c.bottomType, 40);
    EXPECT_EQ(c.topType, 110);
    EXPECT_EQ(c.pathCode, 204);
    EXPECT_EQ(c.row, 0);
    EXPECT_EQ(c.col, 8);
    EXPECT_EQ(c.boardSlot, 0);
    EXPECT_TRUE(board->cell(4, 4).isHole);
    // The file gives column before row while cell() takes row first, so spawn {2, 7} lands on
    // cell(7, 2). The next check makes sure the swapped cell stays unmarked.
    EXPECT_TRUE(board->cell(7, 2).isSignpostStart);
    EXPECT_FALSE(board->cell(2, 7).isSignpostStart);
    EXPECT_TRUE(board->cell(0, 8).isTreasureExit);
    EXPECT_EQ(board->cell(2, 1).portalTo, &board->cell(4, 3));
    EXPECT_EQ(board->cell(4, 3).portalFrom, &board->cell(2, 1));
    EXPECT_EQ(level->routeOrder, (std::vector<int32_t>{0, -1, -1, -1, -1, -1}));
}

TEST_F(LevelReaderTest, TargetCodesAreRemapped) {
    tools::LevelDesc d = simpleLevel();
    // Codes 10, 53, 50, 51 and 52 become 131, 80, 132, 133 and 134; codes 30 and 7 pass through.
    // The order of the file is kept.
    d.targets = {{10, 5000}, {53, 1}, {30, 2}, {7, 3}, {50, 1}, {51, 1}, {52, 1}};
    bool ok = false;
    auto level = read(tools::levelBytes(d), 1, &ok);
    ASSERT_TRUE(ok);
    std::vector<int32_t> types;
    for (const Target& t : level->targets) types.push_back(t.type);
    EXPECT_EQ(types, (std::vector<int32_t>{131, 80, 30, 7, 132, 133, 134}));
    EXPECT_EQ(level->targets[0].count, 5000);
    EXPECT_TRUE(level->hasTreasureTarget);
    EXPECT_FALSE(level->isHardMode);
}

TEST_F(LevelReaderTest, RouteOrderAndAbsentPortalBlock) {
    tools::LevelDesc d = simpleLevel();
    d.plainBoard(1, 2);
    d.plainBoard(3, 1);
    bool ok = false;
    auto level = read(tools::levelBytes(d), 1, &ok);
    ASSERT_TRUE(ok);
    // The index is the board id and the value its slot: id 1 sits in slot 3 and id 2 in slot 1.
    // Unused ids hold -1.
    EXPECT_EQ(level->routeOrder, (std::vector<int32_t>{0, 3, 1, -1, -1, -1}));
    EXPECT_EQ(level->boardById(2), level->boardInSlot(1));

    // "portal present = 0": the slot is left without a board.
    d.portals[3].present = false;
    level = read(tools::levelBytes(d), 1, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(level->boardInSlot(3), nullptr);
    EXPECT_EQ(level->boardById(1), nullptr);
    EXPECT_EQ(level->boardCount(), 2);

    // A link into such a board is refused rather than left pointing into it.
    d.portals[0].links = {{0, 4, 0, 1, 4, 8}};
    // Links name boards by id, not by slot. Slot 1 still holds a board here, with id 2, but id 1
    // went away with slot 3, so the link has no destination and the whole level is refused.
    level = read(tools::levelBytes(d), 1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(level->boardCount(), 0);
}

TEST_F(LevelReaderTest, EveryTruncationIsRejected) {
    tools::LevelDesc d = simpleLevel();
    d.plainBoard(1, 1);
    d.portals[0].links = {{0, 4, 0, 1, 4, 8}};
    const std::vector<uint8_t> full = tools::levelBytes(d);
    // Tries each proper prefix, from no bytes to one byte short. A failed read must also leave no
    // boards behind, however many were read before the cut.
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
        bool ok = true;
        auto level = read(cut, 1, &ok);
        ASSERT_FALSE(ok) << "cut at " << n;
        EXPECT_EQ(level->boardCount(), 0);
    }
    bool ok = false;
    read(full, 1, &ok);
    EXPECT_TRUE(ok);
}

TEST_F(LevelReaderTest, OutOfRangeIdsCoordinatesAndCountsAreRejected) {
    struct Case {
        const char* what;
        std::function<void(tools::LevelDesc&)> mutate;
        const char* error;
    };
    // Each case breaks one thing in the valid baseline and names a part of the expected error. The
    // limits follow from the grid: 9 x 9 gives 81 cells for a spawn list, and six boards of 81
    // cells give 486 links.
    const std::vector<Case> cases = {
        {"board id 6", [](tools::LevelDesc& d) { d.boards[0].id = 6; }, "outside 0..5"},
        {"board id -1", [](tools::LevelDesc& d) { d.boards[0].id = -1; }, "outside 0..5"},
        {"shared id", [](tools::LevelDesc& d) { d.plainBoard(2, 0); }, "share the id"},
        {"spawn col 9", [](tools::LevelDesc& d) { d.boards[0].spawn = {{9, 0}}; }, "outside the grid"},
        {"exit row -1", [](tools::LevelDesc& d) { d.boards[0].exits = {{0, -1}}; }, "outside the grid"},
        {"spawn count 82",
         [](tools::LevelDesc& d) { d.boards[0].spawn.assign(82, {0, 0}); }, "outside 0..81"},
        {"portal row 9", [](tools::LevelDesc& d) { d.portals[0].links = {{0, 0, 9, 0, 0, 0}}; }, "outside the grid"},
        {"portal col -3", [](tools::LevelDesc& d) { d.portals[0].links = {{0, 0, 0, 0, -3, 0}}; },
         "outside the grid"},
        {"portal board 4", [](tools::LevelDesc& d) { d.portals[0].links = {{0, 0, 0, 4, 0, 0}}; }, "no such board"},
        {"portal board 700", [](tools::LevelDesc& d) { d.portals[0].links = {{700, 0, 0, 0, 0, 0}}; },
         "no such board"},
        {"portal links 487",
         [](tools::LevelDesc& d) { d.portals[0].links.assign(487, {0, 0, 0, 0, 1, 1}); }, "above 486"},
        {"target count past the end", [](tools::LevelDesc& d) { d.targetCountOverride = 2000; },
         "target count 2000 is more than the record holds"},
        {"weight count past the end", [](tools::LevelDesc& d) { d.weightCountOverride = 32000; },
         "colour weight count 32000 is more than the record holds"},
    };
    std::vector<std::string> logged;
    engine::setLogSink([&](engine::LogLevel, const std::string& m) { logged.push_back(m); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tools::LevelDesc d = simpleLevel();
        c.mutate(d);
        // Starts as true so that the check below passes only if the read reports the failure
        // itself.
        bool ok = true;
        auto level = read(tools::levelBytes(d), 9, &ok);
        EXPECT_FALSE(ok);
        EXPECT_NE(level->error.find(c.error), std::string::npos) << level->error;
        EXPECT_EQ(level->boardCount(), 0);
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged.back().find("Level 9"), std::string::npos);
    }
    // The sink's lambda refers to the local list, so it must be removed before that list goes out
    // of scope.
    engine::setLogSink(nullptr);

    // Negative target, weight and link counts mean none.
    tools::OutputStream out;
    for (int16_t v : {0, 0, 1, 0, 5}) out.WriteJInt16(v);  // one creature colour, five moves
    for (int i = 0; i < 3; ++i) out.WriteJInt32(i);
    out.WriteJInt16(-3);  // targets
    out.WriteJInt16(-1);  // weights
    for (int16_t v : {0, 0, 0}) out.WriteJInt16(v);
    // No slot holds a board, yet the portal block of slot 0 is present, so its negative link count
    // does get read.
    for (int s = 0; s < 6; ++s) out.WriteJInt16(0);
    out.WriteJInt16(1);
    out.WriteJInt16(-2);  // links
    for (int s = 1; s < 6; ++s) out.WriteJInt16(0);
    bool ok = false;
    auto level = read(out.bytes(), 1, &ok);
    EXPECT_TRUE(ok) << level->error;
    EXPECT_TRUE(level->targets.empty());
    EXPECT_EQ(level->chargeReleaseCount, 3);
    EXPECT_EQ(level->dropTable.size(), 100u);
    EXPECT_EQ(level->dropTable.count(0), 100u);
}

TEST_F(LevelReaderTest, DropTableAndChargeRelease) {
    struct Case {
        std::vector<std::pair<int16_t, int16_t>> weights;
        size_t size;
        size_t zeros;
    };
    // Weights that total less than 100 are filled up with zeros: 30 + 30 + 30 leaves 10. A total
    // above 100 is kept as it is. A repeated kind takes its last weight, so the third case totals
    // 10 + 20 = 30 and leaves 70 zeros. A negative weight adds no entries.
    for (const Case& c : std::vector<Case>{{{{1, 30}, {2, 30}, {3, 30}}, 100, 10},
                                           {{{1, 40}, {2, 40}, {3, 40}}, 120, 0},
                                           {{{3, 10}, {1, 10}, {1, 20}}, 100, 70},
                                           {{{2, -5}}, 100, 100}}) {
        tools::LevelDesc d = simpleLevel();
        d.weights = c.weights;
        auto level = read(tools::levelBytes(d));
        EXPECT_EQ(level->dropTable.size(), c.size);
        EXPECT_EQ(level->dropTable.count(0), c.zeros);
    }
    tools::LevelDesc d = simpleLevel();
    d.weights = {{1, 30}, {2, 30}, {3, 30}};
    auto level = read(tools::levelBytes(d));
    // Entries lie in runs by ascending kind, with the filler last: 0 to 29 hold 1, 30 to 59 hold
    // 2, 60 to 89 hold 3 and 90 to 99 hold 0.
    EXPECT_EQ(level->dropTable[0], 1);
    EXPECT_EQ(level->dropTable[30], 2);
    EXPECT_EQ(level->dropTable[89], 3);
    EXPECT_EQ(level->dropTable[90], 0);
    EXPECT_EQ(level->colorWeightCount, 3);
    for (int16_t charge : {0, -4, 5}) {
        d.chargeRelease = charge;
        EXPECT_EQ(read(tools::levelBytes(d))->chargeReleaseCount, charge < 1 ? 3 : charge);
    }
}

// Counts the format allows are read as the file gives them, however far above what the demo levels use.
TEST_F(LevelReaderTest, ManyTargetsAndLargeWeightTotalsAreRead) {
    tools::LevelDesc d = simpleLevel();
    // The baseline's own target stays at index 0, so the target made with i sits at index i + 1;
    // index 64 has i = 63, which is odd and so uses code 10.
    for (int i = 0; i < 65; ++i) d.targets.emplace_back(i % 2 ? 10 : 1, i);
    d.weights.clear();
    for (int16_t k = 0; k < 300; ++k) d.weights.emplace_back(k, 30000);
    bool ok = false;
    auto level = read(tools::levelBytes(d), 1, &ok);
    ASSERT_TRUE(ok) << level->error;
    ASSERT_EQ(level->targets.size(), 66u);
    EXPECT_EQ(level->targets[64].type, 131);  // file code 10
    EXPECT_EQ(level->targets[64].count, 63);
    EXPECT_EQ(level->targets[65].count, 64);
    EXPECT_EQ(level->colorWeightCount, 300);
    // 9,000,000 entries as runs: the same positions, no memory per entry.
    EXPECT_EQ(level->dropTable.size(), 9000000u);
    EXPECT_EQ(level->dropTable[0], 0);
    EXPECT_EQ(level->dropTable[29999], 0);
    EXPECT_EQ(level->dropTable[30000], 1);
    EXPECT_EQ(level->dropTable[8999999], 299);
    EXPECT_EQ(level->dropTable.count(7), 30000u);
    EXPECT_EQ(level->boardCount(), 1);
}

TEST_F(LevelReaderTest, EasingForAPlayerWhoKeepsFailing) {
    struct Case {
        int failed;
        std::map<int32_t, int32_t> before, after;
    };
    // Kind 1 gains the bonus and the later kinds pay for it in ascending order, none going below
    // 5, so the total stays the same. With 9 failures the bonus is 3: kind 2 gives 1 and stops at
    // 5, then kind 3 gives the other 2. With 40 failures the bonus is 10: kind 2 gives 4, kind 3
    // has nothing to spare and kind 30 gives 6.
    const std::vector<Case> cases = {
        {7, {{1, 20}, {2, 8}, {3, 20}}, {{1, 22}, {2, 6}, {3, 20}}},
        {9, {{1, 20}, {2, 6}, {3, 20}}, {{1, 23}, {2, 5}, {3, 18}}},
        {6, {{1, 20}, {2, 7}}, {{1, 21}, {2, 6}}},
        {4, {{1, 20}, {2, 7}}, {{1, 20}, {2, 7}}},
        {40, {{1, 20}, {2, 9}, {3, 5}, {30, 12}}, {{1, 30}, {2, 5}, {3, 5}, {30, 6}}},
    };
    int failed = 0;
    bool running = true;
    TestLevelRuntime rt;
    // The lambdas refer to the locals, so assigning running or failed later changes what the next
    // read sees.
    rt.screenRunning = [&] { return running; };
    rt.failed = [&] { return failed; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed);
        failed = c.failed;
        tools::LevelDesc d = simpleLevel();
        d.weights.clear();
        for (const auto& [k, w] : c.before) d.weights.emplace_back(static_cast<int16_t>(k), static_cast<int16_t>(w));
        EXPECT_EQ(read(tools::levelBytes(d))->colorWeights, c.after);
    }
    EXPECT_EQ(Level::easingBonus(5), 1);
    EXPECT_EQ(Level::easingBonus(22), 9);
    EXPECT_EQ(Level::easingBonus(23), 10);
    running = false;  // no level screen: no easing
    failed = 9;
    tools::LevelDesc d = simpleLevel();
    d.weights = {{1, 20}, {2, 6}};
    EXPECT_EQ(read(tools::levelBytes(d))->colorWeights, (std::map<int32_t, int32_t>{{1, 20}, {2, 6}}));
}

TEST_F(LevelReaderTest, DrawsFromTheLevelGenerator) {
    tools::LevelDesc d = simpleLevel();
    d.weights = {{4, 100}};
    d.colorBallPercent = 100;
    auto level = read(tools::levelBytes(d));
    EXPECT_EQ(level->getDropBoxSpriteId(), 193);  // always a colour-change ball of colour 4
    d.colorBallPercent = 0;
    level = read(tools::levelBytes(d));
    // Declared before the runtime double, which hands out its bare pointer, so the generator
    // outlives it.
    std::unique_ptr<RandomObject> gen(RandomObject::create());
    gen->randSeed(5);
    TestLevelRuntime rt;
    rt.random = [&] { return gen.get(); };
    EXPECT_EQ(level->getDropBoxSpriteId(), 4);
    EXPECT_EQ(level->getRandNormalColorId(), 4);

    // No colour allowed at all: the colour draw still ends, with a plain colour.
    d.weights = {{10, 50}, {90, 50}};
    level = read(tools::levelBytes(d));
    for (int i = 0; i < 20; ++i) {
        const int c = level->getRandNormalColorId();
        EXPECT_GE(c, 1);
        EXPECT_LE(c, 6);
    }
    d.weights = {};
    level = read(tools::levelBytes(d));
    EXPECT_EQ(level->getDropBoxSpriteId(), 0);  // a random colour, drawn when the piece is made
}

TEST(RandomObject, SeededSequenceAndRange) {
    RandomObject r;
    r.randSeed(1);
    EXPECT_EQ(r.rand(), 41);
    // One step from seed 1 gives 214013 + 2531011 = 2745024, and that shifted right by 16 bits is
    // the 41 drawn above.
    EXPECT_EQ(static_cast<uint32_t>(r.state), 214013u + 2531011u);
    for (int i = 0; i < 200; ++i) {
        // The upper bound comes first, and both ends are allowed results.
        const int v = r.rand(5, 2);
        EXPECT_GE(v, 2);
        EXPECT_LE(v, 5);
    }
    RandomObject a, b;
    a.randSeed(1234);
    b.randSeed(1234);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(a.rand(), b.rand());
    RandomObject unseeded;
    // Without a seed the object draws from the shared game generator. The override is global, so
    // it has to be cleared again for later tests.
    gamerand::setOverride([] { return 99; });
    EXPECT_EQ(unseeded.rand(), 99);
    gamerand::setOverride({});
}

}  // namespace
}  // namespace gdtest
