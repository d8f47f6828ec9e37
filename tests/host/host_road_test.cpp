// The main road as the real program plays it on the demo content: the scripts content/scripts/main_road_*
// from the demo saves at levels 10 and 12, headless with the form trace and a screenshot at every form change. The
// printed scene and form changes are compared with the expected road, and each form's screenshot is
// probed at a few points.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

// The scene and top-form lines of a run, without their frame numbers ("scene: X", "top form: Y").
std::vector<std::string> road(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        const size_t b = l.find("] ");
        if (l.rfind("[frame ", 0) != 0 || b == std::string::npos) continue;
        const std::string what = l.substr(b + 2);
        if (what.rfind("scene: ", 0) == 0 || what.rfind("top form: ", 0) == 0) lines.push_back(what);
    }
    return lines;
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\n";
    return s;
}

// A pixel of a screenshot at design point (x, y from the top) of the 720-wide design on 480 x 854.
std::vector<int> pixel(const engine::Image& img, int designX, int designYFromTop) {
    const int x = designX * 2 / 3, y = designYFromTop * 2 / 3;
    const uint8_t* p = img.getData().data() + (size_t(y) * size_t(img.getWidth()) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

struct Probe {
    int x, y;                 // design point, y from the top
    int channel;              // 0 red, 1 green, 2 blue: the strongest channel there (-1: any)
    int minSum = 0, maxSum = 3 * 255;  // bounds of red + green + blue there (lit or under a mask)
};

struct Shot {
    std::string file;         // form_NNN_NAME.png
    std::vector<Probe> probes;
};

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    }
    gdtest::HostRun play(const std::string& save, const std::string& script) {
        return gdtest::runHost("--headless --writable " + tmp.path() + "w --demo-save " + save + " --script " +
                                   std::string(GD_SOURCE_DIR) + "/content/scripts/" + script +
                                   " --trace-forms --screenshot at=forms --screenshot-dir " + shots(),
                               "GLIMMERDEEP_NO_JVM=1 ASAN_OPTIONS=detect_leaks=0");
    }
    std::string shots() const { return tmp.path() + "shots"; }
    void probe(const std::vector<Shot>& expected, const std::string& out) {
        for (const Shot& s : expected) {
            SCOPED_TRACE(s.file);
            engine::Image img;
            ASSERT_TRUE(img.initWithImageFile(shots() + "/" + s.file)) << out;
            ASSERT_EQ(img.getWidth(), 480);
            for (const Probe& p : s.probes) {
                const std::vector<int> c = pixel(img, p.x, p.y);
                SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y << ": " << c[0] << " " << c[1] << " " << c[2]);
                for (int k = 0; k < 3; ++k) {
                    if (p.channel >= 0 && k != p.channel) {
                        EXPECT_GT(c[p.channel], c[k]);
                    }
                }
                EXPECT_GE(c[0] + c[1] + c[2], p.minSum);
                EXPECT_LE(c[0] + c[1] + c[2], p.maxSum);
            }
        }
    }
    gdtest::TempDir tmp;
};

// Into the level from the title: the home screen's entry (the daily coins; from level 12 the sign-in),
// the level's button, its pre-level form, the level's goals and the level HUD.
std::vector<std::string> intoTheLevel(bool signIn) {
    std::vector<std::string> r = {"scene: PreloadScene", "scene: CoverScene",  "top form: cover",
                                  "scene: LoadingScene", "top form: zhuanchang", "scene: MainScene",
                                  "top form: mail_get",  "top form: map_b"};
    if (signIn) r.insert(r.end(), {"top form: qiandao", "top form: mail_get", "top form: qiandao", "top form: map_b"});
    r.insert(r.end(), {"top form: standby_b", "scene: GameScene", "top form: goal", "top form: battleui_b"});
    return r;
}

// The home screen: the world map's grass beside and under its buttons, the top bar's dark panel; the
// level HUD: its dark top panel and booster bar.
const Probe kGrass1{660, 900, 1}, kGrass2{60, 1000, 1}, kTopBar{20, 40, 2}, kBoosterBar{360, 1265, 2};

TEST_F(MainRoad, TheLossScriptPlaysItsRoad) {
    const gdtest::HostRun r = play("level12", "main_road_loss.txt");
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<std::string> expected = intoTheLevel(true);
    // Out of moves: one revive, out of moves again, given up, the failed form, back to the map.
    expected.insert(expected.end(), {"top form: more_5", "top form: battleui_b", "top form: more_5",
                                     "top form: battleui_b", "top form: retry_1", "scene: LoadingScene",
                                     "top form: zhuanchang", "scene: MainScene", "top form: map_b"});
    EXPECT_EQ(join(road(r.out)), join(expected)) << r.out;
    EXPECT_NE(r.out.find("home: the entry sequence has ended; touch on"), std::string::npos) << r.out;
    probe({{"form_004_map_b.png", {kGrass1, kGrass2, kTopBar}},
           {"form_008_map_b.png", {kGrass1, kGrass2, kTopBar}},
           {"form_011_battleui_b.png", {kTopBar, kBoosterBar}},
           {"form_018_map_b.png", {kGrass1, kGrass2, kTopBar}}},
          r.out);
}

// The cross booster's tutorial of level 10 (the cross's button, the cell it aims at, the aiming form's
// use button): the tutorial's mask dims the board and the colour booster's button while the cross's
// button shows through its hole; then the piece to aim at shows lit through the next step's hole (its
// own colour, or the aiming form's mark should that open on it: the mark takes a random piece) beside
// the first step's leaving text frame; after the use the cross strikes the aimed cell, the board lit.
const Probe kRockMasked{360, 840, -1, 0, 250}, kRockLit{360, 840, -1, 300},
    kColourButtonMasked{228, 1160, 2, 0, 300}, kCrossButton{138, 1180, 0, 250},
    kAimedPieceInHole{345, 668, -1, 300}, kFirstStepFrame{360, 810, 0, 450}, kCrossStrike{360, 650, 0, 350};

TEST_F(MainRoad, TheWinScriptPlaysItsRoad) {
    const gdtest::HostRun r = play("level10", "main_road_win.txt");
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<std::string> expected = intoTheLevel(false);
    // The cross's aiming form, opened from the tutorial and closed by its use; won: the won form's next
    // button, back to the map, which unlocks the next level and opens its pre-level form.
    expected.insert(expected.end(), {"top form: item_use", "top form: battleui_b", "top form: win_b",
                                     "scene: LoadingScene", "top form: zhuanchang", "scene: MainScene",
                                     "top form: map_b", "top form: standby_b"});
    EXPECT_EQ(join(road(r.out)), join(expected)) << r.out;
    // The tutorial's three steps in order, then the bot's play to the win.
    size_t at = 0;
    for (const char* line : {"teach 6: step 0 (type 6)", "press: or25 of battleui_b", "teach 6: step 1 (type 7)",
                             "teach 6: step 2 (type 6)", "press: bt2 of item_use", "teach 6: ended", "bot: on",
                             "top form: win_b"}) {
        const size_t next = r.out.find(line, at);
        ASSERT_NE(next, std::string::npos) << line << "\n" << r.out;
        at = next;
    }
    EXPECT_EQ(r.out.find("[E]"), std::string::npos) << r.out;
    probe({{"form_004_map_b.png", {kGrass1, kGrass2, kTopBar}},
           {"form_007_battleui_b.png", {kTopBar, kBoosterBar, kRockMasked, kColourButtonMasked, kCrossButton}},
           {"form_008_item_use.png", {kAimedPieceInHole, kFirstStepFrame, kRockMasked}},
           {"form_009_battleui_b.png", {kTopBar, kBoosterBar, kCrossStrike, kRockLit}},
           {"form_012_map_b.png", {kGrass1, kGrass2, kTopBar}}},
          r.out);
}

// The older won form "new_win" over a running level (no screen opens it; the script does), drawn before
// its fireworks start: the one-star victory animation and the three star sub-animations at their holders.
TEST(OlderWinFormPixels, TheVictoryAndItsStarRowShowOverTheLevel) {
    gdtest::TempDir tmp;
    const gdtest::HostRun r = gdtest::runHost(
        "--headless --show-level 5 --writable " + tmp.path() + "w --frames 170 --script " +
            std::string(GD_SOURCE_DIR) + "/host/scripts/new_win.txt --screenshot at=last --screenshot-dir " +
            tmp.path() + "shots",
        "GLIMMERDEEP_NO_JVM=1 ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_NE(r.out.find("form: new_win open"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[E]"), std::string::npos) << r.out;
    engine::Image img;
    ASSERT_TRUE(img.initWithImageFile(tmp.path() + "shots/last.png")) << r.out;
    ASSERT_EQ(img.getWidth(), 480);
    auto yellow = [](const std::vector<int>& c) { return c[0] > 150 && c[1] > 120 && c[2] < c[1] - 60; };
    auto cyan = [](const std::vector<int>& c) { return c[2] > 150 && c[1] > 120 && c[0] < c[2] - 60; };
    const std::vector<int> victory = pixel(img, 258, 357), star = pixel(img, 200, 429), gem = pixel(img, 420, 429);
    EXPECT_TRUE(yellow(victory)) << victory[0] << " " << victory[1] << " " << victory[2];
    EXPECT_TRUE(yellow(star)) << star[0] << " " << star[1] << " " << star[2];
    EXPECT_TRUE(cyan(gem)) << gem[0] << " " << gem[1] << " " << gem[2];
}

}  // namespace
