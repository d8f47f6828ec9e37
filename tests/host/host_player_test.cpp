// The host's level player runs as a program: --play-level plays a demo level headless from a touch
// script, prints the end of the level, and plays the same game again from the same seed and touches.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

using gdtest::HostRun;

class HostPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    }
    HostRun run(const std::string& args) { return gdtest::runHost("--null-renderer --writable " + tmp.path() + "w " + args); }

    gdtest::TempDir tmp;
};

TEST_F(HostPlayer, PlaysALevelFromATouchScriptToItsEndTheSameWayTwice) {
    // Drags of every cell onto the cell above and onto the one to its right, three times over, one drag
    // every 12 frames, on level 3's board as the player lays it out on the 720 x 1280 design screen.
    std::string script;
    long frame = 60;
    auto at = [](int r, int c, float& x, float& y) {
        x = (720.f - 684.f * 0.96f) / 2.f + 0.96f * (76.f * float(c) + 38.f);
        y = 640.f - 684.f * 0.96f / 2.f - 20.f + 0.96f * (76.f * float(r) + 38.f);
    };
    for (int pass = 0; pass < 3; ++pass)
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c)
                for (int d = 0; d < 2; ++d) {
                    float x, y, x2, y2;
                    at(r, c, x, y);
                    at(r + (d == 0 ? 1 : 0), c + (d == 1 ? 1 : 0), x2, y2);
                    script += std::to_string(frame) + " down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
                    script += std::to_string(frame + 1) + " move 0 " + std::to_string(x2) + " " + std::to_string(y2) + "\n";
                    script += std::to_string(frame + 2) + " up 0 " + std::to_string(x2) + " " + std::to_string(y2) + "\n";
                    frame += 12;
                }
    std::ofstream(tmp.path() + "drags.txt") << script;
    const std::string args = "--play-level 3 --frames " + std::to_string(frame + 600) + " --script " + tmp.path() + "drags.txt";
    const HostRun a = run(args);
    ASSERT_EQ(a.code, 0) << a.out;
    EXPECT_NE(a.out.find("level 3: playing, 18 moves, run seed 103"), std::string::npos) << a.out;
    // Where the game stands when the run ends (or how it ended): the same both times, with moves made.
    const std::string last = a.out.substr(a.out.rfind("level 3: "));
    EXPECT_EQ(last.find("after 0 moves"), std::string::npos) << last;
    const HostRun b = run(args);
    EXPECT_EQ(b.out.substr(b.out.rfind("level 3: ")), last);
}

TEST_F(HostPlayer, TwoColourBombsSwappedClearTheBoard) {
    // Level 23's colour bombs stand on (4, 3) and (4, 4); one drag swaps them. The whole board goes, far
    // more than the few points a plain swap of two pieces makes.
    const float x = (720.f - 684.f * 0.96f) / 2.f + 0.96f * (76.f * 3.f + 38.f);
    const float y = 640.f - 684.f * 0.96f / 2.f - 20.f + 0.96f * (76.f * 4.f + 38.f);
    const std::string to = std::to_string(x + 0.96f * 76.f) + " " + std::to_string(y);
    std::ofstream(tmp.path() + "swap.txt") << "40 down 0 " << x << " " << y << "\n41 move 0 " << to << "\n42 up 0 " << to
                                           << "\n";
    const HostRun r = run("--play-level 23 --frames 600 --script " + tmp.path() + "swap.txt");
    ASSERT_EQ(r.code, 0) << r.out;
    const size_t at = r.out.rfind("level 23: playing, score ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_GE(std::stoi(r.out.substr(at + 25)), 10000) << r.out;
    EXPECT_NE(r.out.find("after 1 moves"), std::string::npos) << r.out;
}

TEST_F(HostPlayer, TheBoosterScriptUsesEachBoosterOnce) {
    const HostRun r = run("--play-level 4 --frames 1700 --script " + std::string(GD_SOURCE_DIR) + "/host/scripts/boosters.txt");
    ASSERT_EQ(r.code, 0) << r.out;
    for (const char* line : {"booster hammer used", "booster cross used", "booster colour used", "booster refresh used"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // The host's player starts with three of each booster and each was paid once (the exchange by its
    // drag, which spends no move).
    EXPECT_NE(r.out.find("boosters left: hammer 2, cross 2, colour 2, refresh 2, exchange 2"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("moves left after 0 moves"), std::string::npos) << r.out;
}

// The mixed level of the moving kinds plays headless from its script, drawn off-screen, with the
// screenshots the script names: a butterfly in flight (frame 110) and a belt turn (frame 335); the move
// spends one and its add-moves piece gives three, and nothing logs an error.
TEST_F(HostPlayer, MixedMovingLevelPlaysFromItsScriptWithScreenshots) {
    const std::string shots = tmp.path() + "moving";
    const HostRun r = gdtest::runHost("--headless --writable " + tmp.path() + "w --play-level 39 --frames 400 --script " +
                                      std::string(GD_SOURCE_DIR) + "/host/scripts/moving.txt --screenshot every=5 --screenshot-dir " +
                                      shots);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("level 39: playing"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("after 1 moves"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[E]"), std::string::npos) << r.out;
    for (const char* f : {"/frame_000110.png", "/frame_000335.png"}) EXPECT_TRUE(std::ifstream(shots + f).good()) << f;
    // Without drawing (no animation plays) the same game: the same end line.
    const HostRun bare = run("--play-level 39 --frames 400 --script " + std::string(GD_SOURCE_DIR) + "/host/scripts/moving.txt");
    ASSERT_EQ(bare.code, 0) << bare.out;
    auto endLine = [](const std::string& out) {
        const size_t at = out.rfind("level 39: ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_EQ(endLine(bare.out), endLine(r.out));
}

TEST_F(HostPlayer, RefusesWhatItCannotPlay) {
    struct Case {
        std::string args, error;
    };
    const Case cases[] = {
        {"--play-level 0 --frames 3", "level 0: not a level number\n"},
        {"--play-level 99 --frames 3", "level 99: cannot be read (the levels are 1..39)\n"},
        {"--play-level 2 --play-seed -1 --frames 3", "seed -1: not a seed (0..4294967295)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const HostRun r = run(c.args);
        EXPECT_NE(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
    }
}

}  // namespace
