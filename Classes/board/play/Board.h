// One 9x9 playing field of a running level: the grid of cells, the three layers of piece nodes (floors,
// pieces, covers), the drawing layers, the obstacle lists and the state of the player's last swap. It
// is the only maker of piece nodes. Row 0 is the bottom row; the cell pitch is 76 board units; every
// full-board loop visits the cells in index order (row x 9 + col), which decides every first-found tie.
//
// The busy flag `isTriggering` is a counter: every effect that holds the board adds one and releases
// its own, so overlapping effects cannot release each other early.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "board/pieces/BoxSprite.h"
#include "board/play/ButterflyTargets.h"
#include "data/types/RewardTypes.h"
#include "level/CellInfo.h"
#include "level/Level.h"
#include "qelCore/component/editorData/AnimationID.h"
#include "engine/base/RefVector.h"
#include "engine/events/EventListener.h"
#include "engine/core/Scene.h"

namespace engine {
class EventListenerTouchOneByOne;
}
class InteractionController;
class LevelContext;
class LevelController;

// A cell of a board slot, as the tutorials ask for it (-1, -1 when no piece is there).
struct IntPos {
    int col = -1;
    int row = -1;
    int slot = 0;
};

class Board : public engine::Layer {
public:
    static Board* create();
    // A board of the cells of a level's board record (portal links are set by the level run).
    static Board* createFromRecord(const LevelBoard& record);
    bool init() override;
    ~Board() override;

    // Builds the board's layers and objects from its cells.
    void initBoard(LevelController* controller, InteractionController* interaction);

    // ---- Factories ----
    BoxSprite* createBoxSprite(CandyAndTargetID kind);
    BoxSprite* createBottomSprite(CandyAndTargetID kind);
    BoxSprite* createTopSprite(CandyAndTargetID kind);
    BoxSprite* createAllTargetCopySprite(CandyAndTargetID kind);

    // ---- Lookups ----
    BoxSprite* getCandy(int row, int col) const;
    BoxSprite* getTop(int row, int col) const;
    BoxSprite* getBottom(int row, int col) const;
    BoxSprite* getTouchBoxSprite(const engine::RefVector<BoxSprite>& array, const engine::Vec2& point) const;
    static bool inBoard(int row, int col) { return row >= 0 && row < kBoardSize && col >= 0 && col < kBoardSize; }
    CellInfo& cell(int row, int col) { return cells[static_cast<size_t>(cellIndex(row, col))]; }
    const CellInfo& cell(int row, int col) const { return cells[static_cast<size_t>(cellIndex(row, col))]; }
    CellInfo* cellAt(int row, int col) { return inBoard(row, col) ? &cell(row, col) : nullptr; }

    // ---- Busy flag (a counter) ----
    bool isTriggering() const { return triggeringCount_ > 0; }
    void holdTriggering() { ++triggeringCount_; }
    void releaseTriggering() {
        if (triggeringCount_ > 0) --triggeringCount_;
    }
    int triggeringCount() const { return triggeringCount_; }

    // ---- Match rules and special-piece creation ----
    bool canMatching(BoxSprite* a, BoxSprite* b) const;
    bool canMatching(int r1, int c1, int r2, int c2) const;
    int getCanBeBrokenCandys(BoxSprite* piece);
    bool hasMatch(int row, int col) const;
    bool hasMatch() const;
    bool processBoard();
    void disposeChangeColorBalls();
    void showChangeColorSpriteAnimation(BoxSprite* ball, CandyAndTargetID kind);
    // The most re-rolls of the colour-change balls before the last roll is kept.
    static constexpr int kMaxBallRerolls = 64;

    // ---- Removal ----
    void deleteBoxSprite(BoxSprite* piece, int score, bool trigger, int flyToIndex, bool playDeadEffect,
                         bool destroyPiece, bool playDieSound);
    void changeIsCanBeTrigger(int row, int col, bool on) { (void)row, (void)col, (void)on; }
    // The board stops referring to a piece that leaves play (its swap pointers).
    void forgetPiece(const BoxSprite* piece);
    // A floor or cover node leaves its cell: the cell's kind of that layer is cleared, so the piece
    // under it swaps, matches and is removed again.
    void clearLayerKind(const BoxSprite* node);

    // ---- Swaps ----
    int canBeSwaped(BoxSprite* a, BoxSprite* b) const;
    bool isHaveNoExchangeStick(BoxSprite* a, BoxSprite* b) const;
    int canSwapCandy(BoxSprite* a, BoxSprite* b);
    void trySwapItem(BoxSprite* a, BoxSprite* b);
    void swap(BoxSprite* a, BoxSprite* b);
    void swapAndSwap(BoxSprite* a, BoxSprite* b);
    static int slideDirection(const BoxSprite* a, const BoxSprite* b);

    // ---- Shuffle, hint and no-match ----
    bool isNoMatch();
    void processNoMatch();
    void delayShuffle();
    void showHint();
    void resetPos();
    // The first playable pair in cell order (neighbours above, below, right, left); false when none.
    bool findHintPair(BoxSprite*& p, BoxSprite*& q);

    // ---- Obstacle turn and the level run's questions ----
    void doSpecilBoxSpriteLogic();
    bool hasChargerBoxsRun() const;
    bool hasCollectFloorRunning() const { return isCollectFloorRunning; }
    bool hasDyeFloorRunning() const { return isDyeFloorRunning; }
    bool isNoTarget() const;
    bool processNoTarget();
    void processAfterWin();
    void doSpecialItemLogic(CandyAndTargetID kind, int row, int col);
    // The parts of the obstacle turn (BoardObstacles.cpp).
    void makeNewRock();
    void makeIceNeighbour();
    void ElfRun();
    int findElfs();
    void ElfStartCreate();
    void addCreateElfCell(ElfCellData cell) { elfCreateCells.push_back(cell); }
    CandyAndTargetID getDiffAroundTypeByPos(int row, int col);
    void dyeingFloorRun();
    bool collectFloorRun();
    void convoyersRun();
    // Marks the belts that carry nothing in this turn (see MovingKinds.cpp).
    void planConveyorStep();
    bool chargerBoxsRun();
    void InfectionStartRun(BoxSprite* piece);
    static bool cheakIsCanBeTriggerBoxSprite(CandyAndTargetID kind);
    static bool isAllowFindType(CandyAndTargetID kind);
    // Takes a piece out of play at once (no effect, no score, no goal).
    void takeOutPiece(BoxSprite* piece);
    // The target search of flying butterflies (ButterflyTargets.cpp).
    void initWithButterflyData();
    CurButterflyTargetData findTarget(bool onGoldFloor);
    void collecTargetsData(bool onGoldFloor);
    bool isLockByButterfly(BoxSprite* piece) const;
    void addButterflyTargetLockVec(CurButterflyTargetData cell) { butterflyLockCells.push_back(cell); }
    void deleteButterflyTargetLockVec(CurButterflyTargetData cell);
    void setButterflyTargetData(BoxSprite* piece);
    // The highest piece state on cells 0..80 (0 when every piece is idle).
    int getBoardState() const;
    engine::Vec2 getBoardOffsetPos() const;

    // ---- Drawing ----
    void drawBGCoverImage();
    void clearBGCoverImage();
    void closePropUseRect();
    void drawNewRim();
    // Starts decoding the pictures of the board's effects (see Board.cpp).
    void preloadEffectPictures();
    void createHolePartical(const CellInfo& exitCell);
    static void setHoleParticalPosAndAngel(engine::Node* node, bool isExit, const CellInfo& cell);
    // Plays a framework animation once on a parent; `done` runs at its end, or at once without one.
    void showAnimationEffect(engine::Node* parent, const fw::AnimationID& id, const engine::Vec2& pos, int z,
                             bool loop, std::function<void()> done);
    void setEnableCreateButterflyByRound(bool on) { isEnableCreateButterflyByRound = on; }

    // ---- Boosters (BoardBoosters.cpp) ----
    // The neighbour cell of an exchange: 0 left (column - 1), 1 up (row + 1), 2 right, 3 down.
    enum ExchangeDirection { EXCHANGE_LEFT = 0, EXCHANGE_UP = 1, EXCHANGE_RIGHT = 2, EXCHANGE_DOWN = 3 };
    bool canUseHammer(BoxSprite* piece) const;
    bool canUseCross(BoxSprite* piece) const;
    bool canUseColor(BoxSprite* piece) const;
    bool canUseExchange(BoxSprite* piece) const;
    // The piece cell under a world point, on the current board slot.
    IntPos touchAt(const engine::Vec2& worldPoint) const;
    // The aiming marks on aimLayer (each first clears the marks before).
    void drawSingleHammer(BoxSprite* piece);
    void drawCrossHammer(BoxSprite* piece);
    void drawOneColorHammer(BoxSprite* piece);
    void drawExchangeItem(BoxSprite* piece);
    BoxSprite* getExchangeDirectionBoxSprite(BoxSprite* piece, int direction) const;
    // Plays the use animation of booster 0, 1 or 2 on the piece's cell and then applies the booster; a
    // booster whose animation cannot be built acts at once (the hammer after its hit delay).
    void usePropAfterAni(GamePropsType type, BoxSprite* piece);
    void useSingleHammer(BoxSprite* piece);
    void useCrossHammer(BoxSprite* piece);
    void useColorHammer(BoxSprite* piece);
    void useRefreshHammer();
    void useExchangeHammer(BoxSprite* first, BoxSprite* second);
    // Counts one use of booster `type` and spends one of it (a time-limited one first), except during
    // that booster's tutorial or when this aim was already paid; the stock never goes below 0.
    void countAndPayProp(GamePropsType type);
    static constexpr float kHammerHitDelay = 0.66f;
    static constexpr float kRefreshSeconds = 1.0f;
    static constexpr int kUseAnimationZ = 500;

    // ---- Touches (forwarded to the current interaction) ----
    bool onTouchBegan(const engine::Vec2& boardPoint);
    void onTouchMoved(const engine::Vec2& boardPoint);
    void onTouchEnded(const engine::Vec2& boardPoint);
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }

    LevelContext* context() const { return context_; }
    void setContext(LevelContext* c) { context_ = c; }
    int slot() const { return slot_; }
    int boardId() const { return boardId_; }

    // The fields of the board.
    engine::RefVector<BoxSprite> bottoms;
    engine::RefVector<BoxSprite> candies;
    engine::RefVector<BoxSprite> tops;
    engine::RefVector<BoxSprite> matchList;
    bool isMoveMade = false;
    // The number of the last match resolved on the board (the pieces of a match carry it).
    int32_t matchSerial = 0;
    bool isCollectFloorRunning = false;
    bool isDyeFloorRunning = false;
    bool isConveyorPending = false;
    bool isSwapTurn = false;
    bool changeColorBallFlag = false;
    bool isRockDestroyed = false;
    bool isIceDestroyed = false;
    bool hasEnoughCells = true;
    std::vector<BoxSprite*> infectionBlocks;
    std::vector<BoxSprite*> conveyors;
    std::vector<BoxSprite*> dyeingFloors;
    std::vector<BoxSprite*> collectFloors;
    std::vector<std::vector<CellInfo*>> signpostPaths;
    engine::RefVector<BoxSprite> removingPieces;
    LevelController* levelController = nullptr;
    engine::Layer* candyLayer = nullptr;
    engine::Layer* bottomLayer = nullptr;
    engine::Layer* topLayer = nullptr;
    engine::Layer* exitMarkLayer = nullptr;
    engine::Layer* aimLayer = nullptr;
    engine::Layer* coverLayer = nullptr;
    engine::Layer* rimLayer = nullptr;
    engine::Layer* effectLayer = nullptr;
    PieceRef swapFirst;
    PieceRef swapSecond;
    bool isShuffleDelayed = false;
    std::array<CellInfo, kBoardCells> cells;
    InteractionController* interactionController = nullptr;
    std::vector<std::vector<bool>> backgroundFlags;
    bool isDesignButterflyLevel = false;
    bool isEnableCreateButterflyByRound = true;
    std::vector<BoxSprite*> chargeBoxes;
    std::vector<PieceRef> elves;
    std::vector<ElfCellData> elfCreateCells;
    std::array<IButterflyTargetVec, kButterflyTargetLists> butterflyTargetLists;
    std::vector<CurButterflyTargetData> butterflyLockCells;
    CurButterflyTargetData butterflyTargetData;
    engine::Node* hintArrow = nullptr;
    bool hintShown = false;  // the hinted pieces may be wiggling (with or without the arrow)
    std::vector<engine::Vec2> hintCells;  // (row, col) of the hinted pieces
    // Colour bombs that hold the board raised above its neighbours, and its drawing order before the first.
    int liftCount = 0;
    int zOrderBeforeLift = 0;

    // Action tags on the board.
    static constexpr int kShuffleDelayTag = 0x5f1;

private:
    void buildLayers();
    void resolveSwap(BoxSprite* a, BoxSprite* b, int kind);
    bool anyPieceBusy() const;

    LevelContext* context_ = nullptr;
    int slot_ = 0;
    int boardId_ = 0;
    int triggeringCount_ = 0;
    bool built_ = false;
    bool touchEnabled_ = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
};
