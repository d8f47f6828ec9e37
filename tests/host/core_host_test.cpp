// The desktop host run as a program: scripted input, a line per scene change, clean exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace {

const std::string kHost = std::string(GD_TOOLS_BIN_DIR) + "/../host/glimmerdeep";

struct HostRun {
    int code = -1;
    std::string out;
};

HostRun runHost(const std::string& args) {
    HostRun r;
    const std::string cmd = "GLIMMERDEEP_NO_JVM=1 " + kHost + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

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
    HostRun r = runHost("--script " + s + " --writable " + tmp.path() + "w");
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
    HostRun r = runHost("--script " + s + " --writable " + tmp.path() + "w");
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
    HostRun ok = runHost("--frames 61 --writable " + tmp.path() + "w");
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

}  // namespace
