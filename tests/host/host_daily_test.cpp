// The daily forms in the host on the save of its writable folder: --show-form "qiandao" with a script that
// collects today's reward (tapping twice), --player-state showing the goods once, a second start the same
// day with nothing due, and --show-form "daily_task" with today's tasks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

TEST(HostDaily, ASignInCollectedByAScriptIsSavedOnce) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string common = "--null-renderer --writable " + tmp.path() + "w ";
    // The collect button of "qiandao" (design points, y up), tapped twice.
    std::ofstream(tmp.file("collect.txt")) << "45 tap 360 225\n50 tap 360 225\n90 quit\n";
    const gdtest::HostRun run = gdtest::runHost(common + "--show-form qiandao --script " + tmp.file("collect.txt"));
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("daily forms: 7-day sign-in 0/7, today's reward due"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[E]"), std::string::npos) << run.out;

    const gdtest::HostRun state = gdtest::runHost(common + "--player-state");
    ASSERT_EQ(state.code, 0) << state.out;
    EXPECT_NE(state.out.find("coins: 100\n"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("7-day sign-in: 1/7 collected, today's reward collected"), std::string::npos) << state.out;

    // The same day again: no button, the same taps collect nothing.
    const gdtest::HostRun again = gdtest::runHost(common + "--show-form qiandao --script " + tmp.file("collect.txt"));
    ASSERT_EQ(again.code, 0) << again.out;
    EXPECT_NE(again.out.find("daily forms: 7-day sign-in 1/7, nothing due today"), std::string::npos) << again.out;
    EXPECT_NE(gdtest::runHost(common + "--player-state").out.find("coins: 100\n"), std::string::npos);

    const gdtest::HostRun tasks = gdtest::runHost(common + "--show-form daily_task --frames 30");
    ASSERT_EQ(tasks.code, 0) << tasks.out;
    for (const char* g : {"daily forms: task 0 ", "daily forms: task 1 ", "daily forms: task 2 "})
        EXPECT_NE(tasks.out.find(g), std::string::npos) << tasks.out;
    EXPECT_NE(tasks.out.find("form \"daily_task\""), std::string::npos) << tasks.out;
    EXPECT_EQ(tasks.out.find("[E]"), std::string::npos) << tasks.out;
}

// Through the game's own start-up: the preload loads the run, the script opens "qiandao" over the title
// and collects; the save holds the day's coins once.
TEST(HostDaily, TheGameOpensTheSignInFormAndItsCollectionIsSaved) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string env = "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1";
    const std::string common = "--null-renderer --writable " + tmp.path() + "w ";
    std::ofstream(tmp.file("game.txt")) << "150 form qiandao\n200 tap 360 225\n205 tap 360 225\n240 quit\n";
    const gdtest::HostRun run = gdtest::runHost(common + "--script " + tmp.file("game.txt"), env);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("form: qiandao open"), std::string::npos) << run.out;
    const gdtest::HostRun state = gdtest::runHost(common + "--player-state", env);
    EXPECT_NE(state.out.find("coins: 100\n"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("7-day sign-in: 1/7 collected, today's reward collected"), std::string::npos) << state.out;
}

}  // namespace
