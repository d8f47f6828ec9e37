// A bot plays the plain demo levels and the levels with special pieces headless from fixed seeds until
// the level is won or out of moves. Each game is pinned by a golden trace (every move with its frame, score and moves left, the result and
// the final board) under tests/game/golden/; replaying the touch script the bot recorded reproduces the
// trace exactly. GD_UPDATE_GOLDEN=1 rewrites the golden files.
#include <cstdio>
#include <fstream>

#include "board_fixture.h"

namespace boardtest {
namespace {

const char* resultName(LevelController::Result r) {
    switch (r) {
        case LevelController::Result::Won: return "won";
        case LevelController::Result::OutOfMoves: return "out of moves";
        case LevelController::Result::FailedByShuffle: return "failed by shuffle";
        default: return "still playing";
    }
}

struct Touch {
    long frame;
    std::string what;  // "down", "move", "up"
    float x, y;
};

// The move the bot makes: the swap with the biggest group, combinations of specials first, the first
// such pair in cell order (neighbour right, then above).
bool chooseMove(Board& b, BoxSprite*& from, BoxSprite*& to) {
    int best = 0;
    from = to = nullptr;
    for (int i = 0; i < 81; ++i) {
        BoxSprite* p = b.getCandy(i / 9, i % 9);
        if (!p) continue;
        for (int d = 0; d < 2; ++d) {
            const int r = p->row + (d == 1 ? 1 : 0), c = p->col + (d == 0 ? 1 : 0);
            if (!Board::inBoard(r, c)) continue;
            BoxSprite* q = b.getCandy(r, c);
            if (!q) continue;
            const int kind = b.canSwapCandy(p, q);
            if (kind <= 0) continue;
            const int value = kind >= 3 ? 100 + kind : static_cast<int>(b.matchList.size());
            if (value > best) {
                best = value;
                from = p;
                to = q;
            }
        }
    }
    return from != nullptr;
}

class BoardBotTest : public BoardTest {
protected:
    static constexpr long kMaxFrames = 60L * 60 * 20;  // 20 minutes of play

    void startDemo(int number, uint32_t seed) {
        level = std::make_unique<LevelController>(number, scene, &presenter);
        ASSERT_TRUE(level->isValid());
        level->setRunSeed(seed);
        level->startLevel();
        frame = 0;
    }

    void step() {
        ++frame;
        tick();
    }

    bool ready() {
        return level->isUpdateRunning() && level->isSettled && !level->isWaiting &&
               level->result() == LevelController::Result::Playing && board().getBoardState() == 0 &&
               !board().isTriggering() && board().removingPieces.empty();
    }

    void inject(const Touch& t) {
        engine::EventDispatcher* d = engine::Director::getInstance().getEventDispatcher();
        const engine::Vec2 p(t.x, t.y);
        if (t.what == "down") d->touchBegan(0, p);
        else if (t.what == "move") d->touchMoved(0, p);
        else d->touchEnded(0, p);
    }

    void noteMove(int r1, int c1, int r2, int c2) {
        moveLines.push_back("move " + std::to_string(moveLines.size() + 1) + " frame " + std::to_string(frame) + " (" +
                            std::to_string(r1) + "," + std::to_string(c1) + ")->(" + std::to_string(r2) + "," +
                            std::to_string(c2) + ")");
    }

    std::string trace(int number, uint32_t seed) {
        std::string s = "level " + std::to_string(number) + " run seed " + std::to_string(seed) + "\n";
        for (const std::string& m : moveLines) s += m + "\n";
        s += "result " + std::string(resultName(level->result())) + " after " + std::to_string(level->movesMade) +
             " moves, score " + std::to_string(level->score) + ", stars " + std::to_string(level->stars) +
             ", moves left " + std::to_string(level->movesLeft) + "\n";
        for (const LevelTarget& t : level->targets)
            s += "target " + std::to_string(t.type) + " " + std::to_string(t.collected) + "/" + std::to_string(t.required) + "\n";
        s += "score steps";
        for (const std::string& e : presenter.only("score ")) s += " " + e.substr(6);
        s += "\nboard\n" + boardText(board());
        return s;
    }

    // Plays until the level ends; returns the touch script the bot used.
    std::vector<Touch> play() {
        std::vector<Touch> script;
        while (frame < kMaxFrames && level->result() == LevelController::Result::Playing) {
            step();
            if (!ready()) continue;
            BoxSprite *a = nullptr, *b = nullptr;
            if (!chooseMove(board(), a, b)) continue;
            const engine::Vec2 pa = board().convertToWorldSpace(cellCenter(a->row, a->col));
            const engine::Vec2 pb = board().convertToWorldSpace(cellCenter(b->row, b->col));
            noteMove(a->row, a->col, b->row, b->col);
            // The touches go in before the next frames: down, move onto the neighbour, up.
            const Touch t[3] = {{frame + 1, "down", pa.x, pa.y}, {frame + 2, "move", pb.x, pb.y}, {frame + 3, "up", pb.x, pb.y}};
            for (const Touch& x : t) {
                inject(x);
                script.push_back(x);
                step();
            }
        }
        return script;
    }

    // Replays a touch script from the start of a fresh run.
    void replay(const std::vector<Touch>& script) {
        size_t next = 0;
        moveLines.clear();
        while (frame < kMaxFrames && level->result() == LevelController::Result::Playing) {
            while (next < script.size() && script[next].frame == frame + 1) {
                if (script[next].what == "down") {
                    // The move the touch begins, for the trace.
                    const engine::Vec2 pa = board().convertToNodeSpace(engine::Vec2(script[next].x, script[next].y));
                    const engine::Vec2 pb = board().convertToNodeSpace(engine::Vec2(script[next + 1].x, script[next + 1].y));
                    noteMove(int(pa.y) / 76, int(pa.x) / 76, int(pb.y) / 76, int(pb.x) / 76);
                }
                inject(script[next++]);
            }
            step();
        }
    }

    static std::string scriptText(const std::vector<Touch>& script) {
        std::string s = "# touch script of the bot (host script format: frame, finger 0, design point)\n";
        char line[96];
        for (const Touch& t : script) {
            std::snprintf(line, sizeof line, "%ld %s 0 %.2f %.2f\n", t.frame, t.what.c_str(), t.x, t.y);
            s += line;
        }
        return s;
    }

    void checkGolden(const std::string& name, const std::string& actual) {
        const std::string path = std::string(GD_SOURCE_DIR) + "/tests/game/golden/" + name;
        if (std::getenv("GD_UPDATE_GOLDEN")) {
            std::ofstream(path, std::ios::binary) << actual;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << "no golden file " << path << " (GD_UPDATE_GOLDEN=1 writes it)";
        const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(actual, expected) << name;
    }

    long frame = 0;
    std::vector<std::string> moveLines;
};

class BoardBotLevels : public BoardBotTest, public ::testing::WithParamInterface<int> {};

TEST_P(BoardBotLevels, PlaysToTheEndAndMatchesItsGoldenTraceAndItsReplay) {
    const int number = GetParam();
    const uint32_t seed = 1000u + uint32_t(number);
    startDemo(number, seed);
    const std::vector<Touch> script = play();
    ASSERT_NE(level->result(), LevelController::Result::Playing) << "the level did not end";
    EXPECT_GT(level->movesMade, 0);
    if (level->result() == LevelController::Result::Won) {
        EXPECT_TRUE(level->isGoalAttainment());
        EXPECT_EQ(presenter.only("win").size(), 1u);
    } else {
        EXPECT_EQ(level->result(), LevelController::Result::OutOfMoves);
        EXPECT_EQ(level->movesLeft, 0);
    }
    EXPECT_EQ(level->stars, level->starsForScore(level->score));
    const std::string played = trace(number, seed);
    checkGolden("board_level_" + std::to_string(number) + ".txt", played);
    checkGolden("board_level_" + std::to_string(number) + ".script", scriptText(script));

    // The same seed and the recorded touches give the same game, frame for frame.
    level.reset();
    presenter = RecordingPresenter();
    startDemo(number, seed);
    replay(script);
    EXPECT_EQ(trace(number, seed), played);
}

INSTANTIATE_TEST_SUITE_P(PlainDemoLevels, BoardBotLevels, ::testing::Values(1, 2, 3, 4, 5));
// Levels with special pieces and pairs of them to swap: every combination goes off.
INSTANTIATE_TEST_SUITE_P(SpecialDemoLevels, BoardBotLevels, ::testing::Values(13, 21, 22, 23));

}  // namespace
}  // namespace boardtest
