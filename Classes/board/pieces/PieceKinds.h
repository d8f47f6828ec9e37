// The piece classes by kind, with their answers to the board's rule questions:
//
// class                      kinds        movable breakable droppable destroyable destroy
// ColorBoxSprite             1..6         true    true      -         -           own
// VerticalBoxSprite          50..55       true    true      -         -           own
// HorizontalBoxSprite        60..65       true    true      -         -           own
// BombBoxSprite              70..75       true    true      -         -           own
// FiveBoxSprite              80           true    true      -         -           own
// ChanegColorBallSprite      190..195     true    true      -         -           own
// ButterflyBoxSprite         420..425     true    true      -         -           (coloured)
// ElfBoxSprite               300..305     true    true      -         -           (coloured)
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
// IConvoyer (12 directions)  290..297, 2900..2903  false  -  false   nothing
// ("-" = the base answer: movable field false, breakable false, droppable true, destroyable true.)
//
// The blockers, covers, growing obstacles and floor tiles keep their hit rules and growth in
// ObstacleKinds.cpp and FloorKinds.cpp. Conveyors, charge-box releases, elves and butterflies take
// the base removal and have no turn of their own yet (their turn operations do nothing).
#pragma once

#include <vector>

#include "board/pieces/BoxSprite.h"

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
class ElfBoxSprite : public ColorBoxSprite {
public:
    bool isMovable() override { return true; }
    // The elf's turn: where a new elf appears when this one goes, and its walk.
    virtual void initCreateCellData() {}
    virtual void run() {}
};
class ButterflyBoxSprite : public ColorBoxSprite {
public:
    bool isMovable() override { return true; }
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
// energy at most every 0.1 s and shows the charge level. The release onto other pieces belongs to the
// obstacles' turn.
class ChargeBoxSprite : public BoxSprite {
public:
    bool isMovable() override { return false; }
    void destroy() override;
    // Shows the charge level of `energy` (animation action and bubbles).
    void changeStatus();
    // The kind the box copies; the number of pieces a release converts.
    int initWithCopyType(CandyAndTargetID kind);
    // The release onto other pieces (true when it started one), and whether one is running.
    virtual bool energesis() { return false; }
    virtual bool hasEnergesis() const { return false; }

    int32_t releaseCount = 3;
    int32_t energy = 0;
    CandyAndTargetID copyType = 0;
    bool hitBusy = false;

    static constexpr float kHitBusySeconds = 0.1f;

private:
    // Plays action `action` (looping, or once and then `thenLoop` looping when that is not -1).
    void playAction(int action, int thenLoop);
};
// Conveyor cells: one class per belt direction.
class IConvoyer : public BoxSprite {
public:
    bool isBreakable() override { return false; }
    bool isDestroyable() override { return false; }
    void destroy() override {}
    bool initWithType(CandyAndTargetID kind, bool flag) override;
    using BoxSprite::initWithType;
    virtual void run() {}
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
