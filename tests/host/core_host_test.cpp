// The desktop host run as a program: scripted input, a line per scene change, clean exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

const std::string kHost = std::string(GD_TOOLS_BIN_DIR) + "/../host/glimmerdeep";

using gdtest::HostRun;
using gdtest::runHost;

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream f(kHost);
        if (!f) GTEST_SKIP() << "host not built at " << kHost;
    }
    std::string script(const std::string& text) {
        const std::string path = tmp.file("input.txt");
        std::ofstream(path) << text;
        return path;
    }
    gdtest::TempDir tmp;
};

TEST_F(HostProgram, ReplaysTouchesAndKeysByFrameAndQuitsOnTheDemosBackKey) {
    const std::string s = script(
        "# a tap on the spinner in the middle, a drag elsewhere, then back\n"
        "5 tap 360 640\n"
        "8 down 2 50 50\n"
        "9 move 2 60 50   # comment after a command\n"
        "10 up 2 70 50\n"
        "20 key back\n"
        "40 quit\n");
    HostRun r = runHost("--demo-scene --script " + s + " --writable " + tmp.path() + "w");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("[frame 1] scene: DemoScene"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[frame 5] demo: touch down at (360, 640) on the spinner"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[frame 6] demo: touch up at (360, 640)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[frame 10] demo: touch up at (70, 50)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[frame 20] demo: back key, quitting"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ran 20 frames"), std::string::npos) << r.out;
}

TEST_F(HostProgram, PrintsOneLinePerSceneChange) {
    const std::string s = script("5 tap 360 384\n20 key back\n25 quit\n");  // the fader opens scene two
    HostRun r = runHost("--demo-scene --script " + s + " --writable " + tmp.path() + "w");
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string expected =
        "[frame 1] scene: DemoScene\n"
        "[frame 5] demo: touch down at (360, 384) on the fader\n"
        "[frame 5] demo: opening the second scene\n"
        "[frame 5] scene: DemoSecondScene\n"
        "[frame 20] demo: back to the first scene\n"
        "[frame 20] scene: DemoScene\n";
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
}

TEST_F(HostProgram, FixedFrameCountAndBadInput) {
    HostRun ok = runHost("--demo-scene --frames 61 --writable " + tmp.path() + "w");
    EXPECT_EQ(ok.code, 0);
    EXPECT_NE(ok.out.find("[frame 61] demo: 1 s"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("ran 61 frames"), std::string::npos) << ok.out;

    struct Bad {
        const char* script;
        const char* message;
    } bad[] = {{"0 tap 1 1\n", "line 1: the frame must be a number from 1"},
               {"9223372036854775807 tap 1 1\n", "line 1: the frame must be a number from 1"},
               {"3 tap 1\n", "line 1: tap needs X Y"},
               {"# fine\n4 jump\n", "line 2: unknown command \"jump\""},
               {"2 key nosuchkey\n", "line 1: key needs a name or a code"}};
    for (const auto& b : bad) {
        HostRun r = runHost("--script " + script(b.script));
        EXPECT_EQ(r.code, 2) << b.script;
        EXPECT_NE(r.out.find(b.message), std::string::npos) << r.out;
    }
    EXPECT_EQ(runHost("--frames -3").code, 2);
    EXPECT_EQ(runHost("--nonsense").code, 2);
    EXPECT_EQ(runHost("--script " + tmp.file("missing.txt")).code, 2);
    HostRun help = runHost("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("FRAME tap X Y"), std::string::npos);
}

TEST_F(HostProgram, AScriptTypesIntoTheEditBoxAndWorksTheWidgets) {
    // Frame size 480 x 854 shows the 720-wide design 1281 high: the field is at y 441, the slider at 531.
    const std::string s = script(
        "10 text lost   # nothing is being edited yet\n"
        "20 tap 360 441\n"
        "30 text Zo\xC3\xAB  Star \n"
        "35 erase 6\n"
        "40 submit\n"
        "50 down 1 360 531\n"
        "51 move 1 528 531\n"
        "52 up 1 528 531\n"
        "60 tap 190 900\n"
        "140 quit\n");
    HostRun r = runHost("--null-renderer --widgets-demo --script " + s + " --writable " + tmp.path() + "w");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("[frame 1] scene: WidgetsDemo"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: edit box: editing"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: edit box: \"Zo\xC3\xAB\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: edit box: return"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("lost"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: slider: 80 %"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: list: row "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: video: loop 1"), std::string::npos) << r.out;
}

TEST_F(HostProgram, BadTextCommandsAreRefused) {
    struct Bad {
        const char* script;
        const char* message;
    } bad[] = {{"3 text\n", "line 1: text needs something to type"},
               {"3 text    # only a comment\n", "line 1: text needs something to type"},
               {"4 erase many\n", "line 1: erase takes a count"},
               {"4 erase 0\n", "line 1: erase takes a count"},
               {"5 submit now\n", "line 1: submit takes no arguments"}};
    for (const auto& b : bad) {
        HostRun r = runHost("--null-renderer --script " + script(b.script));
        EXPECT_EQ(r.code, 2) << b.script;
        EXPECT_NE(r.out.find(b.message), std::string::npos) << r.out;
    }
}

}  // namespace
