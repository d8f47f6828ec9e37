// The board's touch modes. The controller owns one object per mode (the normal swap and the five
// board boosters: hammer, cross, colour, refresh, exchange) and forwards every touch of the current
// board to the current mode; a completed touch comes back to onInteractionComplete, which lets the board
// act by the booster chosen on the HUD (the level run's currentPropType). The HUD's use button calls the
// current mode's useProp.
#pragma once

#include <memory>

#include "board/pieces/BoxSprite.h"
#include "data/types/RewardTypes.h"
#include "engine/base/Geometry.h"

class BoxSprite;
class InteractionController;
class LevelController;

// The result of a touch: the touched piece and, for swaps and exchanges, the partner.
struct Interaction {
    BoxSprite* first = nullptr;
    BoxSprite* second = nullptr;
};

class BaseInteraction {
public:
    BaseInteraction(LevelController* level, InteractionController* controller)
        : levelController(level), interactionController(controller) {}
    virtual ~BaseInteraction() = default;
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void handleComplete() {}
    virtual void handleTouchBegin(engine::Vec2& point) { (void)point; }
    virtual void handleTouchMove(engine::Vec2& point) { (void)point; }
    virtual void handleTouchEnd(engine::Vec2& point) { (void)point; }
    virtual void useProp() {}

    LevelController* levelController;
    InteractionController* interactionController;

protected:
    // Touches do nothing while a piece is busy, during the end-of-level bonus and during a delay.
    bool touchGuard() const;
    // The piece under a board point on the current board.
    BoxSprite* pieceAt(const engine::Vec2& point) const;
};

class NormalSwapInteraction : public BaseInteraction {
public:
    using BaseInteraction::BaseInteraction;
    void handleTouchBegin(engine::Vec2& point) override;
    void handleTouchMove(engine::Vec2& point) override;
    void handleComplete() override;

    BoxSprite* first = nullptr;
    BoxSprite* second = nullptr;
    engine::Vec2 touchStart;
    bool hasStart = false;  // the drag began on a movable piece (one swap per drag)
};

// The hammer, the cross and the colour booster: a touch on an accepted piece aims at it; the HUD's use
// button applies the booster to the aimed piece.
class TargetInteraction : public BaseInteraction {
public:
    TargetInteraction(LevelController* level, InteractionController* controller, GamePropsType type)
        : BaseInteraction(level, controller), propType(type) {}
    void handleTouchBegin(engine::Vec2& point) override;
    void handleComplete() override;
    void useProp() override;

    const GamePropsType propType;
    PieceRef target;  // reads null once the aimed piece is gone

protected:
    virtual bool accepts(BoxSprite& piece) const = 0;
    virtual const char* useSound() const = 0;
    // The aimed piece, or null when it left play since it was aimed.
    BoxSprite* liveTarget() const;
};

class HammerInteraction : public TargetInteraction {
public:
    HammerInteraction(LevelController* level, InteractionController* controller)
        : TargetInteraction(level, controller, GAME_PROPS_HAMMER) {}
    void useProp() override;

protected:
    bool accepts(BoxSprite& piece) const override;
    const char* useSound() const override { return "sounds/sound_item1.mp3"; }
};

class CrossInteraction : public TargetInteraction {
public:
    CrossInteraction(LevelController* level, InteractionController* controller)
        : TargetInteraction(level, controller, GAME_PROPS_CROSS) {}

protected:
    bool accepts(BoxSprite& piece) const override;
    const char* useSound() const override { return "sounds/sound_item2.mp3"; }
};

class ColorInteraction : public TargetInteraction {
public:
    ColorInteraction(LevelController* level, InteractionController* controller)
        : TargetInteraction(level, controller, GAME_PROPS_COLOR) {}

protected:
    bool accepts(BoxSprite& piece) const override;
    const char* useSound() const override { return "sounds/sound_item3.mp3"; }
};

class RefreshInteraction : public BaseInteraction {
public:
    using BaseInteraction::BaseInteraction;
    void useProp() override;
};

class ExchangeInteraction : public BaseInteraction {
public:
    using BaseInteraction::BaseInteraction;
    void handleTouchBegin(engine::Vec2& point) override;
    void handleTouchMove(engine::Vec2& point) override;
    void handleComplete() override;

    PieceRef first;
    PieceRef second;
};

class InteractionController {
public:
    static std::unique_ptr<InteractionController> create(LevelController* level);
    explicit InteractionController(LevelController* level);
    ~InteractionController();

    // Normal swap becomes the current mode.
    void init();
    // 0 hammer, 1 cross, 2 colour, 4 refresh, 5 exchange, 10 normal swap; any other value changes nothing.
    void setInteraction(GamePropsType type);
    void setInteraction(BaseInteraction* mode);
    BaseInteraction* getCurrentInteraction() const { return currentInteraction; }
    // The mode of a kind (null for a kind without one).
    BaseInteraction* interactionFor(GamePropsType type) const;
    void onInteractionComplete(const Interaction& i);
    void dispose();

    // One aim pays once: a booster mode that is entered opens an aim, and the first use paid in it
    // closes it. false when this aim was already paid for.
    bool takeAimPayment();

    LevelController* levelController;
    BaseInteraction* currentInteraction = nullptr;
    std::unique_ptr<NormalSwapInteraction> normalSwapInteraction;
    std::unique_ptr<HammerInteraction> hammerInteraction;
    std::unique_ptr<CrossInteraction> crossInteraction;
    std::unique_ptr<ColorInteraction> colorInteraction;
    std::unique_ptr<RefreshInteraction> refreshInteraction;
    std::unique_ptr<ExchangeInteraction> exchangeInteraction;

private:
    bool aimOpen_ = false;
};
