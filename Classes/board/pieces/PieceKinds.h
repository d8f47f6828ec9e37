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
// BlockBoxSprite             10..13       -       true      -         -           base
// BoardBoxSprite             20..22       -       -         -         -           base
// TreasureBoxSprite          30           true    -         -         -           own
// IceBoxSprite               40           -       -         -         -           base
// RockBoxSprite              90           false   true      -         -           base
// AddMovesSprite             92           -       true      -         -           own
// CrownBoxSprite             100          -       true      -         -           base
// TBoxBoxSprite              110..113     -       -         -         -           base
// MaskBoxSprite              120          -       -         -         -           base
// GoldenFloorBoxSprite       130          -       -         -         -           base
// HoneyPotSprite             150          true    true      -         -           base
// HoneyFloorSprite           151          -       -         -         -           base
// DyeingFloorSprite          160..165     -       false     -         false       nothing
// CollectFloorSprite         170..175     -       false     -         false       base
// NoExchangeStickSprite      200..214     -       -         -         -           nothing
// InfectionBlockBoxSprite    280          -       false     false     false       nothing
// ShellObstacleSprite        410          true    true      -         true        base
// ChargeBoxSprite            430          false   -         -         -           base
// IConvoyer (12 directions)  290..297, 2900..2903  false  -  false   nothing
// ("-" = the base answer: movable field false, breakable false, droppable true, destroyable true.)
//
// The obstacles' own hit rules (layers lost per hit, growth, conveyors, charge boxes, elves,
// butterflies) belong to those kinds; until they are built those kinds take the base removal.
#pragma once

#include "board/pieces/BoxSprite.h"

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
};
class ButterflyBoxSprite : public ColorBoxSprite {
public:
    bool isMovable() override { return true; }
};

class BlockBoxSprite : public BoxSprite {
public:
    bool isBreakable() override { return true; }
};
class BoardBoxSprite : public BoxSprite {};
class TreasureBoxSprite : public BoxSprite {
public:
    bool isMovable() override { return true; }
    void destroy() override;
};
class IceBoxSprite : public BoxSprite {};
class RockBoxSprite : public BoxSprite {
public:
    bool isMovable() override { return false; }
    bool isBreakable() override { return true; }
};
class AddMovesSprite : public BoxSprite {
public:
    bool isBreakable() override { return true; }
    void destroy() override;
};
class CrownBoxSprite : public BoxSprite {
public:
    bool isBreakable() override { return true; }
};
class TBoxBoxSprite : public BoxSprite {};
class MaskBoxSprite : public BoxSprite {};
class GoldenFloorBoxSprite : public BoxSprite {};
class HoneyPotSprite : public BoxSprite {
public:
    bool isMovable() override { return true; }
    bool isBreakable() override { return true; }
};
class HoneyFloorSprite : public BoxSprite {};
class DyeingFloorSprite : public BoxSprite {
public:
    bool isBreakable() override { return false; }
    bool isDestroyable() override { return false; }
    void destroy() override {}
    virtual void run() {}
};
class CollectFloorSprite : public BoxSprite {
public:
    bool isBreakable() override { return false; }
    bool isDestroyable() override { return false; }
    bool initWithType(CandyAndTargetID kind) override;
    using BoxSprite::initWithType;
    virtual bool run() { return false; }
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
};
class ShellObstacleSprite : public BoxSprite {
public:
    bool isMovable() override { return true; }
    bool isBreakable() override { return true; }
    bool isDestroyable() override { return true; }
};
class ChargeBoxSprite : public BoxSprite {
public:
    bool isMovable() override { return false; }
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
