// The piece classes by kind, with their answers to the board's rule questions:
//
// class                      kinds        movable breakable droppable destroyable destroy
// ColorBoxSprite             1..6         true    true      -         -           own
// VerticalBoxSprite          50..55       true    true      -         -           own
// HorizontalBoxSprite        60..65       true    true      -         -           own
// BombBoxSprite              70..75       true    true      -         -           own
// FiveBoxSprite              80           true    true      -         -           own
// ChanegColorBallSprite      190..195     true    true      -         -           own
// ButterflyBoxSprite         420..425     true    true      -         -           own (flies)
// ElfBoxSprite               300..305     true    true      -         -           own
// BlockBoxSprite             10..13       -       true      -         -           own
// BoardBoxSprite             20..22       -       -         -         -           own
// TreasureBoxSprite          30           true    -         -         -           own
// IceBoxSprite               40           -       -         -         -           own
// RockBoxSprite              90           false   true      -         -           own
// AddMovesSprite             92           -       true      -         -           own
// CrownBoxSprite             100          -       true      -         -           own
// TBoxBoxSprite              110..113     -       -         -         -           own
// MaskBoxSprite              120          -       -         -         -           own
// GoldenFloorBoxSprite       130          -       -         -         -           base
// HoneyPotSprite             150          true    true      -         -           own
// HoneyFloorSprite           151          -       -         -         -           own
// DyeingFloorSprite          160..165     -       false     -         false       nothing
// CollectFloorSprite         170..175     -       false     -         false       base
// NoExchangeStickSprite      200..214     -       -         -         -           nothing
// InfectionBlockBoxSprite    280          -       false     false     false       nothing
// ShellObstacleSprite        410          true    true      -         true        own
// ChargeBoxSprite            430          false   -         -         -           base
// IConvoyer (12 directions)  290..297, 2900..2903  -  false  -  false     nothing
// ("-" = the base answer: movable field false, breakable false, droppable true, destroyable true.)
//
// The blockers, covers, growing obstacles and floor tiles keep their hit rules and growth in
// ObstacleKinds.cpp and FloorKinds.cpp; the conveyors, elves, charge boxes, the add-moves piece and
// the butterflies their turns and flights in MovingKinds.cpp.
#pragma once

#include <utility>
#include <vector>

#include "board/pieces/BoxSprite.h"

struct CellInfo;

// What growth does to the level: a grown rock or ice is one more to clear for the targets of its kind
// (a complete target opens again, a count never goes below nothing collected); nothing grows once the
// level is won or lost.
struct LevelGrowth {
    static void grew(Board& board, CandyAndTargetID kind);
    static bool allowed(const Board& board);
};

class ColorBoxSprite : public BoxSprite {
public:
    bool isBreakable() override { return true; }
    void destroy() override;
    void showPathFindingEffect() override;
    bool initWithType(CandyAndTargetID kind) override;
    using BoxSprite::initWithType;

    void showScoreEffect();
    void deleteBottom();
    void deleteBlock();
    void deleteTop();
    void deleteOthers();
    // Popup colour (red, green, blue, alpha) of a kind's colour.
    static engine::Color4B getColortype(CandyAndTargetID kind);
    // Turns the piece into another kind on the same cell; the new piece.
    BoxSprite* changeBoxSprite(CandyAndTargetID kind, bool hitNeighbours);

    // The score a popup and the level show at most.
    static constexpr int kMaxPieceScore = 900;
    // The popup's z on the level screen's form.
    static constexpr int kScorePopupZ = 10000;

protected:
    void colorDestroy();
};

class VerticalBoxSprite : public ColorBoxSprite {
public:
    void destroy() override;
};
class HorizontalBoxSprite : public ColorBoxSprite {
public:
    void destroy() override;
};
class BombBoxSprite : public ColorBoxSprite {
public:
    bool isMovable() override { return true; }
    void destroy() override;
};
class FiveBoxSprite : public ColorBoxSprite {
public:
    void destroy() override;
};
class ChanegColorBallSprite : public ColorBoxSprite {
public:
    void destroy() override;
};
// The elf climbs one cell per turn against the fall direction of its cell (toward the cell that feeds
// it), trading places with the piece there; an elf with no cell left to climb to loses the level.
class ElfBoxSprite : public ColorBoxSprite {
public:
    bool isMovable() override { return true; }
    void destroy() override;
    // Stores the cell the elf stands on the first time (a new elf appears there when this one goes).
    virtual void initCreateCellData();
    // The elf's step of the turn.
    virtual void run();
    void moveEndAndShowFail();
    bool isMoveToTopEnable();
    bool isBoundaryByEmptyCell(CellInfo* cell);
    engine::Vec2 failMovePos() const;
    void showFail();
    // Whether run() moves the elf onto the next cell now. An elf steps onto another elf's cell only
    // when that elf steps on as well, so a waiting elf is never walked over.
    bool willStep(int depth = 0);
    // The cell the elf climbs to (its cell's upstream cell), or null.
    CellInfo* nextCell() const;

    float stepDuration = 0.3f;
    int32_t createRow = 0, createCol = 0;
    bool createCellSaved = false;
    int32_t cellPathCode = 0;

    static constexpr int kStepTag = 0x300;
};
// The butterfly takes off when it is removed, flies along a curve to a target the board picks, removes
// what it lands on and fires the special it carries there.
class ButterflyBoxSprite : public ColorBoxSprite {
public:
    bool isMovable() override { return true; }
    void destroy() override;
    void flyToTarget();
    void changeLayerAndCreateFlyingAni();
    void initFlyTrack();
    void fly();
    void curveLineFly();
    void curveWithPointsFly();
    void rotateToTarget(const engine::Vec2& point);
    void refreshTargetPoint(float dt);
    void faceToTargetPoint(float dt);
    void faceToNextPoint(float dt);
    void flyComplete();
    bool isHaveTarget() const { return targetRow != -1 && targetCol != -1; }
    // The curve shape for the butterfly's column, the angle to the target in degrees (0 straight up,
    // positive to the right; a target in the same column counts as 0) and whether the target is
    // above; `r` is the one-in-three draw of the middle columns.
    static int trackTypeFor(int col, float angle, bool above, bool r);
    // The points of shape 1..6 after the start `p`, `s` apart.
    static std::vector<engine::Vec2> shapePoints(int trackType, const engine::Vec2& p, float s);

    float pointTime = 0.5f;
    float minFlightTime = 1.4f;
    int32_t curveStep = 76;
    bool fromGoldFloor = false;
    engine::Vec2 targetPosition;
    int32_t targetRow = -1, targetCol = -1;
    int32_t pointIndex = 0;
    engine::Vec2 currentPoint;
    std::vector<engine::Vec2> pathPoints;
    int32_t specialType = 0;
    int32_t trackType = 0;
    // The flight's length in seconds (its fixed time: the landing never waits for an animation).
    float flightSeconds = 0.f;
    int32_t startRow = -1, startCol = -1;
    // Runs once the butterfly has left the board's lookup (landed, or removed in place).
    std::function<void()> afterLeaving;

    static constexpr int kFlightTag = 0x420;

private:
    void leave();
};

class BlockBoxSprite : public BoxSprite {
public:
    bool isBreakable() override { return true; }
    void destroy() override;
};
class BoardBoxSprite : public BoxSprite {
public:
    void destroy() override;
};
class TreasureBoxSprite : public BoxSprite {
public:
    bool isMovable() override { return true; }
    void destroy() override;
};
class IceBoxSprite : public BoxSprite {
public:
    void destroy() override;
    void playOpenEffect() override;
    // Grows onto the first neighbour (up, down, right, left) that holds a movable piece on no floor.
    bool makeIceNeighbour();
};
class RockBoxSprite : public BoxSprite {
public:
    bool isMovable() override { return false; }
    bool isBreakable() override { return true; }
    void destroy() override;
    void playOpenEffect() override;
    // Turns the first neighbour (up, down, right, left) holding an uncovered coloured piece into rock.
    bool makeRockNeighbour();
};
class AddMovesSprite : public BoxSprite {
public:
    bool isBreakable() override { return true; }
    void destroy() override;
    // A copy flies from the piece to the moves counter "tb7" of the level screen's form (the moves
    // were given when the piece went).
    void fly();
};
class CrownBoxSprite : public BoxSprite {
public:
    bool isBreakable() override { return true; }
    void destroy() override;
};
class TBoxBoxSprite : public BoxSprite {
public:
    void destroy() override;
};
class MaskBoxSprite : public BoxSprite {
public:
    void destroy() override;
};
class GoldenFloorBoxSprite : public BoxSprite {
public:
    void playOpenEffect() override;
};
class HoneyPotSprite : public BoxSprite {
public:
    bool isMovable() override { return true; }
    bool isBreakable() override { return true; }
    void destroy() override;
};
class HoneyFloorSprite : public BoxSprite {
public:
    void destroy() override;
};
class DyeingFloorSprite : public BoxSprite {
public:
    bool isBreakable() override { return false; }
    bool isDestroyable() override { return false; }
    void destroy() override {}
    // Dyes the piece above into the floor's colour (plain, line, bomb and butterfly pieces).
    virtual void run();
    // How long a dyed piece shrinks, and grows back and rests, before it is idle again.
    static constexpr float kShrinkSeconds = 0.4f;
    static constexpr float kGrowSeconds = 0.4f;
    static constexpr float kRestSeconds = 0.2f;
};
class CollectFloorSprite : public BoxSprite {
public:
    bool isBreakable() override { return false; }
    bool isDestroyable() override { return false; }
    bool initWithType(CandyAndTargetID kind) override;
    using BoxSprite::initWithType;
    // Collects a plain piece of the floor's colour, fires a line or bomb of it; true when it acted.
    virtual bool run();
};
class NoExchangeStickSprite : public BoxSprite {
public:
    void destroy() override {}
};
class InfectionBlockBoxSprite : public BoxSprite {
public:
    bool isBreakable() override { return false; }
    bool isDropable() override { return false; }
    bool isDestroyable() override { return false; }
    void destroy() override {}
    // The eight neighbours infection may take: uncovered coloured pieces, by row -1, 0, +1, then column.
    std::vector<BoxSprite*> getCanInfectBoxSprite() const;
};
class ShellObstacleSprite : public BoxSprite {
public:
    bool isMovable() override { return true; }
    bool isBreakable() override { return true; }
    bool isDestroyable() override { return true; }
    void destroy() override;
};
// A cover that collects energy from hits: a hit is absorbed (the box is never removed by one), adds one
// energy at most every 0.1 s and at most once per match, and shows the charge level. Charged (energy 3
// and a piece under it) it releases: flights turn `releaseCount` plain pieces into copies of that piece.
class ChargeBoxSprite : public BoxSprite {
public:
    bool isMovable() override { return false; }
    void destroy() override;
    // A hit from a match (`matchId` > 0): a match gives energy once, whatever frames its pieces go in.
    void hitByMatch(int matchId);
    // Shows the charge level of `energy` (animation action and bubbles).
    void changeStatus();
    // The kind the box copies; the number of pieces a release converts.
    int initWithCopyType(CandyAndTargetID kind);
    // The release onto other pieces (true when it started one), and whether the box is ready for one.
    virtual bool energesis();
    virtual bool hasEnergesis() const;
    // Sends a flight node to the last chosen cell whose piece is idle.
    void fly(engine::Node* node);

    int32_t releaseCount = 3;
    int32_t energy = 0;
    CandyAndTargetID copyType = 0;
    std::vector<std::pair<int32_t, int32_t>> releaseTargets;  // (row, col)
    bool hitBusy = false;
    // The matches that already charged the box (the latest few).
    std::vector<int> countedMatches;

    static constexpr float kHitBusySeconds = 0.1f;
    static constexpr float kFlightSeconds = 1.0f;

private:
    // Plays action `action` (looping, or once and then `thenLoop` looping when that is not -1).
    void playAction(int action, int thenLoop);
};
// Conveyor cells: one class per belt direction. A belt carries the piece and the cover of its cell one
// cell on once per turn, after a pause in which the board is held busy.
class IConvoyer : public BoxSprite {
public:
    bool isBreakable() override { return false; }
    bool isDestroyable() override { return false; }
    void destroy() override {}
    bool initWithType(CandyAndTargetID kind, bool flag) override;
    using BoxSprite::initWithType;
    virtual void run();
    // Takes the carried piece and cover and works out the next cell.
    void disposeData();
    // The step of a belt kind (row and column change); false for a kind that is no belt.
    static bool directionOf(CandyAndTargetID kind, int& dr, int& dc);

    PieceRef carriedPiece;
    PieceRef carriedTop;
    CellInfo* destinationCell = nullptr;
    int32_t destinationRow = 0, destinationCol = 0;
    float moveDuration = 0.6f;
    float runDelay = 0.35f;
    engine::Vec2 destinationPosition;
    // Set by the board's turn: the destination is not freed in this step (a cell off the board, a
    // piece or cover that stays, or a cell another belt fills), so the belt carries nothing.
    bool blocked = false;

    static constexpr int kRunTag = 0x290;
};
class ConvoyerBoxSpriteCR : public IConvoyer {};
class ConvoyerBoxSpriteR : public IConvoyer {};
class ConvoyerBoxSpriteCD : public IConvoyer {};
class ConvoyerBoxSpriteD : public IConvoyer {};
class ConvoyerBoxSpriteCL : public IConvoyer {};
class ConvoyerBoxSpriteL : public IConvoyer {};
class ConvoyerBoxSpriteCU : public IConvoyer {};
class ConvoyerBoxSpriteU : public IConvoyer {};
class ConvoyerBoxSpriteAgainstD : public IConvoyer {};
class ConvoyerBoxSpriteAgainstR : public IConvoyer {};
class ConvoyerBoxSpriteAgainstU : public IConvoyer {};
class ConvoyerBoxSpriteAgainstL : public IConvoyer {};

// The new node of the class of a piece-layer, floor-layer or cover-layer kind (not initialised), or
// null for a kind of no class. `layer`: 0 piece, 1 floor, 2 cover, 3 display copy.
BoxSprite* createPieceOfKind(CandyAndTargetID kind, int layer);
