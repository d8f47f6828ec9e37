// A bot plays the plain demo levels, the levels with special pieces and the obstacle levels headless from fixed seeds until
// the level is won or out of moves. Each game is pinned by a golden trace (every move with its frame, score and moves left, the result and
// the final board) under tests/game/golden/; replaying the touch script the bot recorded reproduces the
// trace exactly. GD_UPDATE_GOLDEN=1 rewrites the golden files.
#include <cstdio>
#include <fstream>
#include <map>

#include "board_fixture.h"

namespace boardtest {
namespace {

const char* resultName(LevelController::Result r) {
    switch (r) {
        case LevelController::Result::Won: return "won";
        case LevelController::Result::OutOfMoves: return "out of moves";
        case LevelController::Result::FailedByShuffle: return "failed by shuffle";
        case LevelController::Result::FailedByElf: return "failed by elf";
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
    } else if (level->result() == LevelController::Result::FailedByElf) {
        // An elf left the board: the level is lost once, moves or not.
        EXPECT_EQ(presenter.only("failed-by-elf").size(), 1u);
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
// Levels of the obstacle families: blocks and covers, treasure and exits, ice and rock, infection,
// crown and honey, masks and sticks, and each floor kind (board, gold, honey, dyeing, collect).
INSTANTIATE_TEST_SUITE_P(ObstacleDemoLevels, BoardBotLevels, ::testing::Values(6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 18, 26, 27, 28));
// Levels of the kinds that move on their own: a conveyor loop, elves, charge boxes, add-moves pieces,
// butterflies and all of them at once (and the older elf level).
INSTANTIATE_TEST_SUITE_P(MovingDemoLevels, BoardBotLevels, ::testing::Values(15, 34, 35, 36, 37, 38, 39));

// The board's invariants at every rest of a bot's game: every existing cell holds exactly one piece,
// which stands on its cell centre in its board's piece layer; every piece node of a layer is in that
// layer's array (no stray node left behind by a removal), and every node of an array stands in its
// layer; the game ends won, out of moves or lost to an elf.
struct InvariantRun {
    int level;
    uint32_t seed;
};

class BoardInvariants : public BoardBotTest, public ::testing::WithParamInterface<InvariantRun> {
protected:
    // The first broken invariant of a board at rest, or "".
    std::string brokenInvariant(Board& b) {
        std::map<BoxSprite*, int> seen;
        int onCell[81] = {};
        for (BoxSprite* p : b.candies) {
            if (++seen[p] > 1) return "piece listed twice on " + cellName(p);
            if (!Board::inBoard(p->row, p->col)) return "piece outside the board";
            if (b.cell(p->row, p->col).isHole) return "piece on a hole at " + cellName(p);
            if (++onCell[p->row * 9 + p->col] > 1) return "two pieces on " + cellName(p);
            if (p->getParent() != b.candyLayer) return "piece outside its layer on " + cellName(p);
            // A landing bounce or a ripple may still run at rest; such a piece is checked when it ends.
            if (p->getNumberOfRunningActions() > 0) moving.emplace_back(p);
            else if (p->getPosition() != cellCenter(p->row, p->col)) return offCentre(p);
            if (p->state != PIECE_IDLE) return "busy piece at rest on " + cellName(p);
        }
        // An empty cell is left only below a piece that cannot fall (a block, a covered piece) or a
        // closed edge: the cells that feed it, walked upstream, reach such a piece or edge before a
        // piece that falls or a spawn cell.
        for (int i = 0; i < 81; ++i) {
            const CellInfo* c = &b.cells[static_cast<size_t>(i)];
            if (c->isHole || onCell[i] != 0) continue;
            const std::string empty = "empty cell " + std::to_string(i / 9) + "," + std::to_string(i % 9);
            for (int steps = 0; c && steps < 81; ++steps) {
                if (BoxSprite* p = b.getCandy(c->row, c->col)) {
                    if (p->isMovable() && c->isMovable()) return empty + " under a piece that falls";
                    break;
                }
                if (c->isSignpostStart) return empty + " below an empty spawn cell";
                if (!c->pathPrev || c->pathPrev == c || c->pathPrev->isHole) break;
                // A no-exchange stick on the edge between them: nothing falls across it.
                if (!level->c1CanToC2(c->pathPrev, c)) break;
                c = c->pathPrev;
            }
        }
        const struct {
            engine::Node* layer;
            const engine::RefVector<BoxSprite>* array;
            const char* name;
        } layers[3] = {{b.candyLayer, &b.candies, "piece"}, {b.bottomLayer, &b.bottoms, "floor"}, {b.topLayer, &b.tops, "cover"}};
        for (const auto& l : layers) {
            for (engine::Node* n : l.layer->getChildren()) {
                auto* p = dynamic_cast<BoxSprite*>(n);
                if (p && !l.array->contains(p)) return std::string("stray ") + l.name + " node on " + cellName(p);
            }
            for (BoxSprite* p : *l.array)
                if (p->getParent() != l.layer) return std::string(l.name) + " node outside its layer on " + cellName(p);
        }
        return "";
    }
    // The pieces that were moving at a rest, once their moves are over: each stands on its centre.
    std::string movedOffCentre() {
        for (size_t i = 0; i < moving.size();) {
            BoxSprite* p = moving[i].get();
            if (p->getNumberOfRunningActions() > 0 && p->state == PIECE_IDLE) {
                ++i;
                continue;
            }
            if (p->state == PIECE_IDLE && !p->destroyed && p->getPosition() != cellCenter(p->row, p->col))
                return offCentre(p);
            moving.erase(moving.begin() + long(i));
        }
        return "";
    }
    static std::string offCentre(const BoxSprite* p) {
        return "piece off its centre on " + cellName(p) + " at " + std::to_string(p->getPosition().x) + "," +
               std::to_string(p->getPosition().y);
    }
    static std::string cellName(const BoxSprite* p) {
        return std::to_string(p->row) + "," + std::to_string(p->col) + " (kind " + std::to_string(p->type) + ")";
    }

    std::vector<engine::RefPtr<BoxSprite>> moving;
};

TEST_P(BoardInvariants, HoldAtEveryRestUntilTheLevelEnds) {
    const InvariantRun run = GetParam();
    startDemo(run.level, run.seed);
    int rests = 0;
    while (frame < kMaxFrames && level->result() == LevelController::Result::Playing) {
        step();
        const std::string moved = movedOffCentre();
        ASSERT_EQ(moved, "") << "level " << run.level << " seed " << run.seed << " frame " << frame;
        if (!ready()) continue;
        ++rests;
        const std::string broken = brokenInvariant(board());
        ASSERT_EQ(broken, "") << "level " << run.level << " seed " << run.seed << " frame " << frame << "\n"
                              << boardText(board());
        BoxSprite *a = nullptr, *b = nullptr;
        if (!chooseMove(board(), a, b)) continue;
        drag(a->row, a->col, b->row, b->col);
        frame += 2;
    }
    EXPECT_GT(rests, 0);
    const LevelController::Result r = level->result();
    EXPECT_TRUE(r == LevelController::Result::Won || r == LevelController::Result::OutOfMoves ||
                r == LevelController::Result::FailedByElf)
        << "level " << run.level << " seed " << run.seed << ": " << resultName(r);
}

std::vector<InvariantRun> everyDemoLevel() {
    std::vector<InvariantRun> runs;
    for (int n = 1; n <= 39; ++n)
        for (uint32_t seed : {1u, 77u, 4242u}) runs.push_back({n, seed});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(EveryDemoLevel, BoardInvariants, ::testing::ValuesIn(everyDemoLevel()),
                         [](const ::testing::TestParamInfo<InvariantRun>& i) {
                             return "level" + std::to_string(i.param.level) + "_seed" + std::to_string(i.param.seed);
                         });

}  // namespace
}  // namespace boardtest
