// The widgets demo of the host, driven by a script headless: taps, typed text, a drag, the slider.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace {

const std::string kHost = std::string(GD_TOOLS_BIN_DIR) + "/../host/glimmerdeep";

struct HostRunResult {
    int code = -1;
    std::string out;
};

// Runs the host through the shell and waits for it to end. The arguments are pasted in unquoted,
// so a blank in a path would split it. The code stays -1 if the pipe cannot be opened or the host
// is ended by a signal.
HostRunResult host(const std::string& args) {
    HostRunResult r;
    FILE* p = ::popen(("GLIMMERDEEP_NO_JVM=1 " + kHost + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // Reads to the end of the output before pclose, so the host can't stall on a full pipe or lose
    // its reader early.
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class WidgetsDemoHost : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running.
        if (!std::ifstream(kHost)) FAIL() << "host not built at " << kHost;
    }
    // Each call overwrites the same file, so a script must have been run before the next is
    // written; host() returns only after the run.
    std::string script(const std::string& text) {
        const std::string path = tmp.file("input.txt");
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the host starts.
        std::ofstream(path) << text;
        return path;
    }
    gdtest::TempDir tmp;
};

TEST_F(WidgetsDemoHost, AScriptTypesIntoTheEditBoxAndWorksTheWidgets) {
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
    HostRunResult r = host("--null-renderer --widgets-demo --script " + s + " --writable " + tmp.path() + "w");
    EXPECT_EQ(r.code, 0) << r.out;
    // These searches scan the whole output: they prove that a message appeared, not in which
    // order.
    EXPECT_NE(r.out.find("[frame 1] scene: WidgetsDemo"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: edit box: editing"), std::string::npos) << r.out;
    // The blank at the line's end is not typed: 9 characters go in, erase 6 takes the two inner
    // blanks and Star, and 3 remain. The two-byte letter counts as one.
    EXPECT_NE(r.out.find("widgets: edit box: \"Zo\xC3\xAB\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: edit box: return"), std::string::npos) << r.out;
    // The text of frame 10 comes before the tap of frame 20 opens the box, so it must vanish.
    EXPECT_EQ(r.out.find("lost"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: slider: 80 %"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: list: row "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: video: loop 1"), std::string::npos) << r.out;
}

TEST_F(WidgetsDemoHost, BadTextCommandsAreRefused) {
    // A comment is cut off before the arguments are checked, so the second script counts as empty
    // text. The number in a message is the script's line, not the frame.
    struct Bad {
        const char* script;
        const char* message;
    } bad[] = {{"3 text\n", "line 1: text needs something to type"},
               {"3 text    # only a comment\n", "line 1: text needs something to type"},
               {"4 erase many\n", "line 1: erase takes a count"},
               {"4 erase 0\n", "line 1: erase takes a count"},
               {"5 submit now\n", "line 1: submit takes no arguments"}};
    for (const auto& b : bad) {
        HostRunResult r = host("--null-renderer --script " + script(b.script));
        EXPECT_EQ(r.code, 2) << b.script;
        EXPECT_NE(r.out.find(b.message), std::string::npos) << r.out;
    }
}

}  // namespace
