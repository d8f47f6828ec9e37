// The host's viewers of the demo content run as a program: --show-level reads a level through the level
// manager, --show-map a world map, --show-clip a clip or skeletal animation through the animation players,
// --show-skeleton a skeletal animation and --show-action an editor
// action; each prints what it loaded, and content that cannot be read gives an error line and a failing
// exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

const std::string kHost = std::string(GD_TOOLS_BIN_DIR) + "/../host/glimmerdeep";
const std::string kAssets = GD_ASSETS_DIR;

using gdtest::HostRun;

class HostViewer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(std::ifstream(kHost).good()) << "the host is not built at " << kHost; }

    HostRun run(const std::string& args) { return gdtest::runHost("--null-renderer --writable " + tmp.path() + "w " + args); }

    static std::string read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    gdtest::TempDir tmp;
};

TEST_F(HostViewer, ShowsLevelsAndMapsAndPrintsWhatItLoaded) {
    struct Case {
        std::string args;
        std::string scene;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"--show-level 7 --frames 3", "GameScene", {"level 7: 1 board, 25 moves, targets ice 39, stars 2000 4000 7000\n"}},
        {"--show-level 20 --frames 3",
         "GameScene",
         {"level 20: 3 boards, 40 moves, targets ice 7, treasure 1, crown 2, shell 2, stars 4000 8000 12000\n"}},
        {"--show-map 2 --frames 3",
         "MapViewer",
         {"map: background/background2.tmx 720x1440, 8 objects\n",
          "map:   group \"object\": 8 objects #1(360, 100) #2(524, 277)"}},
        {"--show-map=1 --frames 3", "MapViewer", {"map: background/background1.tmx 720x672, 0 objects\n"}},
        {"--show-map 0 --frames 3", "WorldMapViewer", {"map: the world map, 39 levels on 5 tiles, level 1 in view\n"}},
        {"--show-ground demo --frames 3",
         "GroundViewer",
         {"ground: MAP/demo.map 30x50 tiles of 32x32, 4 layers (3 kept), 3 builds\n",
          "ground:   layer 2: ground (empty)\n", "ground: a 48x48 ripple pond",
          "ground: the light layer with a light under the mouse and one on the walker\n"}},
        {"--show-action 480 --frames 3", "ActionViewer", {"action 480 (low_moves_warning): a tree of type 3\n"}},
        {"--show-action samples --frames 3", "ActionViewer", {"actions 20..83: the sample of each action type\n"}},
        {"--show-clip shandian_gaoji:3 --frames 3",
         "ClipViewer",
         {"clip: shandian_gaoji: skeletal, 4 actions: z_heitianbaidi z_heitianbaidi2 wuyu_come shandian\n",
          "clip: showing 1 action(s) of shandian_gaoji\n"}},
        {"--show-clip yun_san --frames 3", "ClipViewer", {"clip: showing 1 action(s) of yun_san\n"}},
        {"--show-skeleton shandian_gaoji:shandian --frames 3",
         "SkeletonViewer",
         {"skeleton: shandian_gaoji, 5 bones, 4 slots, animations: z_heitianbaidi, z_heitianbaidi2, wuyu_come, shandian\n",
          "skeleton: start shandian\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const HostRun r = run(c.args);
        EXPECT_EQ(r.code, 0) << r.out;
        for (const std::string& l : c.lines) EXPECT_NE(r.out.find(l), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("scene: " + c.scene + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("ran 3 frames"), std::string::npos) << r.out;
    }
}

// --show-level plays the level in the level scene from its goal form to its result form and ends two
// seconds after it: won (level 24, one move, specials left at the win) and out of moves (level 25).
TEST_F(HostViewer, ShowLevelPlaysFromTheGoalFormToTheResultForm) {
    struct Case {
        std::string args;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"--show-level 24 --frames 3000",
         {"level 24: goal form open\n", "scene: GameScene\n", "level 24: result form \"win_b\" after ", "level 24: won, score "}},
        {"--show-level 25 --frames 3000",
         {"level 25: goal form open\n", "level 25: result form \"more_5\" after ", "level 25: lost, score "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const HostRun r = run(c.args);
        EXPECT_EQ(r.code, 0) << r.out;
        for (const std::string& l : c.lines) EXPECT_NE(r.out.find(l), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("ran 3000 frames"), std::string::npos) << "ends after its result form: " << r.out;
        EXPECT_EQ(r.out.find("[E] GamePlayLayer"), std::string::npos) << r.out;
    }
}

TEST_F(HostViewer, ContentThatCannotBeReadGivesAnErrorLineAndAFailingExit) {
    // Assets with the game data but a cut-off level file, and assets without any game data.
    const std::string cut = tmp.path() + "cut";
    ASSERT_EQ(std::system(("mkdir -p " + cut + "/export " + tmp.path() + "empty").c_str()), 0);
    const std::string gamedata = read(kAssets + "/gamedata.bin");
    const std::string level7 = read(kAssets + "/export/level_7.bin");
    ASSERT_FALSE(gamedata.empty());
    ASSERT_GT(level7.size(), 40u);
    write(cut + "/gamedata.bin", gamedata);
    write(cut + "/export/level_7.bin", level7.substr(0, level7.size() / 2));

    struct Case {
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        {"--show-level 99 --frames 3", "level 99: cannot be read (the levels are 1..39)\n"},
        {"--show-level 0 --frames 3", "level 0: not a level number\n"},
        {"--show-level seven --frames 3", "level seven: not a level number\n"},
        {"--assets " + cut + " --show-level 7 --frames 3", "level 7: cannot be read (the levels are 1..39)\n"},
        {"--assets " + cut + " --show-level 8 --frames 3", "level 8: cannot be read (the levels are 1..39)\n"},
        {"--assets " + tmp.path() + "empty --show-level 7 --frames 3",
         "level 7: cannot be read: the game data \"gamedata.bin\" is missing or damaged\n"},
        {"--show-map 6 --frames 3", "map: --show-map wants a map number 0..5, not \"6\"\n"},
        {"--assets " + tmp.path() + "empty --show-map 2 --frames 3", "map: background/background2.tmx cannot be read"},
        {"--show-ground ../demo --frames 3", "ground: --show-ground wants a map name, not \"../demo\""},
        {"--assets " + tmp.path() + "empty --show-ground demo --frames 3",
         "ground: MAP/demo.map cannot be read: missing or empty"},
        {"--show-action 481 --frames 3", "action 481: not an action number (the actions are 0..480)\n"},
        {"--assets " + tmp.path() + "empty --show-action 1 --frames 3",
         "action 1: the editor actions \"gameaction.bin\" are missing or damaged\n"},
        {"--show-clip yun_san:4 --frames 3", "clip: yun_san has no action 4 (1 actions)\n"},
        {"--show-skeleton nothing --frames 3", "skeleton: EFFECT/nothing cannot be loaded\n"},
        {"--show-skeleton yun_san:fly --frames 3", "skeleton: yun_san has no animation \"fly\"\n"},
        {"--show-skeleton ../yun_san --frames 3", "skeleton: --show-skeleton wants a skeleton name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const HostRun r = run(c.args);
        EXPECT_NE(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Viewer\n"), std::string::npos) << r.out;  // no viewer scene ran
        EXPECT_EQ(r.out.find("glimmerdeep: ran "), std::string::npos) << r.out;
    }
}

}  // namespace

namespace {

// A demo tutorial runs from the viewer: the black mask fades, the highlight waits, a scripted tap in the
// hole reaches the button below it (the step passes taps through) and ends the tutorial.
TEST_F(HostViewer, TheTeachViewerRunsADemoTutorialToItsEnd) {
    const std::string script = tmp.path() + "teach.script";
    write(script, "100 tap 360 320\n");
    HostRun r = run("--show-teach 0 --frames 130 --script " + script);
    EXPECT_EQ(r.code, 0) << r.out;
    const size_t step0 = r.out.find("teach: step 0 (type 4)");
    const size_t step1 = r.out.find("teach: step 1 (type 0)");
    const size_t touched = r.out.find("teach: button 0 touched");
    const size_t ended = r.out.find("teach: ended");
    ASSERT_NE(step0, std::string::npos) << r.out;
    ASSERT_NE(step1, std::string::npos) << r.out;
    ASSERT_NE(touched, std::string::npos) << r.out;
    ASSERT_NE(ended, std::string::npos) << r.out;
    EXPECT_LT(step0, step1);
    EXPECT_LT(step1, touched);
    EXPECT_LT(touched, ended);

    HostRun bad = run("--show-teach 9 --frames 2");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.out.find("teach: teachData.bin has 7 teaches, no teach 9"), std::string::npos) << bad.out;
}

// The lucky wheel on a new save: its first two spins stop on their forced entries, and nothing it draws
// or plays is missing.
TEST_F(HostViewer, TheWheelViewerSpinsTheDemoWheel) {
    HostRun r = run("--show-wheel 2 --frames 760");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("wheel: 8 slots, 0 spins before\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wheel: spin 1 stops on slot "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": entry 3 (x4)\nwheel: spin 2 stops on slot "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": entry 5 (x6)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[E]"), std::string::npos) << r.out;
}

}  // namespace
