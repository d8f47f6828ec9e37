// A level run on the fixed 1/60 s clock with the demo editor data, a settings store in a temporary
// folder and no battle layer: fixture levels are written as readable grids (one letter per cell) and
// read through the level writer and reader like any level file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LevelSource.h"
#include "LevelWriter.h"
#include "board/play/Board.h"
#include "level/Level.h"
#include "board/play/LevelController.h"
#include "level/LevelRuntime.h"
#include "board/play/RecordingPresenter.h"
#include "data/player/GameData.h"
#include "common/GameRandom.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/player/PlayerServices.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "support/TempDir.h"

namespace boardtest {

constexpr float kDt = 1.f / 60.f;

// Letters of a fixture grid: R O Y G B P the colours 1..6, * a random colour, _ an empty cell, # a hole.
// Other letters are given per test (for example {'V', "50"}).
inline std::string cellSource(char ch, const std::map<char, std::string>& extra) {
    auto it = extra.find(ch);
    if (it != extra.end()) return it->second;
    switch (ch) {
        case 'R': return "1";
        case 'O': return "2";
        case 'Y': return "3";
        case 'G': return "4";
        case 'B': return "5";
        case 'P': return "6";
        case '*': return ".";
        case '_': return "_";
        case '#': return "#";
        default: return "?";
    }
}

// 9 rows (top row first) from up to 9 rows given bottom row first, each padded with '_' to 9 cells.
// With `decoy`, columns 6..8 of the two bottom rows hold a purple pair with a playable swap, so a board
// with few pieces always has a move and is never shuffled.
inline std::vector<std::string> grid(std::vector<std::string> bottomUp, bool decoy = false, char fill = '_') {
    bottomUp.resize(9);
    if (decoy) {
        for (int r = 0; r < 2; ++r) bottomUp[static_cast<size_t>(r)].resize(9, fill);
        bottomUp[0].replace(6, 3, "PPB");
        bottomUp[1][8] = 'P';
    }
    std::vector<std::string> rows;
    for (int r = 8; r >= 0; --r) {
        std::string row = bottomUp[static_cast<size_t>(r)];
        row.resize(9, fill);
        rows.push_back(row);
    }
    return rows;
}

// A level source of one board from 9 rows (top row first) of 9 letters.
inline std::string levelSource(const std::vector<std::string>& rows, const std::string& header,
                               const std::map<char, std::string>& extra = {}, const std::string& tail = "") {
    std::ostringstream s;
    s << header << "\nboard 0\n";
    for (const std::string& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) s << (i ? " " : "") << cellSource(row[i], extra);
        s << "\n";
    }
    s << tail;
    return s.str();
}

// One row of a board (columns 0..8) as boardText writes it.
inline std::string rowText(const Board& b, int r);

// The kind on every cell of a board, rows top to bottom, as the fixture letters (colours), "_" for an
// empty cell, "#" for a hole and the number in brackets for any other kind.
inline std::string boardText(const Board& b) {
    static const char* letters = "ROYGBP";
    std::string out;
    for (int r = 8; r >= 0; --r) {
        for (int c = 0; c < 9; ++c) {
            if (b.cell(r, c).isHole) {
                out += '#';
                continue;
            }
            BoxSprite* p = b.getCandy(r, c);
            if (!p) out += '_';
            else if (p->type >= 1 && p->type <= 6) out += letters[p->type - 1];
            else out += "[" + std::to_string(p->type) + "]";
        }
        out += '\n';
    }
    return out;
}

inline std::string rowText(const Board& b, int r) {
    const std::string all = boardText(b);
    size_t start = 0;
    for (int i = 8; i > r; --i) start = all.find('\n', start) + 1;
    return all.substr(start, all.find('\n', start) - start);
}

// Writes down every special-piece effect the board asks for.
class RecordingSpecials : public SpecialEffects {
public:
    void doFiveItemLogicWithCloud(Board&, int r, int c, CandyAndTargetID k) override { add("five", r, c, k); }
    void doVerticalLineLogic(Board&, int r, int c, CandyAndTargetID k) override { add("vertical", r, c, k); }
    void doHorizontalLineLogic(Board&, int r, int c, CandyAndTargetID k) override { add("horizontal", r, c, k); }
    void doBombLogic(Board&, int r, int c, int radius, CandyAndTargetID k) override {
        add("bomb" + std::to_string(radius), r, c, k);
    }
    void doLineAndLineLogicWithEffect(Board&, int r, int c, CandyAndTargetID h, CandyAndTargetID v) override {
        add("line+line", r, c, h, v);
    }
    void doLineAndBombLogicWithEffect(Board&, int r, int c, CandyAndTargetID a, CandyAndTargetID b) override {
        add("line+bomb", r, c, a, b);
    }
    void doBombAndBombLogicWithEffect(Board&, int r, int c, CandyAndTargetID a, CandyAndTargetID b) override {
        add("bomb+bomb", r, c, a, b);
    }
    void doFiveAndFiveLogic(Board&, int r, int c) override { add("five+five", r, c); }
    void setButterflyCarried(BoxSprite& b, int special) override { add("carry", b.row, b.col, special); }

    void add(const std::string& what, int r, int c, int a = -1, int b = -1) {
        std::string s = what + " " + std::to_string(r) + "," + std::to_string(c);
        if (a != -1) s += " " + std::to_string(a);
        if (b != -1) s += " " + std::to_string(b);
        calls.push_back(s);
    }
    std::vector<std::string> calls;
};

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.setWritablePath(tmp.path() + "w");
        fu.addSearchPath(GD_ASSETS_DIR);
        engine::UserDefault::getInstance().setFilePath(tmp.path() + "w/UserDefault.txt");
        PlayerServices::reset();
        PlayerServices::get().getConfig = [](int) { return std::string(); };
        LevelRuntime::install(nullptr);
        GameData::resetInstanceForTests();
        LevelManager::resetInstanceForTests();
        MissionSystem::resetInstanceForTests();
        gamerand::setOverride({});
        gamerand::seed(1);
        engine::RandomGenerator::getInstance().setSeed(7);
        loadDemoData();
        fw::SoundManager::getInstance().setSoundCanPlay(false);
        engine::Director::getInstance().reset();
        loadPictures();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        tick();
    }

    void TearDown() override {
        level.reset();
        engine::Director::getInstance().reset();
        LevelRuntime::install(nullptr);
        PlayerServices::reset();
        engine::FileUtils::getInstance().reset();
    }

    static void loadDemoData() {
        static bool loaded = false;
        if (loaded) return;
        const std::string assets = GD_ASSETS_DIR;
        ASSERT_TRUE(fw::EditorDataManager::getInstance().initGameDataWithFile(assets + "/gamedata.bin"));
        fw::SceneCommonDataManager::getInstance().initWithFile(assets + "/Scene/scene.config");
        qel::RunDataManager::getInstance().clear();
        qel::RunDataManager::getInstance().initDatas();
        loaded = true;
    }
    static void loadPictures() {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
    }

    static std::unique_ptr<Level> readLevel(const std::string& source) {
        tools::LevelSourceResult r = tools::parseLevelSource(source, "fixture");
        // Fixture boards may have no spawn cell (nothing new enters them); every other refusal counts.
        for (const std::string& e : r.errors)
            EXPECT_NE(e.find("no spawn cell"), std::string::npos) << e;
        const std::vector<uint8_t> bytes = tools::levelBytes(r.level);
        fw::InputStream in(bytes.data(), bytes.size());
        auto lv = std::make_unique<Level>();
        EXPECT_TRUE(lv->initWithLevelNumber(r.level.number, in)) << lv->error;
        return lv;
    }

    // Builds a level's boards (no frame ticks yet: the pieces stand as placed, idle).
    LevelController& build(std::unique_ptr<Level> lv, uint32_t runSeed = 11) {
        level = std::make_unique<LevelController>(std::move(lv), scene, &presenter);
        level->setRunSeed(runSeed);
        level->startLevel();
        // Held: the per-frame pass does not start when the camera tour ends.
        level->stopUpdate();
        return *level;
    }
    LevelController& build(const std::string& source, uint32_t runSeed = 11) { return build(readLevel(source), runSeed); }
    // Starts a level and ticks through its camera tour until the per-frame pass runs.
    LevelController& start(std::unique_ptr<Level> lv, uint32_t runSeed = 11) {
        build(std::move(lv), runSeed);
        level->startUpdate();
        for (int i = 0; i < 2000 && !level->isUpdateRunning(); ++i) tick();
        EXPECT_TRUE(level->isUpdateRunning());
        return *level;
    }
    LevelController& start(const std::string& source, uint32_t runSeed = 11) { return start(readLevel(source), runSeed); }

    // A plain header: level 1, `moves` moves, stars, a red target of 99 and five colours.
    static std::string header(int moves = 20, const std::string& targets = "target red 99") {
        return "level 1\nmoves " + std::to_string(moves) +
               "\nstars 100 200 300\nseed 5\n" + targets +
               "\nweight 1 20\nweight 2 20\nweight 3 20\nweight 4 20\nweight 5 20\n";
    }

    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().tick(kDt);
    }
    // Ticks until the level's pass reaches its end-of-move checks (or maxFrames pass); the frames ticked.
    int settle(int maxFrames = 3000) {
        int n = 0;
        do {
            tick();
            ++n;
        } while (n < maxFrames && !(level->isSettled && !level->isWaiting && level->currentBoard()->getBoardState() == 0));
        return n;
    }
    Board& board() { return *level->currentBoard(); }
    BoxSprite* at(int row, int col) { return board().getCandy(row, col); }
    // A player's drag from one cell to its neighbour, through the engine's touch dispatch.
    void drag(int r1, int c1, int r2, int c2) {
        engine::EventDispatcher* d = engine::Director::getInstance().getEventDispatcher();
        const engine::Vec2 a = board().convertToWorldSpace(cellCenter(r1, c1));
        const engine::Vec2 b = board().convertToWorldSpace(cellCenter(r2, c2));
        d->touchBegan(0, a);
        tick();
        d->touchMoved(0, b);
        tick();
        d->touchEnded(0, b);
    }

    gdtest::TempDir tmp;
    engine::Scene* scene = nullptr;
    RecordingPresenter presenter;
    std::unique_ptr<LevelController> level;
};

}  // namespace boardtest
