// The special-piece effects: the schedules of the lines, bombs and combinations as tables, and the
// effects played out on the fixed clock on small boards without refill, with effect assets present
// (a stand-in of the skeletons and animations with known lengths) and with every asset missing.
#include <algorithm>
#include <cmath>
#include <set>

#include "board/pieces/BoxSpritesFluctuationManager.h"
#include "board/play/FwBoardFx.h"
#include "board/play/PlayEffectLogic.h"
#include "board/play/SpecialItemLogic.h"
#include "board/play/SpineParticleEffect.h"
#include "board_fixture.h"
#include "engine/actions/Actions.h"

namespace boardtest {
namespace {

using engine::Node;
using engine::Vec2;

// Skeletons, animations and particle groups with known lengths: every skeleton animation completes
// after `spineSeconds`, every framework animation ends after `animationSeconds`. Names listed in
// `missing` cannot be built.
class StandInFx : public BoardFx {
public:
    Node* createAnimation(const fw::AnimationID& id) override {
        if (id.aniID < 0 || missingAnimations) return nullptr;
        return Node::create();
    }
    void setPlayOverFunction(Node* animation, std::function<void()> fn) override {
        animation->runAction(engine::Sequence::create(
            {engine::DelayTime::create(animationSeconds), engine::CallFunc::create([fn] { fn(); })}));
    }
    Node* createParticle(const std::string& name) override {
        if (missing.count(name)) return nullptr;
        Node* n = Node::create();
        n->setName(name);
        ++particles[name];
        return n;
    }
    Node* createSpine(const std::string& name) override {
        if (missing.count(name)) return nullptr;
        Node* n = Node::create();
        n->setName(name);
        spines.push_back(name);
        return n;
    }
    bool setSpineAnimation(Node* spine, int, const std::string& name, bool) override {
        if (missing.count(name)) return false;
        played.push_back(name);
        spine->stopActionByTag(77);
        auto* a = engine::Sequence::create({engine::DelayTime::create(spineSeconds), engine::CallFunc::create([this, spine] {
                                                auto it = listeners.find(spine);
                                                if (it != listeners.end()) it->second();
                                            })});
        a->setTag(77);
        spine->runAction(a);
        return true;
    }
    void setSpineCompleteListener(Node* spine, std::function<void()> fn) override { listeners[spine] = fn; }
    bool findBone(Node* spine, const std::string& bone, Vec2& position) override {
        (void)spine;
        if (!bones.count(bone)) return false;
        position = Vec2(float(bone.size()), 10.f);
        return true;
    }

    float spineSeconds = 1.5f;
    float animationSeconds = 0.5f;
    bool missingAnimations = false;
    std::set<std::string> missing;
    std::set<std::string> bones{"zzz_lizi", "b1", "b2", "b3", "b4"};
    std::map<std::string, int> particles;
    std::vector<std::string> spines, played;
    std::map<Node*, std::function<void()>> listeners;
};

// ---- Schedules ----

std::string cellsText(const std::vector<SpecialHit>& hits) {
    std::string s;
    char buf[48];
    for (const SpecialHit& h : hits) {
        std::snprintf(buf, sizeof buf, "%s(%d,%d)%.2f", s.empty() ? "" : " ", h.row, h.col, h.delay);
        s += buf;
    }
    return s;
}

TEST(SpecialSchedules, LinesBombsAndTheWholeBoard) {
    struct Case {
        const char* what;
        std::vector<SpecialHit> hits;
        const char* expected;
    };
    const Case cases[] = {
        {"vertical at row 0 only goes up", SpecialItemLogic::verticalLineCells(0, 3),
         "(1,3)0.06 (2,3)0.12 (3,3)0.18 (4,3)0.24 (5,3)0.30 (6,3)0.36 (7,3)0.42 (8,3)0.48"},
        {"vertical at row 8 only goes down", SpecialItemLogic::verticalLineCells(8, 0),
         "(7,0)0.06 (6,0)0.12 (5,0)0.18 (4,0)0.24 (3,0)0.30 (2,0)0.36 (1,0)0.42 (0,0)0.48"},
        {"horizontal: left first, then right", SpecialItemLogic::horizontalLineCells(2, 6),
         "(2,5)0.06 (2,4)0.12 (2,3)0.18 (2,2)0.24 (2,1)0.30 (2,0)0.36 (2,7)0.06 (2,8)0.12"},
        {"bomb: rows at or below a step later", SpecialItemLogic::bombCells(4, 4, 1),
         "(4,4)0.03 (4,3)0.03 (4,5)0.03 (3,4)0.06 (3,3)0.06 (3,5)0.06 (5,4)0.03 (5,3)0.03 (5,5)0.03"},
        {"two bombs in a corner", SpecialItemLogic::bombCells(0, 0, 2),
         "(0,0)0.03 (0,1)0.03 (0,2)0.03 (1,0)0.03 (1,1)0.03 (1,2)0.03 (2,0)0.06 (2,1)0.06 (2,2)0.06"},
    };
    for (const Case& c : cases) EXPECT_EQ(cellsText(c.hits), c.expected) << c.what;

    // Two colour bombs: the cell itself after 0.06 s, the far corner 1.02 s after the clear.
    const auto whole = SpecialItemLogic::wholeBoardCells(0, 0);
    ASSERT_EQ(whole.size(), 81u);
    EXPECT_FLOAT_EQ(whole.front().delay, 0.06f);
    EXPECT_NEAR(whole.back().delay, 1.02f, 1e-5);
    EXPECT_EQ(whole.back().row * 9 + whole.back().col, 80);
    // The line's passes mark where the gold restarts.
    const auto v = SpecialItemLogic::verticalLineCells(4, 4);
    EXPECT_EQ(std::count_if(v.begin(), v.end(), [](const SpecialHit& h) { return h.pass == 1; }), 4);
}

TEST(SpecialSchedules, ColourBombStrikesAndNewKinds) {
    // Ten targets: the last in cell order at once, the first 0.9 s later.
    const std::vector<float> d = SpecialItemLogic::colourBombStrikeDelays(10);
    ASSERT_EQ(d.size(), 10u);
    for (size_t j = 0; j < d.size(); ++j) EXPECT_NEAR(d[j], 0.9f - 0.1f * float(j), 1e-5) << j;
    EXPECT_TRUE(SpecialItemLogic::colourBombStrikeDelays(0).empty());
    EXPECT_NEAR(SpecialItemLogic::colourBombStrikeDelays(1)[0], 0.f, 1e-6);
    // Every count of targets ends with a strike at exactly 0 s and never a negative wait (which the
    // delay action refuses as a bad duration).
    for (int n = 1; n <= 200; ++n) {
        const std::vector<float> w = SpecialItemLogic::colourBombStrikeDelays(n);
        ASSERT_EQ(w.size(), size_t(n));
        EXPECT_EQ(w.back(), 0.f) << n;
        for (size_t j = 0; j < w.size(); ++j) {
            EXPECT_GE(w[j], 0.f) << n << " " << j;
            EXPECT_FLOAT_EQ(w[j] + 1.f, 2.f - float(j + 1) / float(n)) << n << " " << j;
        }
    }

    struct Case {
        int partner, piece, coin, made;
    };
    const Case cases[] = {
        {62, 3, 0, 62}, {62, 3, 1, 52},    // a horizontal line: either line of its colour
        {52, 3, 0, 52}, {52, 3, 1, 62},    // a vertical line
        {72, 3, 0, 72}, {72, 302, 0, 72},  // a bomb: every piece of the colour
        {422, 3, 0, 422}, {422, 192, 0, 422}, {422, 302, 0, 0},  // a butterfly: plain pieces and balls only
        {3, 3, 0, 0}, {0, 1, 0, 0},        // a plain colour: struck only
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpecialItemLogic::colourBombNewKind(c.partner, c.piece, c.coin), c.made)
            << c.partner << " on " << c.piece << " coin " << c.coin;
    EXPECT_TRUE(SpecialItemLogic::colourBombNeedsCoin(60));
    EXPECT_FALSE(SpecialItemLogic::colourBombNeedsCoin(70));
}

TEST(SpecialSchedules, HighlightFields) {
    // A square of radius 2 at the corner: only the 3 x 3 on the board, 0.4 s .. 1.2 s.
    const auto square = PlayEffectLogic::backgroundTiles(0, 0, LOGIC_SQUARE, 2, {});
    ASSERT_EQ(square.size(), 9u);
    EXPECT_FLOAT_EQ(square.front().seconds, 0.4f);
    EXPECT_FLOAT_EQ(square.back().seconds, 1.2f);
    const auto whole = PlayEffectLogic::backgroundTiles(4, 4, LOGIC_WHOLE_BOARD, 1, {});
    ASSERT_EQ(whole.size(), 81u);
    EXPECT_FLOAT_EQ(whole[40].seconds, 0.2f);
    EXPECT_FLOAT_EQ(whole[0].seconds, 1.8f);
    const auto row = PlayEffectLogic::backgroundTiles(3, 2, LOGIC_ROW, 1, {});
    ASSERT_EQ(row.size(), 9u);
    EXPECT_FLOAT_EQ(row[2].seconds, 0.4f);
    EXPECT_FLOAT_EQ(row[8].seconds, 1.6f);
    const auto list = PlayEffectLogic::backgroundTiles(4, 4, LOGIC_CELL_LIST, 1, {{4, 5}, {6, 6}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FLOAT_EQ(list[0].seconds, 1.f);
    EXPECT_FLOAT_EQ(list[1].seconds, 0.8f);
    EXPECT_FLOAT_EQ(list[2].seconds, 0.2f);
    EXPECT_FALSE(list[1].flagged);
    EXPECT_TRUE(PlayEffectLogic::backgroundTiles(4, 4, LogicType(7), 1, {}).empty());
}

// ---- Played out ----

class SpecialsTest : public BoardTest {
protected:
    // A header whose target is far away, so a level keeps playing.
    static std::string head(int moves = 20) { return header(moves, "target red 99"); }

    void useFx(BoardFx* f) { level->context().setFx(f); }

    // The score steps the presenter saw since `from`, as increments.
    std::vector<int> scoreIncrements(size_t from = 0) const {
        std::vector<int> out;
        int last = -1;
        size_t seen = 0;
        for (const std::string& e : presenter.only("score ")) {
            const int v = std::stoi(e.substr(6));
            if (seen++ >= from && last >= 0) out.push_back(v - last);
            last = v;
        }
        return out;
    }

    int countPieces() {
        int n = 0;
        for (int i = 0; i < 81; ++i) n += at(i / 9, i % 9) ? 1 : 0;
        return n;
    }

    // Fires a special on the board as a removal would.
    void fire(int row, int col) {
        BoxSprite* p = at(row, col);
        ASSERT_NE(p, nullptr);
        board().deleteBoxSprite(p, -1, true, -1, true, true, false);
    }

    // Ticks until the board settles with the update running; false when it never does.
    bool settles(int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            tick();
            if (level->isUpdateRunning() && !level->isUpdatePaused() && level->isSettled && !level->isWaiting &&
                board().getBoardState() == 0 && !board().isTriggering() && board().removingPieces.empty())
                return true;
        }
        return false;
    }

    StandInFx fx;
};

// No-match colours for a plus-shaped field: the colour of (r, c).
char plusColour(int r, int c) { return "ROYGB"[(2 * r + c) % 5]; }

// Rows bottom-up with pieces only where `keep` says so.
template <class Keep>
std::vector<std::string> field(Keep keep) {
    std::vector<std::string> rows;
    for (int r = 0; r < 9; ++r) {
        std::string s;
        for (int c = 0; c < 9; ++c) s += keep(r, c) ? plusColour(r, c) : '_';
        rows.push_back(s);
    }
    return rows;
}

TEST_F(SpecialsTest, LineScoresFiveMoreForEachPieceAndLeavesAColourBombIdle) {
    // A vertical line at (0, 4) under five pieces, a colour bomb at (6, 4) and two more above.
    std::vector<std::string> rows(9, std::string(9, '_'));
    rows[0][4] = 'V';
    for (int r = 1; r <= 5; ++r) rows[size_t(r)][4] = plusColour(r, 4);
    rows[6][4] = 'F';
    rows[7][4] = 'R';
    rows[8][4] = 'O';
    build(levelSource(grid(rows), head(), {{'V', "52"}, {'F', "80"}}));
    level->cascadeScore = 10;
    fire(0, 4);
    tick(60);
    // The line piece scores 10; the pieces it hits 15, 20, ... in the order of their delays (the colour
    // bomb's turn raises the count too, but it stays and scores nothing).
    EXPECT_EQ(scoreIncrements(), (std::vector<int>{15, 20, 25, 30, 35, 45, 50}));
    ASSERT_NE(at(6, 4), nullptr);
    EXPECT_EQ(at(6, 4)->type, candy::kColorBomb);
    EXPECT_EQ(at(6, 4)->state, PIECE_IDLE);
    EXPECT_EQ(countPieces(), 1);
}

// A vertical line also takes a piece that is falling into the line above it; a falling piece below the
// line is left to land.
TEST_F(SpecialsTest, AVerticalLineTakesAPieceFallingIntoItFromAbove) {
    std::vector<std::string> rows(9, std::string(9, '_'));
    rows[0][4] = plusColour(0, 4);
    rows[1][4] = 'V';
    rows[3][4] = plusColour(3, 4);
    build(levelSource(grid(rows), head(), {{'V', "52"}}));
    BoxSprite* above = at(3, 4);
    BoxSprite* below = at(0, 4);
    above->state = PIECE_FALLING;
    below->state = PIECE_FALLING;
    engine::RefPtr<BoxSprite> keep(below);
    fire(1, 4);
    tick(60);
    EXPECT_EQ(at(3, 4), nullptr);
    EXPECT_EQ(at(0, 4), below);
    EXPECT_EQ(below->state, PIECE_FALLING);
}

TEST_F(SpecialsTest, GoldSpreadsAlongALineFromTheFirstGoldCell) {
    // A horizontal line at (4, 4); gold under (4, 2) only: the cells beyond it to the left turn gold.
    std::vector<std::string> rows(9, std::string(9, '_'));
    for (int c = 0; c < 9; ++c) rows[4][size_t(c)] = c == 4 ? 'H' : plusColour(4, c);
    build(levelSource(grid(rows), head(), {{'H', "62"}, {'Q', "1"}}));
    board().cell(4, 2).bottomType = candy::kGoldenFloor;
    SpecialItemLogic::doHorizontalLineLogic(&board(), 4, 4, 62, 0);
    std::string floors;
    for (int c = 0; c < 9; ++c) floors += std::to_string(board().cell(4, c).bottomType) + " ";
    EXPECT_EQ(floors, "131 131 130 0 0 0 0 0 0 ");
    tick(60);
    // Gold under the line's own cell: every hit cell turns gold.
    build(levelSource(grid(rows), head(), {{'H', "62"}}));
    board().cell(4, 4).bottomType = candy::kGoldenFloor;
    SpecialItemLogic::doHorizontalLineLogic(&board(), 4, 4, 62, 0);
    floors.clear();
    for (int c = 0; c < 9; ++c) floors += std::to_string(board().cell(4, c).bottomType) + " ";
    EXPECT_EQ(floors, "131 131 131 131 130 131 131 131 131 ");
}

TEST_F(SpecialsTest, ForcedFloorCollectMarksEveryPieceALineHits) {
    // A collect floor on the board; a red line hits orange pieces: marked only while the mark is forced.
    std::vector<std::string> rows(9, std::string(9, '_'));
    rows[2] = "OBOBOBOBO";
    rows[0][0] = 'K';
    build(levelSource(grid(rows), head(), {{'K', "_/b171"}}));
    ASSERT_FALSE(board().collectFloors.empty());
    SpecialItemLogic::doHorizontalLineLogic(&board(), 2, 4, 60, 0);
    EXPECT_FALSE(at(2, 0)->floorCollectMark);
    tick(60);
    rows[2] = "OBOBOBOBO";
    build(levelSource(grid(rows), head(), {{'K', "_/b171"}}));
    SpecialItemLogic::forceFloorCollect = true;
    SpecialItemLogic::doHorizontalLineLogic(&board(), 2, 4, 60, 0);
    SpecialItemLogic::forceFloorCollect = false;
    for (int c = 0; c < 9; ++c) {
        if (c == 4) continue;
        EXPECT_TRUE(at(2, c)->floorCollectMark) << c;
    }
}

TEST_F(SpecialsTest, TwoColourBombsHitEveryUncoveredIceFloorEvenWithoutAPiece) {
    std::vector<std::string> rows(9, std::string(9, '_'));
    rows[0][0] = 'I';
    rows[8][8] = 'I';
    rows[4][6] = 'C';
    build(levelSource(grid(rows), head(), {{'I', "_/b40"}, {'C', "_/b40/t120"}}));
    ASSERT_NE(board().getBottom(0, 0), nullptr);
    level->cascadeScore = 10;
    SpecialItemLogic::doFiveAndFiveLogic(&board(), 4, 4);
    tick(60 * 4);
    EXPECT_EQ(board().getBottom(0, 0), nullptr);
    EXPECT_EQ(board().getBottom(8, 8), nullptr);
    EXPECT_NE(board().getBottom(4, 6), nullptr) << "a cover keeps the ice under it";
    EXPECT_FALSE(board().isTriggering());
}

TEST_F(SpecialsTest, AHighlightOnAFlaggedCellAddsNoSecondTile) {
    build(levelSource(grid({"RRR"}, true), head()));
    auto tiles = [&] {
        int n = 0;
        for (Node* c : board().getChildren()) n += c->getLocalZOrder() == 5 ? 1 : 0;
        return n;
    };
    const int before = tiles();
    PlayEffectLogic::showBackgroundEffect(&board(), 4, 4, LOGIC_ROW, 1, {});
    EXPECT_EQ(tiles() - before, 9);
    PlayEffectLogic::showBackgroundEffect(&board(), 4, 4, LOGIC_COLUMN, 1, {});
    EXPECT_EQ(tiles() - before, 17);  // (4, 4) is still lit
    tick(120);
    EXPECT_EQ(tiles(), before);
    for (const auto& r : board().backgroundFlags)
        for (bool f : r) EXPECT_FALSE(f);
}

// The line effect starts at its first point facing the second, arrives there and goes when its
// animation ends; without a player nothing is shown.
TEST_F(SpecialsTest, FiveLineEffectTravelsAlongItsLineAndRemovesItself) {
    StandInFx fx;
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* line = PlayEffectLogic::showFiveLineEffect(fx, parent, fw::AnimationID(1, 0), Vec2(38, 38), Vec2(38, 342));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getParent(), parent);
    EXPECT_EQ(line->getPosition(), Vec2(38, 38));
    EXPECT_FLOAT_EQ(line->getRotation(), -90.f);
    tick(13);
    EXPECT_EQ(line->getPosition(), Vec2(38, 342));
    tick(30);
    EXPECT_TRUE(parent->getChildren().empty());
    fx.missingAnimations = true;
    EXPECT_EQ(PlayEffectLogic::showFiveLineEffect(fx, parent, fw::AnimationID(1, 0), Vec2(), Vec2(76, 0)), nullptr);
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(SpecialsTest, ShakesPutTheNodeBackAndJoinWhileOneRuns) {
    build(levelSource(grid({"RRR"}, true), head()));
    Node* n = Node::create();
    scene->addChild(n);
    n->setPosition(Vec2(100, 200));
    n->setScale(1.5f);
    int moves = 0;
    Vec2 last = n->getPosition();
    shakeNode(n, 0.3f);
    for (int i = 0; i < 25; ++i) {
        tick();
        if (n->getPosition() != last) ++moves;
        last = n->getPosition();
        if (n->isScheduled("updateShake")) {
            EXPECT_LE(std::fabs(n->getPosition().x), 3.f);
            EXPECT_LE(std::fabs(n->getPosition().y), 4.f);
        }
    }
    EXPECT_GE(moves, 12);
    EXPECT_EQ(n->getPosition(), Vec2(100, 200));
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f);
    // A second shake while one runs lasts to its own end and comes back to the first one's saved place.
    shakeNodeEx(n, 0.3f);
    tick(12);
    shakeNodeEx(n, 0.3f);
    tick(10);  // past the first one's end
    EXPECT_TRUE(n->isScheduled("updateShake"));
    EXPECT_LE(std::fabs(n->getPosition().x - 100.f), 2.f);
    tick(40);
    EXPECT_FALSE(n->isScheduled("updateShake"));
    EXPECT_EQ(n->getPosition(), Vec2(100, 200));
}

TEST_F(SpecialsTest, TheBombRingRipplesOnlyTheCellsOnTheBoard) {
    std::vector<std::string> rows = field([](int r, int c) { return r <= 3 && c <= 3; });
    build(levelSource(grid(rows), head()));
    BoxSpritesFluctuationManager::getInstance().bombFluctuating(0, 0, 1.f);
    std::vector<std::string> moving;
    for (int i = 0; i < 81; ++i)
        if (BoxSprite* p = at(i / 9, i % 9))
            if (p->getActionByTag(BoxSpriteFluctuationAbstract::kTag))
                moving.push_back(std::to_string(i / 9) + "," + std::to_string(i % 9));
    EXPECT_EQ(moving, (std::vector<std::string>{"0,2", "1,2", "2,0", "2,1"}));
    // The push goes out and comes back: the pieces end on their cells.
    tick(60);
    for (int i = 0; i < 81; ++i)
        if (BoxSprite* p = at(i / 9, i % 9)) {
            EXPECT_NEAR(p->getPosition().x, cellCenter(p->row, p->col).x, 1e-3);
            EXPECT_NEAR(p->getPosition().y, cellCenter(p->row, p->col).y, 1e-3);
        }
}

// Each combination of a swapped pair plays out to a settled board: the cells it clears, one move spent,
// and a score of 10 for each of the pair plus 10 + 5 i for the i-th piece the effect hits.
struct Combo {
    const char* name;
    char a, b;                              // the pair at (4, 4) and (4, 5)
    std::function<bool(int, int)> cleared;  // the cells the effect clears, around (4, 5)
};

class SpecialCombos : public SpecialsTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(SpecialCombos, PlayOutToASettledBoard) {
    const auto [which, assetsMissing] = GetParam();
    const Combo combos[] = {
        {"line+line", 'H', 'V', [](int r, int c) { return r == 4 || c == 5; }},
        {"line+bomb", 'H', 'X', [](int r, int c) { return std::abs(r - 4) <= 1 || std::abs(c - 5) <= 1; }},
        {"bomb+bomb", 'X', 'Z', [](int r, int c) { return std::abs(r - 4) <= 2 && std::abs(c - 5) <= 2; }},
        {"five+five", 'F', 'F', [](int, int) { return true; }},
    };
    const Combo& k = combos[which];
    // The field: the cells the effect clears and the cells below them, which stay (no spawn cells: no
    // refill, and nothing stands above a cleared cell, so nothing falls).
    auto keep = [&](int r, int c) {
        for (int above = r; above < 9; ++above)
            if (k.cleared(above, c)) return true;
        return false;
    };
    std::vector<std::string> rows = field(keep);
    rows[4][4] = k.a;
    rows[4][5] = k.b;
    start(levelSource(grid(rows, true), head(), {{'H', "63"}, {'V', "52"}, {'X', "71"}, {'Z', "74"}, {'F', "80"}}));
    useFx(assetsMissing ? nullptr : &fx);
    fx.spineSeconds = 2.5f;  // the line-and-bomb skeleton outlasts its two waves
    ASSERT_TRUE(settles());
    int removed = 0, left = 0;
    for (int i = 0; i < 81; ++i)
        if (at(i / 9, i % 9)) (k.cleared(i / 9, i % 9) ? removed : left) += 1;
    const int scoreBefore = level->score;
    drag(4, 4, 4, 5);
    ASSERT_TRUE(settles(1800)) << k.name << " left the board paused";
    EXPECT_EQ(level->movesLeft, 19) << k.name;
    EXPECT_EQ(countPieces(), left) << k.name << "\n" << boardText(board());
    int expected = 2 * 10;
    for (int i = 1; i <= removed - 2; ++i) expected += 10 + 5 * i;
    EXPECT_EQ(level->score - scoreBefore, expected) << k.name;
    EXPECT_FALSE(level->isUpdatePaused());
    EXPECT_FALSE(board().isTriggering());
}

using ComboParam = std::tuple<int, bool>;
std::string comboName(const ::testing::TestParamInfo<ComboParam>& i) {
    static const char* names[] = {"LineLine", "LineBomb", "BombBomb", "FiveFive"};
    return std::string(names[std::get<0>(i.param)]) + (std::get<1>(i.param) ? "_AssetsMissing" : "_WithAssets");
}
INSTANTIATE_TEST_SUITE_P(AllPairs, SpecialCombos, ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Bool()),
                         comboName);

TEST_F(SpecialsTest, LineAndBombWavesComeAt1_2And2_0Seconds) {
    std::vector<std::string> rows = field([](int r, int c) { return r <= 2 || std::abs(c - 4) <= 1; });
    build(levelSource(grid(rows), head()));
    useFx(&fx);
    fx.spineSeconds = 2.5f;
    SpecialItemLogic::doLineAndBombLogicWithEffect(&board(), 0, 4, 63, 71);
    EXPECT_TRUE(board().isTriggering());
    // Horizontal pair: rows first (row -1 only shows its particle), then the columns 3..5.
    tick(71);
    EXPECT_NE(at(1, 0), nullptr);
    EXPECT_NE(at(5, 4), nullptr);
    tick(3);
    EXPECT_EQ(at(1, 0)->state, PIECE_REMOVED);
    EXPECT_EQ(at(5, 4)->state, PIECE_IDLE);
    EXPECT_EQ(fx.particles["4xiao_heng_new"], 3 + 2);  // three rows, each line shows its own too
    tick(48);
    EXPECT_EQ(at(5, 4)->state, PIECE_REMOVED);
    EXPECT_NE(at(2, 0), nullptr) << "row 2 lies outside the three rows";
    EXPECT_EQ(at(2, 0)->state, PIECE_IDLE);
    // The pause ends with the skeleton's exit.
    EXPECT_TRUE(board().isTriggering());
    tick(40);
    EXPECT_FALSE(board().isTriggering());
}

TEST_F(SpecialsTest, ALineAndBombSkeletonWithoutItsAnimationStillEndsThePause) {
    std::vector<std::string> rows = field([](int r, int c) { return r <= 2; });
    build(levelSource(grid(rows), head()));
    useFx(&fx);
    fx.missing.insert("line_h_orange");
    SpecialItemLogic::doLineAndBombLogicWithEffect(&board(), 0, 4, 71, 61);
    EXPECT_TRUE(board().isTriggering());
    tick(160);  // the waves at 1.2 s and 2.0 s and the hits of their lines
    EXPECT_FALSE(board().isTriggering());
    for (Node* c : board().getChildren()) EXPECT_EQ(dynamic_cast<SpineParticleEffect*>(c), nullptr);
}

TEST_F(SpecialsTest, ALineAndBombSkeletonShorterThanItsWavesHoldsTheBoardUntilTheSecondWave) {
    std::vector<std::string> rows = field([](int r, int c) { return r <= 2; });
    build(levelSource(grid(rows), head()));
    useFx(&fx);
    fx.spineSeconds = 0.6f;
    SpecialItemLogic::doLineAndBombLogicWithEffect(&board(), 0, 4, 61, 71);
    tick(90);  // 1.5 s: the skeleton is gone, the second wave is still to come
    for (Node* c : board().getChildren()) EXPECT_EQ(dynamic_cast<SpineParticleEffect*>(c), nullptr);
    EXPECT_TRUE(board().isTriggering());
    tick(70);
    EXPECT_FALSE(board().isTriggering());
}

TEST_F(SpecialsTest, ASwapDuringTheRippleEndsOnTheCell) {
    build(levelSource(grid({"RGRGR", "GRGRG"}, true), head()));
    BoxSpritesFluctuationManager::getInstance().findRoundBoxSpritesAndFluctuating(1, 2, 1.f, 1.f, false);
    BoxSprite* p = at(0, 2);
    ASSERT_TRUE(p->getActionByTag(BoxSpriteFluctuationAbstract::kTag));
    tick(9);  // pushed out
    p->go(0, 3);
    tick(60);
    EXPECT_NEAR(p->getPosition().x, cellCenter(0, 3).x, 1e-3);
    EXPECT_NEAR(p->getPosition().y, cellCenter(0, 3).y, 1e-3);
}

TEST_F(SpecialsTest, ColourBombWithALineTurnsItsColourIntoLinesAndFiresThem) {
    std::vector<std::string> rows = field([](int r, int c) { return (r + c) % 3 == 0; });
    for (auto& s : rows)
        for (char& ch : s)
            if (ch != '_') ch = 'Y';
    // Some yellow specials keep their kind; the bomb and its partner at (4, 4), (4, 5).
    rows[8][8] = 'B';
    rows[0][3] = 'X';
    build(levelSource(grid(rows, false), head(), {{'X', "72"}}));
    useFx(&fx);
    std::vector<int> yellow;
    for (int i = 0; i < 81; ++i)
        if (BoxSprite* p = at(i / 9, i % 9))
            if (candy::colorOf(p->type) == 3) yellow.push_back(i);
    ASSERT_GE(yellow.size(), 20u);
    SpecialItemLogic::doFiveItemLogicWithCloud(&board(), 4, 4, 62);
    tick(38);  // 0.63 s: lifted and trembling
    EXPECT_EQ(board().getLocalZOrder(), 100);
    EXPECT_EQ(at(yellow[0] / 9, yellow[0] % 9)->getLocalZOrder(), 2006);
    tick(94);  // 2.2 s: every target struck and changed
    std::set<int> kinds;
    for (int i : yellow) {
        BoxSprite* p = at(i / 9, i % 9);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->state, PIECE_REMOVED);
        kinds.insert(p->type);
    }
    EXPECT_TRUE(kinds.count(52) && kinds.count(62));
    EXPECT_TRUE(kinds.count(72)) << "the bomb of the colour keeps its kind";
    for (int k : kinds) EXPECT_TRUE(k == 52 || k == 62 || k == 72) << k;
    tick(66);  // 3.3 s: all removed together and fired
    for (int i : yellow) EXPECT_EQ(at(i / 9, i % 9), nullptr) << i;
    EXPECT_NE(board().getLocalZOrder(), 100);
}

TEST_F(SpecialsTest, ColourBombStrikesItsColourLastCellFirstAndRemovesThemTogether) {
    // Ten yellow pieces apart from each other, one of them under a cover; a cover-free piece of another
    // colour under gold for the bomb's own cell.
    std::vector<std::string> rows(9, std::string(9, '_'));
    const int cells[10][2] = {{0, 0}, {0, 4}, {1, 2}, {2, 6}, {3, 0}, {4, 8}, {5, 3}, {6, 6}, {7, 1}, {8, 7}};
    for (const auto& c : cells) rows[size_t(c[0])][size_t(c[1])] = 'Y';
    rows[5][3] = 'C';
    build(levelSource(grid(rows), head(), {{'C', "3/t110"}}));
    useFx(&fx);
    board().cell(4, 4).bottomType = candy::kGoldenFloor;
    const int scoreBefore = level->score;
    SpecialItemLogic::doFiveItemLogicWithCloud(&board(), 4, 4, 3);
    tick(76);  // 1.27 s: the last target in cell order is struck at once, the first still waits
    EXPECT_EQ(at(8, 7)->state, PIECE_REMOVED);
    EXPECT_EQ(at(0, 0)->state, PIECE_CLAIMED);
    EXPECT_EQ(at(5, 3)->state, PIECE_IDLE) << "a covered piece is neither lifted nor struck";
    EXPECT_EQ(board().cell(8, 7).bottomType, candy::kGoldenSpread) << "the bomb's gold goes to each struck cell";
    EXPECT_EQ(board().cell(0, 0).bottomType, 0) << "not struck yet";
    tick(96);  // 2.87 s: all struck, none removed yet
    for (const auto& c : cells) {
        if (c[0] == 5) continue;
        EXPECT_EQ(at(c[0], c[1])->state, PIECE_REMOVED) << c[0] << "," << c[1];
    }
    EXPECT_EQ(level->score, scoreBefore);
    tick(12);  // 3.07 s: removed together; gone, with 50 points each, when their dead animations end
    tick(40);
    for (const auto& c : cells) {
        if (c[0] == 5) continue;
        EXPECT_EQ(at(c[0], c[1]), nullptr) << c[0] << "," << c[1];
    }
    EXPECT_EQ(level->score - scoreBefore, 9 * 50);
    ASSERT_NE(at(5, 3), nullptr);
    // The cloud and the rain came and went.
    EXPECT_EQ(std::count(fx.played.begin(), fx.played.end(), "wuyu_come"), 1);
    EXPECT_EQ(fx.particles["vd_xiayu"], 1);
    EXPECT_EQ(scene->getChildByName("vd_xiayu"), nullptr);
    EXPECT_EQ(scene->getChildByName("shandian_gaoji"), nullptr);
}

TEST_F(SpecialsTest, TwoColourBombsFiredApartBothFinishWithAndWithoutAssets) {
    for (bool missing : {false, true}) {
        std::vector<std::string> rows = field([](int r, int c) { return r != 4; });
        rows[4][0] = 'F';
        rows[4][8] = 'F';
        start(levelSource(grid(rows, false), head(), {{'F', "80"}}));
        useFx(missing ? nullptr : &fx);
        const int z = board().getLocalZOrder();
        fire(4, 0);
        tick(9);
        fire(4, 8);
        ASSERT_TRUE(settles(1200)) << (missing ? "assets missing" : "with assets");
        // Both colour bombs took a random level colour each; the pieces of those colours are gone.
        int lifted = 0;
        for (Node* c : board().getChildren()) lifted += dynamic_cast<BoxSprite*>(c) && c->getLocalZOrder() > 6 ? 1 : 0;
        EXPECT_EQ(lifted, 0);
        EXPECT_EQ(board().getLocalZOrder(), z) << "the board's drawing order comes back";
        EXPECT_EQ(at(4, 0), nullptr);
        EXPECT_EQ(at(4, 8), nullptr);
        EXPECT_FALSE(level->isUpdatePaused());
        level.reset();
        tick();
    }
}

TEST_F(SpecialsTest, SpineParticleEffectTakesItsPartsFromTheTables) {
    build(levelSource(grid({"RRR"}, true), head()));
    {
        engine::RefPtr<SpineParticleEffect> h(SpineParticleEffect::create(80, SpineParticleEffect::SP_FIVE_AND_FIVE, fx));
        SpineParticleEffect* e = h.get();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->spineName, "fx_colour_colour");
        EXPECT_EQ(e->animationName, "colour_colour");
        EXPECT_EQ(e->boneNames, (std::vector<std::string>{"b1", "b2", "b3", "b4"}));
        EXPECT_EQ(e->boneParticles.size(), 4u);
        // The main group sits on the bone "zzz_lizi" of the skeleton.
        bool onBone = false;
        for (Node* c : e->spine->getChildren()) onBone = onBone || c->getName() == e->particleName;
        EXPECT_TRUE(onBone);
    }
    {
        fx.bones.erase("b2");
        engine::RefPtr<SpineParticleEffect> h(SpineParticleEffect::create(53, SpineParticleEffect::SP_LINE_AND_BOMB, fx));
        EXPECT_EQ(h.get()->spineName, "fx_line_v");
        EXPECT_EQ(h.get()->animationName, "line_v_green");
        EXPECT_EQ(h.get()->boneParticles.size(), 2u) << "a bone the skeleton lacks gets no group";
    }
    {
        engine::RefPtr<SpineParticleEffect> h(SpineParticleEffect::create(64, SpineParticleEffect::SP_LINE, fx));
        EXPECT_EQ(h.get()->spineName, "fx_plain_h");
        EXPECT_TRUE(h.get()->boneParticles.empty());
    }
    // It removes itself when its animation ends; without a skeleton it stays.
    SpineParticleEffect* plays = SpineParticleEffect::create(61, SpineParticleEffect::SP_LINE_AND_BOMB, fx);
    board().addChild(plays, 20);
    EXPECT_TRUE(plays->endsByItself());
    fx.missing.insert("fx_line_h");
    SpineParticleEffect* stays = SpineParticleEffect::create(61, SpineParticleEffect::SP_LINE_AND_BOMB, fx);
    board().addChild(stays, 20);
    EXPECT_EQ(stays->spine, nullptr);
    EXPECT_FALSE(stays->endsByItself());
    bool exited = false;
    plays->setOnExitCallback([&] { exited = true; });
    tick(120);
    EXPECT_TRUE(exited);
    EXPECT_EQ(stays->getParent(), &board());
}

TEST_F(SpecialsTest, TheDemoSkeletonsPlayThroughTheFrameworkAndEnd) {
    build(levelSource(grid({"RRR"}, true), head()));
    BoardFx& real = FwBoardFx::instance();
    SpineParticleEffect* e = SpineParticleEffect::create(80, SpineParticleEffect::SP_FIVE_AND_FIVE, real);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->spine, nullptr) << "the demo skeleton fx_colour_colour";
    Vec2 bone;
    EXPECT_TRUE(real.findBone(e->spine, "zzz_lizi", bone));
    EXPECT_FALSE(real.findBone(e->spine, "no_such_bone", bone));
    bool exited = false;
    e->setOnExitCallback([&] { exited = true; });
    board().addChild(e, 20);
    EXPECT_TRUE(e->endsByItself());
    tick(120);
    EXPECT_TRUE(exited);
    EXPECT_EQ(real.createSpine("no_such_skeleton"), nullptr);
    engine::RefPtr<Node> bolt(real.createSpine("shandian_gaoji"));
    ASSERT_NE(bolt.get(), nullptr);
    EXPECT_TRUE(real.setSpineAnimation(bolt.get(), 0, "shandian", false));
    EXPECT_FALSE(real.setSpineAnimation(bolt.get(), 0, "no_such_animation", false));
}

}  // namespace
}  // namespace boardtest
