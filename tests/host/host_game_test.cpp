// The game boots on the host as a program: from a fresh writable folder through every preload step, on
// its frame and in order, into the title; again on the saved state; with each data file missing or
// damaged; and after a kill in the middle of the preload, with the saved progress intact.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/Image.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using gdtest::HostRun;

// The steps of the preload (its frame counter from 0): the rest of the 61 frames are idle.
const int kSteps[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 20,
                      21, 30, 31, 32, 33, 34, 36, 41, 43, 44, 45, 47, 60};
// The preload enters in frame 1 and waits 0.5 s (30 frames) before its first step.
constexpr int kFirstStepFrame = 32;
constexpr int kTitleFrame = kFirstStepFrame + 60;

std::map<std::string, std::string> settings(const std::string& file) {
    std::map<std::string, std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        out[line.substr(a + 1, b - a - 1)] = line.substr(0, a) + ":" + line.substr(b + 1);
    }
    return out;
}

class GameBoot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good())
            << "the host is not built at " << gdtest::hostProgram();
    }
    std::string writable() const { return tmp.path() + "w"; }
    HostRun boot(const std::string& extra = "") {
        return gdtest::runHost("--null-renderer --frames 120 --writable " + writable() + " " + extra);
    }
    // A copy of the demo content to take files away from.
    std::string copyAssets() {
        const std::string dst = tmp.path() + "assets";
        fs::copy(GD_ASSETS_DIR, dst, fs::copy_options::recursive);
        return dst;
    }
    // Checks that every step ran on its frame in order, and the title came in the frame after the last.
    static void expectBoot(const std::string& out) {
        size_t at = 0;
        for (int step : kSteps) {
            const std::string line = "preload: step " + std::to_string(step) + " (frame " +
                                     std::to_string(kFirstStepFrame + step) + ")";
            const size_t p = out.find(line, at);
            ASSERT_NE(p, std::string::npos) << line << "\n" << out;
            at = p;
        }
        EXPECT_NE(out.find("[frame 1] scene: PreloadScene\n"), std::string::npos) << out;
        EXPECT_NE(out.find("[frame " + std::to_string(kTitleFrame) + "] scene: CoverScene\n", at),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("glimmerdeep: ran 120 frames"), std::string::npos) << out;
    }
    gdtest::TempDir tmp;
};

TEST_F(GameBoot, AFreshStartRunsEveryStepOnItsFrameIntoTheTitleAndASecondStartReadsTheSave) {
    const HostRun first = boot();
    ASSERT_EQ(first.code, 0) << first.out;
    expectBoot(first.out);
    // Nothing is skipped that this build has: only the services it lacks are named.
    EXPECT_EQ(first.out.find("[E]"), std::string::npos) << first.out;
    // The title warms up the resources of "resourceConfig.json", one per frame, after it came in.
    const size_t loaded = first.out.find("cover: the resources are loaded (frame ");
    ASSERT_NE(loaded, std::string::npos) << first.out;
    EXPECT_GT(loaded, first.out.find("scene: CoverScene"));
    EXPECT_GT(std::stoi(first.out.substr(loaded + 39)), kTitleFrame + 1);
    // What the managers left: the player's first-run mark, the behaviour store, the daily missions.
    auto saved = settings(writable() + "/UserDefault.txt");
    EXPECT_EQ(saved["IsNewPlayerT"], "b:1");
    EXPECT_EQ(saved.count("LastMissionData"), 1u);
    EXPECT_TRUE(fs::exists(writable() + "/kelGame.db"));
    EXPECT_EQ(saved["S_OPENGAMECOUNTTOTAL"], "i:1");

    const HostRun second = boot();
    ASSERT_EQ(second.code, 0) << second.out;
    expectBoot(second.out);
    saved = settings(writable() + "/UserDefault.txt");
    // The second start read the first one's counts.
    EXPECT_EQ(saved["S_OPENGAMECOUNTTOTAL"], "i:2");
    EXPECT_EQ(saved["IsNewPlayerT"], "b:1");
}

// The settings a player picks stay picked: a script opens the settings, turns the music off, opens the
// language list and picks French; the next start comes up with the music off and the texts in French.
TEST_F(GameBoot, TheMusicSwitchAndTheLanguageAPlayerPicksAreKeptAtTheNextStart) {
    const int t = kTitleFrame + 10;
    std::ofstream(tmp.file("pick.txt")) << t << " settings\n"
                                        << t + 1 << " form option_1\n"
                                        << t + 30 << " press bt2\n"
                                        << t + 40 << " form language\n"
                                        << t + 70 << " press bt6\n"
                                        << t + 80 << " settings\n"
                                        << t + 81 << " quit\n";
    const HostRun first =
        gdtest::runHost("--null-renderer --writable " + writable() + " --script " + tmp.file("pick.txt"));
    ASSERT_EQ(first.code, 0) << first.out;
    EXPECT_NE(first.out.find("settings: music on, sound on, language en"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("form: option_1 open"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("press: bt2 of option_1"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("press: bt6 of language"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("settings: music off, sound on, language fr, \"Languages\" reads \"Langues\""),
              std::string::npos)
        << first.out;
    EXPECT_EQ(first.out.find("[E]"), std::string::npos) << first.out;

    std::ofstream(tmp.file("look.txt")) << t << " settings\n" << t + 1 << " quit\n";
    const HostRun second =
        gdtest::runHost("--null-renderer --writable " + writable() + " --script " + tmp.file("look.txt"));
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_NE(second.out.find("settings: music off, sound on, language fr, \"Languages\" reads \"Langues\""),
              std::string::npos)
        << second.out;
    const HostRun state = gdtest::runHost("--writable " + writable() + " --player-state");
    ASSERT_EQ(state.code, 0) << state.out;
    EXPECT_NE(state.out.find("settings: music off, sound on, language 2\n"), std::string::npos) << state.out;
}

// Folders named relative to the working folder: every file the preload and the title read is found
// again from the path the file layer resolved it to (a sound's cache key was read as a name once more).
TEST_F(GameBoot, RelativeAssetAndWritableFoldersReadEveryFile) {
    copyAssets();
    const HostRun r = gdtest::runHost("--null-renderer --frames 120 --assets assets --writable save",
                                      "cd '" + tmp.path() + "' && GLIMMERDEEP_NO_JVM=1");
    ASSERT_EQ(r.code, 0) << r.out;
    expectBoot(r.out);
    EXPECT_EQ(r.out.find("[E]"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(tmp.path() + "save/UserDefault.txt"));
}

TEST_F(GameBoot, WithThePlatformSdkTheStepsReachItInTheirOrder) {
    // The desktop stand-in in the embedded JVM (which handles its own signals and keeps memory until exit).
    const HostRun r = gdtest::runHost("--null-renderer --frames 120 --writable " + writable(),
                                      "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1");
    ASSERT_EQ(r.code, 0) << r.out;
    if (r.out.find("platform SDK: none") != std::string::npos)
        FAIL() << "the host started no platform SDK:\n" << r.out;
    expectBoot(r.out);
    // Step 0: the energy notification of the recall system, then the behaviour analysis's start event.
    const size_t step0 = r.out.find("preload: step 0 ");
    const size_t notice = r.out.find("[sdk] notification \"PowerMessage\" in 2592000 s", step0);
    const size_t event = r.out.find("[sdk] event AppStartEach", step0);
    EXPECT_NE(notice, std::string::npos) << r.out;
    EXPECT_NE(event, std::string::npos) << r.out;
    EXPECT_LT(notice, event);
    EXPECT_LT(event, r.out.find("preload: step 1 "));
}

TEST_F(GameBoot, AReturningPlayerKeepsTheFirstRunMarkAsItWas) {
    fs::create_directories(writable());
    std::ofstream(writable() + "/UserDefault.txt") << "# settings v1\nb\tIsNewPlayer\t0\ni\tgold\t321\n";
    const HostRun r = boot();
    ASSERT_EQ(r.code, 0) << r.out;
    expectBoot(r.out);
    auto saved = settings(writable() + "/UserDefault.txt");
    EXPECT_EQ(saved.count("IsNewPlayerT"), 0u);
    EXPECT_EQ(saved["IsNewPlayer"], "b:0");
}

TEST_F(GameBoot, EachDataFileMissingOrDamagedIsReportedAndTheTitleStillComes) {
    const std::string assets = copyAssets();
    // The error line each case gives ("": none). The files marked `once` also say so for an empty file,
    // each time in exactly one line naming the file.
    const struct {
        const char* name;
        const char* missing;
        const char* damaged;
        bool once;
    } files[] = {
        {"gamedata.bin", "LoadFile :gamedata.bin Failed!", "LoadFile :gamedata.bin Failed!", false},
        {"Scene/questvar.bin", "LoadFile :Scene/questvar.bin Failed!", "LoadFile :Scene/questvar.bin Failed!", false},
        {"Scene/flyer.bin", "LoadFile :Scene/flyer.bin Failed!", "Scene/flyer.bin: damaged", true},
        {"Scene/scene.config", "LoadFile :Scene/scene.config Failed!", "LoadFile :Scene/scene.config Failed!", true},
        {"Scene/music.bin", "Scene/music.bin cannot be read", "Scene/music.bin is truncated or corrupt", false},
        {"ParticleEx/particle.bin", "LoadFile :ParticleEx/particle.bin Failed!", "ParticleEx/particle.bin: damaged",
         true},
        {"gameaction.bin", "LoadFile :gameaction.bin Failed!", "LoadFile :gameaction.bin Failed!", false},
        {"bubbles.plist", "cannot read \"bubbles.plist\"", "\"bubbles.plist\" is not a sprite sheet", false},
        {"resourceConfig.json", "LoadFile :resourceConfig.json Failed!", "LoadFile :resourceConfig.json Failed!", true},
        {"ANIMATION/title.actor", "LoadFile :ANIMATION/title.actor Failed!", "LoadFile :ANIMATION/title.actor Failed!",
         true},
        {"img/loading_cover.jpg", "cannot read \"img/loading_cover.jpg\"", "", false},
        {"UI/uiform.bin", "LoadFile :UI/uiform.bin Failed!", "[E] UI/uiform.bin: ", false},
        {"UI/uicontrol.bin", "LoadFile :UI/uicontrol.bin Failed!", "[E] UI/uicontrol.bin: ", false},
        {"teachData.bin", "LoadFile :teachData.bin Failed!", "LoadFile :teachData.bin Failed!", false},
    };
    enum Case { Missing, Damaged, Empty };
    for (const auto& f : files) {
        const std::string path = assets + "/" + f.name;
        const std::string keep = path + ".keep";
        fs::rename(path, keep);
        for (const Case c : {Missing, Damaged, Empty}) {
            if (c == Empty && !f.once) continue;
            SCOPED_TRACE(std::string(f.name) + (c == Damaged ? " damaged" : c == Empty ? " empty" : " missing"));
            if (c == Damaged) {
                // The first half of the file, then garbage.
                std::ifstream in(keep, std::ios::binary);
                std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                bytes.resize(bytes.size() / 2);
                bytes += std::string(7, '\xff');
                std::ofstream(path, std::ios::binary) << bytes;
            } else if (c == Empty) {
                std::ofstream(path, std::ios::binary).flush();
            }
            fs::remove_all(writable());
            const HostRun r = boot("--assets " + assets);
            EXPECT_EQ(r.code, 0) << r.out;
            expectBoot(r.out);
            const std::string message = c == Damaged ? f.damaged : f.missing;
            if (message.empty())
                EXPECT_EQ(r.out.find("[E]"), std::string::npos) << r.out;
            else
                EXPECT_NE(r.out.find(message), std::string::npos) << r.out;
            if (f.once) {
                size_t lines = 0;
                for (size_t at = r.out.find(f.name); at != std::string::npos; at = r.out.find(f.name, at + 1))
                    lines += r.out.compare(r.out.rfind('\n', at) + 1, 3, "[E]") == 0;
                EXPECT_EQ(lines, 1u) << r.out;
            }
            if (c != Missing) fs::remove(path);
        }
        fs::rename(keep, path);
    }
}

TEST_F(GameBoot, AKillInTheMiddleOfThePreloadLosesNoSavedProgress) {
    // A returning player's save, then a start killed while the preload runs (at the display's pace its
    // steps take from 0.5 s to 1.5 s after the start).
    fs::create_directories(writable());
    const std::string save = writable() + "/UserDefault.txt";
    std::ofstream(save) << "# settings v1\nb\tIsNewPlayer\t0\ni\tGold\t4321\ni\tNowSaveStarNum\t17\n"
                           "s\tRoadLevelGiftLevelNumber\t4,9,15,\n";
    for (int delayMs : {700, 950, 1200}) {
        SCOPED_TRACE(delayMs);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("GLIMMERDEEP_NO_JVM", "1", 1);
            const std::string w = writable();
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execl(gdtest::hostProgram().c_str(), "glimmerdeep", "--null-renderer", "--realtime", "--frames",
                  "600", "--writable", w.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the host ended before it was killed";
        auto saved = settings(save);
        EXPECT_EQ(saved["IsNewPlayer"], "b:0");
        EXPECT_EQ(saved["Gold"], "i:4321");
        EXPECT_EQ(saved["NowSaveStarNum"], "i:17");
        EXPECT_EQ(saved["RoadLevelGiftLevelNumber"], "s:4,9,15,");
    }
    // And the next start runs through.
    const HostRun r = boot();
    ASSERT_EQ(r.code, 0) << r.out;
    expectBoot(r.out);
    EXPECT_EQ(settings(save)["Gold"], "i:4321");
}

TEST_F(GameBoot, TheHeadlessScreenshotsShowTheCoverThenTheTitle) {
    const std::string shots = tmp.path() + "shots";
    const HostRun r = gdtest::runHost("--headless --frames 120 --writable " + writable() +
                                      " --screenshot at=PreloadScene,CoverScene --screenshot-dir " + shots);
    ASSERT_EQ(r.code, 0) << r.out;
    engine::Image cover;
    ASSERT_TRUE(cover.initWithImageFile(shots + "/PreloadScene.png")) << r.out;
    ASSERT_EQ(cover.getWidth(), 480);
    // The cover picture: the six pieces across the middle (design y 640 of 1280 is row 427 of 854,
    // x 135 + 90 i of 720 is 2/3 of that), red first and violet last.
    auto pixel = [](const engine::Image& img, int x, int y) {
        const uint8_t* p = img.getData().data() + (size_t(y) * size_t(img.getWidth()) + size_t(x)) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> red = pixel(cover, 90, 427), violet = pixel(cover, 390, 427);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 110);
    EXPECT_GT(violet[2], 180);
    EXPECT_LT(violet[1], 120);
    engine::Image title;
    ASSERT_TRUE(title.initWithImageFile(shots + "/CoverScene.png")) << r.out;
    EXPECT_EQ(title.getWidth(), 480);
}

TEST_F(GameBoot, TheGameIsTheDefaultAndGoesToTheBackgroundAndBack) {
    const HostRun help = gdtest::runHost("--help");
    EXPECT_NE(help.out.find("Runs the game: the preload, then the title."), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--demo-scene"), std::string::npos) << help.out;
    std::ofstream(tmp.file("script.txt")) << "100 background\n105 foreground\n110 quit\n";
    const HostRun r = boot("--script " + tmp.file("script.txt"));
    ASSERT_EQ(r.code, 0) << r.out;
    const size_t title = r.out.find("scene: CoverScene");
    const size_t hidden = r.out.find("GameApplication: entered the background");
    const size_t back = r.out.find("GameApplication: back in the foreground");
    ASSERT_NE(title, std::string::npos) << r.out;
    ASSERT_NE(hidden, std::string::npos) << r.out;
    ASSERT_NE(back, std::string::npos) << r.out;
    EXPECT_LT(title, hidden);
    EXPECT_LT(hidden, back);
    EXPECT_NE(r.out.find("ran 110 frames"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// A new player's first level under the real HUD: the script of host/scripts/tutorial.txt plays teach 3
// (the swap guide, then the cell guide) to its end, and the frames of the steps are written.
TEST_F(GameBoot, TheFirstTutorialPlaysFromItsScript) {
    const std::string shots = tmp.path() + "shots";
    fs::create_directories(shots);
    const HostRun r = gdtest::runHost("--frames 560 --writable " + writable() + " --script " + std::string(GD_SOURCE_DIR) +
                                      "/host/scripts/tutorial.txt --screenshot every=20 --screenshot-dir " + shots);
    ASSERT_EQ(r.code, 0) << r.out;
    const size_t level = r.out.find("scene: GameScene");
    const size_t swapStep = r.out.find("teach 3: step 0 (type 8)");
    const size_t cellStep = r.out.find("teach 3: step 1 (type 7)");
    const size_t ended = r.out.find("teach 3: ended");
    ASSERT_NE(level, std::string::npos) << r.out;
    ASSERT_NE(swapStep, std::string::npos) << r.out;
    ASSERT_NE(cellStep, std::string::npos) << r.out;
    ASSERT_NE(ended, std::string::npos) << r.out;
    EXPECT_LT(level, swapStep);
    EXPECT_LT(swapStep, cellStep);
    EXPECT_LT(cellStep, ended);
    EXPECT_EQ(r.out.find("[E]"), std::string::npos) << r.out;
    for (const char* f : {"frame_000400.png", "frame_000460.png", "frame_000520.png"})
        EXPECT_TRUE(fs::exists(shots + "/" + f)) << f;
}

}  // namespace
