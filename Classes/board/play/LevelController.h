// One attempt at one level: it owns the level, the seeded generator of the drops, the touch-mode switch
// and the targets; it builds the boards and the view that holds them, tours the view over the boards,
// and then drives play from a per-frame pass: pull pieces into empty cells, resolve one cascade step,
// count combos, and decide between win, the end-of-level bonus, out of moves, failure after too many
// shuffles, shuffling, moving on to the next board and the idle hint.
//
// The logic needs no battle layer: targets, moves, score and stars live here, and the presenter of
// the level context is told what changed. The per-frame update pauses are counted: every effect that
// stops the update starts it again, and the update runs only when all have.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "board/play/Board.h"
#include "board/play/LevelContext.h"
#include "level/LevelTarget.h"
#include "data/types/RewardTypes.h"
#include "engine/base/RefVector.h"

namespace engine {
class Scheduler;
}
class InteractionController;
class Level;
class RandomObject;

class LevelController {
public:
    enum class Result { Playing, Won, OutOfMoves, FailedByShuffle, FailedByElf };

    // Reads level n through the level manager (null level when it cannot be read: see isValid()).
    LevelController(int levelNumber, engine::Node* layer, LevelPresenter* presenter = nullptr);
    // Runs a level already read.
    LevelController(std::unique_ptr<Level> level, engine::Node* layer, LevelPresenter* presenter = nullptr);
    ~LevelController();
    LevelController(const LevelController&) = delete;
    LevelController& operator=(const LevelController&) = delete;

    // False when the level could not be read; such a controller does nothing.
    bool isValid() const { return level != nullptr; }
    LevelContext& context() { return context_; }
    // The seed of the run's play and look draws (default: drawn through the engine's random seam when
    // the run is made). Set it before startLevel to replay a run.
    void setRunSeed(uint32_t seed);
    uint32_t runSeed() const { return runSeed_; }

    void startLevel();
    void startUpdate();
    void stopUpdate();
    // Ends the per-frame update for good (a won level after its bonus, the skip of the bonus).
    void endUpdate();
    bool isUpdateRunning() const { return updating_; }
    // True while an effect holds the update stopped.
    bool isUpdatePaused() const { return pauseCount_ > 0; }
    void update(float dt);
    void delay(float seconds);
    void addScore(int n);
    void reduceMoveCount();
    void addMoves(int delta, bool refresh);
    void buyMoreMoves();
    void addCombo() { ++combo; }
    void reduceCombo() { --combo; }
    void onCandyAcquired(CandyAndTargetID kind);
    // An elf has no cell left to climb to: the level is lost, handed to the presenter once however many
    // elves are stuck (nothing once the level is decided).
    void failByElf();
    bool isGoalAttainment() const;
    int getLoseTargetCount() const;
    float getTargetCountPersent() const;
    int getChargeReleaseItemCount() const;
    engine::Vec2 getGameItemWorldPosInView(int col, int row) const;
    void setBoardTouchEnable(bool on);
    bool isHaveCandyRunning() const;
    void settle();
    void resetMovesTink();
    void setReviveTimes(int n) { reviveTimes = n; }
    void clearAllBoardsBGCoverImage();
    bool hasMoveCount() const { return movesLeft > 0; }
    void initInteractionController();
    bool checkHasFilling() const;
    int getTreasureCountInScreen() const;
    int getTreasureTargetCount() const;

    // ---- Drop and refill ----
    void fillRandBoard(int routePos);
    void checkBoard();
    bool fillBoard();
    bool fillReady();
    BoxSprite* getCanFillCandy(int slot, int row, int col);
    bool c1CanToC2(const CellInfo* from, const CellInfo* to) const;
    bool isNormalHole(const CellInfo* cell) const;
    bool isBlockHole(const CellInfo* cell) const;
    bool checkDropTreasure();
    bool checkDropButterfly();
    // The cell one step against the fall direction of a cell (null when none or off the grid).
    CellInfo* upstreamCell(Board& board, const CellInfo& cell) const;
    // The most whole fills of the initial fill, then the most single-piece redraws, before a board is
    // kept with a ready-made line.
    static constexpr int kMaxFillTries = 500;
    static constexpr int kMaxFillRedraws = 2000;
    // The most sweeps of one frame's pull.
    static constexpr int kMaxFillSweeps = 200;

    // ---- Queries ----
    Board* currentBoard() const { return boardInSlot(currentBoardSlot); }
    Board* boardInSlot(int slot) const;
    int routeSlot(int routePos) const;
    Result result() const { return result_; }
    int levelNumber() const { return levelNumber_; }
    // Stars for a score by the level's thresholds.
    int starsForScore(int score) const;
    engine::Node* getBoardView() const { return boardView; }

    // ---- Fields ----
    bool isSettled = false;
    std::unique_ptr<Level> level;
    int32_t currentBoardSlot = 0;
    int32_t routeIndex = 0;
    int32_t stars = 0;
    int32_t score = 0;
    int32_t cascadeScore = 10;
    int32_t movesLeft = 0;
    int32_t combo = 0;
    GamePropsType currentPropType = GAME_PROPS_NONE;
    float hintTimer = 0.f;
    bool isSuperTime = false;
    bool isSuperTimeOver = false;
    bool isLevelEnding = false;
    engine::Layer* boardView = nullptr;
    bool isLowMovesWarningArmed = true;
    bool isWaiting = false;
    std::vector<LevelTarget> targets;
    engine::Node* gamePlayLayer = nullptr;
    std::unique_ptr<InteractionController> interactionController;
    std::vector<BoxSprite*> initialPieces;
    int32_t reviveTimes = 0;
    int32_t movesSinceTreasure = 0;
    bool treasureDroppedThisMove = false;
    int32_t shuffleCount = 0;
    float landSoundTimer = 0.f;
    bool isSettleSkipped = false;
    std::unique_ptr<RandomObject> random;

    // Counters of the run (traces and tests).
    int64_t frames = 0;
    int32_t movesMade = 0;

private:
    void construct(std::unique_ptr<Level> lv, engine::Node* layer, LevelPresenter* presenter);
    void buildBoards();
    void drawBoards();
    void installRuntime();
    // What the level model reads of this run (installed while the controller lives).
    class Runtime;
    std::unique_ptr<Runtime> runtime_;
    void endLevel(Result r);
    void moveOnIdle(bool noMatch);
    void idleTail();
    engine::Vec2 viewPositionFor(int slot) const;
    BoxSprite* spawnPiece(Board& board, CellInfo& cell);
    CandyAndTargetID spawnKind();

    LevelContext context_;
    engine::RefVector<Board> boards_;  // six entries by slot (null where a slot has none)
    std::vector<Board*> boardBySlot_;
    int levelNumber_ = 0;
    uint32_t runSeed_ = 0;
    int pauseCount_ = 1;  // held until the camera tour ends
    bool updating_ = false;
    bool ended_ = false;
    bool started_ = false;
    Result result_ = Result::Playing;
    engine::Scheduler* scheduler_ = nullptr;
};
