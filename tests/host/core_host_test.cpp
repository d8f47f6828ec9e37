// The desktop host run as a program: scripted input, a line per scene change, clean exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

// Used here only for the check in SetUp; runHost gets its arguments without this path.
const std::string kHost = std::string(GD_TOOLS_BIN_DIR) + "/../host/glimmerdeep";

using gdtest::HostRun;
using gdtest::runHost;

class HostProgram : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps gtest from running the test body, so an unbuilt host gives
    // one clear failure per test instead of a string of confusing output mismatches.
    void SetUp() override { ASSERT_TRUE(std::ifstream(kHost).good()) << "the host is not built at " << kHost; }
    // Each call overwrites the same input.txt, so only the latest script exists and a run must
    // finish before the next call. The temporary stream is destroyed at the end of its statement,
    // which flushes and closes the file before the path is handed to the host.
    std::string script(const std::string& text) {
        const std::string path = tmp.file("input.txt");
        std::ofstream(path) << text;
        return path;
    }
    // gtest builds a new fixture object for each test, so tests do not share files. Names are
    // appended straight to path(), without a separator.
    gdtest::TempDir tmp;
};

TEST_F(HostProgram, ReplaysTouchesAndKeysByFrameAndQuitsOnTheDemosBackKey) {
    // The back key at frame 20 should end the run by itself; the quit at frame 40 is a backstop.
    // Expecting "ran 20 frames" below therefore tells the two endings apart.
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
    // One tap command spans two frames: down on its own frame 5, up on frame 6.
    EXPECT_NE(r.out.find("[frame 6] demo: touch up at (360, 640)"), std::string::npos) << r.out;
    // The lift is reported where the up command puts it, x 70, and not at the down position (50)
    // or the last move (60).
    EXPECT_NE(r.out.find("[frame 10] demo: touch up at (70, 50)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[frame 20] demo: back key, quitting"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ran 20 frames"), std::string::npos) << r.out;
}

TEST_F(HostProgram, PrintsOneLinePerSceneChange) {
    // In the second scene the back key returns to the first one rather than quitting, so here the
    // quit at frame 25 does end the run.
    const std::string s = script("5 tap 360 384\n20 key back\n25 quit\n");  // the fader opens scene two
    HostRun r = runHost("--demo-scene --script " + s + " --writable " + tmp.path() + "w");
    EXPECT_EQ(r.code, 0) << r.out;
    // Searched for as one block, so order and adjacency both count: an extra line between frames 5
    // and 20, such as a repeated scene line, would fail the test. Within a frame the demo's own
    // message comes before the scene line.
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
    // The one-second message is expected on frame 61, after 60 full steps, so a run of 60 frames
    // would stop just short of it.
    HostRun ok = runHost("--demo-scene --frames 61 --writable " + tmp.path() + "w");
    EXPECT_EQ(ok.code, 0) << ok.out;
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
        // Exit code 2 marks input the host refused, as opposed to 0 for a completed run or for
        // --help.
        EXPECT_EQ(r.code, 2) << b.script;
        EXPECT_NE(r.out.find(b.message), std::string::npos) << r.out;
    }
    // Only the exit codes matter here; the wording for a negative frame count and an unknown
    // option is checked in BadOptionsAndPathsAreRefusedWithAMessageNamingThem.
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
    // The trailing blank of the typed text has to be dropped for this to match: "Zoë  Star" less 6
    // characters is "Zoë", whereas with the blank kept, erasing 6 would leave "Zoë" and a space.
    EXPECT_NE(r.out.find("widgets: edit box: \"Zo\xC3\xAB\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("widgets: edit box: return"), std::string::npos) << r.out;
    // Searches the whole output, so the text typed before editing began may not show up in any
    // message.
    EXPECT_EQ(r.out.find("lost"), std::string::npos) << r.out;
    // The drag runs from the middle of the design, x 360, to x 528 with the same touch id; the
    // value is expected to follow the move.
    EXPECT_NE(r.out.find("widgets: slider: 80 %"), std::string::npos) << r.out;
    // Only the prefix is matched, which leaves open which row the tap at y 900 lands on.
    EXPECT_NE(r.out.find("widgets: list: row "), std::string::npos) << r.out;
    // The first loop must be reported before the quit at frame 140, so shortening the script can
    // break this check even though no command refers to the video.
    EXPECT_NE(r.out.find("widgets: video: loop 1"), std::string::npos) << r.out;
}

TEST_F(HostProgram, BadTextCommandsAreRefused) {
    // A trailing comment is stripped before arguments are looked at, so "text" followed only by a
    // comment counts as empty. An erase count starts at 1, and submit refuses extra words rather
    // than ignoring them.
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

// Every bad option, value and path is refused before anything runs, with a message naming the option and
// a non-zero exit; none of them hangs (a FIFO as the script) or writes where it should not.
TEST_F(HostProgram, BadOptionsAndPathsAreRefusedWithAMessageNamingThem) {
    // Created up front because --player-state refuses a writable folder that does not exist;
    // otherwise the case with a bad --assets would stop at --writable and show the wrong message.
    const std::string w = tmp.path() + "w";
    ASSERT_EQ(::mkdir(w.c_str(), 0755), 0);
    const std::string file = tmp.file("a-file.txt");
    std::ofstream(file) << "not a folder\n";
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing does
    // here, so the host has to check the file type before it opens the script.
    const std::string fifo = tmp.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Two levels deep, with neither level present; the check after the loop looks for the upper
    // one and so notices if either was made.
    const std::string missing = tmp.path() + "missing/deeper";
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    // Messages are fragments to be found in the output, not whole lines. Several values sit just
    // past a limit: 1000000001 is one over the largest frame count, and 4294967296 is 2^32, one
    // more than an unsigned 32-bit seed can hold.
    const Case cases[] = {
        // Numbers: the one bounded parser, the whole text and nothing else.
        {"--frames 99999999999999999999999", 2,
         "--frames wants a number of frames from 0 to 1000000000, not \"99999999999999999999999\""},
        {"--frames 1000000001", 2, "--frames wants a number of frames from 0 to 1000000000"},
        {"--frames=", 2, "--frames needs a value (N), not an empty one"},
        {"--frames 12abc", 2, "--frames wants a number of frames from 0 to 1000000000, not \"12abc\""},
        {"--frames +5", 2, "--frames wants a number of frames"},
        {"--frames -3", 2, "--frames wants a number of frames"},
        {"--frames", 2, "--frames needs a value (N)"},
        {"--null-renderer --frames 1 --show-map 99999999999999999999", 2, "--show-map wants a map number 0..5"},
        {"--null-renderer --frames 1 --play-level 2 --play-seed 4294967296", 2, "seed 4294967296: not a seed"},
        {"--frames 1 --size 480x854junk", 2, "--size wants WxH, each side 1..8192, not \"480x854junk\""},
        {"--frames 1 --size 480x", 2, "--size wants WxH"},
        {"--frames 1 --size 0x854", 2, "--size wants WxH"},
        {"--frames 1 --size 99999999999x854", 2, "--size wants WxH"},
        {"--null-renderer --frames 1 --screenshot every=0", 2, "bad --screenshot every=0"},
        // Malformed and conflicting options.
        {"--nonsense", 2, "unknown option --nonsense"},
        {"stray", 2, "unexpected argument \"stray\""},
        {"--", 2, "unexpected argument \"--\""},
        {"--null-renderer=yes", 2, "--null-renderer takes no value"},
        {"--frames 3 --frames 4", 2, "--frames is given more than once"},
        {"--null-renderer --show-level 3 --show-map 1", 2, "--show-level and --show-map cannot be given together"},
        {"--null-renderer --player-state --widgets-demo", 2, "--player-state and --widgets-demo cannot be given together"},
        {"--realtime --fast", 2, "--realtime and --fast cannot be given together"},
        {"--headless --null-renderer", 2, "--headless and --null-renderer cannot be given together"},
        {"--null-renderer --play-seed 5", 2, "--play-seed needs --play-level"},
        {"--null-renderer --skeleton-debug", 2, "--skeleton-debug needs --show-skeleton"},
        // Paths: missing or unusable.
        {"--frames 1 --script " + fifo, 2, "--script " + fifo + ": not a regular file"},
        {"--frames 1 --script " + tmp.path(), 2, ": not a regular file"},
        {"--frames 1 --script " + missing, 2, "--script " + missing + ": No such file"},
        {"--frames 1 --writable " + file, 2, "--writable " + file + ": not a folder"},
        {"--frames 1 --assets " + missing, 2, "--assets " + missing + ": no such folder"},
        {"--frames 1 --assets " + file, 2, "--assets " + file + ": not a folder"},
        {"--player-state --writable " + missing, 2, "--writable " + missing + ": no such folder"},
        {"--player-state --assets " + missing, 2, "--assets " + missing + ": no such folder"},
        {"--null-renderer --frames 1 --screenshot at=last --screenshot-dir " + file, 2,
         "--screenshot-dir " + file + ": not a folder"},
        {"--null-renderer --frames 1 --screenshot-dir " + w, 2, "--screenshot-dir needs --screenshot or --screenshot-at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The writable folder is given first, so that a case's own --writable is the one given twice only
        // where it means to be.
        const bool ownWritable = c.args.find("--writable") != std::string::npos;
        // The parentheses are needed: + binds tighter than ?:, so without them c.args would join
        // only the second branch and cases with their own --writable would run with no arguments.
        // The case's text goes last, which keeps a bare "--frames" at the end of the command line
        // with no value after it.
        const HostRun r = runHost((ownWritable ? "" : "--writable " + w + " ") + c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // "ran " begins the summary of a completed run, so an expected refusal message must not
        // contain it.
        EXPECT_EQ(r.out.find("ran "), std::string::npos) << "frames ran:\n" << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(tmp.path() + "missing")) << "a refused run made a folder";
    // What is accepted: a folder that is not there yet is made for saves and screenshots.
    const HostRun ok = runHost("--null-renderer --frames=2 --size 320x480 --writable " + tmp.path() + "new/saves" +
                               " --screenshot-dir " + tmp.path() + "shots --screenshot at=last");
    EXPECT_EQ(ok.code, 0) << ok.out;
    EXPECT_NE(ok.out.find("ran 2 frames"), std::string::npos) << ok.out;
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() + "new/saves"));
}

// What a folder holds, file by file (name -> bytes).
std::map<std::string, std::string> contentsOf(const std::string& dir) {
    // A sorted map makes two snapshots comparable whatever order the directory is walked in. Keys
    // are full paths, so only snapshots of the same folder can be equal.
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        // Entries without bytes of their own still get a marker, so an added or removed empty
        // subfolder shows up as a difference.
        if (!e.is_regular_file()) {
            out[e.path().string()] = "(folder or other)";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        // istreambuf_iterator reads raw characters without skipping whitespace, so line ends and
        // blanks are part of the comparison.
        out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// --player-state reads the save and changes nothing in the player's folder (a damaged store is not
// kept aside there, no store is written back), and its scratch copy is gone afterwards, however it ends.
TEST_F(HostProgram, PlayerStateNeverWritesToThePlayersFolderAndLeavesNoCopyBehind) {
    // TMPDIR points the host's scratch copy at a folder the test can inspect. It must exist before
    // contentsOf walks it, since the directory iterator throws on a missing path.
    const std::string scratch = tmp.path() + "scratch";
    ASSERT_EQ(::mkdir(scratch.c_str(), 0755), 0);
    const std::string env = "GLIMMERDEEP_NO_JVM=1 TMPDIR=" + scratch;
    const std::string good =
        "# settings v2\ni\tGold\t777\ns\tBoosterCount\t1,2,3,4,5,6,7,8,9,\n";
    // An empty store means that no UserDefault.txt is written at all, not that an empty one is.
    struct Case {
        std::string name, store;
        int code;
        std::string expect;
    };
    // Cutting 9 characters off the good save ends it at "1,2,3,4,5,", inside the booster line, so
    // the Gold line before it is whole and 777 must still be read. The older save has no "#
    // settings v2" header.
    const Case cases[] = {
        {"no save", "", 0, "(no save yet: a fresh install)"},
        {"a save cut short", good.substr(0, good.size() - 9), 0, "coins: 777"},
        {"an older save", "i\tGold\t55\n", 0, "coins: 55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Subtracting the array start from the element's address gives its index, which works only
        // while c is a reference into cases. The closing slash is needed because the store's name
        // is appended directly.
        const std::string w = tmp.path() + "player-" + std::to_string(&c - cases) + "/";
        ASSERT_EQ(::mkdir(w.c_str(), 0755), 0);
        if (!c.store.empty()) std::ofstream(w + "UserDefault.txt", std::ios::binary) << c.store;
        // Taken after the store is written and closed but before the host starts, so any
        // difference found later comes from the run.
        const auto before = contentsOf(w);
        const HostRun r = runHost("--null-renderer --player-state --writable " + w, env);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find("player state of " + w), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("ran "), std::string::npos) << "frames ran:\n" << r.out;
        EXPECT_EQ(contentsOf(w), before) << "the player's folder changed";
        // All cases share the scratch folder, so a leftover from one run would fail the following
        // ones as well.
        EXPECT_TRUE(contentsOf(scratch).empty()) << "the scratch copy was left behind";
    }
    // A dump that fails (no scratch copy can be made: TMPDIR names a file) is an error and writes nothing.
    const std::string w = tmp.path() + "player-1/";
    std::ofstream(tmp.file("a-file")) << "x";
    const auto before = contentsOf(w);
    const HostRun r = runHost("--null-renderer --player-state --writable " + w, "GLIMMERDEEP_NO_JVM=1 TMPDIR=" + tmp.file("a-file"));
    // Any failure code will do here; the message below identifies the cause.
    EXPECT_NE(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("player dump: no scratch folder"), std::string::npos) << r.out;
    EXPECT_EQ(contentsOf(w), before);
}

}  // namespace
