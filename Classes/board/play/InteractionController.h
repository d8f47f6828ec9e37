// The board's touch modes. The controller owns one object per mode and forwards every touch of the
// current board to the current mode; a completed touch comes back to onInteractionComplete, which lets
// the board act by the booster chosen on the HUD (the level run's currentPropType). The normal swap is
// built here; the booster modes (hammer, cross, colour, refresh, exchange) plug in with setMode, and
// their completed touches go to the booster handler.
#pragma once

#include <functional>
#include <map>
#include <memory>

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
    bool hasStart = false;
};

class InteractionController {
public:
    static std::unique_ptr<InteractionController> create(LevelController* level);
    explicit InteractionController(LevelController* level);
    ~InteractionController();

    // Normal swap becomes the current mode.
    void init();
    // 10 normal swap; 0, 1, 2, 4, 5 the booster modes that were installed; any other value changes nothing.
    void setInteraction(GamePropsType type);
    void setInteraction(BaseInteraction* mode);
    BaseInteraction* getCurrentInteraction() const { return currentInteraction; }
    void onInteractionComplete(const Interaction& i);
    void dispose() { normalSwapInteraction.reset(); }

    // Installs the mode of a booster kind (0 hammer, 1 cross, 2 colour, 4 refresh, 5 exchange).
    void setMode(GamePropsType type, std::unique_ptr<BaseInteraction> mode);
    // What a completed touch does while a booster (not 10) is chosen on the HUD.
    void setBoosterHandler(std::function<void(GamePropsType, const Interaction&)> fn) { boosterHandler_ = std::move(fn); }

    LevelController* levelController;
    BaseInteraction* currentInteraction = nullptr;
    std::unique_ptr<NormalSwapInteraction> normalSwapInteraction;

private:
    std::map<int, std::unique_ptr<BaseInteraction>> modes_;
    std::function<void(GamePropsType, const Interaction&)> boosterHandler_;
};
